// Sub-reports in the report build: a band's sub-report object prints the
// bands of another report page at its place, continues over new pages, and
// follows the report's drill-down states. Results are read back from the
// prepared pages' object streams.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/TvrBandView.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/BuildTestSupport.h"

namespace vr {
namespace {

struct Printed {
  int Page, Left, Top;
  AnsiString Text;
  bool operator==(const Printed& o) const {
    return Page == o.Page && Left == o.Left && Top == o.Top && Text == o.Text;
  }
};

std::ostream& operator<<(std::ostream& os, const Printed& p) {
  return os << "{" << p.Page << ", " << p.Left << ", " << p.Top << ", \"" << p.Text << "\"}";
}

class SubReportTest : public ::testing::Test, protected testing::TTemplatePages {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    master.RangeEnd = reCount;
    master.RangeEndCount = 2;
    detail.RangeEnd = reCount;
    detail.RangeEndCount = 3;
    lines.RangeEnd = reCount;
    lines.RangeEndCount = 60;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "ROW") v = Variant(master.RecNo + 1);
      else if (name == "DROW") v = Variant(detail.RecNo + 1);
      else if (name == "LROW") v = Variant(lines.RecNo + 1);
      else if (name == "TICK") {
        ticks.push_back(detail.RecNo + 1);
        v = Variant(0);
      } else if (name == "LTICK") {
        ticks.push_back(lines.RecNo + 1);
        v = Variant(0);
      }
    };
    build.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>&) -> TvrDataset* {
      if (SameText(name, "Master")) return &master;
      if (SameText(name, "Detail")) return &detail;
      if (SameText(name, "Lines")) return &lines;
      return nullptr;
    };
    build.Pages = [this] { return BuildPages(); };
  }
  void TearDown() override { report.OnGetValue = nullptr; }

  TvrView* Text(int left, int top, const AnsiString& text) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, 150, 18);
    m->Memo.Add(text);
    return Add(std::move(m));
  }
  TvrView* SubReport(int left, int top, int subPage, const AnsiString& name = "Sub1") {
    auto s = std::make_unique<TvrSubReportView>();
    s->SetBounds(left, top, 300, 20);
    s->SubPage = subPage;
    s->Name = name;
    return Add(std::move(s));
  }
  // A new page with a master band holding a sub-report of page 1 at
  // (100, 20).
  void MasterPage() {
    NewPage();
    Band(btMasterData, 0, 40, "Master");
    Text(0, 0, "master [ROW]");
    SubReport(100, 20, 1);
  }
  // A new page listing detail rows of the given height; returns the band.
  TvrView* DetailPage(int rowHeight = 20) {
    NewPage();
    TvrView* rows = Band(btMasterData, 0, rowHeight, "Detail");
    Text(10, 0, "detail [DROW]");
    return rows;
  }
  // The usual pair: a master band holding a sub-report at (100, 20), and
  // the sub-report's page listing detail rows of 20 pixels.
  void MasterWithDetailSubReport() {
    MasterPage();
    DetailPage();
  }

  std::vector<Printed> Output() {
    std::vector<Printed> out;
    testing::VisitPrintedObjects(pages, [&](int p, TvrView& v) {
      out.push_back({p, v.Left, v.Top, testing::PrintedText(v)});
    });
    return out;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> t;
    for (const Printed& p : Output()) t.push_back(p.Text);
    return t;
  }

  testing::TEngineGuard guard;
  testing::TTestReport report{nullptr};
  TvrEMFPages pages;
  TvrReportBuild build{report, pages};
  TvrUserDataset master{nullptr}, detail{nullptr}, lines{nullptr};
  std::vector<int> ticks;
};

// 1, 2, ... n: the record numbers of n rows, in order.
std::vector<int> RowNumbers(int n) {
  std::vector<int> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) rows[static_cast<size_t>(i)] = i + 1;
  return rows;
}

