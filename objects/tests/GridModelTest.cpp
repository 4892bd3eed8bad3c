// The grid's cell model without a window: a new grid, merging and
// splitting, inserting and deleting rows and columns through merged
// ranges, the title row and column, names, sizes, copying, and the grid
// record written and read back, with the reader refusing records that do
// not describe a grid.
#include <gtest/gtest.h>

#include <set>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "objects/ObjectKinds.h"
#include "objects/TRMGridEx.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

// Puts TRMGridEx through its own calls, with no window, on one engine that the fixture starts once
// for all the tests. The model tests build a fresh grid, change its structure, then let
// ExpectRangesConsistent walk all the cells while RangeOf checks one expected range. The record
// tests write a grid to memory and step from cell record to cell record by the end offset each one
// starts with. From there they either load the bytes into another grid and save again, or patch
// single fields and expect the load to throw.
class GridModel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
  // The stream version is state of the shared engine, so it is set again before each test rather
  // than once for the suite.
  void SetUp() override { Engine().StreamVersion = kCurrentStreamVersion; }
};

// Every cell lies inside its range and every cell of a range holds the same
// range.
void ExpectRangesConsistent(const TRMGridEx& g) {
  // An ASSERT that fails in here returns from this helper only; the calling test goes on with its
  // next line.
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) {
      const TRMCellInfo* x = g.Cells(c, r);
      // The cell must lie in its own range before that range is walked; this also rules out an
      // empty range, for which the loops below would check nothing.
      ASSERT_TRUE(x->StartCol <= c && c <= x->EndCol && x->StartRow <= r && r <= x->EndRow)
          << "cell (" << c << ", " << r << ")";
      for (int rr = x->StartRow; rr <= x->EndRow; ++rr)
        for (int cc = x->StartCol; cc <= x->EndCol; ++cc) {
          // Each cell takes its turn as x, so overlapping ranges show up: a shared cell holds just
          // one range and disagrees with the other. With (0,1)-(1,1) and (1,0)-(1,1) the cell
          // (1,1) can match only one of them.
          const TRMCellInfo* y = g.Cells(cc, rr);
          ASSERT_TRUE(y->StartCol == x->StartCol && y->StartRow == x->StartRow && y->EndCol == x->EndCol &&
                      y->EndRow == x->EndRow)
              << "cells (" << c << ", " << r << ") and (" << cc << ", " << rr << ")";
        }
    }
}

// Right and Bottom are the last column and row themselves, not one past them, so an unmerged cell
// (3, 3) gives {3, 3, 3, 3}.
TRect RangeOf(const TRMGridEx& g, int c, int r) {
  const TRMCellInfo* x = g.Cells(c, r);
  return TRect{x->StartCol, x->StartRow, x->EndCol, x->EndRow};
}

TEST_F(GridModel, ANewGridHasFourByFourTextCellsNamedRowByRow) {
  TRMGridEx g;
  g.AssignCellNames();
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.FixedCols, 1);
  EXPECT_EQ(g.FixedRows, 1);
  EXPECT_TRUE(g.GetShowTitle());
  EXPECT_EQ(g.ColWidths(2), 64);
  EXPECT_EQ(g.RowHeights(3), 24);
  // Indexes run from 0 to 3. Reading a cell just past them gives null, whereas the width setter
  // and MoveCurrent throw for such an index.
  EXPECT_EQ(g.Cells(4, 0), nullptr);
  EXPECT_EQ(g.Cells(0, 4), nullptr);
  std::vector<AnsiString> names;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      TvrView* v = g.Cells(c, r)->View();
      ASSERT_NE(dynamic_cast<TvrMemoView*>(v), nullptr);
      EXPECT_EQ(v->Visible, 0);
      EXPECT_EQ(v->Restrictions, kCellRestrictions);
      EXPECT_TRUE(v->OwnedByObject);
      EXPECT_FALSE(v->NameEditable);
      // The title row and column are part of the four by four, which leaves 3 x 3 = 9 cells to
      // name. With rows in the outer loop, (1,1) is Memo1, (3,1) is Memo3 and (1,2) is Memo4.
      if (r == 0 || c == 0) EXPECT_EQ(v->Name, "") << c << "," << r;
      else names.push_back(v->Name);
    }
  EXPECT_EQ(names, (std::vector<AnsiString>{"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6", "Memo7",
                                            "Memo8", "Memo9"}));
  // Title cells take the fixed fill; data cells have none.
  EXPECT_EQ(g.Cells(0, 2)->GetFillColor(), clBtnFace);
  EXPECT_EQ(g.Cells(2, 2)->GetFillColor(), clNone);
  // The mask looks at the low four bits alone; whatever else FrameTyp holds does not matter here.
  EXPECT_EQ(g.Cells(2, 2)->View()->FrameTyp & 15, 15);
}

