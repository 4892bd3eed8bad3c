// The grid's cell model: cells, merged ranges, structure operations, names,
// the stored record, selection and layout. See TRMGridEx.h.
#include "objects/TRMGridEx.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// The grid-table object's class: a cell never holds one (a grid inside a
// cell of a grid would nest without end).
constexpr const char* kGridTableClassName = "TOSTRAGRIDEVIEW";

// The grid's own texts, loaded without the localisation service.
const char* GridText(int id) {
  // An id without a text gives an empty string, so the exception can still be raised, only without
  // words.
  switch (id) {
    case kTextGridIndexOutOfRange: return "Grid index out of range";
    case kTextGridTooManyDeleted: return "Too many rows or columns deleted";
    case kTextGridTooLarge: return "Grid too large for operation";
    default: return "";
  }
}

// Pixel positions are summed in 64 bits and brought back into the 32-bit range here, at the end of
// the sum.
int32_t ClampInt(int64_t v) { return ClampToInt(v); }

[[noreturn]] void BadRecord(const std::string& what) {
  throw ECorruptTemplate("Grid record: " + what);
}

}  // namespace

ERMInvalidGridOperation::ERMInvalidGridOperation(int textId) : Exception(GridText(textId)) {}

// ---- cells ------------------------------------------------------------------

void PrepareCellView(TvrView& view) {
  // Applied to a new view and again after a view has been read from a stream, so these settings
  // hold whatever the record contained.
  view.Visible = 0;
  view.NameEditable = false;
  view.OwnedByObject = true;
}

TRMCellInfo::TRMCellInfo() {
  // A cell starts as a memo. The other methods use view_ without a null test, so it must stay
  // filled from here on.
  view_ = CreateViewByType(gtMemo, "");
  PrepareCellView(*view_);
  view_->Restrictions = kCellRestrictions;
}

TRMCellInfo::~TRMCellInfo() = default;

// Takes ownership and frees the former view, so pointers got earlier from View() are no longer
// valid. A null view is a caller's error.
void TRMCellInfo::SetView(std::unique_ptr<TvrView> view) {
  assert(view);
  PrepareCellView(*view);
  view_ = std::move(view);
}

AnsiString TRMCellInfo::GetText() const {
  // Views other than memos have no text of their own to show, so they answer with their
  // placeholder.
  if (!dynamic_cast<const TvrMemoView*>(view_.get())) return view_->GetPlaceholderText();
  AnsiString text;
  for (int i = 0; i < view_->Memo.Count(); ++i) {
    // The line break goes between lines and not after the last: two lines a and b give "a\r\nb".
    if (i) text += "\r\n";
    text += view_->Memo[i];
  }
  return text;
}

void TRMCellInfo::SetText(const AnsiString& text) {
  // Text set on a cell that holds no memo is dropped without an error.
  if (!dynamic_cast<TvrMemoView*>(view_.get())) return;
  view_->Memo.Clear();
  if (!text.empty()) view_->Memo.SetText(text);
}

TFont TRMCellInfo::GetFont() const {
  if (auto* m = dynamic_cast<const TvrMemoView*>(view_.get())) return m->Font;
  return font_;
}

void TRMCellInfo::SetFont(const TFont& font) {
  // The font is stored in the cell as well, so that a cell whose view has no font can still answer
  // GetFont.
  if (auto* m = dynamic_cast<TvrMemoView*>(view_.get())) m->Font = font;
  font_ = font;
}

bool TRMCellInfo::GetAutoWordBreak() const {
  if (dynamic_cast<const TvrMemoView*>(view_.get())) return (view_->Flags & mfWordWrap) != 0;
  return autoWordBreak_;
}

void TRMCellInfo::SetAutoWordBreak(bool value) {
  // As with the font, the cell keeps its own copy for views without the flag, while a memo's flag
  // is what GetAutoWordBreak reports.
  autoWordBreak_ = value;
  if (dynamic_cast<TvrMemoView*>(view_.get())) {
    if (value) view_->Flags |= mfWordWrap;
    else view_->Flags &= static_cast<uint16_t>(~mfWordWrap);
  }
}

TColor TRMCellInfo::GetFillColor() const { return view_->FillColor; }
void TRMCellInfo::SetFillColor(TColor color) { view_->FillColor = color; }

void TRMCellInfo::SetRange(int32_t startCol, int32_t startRow, int32_t endCol, int32_t endRow) {
  StartCol = startCol;
  StartRow = startRow;
  EndCol = endCol;
  EndRow = endRow;
}

void TRMCellInfo::Assign(const TRMCellInfo& source) {
  SetRange(source.StartCol, source.StartRow, source.EndCol, source.EndRow);
  MutilCell = source.MutilCell;
  // Takes the font in effect, which for a memo is the view's own and may differ from the source's
  // stored copy.
  font_ = source.GetFont();
  autoWordBreak_ = source.autoWordBreak_;
  TvrView& from = *source.view_;
  // The view is first changed to the source's kind, so that the Assign below copies between
  // objects of one kind. Add-ins share one type number, so their class name has to go along.
  ChangeViewType(*this, from.ObjectType, from.ObjectType == gtAddIn ? AnsiString(from.ClassName()) : AnsiString());
  view_->Assign(from);
}

// Replaces the cell's view by one of another kind and carries over the look they share, and
// between two memos the text and format too. When the kind already fits, the view stays with its
// contents.
void ChangeViewType(TRMCellInfo& cell, uint8_t typ, const AnsiString& className) {
  TvrView& old = *cell.View();
  if (old.ObjectType == gtAddIn) {
    // For add-ins the type number alone says nothing about the class, so the names are compared,
    // ignoring case.
    if (typ == gtAddIn && UpperCase(old.ClassName()) == UpperCase(className)) return;
  } else if (old.ObjectType == typ) {
    return;
  }
  std::unique_ptr<TvrView> made = CreateViewByType(typ, className);
  // Raised before the cell has been changed, so it keeps its old view.
  if (!made) throw EReadError("Grid cell: no object kind of type " + IntToStr(typ));
  made->FrameTyp = old.FrameTyp;
  made->FrameWidth = old.FrameWidth;
  made->FrameColor = old.FrameColor;
  made->FrameStyle = old.FrameStyle;
  made->FillColor = old.FillColor;
  made->Restrictions = old.Restrictions;
  auto* oldMemo = dynamic_cast<TvrMemoView*>(&old);
  auto* newMemo = dynamic_cast<TvrMemoView*>(made.get());
  if (oldMemo && newMemo) {
    newMemo->Font = oldMemo->Font;
    newMemo->GapX = oldMemo->GapX;
    newMemo->GapY = oldMemo->GapY;
    newMemo->LineSpacing = oldMemo->LineSpacing;
    newMemo->CharSpacing = oldMemo->CharSpacing;
    newMemo->Flags = oldMemo->Flags;
    newMemo->FormatCode = oldMemo->FormatCode;
    newMemo->FormatText = oldMemo->FormatText;
    newMemo->Memo = oldMemo->Memo;
  }
  // This frees the view that old refers to, so it has to come after the last copy from it.
  cell.SetView(std::move(made));
}

