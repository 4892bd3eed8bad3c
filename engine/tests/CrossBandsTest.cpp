// Cross-tab bands: vertical strips (cross header, cross data, cross footer)
// whose cells lie where they cross the horizontal bands. Each row band
// prints its cross header cells, one cell per record of the column data
// source, then its cross footer cells; columns past the right limit go on
// the next prepared page. Results are read back from the prepared pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/TvrBandView.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/BuildTestSupport.h"

namespace vr {
namespace {

using testing::TEngineGuard;

struct Printed {
  int Page, Left, Top, Width;
  AnsiString Text;
};

// A report whose before-print step a test can take over (as a cross-tab
// object fills its cells).
class TCrossReport : public testing::TTestReport {
 public:
  using TTestReport::TTestReport;
  std::function<void(TStringList&, TvrView*)> BeforePrint;
  void DoBeforePrint(TStringList& text, TvrView* view) override {
    if (BeforePrint) BeforePrint(text, view);
  }
};

class CrossBandsTest : public ::testing::Test, protected testing::TTemplatePages {
 protected:
  void SetUp() override {
    testing::StartPageBuild(report);
    for (TvrUserDataset* ds : {&rows, &columns, &empty}) ds->RangeEnd = reCount;
    rows.RangeEndCount = 3;
    columns.RangeEndCount = 3;
    empty.RangeEndCount = 0;
    // A source at its end stays on its last record, like a table cursor.
    auto at = [](const TvrUserDataset& ds) { return std::min(ds.RecNo, std::max(ds.RangeEndCount - 1, 0)) + 1; };
    report.OnGetValue = [this, at](const AnsiString& name, Variant& v) {
      if (name == "ROW") v = Variant(at(rows));
      else if (name == "COL") v = Variant(at(columns));
      else if (name == "VAL") v = Variant(10 * at(rows) + at(columns));
    };
    NewPage();
    layout = Layout(0);
    state.Master = &report;
  }
  void TearDown() override {
    report.BuildContext = nullptr;
    report.OnGetValue = nullptr;
    report.OnPrintColumn = nullptr;
    report.OnBeginColumn = nullptr;
  }

  // Forgets the template and the pages of the case before, for the next
  // case of a table.
  void StartAgain() {
    ClearPages();
    pages.Clear();
    state = TvrBuildState{};
    state.Master = &report;
  }

  // A vertical (cross) band over the page's height.
  TvrView* Strip(int type, const AnsiString& name, int left, int width, const AnsiString& source = "",
                 uint16_t flags = 0) {
    TvrView* strip = Band(type, 0, 1000, source, flags, name);
    strip->SetBounds(left, 0, width, 1000);
    return strip;
  }
  TvrMemoView* Text(int left, int top, int width, const AnsiString& text) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, width, 18);
    m->Memo.Add(text);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    return static_cast<TvrMemoView*>(Add(std::move(m)));
  }

  // The usual layout: a row-caption strip, a column strip over `columns`
  // and a total strip, crossing a master header, the master data band over
  // `rows` and a master footer.
  void CrossTab(const AnsiString& crossSource = "Columns", uint16_t headerFlags = 0) {
    Strip(btCrossHeaderBand, "Captions", 0, 100, "", headerFlags);
    Strip(btCrossDataBand, "Cols", 100, 60, crossSource);
    Strip(btCrossFooterBand, "Totals", 160, 80);
    Band(btMasterHeader, 20, 20, "", 0, "Head");
    Text(0, 20, 90, "head [COLUMN#]");
    Text(100, 20, 60, "col [COL]");
    Text(160, 20, 80, "total");
    Band(btMasterData, 50, 20, "Rows", 0, "Rows");
    Text(0, 50, 90, "row [ROW]");
    Text(100, 50, 60, "[ROW].[COLUMN#]");
    Text(160, 50, 80, "sum [SUM([VAL])]");
    Band(btMasterFooter, 80, 20, "", 0, "Foot");
    Text(0, 80, 90, "all [SUM([ROW])]");
    Text(100, 80, 60, "[SUM([VAL])] [AVG([VAL])] [MIN([VAL])]");
  }

  TvrDataset* FindDataSet(const AnsiString& name, std::unique_ptr<TvrDataset>&) {
    if (SameText(name, "Rows")) return &rows;
    if (SameText(name, "Columns")) return &columns;
    if (SameText(name, "Empty")) return &empty;
    return nullptr;
  }

