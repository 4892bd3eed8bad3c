// Page building over small in-memory data sets: bands laid out, the data
// loop with groups and the pending list, page footers, new pages and
// columns. Results are read back from the prepared pages' object streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrPictureView.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/BuildTestSupport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

using testing::TEngineGuard;

struct Printed {
  int Page, Left, Top;
  AnsiString Text;
  int Height = 0;
};

class PageBuildingTest : public ::testing::Test, protected testing::TTemplatePages {
 protected:
  void SetUp() override {
    // The guard may have captured the state from before the engine started.
    testing::StartPageBuild(report);
    master.RangeEnd = reCount;
    master.RangeEndCount = 3;
    detail.RangeEnd = reCount;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      // Like a table cursor, a data set at its end stays on its last record.
      if (name == "ROW") v = Variant(std::min(master.RecNo, master.RangeEndCount - 1) + 1);
      else if (name == "DROW") v = Variant(detail.RecNo + 1);
      else if (name == "GRP") v = Variant(groupOf ? groupOf(master.RecNo) : 0);
      else if (name == "BOOM") throw Exception("no such value");
      else if (name == "VAL") v = values.empty() ? Variant() : values[static_cast<size_t>(std::min<int>(master.RecNo, static_cast<int>(values.size()) - 1))];
    };
    NewPage();
    layout = Layout(0);
    state.Master = &report;
  }
  void TearDown() override {
    report.BuildContext = nullptr;
    report.OnGetValue = nullptr;
  }

  TvrMemoView* Text(int left, int top, const AnsiString& text, int height = 18) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, 150, height);
    m->Memo.Add(text);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    return static_cast<TvrMemoView*>(Add(std::move(m)));
  }

  // A master-data band at the top of the page, 200 pixels wide and 20
  // tall, printing its records in columns of 200 with gaps of 10.
  void ColumnBand(int columns, int newColumnAfter = 1) {
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(btMasterData);
    band->SetBounds(0, 0, 200, 20);
    band->FormatText = "Master";
    band->Columns = columns;
    band->ColumnWidth = 200;
    band->ColumnGap = 10;
    band->NewColumnAfter = newColumnAfter;
    Add(std::move(band));
  }

  // A title, a master band over no records and a summary, each with a text.
  void EmptyReportWithTitleAndSummary() {
    master.RangeEndCount = 0;
    Band(btReportTitle, 0, 20);
    Text(0, 0, "Title");
    Band(btMasterData, 40, 20, "Master");
    Text(0, 40, "row [ROW]");
    Band(btReportSummary, 80, 20);
    Text(0, 80, "Summary");
  }

  // Forgets the template and the pages of the case before, for the next
  // case of a table.
  void StartAgain() {
    ClearPages();
    pages.Clear();
    state = TvrBuildState{};
    state.Master = &report;
  }

  // Builds the page once.
  void Build(bool printIfEmpty = true, const std::function<void(TvrPageBuilder&)>& beforeForm = nullptr) {
    TvrPageBuilder page(report, pages, state, layout);
    page.PrintIfEmpty = printIfEmpty;
    page.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>&) -> TvrDataset* {
      if (SameText(name, "Master")) return &master;
      if (SameText(name, "Detail")) return &detail;
      return nullptr;
    };
    page.InitBands();
    page.PrepareAggregates();
    if (beforeForm) beforeForm(page);
    page.FormPage();
  }

  std::vector<Printed> Output() {
    std::vector<Printed> out;
    testing::VisitPrintedObjects(pages, [&](int p, TvrView& v) {
      out.push_back({p, v.Left, v.Top, testing::PrintedText(v), v.Height});
    });
    return out;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> t;
    for (const Printed& p : Output()) t.push_back(p.Text);
    return t;
  }

  TEngineGuard guard;
  testing::TTestReport report{nullptr};
  TvrPageLayout layout;
  TvrBuildState state;
  TvrEMFPages pages;
  TvrUserDataset master{nullptr}, detail{nullptr};
  std::function<int(int)> groupOf;
  std::vector<Variant> values;
};

TEST_F(PageBuildingTest, AMasterBandPrintsOncePerRecordBelowTheHeaders) {
  Band(btPageHeader, 0, 30, "", bfOnFirstPage);
  Text(10, 5, "Header");
  Band(btMasterData, 50, 20, "Master");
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
  Band(btReportTitle, 0, 20);
  Band(btMasterData, 40, 20, "Master");
  std::vector<std::pair<char, int>> events;
  report.OnBeginBand = [&](TvrBand* b) { events.emplace_back('b', b->Typ); };
  report.OnEndBand = [&](TvrBand* b) { events.emplace_back('e', b->Typ); };
  Build();
  report.OnBeginBand = nullptr;
  report.OnEndBand = nullptr;
  const std::vector<std::pair<char, int>> expected{{'b', btReportTitle},      {'e', btReportTitle},      {'b', btMasterData},
                                                   {'e', btMasterData}, {'b', btMasterData}, {'e', btMasterData},
                                                   {'b', btMasterData}, {'e', btMasterData}};
  EXPECT_EQ(expected, events);
}