AnsiString ColumnLetters(int n) {
  // Counts from 0: 0 gives A, 25 gives Z, 26 gives AA and 255 gives IV (255 / 26 is 9, the ninth
  // letter I; the rest 21 is V). Outside 0 to 255 the result is empty.
  if (n < 0 || n > 255) return {};
  if (n < 26) return AnsiString(1, static_cast<char>('A' + n));
  AnsiString s(1, static_cast<char>('A' + n / 26 - 1));
  s += static_cast<char>('A' + n % 26);
  return s;
}

// ---- the grid ----------------------------------------------------------------

TRMGridEx::TRMGridEx() {
  // ResizeCells builds the table but leaves the counts alone, so they are set right after it;
  // until then Cells finds nothing.
  ResizeCells(4, 4);
  colCount_ = 4;
  rowCount_ = 4;
  Initialize();
}

// Painting is switched off so that a late InvalidateGrid calls no repaint handler of a grid that
// is going away.
TRMGridEx::~TRMGridEx() { paintEnabled_ = false; }

std::unique_ptr<TRMCellInfo>& TRMGridEx::Slot(int32_t col, int32_t row) {
  // There is no range check here, unlike in Cells. The table is stored row by row although the
  // column comes first in the call.
  return cells_.Rows[static_cast<size_t>(row)]->Items[static_cast<size_t>(col)];
}

TRMCellInfo* TRMGridEx::Cells(int32_t col, int32_t row) const {
  // Checked against the counts and not against the table, so the counts must be right before cells
  // are reached this way. Outside them the answer is null.
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return nullptr;
  return cells_.Rows[static_cast<size_t>(row)]->Items[static_cast<size_t>(col)].get();
}

bool TRMGridEx::IsMergedCell(int32_t col, int32_t row) const {
  const TRMCellInfo* c = Cells(col, row);
  return c && c->IsMerged();
}

TRMCellInfo* TRMGridEx::MergedCellOrigin(int32_t col, int32_t row) const {
  const TRMCellInfo* c = Cells(col, row);
  // A cell inside a merged range carries the range of the whole, so its start leads to the first
  // cell. A plain cell leads to itself.
  return c ? Cells(c->StartCol, c->StartRow) : nullptr;
}

std::unique_ptr<TRMCellInfo> TRMGridEx::NewCell(int32_t col, int32_t row) {
  auto cell = std::make_unique<TRMCellInfo>();
  // Mind the order of the arguments: InitCell takes the row first, NewCell the column.
  InitCell(*cell, row, col);
  return cell;
}

// Resets the contents, look and range but keeps the view object, so a cell holding another kind
// than a memo still holds it afterwards.
void TRMGridEx::InitCell(TRMCellInfo& cell, int32_t row, int32_t col) {
  cell.SetText("");
  cell.View()->FrameTyp |= 15;
  cell.SetAutoWordBreak(false);
  cell.SetFillColor(clNone);
  if ((FixedCols > 0 && col == 0) || (FixedRows > 0 && row == 0)) cell.SetFillColor(FixedCellColor);
  cell.SetRange(col, row, col, row);
  cell.SetFont(Font);
}

// Makes the table `cols` x `rows`: rows and cells beyond are freed, missing
// ones are new reset cells. The counts are the caller's to set.
void TRMGridEx::ResizeCells(int32_t cols, int32_t rows) {
  auto& all = cells_.Rows;
  // Surplus rows go first, so no cells are made for rows about to be dropped. Both sizes must not
  // be negative.
  if (static_cast<int32_t>(all.size()) > rows) all.resize(static_cast<size_t>(rows));
  for (int32_t r = 0; r < static_cast<int32_t>(all.size()); ++r) {
    auto& items = all[static_cast<size_t>(r)]->Items;
    if (static_cast<int32_t>(items.size()) > cols) items.resize(static_cast<size_t>(cols));
    for (int32_t c = static_cast<int32_t>(items.size()); c < cols; ++c) items.push_back(NewCell(c, r));
  }
  while (static_cast<int32_t>(all.size()) < rows) {
    const int32_t r = static_cast<int32_t>(all.size());
    auto row = std::make_unique<TRMRowCell>();
    for (int32_t c = 0; c < cols; ++c) row->Items.push_back(NewCell(c, r));
    all.push_back(std::move(row));
  }
}

bool TRMGridEx::AnyMergedIn(int32_t c1, int32_t r1, int32_t c2, int32_t r2) const {
  // The bounds are cut to the grid, so a caller may pass a rectangle that reaches beyond it.
  for (int32_t r = std::max(r1, 0); r <= r2 && r < rowCount_; ++r)
    for (int32_t c = std::max(c1, 0); c <= c2 && c < colCount_; ++c)
      if (Cells(c, r)->IsMerged()) return true;
  return false;
}

void TRMGridEx::SetRangeOf(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
  // The same range is written into each cell it covers, which lets a lookup start from any of
  // them. Positions outside the grid are skipped.
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c)
      if (TRMCellInfo* cell = Cells(c, r)) cell->SetRange(c1, r1, c2, r2);
}

void TRMGridEx::ClampPositions() {
  // The fixed counts come first because the scroll positions below are bounded by them. The grid
  // must have at least one row and one column, or the upper limits would fall below the lower
  // ones, which std::clamp does not allow.
  FixedCols = std::clamp(FixedCols, 0, colCount_ - 1);
  FixedRows = std::clamp(FixedRows, 0, rowCount_ - 1);
  curCol_ = std::clamp(curCol_, 0, colCount_ - 1);
  curRow_ = std::clamp(curRow_, 0, rowCount_ - 1);
  anchorCol_ = std::clamp(anchorCol_, 0, colCount_ - 1);
  anchorRow_ = std::clamp(anchorRow_, 0, rowCount_ - 1);
  LeftCol = std::clamp(LeftCol, FixedCols, std::max(FixedCols, colCount_ - 1));
  TopRow = std::clamp(TopRow, FixedRows, std::max(FixedRows, rowCount_ - 1));
  ColOffset = std::clamp(ColOffset, 0, MaxColOffset());
}

void TRMGridEx::ModifyExtents(std::vector<int32_t>& extents, int32_t count, int32_t amount, int32_t def) {
  if (count < 0 || count > static_cast<int32_t>(extents.size())) throw ERMInvalidGridOperation(kTextGridIndexOutOfRange);
  // Worked out in 64 bits so that a large amount cannot wrap round. With 4 entries, an amount of 1
  // adds one default at the end, and -5 gives -1 and is refused.
  const int64_t n = int64_t{count} + amount;
  if (n < 0) throw ERMInvalidGridOperation(kTextGridTooManyDeleted);
  if (n >= kMaxGridExtents) throw ERMInvalidGridOperation(kTextGridTooLarge);
  extents.resize(static_cast<size_t>(n), def);
}

void TRMGridEx::MoveExtent(std::vector<int32_t>& extents, int32_t from, int32_t to) {
  const int32_t n = static_cast<int32_t>(extents.size());
  if (from < 0 || to < 0 || from >= n || to >= n) return;
  const int32_t v = extents[static_cast<size_t>(from)];
  // The entry ends up at index `to` of the finished list, as the insert follows the erase. Moving
  // 3 to 1 turns 10, 20, 30, 40 into 10, 40, 20, 30.
  extents.erase(extents.begin() + from);
  extents.insert(extents.begin() + to, v);
}

