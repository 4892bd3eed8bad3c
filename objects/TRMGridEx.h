// TRMGridEx: the cell model of the grid that the grid-table object shows on
// the designer's page. A spreadsheet-like table of cells, each owning a
// report object (a text object by default), with an optional title row and
// title column, rectangular merged ranges, the structure operations
// (merge, split, insert and delete rows and columns, clear), the naming of
// cell objects, the grid's stored record, and the selection, current cell,
// layout and keyboard navigation that its window control works with.
//
// This class draws nothing and links no Qt: the window control in
// objects/forms paints and edits it, and hears of changes through OnRepaint.
//
// Coordinates are (column, row), zero-based. With a title, column 0 and row 0
// are the fixed (title) column and row; data cells start at
// (FixedCols, FixedRows).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TStream;
class TvrReport;
class TvrView;
class TRMGridEx;

// The grid's own string-table texts.
inline constexpr int kTextGridIndexOutOfRange = 65327;   // "Grid index out of range"
inline constexpr int kTextGridTooManyDeleted = 65326;    // "Too many rows or columns deleted"
inline constexpr int kTextGridTooLarge = 65325;          // "Grid too large for operation"
// The most entries a size array may hold.
inline constexpr int32_t kMaxGridExtents = 134217726;
// What a grid may hold: columns and rows each, and cells in all. Ranges are
// stored in 16 bits, and every cell owns an object.
inline constexpr int32_t kMaxGridCount = 10000;
inline constexpr int64_t kMaxGridCells = 100000;
// Marker word in front of the grid record.
inline constexpr uint16_t kGridRecordMarker = 1;
// Restrictions of every cell object: no resizing, moving or deleting.
inline constexpr uint16_t kCellRestrictions = 112;

// Grid options.
enum TRMGridOption : uint16_t {
  rmgoFixedVertLine = 1 << 0,
  rmgoFixedHorzLine = 1 << 1,
  rmgoVertLine = 1 << 2,
  rmgoHorzLine = 1 << 3,
  rmgoRangeSelect = 1 << 4,
  rmgoDrawFocusSelected = 1 << 5,
  rmgoRowSizing = 1 << 6,
  rmgoColSizing = 1 << 7,
  rmgoThumbTracking = 1 << 8,
};
using TRMGridOptions = uint16_t;
inline constexpr TRMGridOptions kDefaultGridOptions = 0xFF;  // all but rmgoThumbTracking

// The grid's exception; its message is one of the texts above.
class ERMInvalidGridOperation : public Exception {
 public:
  explicit ERMInvalidGridOperation(int textId);
};

// One grid position. Every cell of a merged range holds the range; the
// range's top-left cell (its origin) is the one drawn, edited and stored,
// the others keep copies of its object that nothing shows.
class TRMCellInfo : public TObject {
 public:
  VR_CLASS_NAME(TRMCellInfo)
  // A new cell owns a new text object prepared as every cell object.
  TRMCellInfo();
  ~TRMCellInfo() override;

  int32_t StartCol = 0, StartRow = 0, EndCol = 0, EndRow = 0;
  bool MutilCell = false;  // set by a merge of more than one cell

  TvrView* View() const { return view_.get(); }
  // Replaces the object (kept prepared as a cell object).
  void SetView(std::unique_ptr<TvrView> view);

  // Read through to a text object; other objects: see the .cpp.
  AnsiString GetText() const;
  void SetText(const AnsiString& text);
  TFont GetFont() const;
  void SetFont(const TFont& font);
  bool GetAutoWordBreak() const;
  void SetAutoWordBreak(bool value);
  TColor GetFillColor() const;
  void SetFillColor(TColor color);
  bool OwnAutoWordBreak() const { return autoWordBreak_; }

  void SetRange(int32_t startCol, int32_t startRow, int32_t endCol, int32_t endRow);
  bool IsMerged() const { return StartCol != EndCol || StartRow != EndRow; }
  // Copies range, MutilCell, font, word-break flag and the object (its kind
  // and every stored field, name included).
  void Assign(const TRMCellInfo& source);

 private:
  std::unique_ptr<TvrView> view_;
  TFont font_;
  bool autoWordBreak_ = false;
};

// Gives a cell the object kind (type code, class name of an add-in); see the
// .cpp for what the new object takes over.
void ChangeViewType(TRMCellInfo& cell, uint8_t typ, const AnsiString& className);
// Prepares an object as every cell object is: hidden, fixed in place, its
// name read-only and owned by its cell.
void PrepareCellView(TvrView& view);

