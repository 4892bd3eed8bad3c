// The editor registry's slots and the registration's end.
#include "engine/TvrEditorRegistry.h"

#include "engine/DesignerHooks.h"

namespace vr {

namespace {
editor_detail::TSlot<TvrDesignerClass>& DesignerClassSlot() {
  static editor_detail::TSlot<TvrDesignerClass> slot;
  return slot;
}
void RemoveDesignerClass(const void* owner) { editor_detail::RemoveFrom(DesignerClassSlot(), owner); }
}  // namespace

namespace editor_detail {
TAllSlots& Slots() {
  static TAllSlots slots;
  return slots;
}
}  // namespace editor_detail

const TvrDesignerClass& DesignerClass() { return DesignerClassSlot().Current; }

void ChangeUnderDesigner(const std::function<void()>& change) {
  // Read once, so that BeforeChange and AfterChange go to the same designer even if the change
  // replaces CurDesigner; with none, the change runs alone.
  TvrReportDesigner* designer = Engine().CurDesigner;
  if (designer) designer->BeforeChange();
  change();
  if (designer) designer->AfterChange();
}

void TvrEditorRegistration::SetDesignerClass(TvrDesignerClass designerClass) {
  editor_detail::AddTo(DesignerClassSlot(), this, std::move(designerClass));
  removers_.push_back(&RemoveDesignerClass);
}

TvrEditorRegistration::TvrEditorRegistration() {
  editor_detail::Slots();
  // This slot is not in the tuple of Slots(), so it needs a call of its own to be built before the
  // registration.
  DesignerClassSlot();
}

TvrEditorRegistration::~TvrEditorRegistration() {
  // Each remover takes out one entry, so an id added twice has two; with three removers i runs 2,
  // 1, 0.
  for (size_t i = removers_.size(); i-- > 0;) removers_[i](this);
}

}  // namespace vr