TEST_F(GridModel, CellTextFontAndWordBreakReadThroughToTheTextObject) {
  TRMGridEx g;
  TRMCellInfo& cell = *g.Cells(1, 1);
  // The line break splits the text into two memo lines, and reading it back joins them without
  // adding a break at the end.
  cell.SetText("one\r\ntwo");
  EXPECT_EQ(cell.View()->Memo.Count(), 2);
  EXPECT_EQ(cell.GetText(), "one\r\ntwo");
  cell.SetAutoWordBreak(true);
  EXPECT_TRUE(cell.View()->Flags & mfWordWrap);
  TFont f;
  f.Name = "Courier New";
  f.Size = 14;
  cell.SetFont(f);
  EXPECT_EQ(dynamic_cast<TvrMemoView*>(cell.View())->Font.Size, 14);
  // A picture shows its placeholder and ignores text; the cell keeps its own
  // font and flag.
  ChangeViewType(cell, gtPicture, "");
  ASSERT_NE(dynamic_cast<TvrPictureView*>(cell.View()), nullptr);
  EXPECT_EQ(cell.GetText(), cell.View()->GetPlaceholderText());
  cell.SetText("ignored");
  EXPECT_EQ(cell.GetFont().Size, 14);
  EXPECT_TRUE(cell.GetAutoWordBreak());
  // The picture is a new object in the cell, so the restrictions and the ownership mark have to be
  // set on it again.
  EXPECT_EQ(cell.View()->Restrictions, kCellRestrictions);
  EXPECT_TRUE(cell.View()->OwnedByObject);
}

TEST_F(GridModel, MergingGivesEveryCellTheRangeAndACopyOfTheFirstCornersObject) {
  TRMGridEx g;
  g.Cells(1, 1)->SetText("origin");
  g.Cells(2, 2)->SetText("lost");
  // The arguments are first column, first row, last column, last row. Cell (2, 2) lies inside, so
  // its own text gives way to that of (1, 1).
  g.MergeCell(1, 1, 2, 2);
  ExpectRangesConsistent(g);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(RangeOf(g, c, r), (TRect{1, 1, 2, 2}));
      EXPECT_TRUE(g.Cells(c, r)->MutilCell);
      EXPECT_EQ(g.Cells(c, r)->GetText(), "origin");
    }
  EXPECT_TRUE(g.IsMergedCell(2, 2));
  // This compares pointers: the origin is the grid's own cell, not a copy of it.
  EXPECT_EQ(g.MergedCellOrigin(2, 2), g.Cells(1, 1));
  EXPECT_FALSE(g.IsMergedCell(3, 3));
  // A merge of a single cell leaves it a one-cell range.
  g.MergeCell(3, 3, 3, 3);
  EXPECT_FALSE(g.Cells(3, 3)->MutilCell);
}