TEST_F(PageBuildingTest, WithoutPrintIfEmptyAnEmptyReportMakesNoPage) {
  EmptyReportWithTitleAndSummary();
  Build(false);
  EXPECT_EQ(pages.Count(), 0);
}

TEST_F(PageBuildingTest, WithPrintIfEmptyAnEmptyReportStillGetsItsTitleAndSummary) {
  EmptyReportWithTitleAndSummary();
  Build(true);
  EXPECT_EQ((std::vector<AnsiString>{"Title", "Summary"}), Texts());
}

// A group header with its condition, the data band and the group footer.
// A group breaking on every record prints header, data, footer each time,
// the footer still on the old record; a group over several records keeps
// them together.
TEST_F(PageBuildingTest, AGroupPrintsHeaderDataFooterAndKeepsItsRecordsTogether) {
  struct Case {
    const char* Name;
    std::function<int(int)> GroupOf;
    const char* HeaderSource;
    const char* FooterText;
    std::vector<AnsiString> Expected;
  } cases[] = {
      {"breaking on every record", [](int rec) { return rec * 10; }, "[GRP]", "foot [ROW]",
       {"head 0", "row 1", "foot 1", "head 10", "row 2", "foot 2", "head 20", "row 3", "foot 3"}},
      {"two records, then one", [](int rec) { return rec < 2 ? 1 : 2; }, "", "foot [GRP]",
       {"head 1", "row 1", "row 2", "foot 1", "head 2", "row 3", "foot 2"}},
  };
  for (const Case& c : cases) {
    StartAgain();
    groupOf = c.GroupOf;
    TvrView* gh = Band(btGroupHeader, 20, 20, c.HeaderSource);
    gh->FormatText = "GRP";
    Text(0, 20, "head [GRP]");
    Band(btMasterData, 50, 20, "Master");
    Text(0, 50, "row [ROW]");
    Band(btGroupFooter, 80, 20);
    Text(0, 80, c.FooterText);
    Build();
    EXPECT_EQ(c.Expected, Texts()) << c.Name;
  }
}

// 40 records of 100 pixels on pages of 1000 less a 50-pixel footer.
TEST_F(PageBuildingTest, PageFootersFollowTheirFirstAndLastPageFlags) {
  struct Case {
    uint16_t Flags;
    std::vector<int> PagesWithFooter;
  } cases[] = {
      {bfOnFirstPage | bfOnLastPage, {0, 1, 2, 3, 4}},
      {bfOnLastPage, {1, 2, 3, 4}},
      {bfOnFirstPage, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    StartAgain();
    master.RangeEndCount = 40;
    Band(btMasterData, 0, 100, "Master");
    Text(0, 0, "row [ROW]");
    Band(btPageFooter, 900, 50, "", c.Flags);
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
  Band(btColumnHeader, 0, 40);
  Text(0, 0, "col");
  Band(btMasterData, 50, 100, "Master");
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
    StartAgain();
    Band(btMasterData, 0, 20, "Master", subsetEmpty ? bfPrintIfSubsetEmpty : 0);
    Text(0, 0, "master [ROW]");
    Band(btDetailData, 30, 20, "Detail");
    Text(20, 30, "detail [DROW]");
    Build();
    if (subsetEmpty)
      EXPECT_EQ((std::vector<AnsiString>{"master 1", "master 2", "detail 1", "detail 2"}), Texts());
    else
      EXPECT_EQ((std::vector<AnsiString>{"master 2", "detail 1", "detail 2"}), Texts());
  }
}

TEST_F(PageBuildingTest, AnObjectStraddlingTheBandBottomBelongsToTheBand) {
  Band(btMasterData, 100, 20, "Master");
  Text(0, 110, "tall [ROW]", 60);  // top inside, bottom 50 pixels below
  Build();
  const auto out = Output();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].Text, "tall 3");
  EXPECT_EQ(out[2].Top, 2 * 20 + 10);
}