// Shrinking across a merged range is refused without a word; so is growing
// beyond what a grid may hold, which raises "Grid too large for operation".
void TRMGridEx::SetColCount(int32_t n) {
  if (n == colCount_) return;
  // Tests the columns to be cut before anything changes, since a merged range reaching into them
  // would otherwise point at cells that are gone.
  if (n < colCount_ && AnyMergedIn(std::max(n, 0), 0, colCount_ - 1, rowCount_ - 1)) return;
  n = std::max(n, 1);
  // The product is taken in 64 bits, because two large counts could overflow 32 bits and slip
  // under the limit.
  if (n > kMaxGridCount || int64_t{n} * rowCount_ > kMaxGridCells) throw ERMInvalidGridOperation(kTextGridTooLarge);
  // At least one column has to stay outside the fixed ones.
  if (n <= FixedCols) FixedCols = n - 1;
  const int32_t old = colCount_;
  ResizeCells(n, rowCount_);
  colCount_ = n;
  // An empty list means that the columns have the default width, and it stays empty. Otherwise it
  // is brought to exactly n entries.
  if (!colWidths_.empty()) ModifyExtents(colWidths_, static_cast<int32_t>(colWidths_.size()), n - static_cast<int32_t>(colWidths_.size()), defaultColWidth_);
  ClampPositions();
  InvalidateGrid();
  // New cells come without names; shrinking makes none.
  if (n > old) AssignCellNames();
}

void TRMGridEx::SetRowCount(int32_t n) {
  if (n == rowCount_) return;
  if (n < rowCount_ && AnyMergedIn(0, std::max(n, 0), colCount_ - 1, rowCount_ - 1)) return;
  n = std::max(n, 1);
  if (n > kMaxGridCount || int64_t{n} * colCount_ > kMaxGridCells) throw ERMInvalidGridOperation(kTextGridTooLarge);
  if (n <= FixedRows) FixedRows = n - 1;
  const int32_t old = rowCount_;
  // Called once the change is accepted but before the table is touched, so the handler still sees
  // the old rows.
  if (OnRowCountChange) OnRowCountChange(*this, old, n);
  ResizeCells(colCount_, n);
  rowCount_ = n;
  if (!rowHeights_.empty()) ModifyExtents(rowHeights_, static_cast<int32_t>(rowHeights_.size()), n - static_cast<int32_t>(rowHeights_.size()), defaultRowHeight_);
  ClampPositions();
  InvalidateGrid();
  if (n > old) AssignCellNames();
}

void TRMGridEx::SetDefaultColWidth(int32_t w) {
  // Widths set for single columns are forgotten, so the new default applies to the whole grid.
  colWidths_.clear();
  defaultColWidth_ = w;
  InvalidateGrid();
}

void TRMGridEx::SetDefaultRowHeight(int32_t h) {
  rowHeights_.clear();
  defaultRowHeight_ = h;
  InvalidateGrid();
}

int32_t TRMGridEx::ColWidths(int32_t i) const {
  // This answers both for a grid without its own widths and for an index outside the list; an
  // index error is not raised here.
  if (i < 0 || i >= static_cast<int32_t>(colWidths_.size())) return defaultColWidth_;
  return colWidths_[static_cast<size_t>(i)];
}

int32_t TRMGridEx::RowHeights(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(rowHeights_.size())) return defaultRowHeight_;
  return rowHeights_[static_cast<size_t>(i)];
}

void TRMGridEx::SetColWidths(int32_t i, int32_t w) {
  if (w < 0) return;
  // The list is created at the first single width and filled with the default, so the other
  // columns keep their look.
  if (colWidths_.empty()) colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  if (i < 0 || i >= colCount_) throw ERMInvalidGridOperation(kTextGridIndexOutOfRange);
  if (w == ColWidths(i)) return;
  if (OnSizeChange) OnSizeChange(*this);
  // Stored before the repaint, which lays out the scroll bars from it.
  colWidths_[static_cast<size_t>(i)] = w;
  InvalidateGrid();
}

void TRMGridEx::SetRowHeights(int32_t i, int32_t h) {
  if (h < 0) return;
  // Row heights follow the scheme of the column widths: an empty list stands for the default until
  // one row differs.
  if (rowHeights_.empty()) rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
  if (i < 0 || i >= rowCount_) throw ERMInvalidGridOperation(kTextGridIndexOutOfRange);
  if (h == RowHeights(i)) return;
  if (OnSizeChange) OnSizeChange(*this);
  // Stored before the repaint, which lays out the scroll bars from it.
  rowHeights_[static_cast<size_t>(i)] = h;
  InvalidateGrid();
}

void TRMGridEx::InvalidateGrid() {
  // Repaint requests from this class pass through here, so clearing paintEnabled_ holds them back
  // together.
  if (paintEnabled_ && OnRepaint) OnRepaint();
}

// Structure operations turn painting off while they run and repaint the
// whole grid at their end, also when they fail.
namespace {
// The destructor sets the flag to true instead of restoring its former value, so one pause must
// not be placed inside another.
class TPaintPause {
 public:
  TPaintPause(bool& flag, TRMGridEx& grid) : flag_(flag), grid_(grid) { flag_ = false; }
  ~TPaintPause() {
    // The flag has to be set first, or the repaint request that follows would be ignored.
    flag_ = true;
    grid_.InvalidateGrid();
  }

 private:
  bool& flag_;
  TRMGridEx& grid_;
};
}  // namespace

// ---- merging, splitting, clearing ---------------------------------------------

void TRMGridEx::ClearCells(TRect rect) {
  const int32_t lastCol = colCount_ - 1, lastRow = rowCount_ - 1;
  if (FixedCols > lastCol || FixedRows > lastRow) return;
  // The corners may come in either order and are both included. They are pulled into the data
  // area, so fixed cells are spared, and a rectangle lying outside acts on the nearest cells
  // instead of on none.
  const int32_t c1 = std::clamp(std::min(rect.Left, rect.Right), FixedCols, lastCol);
  const int32_t c2 = std::clamp(std::max(rect.Left, rect.Right), FixedCols, lastCol);
  const int32_t r1 = std::clamp(std::min(rect.Top, rect.Bottom), FixedRows, lastRow);
  const int32_t r2 = std::clamp(std::max(rect.Top, rect.Bottom), FixedRows, lastRow);
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) InitCell(*Cells(c, r), r, c);
  InvalidateGrid();
}

void TRMGridEx::MergeCell(int32_t col1, int32_t row1, int32_t col2, int32_t row2) {
  TRMCellInfo* a = Cells(col1, row1);
  TRMCellInfo* b = Cells(col2, row2);
  if (!a || !b) return;
  // Works from a copy, because the source cell is itself among the cells overwritten below.
  TRMCellInfo t;
  t.Assign(*a);
  // Joins the ranges of the two corners: (1, 1) alone and a range (3, 2)-(4, 2) give (1, 1)-(4,
  // 2). Other ranges in between are not looked at, so the caller must pass a rectangle that cuts
  // none.
  t.SetRange(std::min(a->StartCol, b->StartCol), std::min(a->StartRow, b->StartRow),
             std::max(a->EndCol, b->EndCol), std::max(a->EndRow, b->EndRow));
  t.MutilCell = t.IsMerged();
  for (int32_t r = t.StartRow; r <= t.EndRow; ++r)
    for (int32_t c = t.StartCol; c <= t.EndCol; ++c) Cells(c, r)->Assign(t);
  InvalidateGrid();
}