// The cells of one row, in column order.
class TRMRowCell : public TObject {
 public:
  VR_CLASS_NAME(TRMRowCell)
  std::vector<std::unique_ptr<TRMCellInfo>> Items;
};

// The rows of a grid, in row order.
class TRMCells : public TObject {
 public:
  VR_CLASS_NAME(TRMCells)
  explicit TRMCells(TRMGridEx& grid) : Grid(grid) {}
  TRMGridEx& Grid;
  std::vector<std::unique_ptr<TRMRowCell>> Rows;
};

// Letters of a zero-based column number: "A".."Z", "AA".."IV"; empty below 0
// and above 255.
AnsiString ColumnLetters(int n);

class TRMGridEx : public TObject {
 public:
  VR_CLASS_NAME(TRMGridEx)
  TRMGridEx();
  ~TRMGridEx() override;
  TRMGridEx(const TRMGridEx&) = delete;
  TRMGridEx& operator=(const TRMGridEx&) = delete;

  // ---- published properties ----
  int32_t FixedCols = 1;
  int32_t FixedRows = 1;
  bool DefaultDrawing = true;
  TRMGridOptions Options = kDefaultGridOptions;
  TColor FixedColor = clBtnFace;
  TColor Color = clWindow;
  TFont Font;
  bool TabStop = true;
  int32_t ColCount() const { return colCount_; }
  int32_t RowCount() const { return rowCount_; }
  void SetColCount(int32_t n);
  void SetRowCount(int32_t n);
  int32_t DefaultColWidth() const { return defaultColWidth_; }
  int32_t DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultColWidth(int32_t w);
  void SetDefaultRowHeight(int32_t h);

  // ---- other state ----
  int32_t LineWidth = 1;
  TColor FixedCellColor = clBtnFace;  // fill InitCell gives title cells
  TColor SelectedFontColor = 0xFFFFFF;
  TColor FixedLineColor = clBlack;
  TColor LineColor = clSilver;
  TvrReport* ParentReport = nullptr;  // names of its objects are not reused; not owned
  bool PaintEnabled() const { return paintEnabled_; }

  // ---- events ----
  std::function<void(TRMGridEx&, int32_t col, int32_t row, bool& canSelect)> OnSelectCell;
  std::function<void(TRMGridEx&)> OnChange;  // after a mouse resize
  std::function<void(TRMGridEx&)> OnRowHeaderClick;
  std::function<void(TRMGridEx&)> OnRowHeaderDblClick;
  std::function<void(TRMGridEx&)> OnClick;
  std::function<void(TRMGridEx&)> OnDblClick;
  std::function<void(TRMGridEx&, int32_t row)> OnBeforeInsertRow;
  std::function<void(TRMGridEx&, int32_t row)> OnBeforeDeleteRow;
  std::function<void(TRMGridEx&, int32_t oldCount, int32_t newCount)> OnRowCountChange;
  std::function<void(TRMGridEx&)> OnSizeChange;
  // The control that shows the grid repaints (and lays out its scroll bars)
  // when this is called; it is not called while painting is off.
  std::function<void()> OnRepaint;

  // ---- cells ----
  // None when the column or row is beyond the counts (or negative).
  TRMCellInfo* Cells(int32_t col, int32_t row) const;
  bool IsMergedCell(int32_t col, int32_t row) const;
  TRMCellInfo* MergedCellOrigin(int32_t col, int32_t row) const;
  void InitCell(TRMCellInfo& cell, int32_t row, int32_t col);
  void ClearCells(TRect rect);
  void MergeCell(int32_t col1, int32_t row1, int32_t col2, int32_t row2);
  void MergeSelection();
  void SplitCells(TRect rect);
  void InsertRow(int32_t row);
  void InsertColumn(int32_t col);
  virtual void DeleteRow(int32_t row);
  virtual void DeleteColumn(int32_t col);
  void SetShowTitle(bool show);
  bool GetShowTitle() const { return FixedCols != 0; }
  void SetParentReport(TvrReport* report) { ParentReport = report; }
  void AssignCellNames();
  void ClearViewSelection();

  // ---- sizes ----
  int32_t ColWidths(int32_t i) const;
  int32_t RowHeights(int32_t i) const;
  void SetColWidths(int32_t i, int32_t w);
  void SetRowHeights(int32_t i, int32_t h);

