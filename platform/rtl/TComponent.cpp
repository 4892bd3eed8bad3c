// TComponent.
#include "platform/rtl/TComponent.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TContextParts.h"

namespace vr {

// Keeps trees of owned components and a registry that finds data modules by name. An owner deletes
// its children when it is destroyed, while free notifications link two components whatever their
// owners, so that one hears of the other's end. Data modules enter the current context's list when
// built, and a process-wide map remembers that list so that they can leave it from another
// context.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set first, so that Notification and RemoveComponent pass nothing on to the children while they
  // are being deleted.
  destroying_ = true;
  // Runs over a copy, because RemoveFreeNotification calls back into this object and erases from
  // freeNotifies_.
  for (TComponent* c : std::vector<TComponent*>(freeNotifies_)) {
    c->RemoveFreeNotification(this);
    c->Notification(this, TOperation::opRemove);
  }
  freeNotifies_.clear();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& name) {
  if (name_ == name) return;
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this) throw EComponentError("A component named " + name + " already exists");
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (c->owner_) c->owner_->RemoveComponent(c);
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  components_.push_back(c);
  c->owner_ = this;
  Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  c->owner_ = nullptr;
  if (!destroying_) Notification(c, TOperation::opRemove);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // With its owner cleared, the child's destructor does not call back into RemoveComponent.
    // Children go newest first.
    c->owner_ = nullptr;
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) {
    // Entered before the call back, which ends the recursion: A adds B, B adds A, then A finds B
    // already listed and stops.
    freeNotifies_.push_back(c);
    c->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), c);
  if (it != freeNotifies_.end()) {
    freeNotifies_.erase(it);
    c->RemoveFreeNotification(this);
  }
}

void TComponent::Notification(TComponent* c, TOperation op) {
  // A removal travels down the whole subtree so that deeper components can drop their pointers to
  // c; an insertion stops here.
  if (op == TOperation::opRemove && !destroying_)
    for (TComponent* child : components_) child->Notification(c, op);
}

// --- global containers ---

namespace {

using TContainerList = std::vector<TComponent*>;

// Per engine context: the data modules of the reports and projects that run
// there, so that a lookup by name never finds another context's.
struct TGlobalContainers {
  std::shared_ptr<TContainerList> List = std::make_shared<TContainerList>();
};

TContainerList& Globals() { return *CurrentContextParts().Get<TGlobalContainers>().List; }

// The list each container was entered in, so that it leaves that list when
// it is destroyed under another context (or after its context has ended).
struct THomes {
  std::mutex Lock;
  std::unordered_map<const TComponent*, std::weak_ptr<TContainerList>> Of;
};
THomes& Homes() {
  static THomes h;
  return h;
}

}  // namespace

void RegisterGlobalComponent(TComponent* c) {
  const std::shared_ptr<TContainerList>& list = CurrentContextParts().Get<TGlobalContainers>().List;
  if (std::find(list->begin(), list->end(), c) == list->end()) list->push_back(c);
  THomes& h = Homes();
  std::lock_guard<std::mutex> hold(h.Lock);
  h.Of[c] = list;
}

void UnregisterGlobalComponent(TComponent* c) {
  std::shared_ptr<TContainerList> home;
  {
    THomes& h = Homes();
    std::lock_guard<std::mutex> hold(h.Lock);
    auto it = h.Of.find(c);
    if (it != h.Of.end()) {
      // Empty when the context's list is already gone; otherwise this keeps the list alive until
      // the erase below is done.
      home = it->second.lock();
      h.Of.erase(it);
    }
  }
  // Without a living home the current context's list is searched instead, where a pointer that is
  // not found changes nothing.
  TContainerList& g = home ? *home : Globals();
  g.erase(std::remove(g.begin(), g.end(), c), g.end());
}

TComponent* FindGlobalComponent(std::string_view name) {
  if (name.empty()) return nullptr;
  for (TComponent* c : Globals())
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

const std::vector<TComponent*>& GlobalComponents() { return Globals(); }

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) { RegisterGlobalComponent(this); }

// Runs before the base destructor, so the module can no longer be found by name in its list while
// its children are deleted.
TDataModule::~TDataModule() { UnregisterGlobalComponent(this); }

}  // namespace vr
