// The option dialogs of the text and CSV exports: never shown where there is
// no screen or none are installed, the options taken back whatever button
// closes them, and a picture of each for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "output/TvrCSVExport.h"
#include "output/forms/ExportOptionDialogs.h"
#include "output/forms/TvrCSVExportDialog.h"
#include "output/forms/TvrTextExportDialog.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

// A service that says there is a screen, so that the filters run their
// dialogs (which the tests close from a timer).
class TScreenUiService : public THeadlessUiService {
 public:
  bool HasScreen() const override { return true; }
};

class ExportDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::StartFormsTestApplication();
    InstallQtExportOptionDialogs();
  }
  template <class Form>
  static void AnswerDialog(std::function<void(Form&)> answer) {
    testing::AnswerModal<Form>(std::move(answer));
  }
};

TEST_F(ExportDialogs, NoScreenMeansNoDialogAndTheOptionsStay) {
  ASSERT_FALSE(UiService().HasScreen());
  TvrTextExport t;
  t.ScaleX = 3;
  t.ExportFrames = true;
  EXPECT_EQ(t.ShowOptionsDialog(), 1);
  EXPECT_DOUBLE_EQ(t.ScaleX, 3);
  EXPECT_TRUE(t.ExportFrames);
  TvrCSVExport c;
  c.Delimiter = ',';
  EXPECT_EQ(c.ShowOptionsDialog(), 1);
  EXPECT_EQ(c.Delimiter, ',');
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ExportDialogs, WithoutInstalledDialogsTheOptionStringApplies) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  auto dialogs = InstallExportOptionDialogs(nullptr);
  TvrCSVExport c;
  c.OptionString = "Csv_Delimiter=|";
  EXPECT_EQ(c.ShowOptionsDialog(), 1);
  EXPECT_EQ(c.Delimiter, '|');
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  InstallExportOptionDialogs(std::move(dialogs));
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, TextDialogGivesItsValuesBackOnEitherButton) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  for (bool ok : {true, false}) {
    TvrTextExport f;
    bool filled = false, pseudoEnabled = true, askedAgain = false;
    AnswerDialog<TvrTXTExportForm>([&](TvrTXTExportForm& d) {
      filled = d.CB1->isChecked() && !d.CB3->isChecked() && d.E1->text() == "1";
      pseudoEnabled = d.CB4->isEnabled();  // off while frames are off
      d.CB1->setChecked(false);
      d.CB3->setChecked(true);
      d.CB4->setChecked(true);
      d.CB5->setChecked(false);
      d.E1->setText("2,5");
      d.E2->setText("wide");
      if (ok) {
        // A scale that is no number is reported and asked again.
        d.Button1->click();
        askedAgain = d.isVisible();
        d.E2->setText("3");
      }
      (ok ? d.Button1 : d.Button2)->click();
    });
    f.ScaleY = 1.75;
    EXPECT_EQ(f.ShowOptionsDialog(), ok ? 1 : 2);
    EXPECT_EQ(askedAgain, ok);
    EXPECT_TRUE(filled);
    EXPECT_FALSE(pseudoEnabled);
    EXPECT_FALSE(f.KillEmptyLines);
    EXPECT_TRUE(f.ExportFrames);
    EXPECT_TRUE(f.UsePseudographic);
    EXPECT_FALSE(f.PageBreaks);
    EXPECT_DOUBLE_EQ(f.ScaleX, 2.5);
    EXPECT_DOUBLE_EQ(f.ScaleY, ok ? 3.0 : 1.75);  // on Cancel a scale that is no number keeps the old one
  }
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, CSVDialogKeepsTheDelimiterWhenTheEditIsEmpty) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  struct TCase {
    const char* Typed;
    char Expected;
  } cases[] = {{"|x", '|'}, {"", ';'}};
  for (const TCase& c : cases) {
    TvrCSVExport f;
    AnswerDialog<TvrCSVExportForm>([&](TvrCSVExportForm& d) {
      EXPECT_EQ(d.E3->text(), ";");
      d.E3->setText(c.Typed);
      d.CB2->setChecked(true);
      d.E2->setText("0.5");
      d.Button2->click();
    });
    EXPECT_EQ(f.ShowOptionsDialog(), 2);
    EXPECT_EQ(f.Delimiter, c.Expected) << c.Typed;
    EXPECT_TRUE(f.ConvertToOEM);
    EXPECT_DOUBLE_EQ(f.ScaleY, 0.5);
  }
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, PicturesOfBothDialogs) {
  TvrTextExport t;
  TvrTXTExportForm text;
  text.FillFrom(t);
  TvrCSVExport c;
  TvrCSVExportForm csv;
  csv.FillFrom(c);
  for (QDialog* d : {static_cast<QDialog*>(&text), static_cast<QDialog*>(&csv)}) {
    d->adjustSize();
    const QPixmap pic = d->grab();
    EXPECT_GT(pic.width(), 100);
    EXPECT_TRUE(pic.save(QString(VESSA_BINARY_DIR) + "/" + d->objectName() + ".png"));
  }
}

}  // namespace
}  // namespace vr
