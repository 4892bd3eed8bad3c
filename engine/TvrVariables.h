// TvrVariables: an ordered list of named values, the report's variables and
// the named constants of expressions and scripts.
//
// Names compare without regard to case. Positions are 0-based; an index
// outside 0..Count()-1 is ignored by setters and gives the empty result by
// getters (GetValue gives the integer 0 there). When sorted, names keep
// their order by CompareText and a duplicate name is ignored on insertion.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TvrVariables {
 public:
  TvrVariables() = default;
  TvrVariables(const TvrVariables& other) { Assign(other); }
  TvrVariables& operator=(const TvrVariables& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~TvrVariables() { Clear(); }

  void Assign(const TvrVariables& source);
  void Clear();
  // An existing name gets a copy of the value; a new name is appended (or
  // inserted in its sorted place).
  void SetVariable(const AnsiString& name, const Variant& value);
  // The value, or the empty value when the name is absent.
  Variant GetVariable(const AnsiString& name) const;
  Variant GetValue(int index) const;
  void SetValue(int index, const Variant& value);
  int IndexOf(const AnsiString& name) const;
  // Sets the variable to the integer 0 (appending it when new), then moves it
  // to position.
  void Insert(int position, const AnsiString& name);
  int Count() const { return static_cast<int>(items_.size()); }
  AnsiString GetName(int index) const;
  void SetName(int index, const AnsiString& name);
  void Delete(int index);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);

 private:
  struct Entry {
    AnsiString name;
    Variant value;
  };
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // Binary search of a sorted list: the index of name or where it would go.
  bool FindSorted(const AnsiString& name, int& index) const;

  std::vector<Entry> items_;
  bool sorted_ = false;
};

}  // namespace vr