TEST_F(PageBuildingTest, ObjectsInNoBandAppearOnEveryPage) {
  master.RangeEndCount = 25;
  Band(btMasterData, 0, 100, "Master");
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
  TvrView* gh = Band(btGroupHeader, 0, 20);
  gh->FormatText = "GRP";
  Band(btMasterData, 30, 20, "Master");
  Band(btGroupFooter, 60, 20);
  Text(0, 60, "[SUM([VAL])] [AVG([VAL])] [MIN([VAL])] [MAX([VAL])] [COUNT()]");
  Band(btReportSummary, 90, 20);
  Text(0, 90, "[SUM([VAL])] [COUNT()]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"12 3 0 6 4", "19 4.75 -3 10 4", "31 8"}), Texts());
}

TEST_F(PageBuildingTest, ABandObjectOfThreeColumnsPrintsItsRecordsSideBySide) {
  master.RangeEndCount = 4;
  for (const int newColumnAfter : {1, 2}) {
    StartAgain();
    ColumnBand(3, newColumnAfter);
    Text(5, 0, "row [ROW]");
    Band(btReportSummary, 40, 20);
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

// A template may hold any count of columns: only those that start inside
// the page are used, and the next record starts a new row (a billion
// columns never take the build off the page, nor a billion steps).
TEST_F(PageBuildingTest, ABandObjectOfABillionColumnsUsesOnlyTheColumnsThePageShows) {
  master.RangeEndCount = 12;
  ColumnBand(1000000000);
  Text(5, 0, "row [ROW]");
  Build();
  const auto out = Output();
  ASSERT_EQ(out.size(), 12u);
  const int right = layout.Right;
  int rows = 1;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_LE(out[i].Left, right) << out[i].Text;
    EXPECT_EQ((out[i].Left - 5) % 210, 0) << out[i].Text;
    if (i > 0 && out[i].Left < out[i - 1].Left) {
      ++rows;
      EXPECT_EQ(out[i].Left, 5) << "a new row starts at the first column";
      EXPECT_GT(out[i].Top, out[i - 1].Top);
    }
  }
  EXPECT_GT(rows, 1);
}

TEST_F(PageBuildingTest, AStretchedBandGrowsWithItsText) {
  master.RangeEndCount = 2;
  Band(btMasterData, 0, 20, "Master", bfStretched);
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
  Band(btMasterData, 0, 3000, "Master", bfBreaked);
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
  band->SetBandType(btMasterData);
  band->SetBounds(0, 0, 600, 20);
  band->FormatText = "Master";
  band->ChildBand = "Notes";
  Add(std::move(band));
  Text(0, 0, "row [ROW]");
  TvrView* child = Band(btChild, 100, 20);
  child->Name = "Notes";
  Text(0, 100, "note [ROW]");
  std::vector<AnsiString> seen;
  auto hook = std::make_unique<THook>();
  hook->Seen = &seen;
  hook->Flags |= mfHookList;
  hook->SetBounds(0, 900, 10, 10);
  Add(std::move(hook));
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
    TvrView* gh = Band(btGroupHeader, g * 2, 1);
    gh->FormatText = "GRP";
  }
  Band(btMasterData, kGroups * 2 + 10, 20, "Master");
  Text(0, kGroups * 2 + 10, "row [ROW]");
  Build();
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2"}), Texts());
}

// The lines of a printed text without paragraph marks.
std::vector<AnsiString> LinesOf(const AnsiString& text) {
  TStringList list;
  AnsiString t = text;
  t.erase(std::remove(t.begin(), t.end(), '\x01'), t.end());
  list.SetText(t);
  std::vector<AnsiString> out;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty()) out.push_back(list[i]);
  return out;
}