  void Build() {
    TvrPageBuilder page(report, pages, state, layout);
    page.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>& owned) {
      return FindDataSet(name, owned);
    };
    page.InitBands();
    page.PrepareAggregates();
    page.FormPage();
  }

  std::vector<Printed> Output() {
    std::vector<Printed> out;
    testing::VisitPrintedObjects(pages, [&](int p, TvrView& v) {
      out.push_back({p, v.Left, v.Top, v.Width, testing::PrintedText(v)});
    });
    return out;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> t;
    for (const Printed& p : Output()) t.push_back(p.Text);
    return t;
  }
  const Printed* Find(const std::vector<Printed>& out, const AnsiString& text) {
    for (const Printed& p : out)
      if (p.Text == text) return &p;
    return nullptr;
  }
  // The place of a text; page -1 when it was not printed.
  static Printed At(const std::vector<Printed>& out, const AnsiString& text) {
    for (const Printed& p : out)
      if (p.Text == text) return p;
    return {-1, 0, 0, 0, text};
  }

  TEngineGuard guard;
  TCrossReport report{nullptr};
  TvrPageLayout layout;
  TvrBuildState state;
  TvrEMFPages pages;
  TvrUserDataset rows{nullptr}, columns{nullptr}, empty{nullptr};
};

TEST_F(CrossBandsTest, EachRowPrintsItsCaptionOneCellPerColumnAndItsTotal) {
  CrossTab();
  Build();
  const auto out = Output();
  ASSERT_EQ(pages.Count(), 1);
  EXPECT_EQ((std::vector<AnsiString>{"head 1",    "col 1",  "col 2", "col 3", "total",  //
                                     "row 1",     "1.1",    "1.2",   "1.3",   "sum 36",  //
                                     "row 2",     "2.1",    "2.2",   "2.3",   "sum 66",  //
                                     "row 3",     "3.1",    "3.2",   "3.3",   "sum 96",  //
                                     "all 6",     "63 21 11", "66 22 12", "69 23 13"}),
            Texts());
  // Columns follow the caption strip, the total follows the last column;
  // each row's cells stand at the row's place.
  std::vector<std::pair<int, int>> row2;
  for (const Printed& p : out)
    if (p.Top == 40) row2.emplace_back(p.Left, p.Width);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 90}, {100, 60}, {160, 60}, {220, 60}, {280, 80}}), row2);
}

TEST_F(CrossBandsTest, ColumnEventsFireAndAHandlerCanWidenAColumn) {
  CrossTab();
  std::vector<int> begun;
  std::vector<int> printed;
  report.OnBeginColumn = [&](TvrBand* band) { begun.push_back(band->Typ); };
  report.OnPrintColumn = [&](int column, int& width) {
    printed.push_back(column);
    if (column == 2) width = 100;
  };
  // A cell that takes the width of its column.
  TvrMemoView* wide = Text(100, 55, 60, "w[COLUMN#]");
  wide->BandAlign = baWidth;
  Build();
  const auto out = Output();
  EXPECT_EQ((std::vector<int>{btMasterHeader, btMasterData, btMasterData, btMasterData, btMasterFooter}), begun);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}), printed);
  std::vector<std::pair<int, int>> cells;
  for (const Printed& p : out)
    if (p.Top == 20 || p.Top == 25) cells.emplace_back(p.Left, p.Width);
  // Row 1: caption, three columns and three width-following cells, total.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 90}, {100, 60}, {100, 60}, {160, 60}, {160, 100}, {260, 60},
                                              {260, 60}, {320, 80}}),
            cells);
}

