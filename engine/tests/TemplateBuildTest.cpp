// Builds of whole report templates made in the test: a report component
// with real template pages, band objects and text objects over small
// in-memory data sets, prepared through the report's own build and read
// back from its prepared pages. Highlights and link conditions, bands
// chained to a data band, groups, headers over empty data, repeated
// headers, page visibility by scripts, manual builds, aggregates of scripts
// and child bands, the summary's room, and composite reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/TvrCompositeReport.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"

namespace vr {
namespace {

using testing::Band;

// A report of its own over data sets named under one owner, as a host
// keeps them.
class TemplateBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    report = NewReport("Report");
    master = Source("Master", 3);
    detail = Source("Detail", 0);
    empty = Source("Empty", 0);
  }

  TvrReport* NewReport(const AnsiString& name) {
    auto* r = new TvrReport(&root);
    r->SetName(name);
    r->ShowProgress = false;
    r->Pages.Add();
    // M, D: the record numbers (from 1) of the two data sets; other names
    // from the test's table of functions of the master record.
    r->OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "M") v = Variant(std::min(master->RecNo, std::max(master->RangeEndCount - 1, 0)) + 1);
      else if (name == "D") v = Variant(detail->RecNo + 1);
      else if (auto it = values.find(name); it != values.end()) v = it->second();
    };
    return r;
  }
  TvrUserDataset* Source(const AnsiString& name, int count) {
    auto* d = new TvrUserDataset(&root);
    d->SetName(name);
    d->RangeEnd = reCount;
    d->RangeEndCount = count;
    return d;
  }
  TvrMemoView* Text(TvrPage& page, int top, const AnsiString& text, const AnsiString& name = "") {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(10, top, 300, 18);
    m->Memo.Add(text);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    m->Name = name.empty() ? "Text" + IntToStr(page.Count()) : name;
    return page.AddObject(std::move(m));
  }
  TvrPage& Page(int i = 0) { return report->Pages[i]; }
  // The printable height of the first page.
  int Space() { return Page().BottomLimit() - Page().TopLimit(); }

  bool Build() { return PrepareReport(*report, pages); }
  // The texts printed on each prepared page, in print order.
  std::vector<std::vector<AnsiString>> PageTexts() {
    std::vector<std::vector<AnsiString>> out;
    testing::VisitPrintedObjects(pages, [&](int p, TvrView& v) {
      if (static_cast<int>(out.size()) <= p) out.resize(static_cast<size_t>(p) + 1);
      out[static_cast<size_t>(p)].push_back(testing::PrintedText(v));
    });
    out.resize(static_cast<size_t>(pages.Count()));
    return out;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> all;
    for (const auto& p : PageTexts()) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  testing::TEngineGuard guard;
  TDataModule root;
  TvrReport* report = nullptr;
  TvrUserDataset *master = nullptr, *detail = nullptr, *empty = nullptr;
  std::map<AnsiString, std::function<Variant()>> values;
  TvrEMFPages pages;
};

using Lines = std::vector<AnsiString>;

// The conditions of a highlight and of a report link are evaluated on each
// row: the highlighted row carries the highlight's fill, and the link is
// off on the row its condition excludes.
TEST_F(TemplateBuildTest, HighlightAndLinkConditionsHoldRowByRow) {
  Band(Page(), btMasterData, 100, 20, "Master");
  TvrMemoView* row = Text(Page(), 100, "row [M]");
  row->HighlightStr = "M = 2";
  row->Highlight.FillColor = 0x00FF00;
  row->ReportLink.Enabled = 1;
  row->ReportLink.Kind = lkWebPage;
  row->ReportLink.Target = "http://localhost/detail";
  row->ReportLink.Condition = "M <> 2";
  ASSERT_TRUE(Build());
  std::vector<std::pair<TColor, int>> seen;
  testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
    seen.emplace_back(v.FillColor, static_cast<TvrMemoView&>(v).ReportLink.Enabled);
  });
  EXPECT_EQ(seen, (std::vector<std::pair<TColor, int>>{{clNone, 1}, {0x00FF00, 0}, {clNone, 1}}));
  // The template keeps the conditions as they were written.
  EXPECT_EQ(static_cast<TvrMemoView*>(Page().ObjectList[1])->HighlightStr, "M = 2");
}

