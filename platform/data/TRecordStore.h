// TRecordStore: the stored rows of a data set, kept in typed columns.
//
// A query of a million rows would hold a million vectors of Variants (72
// bytes a value, and a heap block a row). Here each column keeps its values
// as what they are: integers and Booleans as 64-bit integers, floats and
// date-times as doubles, texts as spans of one byte arena per column; Null
// and Empty are bits. A Variant is made only when a value is asked for, and
// it is the very Variant that was stored (same kind, same value).
//
// A column takes the kind of its first value that is not Null or Empty. A
// later value of another kind (an edit, a driver that mixes kinds) turns
// that column into plain Variants, so nothing is ever converted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Variant.h"

namespace vr {

// A column's slots: the first kBlock of them in a vector that grows as
// usual, the rest in blocks of kBlock that never move. A column of a million
// values so holds what it needs, with no doubled capacity and no copy of
// the whole column as it grows.
template <class T>
class TBlockArray {
 public:
  static constexpr size_t kBlockBits = 16;
  static constexpr size_t kBlock = size_t{1} << kBlockBits;

  TBlockArray() = default;
  TBlockArray(TBlockArray&&) noexcept = default;
  TBlockArray& operator=(TBlockArray&&) noexcept = default;
  TBlockArray(const TBlockArray& other) : first_(other.first_), size_(other.size_) {
    for (const auto& b : other.blocks_) {
      blocks_.push_back(std::make_unique<T[]>(kBlock));
      std::copy(b.get(), b.get() + kBlock, blocks_.back().get());
    }
  }
  TBlockArray& operator=(const TBlockArray& other) {
    if (this != &other) *this = TBlockArray(other);
    return *this;
  }

  size_t size() const { return size_; }
  T& operator[](size_t i) { return i < kBlock ? first_[i] : blocks_[(i >> kBlockBits) - 1][i & (kBlock - 1)]; }
  const T& operator[](size_t i) const {
    return i < kBlock ? first_[i] : blocks_[(i >> kBlockBits) - 1][i & (kBlock - 1)];
  }
  void push_back(const T& v) {
    if (size_ < kBlock) {
      first_.push_back(v);
    } else {
      if ((size_ & (kBlock - 1)) == 0) blocks_.push_back(std::make_unique<T[]>(kBlock));
      blocks_.back()[size_ & (kBlock - 1)] = v;
    }
    ++size_;
  }
  void assign(size_t n, const T& v) {
    clear();
    for (size_t i = 0; i < n; ++i) push_back(v);
  }
  void clear() {
    std::vector<T>().swap(first_);
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<T> first_;
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

class TRecordStore {
 public:
  // Drops every row and sets the number of columns.
  void Reset(size_t columns);
  size_t Count() const { return deleted_.size(); }
  size_t Columns() const { return columns_.size(); }

  // Appends a row; missing values are Empty, extra ones are dropped.
  void Append(const std::vector<Variant>& values);
  Variant Get(size_t row, size_t column) const;
  void Set(size_t row, size_t column, const Variant& value);
  std::vector<Variant> Row(size_t row) const;
  void SetRow(size_t row, const std::vector<Variant>& values);

  bool Deleted(size_t row) const { return deleted_[row]; }
  void SetDeleted(size_t row, bool deleted) { deleted_[row] = deleted; }

 private:
  enum class TKind : uint8_t { None, Integer, Float, DateTime, Boolean, String, Variants };
  // Where a text lies in its column's arena (8 bytes a row).
  struct TSpan {
    uint32_t At;
    uint32_t Length;
  };
  // The largest arena spans reach; a text that would not fit turns its
  // column into Variants.
  static constexpr uint64_t kMaxArena = UINT32_MAX;
  // Short texts that come again (a city, a status, a customer's name) are
  // kept once: the arena holds each such text once while a column has at
  // most kMaxRepeated of them, and spans point at that copy.
  static constexpr size_t kMaxRepeatedLength = 48;
  static constexpr size_t kMaxRepeated = 8192;
  // Short texts already in a column's arena (see kMaxRepeated), in an open
  // addressing table of their spans: a slot holds where the text lies in
  // the arena and its hash, so the table stays right as the arena grows
  // and moves. On turns false, for good, once the column has too many; a
  // column copied or moved goes on without them, keeping each text it gets.
  struct TRepeatedTexts {
    std::vector<TSpan> Slots;      // a power of two of them; Length kFreeSlot: free
    std::vector<uint32_t> Hashes;  // the hash of each slot's text
    size_t Count = 0;              // slots in use
    bool On = true;
    static constexpr uint32_t kFreeSlot = UINT32_MAX;
    TRepeatedTexts() = default;
    TRepeatedTexts(const TRepeatedTexts&) : On(false) {}
    TRepeatedTexts(TRepeatedTexts&&) noexcept : On(false) {}
    TRepeatedTexts& operator=(const TRepeatedTexts&) {
      Clear();
      On = false;
      return *this;
    }
    TRepeatedTexts& operator=(TRepeatedTexts&&) noexcept {
      Clear();
      On = false;
      return *this;
    }
    void Clear() {
      Slots = {};
      Hashes = {};
      Count = 0;
    }
    // The span of text s (of that hash) in arena; none when not there.
    const TSpan* Find(const AnsiString& arena, std::string_view s, uint32_t hash) const;
    // Enters a span of arena, not there yet, of that hash.
    void Add(TSpan span, uint32_t hash);
  };
  struct TColumn {
    TKind Kind = TKind::None;      // None: only Null and Empty so far
    std::vector<uint64_t> Nulls;    // bit per row: the value is Null
    std::vector<uint64_t> Empties;  // bit per row: the value is Empty
    TBlockArray<int64_t> Integers;  // Integer and Boolean columns, a slot per row
    TBlockArray<double> Reals;      // Float and DateTime columns, a slot per row
    TBlockArray<TSpan> Texts;       // String columns, a span of Arena per row
    AnsiString Arena;               // the texts of a String column, one after another
    TRepeatedTexts Repeated;        // short texts already in Arena
    std::vector<Variant> Values;    // Variants columns, a Variant per row
  };

  static TKind KindOf(VarType type);
  static bool Bit(const std::vector<uint64_t>& bits, size_t row) { return (bits[row / 64] >> (row % 64)) & 1; }
  static void SetBit(std::vector<uint64_t>& bits, size_t row, bool on);
  // Room for row `row` in the column (rows are added one at a time).
  void Grow(TColumn& c, size_t row);
  void Put(TColumn& c, size_t row, const Variant& value);
  // Puts a text into the column's arena (or finds it there) and answers its span.
  static TSpan Place(TColumn& c, const AnsiString& text);
  // Turns the column into plain Variants.
  void ToVariants(TColumn& c);

  std::vector<TColumn> columns_;
  std::vector<bool> deleted_;
};

}  // namespace vr
