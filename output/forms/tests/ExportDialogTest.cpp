// The option dialogs of the text and CSV exports: never shown where there is
// no screen or none are installed, the options taken back whatever button
// closes them, and a picture of each for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/forms/ExportOptionDialogs.h"
#include "output/forms/TvrCSVExportDialog.h"
#include "output/forms/TvrPDFExprSet.h"
#include "output/forms/TvrTextExportDialog.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/rtl/Cp936.h"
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

TEST_F(ExportDialogs, PDFDialogValuesReachTheFilterAndPasswordsStayHidden) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  for (bool ok : {true, false}) {
    TOstraFrPDFExport f;
    f.Title = "Orders";
    bool filled = false, lockedAtFirst = false, unlocked = false, hidden = false;
    AnswerDialog<TvrPDFExprSet>([&](TvrPDFExprSet& d) {
      filled = d.chkExportFrames->isChecked() && d.edAuthor->text() == "Orders" &&
               d.Edit2->text() == QString::fromStdString(SignedInUserName()) && d.ComboBox1->count() == 3 &&
               d.ComboBox1->currentIndex() == 0;
      lockedAtFirst = !d.gbExportImages->isEnabled();
      d.CheckBox1->setChecked(true);
      unlocked = d.gbExportImages->isEnabled();
      hidden = d.Edit1->echoMode() == QLineEdit::Password && d.Edituserp->echoMode() == QLineEdit::Password;
      d.chkExportImages->setChecked(false);
      d.Edit1->setText("owner pw");
      d.Edituserp->setText("reader");
      d.ComboBox1->setCurrentIndex(2);
      d.CheckBox2->setChecked(true);
      d.CheckBox4->setChecked(true);
      d.Edit2->setText(QString::fromUtf8("张三"));
      d.edKeyWord->setText("sales");
      (ok ? d.OK : d.Cancel)->click();
    });
    EXPECT_EQ(f.ShowOptionsDialog(), ok ? 1 : 2);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(lockedAtFirst);
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(hidden);
    // Cancel keeps the edits too, for the next export.
    EXPECT_TRUE(f.UseSecurity);
    EXPECT_FALSE(f.ExportImages);
    EXPECT_EQ(f.OwnerPassword, "owner pw");
    EXPECT_EQ(f.UserPassword, "reader");
    EXPECT_EQ(f.SecurityLevel, kPdfSecurity128);
    EXPECT_EQ(f.Author, Utf8ToCp936("张三"));
    EXPECT_EQ(f.Keywords, "sales");
    EXPECT_EQ(f.KeyBits(), 128);
    EXPECT_EQ(f.Permissions(), 0x7FFFF0C0 | 0x804 | 0x210);
  }
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, PicturesOfTheDialogs) {
  TvrTextExport t;
  TvrTXTExportForm text;
  text.FillFrom(t);
  TvrCSVExport c;
  TvrCSVExportForm csv;
  csv.FillFrom(c);
  TOstraFrPDFExport p;
  p.UseSecurity = true;
  p.OwnerPassword = "secret";
  TvrPDFExprSet pdf;
  pdf.FillFrom(p);
  for (QDialog* d : {static_cast<QDialog*>(&text), static_cast<QDialog*>(&csv), static_cast<QDialog*>(&pdf)}) {
    if (d != &pdf) d->adjustSize();
    const QPixmap pic = d->grab();
    EXPECT_GT(pic.width(), 100);
    EXPECT_TRUE(pic.save(QString(VESSA_BINARY_DIR) + "/" + d->objectName() + ".png"));
  }
}

}  // namespace
}  // namespace vr