// A record laid out over two bands: the second master band has no data of
// its own and prints below the first with each record.
TEST_F(TemplateBuildTest, ABandChainedToADataBandPrintsWithEveryRecord) {
  Band(Page(), btMasterData, 100, 20, "Master");
  Text(Page(), 100, "a [M]");
  Band(Page(), btMasterData, 130, 20);
  Text(Page(), 130, "b [M] line [LINE#]");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Texts(), (Lines{"a 1", "b 1 line 1", "a 2", "b 2 line 2", "a 3", "b 3 line 3"}));
  std::vector<int> tops;
  testing::VisitPrintedObjects(pages, [&](int, TvrView& v) { tops.push_back(v.Top); });
  EXPECT_EQ(tops[1] - tops[0], 20);  // right below, in the chain's own layout
  EXPECT_EQ(tops[2] - tops[1], 20);
}

// A group that names the detail band breaks between detail records.
TEST_F(TemplateBuildTest, AGroupOnTheDetailBandBreaksBetweenDetailRecords) {
  master->RangeEndCount = 2;
  detail->RangeEndCount = 4;
  values["PAIR"] = [this] { return Variant(detail->RecNo / 2 + 1); };
  Band(Page(), btMasterData, 100, 20, "Master");
  Text(Page(), 100, "m [M]");
  TvrBandView* group = Band(Page(), btGroupHeader, 130, 20, "PAIR");
  group->Master = "Lines";
  Text(Page(), 130, "pair [PAIR]");
  Band(Page(), btDetailData, 160, 20, "Detail", 0, "Lines");
  Text(Page(), 160, "d [D]");
  Band(Page(), btGroupFooter, 190, 20);
  Text(Page(), 190, "end");
  ASSERT_TRUE(Build());
  const Lines one{"pair 1", "d 1", "d 2", "end", "pair 2", "d 3", "d 4", "end"};
  Lines expected{"m 1"};
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("m 2");
  expected.insert(expected.end(), one.begin(), one.end());
  EXPECT_EQ(Texts(), expected);
}

// Over no records, the data band's own ShowHeaderBand shows its header;
// the same flag on the header band does not.
TEST_F(TemplateBuildTest, TheDataBandsShowHeaderBandShowsItsHeaderOverNoRecords) {
  for (const bool onData : {true, false}) {
    report->Pages.Clear();
    report->Pages.Add();
    Band(Page(), btMasterHeader, 50, 20, "", onData ? 0 : bfShowHeaderBand);
    Text(Page(), 50, "header");
    Band(Page(), btMasterData, 100, 20, "Empty", onData ? bfShowHeaderBand : 0);
    Text(Page(), 100, "row");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Texts(), onData ? Lines{"header"} : Lines{}) << onData;
  }
}

// A repeated group header that does not fit at the bottom starts the new
// page itself: it prints there once.
TEST_F(TemplateBuildTest, ARepeatedGroupHeaderThatStartsTheNewPagePrintsOnce) {
  values["G"] = [this] { return Variant(master->RecNo); };
  Band(Page(), btGroupHeader, 50, 50, "G", bfRepeatHeader);
  Text(Page(), 50, "group [M]");
  Band(Page(), btMasterData, 100, Space() - 75, "Master");
  Text(Page(), 100, "row [M]");
  ASSERT_TRUE(Build());
  EXPECT_EQ(PageTexts(), (std::vector<Lines>{{"group 1", "row 1"}, {"group 2", "row 2"}, {"group 3", "row 3"}}));
}

// An invisible page runs its script, which shows it; a script that hides a
// later page keeps it from being built.
TEST_F(TemplateBuildTest, PageScriptsShowAndHidePages) {
  report->Pages.Add();
  report->Pages.Add();
  const char* names[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    Band(Page(i), btReportTitle, 50, 20);
    Text(Page(i), 50, names[i]);
  }
  Page(0).Script.Add("begin Page3.Visible := False end");
  Page(1).Visible = false;
  Page(1).Script.Add("begin Page2.Visible := True end");
  ASSERT_TRUE(Build());
  EXPECT_EQ(PageTexts(), (std::vector<Lines>{{"one"}, {"two"}}));
  EXPECT_FALSE(report->Pages[1].Visible);  // the template is as it was
}

