// Drill-down state lists.
#include "engine/TOstraVisibleControlLst.h"

#include "engine/TvrView.h"

namespace vr {

namespace {
// Keeps visibility flags per data row under each controlling name, for drill-down. Register must
// create a row's entry before SetVisible can change it, and IsVisible reads the result. The
// overloads that take a view turn it into a key here and pass that on to the key overloads.
TvrDrillDownKey KeyOf(const TvrView* view) {
  if (!view) return TvrDrillDownKey{};
  return TvrDrillDownKey{view->HasControlSubReport, view->ControlSubReport, view->DataRowIndex};
}
}  // namespace

TOstraVisibleControl::Entry* TOstraVisibleControl::Find(int32_t rowIndex) {
  for (Entry& e : entries_)
    if (e.RowIndex == rowIndex) return &e;
  return nullptr;
}

// The row's own entry wins, then the kDefaultRow entry; with neither, the row is hidden.
bool TOstraVisibleControl::GetVisible(int32_t rowIndex) const {
  for (const Entry& e : entries_)
    if (e.RowIndex == rowIndex) return e.Visible;
  for (const Entry& e : entries_)
    if (e.RowIndex == kDefaultRow) return e.Visible;
  return false;
}

void TOstraVisibleControl::SetVisible(int32_t rowIndex, bool visible) {
  if (rowIndex == kDefaultRow) {
    // Setting the default row overwrites the rows' own states too, but adds no entries.
    for (Entry& e : entries_) e.Visible = visible;
  } else if (Entry* e = Find(rowIndex)) {
    e->Visible = visible;
  }
}

void TOstraVisibleControl::Add(int32_t rowIndex, bool visible) {
  // Registering a row again keeps its present state, so an earlier toggle survives.
  if (!Find(rowIndex)) entries_.push_back(Entry{rowIndex, visible});
}

TOstraVisibleControl* TOstraVisibleControlLst::FindByName(std::string_view name) {
  for (Named& n : lists_)
    if (SameText(n.Name, name)) return n.States.get();
  return nullptr;
}

void TOstraVisibleControlLst::Register(const TvrView* view, bool visible) { Register(KeyOf(view), visible); }

void TOstraVisibleControlLst::Register(const TvrDrillDownKey& key, bool visible) {
  if (!key.HasControlSubReport) return;
  TOstraVisibleControl* states = FindByName(key.ControlSubReport);
  if (!states) {
    lists_.push_back(Named{UpperCase(key.ControlSubReport), std::make_unique<TOstraVisibleControl>()});
    states = lists_.back().States.get();
  }
  states->Add(key.DataRowIndex, visible);
}

void TOstraVisibleControlLst::SetVisible(const TvrView* view, bool toggle, bool visible) {
  SetVisible(KeyOf(view), toggle, visible);
}

void TOstraVisibleControlLst::SetVisible(const TvrDrillDownKey& key, bool toggle, bool visible) {
  if (!key.HasControlSubReport) return;
  TOstraVisibleControl* states = FindByName(key.ControlSubReport);
  if (!states) return;
  // A toggle starts from the state GetVisible reports, possibly the default row's, but a row
  // without its own entry stays unchanged.
  states->SetVisible(key.DataRowIndex, toggle ? !states->GetVisible(key.DataRowIndex) : visible);
}

bool TOstraVisibleControlLst::IsVisible(std::string_view name, int32_t rowIndex) {
  TOstraVisibleControl* states = FindByName(name);
  // An unregistered name counts as visible, unlike a registered one that has neither this row nor
  // a default entry.
  return states ? states->GetVisible(rowIndex) : true;
}

}  // namespace vr
