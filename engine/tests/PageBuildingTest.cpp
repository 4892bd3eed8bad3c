// Page building over small in-memory data sets: bands laid out, the data
// loop with groups and the pending list, page footers, new pages and
// columns. Results are read back from the prepared pages' object streams.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPageBuilder.h"
#include "engine/tests/ObjectTestSupport.h"

namespace vr {
namespace {

using testing::TEngineGuard;

struct Printed {
  int Page, Left, Top;
  AnsiString Text;
};

class PageBuildingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    // The guard may have captured the state from before the engine started.
    Engine().GlobalParser = EngineGlobals().GlobalParser;
    Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
    RegisterMemoView();
    Engine().CurReport = &report;
    Engine().MasterReport = &report;
    Engine().DocMode = dmPrinting;
    report.BindGlobalParser();
    master.RangeEnd = reCount;
    master.RangeEndCount = 3;
    detail.RangeEnd = reCount;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      // Like a table cursor, a data set at its end stays on its last record.
      if (name == "ROW") v = Variant(std::min(master.RecNo, master.RangeEndCount - 1) + 1);
      else if (name == "DROW") v = Variant(detail.RecNo + 1);
      else if (name == "GRP") v = Variant(groupOf ? groupOf(master.RecNo) : 0);
      else if (name == "VAL") v = values.empty() ? Variant() : values[static_cast<size_t>(std::min<int>(master.RecNo, static_cast<int>(values.size()) - 1))];
    };
    layout.Objects = &objects;
    layout.Paper.PrnInfo.PageWidth = 700;
    layout.Paper.PrnInfo.PageHeight = 1000;
    layout.Left = 0;
    layout.Top = 0;
    layout.Right = 700;
    layout.Bottom = 1000;
    state.Master = &report;
  }
  void TearDown() override {
    report.BuildContext = nullptr;
    report.OnGetValue = nullptr;
  }

  TvrView* Band(int type, int top, int height, uint16_t flags = 0, const AnsiString& source = "") {
    auto v = std::make_unique<TvrView>();
    v->ObjectType = gtBand;
    v->FrameTyp = static_cast<uint16_t>(type);
    v->SetBounds(0, top, 700, height);
    v->Flags = flags;
    v->FormatText = source;
    v->Name = "Band" + IntToStr(static_cast<int>(owned.size()));
    objects.Add(v.get());
    owned.push_back(std::move(v));
    return owned.back().get();
  }
  TvrMemoView* Text(int left, int top, const AnsiString& text, int height = 18) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, 150, height);
    m->Memo.Add(text);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    objects.Add(m.get());
    auto* raw = m.get();
    owned.push_back(std::move(m));
    return raw;
  }

  // Builds the page once.
  void Build(bool printIfEmpty = true) {
    TvrPageBuilder page(report, pages, state, layout);
    page.PrintIfEmpty = printIfEmpty;
    page.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>&) -> TvrDataset* {
      if (SameText(name, "Master")) return &master;
      if (SameText(name, "Detail")) return &detail;
      return nullptr;
    };
    page.InitBands();
    page.PrepareAggregates();
    page.FormPage();
  }

  std::vector<Printed> Output() {
    std::vector<Printed> out;
    for (int p = 0; p < pages.Count(); ++p) {
      pages.Pages(p).Page.reset();
      pages.BuildPage(p);
      for (auto& v : pages.Pages(p).Page->Objects) out.push_back({p, v->Left, v->Top, v->Memo.Text()});
    }
    for (auto& o : out)
      while (!o.Text.empty() && (o.Text.back() == '\n' || o.Text.back() == '\r')) o.Text.pop_back();
    return out;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> t;
    for (const Printed& p : Output()) t.push_back(p.Text);
    return t;
  }

  TEngineGuard guard;
  testing::TTestReport report{nullptr};
  TReportObjectList objects;
  std::vector<std::unique_ptr<TvrView>> owned;
  TvrPageLayout layout;
  TvrBuildState state;
  TvrEMFPages pages;
  TvrUserDataset master{nullptr}, detail{nullptr};
  std::function<int(int)> groupOf;
  std::vector<Variant> values;
};

TEST_F(PageBuildingTest, AMasterBandPrintsOncePerRecordBelowTheHeaders) {
  Band(rbPageHeader, 0, 30, bnOnFirstPage);
  Text(10, 5, "Header");
  Band(rbMasterData, 50, 20, 0, "Master");
  Text(10, 52, "row [ROW]");
  Build();
  const auto out = Output();
  ASSERT_EQ(pages.Count(), 1);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].Text, "Header");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[static_cast<size_t>(i + 1)].Text, "row " + IntToStr(i + 1));
    EXPECT_EQ(out[static_cast<size_t>(i + 1)].Top, 30 + 20 * i + 2);
  }
}