void TRMGridEx::MergeSelection() {
  // Selection has already grown the rectangle until it cuts no merged range, which is what
  // MergeCell needs.
  const TRect s = Selection();
  MergeCell(s.Left, s.Top, s.Right, s.Bottom);
}

void TRMGridEx::SplitCells(TRect rect) {
  bool changed = false;
  for (int32_t r = rect.Top; r <= rect.Bottom; ++r)
    for (int32_t c = rect.Left; c <= rect.Right; ++c) {
      TRMCellInfo* cell = Cells(c, r);
      if (!cell || !cell->IsMerged()) continue;
      cell->SetRange(c, r, c, r);
      cell->MutilCell = false;
      // The names are cleared so that AssignCellNames below gives the now separate cells names of
      // their own.
      cell->View()->Name.clear();
      // Only the first cell of the rectangle keeps a picture or another special object; the rest
      // become memos.
      if (c != rect.Left || r != rect.Top) ChangeViewType(*cell, gtMemo, "");
      changed = true;
    }
  if (changed) {
    AssignCellNames();
    InvalidateGrid();
  }
}

// ---- inserting and deleting ----------------------------------------------------

void TRMGridEx::InsertRow(int32_t row) {
  if (row < 0 || row >= rowCount_) return;
  if (OnBeforeInsertRow) OnBeforeInsertRow(*this, row);
  TPaintPause pause(paintEnabled_, *this);
  // Adds the row at the end, where it is new and plain; the steps below bring it to its place. A
  // grid that is full raises its error here, before any row has moved.
  SetRowCount(rowCount_ + 1);
  const int32_t last = rowCount_ - 1;
  if (!rowHeights_.empty()) MoveExtent(rowHeights_, last, row);
  // Keeps the current cell and the anchor on the cells they were on: with an insert at 1, row 3
  // becomes 4 and row 0 stays.
  auto follow = [&](int32_t& i) {
    if (i == last) i = row;
    else if (i >= row) ++i;
  };
  follow(curRow_);
  follow(anchorRow_);
  for (int32_t c = FixedCols; c < colCount_; ++c) {
    std::unique_ptr<TRMCellInfo> copy = std::move(Slot(c, last));
    // The new cell starts as a copy of the one it pushes down and takes over its range as well;
    // the loop after this one uses that range to see whether the new row falls inside a merge.
    copy->Assign(*Cells(c, row));
    // Runs from the bottom up, so the slot written to has already been emptied. Ranges are
    // absolute positions, so they move by one with their cells.
    for (int32_t r = last - 1; r >= row; --r) {
      Slot(c, r + 1) = std::move(Slot(c, r));
      ++Slot(c, r + 1)->StartRow;
      ++Slot(c, r + 1)->EndRow;
    }
    Slot(c, row) = std::move(copy);
  }
  // Ranges that cross the new row grow by it; the other cells of the new row
  // are plain.
  for (int32_t c = FixedCols; c < colCount_;) {
    TRMCellInfo* x = Cells(c, row);
    // A range that starts at this row has moved down as a whole, so the new cell above it is made
    // plain.
    if (x->StartRow == x->EndRow || x->StartRow >= row) {
      ClearCells(TRect{c, row, c, row});
      ++c;
    } else {
      const int32_t c1 = x->StartCol, r1 = x->StartRow, c2 = x->EndCol, r2 = x->EndRow + 1;
      // Writes the grown range into its cells again, which also mends the lower ones, whose start
      // was shifted with them. Rows 1 to 3 with an insert at 2 become 1 to 4, and the cells that
      // had moved to 2 to 4 are set back.
      SetRangeOf(c1, r1, c2, r2);
      // Steps over the columns the range covers, as they have just been handled.
      c = std::max(c + 1, c2 + 1);
    }
  }
  AssignCellNames();
}

void TRMGridEx::InsertColumn(int32_t col) {
  // Unlike InsertRow, this refuses a place among the fixed columns, so a title column must be
  // inserted while FixedCols is still 0.
  if (col < FixedCols || col >= colCount_) return;
  TPaintPause pause(paintEnabled_, *this);
  // The spare column is made at the right edge and then brought to its place, as in InsertRow.
  SetColCount(colCount_ + 1);
  const int32_t last = colCount_ - 1;
  if (!colWidths_.empty()) MoveExtent(colWidths_, last, col);
  auto follow = [&](int32_t& i) {
    if (i == last) i = col;
    else if (i >= col) ++i;
  };
  follow(curCol_);
  follow(anchorCol_);
  for (int32_t r = FixedRows; r < rowCount_; ++r) {
    std::unique_ptr<TRMCellInfo> copy = std::move(Slot(last, r));
    copy->Assign(*Cells(col, r));
    // Runs from right to left, so that no cell is written over before it has moved.
    for (int32_t c = last - 1; c >= col; --c) {
      Slot(c + 1, r) = std::move(Slot(c, r));
      ++Slot(c + 1, r)->StartCol;
      ++Slot(c + 1, r)->EndCol;
    }
    Slot(col, r) = std::move(copy);
  }
  for (int32_t r = FixedRows; r < rowCount_;) {
    TRMCellInfo* x = Cells(col, r);
    // The copied range tells the two cases apart: a start left of the new column means the merge
    // is crossed and grows by one, otherwise the new cell is made plain.
    if (x->StartCol == x->EndCol || x->StartCol >= col) {
      ClearCells(TRect{col, r, col, r});
      ++r;
    } else {
      const int32_t c1 = x->StartCol, r1 = x->StartRow, c2 = x->EndCol + 1, r2 = x->EndRow;
      SetRangeOf(c1, r1, c2, r2);
      r = std::max(r + 1, r2 + 1);
    }
  }
  AssignCellNames();
}