// A breaked band of 3000 pixels on pages of 1000: a text crossing the
// first page's bottom prints the lines that fit there and the rest at the
// top of the next page; the objects below it within its width move down by
// the part of the cut that whole lines did not fill.
TEST_F(PageBuildingTest, ABreakedBandCutsATextAtThePageBottomAndContinuesItsRest) {
  master.RangeEndCount = 1;
  Band(btMasterData, 0, 3000, "Master", bfBreaked);
  Text(0, 0, "first", 50);
  TvrMemoView* cut = Text(0, 900, "l1", 200);
  for (int i = 2; i <= 14; ++i) cut->Memo.Add("l" + IntToStr(i));  // 14 lines of 14 pixels
  TvrMemoView* stretched = Text(200, 950, "s1", 60);
  for (int i = 2; i <= 4; ++i) stretched->Memo.Add("s" + IntToStr(i));
  stretched->Flags |= flStretched;
  Text(0, 1150, "below", 20);
  Text(400, 1150, "beside", 20);
  Text(600, 2500, "last", 20);
  Band(btReportSummary, 3010, 20);
  Text(0, 3010, "after");
  Build();
  ASSERT_EQ(pages.Count(), 3);
  std::map<AnsiString, std::vector<Printed>> byFirstLine;
  for (const Printed& p : Output()) {
    const auto lines = LinesOf(p.Text);
    // Parts of the cut texts go under "l" and "s", the rest under their text.
    AnsiString key = lines.empty() ? AnsiString() : lines[0];
    if (key.size() >= 2 && (key[0] == 'l' || key[0] == 's') && std::isdigit(static_cast<unsigned char>(key[1])))
      key = key.substr(0, 1);
    byFirstLine[key].push_back(p);
  }
  ASSERT_EQ(byFirstLine["first"].size(), 1u);
  EXPECT_EQ(byFirstLine["first"][0].Page, 0);

  // The 14 lines in two parts: the first ends at the page bottom (a cut
  // height of 998 - 900 + 1 = 99), the rest starts the next page.
  const auto& parts = byFirstLine["l"];
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Page, 0);
  EXPECT_EQ(parts[0].Top, 900);
  EXPECT_EQ(parts[0].Height, 99);
  EXPECT_EQ(parts[1].Page, 1);
  EXPECT_EQ(parts[1].Top, 0);
  std::vector<AnsiString> all = LinesOf(parts[0].Text), rest = LinesOf(parts[1].Text);
  EXPECT_FALSE(all.empty());
  EXPECT_FALSE(rest.empty());
  all.insert(all.end(), rest.begin(), rest.end());
  std::vector<AnsiString> expected;
  for (int i = 1; i <= 14; ++i) expected.push_back("l" + IntToStr(i));
  EXPECT_EQ(expected, all);

  // Slack of the 99-pixel cut: ((99 - 2 - 2) mod 14) + 2 + 2 = 15.
  std::map<AnsiString, Printed> at;
  for (const Printed& p : Output()) at[p.Text] = p;
  EXPECT_EQ(at["below"].Page, 1);
  EXPECT_EQ(at["below"].Top, 1150 - 998 + 15);
  EXPECT_EQ(at["beside"].Page, 1);
  EXPECT_EQ(at["beside"].Top, 1150 - 998);
  EXPECT_EQ(at["last"].Page, 2);
  EXPECT_EQ(at["last"].Top, 2500 - 2 * 998);
  // The band ends below its lowest object of the last page.
  EXPECT_EQ(at["after"].Page, 2);
  EXPECT_EQ(at["after"].Top, 2500 - 2 * 998 + 20);

  // A stretched text's rest reaches the bottom of the band's part on the
  // page where it ends.
  const auto& sparts = byFirstLine["s"];
  ASSERT_EQ(sparts.size(), 2u);
  EXPECT_EQ(sparts[0].Page, 0);
  EXPECT_EQ(sparts[1].Page, 1);
  EXPECT_EQ(sparts[1].Top, 0);
  EXPECT_EQ(sparts[1].Height, at["below"].Top + 20);
  std::vector<AnsiString> slines = LinesOf(sparts[0].Text), srest = LinesOf(sparts[1].Text);
  slines.insert(slines.end(), srest.begin(), srest.end());
  EXPECT_EQ((std::vector<AnsiString>{"s1", "s2", "s3", "s4"}), slines);
}

// A bottom-aligned object of a breaked band sits at the bottom of the whole
// band, on the page where that bottom falls.
TEST_F(PageBuildingTest, ABottomAlignedObjectOfABreakedBandPrintsWhereTheBandEnds) {
  master.RangeEndCount = 1;
  Band(btMasterData, 0, 1500, "Master", bfBreaked);
  Text(0, 10, "top", 20);
  auto picture = std::make_unique<TvrPictureView>();
  picture->SetBounds(300, 10, 40, 20);
  picture->Memo.Add("stamp");
  picture->BandAlign = baBottom;
  Add(std::move(picture));
  Build();
  std::map<AnsiString, Printed> at;
  for (const Printed& p : Output()) at[p.Text] = p;
  EXPECT_EQ(at["top"].Page, 0);
  EXPECT_EQ(at["top"].Top, 10);
  EXPECT_EQ(at["stamp"].Page, 1);
  EXPECT_EQ(at["stamp"].Top, 1500 - 20 - 998);
}

// What cannot be cut and never fits a page still ends the build: a picture
// taller than a page in a breaked band, and a band taller than the page
// below a page header that is not marked to split.
TEST_F(PageBuildingTest, ObjectsAndBandsTallerThanAPageEndTheirSplit) {
  for (const bool breaked : {true, false}) {
    StartAgain();
    master.RangeEndCount = 1;
    if (!breaked) {
      Band(btPageHeader, 0, 30, "", bfOnFirstPage);
      Text(0, 0, "header", 20);
    }
    Band(btMasterData, 40, breaked ? 3000 : 1200, "Master", breaked ? bfBreaked : 0);
    Text(0, 40, "top", 20);
    if (breaked) {
      auto picture = std::make_unique<TvrPictureView>();
      picture->SetBounds(0, 140, 100, 1500);
      picture->Memo.Add("photo");
      Add(std::move(picture));
    }
    Text(300, 40 + 1100, "bottom", 20);
    Build();
    ASSERT_LE(pages.Count(), 3) << breaked;
    std::map<AnsiString, int> seen;
    for (const Printed& p : Output()) {
      ++seen[p.Text];
      EXPECT_LE(p.Top + p.Height, 1000) << p.Text << " on page " << p.Page;
    }
    EXPECT_EQ(seen["top"], 1) << breaked;
    EXPECT_EQ(seen["bottom"], 1) << breaked;
    EXPECT_EQ(seen["photo"], breaked ? 1 : 0);
  }
}

