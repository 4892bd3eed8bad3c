// The report build: one and two passes, a multiple report, a page that
// continues on the one before it, build errors, and the template put back
// after every build.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrCompositeReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/BuildTestSupport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// A band object of a report's own template page, 600 pixels wide, with one
// text object at its top.
void AddBandWithText(TvrPage& page, int type, int top, int height, const AnsiString& text) {
  testing::Band(page, type, top, height);
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(10, top, 200, 18);
  m->Memo.Add(text);
  page.AddObject(std::move(m));
}

class ReportBuildTest : public ::testing::Test, protected testing::TTemplatePages {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    rows.RangeEnd = reCount;
    rows.RangeEndCount = 15;
    copies.RangeEnd = reCount;
    copies.RangeEndCount = 3;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "ROW") v = Variant(rows.RecNo + 1);
      else if (name == "COPY") v = Variant(copies.RecNo + 1);
    };
    build.FindDataSet = [this](const AnsiString& name, std::unique_ptr<TvrDataset>&) -> TvrDataset* {
      if (SameText(name, "Rows")) return &rows;
      return nullptr;
    };
    // The template's saved copy: every object's place and text.
    build.SaveTemplate = [this](TStream& s) {
      for (auto& page : owned)
        for (auto& v : page) {
          WriteInteger(s, v->Left);
          WriteInteger(s, v->Top);
          WriteString(s, v->Memo.Text());
          WriteMemo(s, v->Script);
        }
    };
    build.LoadTemplate = [this](TStream& s) {
      ++reloads;
      for (auto& page : owned)
        for (auto& v : page) {
          v->Left = ReadInteger(s);
          v->Top = ReadInteger(s);
          v->Memo.SetText(ReadString(s));
          v->ParentBand = nullptr;
          v->PreparedMode = false;
          ReadMemo(s, v->Script);
        }
    };
    build.Pages = [this] {
      std::vector<TvrBuildPage> out = BuildPages();
      for (size_t i = 0; i < out.size(); ++i) out[i].PrintToPrevPage = i < printToPrev.size() && printToPrev[i];
      return out;
    };
  }
  void TearDown() override { report.OnGetValue = nullptr; }

  TvrView* Text(int top, const AnsiString& text) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(10, top, 200, 18);
    m->Memo.Add(text);
    return Add(std::move(m));
  }
  std::vector<std::vector<AnsiString>> PageTexts() {
    std::vector<std::vector<AnsiString>> out;
    for (int p = 0; p < pages.Count(); ++p) {
      pages.BuildPage(p);
      out.emplace_back();
      for (auto& v : pages.Pages(p).Page->Objects) out.back().push_back(testing::PrintedText(*v));
    }
    return out;
  }
  // A page of 15 rows of 100 pixels with a page footer: two pages.
  void RowsPage(const AnsiString& footer) {
    NewPage();
    Band(btMasterData, 0, 100, "Rows");
    Text(0, "row [ROW]");
    Band(btPageFooter, 900, 50, "", bfOnFirstPage | bfOnLastPage);
    Text(900, footer);
  }

  testing::TEngineGuard guard;
  testing::TTestReport report{nullptr};
  TvrEMFPages pages;
  TvrReportBuild build{report, pages};
  TvrUserDataset rows{nullptr}, copies{nullptr};
  std::vector<bool> printToPrev;
  int reloads = 0;
};

TEST_F(ReportBuildTest, TwoPassesGiveTheRightPageTotalOnEveryPage) {
  RowsPage("[PAGE#] of [TOTALPAGES]");
  build.DoublePass = true;
  ASSERT_TRUE(build.Prepare());
  const auto texts = PageTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].back(), "1 of 2");
  EXPECT_EQ(texts[1].back(), "2 of 2");
  EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), "row 1"), 1);  // nothing of the first pass is kept
}