// A manual build replaces the title, the data loop and the summary: the
// host shows the bands it wants, and they make their pages.
TEST_F(TemplateBuildTest, AManualBuildShowsOnlyWhatTheHostShows) {
  Band(Page(), btReportTitle, 20, 20);
  Text(Page(), 20, "title");
  Band(Page(), btMasterData, 100, Space() / 2 + 10, "Master");
  Text(Page(), 100, "row [M]");
  Band(Page(), btMasterData, Space(), 20, "", 0, "Manual");
  Text(Page(), Space(), "manual [CURRENT#]");
  Band(Page(), btReportSummary, Space() + 50, 20);
  Text(Page(), Space() + 50, "summary");
  std::vector<TvrPage*> handed;
  report->OnManualBuild = [&](TvrPage* page) {
    handed.push_back(page);
    ASSERT_TRUE(page && page->Builder);
    for (int i = 0; i < 3; ++i) {
      page->Builder->ShowBandByName("Manual");
      page->Builder->NewPage();
    }
  };
  ASSERT_TRUE(Build());
  EXPECT_EQ(handed, std::vector<TvrPage*>{&Page()});
  EXPECT_EQ(PageTexts(), (std::vector<Lines>{{"manual 1"}, {"manual 1"}, {"manual 1"}, {}}));
}

// Aggregates that a summary's script takes, and that a child band of the
// master footer shows, are registered with the data band.
TEST_F(TemplateBuildTest, ASummaryScriptAndAChildBandSeeTheTotals) {
  values["VAL"] = [this] { return Variant((master->RecNo + 1) * 10); };
  Band(Page(), btMasterData, 100, 20, "Master");
  Text(Page(), 100, "[VAL]");
  TvrBandView* footer = Band(Page(), btMasterFooter, 130, 20);
  footer->ChildBand = "Kid";
  Text(Page(), 130, "footer");
  Band(Page(), btChild, 160, 20, "", 0, "Kid");
  Text(Page(), 160, "max [MAX([VAL])] of [COUNT()]");
  TvrBandView* summary = Band(Page(), btReportSummary, 190, 20);
  summary->Script.Add("begin Total.Memo := Str(SUM([VAL])) + ' in all'; "
                      "Lead.Memo := 'Total ' + Str(SUM([VAL])) + ', top ' + Str(MAX([VAL])) end");
  Text(Page(), 190, "", "Total");
  Text(Page(), 210, "", "Lead");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Texts(), (Lines{"10", "20", "30", "footer", "max 30 of 3", "60 in all", "Total 60, top 30"}));
}

// The summary follows the last column footer; that footer's room below
// the summary is not kept free, so no page is added for it.
TEST_F(TemplateBuildTest, TheSummaryUsesTheColumnFootersRoom) {
  for (const bool columnFooter : {true, false}) {
    report->Pages.Clear();
    report->Pages.Add();
    master->RangeEndCount = 1;
    Band(Page(), btMasterData, 100, Space() - 160, "Master");
    Text(Page(), 100, "row");
    if (columnFooter) {
      Band(Page(), btColumnFooter, Space() + 10, 50);
      Text(Page(), Space() + 10, "columns");
    }
    Band(Page(), btReportSummary, Space() + 100, 100);
    Text(Page(), Space() + 100, "summary");
    ASSERT_TRUE(Build());
    EXPECT_EQ(PageTexts(), (std::vector<Lines>{columnFooter ? Lines{"row", "columns", "summary"} : Lines{"row", "summary"}}))
        << columnFooter;
  }
}

// Inner groups start again at an outer break: an inner footer whose
// repeated value is suppressed shows it again in the new outer group.
TEST_F(TemplateBuildTest, AnOuterBreakStartsTheInnerFootersAgain) {
  master->RangeEndCount = 4;
  values["OUTER"] = [this] { return Variant(master->RecNo / 2); };
  values["INNER"] = [this] { return Variant(master->RecNo); };
  Band(Page(), btGroupHeader, 20, 20, "OUTER");
  Band(Page(), btGroupHeader, 50, 20, "INNER");
  Band(Page(), btMasterData, 100, 20, "Master");
  Text(Page(), 100, "row [M]");
  Band(Page(), btGroupFooter, 130, 20);
  Text(Page(), 130, "sub")->Flags |= mfSuppress;
  Band(Page(), btGroupFooter, 160, 20);
  Text(Page(), 160, "total");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Texts(), (Lines{"row 1", "sub", "row 2", "sub", "total", "row 3", "row 4", "sub", "total"}));
}