TEST_F(PageBuildingTest, AnAutoHeightBandTakesTheHeightOfItsVisibleStretchableObjects) {
  struct Case {
    std::vector<int> Heights;  // of texts at the band's top
    bool SecondHidden;
    int Step;
  } cases[] = {
      {{30}, false, 30},
      {{30, 80}, true, 30},  // a hidden text does not count
      {{30, 80}, false, 80},
      {{}, false, 100},  // nothing to measure: the band's own height
  };
  for (const Case& c : cases) {
    StartAgain();
    master.RangeEndCount = 3;
    Band(btMasterData, 0, 100, "Master", bfAutoHeight);
    for (size_t i = 0; i < c.Heights.size(); ++i) {
      TvrMemoView* m = Text(static_cast<int>(i) * 200, 0, "row", c.Heights[i]);
      if (i == 1 && c.SecondHidden) m->Visible = 0;
    }
    Band(btReportSummary, 200, 20);
    Text(0, 200, "end");
    Build();
    int endTop = -1;
    for (const Printed& p : Output())
      if (p.Text == "end") endTop = p.Top;
    EXPECT_EQ(endTop, 3 * c.Step) << c.Heights.size() << c.SecondHidden;
  }
}

// New pages a band's script asks for start before the band prints; a
// position the same script set applies on the last of them.
TEST_F(PageBuildingTest, NewPagesAskedForByABandScriptStartBeforeItPrints) {
  struct Case {
    const char* Script;
    int Page, Left, Top;
  } cases[] = {
      {"begin NewPage; NewPage end", 2, 0, 30},  // below the page and column headers
      {"begin NewPage; CurY := 300; NewPage end", 2, 0, 300},
      {"begin NewPage; NewPage; CurY := 300 end", 2, 0, 300},
      {"begin CurY := 300 end", 0, 0, 300},
      {"begin NewColumn end", 0, 350, 10},  // the second column, below its header
  };
  for (const Case& c : cases) {
    StartAgain();
    layout.Columns = 2;
    master.RangeEndCount = 1;
    Band(btPageHeader, 0, 20);
    Text(0, 0, "header");
    Band(btColumnHeader, 25, 10);
    TvrView* band = Band(btMasterData, 50, 20, "Master");
    band->Script.Add(c.Script);
    Text(0, 50, "row");
    Build();
    int rows = 0;
    for (const Printed& p : Output()) {
      if (p.Text != "row") continue;
      ++rows;
      EXPECT_EQ(p.Page, c.Page) << c.Script;
      EXPECT_EQ(p.Left, c.Left) << c.Script;
      EXPECT_EQ(p.Top, c.Top) << c.Script;
    }
    EXPECT_EQ(rows, 1) << c.Script;
    EXPECT_EQ(pages.Count(), c.Page + 1) << c.Script;
  }
}

// Setting a data band object's DataSource while the report is built binds
// its run-time band to the named source: the records that print are that
// source's; the object keeps the name too.
TEST_F(PageBuildingTest, ADataSourceSetWhileBuildingBindsTheRunTimeBand) {
  master.RangeEndCount = 3;
  detail.RangeEndCount = 2;
  Band(btReportTitle, 0, 20);
  Text(0, 0, "title");
  TvrView* data = Band(btMasterData, 30, 20, "Master");
  Text(0, 30, "row [DROW]");
  report.OnBeginBand = [&](TvrBand* b) {
    if (b->Typ == btReportTitle) data->SetPropertyValue("DATASOURCE", Variant("Detail"));
  };
  Build();
  report.OnBeginBand = nullptr;
  EXPECT_EQ((std::vector<AnsiString>{"title", "row 1", "row 2"}), Texts());
  EXPECT_EQ(data->GetPropertyValue("DATASOURCE").AsString(), "Detail");
}

// A band continuing on a new page after its script ran does not run the
// script again at that print.
TEST_F(PageBuildingTest, ABandMarkedToSkipItsScriptOnceRunsItFromTheNextPrint) {
  master.RangeEndCount = 2;
  TvrView* band = Band(btMasterData, 0, 20, "Master");
  band->Script.Add("begin CurY := CurY + 100 end");
  Text(0, 0, "row [ROW]");
  Build(true, [](TvrPageBuilder& page) { page.Bands[btMasterData]->SkipScriptOnce = true; });
  std::vector<int> tops;
  for (const Printed& p : Output()) tops.push_back(p.Top);
  EXPECT_EQ((std::vector<int>{0, 120}), tops);
}