TEST_F(ReportBuildTest, TheProgressWindowShowsThePassAndItsCancelStopsTheBuild) {
  RowsPage("footer");
  build.ShowProgress = true;
  build.DoublePass = true;
  build.Title = "Orders";
  TvrProgressForm& window = EngineGlobals().BuildProgressForm();
  ASSERT_TRUE(build.Prepare());
  EXPECT_EQ(window.Caption, Utf8ToCp936("正在准备报表 - Orders"));
  // The final pass counts against the total of the first.
  EXPECT_EQ(window.Message(), Utf8ToCp936("正在处理页:  2 从 2"));
  EXPECT_EQ(pages.Count(), 2);

  int begun = 0;
  build.OnBeginPage = [&](int) {
    if (++begun == 2) window.Cancel();
  };
  EXPECT_FALSE(build.Prepare());
  EXPECT_EQ(pages.Count(), 0);  // cancelled in the first pass
  EXPECT_EQ(reloads, 2);
}

TEST_F(ReportBuildTest, AMultipleReportRepeatsItsPagesPerRecord) {
  RowsPage("copy [COPY] page [PAGE#]");
  build.Multiple = true;
  build.Dataset = &copies;
  ASSERT_TRUE(build.Prepare());
  const auto texts = PageTexts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].back(), "copy 1 page 1");
  EXPECT_EQ(texts[3].back(), "copy 2 page 4");
  EXPECT_EQ(texts[5].back(), "copy 3 page 6");
  EXPECT_EQ(texts[4].front(), "row 1");
}

TEST_F(ReportBuildTest, APageThatPrintsToThePreviousPageContinuesBelowIt) {
  NewPage();
  Band(btReportTitle, 0, 40);
  Text(0, "first");
  NewPage();
  Band(btReportTitle, 0, 40);
  Text(0, "second");
  printToPrev = {false, true};
  ASSERT_TRUE(build.Prepare());
  ASSERT_EQ(pages.Count(), 1);
  pages.BuildPage(0);
  auto& objs = pages.Pages(0).Page->Objects;
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(objs[1]->Top, objs[0]->Top + 40);
}

TEST_F(ReportBuildTest, TheTemplateIsPutBackAfterTheBuild) {
  RowsPage("footer");
  TvrView* row = owned[0][1].get();
  const AnsiString script = "begin Memo := 'changed' end";
  row->Script.Add(script);
  ASSERT_TRUE(build.Prepare());
  EXPECT_EQ(PageTexts()[0].front(), "changed");
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(row->Memo.Text(), "row [ROW]\r\n");
  EXPECT_EQ(owned[0][3]->Top, 900);  // not the band-relative top of the build
  EXPECT_FALSE(row->PreparedMode);
  ASSERT_EQ(row->Script.Count(), 1);
  EXPECT_EQ(row->Script[0], script);
}

TEST_F(ReportBuildTest, ABuildErrorReturnsFalseClearsThePagesAndStillPutsTheTemplateBack) {
  RowsPage("footer");
  AnsiString message;
  build.ErrorHook = [&](const AnsiString&, const AnsiString& m, const AnsiString&, int level) {
    message = m;
    EXPECT_EQ(level, 1);
  };
  // A calculation error while a row prints.
  owned[0][1]->Memo.SetText("[ROW +]");
  EXPECT_FALSE(build.Prepare());
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(message.empty());
  // A data source that fails to open.
  reloads = 0;
  owned[0][1]->Memo.SetText("row [ROW]");
  build.FindDataSet = [](const AnsiString&, std::unique_ptr<TvrDataset>&) -> TvrDataset* {
    throw EClassNotFound("TNoSuchDataSet");
  };
  EXPECT_FALSE(build.Prepare());
  EXPECT_EQ(pages.Count(), 0);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(owned[0][3]->Top, 900);
}

