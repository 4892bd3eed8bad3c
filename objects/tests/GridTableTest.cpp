// The grid-table object as the engine drives it: the cell copies a real
// build puts on the prepared page (names, positions, merged ranges, banded
// rows), the template the build restores, the current and the older
// record, a damaged record failing the template load, and the report's
// build hook that only the report's own grid tables set and clear.
#include <gtest/gtest.h>

#include <map>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraGrideView.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

class GridTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
  void SetUp() override {
    testing::UseGlobalServices();
    report = std::make_unique<TvrReport>(&root);
    report->SetName("Report");
    report->ShowProgress = false;
    report->Pages.Add();
  }
  void TearDown() override { report.reset(); }
  // A grid-table object of the report on its first page.
  TOstraGrideView* AddGrid(int left, int top, const char* name = "GridTable1") {
    Engine().CurReport = report.get();
    auto* g = report->Pages[0].AddObject(std::make_unique<TOstraGrideView>());
    g->Name = name;
    g->SetBounds(left, top, 257, 97);
    return g;
  }
  // Every data cell's text names its place, "c,r".
  static void LabelCells(TOstraGrideView& g) {
    TRMGridEx& grid = g.Grid();
    for (int r = grid.FixedRows; r < grid.RowCount(); ++r)
      for (int c = grid.FixedCols; c < grid.ColCount(); ++c)
        grid.Cells(c, r)->SetText(IntToStr(c) + "," + IntToStr(r));
  }
  // The objects of the first prepared page by name.
  std::map<AnsiString, TvrView*> PreparedObjects() {
    std::map<AnsiString, TvrView*> out;
    pages.Pages(0).Page.reset();
    pages.BuildPage(0);
    for (auto& v : pages.Pages(0).Page->Objects) out[v->Name] = v.get();
    return out;
  }

  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrEMFPages pages;
  testing::TEngineGuard guard;
};

TEST_F(GridTable, ABuildPutsOneTextObjectPerCellOnThePageAndTheTemplateKeepsNone) {
  TOstraGrideView* g = AddGrid(20, 40);
  LabelCells(*g);
  ASSERT_TRUE(PrepareReport(*report, pages)) << Engine().LoadErrorText;
  ASSERT_GE(pages.Count(), 1);
  std::map<AnsiString, TvrView*> printed = PreparedObjects();
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      const AnsiString name = "GridTable1Memo" + IntToStr(c) + "_" + IntToStr(r);
      SCOPED_TRACE(name);
      ASSERT_TRUE(printed.count(name));
      TvrView* v = printed[name];
      EXPECT_EQ(v->Left, 20 + 64 * c);
      EXPECT_EQ(v->Top, 40 + 24 * r);
      EXPECT_EQ(v->Width, 64);
      EXPECT_EQ(v->Height, 24);
      ASSERT_GE(v->Memo.Count(), 1);
      EXPECT_EQ(v->Memo[0], IntToStr(c) + "," + IntToStr(r));
    }
  // After the build the template holds the grid table alone again.
  ASSERT_EQ(report->Pages[0].ObjectList.Count(), 1);
  auto* again = dynamic_cast<TOstraGrideView*>(report->Pages[0].ObjectList[0]);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Grid().Cells(2, 3)->GetText(), "2,3");
  // The reloaded template builds the same again through its own hook.
  ASSERT_TRUE(report->BuildHook);
  TvrEMFPages second;
  ASSERT_TRUE(PrepareReport(*report, second));
  EXPECT_EQ(report->Pages[0].ObjectList.Count(), 1);
}

