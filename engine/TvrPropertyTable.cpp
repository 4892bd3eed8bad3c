// The walks over a class's property rows and its parents': set, get and
// the inspector's list, in the order the header states.
#include "engine/TvrPropertyTable.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "platform/rtl/TextHelpers.h"

namespace vr {
namespace {

// Deeper than any class tree of the object kinds.
constexpr size_t kMaxTableDepth = 16;

// The tables from the root class down to `table`.
struct TTableChain {
  std::array<const TvrPropertyTable*, kMaxTableDepth> Tables{};
  size_t Count = 0;
  // Follows the Parent links from the derived class up, then reverses them so that the walks start
  // at the root. The assertion marks the depth limit; where assertions are off, the loop stops at
  // 16 tables and the array is not overrun.
  explicit TTableChain(const TvrPropertyTable& table) {
    for (const TvrPropertyTable* t = &table; t; t = t->Parent) {
      assert(Count < kMaxTableDepth && "property tables nest deeper than kMaxTableDepth");
      if (Count == kMaxTableDepth) break;
      Tables[Count++] = t;
    }
    std::reverse(Tables.begin(), Tables.begin() + static_cast<std::ptrdiff_t>(Count));
  }
  const TvrPropertyTable* const* begin() const { return Tables.data(); }
  const TvrPropertyTable* const* end() const { return Tables.data() + Count; }
};

// Ignores case for the letters a to z only; other bytes must be equal.
bool SameName(const char* a, std::string_view b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  // Both names must end together, otherwise "Top" would match "TopLine".
  return !a[i] && i == b.size();
}

// Gives each name its position as its value: "a;b;c" gives 0, 1, 2.
Variant CountingValues(const char* names) {
  TStringList list;
  SplitSemicolonText(names ? names : "", list);
  std::vector<Variant> values;
  for (int i = 0; i < list.Count(); ++i) values.emplace_back(i);
  return Variant::Array(values);
}

}  // namespace

void SetTableProperty(const TvrPropertyTable& table, TvrObject& self, std::string_view name, const Variant& value) {
  // There is no early exit: a name found in several tables has each of its setters run, and a name
  // found in none is ignored.
  for (const TvrPropertyTable* t : TTableChain(table))
    for (const TvrPropertyDef& d : *t)
      if (d.Set && SameName(d.Name, name)) d.Set(self, value, d.Arg);
}

Variant GetTableProperty(const TvrPropertyTable& table, TvrObject& self, std::string_view name) {
  for (const TvrPropertyTable* t : TTableChain(table))
    for (const TvrPropertyDef& d : *t)
      if (d.Get && SameName(d.Name, name)) {
        // A Null answer does not end the search, so a later row of the same name can still supply
        // the value.
        Variant v = d.Get(self, d.Arg);
        if (!v.IsNull()) return v;
      }
  return Variant::Null();
}

void ListTableProperties(const TvrPropertyTable& table, TvrObject& self) {
  self.ClearProperties();
  TTableChain chain(table);
  const TvrPropertyTable* const* first = chain.begin();
  // The last table that starts its list afresh wins: with root, A and B, where only A does so,
  // listing begins at A and the root's rows are left out.
  for (const TvrPropertyTable* const* t = chain.begin(); t != chain.end(); ++t)
    if (!(*t)->ListsParent) first = t;
  for (const TvrPropertyTable* const* t = first; t != chain.end(); ++t)
    for (const TvrPropertyDef& d : **t) {
      if (d.Flags & pdUnlisted) continue;
      TvrPropListing listing;
      listing.ReadOnly = (d.Flags & pdReadOnly) ? 1 : 0;
      if (d.PropType == ptEnum) {
        listing.EnumNames = d.EnumNames ? d.EnumNames : "";
        if (!(d.Flags & pdEnumByName)) listing.EnumValues = CountingValues(d.EnumNames);
      }
      // The hook runs after the row's defaults are filled in, so it can replace them, and before
      // anything is added, so false leaves no trace in the list.
      if (d.List && !d.List(self, listing)) continue;
      if (d.PropType == ptEnum) {
        self.AddEnumProperty(d.Name, listing.EnumNames, listing.EnumValues, listing.ReadOnly);
        // AddEnumProperty is given no editor, so it is put on the record just added; this relies
        // on that record being the last in PropList.
        self.PropList.back()->Editor = std::move(listing.Editor);
      } else {
        self.AddProperty(d.Name, d.PropType, std::move(listing.Editor), listing.ReadOnly);
      }
    }
}

}  // namespace vr
