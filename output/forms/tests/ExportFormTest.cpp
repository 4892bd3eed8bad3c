// The export dialog: the file name completed from the chosen filter's mask,
// the rows taken from the engine's filter registry in its order, OK only
// with a row and a name, the folder chooser, and Cancel or Esc choosing
// nothing.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "engine/Registries.h"
#include "engine/TvrReport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrTextExport.h"
#include "output/forms/TFExportFormWindow.h"
#include "output/forms/TvrSpeedButton.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// The name is cut at the last dot after the last path separator, and the mask's text from its
// first dot is added. "/v1.2/a.b.pdf" with "*.csv" keeps "/v1.2/a.b" and becomes "/v1.2/a.b.csv";
// "*.tar.gz" contributes ".tar.gz". A path ending in a separator takes the default name first, and
// an empty edit stays empty.
TEST(AdjustExportFileName, CompletesTheNameFromTheMask) {
  struct TCase {
    const char *Edit, *Mask, *Default, *Expected;
  } cases[] = {
      {"C:\\out\\", "*.xls", "Sales", "C:\\out\\Sales.xls"},    // a folder only: the default name
      {"C:\\out\\a.pdf", "*.html", "Sales", "C:\\out\\a.html"},  // the extension replaced
      {"/out/", "*.xls", "Sales", "/out/Sales.xls"},
      {"/out/a", "*.txt", "Sales", "/out/a.txt"},                   // appended
      {"/v1.2/a.b.pdf", "*.csv", "Sales", "/v1.2/a.b.csv"},        // only the file's last extension
      {"/v1.2/", "*.csv", "Sales", "/v1.2/Sales.csv"},             // no dot of the folder is taken
      {"a.txt", "*.tar.gz", "Sales", "a.tar.gz"},                  // the mask from its first dot
      {"", "*.pdf", "Sales", ""},                                  // nothing to complete
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AdjustExportFileName(c.Edit, c.Mask, c.Default), c.Expected) << c.Edit << " " << c.Mask;
}

// The answer given to AnswerModal runs inside form.Execute, so whatever it relies on, such as
// scripted answers or BrowseFolder, has to be set before that call.
class ExportForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartEngineWindowTests(); }
  void SetUp() override {
    // The installed service is owned by the installation; ui is a plain pointer for queueing
    // answers and is valid only until TearDown puts the previous service back.
    previous = InstallUiService(std::unique_ptr<TUiService>(ui = new TScriptedUiService));
    report.ReportName = "Sales";
  }
  void TearDown() override { InstallUiService(std::move(previous)); }

  // The dialog lists filters in registry order, so the registry index is also the row. A filter
  // that is not registered gives -1, for which topLevelItem returns null.
  int RowOf(TFExportFormWindow& d, TvrExportFilter* f) {
    const auto& filters = Registries().ExportFilters;
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i].Filter == f) return static_cast<int>(i);
    return -1;
  }

  // These two are found in the registry by address although the fixture does not add them:
  // constructing a filter registers it.
  TvrTextExport text;
  TvrCSVExport csv;
  TvrReport report;
  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TUiService> previous;
  TQtExportForm form;
};

TEST_F(ExportForm, ListsTheRegisteredFiltersAndGivesTheChosenOne) {
  std::vector<QString> rows;
  bool okAtStart = true, okWithRow = false;
  QString adjusted;
  testing::AnswerModal<TFExportFormWindow>([&](TFExportFormWindow& d) {
    for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
      rows.push_back(d.ListView1->topLevelItem(i)->text(0) + "|" + d.ListView1->topLevelItem(i)->text(1));
    okAtStart = d.BitBtn1->isEnabled();
    // Selecting the row is enough to rewrite the name in Edit1 and enable OK; both are read right
    // after it.
    d.ListView1->topLevelItem(RowOf(d, &csv))->setSelected(true);
    adjusted = d.Edit1->text();
    okWithRow = d.BitBtn1->isEnabled();
    d.BitBtn1->click();
  });
  TvrExportFilter* chosen = nullptr;
  // Goes in as the suggested name and comes out as the completed one: "old.pdf" with the CSV mask
  // becomes "old.csv".
  AnsiString file = "/tmp/out/old.pdf";
  ASSERT_TRUE(form.Execute(&report, chosen, file));
  const auto& filters = Registries().ExportFilters;
  // Must stop the test on a mismatch, as the loop below indexes rows by the registry's size.
  ASSERT_EQ(rows.size(), filters.size());
  for (size_t i = 0; i < filters.size(); ++i)
    EXPECT_EQ(rows[i], ToQString(filters[i].FilterDesc) + "|" + ToQString(filters[i].FilterExt));
  EXPECT_FALSE(okAtStart);  // no row chosen yet
  EXPECT_TRUE(okWithRow);
  EXPECT_EQ(adjusted, "/tmp/out/old.csv");
  EXPECT_EQ(chosen, &csv);
  EXPECT_EQ(file, "/tmp/out/old.csv");
}