TEST_F(PageBuildingTest, BandEventsSurroundEachPrint) {
  Band(rbTitle, 0, 20);
  Band(rbMasterData, 40, 20, 0, "Master");
  std::vector<std::pair<char, int>> events;
  report.OnBeginBand = [&](TvrBand* b) { events.emplace_back('b', b->Typ); };
  report.OnEndBand = [&](TvrBand* b) { events.emplace_back('e', b->Typ); };
  Build();
  report.OnBeginBand = nullptr;
  report.OnEndBand = nullptr;
  const std::vector<std::pair<char, int>> expected{{'b', rbTitle},      {'e', rbTitle},      {'b', rbMasterData},
                                                   {'e', rbMasterData}, {'b', rbMasterData}, {'e', rbMasterData},
                                                   {'b', rbMasterData}, {'e', rbMasterData}};
  EXPECT_EQ(expected, events);
}

TEST_F(PageBuildingTest, WithoutPrintIfEmptyAnEmptyReportMakesNoPage) {
  master.RangeEndCount = 0;
  Band(rbTitle, 0, 20);
  Text(0, 0, "Title");
  Band(rbMasterData, 40, 20, 0, "Master");
  Text(0, 40, "row [ROW]");
  Band(rbSummary, 80, 20);
  Text(0, 80, "Summary");
  Build(false);
  EXPECT_EQ(pages.Count(), 0);
}

TEST_F(PageBuildingTest, WithPrintIfEmptyAnEmptyReportStillGetsItsTitleAndSummary) {
  master.RangeEndCount = 0;
  Band(rbTitle, 0, 20);
  Text(0, 0, "Title");
  Band(rbMasterData, 40, 20, 0, "Master");
  Text(0, 40, "row [ROW]");
  Band(rbSummary, 80, 20);
  Text(0, 80, "Summary");
  Build(true);
  EXPECT_EQ((std::vector<AnsiString>{"Title", "Summary"}), Texts());
}

TEST_F(PageBuildingTest, AGroupBreakingOnEveryRecordPrintsHeaderDataFooterWithTheFooterOnTheOldRecord) {
  groupOf = [](int rec) { return rec * 10; };
  TvrView* gh = Band(rbGroupHeader, 20, 20, 0, "[GRP]");
  gh->FormatText = "GRP";
  Text(0, 20, "head [GRP]");
  Band(rbMasterData, 50, 20, 0, "Master");
  Text(0, 50, "row [ROW]");
  Band(rbGroupFooter, 80, 20);
  Text(0, 80, "foot [ROW]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"head 0", "row 1", "foot 1", "head 10", "row 2", "foot 2", "head 20",
                                     "row 3", "foot 3"}),
            Texts());
}

