// The designer's option dialogs over a real designer window and report:
// page options, report options with the password, designer options with
// the editor fonts kept in the registry stand-in, and the objects'
// restrictions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "designer/tools/TGlyphListDelegate.h"
#include "designer/dialogs/TvrDesOptionsForm.h"
#include "designer/dialogs/TvrDocOptForm.h"
#include "designer/dialogs/TvrPasswForm.h"
#include "designer/dialogs/TvrPgoptForm.h"
#include "designer/dialogs/TvrRestrictionsForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrPrinter.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "output/forms/TvrSpeedButton.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

using testing::Snapshot;
using testing::WhenShown;

// The id of the A5 paper, not its row in the paper box. Tests look it up in the form's PaperIds,
// whose positions match the rows of ComB1.
constexpr int kPaperA5 = 11;

// Fixture for the dialog tests. Each test gets its own registry and designer window. A test first
// hands WhenShown what to do in the dialog, then calls the function that opens it, and afterwards
// checks the report, page or window for what was stored.
class OptionDialogs : public testing::TDesignerWindowTest {
 protected:
  void SetUp() override {
    // The registry is in place before the base class sets up, so whatever is read from there on
    // finds this test's own registry.
    registry_.emplace("/tmp/vessa-options-XXXXXX");
    TDesignerWindowTest::SetUp();
  }
  void TearDown() override {
    // Torn down in the reverse order of SetUp: the base class goes first, while the test's
    // registry still exists.
    TDesignerWindowTest::TearDown();
    registry_.reset();
  }
  // Turns a paper id into its row in the paper box, or -1 if the id is not listed.
  static int IndexOf(const std::vector<int>& ids, int id) {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return static_cast<int>(i);
    return -1;
  }

 private:
  // Held as an optional so that SetUp and TearDown, not the fixture's construction, decide when it
  // begins and ends.
  std::optional<testing::TFreshRegistry> registry_;  // the registry of this test's own
};

// ---- units ---------------------------------------------------------------------

TEST_F(OptionDialogs, MillimetresShowAndStoreInTheEnginesPixels) {
  // The engine counts 3.6 pixels to the millimetre, and the text keeps four significant digits: 38
  // / 3.6 = 10.5556 shows as "10.56", and 1 / 3.6 as "0.2778".
  struct Case {
    int pixels;
    const char* shown;
  } shown[] = {{36, "10"}, {0, "0"}, {38, "10.56"}, {18, "5"}, {1, "0.2778"}, {3600, "1000"}};
  for (const Case& c : shown) EXPECT_EQ(PixelsToMillimetreText(c.pixels), c.shown) << c.pixels;
  // Comma and point both serve as the decimal sign and blanks around the number are ignored. The
  // result is rounded, not cut: 10.5 * 3.6 = 37.8 gives 38. The text therefore need not come back
  // as typed, since 38 shows as "10.56".
  struct Typed {
    const char* text;
    int pixels;
  } typed[] = {{"10,5", 38}, {"10.5", 38}, {" 10 ", 36}, {"0", 0}, {"5", 18}};
  for (const Typed& t : typed) EXPECT_EQ(MillimetreTextToPixels(t.text), t.pixels) << t.text;
  EXPECT_THROW(MillimetreTextToPixels("ten"), EConvertError);
  // Paper sizes use another unit than margins: tenths of a millimetre, so 2100 is 210 mm and 148,5
  // mm is 1485.
  EXPECT_EQ(TenthsToMillimetreText(2100), "210");
  EXPECT_EQ(MillimetreTextToTenths("148,5"), 1485);
}

// ---- page options ------------------------------------------------------------------

