// TOstraParams: the parameters a page hands to the report server, in the
// order it set them, bound to the project document that declares them. Each is a (name, value) pair of texts; names compare
// without regard to case, and setting a name that is there replaces its
// value in place. The list belongs to one page and is used by one thread.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TReportsBase;

class TOstraParams {
 public:
  // The project document whose parameter declarations give the values their
  // kinds (string parameters become string literals); not owned. The page
  // engine binds it at page start.
  const TReportsBase* Project = nullptr;

  struct Item {
    AnsiString Name;
    AnsiString Value;
  };

  // The first entry whose name matches gets the value; otherwise a new entry
  // is appended with the name as given.
  void SetParam(const AnsiString& name, const AnsiString& value);
  // Position of the first entry of that name, -1 when none.
  int IndexOf(const AnsiString& name) const;
  bool Has(const AnsiString& name) const { return IndexOf(name) >= 0; }
  // The value of that name; empty when none.
  AnsiString Value(const AnsiString& name) const;

  int Count() const { return static_cast<int>(items_.size()); }
  const Item& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  const std::vector<Item>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<Item> items_;
};

}  // namespace vr