// The ranges across row r are cut by it in every column, the title column
// included (its cells move up with the others, so a merged title range must
// shrink too, or it would no longer hold its cells).
void TRMGridEx::DeleteRow(int32_t row) {
  // At least one data row has to remain, so with one fixed row the grid needs three rows before
  // one may go.
  if (row < FixedRows || row >= rowCount_ || rowCount_ < FixedRows + 2) return;
  if (OnBeforeDeleteRow) OnBeforeDeleteRow(*this, row);
  TPaintPause pause(paintEnabled_, *this);
  for (int32_t c = 0; c < colCount_; ++c) {
    const TRMCellInfo* x = Cells(c, row);
    const int32_t sr = x->StartRow, er = x->EndRow;
    if (sr < row)
      for (int32_t r = sr; r < row; ++r) {
        TRMCellInfo* cell = Cells(c, r);
        // The cells above the row lose one row at their end: a range of rows 1 to 4 with row 2
        // deleted becomes 1 to 3.
        cell->EndRow = row >= er ? row - 1 : cell->EndRow - 1;
      }
    if (er > row)
      for (int32_t r = row + 1; r <= er; ++r) {
        TRMCellInfo* cell = Cells(c, r);
        // The cells below get a start one too high on purpose, because moving them up later takes
        // one off both ends: 1 to 4 becomes 2 to 4 here and 1 to 3 after the move.
        cell->StartRow = row <= sr ? row + 1 : cell->StartRow + 1;
      }
  }
  ClearCells(TRect{FixedCols, row, colCount_ - 1, row});
  // ClearCells leaves fixed columns alone, so their ranges are reset by hand.
  for (int32_t c = 0; c < FixedCols; ++c) Cells(c, row)->SetRange(c, row, c, row);
  const int32_t last = rowCount_ - 1;
  for (int32_t c = 0; c < colCount_; ++c) {
    std::unique_ptr<TRMCellInfo> gone = std::move(Slot(c, row));
    for (int32_t r = row + 1; r <= last; ++r) {
      Slot(c, r - 1) = std::move(Slot(c, r));
      --Slot(c, r - 1)->StartRow;
      --Slot(c, r - 1)->EndRow;
    }
    // The removed cell is parked in the last row with a range of its own, so that SetRowCount
    // finds no merge there and does not refuse to shrink.
    gone->SetRange(c, last, c, last);
    Slot(c, last) = std::move(gone);
  }
  // The height goes to the end along with the row, where SetRowCount cuts it off.
  if (!rowHeights_.empty()) MoveExtent(rowHeights_, row, last);
  auto follow = [&](int32_t& i) {
    if (i == row) i = last;
    else if (i > row) --i;
  };
  follow(curRow_);
  follow(anchorRow_);
  // The current row becomes the one that moved into the gap, or the new last one: with 5 rows,
  // deleting row 4 leads to row 3. It has to happen before the count shrinks.
  SetRow(std::min(row, rowCount_ - 2));
  SetRowCount(rowCount_ - 1);
}

void TRMGridEx::DeleteColumn(int32_t col) {
  if (col < FixedCols || col >= colCount_ || colCount_ < FixedCols + 2) return;
  TPaintPause pause(paintEnabled_, *this);
  // Starts below the fixed rows, so the title row's cells stay where they are and lose their last
  // one when the count shrinks.
  for (int32_t r = FixedRows; r < rowCount_; ++r) {
    const TRMCellInfo* x = Cells(col, r);
    const int32_t sc = x->StartCol, ec = x->EndCol;
    if (sc < col)
      for (int32_t c = sc; c < col; ++c) {
        TRMCellInfo* cell = Cells(c, r);
        cell->EndCol = col >= ec ? col - 1 : cell->EndCol - 1;
      }
    if (ec > col)
      for (int32_t c = col + 1; c <= ec; ++c) {
        TRMCellInfo* cell = Cells(c, r);
        // The start is raised in advance for the same reason as in DeleteRow: the shift to the
        // left takes one off again.
        cell->StartCol = col <= sc ? col + 1 : cell->StartCol + 1;
      }
  }
  ClearCells(TRect{col, FixedRows, col, rowCount_ - 1});
  const int32_t last = colCount_ - 1;
  for (int32_t r = FixedRows; r < rowCount_; ++r) {
    std::unique_ptr<TRMCellInfo> gone = std::move(Slot(col, r));
    for (int32_t c = col + 1; c <= last; ++c) {
      Slot(c - 1, r) = std::move(Slot(c, r));
      --Slot(c - 1, r)->StartCol;
      --Slot(c - 1, r)->EndCol;
    }
    // A plain range in the last column keeps SetColCount from refusing the cut.
    gone->SetRange(last, r, last, r);
    Slot(last, r) = std::move(gone);
  }
  if (!colWidths_.empty()) MoveExtent(colWidths_, col, last);
  auto follow = [&](int32_t& i) {
    if (i == col) i = last;
    else if (i > col) --i;
  };
  follow(curCol_);
  follow(anchorCol_);
  SetCol(std::min(col, colCount_ - 2));
  SetColCount(colCount_ - 1);
}

void TRMGridEx::SetShowTitle(bool show) {
  if (show == GetShowTitle()) return;
  if (show) {
    // The insertions come before the fixed counts are set, because InsertColumn refuses a column
    // to the left of the data area.
    InsertRow(0);
    InsertColumn(0);
    Initialize();
    FixedCols = 1;
    FixedRows = 1;
    ClampPositions();
    // The first data cell is now (1, 1), so the view and the current cell are set once more.
    Initialize();
  } else {
    // The fixed counts go to 0 first, since DeleteRow and DeleteColumn refuse an index that lies
    // in the fixed area.
    FixedCols = 0;
    FixedRows = 0;
    Initialize();
    DeleteRow(0);
    DeleteColumn(0);
    Initialize();
  }
  InvalidateGrid();
}

// ---- names ------------------------------------------------------------------------

// Names are unique among the objects of the report's pages and the grid's
// own cell objects, so that a split or an insert never gives one name twice.
void TRMGridEx::AssignCellNames() {
  // Names are kept in upper case, so two that differ only in case count as the same.
  std::set<AnsiString> used;
  if (ParentReport)
    for (int p = 0; p < ParentReport->Pages.Count(); ++p) {
      const TvrPage& page = ParentReport->Pages[p];
      for (int i = 0; i < page.ObjectList.Count(); ++i)
        if (TvrView* v = page.ObjectList[i]) used.insert(UpperCase(v->Name));
    }
  for (const auto& row : cells_.Rows)
    for (const auto& cell : row->Items)
      if (!cell->View()->Name.empty()) used.insert(UpperCase(cell->View()->Name));
  // One counter serves the whole grid. If Memo1 and Memo2 are taken, an unnamed cell with the base
  // name Memo gets Memo3 and the search goes on from 4.
  int64_t n = 1;
  for (int32_t r = FixedRows; r < rowCount_; ++r)
    for (int32_t c = FixedCols; c < colCount_;) {
      TRMCellInfo* cell = Cells(c, r);
      TvrView& v = *cell->View();
      // A merged range is named once, at its first cell. The step below jumps over its other
      // columns, and this test leaves out its lower rows.
      if (cell->StartRow == r && v.Name.empty()) {
        AnsiString name = v.BaseName + IntToStr(n);
        while (used.count(UpperCase(name))) name = v.BaseName + IntToStr(++n);
        v.Name = name;
        ++n;
        used.insert(UpperCase(name));
      }
      c = std::max(c + 1, cell->EndCol + 1);
    }
}

void TRMGridEx::ClearViewSelection() {
  for (int32_t r = FixedRows; r < rowCount_; ++r)
    for (int32_t c = FixedCols; c < colCount_; ++c) Cells(c, r)->View()->SetSelected(false);
}

// ---- the record ----------------------------------------------------------------------