TEST_F(GridModel, SplittingKeepsThePictureAtTheOriginAndGivesTheOthersNewTextObjects) {
  TRMGridEx g;
  g.AssignCellNames();
  ChangeViewType(*g.Cells(1, 1), gtPicture, "");
  // The merge puts a picture into all four cells, so the split has three of them to turn back into
  // text objects.
  g.MergeCell(1, 1, 2, 2);
  ASSERT_NE(dynamic_cast<TvrPictureView*>(g.Cells(2, 2)->View()), nullptr);
  g.SplitCells(TRect{1, 1, 2, 2});
  ExpectRangesConsistent(g);
  EXPECT_NE(dynamic_cast<TvrPictureView*>(g.Cells(1, 1)->View()), nullptr);
  std::set<AnsiString> names;
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 4; ++c) {
      const TRMCellInfo* x = g.Cells(c, r);
      EXPECT_FALSE(x->IsMerged());
      EXPECT_FALSE(x->MutilCell);
      if (c != 1 || r != 1) EXPECT_NE(dynamic_cast<TvrMemoView*>(x->View()), nullptr) << c << "," << r;
      EXPECT_FALSE(x->View()->Name.empty());
      names.insert(x->View()->Name);
    }
  // A set drops duplicates, so if two of the nine data cells shared a name the size would be 8.
  EXPECT_EQ(names.size(), 9u) << "every cell object has a name of its own";
}

// Insert and delete rows and columns through a merged range.
TEST_F(GridModel, StructureOperationsMoveAndResizeMergedRanges) {
  struct Case {
    const char* what;
    bool vertical;  // the range (1,1)-(1,3), else (1,1)-(3,1)
    std::function<void(TRMGridEx&)> op;
    TRect range;     // the range afterwards
    TPoint plain;    // a cell left a plain one-cell range, or (-1, -1)
    int count;       // RowCount (vertical) or ColCount afterwards
  };
  // The merged range covers 1 to 3, and an insert at n pushes n and what follows one further. At 2
  // or 3 the new line falls inside and the range grows to 1 to 4. At 1 the whole range moves to 2
  // to 4 and leaves a plain cell at (1, 1). A delete inside the range shortens it to 1 to 2, even
  // when its first line goes.
  const std::vector<Case> cases = {
      {"insert a row inside", true, [](TRMGridEx& g) { g.InsertRow(2); }, {1, 1, 1, 4}, {-1, -1}, 5},
      {"insert a row at the first row", true, [](TRMGridEx& g) { g.InsertRow(1); }, {1, 2, 1, 4}, {1, 1}, 5},
      {"insert a row below", true, [](TRMGridEx& g) { g.InsertRow(3); }, {1, 1, 1, 4}, {-1, -1}, 5},
      {"delete a middle row", true, [](TRMGridEx& g) { g.DeleteRow(2); }, {1, 1, 1, 2}, {-1, -1}, 3},
      {"delete the first row", true, [](TRMGridEx& g) { g.DeleteRow(1); }, {1, 1, 1, 2}, {-1, -1}, 3},
      {"delete the last row", true, [](TRMGridEx& g) { g.DeleteRow(3); }, {1, 1, 1, 2}, {-1, -1}, 3},
      {"insert a column inside", false, [](TRMGridEx& g) { g.InsertColumn(2); }, {1, 1, 4, 1}, {-1, -1}, 5},
      {"insert a column at the first", false, [](TRMGridEx& g) { g.InsertColumn(1); }, {2, 1, 4, 1}, {1, 1}, 5},
      {"delete a middle column", false, [](TRMGridEx& g) { g.DeleteColumn(2); }, {1, 1, 2, 1}, {-1, -1}, 3},
      {"delete the first column", false, [](TRMGridEx& g) { g.DeleteColumn(1); }, {1, 1, 2, 1}, {-1, -1}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TRMGridEx g;
    g.Cells(1, 1)->SetText("merged");
    if (k.vertical) g.MergeCell(1, 1, 1, 3);
    else g.MergeCell(1, 1, 3, 1);
    k.op(g);
    ExpectRangesConsistent(g);
    EXPECT_EQ(k.vertical ? g.RowCount() : g.ColCount(), k.count);
    // The range is read at its far corner, the cell most likely to be left behind when the range
    // grows or moves.
    EXPECT_EQ(RangeOf(g, k.range.Right, k.range.Bottom), k.range);
    // The text has to be at the new origin also when the row or column of the old origin was
    // deleted.
    EXPECT_EQ(g.Cells(k.range.Left, k.range.Top)->GetText(), "merged");
    if (k.plain.X >= 0) {
      EXPECT_EQ(RangeOf(g, k.plain.X, k.plain.Y), (TRect{k.plain.X, k.plain.Y, k.plain.X, k.plain.Y}));
      EXPECT_EQ(g.Cells(k.plain.X, k.plain.Y)->GetText(), "");
    }
  }
}

TEST_F(GridModel, InsertedRowsTakeTheirHeightsAlongAndTheCurrentCellFollows) {
  TRMGridEx g;
  g.SetRowHeights(2, 40);
  g.MoveCurrent(2, 2, true, true);
  // The new row 1 gets the default height of 24. Old row 2 becomes row 3 with its height of 40,
  // and the current row goes from 2 to 3 with it.
  g.InsertRow(1);
  EXPECT_EQ(g.RowHeights(3), 40);
  EXPECT_EQ(g.RowHeights(1), 24);
  EXPECT_EQ(g.Row(), 3);
  g.DeleteRow(1);
  EXPECT_EQ(g.RowHeights(2), 40);
  EXPECT_EQ(g.RowCount(), 4);
}

TEST_F(GridModel, RequestsOutsideTheirRangeChangeNothing) {
  TRMGridEx g;
  g.MergeCell(2, 1, 3, 1);
  // Columns 2 and 3 would both go, and the merged range with them, yet the request is still
  // refused as a whole.
  g.SetColCount(2);  // column 3 holds part of a merged range
  EXPECT_EQ(g.ColCount(), 4);
  // The rows are 0 to 3, so 4 is one past the end: an insert there does not append a row.
  g.InsertRow(4);
  g.InsertColumn(0);  // the title column
  g.DeleteRow(0);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.ColCount(), 4);
  TRMGridEx two;
  two.SetRowCount(2);  // one title row, one data row
  // The last data row cannot be deleted, so a title row never stands alone.
  two.DeleteRow(1);
  EXPECT_EQ(two.RowCount(), 2);
  // A bad index or too large a count throws, unlike the requests above, which are quietly ignored;
  // so is the negative width below.
  EXPECT_THROW(g.SetColWidths(4, 10), ERMInvalidGridOperation);
  EXPECT_THROW(g.MoveCurrent(0, 4, true, true), ERMInvalidGridOperation);
  EXPECT_THROW(g.SetColCount(kMaxGridCount + 1), ERMInvalidGridOperation);
  g.SetColWidths(1, -5);
  EXPECT_EQ(g.ColWidths(1), 64);
}

