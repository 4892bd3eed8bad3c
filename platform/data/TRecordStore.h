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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Variant.h"

namespace vr {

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
  struct TSpan {
    uint64_t At;
    uint64_t Length;
  };
  struct TColumn {
    TKind Kind = TKind::None;      // None: only Null and Empty so far
    std::vector<uint64_t> Nulls;    // bit per row: the value is Null
    std::vector<uint64_t> Empties;  // bit per row: the value is Empty
    std::vector<int64_t> Integers;  // Integer and Boolean columns, a slot per row
    std::vector<double> Reals;      // Float and DateTime columns, a slot per row
    std::vector<TSpan> Texts;       // String columns, a span of Arena per row
    AnsiString Arena;               // the texts of a String column, one after another
    std::vector<Variant> Values;    // Variants columns, a Variant per row
  };

  static TKind KindOf(VarType type);
  static bool Bit(const std::vector<uint64_t>& bits, size_t row) { return (bits[row / 64] >> (row % 64)) & 1; }
  static void SetBit(std::vector<uint64_t>& bits, size_t row, bool on);
  // Room for row `row` in the column (rows are added one at a time).
  void Grow(TColumn& c, size_t row);
  void Put(TColumn& c, size_t row, const Variant& value);
  // Turns the column into plain Variants.
  void ToVariants(TColumn& c);

  std::vector<TColumn> columns_;
  std::vector<bool> deleted_;
};

}  // namespace vr