// Each master record lists its detail rows where the sub-report object is;
// the next record starts below the lowest row. The text placed after the
// sub-report object in reading order is not printed.
TEST_F(SubReportTest, TheSubReportPrintsAtItsObjectAndTheNextRecordFollowsBelowIt) {
  MasterWithDetailSubReport();
  Text(400, 30, "after the sub-report");  // in the master band, below the object's top
  ASSERT_TRUE(build.Prepare());
  ASSERT_EQ(pages.Count(), 1);
  const std::vector<Printed> expected{
      {0, 0, 0, "master 1"},      {0, 110, 20, "detail 1"},  {0, 110, 40, "detail 2"},  {0, 110, 60, "detail 3"},
      {0, 0, 80, "master 2"},     {0, 110, 100, "detail 1"}, {0, 110, 120, "detail 2"}, {0, 110, 140, "detail 3"},
  };
  EXPECT_EQ(expected, Output());
}

// A sub-report shorter than its band: the band's own height counts.
TEST_F(SubReportTest, ABandTallerThanItsSubReportKeepsItsHeight) {
  detail.RangeEndCount = 1;
  MasterWithDetailSubReport();
  ASSERT_TRUE(build.Prepare());
  const auto out = Output();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[2].Text, "master 2");
  EXPECT_EQ(out[2].Top, 40);
}

// 60 rows from y 20 on pages of 1000 pixels: rows 1 to 49 on the first page,
// the rest below the page header of the next one. Every row's script ran
// once, the row that did not fit included.
TEST_F(SubReportTest, ASubReportPastThePageBottomContinuesOnANewPage) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 60;
  NewPage();
  Band(btPageHeader, 0, 30);
  Text(0, 0, "header [PAGE#]");
  Band(btMasterData, 40, 40, "Master");
  Text(0, 40, "master [ROW]");
  SubReport(100, 60, 1);
  Band(btReportSummary, 100, 20);
  Text(0, 100, "summary");
  DetailPage()->Script.Add("begin x := TICK end");
  ASSERT_TRUE(build.Prepare());
  ASSERT_EQ(pages.Count(), 2);
  EXPECT_EQ(RowNumbers(60), ticks);
  const auto out = Output();
  std::vector<Printed> details;
  for (const Printed& p : out)
    if (p.Text.rfind("detail ", 0) == 0) details.push_back(p);
  ASSERT_EQ(details.size(), 60u);
  EXPECT_EQ(details[0], (Printed{0, 110, 20, "detail 1"}));
  EXPECT_EQ(details[48], (Printed{0, 110, 980, "detail 49"}));
  EXPECT_EQ(details[49], (Printed{1, 110, 30, "detail 50"}));
  EXPECT_EQ(details[59], (Printed{1, 110, 230, "detail 60"}));
  EXPECT_EQ(out.back(), (Printed{1, 0, 250, "summary"}));
  const auto texts = Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), AnsiString("header 2")), 1);
}

// Footers on both pages sum their own rows: the sub-report's footer after
// each master record's rows, the main page's summary over the masters.
TEST_F(SubReportTest, FootersOfTheSubReportAndOfItsParentShowTheirOwnAggregates) {
  MasterPage();
  Band(btReportSummary, 100, 20);
  Text(0, 100, "total [SUM([ROW])]");
  DetailPage();
  Band(btMasterFooter, 50, 20);
  Text(10, 50, "sum [SUM([DROW])]");
  ASSERT_TRUE(build.Prepare());
  EXPECT_EQ((std::vector<AnsiString>{"master 1", "detail 1", "detail 2", "detail 3", "sum 6", "master 2", "detail 1",
                                     "detail 2", "detail 3", "sum 6", "total 3"}),
            Texts());
}

// The counting pass of a two-pass build runs the sub-reports too, so the
// page total is known on the first page.
TEST_F(SubReportTest, TwoPassesCountThePagesThatASubReportAdds) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 60;
  MasterPage();
  TvrView* footer = Band(btPageFooter, 900, 50);
  footer->Flags = bfOnFirstPage | bfOnLastPage;
  Text(0, 900, "page [PAGE#] of [TOTALPAGES]");
  DetailPage();
  build.DoublePass = true;
  ASSERT_TRUE(build.Prepare());
  std::vector<Printed> footers;
  for (const Printed& p : Output())
    if (p.Text.rfind("page ", 0) == 0) footers.push_back(p);
  EXPECT_EQ((std::vector<Printed>{{0, 0, 950, "page 1 of 2"}, {1, 0, 950, "page 2 of 2"}}), footers);
}