// Without a title, row 0 and column 0 are data: the shrink check, the names
// and copying all take them in.
TEST_F(GridModel, ATitleLessGridTreatsRowAndColumnZeroAsData) {
  TRMGridEx g;
  // Hiding the title removes its row and column, so four by four becomes three by three. Hiding it
  // a second time must not take away another pair.
  g.SetShowTitle(false);
  EXPECT_EQ(g.FixedCols, 0);
  EXPECT_EQ(g.FixedRows, 0);
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.RowCount(), 3);
  g.SetShowTitle(false);
  EXPECT_EQ(g.ColCount(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g.Cells(c, r)->View()->Name.clear();
  g.AssignCellNames();
  EXPECT_EQ(g.Cells(0, 0)->View()->Name, "Memo1");
  g.MergeCell(0, 1, 0, 2);
  // Two rows would cut the range in rows 1 and 2 of column 0 in half. The check has to look at
  // column 0 for this, which in a titled grid is no data.
  g.SetRowCount(2);  // column 0 holds part of a merged range
  EXPECT_EQ(g.RowCount(), 3);
  g.Cells(0, 0)->SetText("corner");
  g.SetColWidths(0, 90);
  TRMGridEx copy;
  copy.Assign(g);
  EXPECT_EQ(copy.Cells(0, 0)->GetText(), "corner");
  EXPECT_EQ(copy.ColWidths(0), 90);
  EXPECT_EQ(RangeOf(copy, 0, 2), (TRect{0, 1, 0, 2}));
  ExpectRangesConsistent(copy);
  // The title comes back as a new row and column at index 0, so the data moves by one and the text
  // at (0, 0) is found at (1, 1).
  g.SetShowTitle(true);
  EXPECT_EQ(g.FixedCols, 1);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.Cells(1, 1)->GetText(), "corner");
  ExpectRangesConsistent(g);
}