TEST_F(OptionDialogs, PageOptionsShowThePageAndStoreWhatIsTyped) {
  // Margins in pixels: 36 left, 18 top and 72 bottom must show as 10, 5 and 20 mm in E3, E4 and
  // E6.
  page->pgMargins = TRect{36, 18, 36, 72};
  // CB5 works the other way round from the field: a nonzero UseMargins shows it unchecked, and
  // checking it stores 0.
  page->UseMargins = 0xFFFF;
  page->ColCount = 1;
  Open();
  WhenShown<TvrPgoptForm>([](TvrPgoptForm& f) {
    EXPECT_EQ(f.E3->text(), "10");
    EXPECT_EQ(f.E4->text(), "5");
    EXPECT_EQ(f.E6->text(), "20");
    EXPECT_FALSE(f.CB5->isChecked());
    EXPECT_EQ(f.Edit1->text(), "1");
    f.E3->setText("10,5");
    // The column count starts at 1; two clicks up give 3 and the later click down leaves the 2
    // that is stored.
    f.SB1->click();
    f.SB1->click();
    EXPECT_EQ(f.Edit1->text(), "3");
    f.SB2->click();
    // The column gap is in millimetres too: 5 * 3.6 = 18 pixels in ColGap.
    f.E7->setText("5");
    f.CB1->setChecked(true);
    f.CB5->setChecked(true);
    f.accept();
  });
  ASSERT_TRUE(ShowPageOptions(*form));
  EXPECT_EQ(page->pgMargins.Left, 38);
  // The top margin was not typed over, so it must survive the trip through its text: 18 pixels,
  // "5", 18 pixels.
  EXPECT_EQ(page->pgMargins.Top, 18);
  EXPECT_EQ(page->ColCount, 2);
  EXPECT_EQ(page->ColGap, 18);
  EXPECT_NE(page->PrintToPrevPage, 0);
  EXPECT_EQ(page->UseMargins, 0);
  EXPECT_TRUE(form->IsModified());
}

// Calls the handler of the down button directly on a form filled from the page; at 0 a further
// step down leaves the text as it is.
TEST_F(OptionDialogs, PageOptionsColumnCountDoesNotGoBelowZero) {
  TvrPgoptForm f;
  f.Fill(PageOptionsOf(*page, false));
  f.Edit1->setText("0");
  f.SB2Click();
  EXPECT_EQ(f.Edit1->text(), "0");
}

TEST_F(OptionDialogs, ANonUserPaperDisablesItsSizeAndStoresZeroByZero) {
  TvrPgoptForm f;
  TPageOptions o = PageOptionsOf(*page, false);
  // A custom paper takes its size from the options, in tenths of a millimetre: 1000 by 1500 shows
  // as 100 by 150.
  o.PaperSize = kPaperCustom;
  o.PaperWidth = 1000;
  o.PaperHeight = 1500;
  f.Fill(o);
  f.show();
  EXPECT_TRUE(f.E1->isEnabled());
  EXPECT_EQ(f.E1->text(), "100");
  EXPECT_EQ(f.E2->text(), "150");
  const int a5 = IndexOf(f.PaperIds, kPaperA5);
  ASSERT_GE(a5, 0);
  f.ComB1->setCurrentIndex(a5);
  // The row was set from code, so the test calls the handler itself instead of relying on a signal
  // meant for a user's choice.
  f.ComB1Click();
  EXPECT_FALSE(f.E1->isEnabled());
  EXPECT_FALSE(f.Label2->isEnabled());
  // With a listed paper the size comes out as 0 by 0, whatever custom size was filled in before;
  // the paper id alone tells the size.
  const TPageOptions v = f.Values();
  EXPECT_EQ(v.PaperSize, kPaperA5);
  EXPECT_EQ(v.PaperWidth, 0);
  EXPECT_EQ(v.PaperHeight, 0);
  // The user size reads its boxes again.
  f.ComB1->setCurrentIndex(IndexOf(f.PaperIds, kPaperCustom));
  f.ComB1Click();
  f.E1->setText("120,5");
  f.E2->setText("80");
  EXPECT_EQ(f.Values().PaperWidth, 1205);
  EXPECT_EQ(f.Values().PaperHeight, 800);
}