void TRMGridEx::SaveToStream(TStream& s) {
  WriteWord(s, kGridRecordMarker);
  WriteInteger(s, FixedCols);
  WriteInteger(s, FixedRows);
  WriteInteger(s, colCount_);
  WriteInteger(s, rowCount_);
  // Sizes of the fixed rows and columns are not stored; the loader expects exactly this many
  // values.
  for (int32_t c = FixedCols; c < colCount_; ++c) WriteInteger(s, ColWidths(c));
  for (int32_t r = FixedRows; r < rowCount_; ++r) WriteInteger(s, RowHeights(r));
  for (int32_t c = 0; c < colCount_; ++c)
    for (int32_t r = 0; r < rowCount_; ++r) {
      TRMCellInfo* cell = Cells(c, r);
      // Only the first cell of a range is written, since its range tells the loader which others
      // it covers.
      if (cell->StartCol != c || cell->StartRow != r) continue;
      const int64_t at = s.Position();
      // Holds the place for the record's end, which is known only after the view has been written.
      // The value filled in later is a position in the stream and not a length: a record from 100
      // to 160 stores 160.
      WriteInteger(s, 0);
      WriteWord(s, static_cast<uint16_t>(cell->StartCol));
      WriteWord(s, static_cast<uint16_t>(cell->StartRow));
      WriteWord(s, static_cast<uint16_t>(cell->EndCol));
      WriteWord(s, static_cast<uint16_t>(cell->EndRow));
      WriteBool(s, cell->MutilCell);
      WriteFont(s, cell->GetFont());
      TvrView& v = *cell->View();
      WriteByte(s, v.ObjectType);
      if (v.ObjectType == gtAddIn) WriteString(s, v.ClassName());
      v.PreparedMode = false;
      v.SaveToStream(s);
      const int64_t end = s.Position();
      s.SetPosition(at);
      WriteInteger(s, static_cast<int32_t>(end));
      s.SetPosition(end);
    }
}

void TRMGridEx::LoadFromStream(TStream& s, bool skipFixedCells) {
  ReadWord(s);
  const int32_t fixedCols = ReadInteger(s);
  const int32_t fixedRows = ReadInteger(s);
  const int32_t cols = ReadInteger(s);
  const int32_t rows = ReadInteger(s);
  // The checks up to the size test run before the grid is touched, so a header they refuse leaves
  // the old contents in place.
  if (cols < 1 || rows < 1 || cols > kMaxGridCount || rows > kMaxGridCount || int64_t{cols} * rows > kMaxGridCells)
    BadRecord(IntToStr(cols) + " x " + IntToStr(rows) + " cells is no grid this system holds");
  if (fixedCols < 0 || fixedCols >= cols || fixedRows < 0 || fixedRows >= rows)
    BadRecord("fixed counts " + IntToStr(fixedCols) + ", " + IntToStr(fixedRows) + " outside the grid");
  const int64_t sizes = int64_t{cols - fixedCols} + (rows - fixedRows);
  // Each stored size takes 4 bytes: a 5 x 5 grid with one fixed row and one fixed column needs 8
  // of them, so 32 bytes must be left.
  if (s.Size() - s.Position() < sizes * 4) BadRecord("column widths and row heights run past the end");
  // A fresh table of the record's size: nothing of the grid read before
  // (a merged range that would refuse shrinking) stays.
  cells_.Rows.clear();
  colCount_ = rowCount_ = 0;
  colWidths_.clear();
  rowHeights_.clear();
  // Set before the cells are made, because InitCell colours a cell by the fixed counts.
  FixedCols = fixedCols;
  FixedRows = fixedRows;
  ResizeCells(cols, rows);
  colCount_ = cols;
  rowCount_ = rows;
  ClampPositions();
  for (int32_t c = fixedCols; c < cols; ++c) {
    const int32_t w = ReadInteger(s);
    // A list is created only for a width that differs from the default, and a negative one is
    // passed over, leaving the default.
    if (w >= 0 && w != defaultColWidth_) {
      if (colWidths_.empty()) colWidths_.assign(static_cast<size_t>(cols), defaultColWidth_);
      colWidths_[static_cast<size_t>(c)] = w;
    }
  }
  for (int32_t r = fixedRows; r < rows; ++r) {
    const int32_t h = ReadInteger(s);
    if (h >= 0 && h != defaultRowHeight_) {
      if (rowHeights_.empty()) rowHeights_.assign(static_cast<size_t>(rows), defaultRowHeight_);
      rowHeights_[static_cast<size_t>(r)] = h;
    }
  }
  // Cells already covered by a range read earlier.
  std::vector<bool> covered(static_cast<size_t>(int64_t{cols} * rows), false);
  auto at = [&](int32_t c, int32_t r) { return static_cast<size_t>(int64_t{r} * cols + c); };
  // With skipFixedCells the stream must hold no records for the fixed cells, because none are read
  // past; those cells stay as ResizeCells made them.
  const int32_t c0 = skipFixedCells ? fixedCols : 0;
  const int32_t r0 = skipFixedCells ? fixedRows : 0;
  for (int32_t c = c0; c < cols; ++c)
    for (int32_t r = r0; r < rows; ++r) {
      if (covered[at(c, r)]) continue;
      const int64_t recordStart = s.Position();
      const int32_t end = ReadInteger(s);
      // The end has to lie behind the start, so the position can only move forward from one cell
      // to the next.
      if (end <= recordStart || end > s.Size())
        BadRecord("cell (" + IntToStr(c) + ", " + IntToStr(r) + ") ends outside the record");
      const int32_t sc = ReadWord(s), sr = ReadWord(s), ec = ReadWord(s), er = ReadWord(s);
      // The writer walks the cells in this same order, so the next record must belong to the first
      // cell not yet covered. The range has to stay inside the grid, as the cells it names are
      // written to below.
      if (sc != c || sr != r || ec < sc || er < sr || ec >= cols || er >= rows)
        BadRecord("cell (" + IntToStr(c) + ", " + IntToStr(r) + ") has the range (" + IntToStr(sc) + ", " +
                  IntToStr(sr) + ")-(" + IntToStr(ec) + ", " + IntToStr(er) + ")");
      for (int32_t rr = sr; rr <= er; ++rr)
        for (int32_t cc = sc; cc <= ec; ++cc)
          if (covered[at(cc, rr)])
            BadRecord("the range of cell (" + IntToStr(c) + ", " + IntToStr(r) + ") overlaps another");
      TRMCellInfo* cell = Cells(c, r);
      cell->SetRange(sc, sr, ec, er);
      cell->MutilCell = ReadBool(s);
      TFont font;
      ReadFont(s, font);
      cell->SetFont(font);
      const uint8_t typ = ReadByte(s);
      AnsiString cls;
      if (typ == gtAddIn) cls = ReadTemplateString(s);
      if (typ != gtMemo && typ != gtPicture && typ != gtLine && typ != gtAddIn)
        BadRecord("cell (" + IntToStr(c) + ", " + IntToStr(r) + ") holds an object of type " + IntToStr(typ));
      if (typ == gtAddIn && UpperCase(cls) == kGridTableClassName)
        BadRecord("cell (" + IntToStr(c) + ", " + IntToStr(r) + ") holds a grid table");
      // The view must have the stored kind before it reads its data, because the view itself does
      // the reading.
      ChangeViewType(*cell, typ, cls);
      TvrView& v = *cell->View();
      v.PreparedMode = false;
      v.LoadFromStream(s);
      PrepareCellView(v);
      for (int32_t rr = sr; rr <= er; ++rr)
        for (int32_t cc = sc; cc <= ec; ++cc) {
          covered[at(cc, rr)] = true;
          // Covered cells have no record of their own and receive a copy of the first one, range
          // included.
          if (cc != c || rr != r) Cells(cc, rr)->Assign(*cell);
        }
      // Goes to the stored end whatever the view has read, so the next cell starts at the right
      // place.
      s.SetPosition(end);
    }
  Initialize();
  InvalidateGrid();
}

