// TSortedTable: a small map from 32-bit signed keys to values, kept as one
// array sorted by key and searched by bisection; nothing is hashed.
//
// The PDF writer's two tables are this one class: THashInt (integer values)
// and THashStr (8-bit texts). Besides lookup by key a caller can walk the
// entries in ascending key order by position, which the font side relies on
// (subset fonts list their glyphs, PDF fonts their codes, in that order).
// Nothing is ever removed except by Clear. Only the two value types below are
// built (in TSortedTable.cpp), so this header stays light.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

// The message both tables raise for a position outside their entries.
inline constexpr const char* kSHashIndexError = "Index out of bounds";

template <class Value>
class TSortedTable : public TObject {
 public:
  // Entries are allocated in blocks of this many, never by doubling.
  static constexpr int kGrowBy = 128;

  // Count becomes 0 and the values are released; the allocation stays for
  // refilling.
  void Clear() { items_.clear(); }
  // Bisection: true and the position of Key, or false and the position where
  // Key would be inserted.
  bool Find(int32_t Key, int& Index) const;
  // The value under Key, or the default value (0, the empty text) when Key
  // is absent; a stored default looks the same: use IndexOf to tell them
  // apart.
  const Value& GetValue(int32_t Key) const;
  // Replaces the value of Key, or inserts Key at its sorted position.
  void SetValue(int32_t Key, Value V);
  // Position of Key, or -1.
  int IndexOf(int32_t Key) const;
  // The key at a position; raises vr::Exception "Index out of bounds" outside
  // 0..Count-1.
  int32_t Keys(int Index) const;
  // The value at a position (same bounds rule as Keys). Inline: the PDF
  // text asks it of every character it writes.
  const Value& ValueAt(int Index) const {
    if (Index < 0 || Index >= Count()) CheckIndex(Index);  // raises
    return items_[static_cast<size_t>(Index)].V;
  }
  // Allocates room for at least Entries entries, rounded up to whole blocks
  // of kGrowBy, for a caller that knows how many it will add.
  void Reserve(int Entries);
  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  bool Empty() const { return items_.empty(); }

 protected:
  TSortedTable() = default;

 private:
  struct Entry {
    int32_t Key;
    Value V;
  };
  void CheckIndex(int Index) const;
  std::vector<Entry> items_;  // strictly ascending by Key
};

extern template class TSortedTable<int32_t>;
extern template class TSortedTable<AnsiString>;

}  // namespace vr