// An error in a band's script ends that print: the band's end event does
// not fire and the build is terminated with the error recorded.
TEST_F(PageBuildingTest, AnErrorInABandScriptEndsThePrintAndTheBuild) {
  master.RangeEndCount = 3;
  Band(btReportTitle, 0, 20);
  Text(0, 0, "title");
  TvrView* band = Band(btMasterData, 40, 20, "Master");
  band->Script.Add("begin x := BOOM end");
  Text(0, 40, "row [ROW]");
  std::vector<std::pair<char, int>> events;
  report.OnBeginBand = [&](TvrBand* b) { events.emplace_back('b', b->Typ); };
  report.OnEndBand = [&](TvrBand* b) { events.emplace_back('e', b->Typ); };
  Engine().LoadError = false;
  report.Terminated = false;
  Build();
  report.OnBeginBand = nullptr;
  report.OnEndBand = nullptr;
  const std::vector<std::pair<char, int>> expected{{'b', btReportTitle}, {'e', btReportTitle}, {'b', btMasterData}};
  EXPECT_EQ(expected, events);
  EXPECT_TRUE(report.Terminated);
  EXPECT_TRUE(Engine().LoadError);
  EXPECT_EQ((std::vector<AnsiString>{"title"}), Texts());
  report.Terminated = false;
}

// Bands that the start of a new page shows, and that ask for a new page
// again there: the build would never end (it recursed until the stack
// ran out). It stops instead, with an error that names the band.
TEST_F(PageBuildingTest, ABandThatAsksForANewPageOnEveryNewPageEndsTheBuildNamingIt) {
  struct Case {
    int Type;
    int Top, Height;
    uint16_t Flags;
    const char* Name;
    const char* Kind;
  } cases[] = {
      // starts a new page after it prints, on the page it closes or opens
      {btPageFooter, 900, 50, bfOnFirstPage | bfOnLastPage | bfFormNewPage, "FooterAskingAgain", "page footer"},
      {btPageHeader, 0, 50, bfOnFirstPage | bfFormNewPage, "HeaderAskingAgain", "page header"},
      {btColumnHeader, 0, 50, bfFormNewPage, "ColumnHeaderAskingAgain", "column header"},
  };
  for (const Case& c : cases) {
    StartAgain();
    master.RangeEndCount = 40;
    Engine().LoadError = false;
    Engine().LoadErrorText.clear();
    report.Terminated = false;
    Band(btMasterData, 100, 100, "Master");
    Text(0, 100, "row [ROW]");
    Band(c.Type, c.Top, c.Height, "", c.Flags, c.Name);
    Text(0, c.Top, "band text");
    Build();
    EXPECT_TRUE(report.Terminated) << c.Name;
    EXPECT_TRUE(Engine().LoadError) << c.Name;
    const std::string why = Engine().LoadErrorText;
    EXPECT_NE(why.find(c.Name), std::string::npos) << why;
    EXPECT_NE(why.find(c.Kind), std::string::npos) << why;
    EXPECT_LE(pages.Count(), 4) << c.Name;
  }
  report.Terminated = false;
  Engine().LoadError = false;
}

// A band that asks for a new page once, from the page header of the new
// page, still gets it: only a request that comes back again is refused.
TEST_F(PageBuildingTest, APageHeaderOnTheFirstPageOnlyAndADataBandStartingPagesStillBuild) {
  master.RangeEndCount = 3;
  Engine().LoadError = false;
  report.Terminated = false;
  Band(btPageHeader, 0, 50, "", bfOnFirstPage);
  Text(0, 0, "header");
  Band(btMasterData, 100, 100, "Master", bfFormNewPage);
  Text(0, 100, "row [ROW]");
  Band(btPageFooter, 900, 50, "", bfOnFirstPage | bfOnLastPage);
  Text(0, 900, "page [PAGE#]");
  Build();
  EXPECT_FALSE(report.Terminated);
  EXPECT_FALSE(Engine().LoadError) << Engine().LoadErrorText;
  EXPECT_EQ(pages.Count(), 3);
}

// Sizes and places at the ends of int (a template may carry any value):
// the sums of a build saturate instead of wrapping around, so the build
// ends within its pages and nothing is placed above the page's top.
TEST_F(PageBuildingTest, SizesAtTheEndsOfIntDoNotWrapAround) {
  struct Case {
    int BandTop, BandHeight, TextTop, TextHeight, Columns, ColumnGap;
    uint16_t Flags;
    int TextLeft = 0;
  } cases[] = {
      {100, INT_MAX, 100, 20, 1, 0, 0},
      {100, 100, 100, INT_MAX, 1, 0, bfStretched},
      {100, 100, INT_MAX - 10, 40, 1, 0, bfAutoHeight},
      {100, 100, 100, 20, 1000000, INT_MAX, 0},
      {100, INT_MAX - 50, 100, INT_MAX, 2, INT_MIN + 1, bfBreaked},
      {INT_MAX - 10, 100, INT_MAX - 5, 20, 1, 0, 0},
      {100, 100, 100, 20, 1, 0, 0, INT_MAX - 100},
  };
  for (const Case& c : cases) {
    StartAgain();
    master.RangeEndCount = 2;
    Engine().LoadError = false;
    report.Terminated = false;
    layout = Layout(0);
    layout.Columns = c.Columns;
    layout.ColumnGap = c.ColumnGap;
    Band(btPageHeader, 0, 50, "", bfOnFirstPage);
    Text(0, 0, "header");
    Band(btMasterData, c.BandTop, c.BandHeight, "Master", c.Flags);
    Text(c.TextLeft, c.TextTop, "row [ROW]", c.TextHeight);
    int built = 0;
    Build(true, [&](TvrPageBuilder& page) {
      page.OnEndPage = [&](int) {
        if (++built > 20) report.Terminated = true;  // far more than any case needs
      };
    });
    EXPECT_LE(pages.Count(), 21) << c.BandHeight << " " << c.TextHeight;
    for (const Printed& p : Output()) EXPECT_GE(p.Top, 0) << p.Text;
  }
  report.Terminated = false;
  Engine().LoadError = false;
}

