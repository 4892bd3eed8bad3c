// The preview panel inside a host form: it shows a report's pages in its own
// area, navigates and zooms through its window, lends the pages to the
// report's own export and takes them back, and takes over the host's wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <unistd.h>

#include "engine/EngineStart.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/TvrPrintTable.h"
#include "output/TvrTextExport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/tests/ScratchDatabase.h"
#include "output/forms/TAddFields.h"
#include "output/forms/TQtPreview.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/tests/PreviewTestPages.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

void AddPage(TvrEMFPages& pages, const AnsiString& text) { testing::AddTextPage(pages, {{text}}); }

class PreviewPanel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartPreviewTests(); }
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

// A small stock table in an SQLite database, opened through the ODBC layer.
class TStockTable {
 public:
  TStockTable() {
    TADOConnection* conn = testing::OpenFreshDatabase(owner, file);
    conn->Execute("CREATE TABLE stock (item TEXT, qty INTEGER, price REAL, weight REAL, rating REAL)");
    conn->Execute("INSERT INTO stock VALUES ('pen', 3, 2.5, 10, 4), ('lamp', 1, 40, 900, 2), ('cable', 6, 7.25, 50, 3)");
    Query = new TADOQuery(&owner);
    Query->SetConnection(conn);
    Query->SetSQL("SELECT * FROM stock");
    Query->Open();
  }
  ~TStockTable() {
    owner.DestroyComponents();
    DeleteFile(file);
  }
  TComponent owner;
  const AnsiString file = AnsiString("/tmp/preview-table-") + IntToStr(getpid()) + ".db";
  TADOQuery* Query = nullptr;
};

// A table report over an SQLite table previews in the panel with its
// footer row: the sum, the smallest, the largest and the average value.
TEST_F(PreviewPanel, ATableReportPreviewsWithItsFooterSums) {
  TStockTable stock;
  TvrPrintTable table;
  table.DataSet = stock.Query;
  table.Preview = panel;
  table.PrintOptions |= vrpoFooter;
  table.Title.Text = "Stock";
  for (const char* line : {"qty=SUM", "price=MIN", "weight=MAX", "rating=AVG"}) table.AggregateFields.Add(line);
  table.ShowReport();
  ASSERT_EQ(panel->GetPageCount(), 1);
  TQtPreviewForm& w = panel->Window();
  for (const char* footer : {"10", "2.5", "900", "Stock", "lamp"}) {
    w.StartSearch(footer, true, true);
    EXPECT_TRUE(w.Found()) << footer;
  }
  w.PBox->grab().save(QString::fromStdString(std::string(VESSA_BINARY_DIR) + "/table-report-preview.png"));
  panel->ClearPages();
}

// The table's pages stay with the panel after the temporary report that
// built them is gone: the panel holds them for the table's own report and
// gives them back to it.
TEST_F(PreviewPanel, ATableReportsPagesGoBackToTheTablesReport) {
  TStockTable stock;
  TvrPrintTable table;
  table.DataSet = stock.Query;
  table.Preview = panel;
  table.ShowReport();
  ASSERT_EQ(panel->GetPageCount(), 1);
  EXPECT_EQ(panel->Report(), &table.InnerReport());
  EXPECT_EQ(panel->Window().Report(), &table.InnerReport());
  EXPECT_EQ(panel->Pages()->Report(), &table.InnerReport());
  panel->Disconnect();
  EXPECT_EQ(table.InnerReport().EMFPages->Count(), 1);
  EXPECT_EQ(panel->GetPageCount(), 0);
}

// The field chooser: OK with two fields selected shows those two; Cancel
// keeps the fields shown before.
TEST_F(PreviewPanel, TheFieldChooserPicksTheShownFields) {
  TStockTable stock;
  TvrPrintTable table;
  table.DataSet = stock.Query;
  table.ShowSelectFields = true;
  InstallQtFieldChooser(table);
  auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      auto* d = dynamic_cast<TAddFields*>(QApplication::activeModalWidget());
      if (!d) return;
      d->FieldsList->item(0)->setSelected(true);
      d->FieldsList->item(2)->setSelected(true);
      ok ? d->OkBtn->click() : d->CancelBtn->click();
    });
  };
  answer(true);
  table.BuildReport();
  EXPECT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.VisibleFields, (std::vector<AnsiString>{"item", "price"}));
  answer(false);
  table.BuildReport();
  EXPECT_EQ(table.ColumnCount(), 2);
}

}  // namespace
}  // namespace vr