TEST_F(PageBuildingTest, AGroupKeepsItsRecordsTogether) {
  groupOf = [](int rec) { return rec < 2 ? 1 : 2; };
  TvrView* gh = Band(rbGroupHeader, 20, 20);
  gh->FormatText = "GRP";
  Text(0, 20, "head [GRP]");
  Band(rbMasterData, 50, 20, 0, "Master");
  Text(0, 50, "row [ROW]");
  Band(rbGroupFooter, 80, 20);
  Text(0, 80, "foot [GRP]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"head 1", "row 1", "row 2", "foot 1", "head 2", "row 3", "foot 2"}), Texts());
}

// 40 records of 100 pixels on pages of 1000 less a 50-pixel footer.
TEST_F(PageBuildingTest, PageFootersFollowTheirFirstAndLastPageFlags) {
  struct Case {
    uint16_t Flags;
    std::vector<int> PagesWithFooter;
  } cases[] = {
      {bnOnFirstPage | bnOnLastPage, {0, 1, 2, 3, 4}},
      {bnOnLastPage, {1, 2, 3, 4}},
      {bnOnFirstPage, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    objects.Clear();
    owned.clear();
    pages.Clear();
    state = TvrBuildState{};
    state.Master = &report;
    master.RangeEndCount = 40;
    Band(rbMasterData, 0, 100, 0, "Master");
    Text(0, 0, "row [ROW]");
    Band(rbPageFooter, 900, 50, c.Flags);
    Text(0, 900, "page [PAGE#]");
    Build();
    ASSERT_EQ(pages.Count(), 5);  // 9 records a page
    std::vector<int> withFooter;
    for (const Printed& p : Output()) {
      if (p.Text.rfind("page ", 0) == 0) {
        withFooter.push_back(p.Page);
        EXPECT_EQ(p.Text, "page " + IntToStr(p.Page + 1));
        EXPECT_EQ(p.Top, 950);  // at the page's bottom limit
      } else {
        EXPECT_LT(p.Top + 100, 951);
      }
    }
    EXPECT_EQ(c.PagesWithFooter, withFooter) << c.Flags;
  }
}

TEST_F(PageBuildingTest, RecordsThatDoNotFitContinueInTheNextColumn) {
  layout.Columns = 2;
  layout.ColumnGap = 20;
  master.RangeEndCount = 12;
  Band(rbColumnHeader, 0, 40);
  Text(0, 0, "col");
  Band(rbMasterData, 50, 100, 0, "Master");
  Text(5, 50, "row [ROW]");
  Build();
  const auto out = Output();
  ASSERT_EQ(pages.Count(), 1);
  // 9 records fill the first column below its header, 3 the second.
  int inSecond = 0;
  for (const Printed& p : out) {
    if (p.Text == "row 10") {
      EXPECT_EQ(p.Left, 5 + 340 + 20);  // column width (700 - 20) / 2
      EXPECT_EQ(p.Top, 40);
    }
    if (p.Left > 300) ++inSecond;
  }
  EXPECT_EQ(inSecond, 4);  // its header and three records
}

TEST_F(PageBuildingTest, AMasterWithoutDetailRecordsIsHiddenUnlessPrintIfSubsetEmpty) {
  master.RangeEndCount = 2;
  detail.OnFirst = [this](TObject*) { detail.RangeEndCount = master.RecNo == 0 ? 0 : 2; };
  for (const bool subsetEmpty : {false, true}) {
    objects.Clear();
    owned.clear();
    pages.Clear();
    state = TvrBuildState{};
    state.Master = &report;
    Band(rbMasterData, 0, 20, subsetEmpty ? bnPrintIfSubsetEmpty : 0, "Master");
    Text(0, 0, "master [ROW]");
    Band(rbDetailData, 30, 20, 0, "Detail");
    Text(20, 30, "detail [DROW]");
    Build();
    if (subsetEmpty)
      EXPECT_EQ((std::vector<AnsiString>{"master 1", "master 2", "detail 1", "detail 2"}), Texts());
    else
      EXPECT_EQ((std::vector<AnsiString>{"master 2", "detail 1", "detail 2"}), Texts());
  }
}

TEST_F(PageBuildingTest, AnObjectStraddlingTheBandBottomBelongsToTheBand) {
  Band(rbMasterData, 100, 20, 0, "Master");
  Text(0, 110, "tall [ROW]", 60);  // top inside, bottom 50 pixels below
  Build();
  const auto out = Output();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].Text, "tall 3");
  EXPECT_EQ(out[2].Top, 2 * 20 + 10);
}

TEST_F(PageBuildingTest, ObjectsInNoBandAppearOnEveryPage) {
  master.RangeEndCount = 25;
  Band(rbMasterData, 0, 100, 0, "Master");
  Text(0, 0, "row [ROW]");
  Text(500, 990, "stamp", 5);
  Build();
  int stamps = 0;
  for (const Printed& p : Output())
    if (p.Text == "stamp") {
      ++stamps;
      EXPECT_EQ(p.Top, 990);
    }
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ(stamps, 3);
}