// Columns narrower than a pixel (more columns than the page is wide, or a
// gap wider than the page) cannot hold a record: the page prints in one
// column, as many pages as one column gives, where a billion columns kept
// the build on one page for ever.
TEST_F(PageBuildingTest, ColumnsNarrowerThanAPixelPrintInOne) {
  const struct {
    int Columns, Gap;
  } cases[] = {{1, 0}, {1735289165, 5597516}, {2, 5000}, {701, 0}};  // the first: what one column gives
  int onePages = 0;
  std::vector<AnsiString> oneTexts;
  for (const auto& c : cases) {
    StartAgain();
    master.RangeEndCount = 40;
    layout = Layout(0);
    layout.Columns = c.Columns;
    layout.ColumnGap = c.Gap;
    Band(btMasterData, 0, 100, "Master", bfBreaked);
    Text(0, 0, "row [ROW]", 100);
    Build();
    if (c.Columns == 1) {
      onePages = pages.Count();
      oneTexts = Texts();
      EXPECT_GE(onePages, 4);
      continue;
    }
    EXPECT_EQ(pages.Count(), onePages) << c.Columns;
    EXPECT_EQ(Texts(), oneTexts) << c.Columns;
  }
}

TEST_F(PageBuildingTest, AProgressAssignmentShowsInTheProgressWindow) {
  master.RangeEndCount = 2;
  TvrView* band = Band(btMasterData, 0, 20, "Master");
  band->Script.Add("begin Progress := 'record ' + Str(ROW) end");
  Text(0, 0, "row [ROW]");
  EngineGlobals().BuildProgressForm().SetMessage("");
  Build();
  EXPECT_EQ(EngineGlobals().BuildProgressForm().Message(), "record 2");
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2"}), Texts());
}

// A page footer counts over the whole report and starts again only after
// the last page, so a second run of the page counts from the start.
TEST_F(PageBuildingTest, APageFooterStartsItsAggregatesAgainOnlyOnTheLastPage) {
  master.RangeEndCount = 20;
  Band(btMasterData, 0, 100, "Master");
  Band(btPageFooter, 900, 50, "", bfOnFirstPage | bfOnLastPage);
  Text(0, 900, "[COUNT()]");
  TvrPageBuilder page(report, pages, state, layout);
  page.FindDataSet = [this](const AnsiString&, std::unique_ptr<TvrDataset>&) -> TvrDataset* { return &master; };
  page.InitBands();
  page.PrepareAggregates();
  page.FormPage();
  page.FormPage();
  EXPECT_EQ((std::vector<AnsiString>{"9", "18", "20", "9", "18", "20"}), Texts());
}

// A picture whose text names a blob field shows that field's picture of
// each record.
TEST_F(PageBuildingTest, APictureBoundToABlobFieldPrintsTheFieldsPicture) {
  TComponent owner;
  auto* table = new TClientDataSet(&owner);
  table->SetName("Pics");
  table->FieldDefs() = {{"Photo", ftGraphic}};
  table->CreateDataSet();
  for (const int size : {2, 5}) {
    TPicture picture;
    picture.Assign(TBitmap(size, size + 1));
    table->AppendRecord({Variant(picture.Bytes())});
  }
  table->First();
  TvrDBDataSet source(&owner);
  source.SetDataSet(table);
  auto& resolver = TvrDataDictionary::FieldResolver();
  resolver = [table](const AnsiString& path, TDataSet*& ds, AnsiString& field) {
    if (path.find("Photo") == AnsiString::npos) return false;
    ds = table;
    field = "Photo";
    return true;
  };
  Band(btMasterData, 0, 50, "Pics");
  auto picture = std::make_unique<TvrPictureView>();
  picture->SetBounds(0, 0, 40, 40);
  picture->Memo.Add("[Pics.Photo]");
  Add(std::move(picture));
  // The before-print event comes after the picture was loaded.
  std::vector<int> widthsSeen;
  report.OnBeforePrint = [&](TStringList&, TvrView* v) {
    if (auto* p = dynamic_cast<TvrPictureView*>(v)) widthsSeen.push_back(p->Picture.Width());
  };
  TvrPageBuilder page(report, pages, state, layout);
  page.FindDataSet = [&source](const AnsiString&, std::unique_ptr<TvrDataset>&) -> TvrDataset* { return &source; };
  page.InitBands();
  page.PrepareAggregates();
  page.FormPage();
  resolver = nullptr;
  report.OnBeforePrint = nullptr;
  EXPECT_EQ((std::vector<int>{2, 5}), widthsSeen);
  ASSERT_EQ(pages.Count(), 1);
  pages.Pages(0).Page.reset();
  pages.BuildPage(0);
  std::vector<std::pair<int, int>> sizes;
  for (auto& v : pages.Pages(0).Page->Objects)
    if (auto* p = dynamic_cast<TvrPictureView*>(v.get())) sizes.emplace_back(p->Picture.Width(), p->Picture.Height());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 3}, {5, 6}}), sizes);
}