// A group remembers its value when its header prints; a header still
// waiting for its first printed record (the first master record has no
// detail) does not make the group break.
TEST_F(TemplateBuildTest, AGroupWaitingForItsFirstPrintedRecordDoesNotBreak) {
  detail->RangeEndCount = 1;
  detail->OnCheckEOF = [this](TObject*, bool& eof) { eof = eof || master->RecNo == 0; };
  values["SAME"] = [] { return Variant(1); };
  Band(Page(), btGroupHeader, 20, 20, "SAME");
  Text(Page(), 20, "group");
  Band(Page(), btMasterData, 100, 20, "Master");
  Text(Page(), 100, "row [M]");
  Band(Page(), btDetailData, 130, 20, "Detail");
  Text(Page(), 130, "line");
  Band(Page(), btGroupFooter, 160, 20);
  Text(Page(), 160, "end");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Texts(), (Lines{"group", "row 2", "line", "row 3", "line", "end"}));
}

// The first of two passes runs the script of a text that was measured for
// a stretched band only once: the measuring ran it.
TEST_F(TemplateBuildTest, AFirstPassRunsAMeasuredTextsScriptOnce) {
  int firstPassRuns = 0;
  values["TICK"] = [&] {
    if (!report->FinalPass) ++firstPassRuns;
    return Variant(1);
  };
  Band(Page(), btMasterData, 100, 20, "Master", bfStretched);
  Text(Page(), 100, "row [M]")->Script.Add("begin x := TICK end");
  report->DoublePassReport = 0xFFFF;
  ASSERT_TRUE(Build());
  EXPECT_EQ(firstPassRuns, 3);
  EXPECT_EQ(Texts().size(), 3u);
}

// A band's child may be a band object of any type.
TEST_F(TemplateBuildTest, AChildBandOfAnyType) {
  Band(Page(), btMasterData, 100, 20, "Master")->ChildBand = "After";
  Text(Page(), 100, "row [M]");
  Band(Page(), btGroupFooter, 130, 20, "", 0, "After");
  Text(Page(), 130, "after");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Texts(), (Lines{"row 1", "after", "row 2", "after", "row 3", "after"}));
}

// A composite over a data set builds its reports once per record, and a
// multiple report among them gives its pages once per record of its own.
TEST_F(TemplateBuildTest, ACompositeOverADataSetWithAMultipleReport) {
  TvrUserDataset* outer = Source("Outer", 2);
  TvrUserDataset* copies = Source("Copies", 3);
  TvrReport* first = NewReport("First");
  TvrReport* second = NewReport("Second");
  first->ReportType = rtMultiple;
  first->Dataset = copies;
  first->OnGetValue = [&](const AnsiString& name, Variant& v) {
    if (name == "C") v = Variant(copies->RecNo + 1);
    else if (name == "O") v = Variant(outer->RecNo + 1);
  };
  second->OnGetValue = first->OnGetValue;
  Band(first->Pages[0], btReportTitle, 20, 20);
  Text(first->Pages[0], 20, "first [O].[C]");
  Band(second->Pages[0], btReportTitle, 20, 20);
  Text(second->Pages[0], 20, "second [O]");
  TvrCompositeReport composite{nullptr};
  composite.ShowProgress = false;
  composite.Dataset = outer;
  composite.Reports = {first, second};
  ASSERT_TRUE(PrepareCompositeReport(composite, pages));
  EXPECT_EQ(PageTexts(), (std::vector<Lines>{{"first 1.1"}, {"first 1.2"}, {"first 1.3"}, {"second 1"},
                                             {"first 2.1"}, {"first 2.2"}, {"first 2.3"}, {"second 2"}}));
}

}  // namespace
}  // namespace vr