// Deleting a row that crosses a merged title range shrinks that range too.
TEST_F(GridModel, DeletingARowKeepsMergedTitleRangesWhole) {
  TRMGridEx g;
  g.SetRowCount(5);
  // Only the title column is merged here. The data cells of row 2 are plain, so looking at them
  // alone would miss the range that has to shrink.
  g.MergeCell(0, 2, 0, 3);
  g.DeleteRow(2);
  ExpectRangesConsistent(g);
  EXPECT_EQ(RangeOf(g, 0, 2), (TRect{0, 2, 0, 2}));
}

// ---- the record ---------------------------------------------------------------

TEST_F(GridModel, TheRecordRebuildsRangesSizesAndObjects) {
  TRMGridEx g;
  g.Cells(1, 1)->SetText("origin");
  g.MergeCell(1, 1, 2, 2);
  ChangeViewType(*g.Cells(3, 3), gtPicture, "");
  g.SetColWidths(0, 100);  // the title column's width is not stored
  g.SetColWidths(2, 80);
  g.SetRowHeights(3, 30);
  TMemoryStream s;
  g.SaveToStream(s);
  // One record per range origin: 16 cells less the 3 hidden ones.
  int records = 0;
  // Skips to the first cell record: 2 bytes, four 32-bit numbers, then three column and three row
  // sizes of 4 bytes each, 42 bytes in all. The sizes are three and not four because the title's
  // are left out.
  s.SetPosition(2 + 16 + 4 * 3 + 4 * 3);
  while (s.Position() < s.Size()) {
    const int32_t end = ReadInteger(s);
    // The end offset counts from the start of the stream. It must lie ahead of the position just
    // read, or this loop would never finish.
    ASSERT_GT(end, s.Position());
    s.SetPosition(end);
    ++records;
  }
  EXPECT_EQ(records, 13);
  TRMGridEx read;
  read.MergeCell(2, 2, 3, 3);  // what the grid held before goes
  s.SetPosition(0);
  read.LoadFromStream(s, false);
  ExpectRangesConsistent(read);
  EXPECT_EQ(RangeOf(read, 2, 2), (TRect{1, 1, 2, 2}));
  for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}}) EXPECT_EQ(read.Cells(c, r)->GetText(), "origin");
  EXPECT_NE(dynamic_cast<TvrPictureView*>(read.Cells(3, 3)->View()), nullptr);
  EXPECT_TRUE(read.Cells(3, 3)->View()->OwnedByObject);
  // The width of 100 set on the title column was not written, so the reading grid shows the
  // default 64.
  EXPECT_EQ(read.ColWidths(0), 64);
  EXPECT_EQ(read.ColWidths(2), 80);
  EXPECT_EQ(read.RowHeights(3), 30);
  TMemoryStream again;
  read.SaveToStream(again);
  // Saving the loaded grid must give the same bytes, which catches a field that is read but not
  // kept.
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

// Offsets of the cell records of a written grid, in order.
std::vector<int64_t> CellRecordOffsets(TMemoryStream& s, int64_t first) {
  // Needs a stream that SaveToStream wrote, as the end offsets are followed unchecked. The stream
  // is left at its end.
  std::vector<int64_t> at;
  s.SetPosition(first);
  while (s.Position() < s.Size()) {
    at.push_back(s.Position());
    s.SetPosition(ReadInteger(s));
  }
  return at;
}