// The build of a report component from its own template pages.
class ReportComponentBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    data.RangeEnd = reCount;
    data.RangeEndCount = 3;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "ROW") v = Variant(data.RecNo + 1);
    };
    AddBandWithText(report.Pages.Add(), btMasterData, 100, 20, "row [ROW]");
    report.Dataset = &data;
  }
  std::vector<AnsiString> Texts() {
    std::vector<AnsiString> out;
    for (int p = 0; p < pages.Count(); ++p) {
      pages.BuildPage(p);
      for (auto& v : pages.Pages(p).Page->Objects) out.push_back(testing::PrintedText(*v));
    }
    return out;
  }
  testing::TEngineGuard guard;
  TvrReport report{nullptr};
  TvrUserDataset data{nullptr};
  TvrEMFPages pages;
};

TEST_F(ReportComponentBuildTest, AMasterBandOverTheReportsDataSet) {
  ASSERT_TRUE(PrepareReport(report, pages));
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2", "row 3"}), Texts());
  EXPECT_TRUE(report.CanRebuild);
}

TEST_F(ReportComponentBuildTest, TheTemplateIsUnchangedAfterAScriptChangedIt) {
  report.Pages[0].ObjectList[1]->Script.Add("begin Memo := 'changed' end");
  // The page's objects as their records store them.
  auto records = [this] {
    TMemoryStream s;
    Engine().StreamVersion = kCurrentStreamVersion;
    TReportObjectList& objs = report.Pages[0].ObjectList;
    for (int i = 0; i < objs.Count(); ++i) objs[i]->SaveToStream(s);
    return std::make_pair(objs.Count(), s.Bytes());
  };
  const auto before = records();
  ASSERT_TRUE(PrepareReport(report, pages));
  EXPECT_EQ((std::vector<AnsiString>{"changed", "changed", "changed"}), Texts());
  EXPECT_EQ(before, records());
  EXPECT_EQ(report.Pages[0].ObjectList[1]->Memo.Text(), "row [ROW]\r\n");
}

// A drill-down click on a prepared page toggles the row and rebuilds the
// report, keeping the states of the other rows.
TEST_F(ReportComponentBuildTest, ADrillDownClickRebuildsWithTheOtherStatesKept) {
  TvrView* text = report.Pages[0].ObjectList[1];
  text->ControlSubReport = "Sub";
  text->HasControlSubReport = true;
  ASSERT_TRUE(PrepareReport(report, pages));
  // Every printed row registered its state (closed); the third is opened.
  ASSERT_FALSE(report.DrillDownStates.IsVisible("Sub", 2));
  report.DrillDownStates.SetVisible(TvrDrillDownKey{true, "Sub", 2}, false, true);
  pages.DrillDownStates = &report.DrillDownStates;
  int rebuilds = 0;
  pages.RebuildReport = [&] {
    ++rebuilds;
    ASSERT_TRUE(RebuildReport(report, pages));
  };
  pages.BuildPage(0);
  const TvrView& first = *pages.Pages(0).Page->Objects[0];
  const int row = first.DataRowIndex;  // the page is rebuilt by the click
  int cursor = 0;
  TPoint inside{first.Left + 2, first.Top + 2};
  const TvrPrnInfo& info = pages.Pages(0).PrnInfo;
  if (!pages.Pages(0).UseMargins) {
    inside.X = info.OffsetX + first.Left * info.PrintableWidth / info.PageWidth + 2;
    inside.Y = info.OffsetY + first.Top * info.PrintableHeight / info.PageHeight + 2;
  }
  ASSERT_TRUE(pages.DoClick(nullptr, 0, inside, true, cursor));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_NE(row, 2);
  EXPECT_TRUE(report.DrillDownStates.IsVisible("Sub", row));  // toggled open
  EXPECT_TRUE(report.DrillDownStates.IsVisible("Sub", 2));                   // kept by the rebuild
}

TEST_F(ReportComponentBuildTest, ADialogPageClosedWithCancelBuildsNothing) {
  TvrPage& dialog = report.Pages.Add();
  dialog.PageType = ptDialogPage;
  report.Pages.Move(1, 0);
  report.Pages[0].Script.Add("begin ModalResult := 2 end");
  EXPECT_FALSE(PrepareReport(report, pages));
  EXPECT_EQ(pages.Count(), 0);
  // Closed with OK, the report pages are built after it.
  report.Pages[0].Script.Clear();
  report.Pages[0].Script.Add("begin ModalResult := 1 end");
  ASSERT_TRUE(PrepareReport(report, pages));
  EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2", "row 3"}), Texts());
}

