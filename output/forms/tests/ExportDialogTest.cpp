// The option dialogs of the exports (text, CSV, PDF, workbook, HTML, page
// pictures, RTF): never shown where there is no screen or none are
// installed, the options taken back whatever button closes them, a page
// range that does not read asked again, and a picture of each for a person
// to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrRTFExport.h"
#include "output/forms/ExportOptionDialogs.h"
#include "output/forms/TvrCSVExportDialog.h"
#include "output/forms/TvrHTMLExprSet.h"
#include "output/forms/TvrImgFltSet.h"
#include "output/forms/TvrOLEExcelSet.h"
#include "output/forms/TvrPDFExprSet.h"
#include "output/forms/TvrRTFExportForm.h"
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
  // Only this answer differs from THeadlessUiService; other requests still reach the headless base
  // class.
  bool HasScreen() const override { return true; }
};

// The UI service and the installed option dialogs are shared by the whole process, so a test that
// swaps either must put the previous one back at its end. Otherwise the tests that follow would
// start from the wrong one.
class ExportDialogs : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite: Qt allows one QApplication per process, and
  // widgets cannot be created before it exists.
  static void SetUpTestSuite() {
    testing::StartFormsTestApplication();
    InstallQtExportOptionDialogs();
  }
  // Must be called before ShowOptionsDialog, which blocks while the dialog is open; the answer
  // runs inside that call. The answer has to close the dialog, or the call does not return.
  // Capturing the test's locals by reference works because they outlive the call.
  template <class Form>
  static void AnswerDialog(std::function<void(Form&)> answer) {
    testing::AnswerModal<Form>(std::move(answer));
  }
};