// Twelve columns of 60 from x = 100: ten fit within 700, two go on a
// second prepared page.
TEST_F(CrossBandsTest, ColumnsPastTheRightLimitContinueOnTheNextPage) {
  for (const bool repeat : {false, true}) {
    StartAgain();
    columns.RangeEndCount = 12;
    CrossTab("Columns", repeat ? bfRepeatHeader : 0);
    Band(btPageHeader, 0, 20, "", bfOnFirstPage, "PageHead");
    Text(300, 0, 100, "page [PAGE#]");
    Band(btOverlay, 900, 20, "", 0, "Stamp");
    Text(600, 900, 90, "stamp");
    Build();
    const auto out = Output();
    ASSERT_EQ(pages.Count(), 2) << repeat;
    std::vector<AnsiString> second;
    for (const Printed& p : out)
      if (p.Page == 1) second.push_back(p.Text);
    std::vector<AnsiString> expected{"stamp", "page 2"};
    auto row = [&](const AnsiString& caption, std::vector<AnsiString> cells) {
      if (repeat) expected.push_back(caption);
      for (auto& c : cells) expected.push_back(c);
    };
    row("head 11", {"col 11", "col 12", "total"});
    row("row 1", {"1.11", "1.12", "sum 198"});
    row("row 2", {"2.11", "2.12", "sum 318"});
    row("row 3", {"3.11", "3.12", "sum 438"});
    row("all 6", {"93 31 21", "96 32 22"});
    // Rows 1 to 3 print their later columns at their own height.
    std::sort(expected.begin() + 2, expected.end());
    std::sort(second.begin() + 2, second.end());
    EXPECT_EQ(expected, second) << repeat;
    const int first = repeat ? 100 : 0;
    EXPECT_EQ(At(out, "2.11").Left, first);
    EXPECT_EQ(At(out, "2.12").Left, first + 60);
    EXPECT_EQ(At(out, "sum 318").Left, first + 120);
    EXPECT_EQ(At(out, "2.11").Top, At(out, "2.1").Top);
    EXPECT_EQ(At(out, "2.10").Page, 0);
    EXPECT_EQ(At(out, "2.10").Left, 640);
  }
}

// Rows that fill a page go on a new page after the pages their columns
// took; a row begun after the first page repeats the page header on the
// page its columns continue on.
TEST_F(CrossBandsTest, RowsOnALaterPageContinueTheirColumnsOnTheirOwnNextPage) {
  rows.RangeEndCount = 12;
  columns.RangeEndCount = 12;
  Strip(btCrossHeaderBand, "Captions", 0, 100);
  Strip(btCrossDataBand, "Cols", 100, 60, "Columns");
  Band(btPageHeader, 0, 50, "", 0, "PageHead");
  Text(300, 0, 100, "page [PAGE#]");
  Band(btMasterData, 100, 100, "Rows", 0, "Rows");
  Text(0, 100, 90, "row [ROW]");
  Text(100, 100, 60, "[ROW].[COLUMN#]");
  Build();
  const auto out = Output();
  ASSERT_EQ(pages.Count(), 4);
  struct Case {
    AnsiString Text;
    int Page, Left, Top;
  } cases[] = {
      {"1.1", 0, 100, 0},      {"10.10", 0, 640, 900}, {"1.11", 1, 0, 0},   {"10.12", 1, 60, 900},
      {"page 3", 2, 300, 0},   {"11.1", 2, 100, 50},   {"12.10", 2, 640, 150},
      {"page 4", 3, 300, 0},   {"11.11", 3, 0, 50},    {"12.12", 3, 60, 150},
  };
  for (const Case& c : cases) {
    const Printed* p = Find(out, c.Text);
    ASSERT_NE(p, nullptr) << c.Text;
    EXPECT_EQ((std::vector<int>{p->Page, p->Left, p->Top}), (std::vector<int>{c.Page, c.Left, c.Top})) << c.Text;
  }
  // The first page has no header (it lacks OnFirstPage), nor has the page
  // its columns continue on.
  int headers = 0;
  for (const Printed& p : out)
    if (p.Text.rfind("page ", 0) == 0) ++headers;
  EXPECT_EQ(headers, 2);
}

// The column source from the cross data band's "band=source;" pairs; a
// master footer whose source is empty prints as many columns as the
// widest row had.
TEST_F(CrossBandsTest, BandsTakeTheirColumnSourceFromTheCompletePairs) {
  struct Case {
    AnsiString Pairs;
    std::vector<AnsiString> Texts;
  } cases[] = {
      {"rows=Columns;Foot=Empty;", {"1.1", "1.2", "1.3", "2.1", "2.2", "2.3", "f1", "f2", "f3"}},
      {"Rows=Columns;Foot=Empty", {"1.1", "1.2", "1.3", "2.1", "2.2", "2.3"}},
      {"Rows;Foot=Columns;", {}},
  };
  rows.RangeEndCount = 2;
  for (const Case& c : cases) {
    StartAgain();
    Strip(btCrossDataBand, "Cols", 100, 60, c.Pairs);
    Band(btMasterData, 50, 20, "Rows", 0, "Rows");
    Text(100, 50, 60, "[ROW].[COLUMN#]");
    Band(btMasterFooter, 80, 20, "", 0, "Foot");
    Text(100, 80, 60, "f[COLUMN#]");
    Build();
    EXPECT_EQ(c.Texts, Texts()) << c.Pairs;
  }
}