TEST_F(OptionDialogs, PageOptionsOrientationShowsOnePictureAndRefusesBadNumbers) {
  Open();
  WhenShown<TvrPgoptForm>([this](TvrPgoptForm& f) {
    EXPECT_TRUE(f.RB1->isChecked());
    EXPECT_TRUE(f.imgPortrait->isVisible());
    EXPECT_FALSE(f.imgLandScape->isVisible());
    f.RB2->click();
    EXPECT_FALSE(f.imgPortrait->isVisible());
    EXPECT_TRUE(f.imgLandScape->isVisible());
    Snapshot(f, "page-options");
    f.E4->setText("abc");
    f.accept();  // refused with a message: the dialog stays
    EXPECT_TRUE(f.isVisible());
    // The refusal gives exactly one message, which the fixture records in Asked. The dialog is
    // still open after it, so the handler has to reject it or the call below would not return.
    EXPECT_EQ(asked->Asked.size(), 1u);
    f.reject();
  });
  // One bad number holds back everything: the landscape choice made before it is not stored
  // either, and the window does not count as modified.
  const TRect before = page->pgMargins;
  EXPECT_FALSE(ShowPageOptions(*form));
  EXPECT_EQ(page->pgMargins.Top, before.Top);
  EXPECT_EQ(page->pgOr, 0);
  EXPECT_FALSE(form->IsModified());
}

TEST_F(OptionDialogs, ThePageOptionsCommandOpensTheDialog) {
  Open();
  // Expectations inside a handler that never runs cannot fail, so the flag proves that the command
  // really opened the dialog.
  bool shown = false;
  WhenShown<TvrPgoptForm>([&shown](TvrPgoptForm& f) {
    shown = true;
    f.RB2->click();
    f.accept();
  });
  form->PgB3Click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(page->pgOr, 1);
}

TEST_F(OptionDialogs, PageOptionsDoNothingWhileRestricted) {
  Open();
  // DesignerRestrictions returns a reference to shared state, so the old value is put back for
  // later tests. The check between is an EXPECT, which goes on after a failure; an ASSERT would
  // skip the restore.
  const uint16_t saved = DesignerRestrictions();
  DesignerRestrictions() |= drNoPageOptions;
  EXPECT_FALSE(ShowPageOptions(*form));  // no dialog comes up
  DesignerRestrictions() = saved;
}

// ---- report options and the password -----------------------------------------------

// Answers the two password rounds.
void AnswerPasswords(const char* first, const char* second) {
  // Accepting the first round leads to the second, so the handler for the second is registered
  // before the first is accepted. L2 is hidden in the first round; in the second, L1 carries the
  // text of L2 and the entry starts empty.
  WhenShown<TvrPasswForm>([first, second](TvrPasswForm& f) {
    EXPECT_FALSE(f.L2->isVisible());
    f.E1->setText(first);
    WhenShown<TvrPasswForm>([second](TvrPasswForm& g) {
      EXPECT_EQ(g.L1->text(), g.L2->text());
      EXPECT_TRUE(g.E1->text().isEmpty());
      if (second) {
        g.E1->setText(second);
        g.accept();
      } else {
        g.reject();
      }
    });
    f.accept();
  });
}

TEST_F(OptionDialogs, ReportOptionsStoreTheFlagsAndTheDocumentTexts) {
  report->DoublePassReport = 0;
  report->PrintToDefault = 0;
  report->ReportName = "Old";
  Open();
  WhenShown<TvrDocOptForm>([](TvrDocOptForm& f) {
    // CB1 is the reverse of PrintToDefault: 0 shows it checked, and unchecking it stores 1. CB2
    // follows DoublePassReport directly.
    EXPECT_TRUE(f.CB1->isChecked());
    EXPECT_EQ(f.E1->text(), "Old");
    EXPECT_GE(f.LB1->currentRow(), 0);
    f.CB1->setChecked(false);
    f.CB2->setChecked(true);
    // The report keeps its texts as code page 936 bytes while the box holds Unicode, so the text
    // is converted on the way in and must come back as the same bytes.
    f.E1->setText(ToQString(Utf8ToCp936("月报")));
    f.E2->setText("Ann");
    f.E3->setText("1");
    f.E6->setText("42");
    f.M1->setPlainText("line one\nline two");
    Snapshot(f, "report-options");
    f.accept();
  });
  ASSERT_TRUE(ShowReportOptions(*form));
  EXPECT_EQ(report->PrintToDefault, 1);
  EXPECT_EQ(report->DoublePassReport, 1);
  EXPECT_EQ(report->ReportName, Utf8ToCp936("月报"));
  EXPECT_EQ(report->ReportAuthor, "Ann");
  EXPECT_EQ(report->ReportVersionMajor, "1");
  EXPECT_EQ(report->ReportVersionBuild, "42");
  // The comment is stored as lines that each end in CR LF, the last one too, though the box held a
  // single line feed and no final break.
  EXPECT_EQ(report->ReportComment, "line one\r\nline two\r\n");
  EXPECT_EQ(report->ReportProtected, 0);
  EXPECT_TRUE(form->IsModified());
}