TEST_F(ExportDialogs, NoScreenMeansNoDialogAndTheOptionsStay) {
  // With a screen, the calls below would open a modal dialog that nothing here answers, and the
  // test would hang.
  ASSERT_FALSE(UiService().HasScreen());
  TvrTextExport t;
  // Differs from the 1 that a fresh filter shows in the text dialog, so a reset to the default
  // would be noticed.
  t.ScaleX = 3;
  t.ExportFrames = true;
  // Skipping the dialog returns 1, the same result as OK, so a caller goes on with the export.
  EXPECT_EQ(t.ShowOptionsDialog(), 1);
  EXPECT_DOUBLE_EQ(t.ScaleX, 3);
  EXPECT_TRUE(t.ExportFrames);
  TvrCSVExport c;
  c.Delimiter = ",";
  EXPECT_EQ(c.ShowOptionsDialog(), 1);
  EXPECT_EQ(c.Delimiter, ",");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ExportDialogs, WithoutInstalledDialogsTheOptionStringApplies) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  // Installing null leaves no dialogs and hands over those installed before. They are kept here to
  // be put back below.
  auto dialogs = InstallExportOptionDialogs(nullptr);
  TvrCSVExport c;
  // A fresh filter has ";", so "|" below can only have come from this string.
  c.OptionString = "Csv_Delimiter=|";
  EXPECT_EQ(c.ShowOptionsDialog(), 1);
  EXPECT_EQ(c.Delimiter, "|");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // SetUpTestSuite does not run again, so without this the later tests would find no dialogs.
  InstallExportOptionDialogs(std::move(dialogs));
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, TextDialogGivesItsValuesBackOnEitherButton) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  // A new filter is built in each pass, so the Cancel pass starts from the defaults and not from
  // what the OK pass stored.
  for (bool ok : {true, false}) {
    TvrTextExport f;
    // Start values are the opposite of what is expected, so an answer that did not run fails the
    // test: filled must become true and pseudoEnabled false.
    bool filled = false, pseudoEnabled = true, askedAgain = false;
    AnswerDialog<TvrTXTExportForm>([&](TvrTXTExportForm& d) {
      filled = d.CB1->isChecked() && !d.CB3->isChecked() && d.E1->text() == "1";
      pseudoEnabled = d.CB4->isEnabled();  // off while frames are off
      d.CB1->setChecked(false);
      d.CB3->setChecked(true);
      d.CB4->setChecked(true);
      d.CB5->setChecked(false);
      // A comma is read as the decimal sign: "2,5" gives a ScaleX of 2.5.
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
    // Set after the answer is prepared but before the dialog opens, so it is the old value the
    // dialog starts from. In the Cancel pass "wide" is still in the edit at closing and 1.75
    // survives; in the OK pass the corrected "3" replaces it.
    f.ScaleY = 1.75;
    EXPECT_EQ(f.ShowOptionsDialog(), ok ? 1 : 2);
    EXPECT_EQ(askedAgain, ok);
    EXPECT_TRUE(filled);
    EXPECT_FALSE(pseudoEnabled);
    // From here to PageBreaks one expectation serves both passes, since Cancel writes the boxes
    // back as OK does. Only the return value and the unreadable scale tell the buttons apart.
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
  // The delimiter is the first whole character typed, not the first byte or UTF-16 unit. "|x"
  // gives "|", the full-width comma gives its two bytes A3 AC, and U+1F600, which takes two units
  // in a QString, gives four bytes. An empty edit leaves the ";" that was there.
  struct TCase {
    const char* Typed;
    const char* Expected;  // CP936
  } cases[] = {{"|x", "|"}, {"", ";"}, {"，x", "\xA3\xAC"}, {"、", "\xA1\xA2"}, {"\U0001F600;", "\x94\x39\xFC\x36"}};
  for (const TCase& c : cases) {
    TvrCSVExport f;
    AnswerDialog<TvrCSVExportForm>([&](TvrCSVExportForm& d) {
      EXPECT_EQ(d.E3->text(), ";");
      d.E3->setText(c.Typed);
      d.CB2->setChecked(true);
      d.E2->setText("0.5");
      // Closes with Cancel, hence the result 2; the delimiter, the box and the scale must still
      // arrive in the filter.
      d.Button2->click();
    });
    EXPECT_EQ(f.ShowOptionsDialog(), 2);
    EXPECT_EQ(f.Delimiter, AnsiString(c.Expected)) << c.Typed;
    EXPECT_TRUE(f.ConvertToOEM);
    EXPECT_DOUBLE_EQ(f.ScaleY, 0.5);
  }
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, PDFDialogValuesReachTheFilterAndPasswordsStayHidden) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  for (bool ok : {true, false}) {
    TOstraFrPDFExport f;
    // Author is left unset, so the dialog has to fill its author edit from another source.
    f.Title = "Orders";
    bool filled = false, lockedAtFirst = false, unlocked = false, hidden = false;
    AnswerDialog<TvrPDFExprSet>([&](TvrPDFExprSet& d) {
      // The edit named edAuthor shows the Title. Author belongs to Edit2, which starts with the
      // signed-in user's name and is read back into Author further down.
      filled = d.chkExportFrames->isChecked() && d.edAuthor->text() == "Orders" &&
               d.Edit2->text() == QString::fromStdString(SignedInUserName()) && d.ComboBox1->count() == 3 &&
               d.ComboBox1->currentIndex() == 0;
      lockedAtFirst = !d.gbExportImages->isEnabled();
      // Ticking this box sets UseSecurity and enables the group, which is locked until then. The
      // state is therefore read once before and once after.
      d.CheckBox1->setChecked(true);
      unlocked = d.gbExportImages->isEnabled();
      hidden = d.Edit1->echoMode() == QLineEdit::Password && d.Edituserp->echoMode() == QLineEdit::Password;
      d.chkExportImages->setChecked(false);
      d.Edit1->setText("owner pw");
      d.Edituserp->setText("reader");
      // The last of the three entries; it must come back as kPdfSecurity128 and make KeyBits()
      // return 128.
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
    // The edit holds Unicode while the filter stores CP936 bytes, so the expected name is
    // converted before comparing.
    EXPECT_EQ(f.Author, Utf8ToCp936("张三"));
    EXPECT_EQ(f.Keywords, "sales");
    EXPECT_EQ(f.KeyBits(), 128);
    // The three parts combine to 0x7FFFFAD4: 0x7FFFF0C0 with 0x804 gives 0x7FFFF8C4, and 0x210 is
    // added to that.
    EXPECT_EQ(f.Permissions(), 0x7FFFF0C0 | 0x804 | 0x210);
  }
  InstallUiService(std::move(previous));
}

// The workbook dialog: its presets, its values in the filter on OK, and a
// page range that does not read asked again on OK and kept out on Cancel.
TEST_F(ExportDialogs, WorkbookDialogPresetsRangeAndScales) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  for (bool ok : {true, false}) {
    TvrOLEExcelExport f;
    // The dialog shows scales in percent, so 1.5 appears as 150, and the 80 entered for ScaleY
    // comes back as 0.8.
    f.ScaleX = 1.5;
    f.PageRange = "2";
    bool filled = false, better = false, faster = false, askedAgain = false;
    AnswerDialog<TvrOLEExcelSet>([&](TvrOLEExcelSet& d) {
      filled = d.Scales.E_ScaleX->value() == 150 && d.Range.E_Range->text() == "2" && d.CB_Merged->isChecked() &&
               !d.CB_Borders->isChecked();
      // Better is pressed first so that Faster has something to undo: Better ticks all four boxes,
      // then Faster clears CB_HQ and CB_Borders and leaves the other two ticked. HighQuality is
      // false at the end for this reason.
      d.Better->click();
      better = d.CB_Merged->isChecked() && d.CB_WrapWords->isChecked() && d.CB_HQ->isChecked() &&
               d.CB_Borders->isChecked();
      d.Faster->click();
      faster = d.CB_Merged->isChecked() && d.CB_WrapWords->isChecked() && !d.CB_HQ->isChecked() &&
               !d.CB_Borders->isChecked();
      d.CB_OpenExcel->setChecked(true);
      d.Scales.E_ScaleY->setValue(80);
      d.Range.E_Range->setText("1,x");
      // OK with "1,x" must leave the dialog open, so a readable range is typed before the second
      // click. The Cancel pass closes with "1,x" still in the edit.
      if (ok) {
        d.OK->click();
        askedAgain = d.isVisible();
        d.Range.E_Range->setText("1, 3-5");
      }
      (ok ? d.OK : d.Cancel)->click();
    });
    EXPECT_EQ(f.ShowOptionsDialog(), ok ? 1 : 2);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(better);
    EXPECT_TRUE(faster);
    EXPECT_EQ(askedAgain, ok);
    EXPECT_TRUE(f.OpenExcelAfterExport);
    EXPECT_FALSE(f.HighQuality);
    EXPECT_DOUBLE_EQ(f.ScaleX, 1.5);
    EXPECT_DOUBLE_EQ(f.ScaleY, 0.8);
    // The range is the one value here that differs by button. OK stores the text as typed, blank
    // included; Cancel drops the unreadable "1,x" and keeps the earlier "2".
    EXPECT_EQ(f.PageRange, ok ? "1, 3-5" : "2");
  }
  InstallUiService(std::move(previous));
}

// The HTML dialog: page breaks enable the navigator and the pages; one MHT
// archive turns breaks, navigator, pages and frames off and keeps the
// pictures beside the document.
TEST_F(ExportDialogs, HtmlDialogFollowsPageBreaksAndTheArchive) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  TvrHTMLTableExport f;
  // Switched on beforehand so that the archive has a setting to clear; the box must be unticked
  // afterwards.
  f.MozillaFrames = true;
  bool navigatorFollows = false, archiveRule = false;
  AnswerDialog<TvrHTMLExprSet>([&](TvrHTMLExprSet& d) {
    // click() toggles, so this turns page breaks off only because a new filter starts with them
    // on.
    d.CB_PageBreaks->click();  // off
    navigatorFollows = !d.CB_Navigator->isEnabled() && !d.CB_Multipage->isEnabled();
    d.CB_PageBreaks->click();  // on again
    navigatorFollows = navigatorFollows && d.CB_Navigator->isEnabled();
    d.CB_ExpMht->click();
    archiveRule = !d.CB_PageBreaks->isChecked() && d.CB_PicsSame->isChecked() && !d.CB_Navigator->isChecked() &&
                  !d.CB_Multipage->isChecked() && !d.CB_Mozilla->isChecked() && !d.CB_PageBreaks->isEnabled() &&
                  !d.CB_Mozilla->isEnabled();
    d.CB_ExpMht->click();  // off again (an archive would make a work folder): the boxes stay as set
    // Leaving the archive enables the boxes again but does not tick them again. That is why
    // PageBreaks and MozillaFrames are false and PicsInSameFolder is true after OK.
    archiveRule = archiveRule && d.CB_PageBreaks->isEnabled();
    d.CB_FixWidth->setChecked(true);
    d.Scales.E_ScaleX->setValue(200);
    d.Range.E_Range->setText("2-3");
    d.OK->click();
  });
  EXPECT_EQ(f.ShowOptionsDialog(), 1);
  EXPECT_TRUE(navigatorFollows);
  EXPECT_TRUE(archiveRule);
  EXPECT_FALSE(f.Mhtpage());
  EXPECT_FALSE(f.PageBreaks);
  EXPECT_FALSE(f.MozillaFrames);
  EXPECT_TRUE(f.PicsInSameFolder);
  EXPECT_TRUE(f.FixedWidth);
  EXPECT_DOUBLE_EQ(f.ScaleX, 2.0);
  EXPECT_EQ(f.PageRange, "2-3");
  InstallUiService(std::move(previous));
}

TEST_F(ExportDialogs, PictureAndRtfDialogsGiveTheirValuesBack) {
  auto previous = InstallUiService(std::make_unique<TScreenUiService>());
  TvrJPEGExport jpeg;
  bool qualityEnabled = false, cropShown = true;
  AnswerDialog<TvrImgFltSet>([&](TvrImgFltSet& d) {
    // Read before the value is changed: for a JPEG filter the quality edit is enabled and starts
    // at kDefaultJpegQuality.
    qualityEnabled = d.Quality->isEnabled() && d.Quality->value() == kDefaultJpegQuality;
    d.Quality->setValue(40);
    d.Mono->setChecked(true);
    cropShown = d.CropPage->isChecked();
    d.CropPage->setChecked(true);
    d.Range.E_Range->setText("1");
    d.OK->click();
  });
  EXPECT_EQ(jpeg.ShowOptionsDialog(), 1);
  EXPECT_TRUE(qualityEnabled);
  EXPECT_EQ(jpeg.Quality, 40);
  EXPECT_TRUE(jpeg.Monochrome);
  EXPECT_FALSE(cropShown);  // whole pages unless asked
  EXPECT_TRUE(jpeg.CropImages);
  EXPECT_EQ(jpeg.PageRange, "1");

  TvrRTFExport rtf;
  // The second dialog of this test needs an answer of its own, prepared before its own
  // ShowOptionsDialog call.
  AnswerDialog<TvrRTFExportForm>([&](TvrRTFExportForm& d) {
    d.CB2->setChecked(true);
    d.CB3->setChecked(true);
    d.E1->setText("1,5");
    d.Button1->click();
  });
  EXPECT_EQ(rtf.ShowOptionsDialog(), 1);
  EXPECT_TRUE(rtf.ExportBitmaps);
  EXPECT_TRUE(rtf.ConvertToTable);
  EXPECT_DOUBLE_EQ(rtf.ScaleX, 1.5);
  InstallUiService(std::move(previous));
}

// No dialog is run here, so neither a screen service nor an answer is needed. The forms are filled
// straight from their filters and drawn without being shown.
TEST_F(ExportDialogs, PicturesOfTheDialogs) {
  TvrTextExport t;
  TvrTXTExportForm text;
  text.FillFrom(t);
  TvrCSVExport c;
  TvrCSVExportForm csv;
  csv.FillFrom(c);
  TOstraFrPDFExport p;
  // Puts the security part of the dialog into its enabled state for the picture.
  p.UseSecurity = true;
  p.OwnerPassword = "secret";
  TvrPDFExprSet pdf;
  pdf.FillFrom(p);
  TvrOLEExcelExport x;
  TvrOLEExcelSet xlsx;
  xlsx.FillFrom(x);
  TvrHTMLTableExport h;
  TvrHTMLExprSet html;
  html.FillFrom(h);
  TvrJPEGExport j;
  TvrImgFltSet img;
  img.FillFrom(j);
  TvrRTFExport r;
  TvrRTFExportForm rtf;
  rtf.FillFrom(r);
  // The casts give the list a single element type; pointers to different form classes would not
  // deduce one.
  for (QDialog* d : {static_cast<QDialog*>(&text), static_cast<QDialog*>(&csv), static_cast<QDialog*>(&pdf),
                     static_cast<QDialog*>(&xlsx), static_cast<QDialog*>(&html), static_cast<QDialog*>(&img),
                     static_cast<QDialog*>(&rtf)}) {
    // The PDF form keeps its own size; the others are fitted to their contents before drawing.
    if (d != &pdf) d->adjustSize();
    const QPixmap pic = d->grab();
    EXPECT_GT(pic.width(), 100);
    // The object name becomes the file name, so two forms sharing a name would overwrite each
    // other's picture.
    EXPECT_TRUE(pic.save(QString(VESSA_BINARY_DIR) + "/" + d->objectName() + ".png"));
  }
}

}  // namespace
}  // namespace vr