// A stretched row is as tall as its tallest cell in any column.
TEST_F(CrossBandsTest, AStretchedRowMeasuresItsCellsInEveryColumn) {
  rows.RangeEndCount = 2;
  int top2[2] = {0, 0};
  for (const int n : {1, 3}) {
    StartAgain();
    columns.RangeEndCount = n;
    Strip(btCrossDataBand, "Cols", 100, 60, "Columns");
    Band(btMasterData, 0, 20, "Rows", bfStretched, "Rows");
    Text(0, 0, 90, "row [ROW]");
    TvrMemoView* cell = Text(100, 0, 60, "cell");
    cell->Flags |= flStretched;
    // The cell of column k has k lines.
    report.BeforePrint = [&](TStringList& text, TvrView* view) {
      if (view != cell) return;
      Variant col;
      report.BuildContext->GetBuildValue("COLUMN#", col);
      text.Clear();
      for (int k = 0; k < col.AsInteger(); ++k) text.Add("line");
    };
    Build();
    report.BeforePrint = nullptr;
    const Printed* p = Find(Output(), "row 2");
    ASSERT_NE(p, nullptr);
    top2[n == 1 ? 0 : 1] = p->Top;
  }
  EXPECT_GE(top2[0], 20);
  EXPECT_GT(top2[1], top2[0]);  // three lines of the third column
}

// The first of two passes counts the pages the columns take as well.
TEST_F(CrossBandsTest, TwoPassesCountThePagesTheColumnsTake) {
  rows.RangeEndCount = 15;  // nine rows of 100 a page above the footer
  columns.RangeEndCount = 12;
  Strip(btCrossDataBand, "Cols", 100, 60, "Columns");
  Band(btMasterData, 0, 100, "Rows", 0, "Rows");
  Text(100, 0, 60, "[ROW].[COLUMN#]");
  Band(btPageFooter, 900, 50, "", bfOnFirstPage | bfOnLastPage, "PageFoot");
  Text(300, 900, 100, "[PAGE#] of [TOTALPAGES]");
  TvrReportBuild build(report, pages);
  build.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>& owned) {
    return FindDataSet(name, owned);
  };
  build.Pages = [this] {
    TvrBuildPage page;
    page.Layout = layout;
    return std::vector<TvrBuildPage>{page};
  };
  build.DoublePass = true;
  ASSERT_TRUE(build.Prepare());
  std::vector<std::pair<int, AnsiString>> footers;
  for (const Printed& p : Output())
    if (p.Text.find(" of ") != AnsiString::npos) footers.emplace_back(p.Page, p.Text);
  EXPECT_EQ((std::vector<std::pair<int, AnsiString>>{{0, "1 of 4"}, {1, "2 of 4"}, {2, "3 of 4"}, {3, "4 of 4"}}),
            footers);
  const auto out = Output();
  EXPECT_EQ((std::vector<int>{At(out, "9.12").Page, At(out, "10.1").Page, At(out, "15.12").Page}),
            (std::vector<int>{1, 2, 3}));
}

// A cell that merges repeated values merges along its row, one run per
// prepared page, also when the next row goes back to the earlier page.
TEST_F(CrossBandsTest, MergedRepeatedCellsStayOnTheirOwnPage) {
  rows.RangeEndCount = 2;
  columns.RangeEndCount = 12;
  Strip(btCrossDataBand, "Cols", 100, 60, "Columns");
  Band(btMasterData, 0, 20, "Rows", 0, "Rows");
  TvrMemoView* cell = Text(100, 0, 60, "x");
  cell->Flags |= mfSuppress;
  cell->MergeRepValues = true;
  Build();
  std::vector<std::vector<int>> copies;
  for (const Printed& p : Output()) copies.push_back({p.Page, p.Left, p.Top, p.Width});
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 100, 0, 600}, {0, 100, 20, 600}, {1, 0, 0, 120}, {1, 0, 20, 120}}),
            copies);
}

// An object within a cross strip but in no row band is no cell: it prints
// on the page at its own place.
TEST_F(CrossBandsTest, AStripObjectOutsideEveryRowKeepsItsPlace) {
  CrossTab();
  Text(110, 500, 40, "note");
  Build();
  const auto out = Output();
  const Printed* note = Find(out, "note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ((std::vector<int>{note->Left, note->Top}), (std::vector<int>{110, 500}));
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const Printed& p) { return p.Text == "note"; }), 1);
}

}  // namespace
}  // namespace vr