void TRMGridEx::Assign(const TRMGridEx& source) {
  // Start from a fresh table so that no merged range of this grid refuses
  // the new size.
  cells_.Rows.clear();
  colCount_ = rowCount_ = 0;
  ResizeCells(source.colCount_, source.rowCount_);
  colCount_ = source.colCount_;
  rowCount_ = source.rowCount_;
  ClampPositions();
  FixedColor = source.FixedColor;
  Font = source.Font;
  // The defaults come before the single sizes, because setting a default wipes those.
  SetDefaultRowHeight(source.defaultRowHeight_);
  SetDefaultColWidth(source.defaultColWidth_);
  // The data area is the source's: a title-less grid copies row 0 and
  // column 0 as well.
  const int32_t c0 = source.FixedCols, r0 = source.FixedRows;
  for (int32_t c = c0; c < colCount_; ++c)
    if (source.ColWidths(c) != defaultColWidth_) SetColWidths(c, source.ColWidths(c));
  for (int32_t r = r0; r < rowCount_; ++r)
    if (source.RowHeights(r) != defaultRowHeight_) SetRowHeights(r, source.RowHeights(r));
  for (int32_t r = r0; r < rowCount_; ++r)
    for (int32_t c = c0; c < colCount_; ++c) Cells(c, r)->Assign(*source.Cells(c, r));
  InvalidateGrid();
}

// ---- selection and current cell ------------------------------------------------------

void TRMGridEx::SetCol(int32_t c) {
  // Choosing the current column again raises no OnSelectCell and leaves the anchor alone.
  if (c != curCol_) MoveCurrent(c, curRow_, true, true);
}

void TRMGridEx::SetRow(int32_t r) {
  if (r != curRow_) MoveCurrent(curCol_, r, true, true);
}

TRect TRMGridEx::Selection() {
  int32_t l = std::min(anchorCol_, curCol_), r = std::max(anchorCol_, curCol_);
  int32_t t = std::min(anchorRow_, curRow_), b = std::max(anchorRow_, curRow_);
  // A merged range that crosses the border has a cell on one of the four edges, so testing the
  // edges is enough. Growing can touch another range, hence the repetition until a pass changes
  // nothing; the grid's size bounds it.
  for (bool grown = true; grown;) {
    grown = false;
    auto widen = [&](int32_t c, int32_t row) {
      const TRMCellInfo* x = Cells(c, row);
      if (!x) return;
      if (x->StartCol < l) l = x->StartCol, grown = true;
      if (x->StartRow < t) t = x->StartRow, grown = true;
      if (x->EndCol > r) r = x->EndCol, grown = true;
      if (x->EndRow > b) b = x->EndRow, grown = true;
    };
    for (int32_t c = l; c <= r; ++c) {
      widen(c, t);
      widen(c, b);
    }
    for (int32_t row = t; row <= b; ++row) {
      widen(l, row);
      widen(r, row);
    }
  }
  // A current cell strictly inside the grown rectangle is moved to its left or top edge, so that
  // it and the anchor can again mark opposite corners. The call can therefore change the current
  // cell without raising OnSelectCell.
  if (curCol_ > l && curCol_ < r) curCol_ = l;
  if (curRow_ > t && curRow_ < b) curRow_ = t;
  anchorCol_ = curCol_ == l ? r : l;
  anchorRow_ = curRow_ == t ? b : t;
  return TRect{l, t, r, b};
}

void TRMGridEx::SetSelection(TRect rect) {
  // The anchor takes the left and top, the current cell the right and bottom. OnSelectCell is not
  // asked, unlike in MoveCurrent.
  anchorCol_ = std::clamp(rect.Left, 0, colCount_ - 1);
  anchorRow_ = std::clamp(rect.Top, 0, rowCount_ - 1);
  curCol_ = std::clamp(rect.Right, 0, colCount_ - 1);
  curRow_ = std::clamp(rect.Bottom, 0, rowCount_ - 1);
  InvalidateGrid();
}

bool TRMGridEx::SelectCell(int32_t col, int32_t row) {
  bool can = true;
  // The handler refuses a cell by setting can to false; without a handler the move is allowed.
  if (OnSelectCell) OnSelectCell(*this, col, row, can);
  return can;
}

// The view does not scroll to the new cell.
void TRMGridEx::MoveCurrent(int32_t col, int32_t row, bool moveAnchor, bool /*show*/) {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
    throw ERMInvalidGridOperation(kTextGridIndexOutOfRange);
  // A refusal leaves the current cell and the anchor as they were and raises no error, whereas a
  // place outside the grid does raise one.
  if (!SelectCell(col, row)) return;
  curCol_ = col;
  curRow_ = row;
  if (moveAnchor || !(Options & rmgoRangeSelect)) {
    const TRMCellInfo* cell = Cells(col, row);
    // The anchor goes to the far end of the cell's range, so that moving to a merged cell selects
    // it whole.
    anchorCol_ = cell->EndCol;
    anchorRow_ = cell->EndRow;
  }
  InvalidateGrid();
}

void TRMGridEx::MoveAnchor(int32_t col, int32_t row) {
  // Without range selection the anchor cannot stand apart from the current cell, so this becomes
  // an ordinary move.
  if (!(Options & rmgoRangeSelect)) {
    MoveCurrent(col, row, true, true);
    return;
  }
  // A place outside the grid is ignored here, where MoveCurrent would raise an error.
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
  anchorCol_ = col;
  anchorRow_ = row;
  InvalidateGrid();
}

void TRMGridEx::Initialize() {
  // Depends on the fixed counts, so it has to be called again after they change.
  LeftCol = FixedCols;
  TopRow = FixedRows;
  curCol_ = anchorCol_ = FixedCols;
  curRow_ = anchorRow_ = FixedRows;
}

// ---- layout -----------------------------------------------------------------------------

int32_t TRMGridEx::ColLineWidth() const {
  // If either kind of vertical line is on, the width is added after fixed and data columns alike,
  // so the layout needs one value only.
  return (Options & (rmgoFixedVertLine | rmgoVertLine)) ? LineWidth : 0;
}

int32_t TRMGridEx::RowLineWidth() const {
  return (Options & (rmgoFixedHorzLine | rmgoHorzLine)) ? LineWidth : 0;
}

// Fixed columns are laid out from 0, the others from LeftCol onwards. With one fixed column of 20,
// data columns of 50, lines of 1, LeftCol 3 and no offset, column 3 starts at 21, column 4 at 72,
// and the scrolled-out column 2 at -30.
int32_t TRMGridEx::ColStart(int32_t col) const {
  const int64_t lw = ColLineWidth();
  int64_t x = 0;
  for (int32_t i = 0; i < std::min(col, FixedCols); ++i) x += ColWidths(i) + lw;
  if (col < FixedCols) return ClampInt(x);
  x -= ShownColOffset();
  if (col >= LeftCol)
    for (int32_t i = LeftCol; i < col; ++i) x += ColWidths(i) + lw;
  else
    for (int32_t i = col; i < LeftCol; ++i) x -= ColWidths(i) + lw;
  return ClampInt(x);
}

int32_t TRMGridEx::RowStart(int32_t row) const {
  const int64_t lw = RowLineWidth();
  int64_t y = 0;
  for (int32_t i = 0; i < std::min(row, FixedRows); ++i) y += RowHeights(i) + lw;
  if (row < FixedRows) return ClampInt(y);
  // Rows above TopRow get places counted backwards from it, which may be negative. Rows have no
  // pixel offset to take off.
  if (row >= TopRow)
    for (int32_t i = TopRow; i < row; ++i) y += RowHeights(i) + lw;
  else
    for (int32_t i = row; i < TopRow; ++i) y -= RowHeights(i) + lw;
  return ClampInt(y);
}

