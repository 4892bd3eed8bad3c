// Components of report objects on the dialog host form.
#include "objects/DialogHostParts.h"

#include "engine/EngineUtils.h"
#include "engine/TvrGlobals.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// Each part leaves the list and the notification before it is deleted, so its removal does not
// come back to Notification while the loop is running.
TvrHostParts::~TvrHostParts() {
  while (!parts_.empty()) {
    TComponent* p = parts_.back();
    parts_.pop_back();
    p->RemoveFreeNotification(this);
    delete p;
  }
}

// The component arriving here is already being freed by someone else, so its pointer is only
// dropped from the list, not deleted. Without this the destructor would delete it a second time.
void TvrHostParts::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op != TOperation::opRemove) return;
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i] == c) {
      parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void NameDialogHostPart(TComponent& part, const AnsiString& name) {
  try {
    part.SetName(name);
  } catch (const Exception&) {
    part.SetName({});
  }
}

TComponent* FindDialogHostComponent(const AnsiString& name) {
  if (name.empty()) return nullptr;
  TComponent& host = EngineGlobals().DialogHostForm();
  try {
    return FindComponentByPath(&host, name);
  } catch (const Exception&) {
    return nullptr;
  }
}

// A component Q1 owned by a form named F gives "F.Q1"; one without an owner gives its bare name,
// and null gives an empty text.
AnsiString DialogHostName(const TComponent* c) {
  if (!c) return {};
  const TComponent* owner = c->Owner();
  if (!owner || owner == &EngineGlobals().DialogHostForm()) return c->Name();
  return owner->Name() + "." + c->Name();
}

namespace {

TDataSource* SourceAmong(const TComponent& container, TDataSet* ds) {
  for (TComponent* c : container.ComponentList())
    if (auto* s = dynamic_cast<TDataSource*>(c); s && s->DataSet() == ds) return s;
  return nullptr;
}

}  // namespace

TDataSource* FindSourceOf(TDataSet* ds) {
  if (!ds) return nullptr;
  if (TDataSource* s = SourceAmong(EngineGlobals().DialogHostForm(), ds)) return s;
  for (TComponent* form : GlobalComponents())
    if (TDataSource* s = SourceAmong(*form, ds)) return s;
  return nullptr;
}

// The names "A" and "B" give "A;B;", and an empty list gives an empty text.
AnsiString EnumNameList(const TStringList& names) {
  AnsiString list;
  for (int i = 0; i < names.Count(); ++i) list += names[i] + ";";
  return list;
}

// Adds to whatever the list already holds and then sorts the whole of it. Data sets without a name
// are left out, since an empty name finds nothing in FindDialogHostComponent.
void HostDataSetNames(TStringList& names, const TComponent* except) {
  for (TComponent* c : EngineGlobals().DialogHostForm().ComponentList())
    if (dynamic_cast<TDataSet*>(c) && c != except && !c->Name().empty()) names.Add(c->Name());
  names.Sort();
}

}  // namespace vr