// The hooks of objects that fill their data first run once per build, after
// the dialog pages, also when the build takes two passes; a cancelled
// dialog page builds nothing and runs none.
TEST_F(ReportComponentBuildTest, BuildHooksRunOnceAfterTheDialogPages) {
  std::string log;
  report.OnBeforeCrossBuild = [&] { log += "C"; };
  report.BuildHook = [&] { log += "H"; };
  report.OnBeginPage = [&](int) { log += "p"; };
  report.DoublePassReport = true;
  ASSERT_TRUE(PrepareReport(report, pages));
  EXPECT_EQ(log, "CHpp");  // the pages of both passes, the hooks once
  TvrPage& dialog = report.Pages.Add();
  dialog.PageType = ptDialogPage;
  report.Pages.Move(1, 0);
  report.Pages[0].Script.Add("begin ModalResult := 2 end");
  log.clear();
  EXPECT_FALSE(PrepareReport(report, pages));
  EXPECT_EQ(log, "");
}

// LINE# of a second master band without a data source of its own counts
// with the first band of its type; CURRENT# counts the records stepped.
TEST_F(ReportComponentBuildTest, CountersOfAChainedBandComeFromTheFirstBandOfItsType) {
  report.Pages[0].ObjectList[1]->Memo.SetText("row [ROW] line [LINE#] current [CURRENT#]");
  AddBandWithText(report.Pages[0], btMasterData, 140, 20, "  line [LINE#]");
  data.RangeEndCount = 2;
  ASSERT_TRUE(PrepareReport(report, pages));
  std::vector<AnsiString> texts = Texts();
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<AnsiString>{"  line 1", "  line 2", "row 1 line 1 current 1", "row 2 line 2 current 2"}),
            texts);
}

TEST_F(ReportComponentBuildTest, AMultipleReportGivesItsPagesOncePerRecord) {
  AddBandWithText(report.Pages[0], btReportTitle, 10, 20, "copy [ROW]");
  report.ReportType = rtMultiple;
  ASSERT_TRUE(PrepareReport(report, pages));
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ((std::vector<AnsiString>{"copy 1", "copy 2", "copy 3"}), Texts());
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// Two reports built as one: the second continues the first's last page when
// its first page prints to the previous page on the same paper.
TEST(CompositeReportBuild, TheNextReportContinuesOnlyOnTheSamePaper) {
  testing::TEngineGuard guard;
  testing::StartBuildEngine();
  auto makeReport = [](TvrReport& r, const AnsiString& text) {
    r.ShowProgress = false;
    AddBandWithText(r.Pages.Add(), btReportTitle, 10, 40, text);
  };
  for (const bool samePaper : {true, false}) {
    TvrReport first{nullptr}, second{nullptr};
    makeReport(first, "first");
    makeReport(second, "second");
    second.Pages[0].PrintToPrevPage = 1;
    if (!samePaper) second.Pages[0].pgOr = first.Pages[0].pgOr ? 0 : 1;
    TvrCompositeReport composite{nullptr};
    composite.ShowProgress = false;
    composite.Reports = {&first, &second};
    int ownPages = 0, allPages = 0;
    second.OnBeginPage = [&](int) { ++ownPages; };
    composite.OnBeginPage = [&](int) { ++allPages; };
    TvrEMFPages pages;
    ASSERT_TRUE(PrepareCompositeReport(composite, pages));
    EXPECT_EQ(pages.Count(), samePaper ? 1 : 2) << samePaper;
    EXPECT_EQ(allPages, pages.Count());
    EXPECT_EQ(ownPages, samePaper ? 0 : 1);
    // The reports' templates are theirs again.
    EXPECT_EQ(second.Pages[0].ObjectList[1]->Top, 10);
  }
}

}  // namespace
}  // namespace vr
