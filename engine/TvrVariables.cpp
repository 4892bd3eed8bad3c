// The ordered name/value list of report variables and constants.
#include "engine/TvrVariables.h"

#include <algorithm>

namespace vr {

// Keeps named values in one vector and finds them by name, ignoring case. Lookups and writes by
// name go through IndexOf or FindSorted: a binary search while sorted_ is set, a linear scan
// otherwise. The binary search relies on the entries being in CompareText order, which SetSorted
// establishes and SetVariable keeps on insertion.
void TvrVariables::Assign(const TvrVariables& source) {
  Clear();
  items_ = source.items_;
  sorted_ = source.sorted_;
}

void TvrVariables::Clear() { items_.clear(); }

bool TvrVariables::FindSorted(const AnsiString& name, int& index) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareText(items_[static_cast<size_t>(mid)].name, name);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  // lo is now the first entry that sorts after name, the place where SetVariable inserts: "b"
  // looked up in "a", "c" gives 1.
  index = lo;
  return false;
}

int TvrVariables::IndexOf(const AnsiString& name) const {
  if (sorted_) {
    int i;
    return FindSorted(name, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)].name, name)) return i;
  return -1;
}

void TvrVariables::SetVariable(const AnsiString& name, const Variant& value) {
  if (sorted_) {
    int i;
    if (FindSorted(name, i))
      items_[static_cast<size_t>(i)].value = value;
    else
      items_.insert(items_.begin() + i, Entry{name, value});
    return;
  }
  int i = IndexOf(name);
  if (i >= 0)
    items_[static_cast<size_t>(i)].value = value;
  else
    items_.push_back(Entry{name, value});
}

Variant TvrVariables::GetVariable(const AnsiString& name) const {
  int i = IndexOf(name);
  return i >= 0 ? items_[static_cast<size_t>(i)].value : Variant();
}

Variant TvrVariables::GetValue(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].value : Variant(0);
}

void TvrVariables::SetValue(int index, const Variant& value) {
  if (Valid(index)) items_[static_cast<size_t>(index)].value = value;
}

void TvrVariables::Insert(int position, const AnsiString& name) {
  SetVariable(name, Variant(0));
  int from = IndexOf(name);
  // With position at or past the end, a newly appended variable simply stays last.
  if (from < 0 || position < 0 || position >= Count() || position == from) return;
  Entry e = std::move(items_[static_cast<size_t>(from)]);
  // The entry is taken out first, so it ends exactly at position: in a, b, c, d moving d to 1
  // gives a, d, b, c.
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + position, std::move(e));
}

AnsiString TvrVariables::GetName(int index) const {
  return Valid(index) ? items_[static_cast<size_t>(index)].name : AnsiString();
}

void TvrVariables::SetName(int index, const AnsiString& name) {
  if (Valid(index)) items_[static_cast<size_t>(index)].name = name;
}

void TvrVariables::Delete(int index) {
  if (Valid(index)) items_.erase(items_.begin() + index);
}

void TvrVariables::SetSorted(bool value) {
  if (value == sorted_) return;
  sorted_ = value;
  if (!sorted_) return;
  // Names that differ only in case compare equal and keep their former order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Entry& a, const Entry& b) { return CompareText(a.name, b.name) < 0; });
}

}  // namespace vr
