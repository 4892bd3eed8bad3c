// THashInt: a small map from 32-bit signed keys to 32-bit signed values, kept
// as one array sorted by key and searched by bisection.
//
// The PDF writer's font side keeps all its integer-keyed maps in it (character
// map, widths, PDF code widths). Besides lookup by key a caller can walk the
// entries in ascending key order by position, which the font resources rely
// on. Nothing is ever removed except by Clear.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/TObject.h"

namespace vr {

class THashInt : public TObject {
 public:
  VR_CLASS_NAME(THashInt)
  // Entries are allocated in blocks of this many, never by doubling.
  static constexpr int kGrowBy = 128;

  THashInt() = default;

  // Count becomes 0; the allocated entries stay for refilling.
  void Clear() { items_.clear(); }
  // Bisection: true and the position of Key, or false and the position where
  // Key would be inserted.
  bool Find(int32_t Key, int& Index) const;
  // The value under Key, or 0 when Key is absent (a stored 0 looks the same:
  // use IndexOf to tell them apart).
  int32_t GetValue(int32_t Key) const;
  // Replaces the value of Key, or inserts Key at its sorted position.
  void SetValue(int32_t Key, int32_t Value);
  // Position of Key, or -1.
  int IndexOf(int32_t Key) const;
  // The key at a position; raises vr::Exception "Index out of bounds" outside
  // 0..Count-1.
  int32_t Keys(int Index) const;
  // The value at a position (same bounds rule as Keys).
  int32_t ValueAt(int Index) const;
  // Allocates room for at least Entries entries, rounded up to whole blocks
  // of kGrowBy, for a caller that knows how many it will add.
  void Reserve(int Entries);
  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  bool Empty() const { return items_.empty(); }

 private:
  struct Entry {
    int32_t Key;
    int32_t Value;
  };
  std::vector<Entry> items_;  // strictly ascending by Key
};

// The message both sorted tables raise for a position outside their entries.
inline constexpr const char* kSHashIndexError = "Index out of bounds";

}  // namespace vr