int32_t TRMGridEx::FixedWidth() const {
  int64_t x = 0;
  for (int32_t i = 0; i < FixedCols; ++i) x += ColWidths(i) + ColLineWidth();
  return ClampInt(x);
}

int32_t TRMGridEx::FixedHeight() const {
  int64_t y = 0;
  for (int32_t i = 0; i < FixedRows; ++i) y += RowHeights(i) + RowLineWidth();
  return ClampInt(y);
}

int32_t TRMGridEx::ColAt(int32_t x) const {
  if (x < 0) return -1;
  const int64_t lw = ColLineWidth();
  int64_t pos = 0;
  // The fixed columns are tried first, as they keep their place while the others scroll.
  for (int32_t i = 0; i < FixedCols; ++i) {
    pos += ColWidths(i) + lw;
    // The line is part of the sum, so a point on it belongs to the column on its left. Past the
    // last column the answer is -1.
    if (x < pos) return i;
  }
  pos -= ShownColOffset();
  for (int32_t i = LeftCol; i < colCount_; ++i) {
    pos += ColWidths(i) + lw;
    if (x < pos) return i;
  }
  return -1;
}

int32_t TRMGridEx::RowAt(int32_t y) const {
  if (y < 0) return -1;
  const int64_t lw = RowLineWidth();
  int64_t pos = 0;
  for (int32_t i = 0; i < FixedRows; ++i) {
    pos += RowHeights(i) + lw;
    if (y < pos) return i;
  }
  // The search goes on at TopRow, because the rows scrolled out above it are not on the screen.
  for (int32_t i = TopRow; i < rowCount_; ++i) {
    pos += RowHeights(i) + lw;
    if (y < pos) return i;
  }
  return -1;
}

int32_t TRMGridEx::VisibleColCount() const {
  int32_t n = 0;
  int64_t x = FixedWidth();
  for (int32_t i = LeftCol; i < colCount_; ++i) {
    x += ColWidths(i);
    // Tested before the line is added, so a last column that fits without its line still counts as
    // visible.
    if (x > ClientWidth) break;
    x += ColLineWidth();
    ++n;
  }
  // At least 1, so that a page step still moves when not even one column fits.
  return std::max(n, 1);
}

int32_t TRMGridEx::VisibleRowCount() const {
  int32_t n = 0;
  int64_t y = FixedHeight();
  for (int32_t i = TopRow; i < rowCount_; ++i) {
    y += RowHeights(i);
    if (y > ClientHeight) break;
    y += RowLineWidth();
    ++n;
  }
  return std::max(n, 1);
}

int32_t TRMGridEx::MaxLeftCol() const {
  int64_t room = int64_t{ClientWidth} - FixedWidth();
  int32_t c = colCount_;
  // Counts back from the right edge while whole columns fit. With 200 pixels, no fixed columns, no
  // lines and five columns of 60, the room falls to 140, 80 and 20, so column 2 is the last useful
  // left column.
  while (c - 1 >= FixedCols && room - ColWidths(c - 1) >= 0) {
    room -= ColWidths(c - 1) + ColLineWidth();
    --c;
  }
  return std::clamp(c, FixedCols, std::max(FixedCols, colCount_ - 1));
}

int32_t TRMGridEx::MaxTopRow() const {
  int64_t room = int64_t{ClientHeight} - FixedHeight();
  int32_t r = rowCount_;
  while (r - 1 >= FixedRows && room - RowHeights(r - 1) >= 0) {
    room -= RowHeights(r - 1) + RowLineWidth();
    --r;
  }
  // If not even the last row fits, the count itself would be the result, so it is held to the last
  // row.
  return std::clamp(r, FixedRows, std::max(FixedRows, rowCount_ - 1));
}

void TRMGridEx::SetLeftCol(int32_t c) {
  // The upper limit stops scrolling once the last column is in full view, so a larger request is
  // cut down and not refused.
  c = std::clamp(c, FixedCols, MaxLeftCol());
  if (c == LeftCol) return;
  LeftCol = c;
  InvalidateGrid();
}

int32_t TRMGridEx::MaxColOffset() const {
  // Scrolling by pixels is for a grid of one column, which cannot scroll by columns. A column of
  // 500 in a window of 300 may shift by up to 200.
  if (colCount_ != 1) return 0;
  return std::max(0, ColWidths(0) - ClientWidth);
}

void TRMGridEx::SetColOffset(int32_t offset) {
  offset = std::clamp(offset, 0, MaxColOffset());
  if (offset == ColOffset) return;
  ColOffset = offset;
  InvalidateGrid();
}

void TRMGridEx::SetTopRow(int32_t r) {
  r = std::clamp(r, FixedRows, MaxTopRow());
  if (r == TopRow) return;
  TopRow = r;
  InvalidateGrid();
}

TRect TRMGridEx::CellRangeRect(int32_t col, int32_t row) const {
  const TRMCellInfo* x = Cells(col, row);
  if (!x) return {};
  // The right and bottom edges leave out the line behind the last cell. Any cell of a merged range
  // gives the rectangle of the whole range.
  return TRect{ColStart(x->StartCol), RowStart(x->StartRow), ColStart(x->EndCol) + ColWidths(x->EndCol),
               RowStart(x->EndRow) + RowHeights(x->EndRow)};
}

void TRMGridEx::KeyDown(TGridKey key, bool shift, bool ctrl) {
  // The new places are worked out on copies that may leave the grid; they are brought back into
  // range after the switch.
  int32_t c = curCol_, r = curRow_, left = LeftCol, top = TopRow;
  const int32_t shownCols = VisibleColCount(), shownRows = VisibleRowCount();
  switch (key) {
    // With Ctrl the view scrolls by one row and the current cell stays where it is.
    case gkUp: ctrl ? --top : --r; break;
    case gkDown: ctrl ? ++top : ++r; break;
    case gkLeft:
      if (ctrl) c -= shownCols, left -= shownCols;
      else --c;
      break;
    case gkRight:
      if (ctrl) c += shownCols, left += shownCols;
      else ++c;
      break;
    case gkPageUp:
      if (ctrl) r = TopRow;
      else r -= shownRows, top -= shownRows;
      break;
    case gkPageDown:
      // With Ctrl, Page Down goes to the last row in full view, without scrolling.
      if (ctrl) r = TopRow + shownRows - 1;
      else r += shownRows, top += shownRows;
      break;
    case gkHome:
      c = FixedCols;
      if (ctrl) r = FixedRows;
      break;
    case gkEnd:
      c = colCount_ - 1;
      if (ctrl) r = rowCount_ - 1;
      break;
  }
  SetLeftCol(left);
  SetTopRow(top);
  c = std::clamp(c, FixedCols, colCount_ - 1);
  r = std::clamp(r, FixedRows, rowCount_ - 1);
  // Shift leaves the anchor in place, which extends the selection; if nothing moved, OnSelectCell
  // is not raised.
  if (c != curCol_ || r != curRow_) MoveCurrent(c, r, !shift, true);
}

}  // namespace vr
