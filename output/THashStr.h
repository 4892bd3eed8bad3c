// THashStr: a small map from 32-bit signed keys to 8-bit texts, kept as one
// array sorted by key and searched by bisection (the text twin of THashInt).
//
// The font side keeps glyph names by code and, in the subset builder, glyph
// data by glyph number and table bytes by tag in it. The texts are owned by
// the table.
#pragma once

#include <cstdint>
#include <vector>

#include "output/THashInt.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class THashStr : public TObject {
 public:
  VR_CLASS_NAME(THashStr)
  static constexpr int kGrowBy = THashInt::kGrowBy;

  THashStr() = default;

  // Count becomes 0 and the texts are released; the allocation stays.
  void Clear() { items_.clear(); }
  bool Find(int32_t Key, int& Index) const;
  // The text under Key, or the empty text when Key is absent.
  const AnsiString& GetValue(int32_t Key) const;
  void SetValue(int32_t Key, AnsiString Value);
  int IndexOf(int32_t Key) const;
  // The key at a position; "Index out of bounds" outside 0..Count-1.
  int32_t Keys(int Index) const;
  // The text at a position (same bounds rule as Keys).
  const AnsiString& ValueAt(int Index) const;
  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  bool Empty() const { return items_.empty(); }

 private:
  struct Entry {
    int32_t Key;
    AnsiString Value;
  };
  std::vector<Entry> items_;  // strictly ascending by Key
};

}  // namespace vr