  // ---- the record ----
  void SaveToStream(TStream& s);
  // Reads the record into this grid, which takes the record's size. A record
  // that does not describe a grid (fixed counts outside the counts, counts
  // beyond the limits, ranges outside the grid or not starting at their
  // cell, an end offset outside the record) raises a read error naming the
  // fault; nothing of the grid is then to be relied on.
  void LoadFromStream(TStream& s, bool skipFixedCells);
  // Copies counts, colours, font, default sizes, the data area's sizes and
  // cells; the fixed counts and the title cells stay.
  void Assign(const TRMGridEx& source);

  // ---- selection and current cell ----
  int32_t Col() const { return curCol_; }
  int32_t Row() const { return curRow_; }
  void SetCol(int32_t c);
  void SetRow(int32_t r);
  int32_t AnchorCol() const { return anchorCol_; }
  int32_t AnchorRow() const { return anchorRow_; }
  int32_t LeftCol = 1, TopRow = 1;  // first shown non-fixed column and row
  // The selection grown over whole merged ranges; it also normalises the
  // current cell and the anchor onto opposite corners.
  TRect Selection();
  void SetSelection(TRect rect);
  void MoveCurrent(int32_t col, int32_t row, bool moveAnchor, bool show);
  void MoveAnchor(int32_t col, int32_t row);
  virtual bool SelectCell(int32_t col, int32_t row);
  void Initialize();

  // ---- layout on the control (pixels of its client area) ----
  int32_t ClientWidth = 256, ClientHeight = 96;
  int32_t ColLineWidth() const;  // grid line width after each column
  int32_t RowLineWidth() const;
  // Pixel start of a column or row as shown (fixed ones from 0, then the
  // columns from LeftCol; columns scrolled out lie left of the fixed area).
  int32_t ColStart(int32_t col) const;
  int32_t RowStart(int32_t row) const;
  // Where the fixed columns (rows) end.
  int32_t FixedWidth() const;
  int32_t FixedHeight() const;
  // The column (row) under a pixel; -1 beyond the last.
  int32_t ColAt(int32_t x) const;
  int32_t RowAt(int32_t y) const;
  // Columns (rows) from LeftCol (TopRow) that are fully shown; at least 1.
  int32_t VisibleColCount() const;
  int32_t VisibleRowCount() const;
  // The largest LeftCol (TopRow) that still fills the client area.
  int32_t MaxLeftCol() const;
  int32_t MaxTopRow() const;
  // Sets the first shown cell, kept within its limits.
  void SetLeftCol(int32_t c);
  void SetTopRow(int32_t r);
  // A grid of a single column scrolls sideways by pixels instead: the
  // column starts ColOffset pixels left of the client's edge, the offset
  // staying within 0..MaxColOffset (the column's width less the client's,
  // 0 for any other grid).
  int32_t ColOffset = 0;
  int32_t MaxColOffset() const;
  void SetColOffset(int32_t offset);
  // The pixel rectangle of the range holding a cell.
  TRect CellRangeRect(int32_t col, int32_t row) const;

  // Keyboard navigation: the key codes below, with Shift and Ctrl.
  enum TGridKey { gkUp, gkDown, gkLeft, gkRight, gkPageUp, gkPageDown, gkHome, gkEnd };
  void KeyDown(TGridKey key, bool shift, bool ctrl);

  // Repaint requests (ignored while painting is off).
  void InvalidateGrid();

 private:
  std::unique_ptr<TRMCellInfo> NewCell(int32_t col, int32_t row);
  void ResizeCells(int32_t cols, int32_t rows);
  void SetRangeOf(int32_t c1, int32_t r1, int32_t c2, int32_t r2);
  bool AnyMergedIn(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const;
  void ClampPositions();
  int32_t ShownColOffset() const { return colCount_ == 1 ? ColOffset : 0; }
  std::unique_ptr<TRMCellInfo>& Slot(int32_t col, int32_t row);
  static void ModifyExtents(std::vector<int32_t>& extents, int32_t count, int32_t amount, int32_t def);
  static void MoveExtent(std::vector<int32_t>& extents, int32_t from, int32_t to);

  TRMCells cells_{*this};
  int32_t colCount_ = 0, rowCount_ = 0;
  int32_t defaultColWidth_ = 64, defaultRowHeight_ = 24;
  // Individual sizes; empty until the first one is set, then one per
  // column (row).
  std::vector<int32_t> colWidths_, rowHeights_;
  int32_t curCol_ = 1, curRow_ = 1, anchorCol_ = 1, anchorRow_ = 1;
  bool paintEnabled_ = true;
};

}  // namespace vr