// Overwrites four bytes in place, lowest first: 5000 is hex 1388 and becomes 88 13 00 00. The
// length stays the same, so offsets taken earlier still hold.
void Patch32(std::string& b, int64_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Patch16(std::string& b, int64_t at, uint16_t v) {
  b[static_cast<size_t>(at)] = static_cast<char>(v & 0xFF);
  b[static_cast<size_t>(at + 1)] = static_cast<char>(v >> 8);
}

TEST_F(GridModel, TheReaderRefusesRecordsThatDescribeNoGrid) {
  TRMGridEx g;
  TMemoryStream s;
  g.SaveToStream(s);
  const std::string good = s.Bytes();
  const int64_t first = 2 + 16 + 12 + 12;
  const std::vector<int64_t> rec = CellRecordOffsets(s, first);
  ASSERT_EQ(rec.size(), 16u);
  TMemoryStream font;
  // The byte for the object's kind comes after the font in a cell record, so its place depends on
  // how long the font is. The font of (0, 3) is written alone to measure it, as rec[3] is that
  // cell.
  WriteFont(font, g.Cells(0, 3)->GetFont());
  const int64_t fontBytes = font.Size();
  // Records in order: (0,0), (0,1), (0,2), (0,3), (1,0) ...
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // The header holds fixed columns at 2, fixed rows at 6, columns at 10 and rows at 14. A cell
  // record starts with its 32-bit end offset, followed by 16-bit first column, first row, last
  // column and last row at 4, 6, 8 and 10. Cells are written column by column, so rec[5] is (1,
  // 1).
  const std::vector<Case> cases = {
      {"fixed columns at the count", [](std::string& b) { Patch32(b, 2, 4); }},
      {"negative fixed rows", [](std::string& b) { Patch32(b, 6, -1); }},
      {"no columns", [](std::string& b) { Patch32(b, 10, 0); }},
      {"too many rows", [](std::string& b) { Patch32(b, 14, kMaxGridCount + 1); }},
      {"too many cells", [](std::string& b) { Patch32(b, 10, 5000), Patch32(b, 14, 5000); }},
      {"a range beyond the last column", [&](std::string& b) { Patch16(b, rec[0] + 8, 4); }},
      {"a range that does not start at its cell", [&](std::string& b) { Patch16(b, rec[1] + 6, 0); }},
      {"a range that ends before it starts", [&](std::string& b) { Patch16(b, rec[5] + 4, 0); }},
      {"overlapping ranges",
       [&](std::string& b) {
         // Each of the two ranges starts at its own cell and fits the grid; only together are they
         // wrong, as both claim (1, 1).
         Patch16(b, rec[1] + 8, 1);  // (0,1)-(1,1)
         Patch16(b, rec[4] + 10, 1); // (1,0)-(1,1)
       }},
      {"an end offset before the record", [&](std::string& b) { Patch32(b, rec[2], static_cast<int32_t>(rec[2])); }},
      {"an end offset past the stream", [&](std::string& b) { Patch32(b, rec[15], static_cast<int32_t>(b.size() + 1)); }},
      {"a cell holding a band", [&](std::string& b) { b[static_cast<size_t>(rec[3] + 13 + fontBytes)] = gtBand; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case damages a new copy, so a refusal can come only from that one change.
    std::string bytes = good;
    k.damage(bytes);
    TMemoryStream in(bytes);
    TRMGridEx read;
    EXPECT_THROW(read.LoadFromStream(in, false), ECorruptTemplate);
  }
  // A record cut short fails as well (a read past the end).
  TMemoryStream cut(good.substr(0, good.size() - 7));
  TRMGridEx read;
  // Only the base class is asked for, since the failure may be a failed read and not a refused
  // record.
  EXPECT_THROW(read.LoadFromStream(cut, false), Exception);
}

TEST_F(GridModel, ColumnLettersCoverTwoHundredAndFiftySixColumns) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}, {256, ""}, {-1, ""}};
  for (auto [n, letters] : cases) EXPECT_EQ(ColumnLetters(n), letters) << n;
}

}  // namespace
}  // namespace vr