// The value behind a text that is one expression goes beside the prepared
// page and back to the object its text was written for when the page is
// exported, also when a repeated value's record grows in place and the
// records after it move; a text stays a text, and an edited page has no
// values any more.
TEST_F(PageBuildingTest, TheValueBehindATextReachesTheExportWithItsText) {
  Band(btMasterData, 0, 20, "Master");
  TvrMemoView* merged = Text(0, 0, "[VAL]");
  merged->Flags |= mfSuppress;
  merged->MergeRepValues = true;
  Text(150, 0, "[VAL #N2.2]");
  Text(300, 0, "n [VAL]");
  Text(450, 0, "[VAL #Dyyyy-mm-dd]");
  values = {Variant(5.0), Variant(5.0), Variant(AnsiString("007"))};
  Build();
  ASSERT_EQ(pages.Count(), 1);

  struct TNoted {
    AnsiString Text;
    uint8_t Kind;
    double Value;
    int32_t FormatCode;
    bool operator==(const TNoted&) const = default;
  };
  class TNoteValues : public TvrExportFilter {
   public:
    std::vector<TNoted> Noted;
    void ExportObject(int, int, TvrView* v) override {
      if (auto* m = dynamic_cast<TvrMemoView*>(v))
        Noted.push_back({m->Memo.Count() ? m->Memo[0] : AnsiString(), m->TypedValue.Kind, m->TypedValue.Value,
                         m->TypedValue.FormatCode});
    }
  } filter;
  report.CurrentFilter = &filter;
  pages.ExportPage(0);
  const int32_t fixed = MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 2, '.');
  const int32_t date = MakeFormatCode(kFormatCategoryDate, kFormatIndexCustom, 0, 0);
  const int32_t plain = merged->FormatCode;  // the text category's default word
  const uint8_t number = TvrTypedValue::tvNumber, text = TvrTypedValue::tvText, when = TvrTypedValue::tvDateTime;
  // The repeated 5 is one record over two rows, written again in place; the
  // records after it moved and keep their values.
  const std::vector<TNoted> expected = {
      {"5", number, 5, plain},      {"5.00", number, 5, fixed}, {"n 5", text, 0, 0},
      {"1900-01-04", when, 5, date}, {"5.00", number, 5, fixed}, {"n 5", text, 0, 0},
      {"1900-01-04", when, 5, date}, {"007", text, 0, 0},        {"7.00", text, 0, 0},
      {"n 007", text, 0, 0},
  };
  std::vector<TNoted> got = filter.Noted;
  // The last row's date of a text is no date: its text is whatever the
  // format made of it, and it has no value.
  ASSERT_EQ(got.size(), expected.size() + 1);
  EXPECT_EQ(got.back().Kind, text);
  got.pop_back();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].Text, expected[i].Text) << i;
    EXPECT_EQ(got[i].Kind, expected[i].Kind) << i << " " << got[i].Text;
    EXPECT_EQ(got[i].Value, expected[i].Value) << i << " " << got[i].Text;
    EXPECT_EQ(got[i].FormatCode, expected[i].FormatCode) << i << " " << got[i].Text;
  }

  // A page written back from its objects (as the preview stores an edit)
  // knows no values: its texts are all there is.
  pages.BuildPage(0);
  pages.StorePage(0);
  pages.Pages(0).Page.reset();
  filter.Noted.clear();
  pages.ExportPage(0);
  ASSERT_EQ(filter.Noted.size(), got.size() + 1);
  for (const TNoted& n : filter.Noted) EXPECT_EQ(n.Kind, TvrTypedValue::tvNone) << n.Text;
  report.CurrentFilter = nullptr;
}

}  // namespace
}  // namespace vr