// The printer list draws each row itself: the printer glyph at the row's
// left edge with its olive background see-through, the name 24 pixels
// from the left, after an empty gap.
TEST_F(OptionDialogs, PrinterListIsOwnerDrawn) {
  Open();
  WhenShown<TvrDocOptForm>([](TvrDocOptForm& f) {
    const TvrPrinter& prn = EnginePrinter();
    ASSERT_EQ(f.LB1->count(), prn.Printers.Count());
    ASSERT_GT(f.LB1->count(), 0);
    for (int i = 0; i < f.LB1->count(); ++i) {
      EXPECT_EQ(ListItemText(f.LB1->item(i)), prn.Printers[i]);
      // The items carry no icon of their own, because the delegate paints the glyph; an icon here
      // would be drawn as well.
      EXPECT_TRUE(f.LB1->item(i)->icon().isNull());
    }
    auto* delegate = dynamic_cast<TGlyphListDelegate*>(f.LB1->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->TextLeft(), 24);
    EXPECT_EQ(f.Image1.pixelColor(0, 0), kInitialTransparentColor);

    Snapshot(f, "report-options-printers");
    // Without a selection the row is painted on the plain base colour, which the pixel checks
    // below compare against.
    f.LB1->setCurrentRow(-1);
    f.LB1->clearSelection();
    const QImage shown = f.LB1->viewport()->grab().toImage();
    const QRect row = f.LB1->visualItemRect(f.LB1->item(0));
    // The 16-pixel glyph is centred in the row's height: a row 20 pixels high would put its top 2
    // pixels down.
    const int glyphTop = row.top() + (row.height() - 16) / 2;
    const QColor base = f.LB1->palette().color(QPalette::Base);
    EXPECT_EQ(shown.pixelColor(row.left(), glyphTop), base);              // olive corner: see-through
    EXPECT_EQ(shown.pixelColor(row.left() + 4, glyphTop + 1), Qt::black);  // the glyph's paper edge
    // Tells whether a dark pixel lies in the columns from "from" up to but not including "to",
    // over the whole height of the row.
    auto inked = [&](int from, int to) {
      for (int x = from; x < to; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
          if (shown.pixelColor(x, y).lightness() < 128) return true;
      return false;
    };
    // Columns 17 to 23 lie between the glyph and the text and must stay clear; the name's ink
    // begins at column 24 or later.
    EXPECT_FALSE(inked(row.left() + 17, row.left() + 24));
    EXPECT_TRUE(inked(row.left() + 24, row.right()));
    f.reject();
  });
  EXPECT_FALSE(ShowReportOptions(*form));
}

TEST_F(OptionDialogs, ReportPasswordIsSetOnlyWhenBothEntriesAgree) {
  struct Case {
    const char* what;
    const char* first;
    const char* second;  // nullptr: the second round is cancelled
    bool protectedAfter;
  } cases[] = {
      {"two equal entries", "s3cret", "s3cret", true},
      {"two different entries", "s3cret", "other", false},
      {"second round cancelled", "s3cret", nullptr, false},
      {"empty entries", "", "", false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one report, so each starts by clearing what the one before may have set.
    report->SetPassword("");
    WhenShown<TvrDocOptForm>([&c](TvrDocOptForm& f) {
      EXPECT_FALSE(f.CB3->isChecked());
      f.CB3->setChecked(true);
      AnswerPasswords(c.first, c.second);
      f.accept();
    });
    // The dialog is accepted in each case, even when the entries differ or the second round is
    // cancelled; only the password is then left unset. Two empty entries agree but protect
    // nothing.
    ASSERT_TRUE(ShowReportOptions(*form));
    EXPECT_EQ(report->ReportProtected != 0, c.protectedAfter);
    if (c.protectedAfter) {
      EXPECT_TRUE(report->CheckPassword(c.first));
      EXPECT_EQ(report->ReportPassword.find(c.first), AnsiString::npos);  // a digest, never the text
    } else {
      EXPECT_TRUE(report->ReportPassword.empty());
    }
  }
}

TEST_F(OptionDialogs, ProtectedReportKeepsItsPasswordUntilUnchecked) {
  report->SetPassword("keep");
  // The stored digest is compared as a whole, so hashing the same password anew with another salt
  // would show up too.
  const AnsiString digest = report->ReportPassword;
  Open();
  WhenShown<TvrDocOptForm>([](TvrDocOptForm& f) {
    EXPECT_TRUE(f.CB3->isChecked());
    f.accept();  // no password is asked
  });
  ASSERT_TRUE(ShowReportOptions(*form));
  EXPECT_EQ(report->ReportPassword, digest);
  WhenShown<TvrDocOptForm>([](TvrDocOptForm& f) {
    // Unchecking the box is enough to remove the protection: flag and digest are both cleared, and
    // no password round is answered here.
    f.CB3->setChecked(false);
    f.accept();
  });
  ASSERT_TRUE(ShowReportOptions(*form));
  EXPECT_EQ(report->ReportProtected, 0);
  EXPECT_TRUE(report->ReportPassword.empty());
}

TEST_F(OptionDialogs, OpeningAProtectedReportAsksForItsPassword) {
  report->SetPassword("pw");
  // Right at the second try.
  WhenShown<TvrPasswForm>([](TvrPasswForm& f) {
    f.E1->setText("wrong");
    WhenShown<TvrPasswForm>([](TvrPasswForm& g) {
      g.E1->setText("pw");
      g.accept();
    });
    f.accept();
  });
  EXPECT_TRUE(AskReportPassword(*report));
  // Three wrong tries end the attempt with a message.
  std::function<void(int)> wrong = [&wrong](int left) {
    WhenShown<TvrPasswForm>([&wrong, left](TvrPasswForm& f) {
      f.E1->setText("nope");
      if (left > 1) wrong(left - 1);
      f.accept();
    });
  };
  wrong(kPasswordTries);
  // Drops earlier messages so that the count below covers this attempt alone.
  asked->Asked.clear();
  EXPECT_FALSE(AskReportPassword(*report));
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, LoadLocaleStr(kTextWrongPassword));
  // Cancel ends it at once, without a message.
  WhenShown<TvrPasswForm>([](TvrPasswForm& f) { f.reject(); });
  asked->Asked.clear();
  EXPECT_FALSE(AskReportPassword(*report));
  EXPECT_TRUE(asked->Asked.empty());
  // A report without protection is opened without a question.
  report->SetPassword("");
  EXPECT_TRUE(AskReportPassword(*report));
}

// ---- designer options ---------------------------------------------------------------

TEST_F(OptionDialogs, DesignerOptionsFillFromTheWindowAndStoreBack) {
  Open();
  form->PagePosition = 3;  // what the window's settings give it
  form->SetGridSize(8);
  form->SetUnits(kUnitsMillimetres);
  // CB3 is the reverse of GrayButtons: true shows it unchecked, and checking it stores false.
  form->GrayButtons = true;
  WhenShown<TvrDesOptionsForm>([](TvrDesOptionsForm& f) {
    EXPECT_TRUE(f.RB2->isChecked());
    EXPECT_TRUE(f.RB7->isChecked());
    EXPECT_FALSE(f.CB3->isChecked());
    EXPECT_TRUE(f.RB10->isChecked());  // the window works with the page on the left
    f.RB3->setChecked(true);
    f.RB8->setChecked(true);
    // RB9 is checked on purpose although RB10 was set: PagePosition must still be 3 afterwards.
    f.RB9->setChecked(true);
    f.CB3->setChecked(true);
    f.CB8->setChecked(true);
    Snapshot(f, "designer-options");
    f.accept();
  });
  ASSERT_TRUE(ShowDesignerOptions(*form));
  // RB2 stood for the grid step of 8 set above; RB3 stands for 18.
  EXPECT_EQ(form->GridStepX, 18);
  EXPECT_EQ(form->Units, kUnitsInches);
  EXPECT_FALSE(form->GrayButtons);
  EXPECT_TRUE(form->DisableUndo);
  EXPECT_EQ(form->PagePosition, 3);  // stored as left whatever is checked
}

TEST_F(OptionDialogs, EditorFontsRoundTripThroughTheRegistry) {
  {
    // The form lives in a block of its own, so the second form further down can get its values
    // only from the registry.
    TvrDesOptionsForm f;  // a fresh user: the defaults
    EXPECT_TRUE(f.ERB1->isChecked());
    EXPECT_FALSE(f.TextFontNameCB->isEnabled());
    EXPECT_FALSE(f.Label3->isEnabled());
    EXPECT_EQ(f.TextFontSizeCB->currentText(), "10");
    EXPECT_EQ(f.ScriptFontSizeCB->currentText(), "10");
    // Choosing ERB2 turns off the default fonts and enables the font boxes; it is stored as
    // UseDefaultFont "0".
    f.ERB2->click();
    EXPECT_TRUE(f.TextFontNameCB->isEnabled());
    f.TextFontSizeCB->setEditText("14");
    f.ScriptFontSizeCB->setEditText("12");
    // The sample follows the size box at once, before anything is accepted.
    EXPECT_EQ(f.SampleTextPanel->font().pointSize(), 14);
    f.PageControl1->setCurrentIndex(1);
    Snapshot(f, "designer-options-editors");
    f.accept();
  }
  TRegistry reg;
  // The key is opened without leave to create it, so this succeeds only if accepting the form has
  // written it.
  ASSERT_TRUE(reg.OpenKey("Software\\VessaReports\\Form\\DesignerForm", false));
  EXPECT_EQ(reg.ReadString("TextFontSize"), "14");
  EXPECT_EQ(reg.ReadString("ScriptFontSize"), "12");
  EXPECT_EQ(reg.ReadString("UseDefaultFont"), "0");
  EXPECT_FALSE(reg.ReadString("TextFontName").empty());
  reg.WriteString("ScriptFontName", "Courier New");
  {
    TvrDesOptionsForm f;
    EXPECT_TRUE(f.ERB2->isChecked());
    EXPECT_EQ(f.TextFontSizeCB->currentText(), "14");
    EXPECT_EQ(f.ScriptFontSizeCB->currentText(), "12");
    f.TextFontSizeCB->setEditText("20");
    f.reject();  // Cancel writes nothing
  }
  // The 20 typed before Cancel must not have reached the registry; the 14 from the first form
  // stays.
  EXPECT_EQ(reg.ReadString("TextFontSize"), "14");
}

// ---- restrictions ---------------------------------------------------------------------

TEST_F(OptionDialogs, RestrictionsSetTheSevenBitsOfEverySelectedObject) {
  TvrMemoView* a = Memo("A", 10, 10, 50, 20);
  TvrMemoView* b = Memo("B", 10, 40, 50, 20);
  TvrMemoView* c = Memo("C", 10, 70, 50, 20);
  // 0x0180 has only bits 7 and 8 set, above the seven the dialog handles, so CB1 starts unchecked
  // for this object and the old value is gone after OK.
  a->Restrictions = 0x0180;  // higher bits go
  c->Restrictions = 3;
  Open();
  Select({a, b});
  const int undo = form->UndoCount();
  WhenShown<TvrRestrictionsForm>([](TvrRestrictionsForm& f) {
    EXPECT_FALSE(f.CB1->isChecked());
    f.CB6->setChecked(true);
    f.CB7->setChecked(true);
    Snapshot(f, "restrictions");
    f.accept();
  });
  ASSERT_TRUE(ShowRestrictions(*form));
  // CB6 is bit 5 and CB7 is bit 6: 32 + 64 = 96. The object that was not selected keeps its 3.
  EXPECT_EQ(a->Restrictions, 96);
  EXPECT_EQ(b->Restrictions, 96);
  EXPECT_EQ(c->Restrictions, 3);
  // Both objects change in a single undo step, not one step each.
  EXPECT_EQ(form->UndoCount(), undo + 1);

  TvrRestrictionsForm table;
  // Sends each of the seven bits through the boxes alone; it must come back alone, which fails if
  // two boxes share a bit or one is not read back.
  for (int bit = 0; bit < 7; ++bit) {
    table.SetRestrictions(static_cast<uint16_t>(1u << bit));
    EXPECT_EQ(table.Restrictions(), 1u << bit);
  }
}

}  // namespace
}  // namespace vr