// A sub-report inside a sub-report: the inner one runs past the page
// bottom, so the outer one waits on its band and both go on after the new
// page; the outer one's next row follows below the inner one's last line.
TEST_F(SubReportTest, ANestedSubReportContinuesOnTheNextPageWithItsOuterOne) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 2;
  MasterPage();
  Band(btReportSummary, 100, 20);
  Text(0, 100, "summary");
  DetailPage();
  SubReport(200, 0, 2, "Inner");
  NewPage();
  TvrView* rows = Band(btMasterData, 0, 20, "Lines");
  rows->Script.Add("begin x := LTICK end");
  Text(10, 0, "line [LROW]");
  ASSERT_TRUE(build.Prepare());
  ASSERT_EQ(pages.Count(), 3);
  const std::vector<int> once = RowNumbers(60);
  std::vector<int> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(twice, ticks);
  const auto out = Output();
  auto find = [&out](const AnsiString& text, int nth) {
    for (const Printed& p : out)
      if (p.Text == text && nth-- == 0) return p;
    return Printed{-1, 0, 0, text};
  };
  const std::vector<Printed> expected{
      {0, 0, 0, "master 1"},     {0, 110, 20, "detail 1"},  {0, 310, 20, "line 1"},    {0, 310, 980, "line 49"},
      {1, 310, 0, "line 50"},    {1, 310, 200, "line 60"},  {1, 110, 220, "detail 2"}, {1, 310, 220, "line 1"},
      {1, 310, 980, "line 39"},  {2, 310, 0, "line 40"},    {2, 310, 400, "line 60"},  {2, 0, 420, "summary"},
  };
  const std::vector<Printed> found{
      find("master 1", 0), find("detail 1", 0), find("line 1", 0),  find("line 49", 0),
      find("line 50", 0),  find("line 60", 0),  find("detail 2", 0), find("line 1", 1),
      find("line 39", 1),  find("line 40", 1),  find("line 60", 1),  find("summary", 0),
  };
  EXPECT_EQ(expected, found);
  EXPECT_EQ(out.size(), 1u + 2u + 120u + 1u);  // master, details, lines, summary
}

// The drill-down states hide the sub-report of the first record only.
TEST_F(SubReportTest, ADrillDownStateHidesTheSubReportOfItsRow) {
  detail.RangeEndCount = 2;
  MasterWithDetailSubReport();
  report.DrillDownStates.Register(TvrDrillDownKey{true, "SUB1", 1}, false);
  report.DrillDownStates.Register(TvrDrillDownKey{true, "sub1", 2}, true);
  ASSERT_TRUE(build.Prepare());
  const std::vector<Printed> expected{
      {0, 0, 0, "master 1"},
      {0, 0, 40, "master 2"},
      {0, 110, 60, "detail 1"},
      {0, 110, 80, "detail 2"},
  };
  EXPECT_EQ(expected, Output());
}

// The sub-report's page is not built by itself, and in its object's place
// only its data bands print (not its title or page header).
TEST_F(SubReportTest, ASubReportPageIsBuiltOnlyWhereItsObjectIs) {
  detail.RangeEndCount = 1;
  MasterWithDetailSubReport();
  Band(btReportTitle, 100, 20);
  Text(0, 100, "sub title");
  Band(btPageHeader, 200, 20);
  Text(0, 200, "sub header");
  ASSERT_TRUE(build.Prepare());
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_EQ((std::vector<AnsiString>{"master 1", "detail 1", "master 2", "detail 1"}), Texts());
}

// A band that may split prints its objects one by one: the sub-report
// object itself never goes on a prepared page.
TEST_F(SubReportTest, TheSubReportObjectIsNeverPrintedAsAnObject) {
  master.RangeEndCount = 1;
  MasterWithDetailSubReport();
  lists[0][0]->Flags = bfBreaked;
  ASSERT_TRUE(build.Prepare());
  ASSERT_GT(pages.Count(), 0);
  Output();
  for (int p = 0; p < pages.Count(); ++p)
    for (auto& v : pages.Pages(p).Page->Objects) EXPECT_NE(v->ObjectType, gtSubReport);
}