TEST_F(PageBuildingTest, FootersShowTheAggregatesOfTheirGroupAndStartAgainAfterIt) {
  master.RangeEndCount = 8;
  groupOf = [](int rec) { return rec / 4; };
  values = {Variant(2), Variant(4), Variant(6), Variant::Null(), Variant(10), Variant(-3), Variant(5), Variant(7)};
  TvrView* gh = Band(rbGroupHeader, 0, 20);
  gh->FormatText = "GRP";
  Band(rbMasterData, 30, 20, 0, "Master");
  Band(rbGroupFooter, 60, 20);
  Text(0, 60, "[SUM([VAL])] [AVG([VAL])] [MIN([VAL])] [MAX([VAL])] [COUNT()]");
  Band(rbSummary, 90, 20);
  Text(0, 90, "[SUM([VAL])] [COUNT()]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"12 3 0 6 4", "19 4.75 -3 10 4", "31 8"}), Texts());
}

TEST_F(PageBuildingTest, ABandObjectOfThreeColumnsPrintsItsRecordsSideBySide) {
  master.RangeEndCount = 4;
  for (const int newColumnAfter : {1, 2}) {
    objects.Clear();
    owned.clear();
    pages.Clear();
    state = TvrBuildState{};
    state.Master = &report;
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(rbMasterData);
    band->SetBounds(0, 0, 200, 20);
    band->FormatText = "Master";
    band->Columns = 3;
    band->ColumnWidth = 200;
    band->ColumnGap = 10;
    band->NewColumnAfter = newColumnAfter;
    objects.Add(band.get());
    owned.push_back(std::move(band));
    Text(5, 0, "row [ROW]");
    Band(rbSummary, 40, 20);
    Text(0, 40, "end");
    Build();
    std::vector<std::pair<int, int>> places;
    for (const Printed& p : Output()) places.emplace_back(p.Left, p.Top);
    if (newColumnAfter == 1)
      EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 0}, {215, 0}, {425, 0}, {5, 20}, {0, 40}}), places);
    else  // printed in one column
      EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 0}, {5, 20}, {5, 40}, {5, 60}, {0, 80}}), places);
  }
}

TEST_F(PageBuildingTest, AStretchedBandGrowsWithItsText) {
  master.RangeEndCount = 2;
  Band(rbMasterData, 0, 20, bnStretched, "Master");
  TvrMemoView* m = Text(0, 0, "line 1", 18);
  m->Memo.Add("line 2");
  m->Memo.Add("line 3");
  m->Flags |= flStretched;
  Build();
  const auto out = Output();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_GT(out[1].Top, 40);  // the first record took more than the band's 20 pixels
}

// A band allowed to split, taller than the page: what fits goes on each
// page, the rest on the following ones, and the build ends.
TEST_F(PageBuildingTest, ABreakedBandTallerThanAPageContinuesOnTheNextPages) {
  master.RangeEndCount = 1;
  Band(rbMasterData, 0, 3000, bnBreaked, "Master");
  for (int top : {0, 900, 1500, 2900}) Text(0, top, "at " + IntToStr(top), 50);
  Build();
  const auto out = Output();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_GE(pages.Count(), 3);
  for (const Printed& p : out) EXPECT_LE(p.Top + 50, 1000) << p.Text;
  EXPECT_EQ(out[0].Page, 0);
  EXPECT_GT(out[3].Page, out[1].Page);
}

TEST_F(PageBuildingTest, AChildBandPrintsAfterItsBandAndHookViewsSeeEveryText) {
  struct THook : TvrMemoView {
    std::vector<AnsiString>* Seen = nullptr;
    void HookView() override { Seen->push_back(Engine().CurView->Memo.Text()); }
  };
  master.RangeEndCount = 2;
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(rbMasterData);
  band->SetBounds(0, 0, 600, 20);
  band->FormatText = "Master";
  band->ChildBand = "Notes";
  objects.Add(band.get());
  owned.push_back(std::move(band));
  Text(0, 0, "row [ROW]");
  TvrView* child = Band(rbChild, 100, 20);
  child->Name = "Notes";
  Text(0, 100, "note [ROW]");
  std::vector<AnsiString> seen;
  auto hook = std::make_unique<THook>();
  hook->Seen = &seen;
  hook->Flags |= mfHookList;
  hook->SetBounds(0, 900, 10, 10);
  objects.Add(hook.get());
  owned.push_back(std::move(hook));
  Build();
  EngineGlobals().HookViewList.clear();
  std::vector<AnsiString> texts;
  for (const Printed& p : Output())
    if (p.Top < 900) texts.push_back(p.Text);
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "note 1", "row 2", "note 2"}), texts);
  EXPECT_EQ(seen.size(), 5u);  // four texts and the hook object itself in the free band
}

// Deeply nested groups: more pending bands than a fixed list could hold.
TEST_F(PageBuildingTest, ThePendingListGrowsWithTheGroups) {
  layout.Bottom = 100000;
  master.RangeEndCount = 2;
  groupOf = [](int rec) { return rec; };
  constexpr int kGroups = 130;
  for (int g = 0; g < kGroups; ++g) {
    TvrView* gh = Band(rbGroupHeader, g * 2, 1);
    gh->FormatText = "GRP";
  }
  Band(rbMasterData, kGroups * 2 + 10, 20, 0, "Master");
  Text(0, kGroups * 2 + 10, "row [ROW]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2"}), Texts());
}

}  // namespace
}  // namespace vr