TEST_F(GridTable, AMergedRangeBecomesOneObjectOfItsWholeSize) {
  TOstraGrideView* g = AddGrid(0, 10);
  g->Grid().Cells(1, 1)->SetText("wide");
  g->Grid().Cells(1, 1)->SetFillColor(clYellow);
  g->Grid().Cells(2, 3)->SetFillColor(clWindow);  // the grid's colour: no fill
  g->Grid().MergeCell(1, 1, 2, 2);
  TvrPage& page = report->Pages[0];
  TOstraGrideView::BuildHookHandler(*report);
  TvrView* m = page.FindObject("GridTable1Memo1_1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Width, 128);
  EXPECT_EQ(m->Height, 48);
  EXPECT_EQ(m->FillColor, clYellow);
  EXPECT_EQ(m->Visible, 0xFFFF);
  EXPECT_FALSE(m->OwnedByObject);
  EXPECT_EQ(page.FindObject("GridTable1Memo2_1"), nullptr);
  EXPECT_EQ(page.FindObject("GridTable1Memo1_2"), nullptr);
  EXPECT_EQ(page.FindObject("GridTable1Memo2_3")->FillColor, clNone);
  // 9 cells less the 3 the range hides; a second run makes nothing twice.
  EXPECT_EQ(page.ObjectList.Count(), 1 + 6);
  TOstraGrideView::BuildHookHandler(*report);
  EXPECT_EQ(page.ObjectList.Count(), 1 + 6);
}

// Title cells (0,2) and (0,3) merged under one band of rows 2 to 3: one band
// copy as high as both rows holds their cells; row 1 keeps its place.
TEST_F(GridTable, BandedRowsLieInsideTheirBandCopy) {
  TOstraGrideView* g = AddGrid(30, 100);
  g->Grid().MergeCell(0, 2, 0, 3);
  auto b = std::make_unique<TGridBand>();
  b->Band = std::make_unique<TvrBandView>();
  b->Band->SetBandType(btMasterData);
  b->FirstRow = 2;
  b->LastRow = 3;
  g->AddBand(2, std::move(b));
  g->SyncBandTexts();
  EXPECT_EQ(g->Grid().Cells(0, 2)->GetText(), EngineGlobals().BandNames[btMasterData]);
  EXPECT_EQ(g->Grid().Cells(0, 1)->GetText(), "");
  TvrPage& page = report->Pages[0];
  TOstraGrideView::BuildHookHandler(*report);
  auto* band = dynamic_cast<TvrBandView*>(page.FindObject("GridTable1Band2"));
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(page.FindObject("GridTable1Band3"), nullptr);
  EXPECT_EQ(band->Top, 100 + 48 + 2);
  EXPECT_EQ(band->Height, 48);
  EXPECT_EQ(band->Left, 0);
  EXPECT_EQ(band->Width, 4 * 64 + 1);
  EXPECT_EQ(page.FindObject("GridTable1Memo1_2")->Top, band->Top);
  EXPECT_EQ(page.FindObject("GridTable1Memo3_3")->Top, band->Top + 24);
  EXPECT_EQ(page.FindObject("GridTable1Memo1_1")->Top, 100 + 24);
  // Hidden titles hide the bands: no band copy.
  EXPECT_TRUE(g->GetPropertyValue("ShowTitle").AsBoolean());
  g->SetPropertyValue("ShowTitle", Variant(false));
  EXPECT_EQ(g->BandForRow(2), nullptr);
  EXPECT_FALSE(g->GetPropertyValue("ShowTitle").AsBoolean());
}

// The insert command: rows above or below the current row, columns left or
// right of the current column; below the last row (right of the last
// column) the grid grows. Band rows stay where they were.
TEST_F(GridTable, TheInsertCommandPlacesItsRowsAndColumnsAroundTheCurrentCell) {
  struct Case {
    bool rows, before;
    int col, row, count;
    int cols, rowsAfter;
    TPoint moved;  // where the cell labelled "2,2" is afterwards
  };
  const std::vector<Case> cases = {
      {true, true, 2, 2, 2, 4, 6, {2, 4}},   {true, false, 2, 2, 2, 4, 6, {2, 2}},
      {true, false, 2, 3, 3, 4, 7, {2, 2}},  {false, true, 2, 2, 1, 5, 4, {3, 2}},
      {false, false, 3, 1, 2, 6, 4, {2, 2}}, {false, false, 1, 1, 2, 6, 4, {4, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.rows << k.before << k.col << k.row);
    Engine().CurReport = nullptr;
    TOstraGrideView g;
    LabelCells(g);
    auto b = std::make_unique<TGridBand>();
    b->Band = std::make_unique<TvrBandView>();
    b->FirstRow = b->LastRow = 3;
    g.AddBand(3, std::move(b));
    g.Grid().MoveCurrent(k.col, k.row, true, true);
    g.InsertCommand(k.rows, k.before, k.count);
    EXPECT_EQ(g.Grid().ColCount(), k.cols);
    EXPECT_EQ(g.Grid().RowCount(), k.rowsAfter);
    EXPECT_EQ(g.Grid().Cells(k.moved.X, k.moved.Y)->GetText(), "2,2");
    ASSERT_NE(g.BandForRow(3), nullptr);
    EXPECT_EQ(g.Grid().Cells(0, 3)->GetText(), EngineGlobals().BandNames[g.BandForRow(3)->Band->GetBandType()]);
  }
}

// ---- the record ------------------------------------------------------------------

TEST_F(GridTable, TheRecordRoundTripsThroughATemplateWithItsBands) {
  TOstraGrideView* g = AddGrid(10, 20);
  LabelCells(*g);
  g->Grid().MergeCell(2, 2, 3, 3);
  auto b = std::make_unique<TGridBand>();
  b->Band = std::make_unique<TvrBandView>();
  b->Band->SetBandType(btGroupHeader);
  b->Band->FormatText = "[Orders.\"customer_id\"]";
  b->FirstRow = b->LastRow = 1;
  g->AddBand(1, std::move(b));
  TMemoryStream s;
  report->SaveToStream(s);
  TvrReport read(&root);
  s.SetPosition(0);
  ASSERT_TRUE(read.LoadFromStream(s)) << Engine().LoadErrorText;
  ASSERT_EQ(read.Pages[0].ObjectList.Count(), 1);
  auto* r = dynamic_cast<TOstraGrideView*>(read.Pages[0].ObjectList[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Report, &read);
  EXPECT_EQ(r->Name, "GridTable1");
  EXPECT_EQ(r->Left, 10);
  EXPECT_EQ(r->Grid().Cells(1, 3)->GetText(), "1,3");
  EXPECT_EQ(r->Grid().MergedCellOrigin(3, 3), r->Grid().Cells(2, 2));
  ASSERT_NE(r->BandForRow(1), nullptr);
  EXPECT_EQ(r->BandForRow(1)->Band->GetBandType(), btGroupHeader);
  EXPECT_EQ(r->BandForRow(1)->Band->FormatText, "[Orders.\"customer_id\"]");
  EXPECT_EQ(r->Grid().Cells(0, 1)->GetText(), EngineGlobals().BandNames[btGroupHeader]);
  EXPECT_TRUE(read.BuildHook);
}

// A template of version 38: no fixed cells in the grid record, and one
// string per title row, followed by a band record when it is not empty.
TEST_F(GridTable, AVersion38RecordReadsSingleRowBandsAndIsWrittenInTheCurrentForm) {
  Engine().CurReport = nullptr;
  TOstraGrideView source;
  source.Name = "GridTable1";
  source.SetBounds(5, 6, 257, 97);
  LabelCells(source);
  TMemoryStream s;
  Engine().StreamVersion = kCurrentStreamVersion;
  source.TvrView::SaveToStream(s);  // the common record is the same at 38
  TRMGridEx& grid = source.Grid();
  WriteWord(s, kGridRecordMarker);
  for (int32_t v : {1, 1, 4, 4, 64, 70, 64, 24, 24, 30}) WriteInteger(s, v);
  for (int c = 1; c < 4; ++c)
    for (int r = 1; r < 4; ++r) {
      const int64_t at = s.Position();
      WriteInteger(s, 0);
      for (int v : {c, r, c, r}) WriteWord(s, static_cast<uint16_t>(v));
      WriteBool(s, false);
      WriteFont(s, grid.Cells(c, r)->GetFont());
      WriteByte(s, gtMemo);
      grid.Cells(c, r)->View()->SaveToStream(s);
      const int64_t end = s.Position();
      s.SetPosition(at);
      WriteInteger(s, static_cast<int32_t>(end));
      s.SetPosition(end);
    }
  for (int r = 1; r < 4; ++r) {
    if (r == 2) {
      WriteString(s, "");
      continue;
    }
    WriteString(s, "Band");
    TvrBandView band;
    band.SetBandType(r == 1 ? btMasterHeader : btMasterFooter);
    band.SaveToStream(s);
  }
  Engine().StreamVersion = 38;
  TOstraGrideView old;
  s.SetPosition(0);
  old.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(old.Grid().Cells(3, 3)->GetText(), "3,3");
  EXPECT_EQ(old.Grid().ColWidths(2), 70);
  EXPECT_EQ(old.Grid().RowHeights(3), 30);
  ASSERT_EQ(old.Bands.size(), 2u);
  EXPECT_EQ(old.BandForRow(1)->Band->GetBandType(), btMasterHeader);
  EXPECT_EQ(old.BandForRow(2), nullptr);
  EXPECT_EQ(old.BandForRow(3)->Band->GetBandType(), btMasterFooter);
  EXPECT_EQ(old.BandForRow(3)->FirstRow, 3);
  EXPECT_EQ(old.BandForRow(3)->LastRow, 3);
  // Written again, the record has the fixed cells and the band count.
  Engine().StreamVersion = kCurrentStreamVersion;
  TMemoryStream current;
  old.SaveToStream(current);
  TOstraGrideView back;
  current.SetPosition(0);
  back.LoadFromStream(current);
  EXPECT_EQ(current.Position(), current.Size());
  ASSERT_EQ(back.Bands.size(), 2u);
  EXPECT_EQ(back.Bands[1]->Row, 3);
  EXPECT_EQ(back.Grid().Cells(3, 3)->GetText(), "3,3");
}

TEST_F(GridTable, ADamagedGridRecordFailsTheTemplateLoadWithItsReason) {
  TOstraGrideView* g = AddGrid(10, 20);
  LabelCells(*g);
  TMemoryStream s;
  report->SaveToStream(s);
  std::string bytes = s.Bytes();
  // The grid record's column count sits after its marker and fixed counts.
  TMemoryStream marker;
  WriteWord(marker, kGridRecordMarker);
  for (int32_t v : {1, 1, 4, 4}) WriteInteger(marker, v);
  const size_t at = bytes.find(marker.Bytes());
  ASSERT_NE(at, std::string::npos);
  bytes[at + 2] = 9;  // fixed columns beyond the count
  TvrReport read(&root);
  TMemoryStream in(bytes);
  EXPECT_FALSE(read.LoadFromStream(in));
  EXPECT_NE(Engine().LoadErrorText.find("Grid record"), AnsiString::npos) << Engine().LoadErrorText;
}

// ---- the build hook ---------------------------------------------------------------

TEST_F(GridTable, OnlyTheLastGridTableOfAReportClearsItsOwnHook) {
  TvrReport other(&root);
  other.Pages.Add();
  Engine().CurReport = &other;
  auto* theirs = other.Pages[0].AddObject(std::make_unique<TOstraGrideView>());
  theirs->Name = "GridTable1";
  TOstraGrideView* first = AddGrid(0, 10, "GridTable1");
  TOstraGrideView* second = AddGrid(0, 200, "GridTable2");
  ASSERT_TRUE(report->BuildHook);
  ASSERT_TRUE(other.BuildHook);
  // Whichever report is current, destroying a grid table touches only its
  // own report's hook, and only once no grid table is left on it.
  Engine().CurReport = &other;
  TvrPage& page = report->Pages[0];
  page.DeleteObject(page.ObjectList.IndexOf(first));
  EXPECT_TRUE(report->BuildHook);
  EXPECT_TRUE(other.BuildHook);
  // The hook still expands the grid left.
  TOstraGrideView::BuildHookHandler(*report);
  EXPECT_NE(page.FindObject("GridTable2Memo1_1"), nullptr);
  EXPECT_EQ(page.FindObject("GridTable1Memo1_1"), nullptr);
  page.DeleteObject(page.ObjectList.IndexOf(second));
  EXPECT_FALSE(report->BuildHook);
  EXPECT_TRUE(other.BuildHook);
  // Taken off its page, a grid table still counts until it is gone.
  std::unique_ptr<TvrView> kept = other.Pages[0].RemoveObject("GridTable1");
  ASSERT_TRUE(kept);
  other.Pages.Clear();
  EXPECT_TRUE(other.BuildHook);
  kept.reset();
  EXPECT_FALSE(other.BuildHook);
  // A grid table that outlives its report does not touch it.
  Engine().CurReport = report.get();
  auto outliving = std::make_unique<TOstraGrideView>();
  report.reset();
  outliving.reset();
}

}  // namespace
}  // namespace vr