// In a build of several reports a sub-report's page index counts within
// its own report.
TEST_F(SubReportTest, ASubReportNamesAPageOfItsOwnReport) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 1;
  testing::TTestReport first{nullptr}, second{nullptr};
  first.OnGetValue = second.OnGetValue = report.OnGetValue;
  NewPage();
  Band(btReportTitle, 0, 20);
  Text(0, 0, "first title");
  NewPage();
  Band(btMasterData, 0, 20, "Detail");
  Text(0, 0, "first detail [DROW]");
  MasterWithDetailSubReport();
  const auto pagesOf = build.Pages;
  build.Pages = [&] {
    std::vector<TvrBuildPage> out = pagesOf();
    for (size_t i = 0; i < out.size(); ++i) out[i].Owner = i < 2 ? &first : &second;
    return out;
  };
  ASSERT_TRUE(build.Prepare());
  EXPECT_EQ((std::vector<AnsiString>{"first title", "first detail 1", "master 1", "detail 1"}), Texts());
}

// A sub-report object naming its own page, a page that is already being
// replayed, or no page at all is skipped: the build ends.
TEST_F(SubReportTest, SubReportsThatWouldBuildAPageInsideItselfAreSkipped) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 1;
  MasterPage();
  NewPage();  // shows page 2, which shows this page again
  Band(btMasterData, 0, 20, "Detail");
  Text(10, 0, "level 1");
  SubReport(300, 0, 2, "Sub2");
  NewPage();
  Band(btMasterData, 100, 20, "Detail");
  Text(10, 100, "level 2");
  SubReport(300, 100, 1, "Back");
  SubReport(400, 100, 2, "Self");
  SubReport(500, 100, 7, "Missing");
  ASSERT_TRUE(build.Prepare());
  const std::vector<Printed> expected{
      {0, 0, 0, "master 1"},
      {0, 110, 20, "level 1"},
      {0, 410, 20, "level 2"},
  };
  EXPECT_EQ(expected, Output());
}

// A page header's sub-report that runs past the page bottom continues below
// the next page's header; that copy of the header does not start the
// sub-report again.
TEST_F(SubReportTest, APageHeadersSubReportContinuesBelowTheNextHeader) {
  detail.RangeEndCount = 60;
  NewPage();
  TvrView* header = Band(btPageHeader, 0, 40);
  header->Flags = bfOnFirstPage;
  Text(0, 0, "head");
  SubReport(100, 20, 1);
  DetailPage();
  ASSERT_TRUE(build.Prepare());
  ASSERT_EQ(pages.Count(), 2);
  std::vector<Printed> expected{{0, 0, 0, "head"}};
  for (int i = 1; i <= 49; ++i) expected.push_back({0, 110, 20 * i, "detail " + IntToStr(i)});
  expected.push_back({1, 0, 0, "head"});
  for (int i = 50; i <= 60; ++i) expected.push_back({1, 110, 40 + 20 * (i - 50), "detail " + IntToStr(i)});
  EXPECT_EQ(expected, Output());
}

// A sub-report row taller than a whole page prints at the top of a new page
// (cut at its bottom) rather than asking for new pages without end.
TEST_F(SubReportTest, ASubReportBandTallerThanAPageEndsTheBuild) {
  master.RangeEndCount = 1;
  detail.RangeEndCount = 2;
  MasterPage();
  DetailPage(1200);
  int started = 0;  // a build that would not end is stopped
  build.OnBeginPage = [&](int) {
    if (++started > 10) report.Terminated = true;
  };
  ASSERT_TRUE(build.Prepare());
  const std::vector<Printed> expected{
      {0, 0, 0, "master 1"},
      {1, 110, 0, "detail 1"},
      {2, 110, 0, "detail 2"},
  };
  EXPECT_EQ(expected, Output());
}

}  // namespace
}  // namespace vr
