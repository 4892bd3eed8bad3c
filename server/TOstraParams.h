// TOstraParams: the parameters a page sets for the reports it asks for.
//
// An ordered list of (name, value) texts, names compared without regard to
// case. The list is bound to the project document the page took at its start,
// so that a user of the values (the data engines writing or binding SQL
// values, the package writing report parameters) can ask how the project
// declares a name. Values are request data: whoever puts one into SQL, XML or
// HTML treats it as outside input.
//
// Belongs to one page; not locked.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TReportsBase;

// What the project says of a parameter name (its declaration's `Type`).
inline constexpr int kParamUndeclared = -1;

class TOstraParams {
 public:
  struct Item {
    AnsiString Name;   // as the page set it
    AnsiString Value;
  };

  TOstraParams() = default;
  explicit TOstraParams(const TReportsBase* project) : project_(project) {}

  // The project document whose declarations the list consults (not owned;
  // the page keeps it alive). None: every name is undeclared.
  void SetProject(const TReportsBase* project) { project_ = project; }
  const TReportsBase* Project() const { return project_; }

  // The first entry of that name (either case) takes the value; with none, a
  // new entry is appended.
  void SetParam(const AnsiString& name, const AnsiString& value);
  // Position of the first entry of that name, -1 when absent.
  int IndexOf(const AnsiString& name) const;
  // The value of the first entry of that name, empty when absent.
  AnsiString Value(const AnsiString& name) const;
  bool Has(const AnsiString& name) const { return IndexOf(name) >= 0; }

  int Count() const { return static_cast<int>(items_.size()); }
  const Item& Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::vector<Item>& All() const { return items_; }
  void Clear() { items_.clear(); }

  // The `Type` of the project parameter of that name (2 string, 4 any), or
  // kParamUndeclared when the project declares none (or no project is bound).
  int DeclaredType(const AnsiString& name) const;

 private:
  const TReportsBase* project_ = nullptr;
  std::vector<Item> items_;
};

}  // namespace vr
