// TvrCross: the computation of a cross-tab, free of any drawing. The rows of
// one data set become a grid: the distinct combinations of the row fields'
// values are its rows, those of the column fields its columns, and every
// grid cell holds one aggregate per cell field. Subtotal and grand-total rows
// and columns, the caption rows above the data columns, the caption columns
// left of the data rows and each cell's frame sides are part of the grid.
//
// TvrArray is the sparse store addressed by text keys; TvrCross adds the
// scan and the totals; TQuickIntArray is a plain integer vector for the
// printing's measured sizes.
//
// Keys. A row key is the row fields' parts joined by ";": a text value as it
// is (an empty text or a Null text field as one blank), any other value as
// its number with six decimals, padded with blanks to 32 characters (so 9
// comes before 10). A subtotal key ends a level with "+;+", the grand-total
// key is the last key plus "+". A ";" or "+" inside a value is kept apart
// from these marks (escaped in the key, given back in the caption), so a
// value such as "C++" is neither a level break nor a total.
//
// Both key lists keep the order of TvrCrossKeyLess: letter case ignored,
// the one-character caption keys (codes 0, 1, 2, ...) first, a key before
// every longer key that begins with it, ";" before "+" before everything
// else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/TObject.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TDataSet;
class TField;

// The most row fields and the most column fields one cross-tab takes.
inline constexpr int kMaxCrossFields = 32;
// The cell element that holds a cell's frame sides (and, while the totals
// are computed, a group's start index).
inline constexpr int kCrossFrameElement = -1;

// A fixed-length vector of 32-bit integers, all 0 at the start.
class TQuickIntArray : public TObject {
 public:
  VR_CLASS_NAME(TQuickIntArray)
  explicit TQuickIntArray(int count) : items_(static_cast<size_t>(count > 0 ? count : 0), 0) {}
  int Count() const { return static_cast<int>(items_.size()); }
  int32_t& operator[](int i) { return items_[static_cast<size_t>(i)]; }
  int32_t operator[](int i) const { return items_[static_cast<size_t>(i)]; }

 private:
  std::vector<int32_t> items_;
};

// The order of row and column keys (see the file comment).
bool TvrCrossKeyLess(const AnsiString& a, const AnsiString& b);

// A sorted list of keys, each with a number attached.
class TvrCrossKeys {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const AnsiString& operator[](int pos) const { return items_[static_cast<size_t>(pos)].Key; }
  int Number(int pos) const { return items_[static_cast<size_t>(pos)].Number; }
  // The sorted position of a key (letter case ignored), or -1.
  int Find(const AnsiString& key) const;
  // Inserts the key in its place; its position.
  int Add(const AnsiString& key, int number);
  void Clear() { items_.clear(); }

 private:
  struct TItem {
    AnsiString Key;
    int Number;
  };
  std::vector<TItem> items_;
};

class TvrArray : public TObject {
 public:
  VR_CLASS_NAME(TvrArray)
  // A cell: element 0 is the frame element (-1), then one value per cell
  // field.
  using TCell = std::vector<Variant>;

  explicit TvrArray(int cellItemsCount);

  // Row keys, each with the index of its cell list; column keys, each with
  // its column number (the order of creation).
  TvrCrossKeys Rows, Columns;
  int CellItemsCount = 0;

  // Null when the row, the column or the cell is missing, or the index is
  // outside -1 .. CellItemsCount-1.
  Variant GetCell(const AnsiString& row, const AnsiString& column, int index) const;
  Variant GetCellAt(int rowPos, int columnPos, int index) const;
  // Adds the row and the column when missing, then the cell; stores the
  // value at the index (-1 .. CellItemsCount-1).
  void SetCell(const AnsiString& row, const AnsiString& column, int index, const Variant& value);
  void SetCellAt(int rowPos, int columnPos, int index, const Variant& value);
  // Makes the cell, then copies its values (not the frame element).
  void SetCellArray(int rowPos, int columnPos, const std::vector<Variant>& values);
  // The cell at sorted positions, or none.
  const TCell* CellAt(int rowPos, int columnPos) const;
  TCell* CellAt(int rowPos, int columnPos);
  // Frees every row; the columns stay.
  void Clear();

 protected:
  TCell& MakeCell(int rowPos, int columnPos);
  int AddRow(const AnsiString& key);
  int AddColumn(const AnsiString& key);

 private:
  std::vector<std::vector<TCell>> cells_;  // by row index, then column number
};

// A field specification's parts: "name", "name+" (a subtotal; for a cell
// field the sum) or "name+function".
bool HasFunction(const AnsiString& spec);
AnsiString FunctionOf(const AnsiString& spec);
AnsiString FieldNameOf(const AnsiString& spec);

class TvrCross : public TvrArray {
 public:
  VR_CLASS_NAME(TvrCross)
  // The field texts are ";"-separated specification lists; trailing "+"
  // and ";" of the row and column texts are dropped first (the deepest
  // level has no subtotal).
  TvrCross(TDataSet* dataSet, const AnsiString& rowFields, const AnsiString& columnFields,
           const AnsiString& cellFields);
  ~TvrCross() override;

  TDataSet* DataSet = nullptr;  // not owned
  TStringList RowFields, ColumnFields, CellFields;
  // Per row and column field: the last non-text, non-Null value read (its
  // kind tells how the level's captions show).
  std::vector<Variant> RowValues, ColumnValues;
  int RowHeaderDepth = 0;     // caption columns
  int ColumnHeaderDepth = 0;  // column fields

  // Set before Build.
  AnsiString ColumnTitle;
  AnsiString RowSubtotalCaption, RowGrandTotalCaption;
  AnsiString ColumnSubtotalCaption, ColumnGrandTotalCaption;
  bool ShowDataCaptionColumn = false;
  AnsiString DataCaptionText;

  // Scans the data set and computes the whole grid; on a fresh object
  // only. A text that is not a number, added to a number, raises
  // EVariantError.
  void Build();
  // The key at the position is a subtotal key (it holds "+;+").
  bool IsTotalRow(int pos) const;
  bool IsTotalColumn(int pos) const;

 private:
  enum class TFunc : uint8_t { None, Sum, Count, Min, Max, Avg };
  struct TGroupItem;
  AnsiString KeyOf(const std::vector<TField*>& fields, std::vector<Variant>& values) const;
  void AddTotalKeys(bool columns);
  void CalcTotals(bool columns);
  void FixAverages();
  void ClearStartIndices();
  void MakeColumnHeader();
  void MakeRowHeader();
  Variant CaptionOf(const AnsiString& part, const Variant& kind) const;
  void OrSides(int rowPos, int columnPos, int sides);

  std::vector<TField*> rowFields_, columnFields_, cellFields_;
  std::vector<TFunc> funcs_;
};

}  // namespace vr
