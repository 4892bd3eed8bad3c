// TvrPropertyTable: the named properties of one class of report object,
// declared once. Each row gives the name that scripts and the inspector see,
// the inspector's type flags, a getter, a setter and listing flags; the
// table points at its parent class's table. TvrObject's property interface
// walks the tables, so scripts (SetPropertyValue, GetPropertyValue), the
// inspector's list (ListProperties) and every other reader by name use the
// same rows.
//
// The walk goes the way a chain of class handlers calling their parents
// first would: a set runs every row of that name from the root class down (a
// derived class's row adds to its parent's); a get answers the first
// non-Null value from the root class down (a derived class answers only
// what its parents leave Null); the list gives the rows from the root class
// down, unless a class starts its list afresh.
//
// Rows are plain data with function pointers (captureless lambdas in the
// class's source file), so this header stays light.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/TvrObject.h"

namespace vr {

class TvrView;

// Listing flags of a row.
inline constexpr uint8_t pdUnlisted = 1;     // scripts only: no record in the inspector's list
inline constexpr uint8_t pdReadOnly = 2;     // listed read-only
inline constexpr uint8_t pdEnumByName = 4;   // ptEnum: the names are the values (else 0, 1, 2, ...)

// What a row's listing hook may change in the record before it is listed.
struct TvrPropListing {
  AnsiString EnumNames;   // ptEnum: names separated by ";" (starts as the row's)
  Variant EnumValues;     // ptEnum: the values (starts as the row's)
  TvrPropEditor Editor;   // the inspector's editor button
  uint8_t ReadOnly = 0;   // 1: shown but not edited
};

// `arg` is the row's Arg, so that one function serves several rows (a flag
// bit, a font part).
using TvrPropGetter = Variant (*)(TvrObject& self, int32_t arg);
using TvrPropSetter = void (*)(TvrObject& self, const Variant& value, int32_t arg);
// Called when the list is built; false leaves the row out of this list.
using TvrPropLister = bool (*)(TvrObject& self, TvrPropListing& listing);

struct TvrPropertyDef {
  const char* Name = "";          // as listed; scripts compare it without regard to case
  uint16_t PropType = ptNone;     // the inspector's type flags (TvrObject.h)
  TvrPropGetter Get = nullptr;    // nullptr: reads as Null
  TvrPropSetter Set = nullptr;    // nullptr: a set is ignored
  uint8_t Flags = 0;              // pd* above
  int32_t Arg = 0;
  const char* EnumNames = nullptr;  // ptEnum: names separated by ";"
  TvrPropLister List = nullptr;     // nullptr: always listed as the row says
};

struct TvrPropertyTable {
  const char* ClassName;           // the class whose rows these are
  const TvrPropertyTable* Parent;  // the parent class's table; nullptr at the root
  const TvrPropertyDef* Defs;
  size_t Count;
  bool ListsParent = true;         // false: the inspector's list starts afresh with these rows

  const TvrPropertyDef* begin() const { return Defs; }
  const TvrPropertyDef* end() const { return Defs + Count; }
};

// Makes a table of a class's rows: TvrPropertyTable{"TvrMemoView", &parent, rows}.
template <size_t N>
constexpr TvrPropertyTable MakePropertyTable(const char* cls, const TvrPropertyTable* parent,
                                             const TvrPropertyDef (&rows)[N], bool listsParent = true) {
  return TvrPropertyTable{cls, parent, rows, N, listsParent};
}

// The inspector's editor that calls an editor of the registry with the view
// (`self` is a TvrView; `hook` is Editor<Id>(), engine/TvrEditorRegistry.h).
// Without `always` there is none while the slot is empty; with it the
// editor looks at the slot when it is used.
TvrPropEditor ViewEditor(TvrObject& self, const std::function<void(TvrView*)>& hook, bool always = false);

// The listing of a view's Name row: read-only unless NameEditable.
bool ListViewName(TvrObject& self, TvrPropListing& listing);

// The walks over a table that TvrObject's defaults use are declared with
// the object (TvrObject.h).

}  // namespace vr
