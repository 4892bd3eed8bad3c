// The preview panel inside a host form: it shows a report's pages in its own
// area, navigates and zooms through its window, lends the pages to the
// report's own export and takes them back, and takes over the host's wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <unistd.h>

#include "engine/EngineStart.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/TvrTextExport.h"
#include "output/forms/TQtPreview.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

void AddPage(TvrEMFPages& pages, const AnsiString& text) {
  TvrPreparedPaper p;
  p.PaperSize = kPaperA4;
  p.Width = 2100;
  p.Height = 2970;
  p.Bin = kDefaultBin;
  p.UseMargins = true;
  EnginePrinter().SetPrinterInfo(p.PaperSize, p.Width, p.Height, 0, p.Bin, false);
  EnginePrinter().FillPrnInfo(p.PrnInfo);
  pages.Add(p);
  const int index = pages.Count() - 1;
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  auto memo = std::make_unique<TvrMemoView>();
  memo->SetBounds(40, 40, 300, 24);
  memo->Memo.Add(text);
  page.Page->Objects.push_back(std::move(memo));
  pages.StorePage(index);
  page.Page.reset();
}

class PreviewPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::StartFormsTestApplication();
    InstallQtGraphics();
    StartEngine();
  }
  void SetUp() override {
    RememberedZoom() = TvrRememberedZoom{};
    for (int i = 0; i < 4; ++i) AddPage(*report.EMFPages, "Panel page " + IntToStr(i + 1));
    report.ShowProgress = false;
    host.resize(900, 700);
    panel = new TQtPreview(&host);
    panel->setGeometry(0, 0, 900, 700);
    host.show();
    report.Preview = panel;
  }
  QWidget host;
  TQtPreview* panel = nullptr;  // owned by the host
  TvrReport report;
};

TEST_F(PreviewPanel, ShowsThePagesWithoutButtonsAndNavigates) {
  std::vector<int> changes;
  panel->OnPageChanged = [&](TQtPreview&, int page) { changes.push_back(page); };
  report.ShowPreparedReport();
  EXPECT_EQ(report.EMFPages->Count(), 0);
  EXPECT_EQ(panel->GetPageCount(), 4);
  EXPECT_TRUE(panel->HoldsPages());
  EXPECT_EQ(panel->Window().PreviewPanel->parentWidget(), panel);
  EXPECT_FALSE(panel->Window().ToolPanel->isVisibleTo(panel));  // no tool bar by default
  panel->LastPage();
  EXPECT_EQ(panel->GetPage(), 4);
  panel->NextPage();  // past the last page: ignored
  EXPECT_EQ(panel->GetPage(), 4);
  panel->SetPage(0);
  EXPECT_EQ(panel->GetPage(), 4);
  panel->FirstPage();
  panel->PriorPage();
  EXPECT_EQ(panel->GetPage(), 1);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), 1);
}

TEST_F(PreviewPanel, ZoomIsRememberedAndPageWidthRefitsOnResize) {
  report.ShowPreparedReport();
  panel->SetZoomPercent(150);
  EXPECT_DOUBLE_EQ(panel->Window().Zoom(), 1.5);
  EXPECT_TRUE(panel->Window().ZoomItems[1]->isChecked());  // "150%"
  TQtPreviewForm next;  // the next window of the process opens at 150 %
  TvrReport other;
  AddPage(*other.EMFPages, "other");
  next.ShowEmbedded(&other);
  EXPECT_DOUBLE_EQ(next.Zoom(), 1.5);

  panel->ZoomPageWidth();
  const int wide = panel->Window().PageRect(0).Width();
  panel->resize(600, 700);
  EXPECT_LT(panel->Window().PageRect(0).Width(), wide);
  EXPECT_EQ(panel->Window().PageRect(0).Width(), panel->Window().PBox->width() - 20);
}

TEST_F(PreviewPanel, LendsThePagesToTheReportsExportAndTakesThemBack) {
  report.ShowPreparedReport();
  TvrTextExport text;
  text.ShowDialog = false;
  AnsiString file = AnsiString("/tmp/preview-panel-") + IntToStr(getpid()) + ".txt";
  ASSERT_TRUE(report.ExportTo(text, file));
  EXPECT_EQ(panel->GetPageCount(), 4);
  EXPECT_EQ(report.EMFPages->Count(), 0);
  DeleteFile(file);
  panel->Disconnect();
  EXPECT_EQ(report.EMFPages->Count(), 4);
}

TEST_F(PreviewPanel, ClearPagesLeavesNoPageAndPageOne) {
  report.ShowPreparedReport();
  panel->SetPage(3);
  panel->ClearPages();
  EXPECT_EQ(panel->GetPageCount(), 0);
  EXPECT_EQ(panel->GetPage(), 1);
  EXPECT_FALSE(panel->HoldsPages());
}

TEST_F(PreviewPanel, TheHostsWheelScrollsThePages) {
  report.ShowPreparedReport();
  panel->SetZoomPercent(100);
  QScrollBar* v = panel->Window().VScrollBar;
  const int before = v->value();
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(&host, &down);
  EXPECT_EQ(v->value(), before + 10);
}

TEST_F(PreviewPanel, ScrollBarsAndToolbarFollowTheirProperties) {
  panel->SetShowToolbar(true);
  report.ShowPreparedReport();
  // Inside the panel the tool bar has no exit button.
  EXPECT_FALSE(panel->Window().ExitBtn->isVisibleTo(panel));
  EXPECT_TRUE(panel->Window().SaveBtn->isVisibleTo(panel));
  panel->SetScrollBars(ssVertical);
  EXPECT_TRUE(panel->Window().RPanel->isVisibleTo(panel));
  EXPECT_FALSE(panel->Window().BPanel->isVisibleTo(panel));
  EXPECT_EQ(panel->Window().ToolPanel->parentWidget(), panel);
  panel->SetShowToolbar(false);
  EXPECT_EQ(panel->Window().ToolPanel->parentWidget(), &panel->Window());
}

}  // namespace
}  // namespace vr