TEST_F(ExportForm, TheFolderChooserTakesTheDefaultNameAndOkNeedsAName) {
  bool okWithEmptyName = true;
  testing::AnswerModal<TFExportFormWindow>([&](TFExportFormWindow& d) {
    d.ListView1->topLevelItem(RowOf(d, &text))->setSelected(true);
    // Cleared after the row is selected, because selecting would complete the name again. OK must
    // then be disabled although a row is chosen.
    d.Edit1->clear();
    okWithEmptyName = d.BitBtn1->isEnabled();
    d.SpeedButton1Click();  // answered by the scripted folder below
    // With a row and a name present, a double click accepts the dialog as OK does.
    d.ListView1DblClick();
  });
  // Queued before Execute, since the folder chooser asks for it while the dialog is open. The
  // folder "/tmp", the report name "Sales" and the text filter's extension make "/tmp/Sales.txt".
  ui->Answers.push_back({IDOK, "/tmp"});
  TvrExportFilter* chosen = nullptr;
  AnsiString file = "/elsewhere/a.pdf";
  ASSERT_TRUE(form.Execute(&report, chosen, file));
  EXPECT_FALSE(okWithEmptyName);
  EXPECT_EQ(chosen, &text);
  EXPECT_EQ(file, "/tmp/Sales.txt");  // no earlier file part kept
}

// A target that is no local file: the host hides the folder button.
TEST_F(ExportForm, TheFolderButtonShowsOnlyForLocalTargets) {
  for (bool local : {true, false}) {
    // Starts as the wrong answer, so the check fails if the dialog did not open.
    bool shown = !local;
    testing::AnswerModal<TFExportFormWindow>([&](TFExportFormWindow& d) {
      // Asks whether the button would show along with its dialog, whatever the dialog's own state
      // on the screen.
      shown = d.SpeedButton1->isVisibleTo(&d);
      d.BitBtn2->click();
    });
    TvrExportFilter* chosen = nullptr;
    AnsiString file = "Sales_20260101.pdf";
    // The form is shared by both passes, so the flag is set in each one.
    form.BrowseFolder = local;
    EXPECT_FALSE(form.Execute(&report, chosen, file));
    EXPECT_EQ(shown, local);
  }
}

TEST_F(ExportForm, CancelEscAndADoubleClickWithoutARowChooseNothing) {
  // 0 presses the Cancel button, 1 sends Esc, 2 double-clicks with no row selected.
  for (int way = 0; way < 3; ++way) {
    bool stillOpen = false;
    testing::AnswerModal<TFExportFormWindow>([&](TFExportFormWindow& d) {
      if (way == 0) {
        d.BitBtn2->click();
      } else if (way == 1) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the dialog, so the test does not depend on which window has the
        // keyboard focus.
        QApplication::sendEvent(&d, &esc);
      } else {
        d.ListView1DblClick();
        stillOpen = d.isVisible();
        // The double click must not have closed the dialog, so it is closed here; otherwise
        // Execute would not return.
        d.reject();
      }
    });
    TvrExportFilter* chosen = nullptr;
    AnsiString file = "/tmp/a.txt";
    EXPECT_FALSE(form.Execute(&report, chosen, file)) << way;
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(file, "/tmp/a.txt");
    if (way == 2) {
      EXPECT_TRUE(stillOpen);
    }
  }
}

TEST_F(ExportForm, Picture) {
  TFExportFormWindow d;
  for (const TvrExportFilterInfo& info : Registries().ExportFilters) d.AddFilter(info.FilterDesc, info.FilterExt);
  // The default name and the folder are set before a row is selected, because selecting is what
  // completes the name from them.
  d.DefaultFileName = "Sales";
  d.Edit1->setText("/home/user/reports/");
  d.ListView1->topLevelItem(0)->setSelected(true);
  d.show();
  const QPixmap pic = d.grab();
  // The size is compared exactly, in device pixels, so it holds at a scale factor of 1.
  EXPECT_EQ(pic.size(), QSize(404, 199));
  EXPECT_TRUE(pic.save(QString(VESSA_BINARY_DIR) + "/export_dialog.png"));
}

}  // namespace
}  // namespace vr
