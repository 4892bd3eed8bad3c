// The display format editor and the lines editor, driven through their
// real controls.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "designer/editors/TvrFmtForm.h"
#include "designer/editors/TvrLinesEditorForm.h"
#include "engine/ValueFormatting.h"
#include "output/forms/TvrSpeedButton.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// Checks that a format word and a text of lines survive the way into the controls and back out,
// and that Cancel changes neither. Most tests build a form directly and call its handlers or click
// its lists; the modal ones set up AnswerModal first, because the Edit function then blocks in
// exec until that callback closes the dialog. The suite starts the Qt application once, which has
// to exist before the first widget is made.
class FmtFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
};

// What the form shows for a format word.
struct Shown {
  int32_t code;
  // Both are rows of the lists: CatLB for the category, TypeLB for the type.
  int category, type;
  const char* decimals;
  const char* separator;
  bool decimalsEnabled, formatEnabled;
};

TEST_F(FmtFormTest, OpensOnTheWordsCategoryTypeAndNumberParts) {
  // The date and time words carry a comma separator too, yet both number edits are expected empty
  // and disabled, since only category 1 has number parts. Type 4 is covered once in numbers and
  // once in times, as it enables the format edit.
  const Shown cases[] = {
      {MakeFormatCode(1, 1, 2, ','), 1, 1, "2", ",", true, false},
      {MakeFormatCode(1, 4, 3, '.'), 1, 4, "3", ".", true, true},
      {MakeFormatCode(2, 2, 0, ','), 2, 2, "", "", false, false},
      {MakeFormatCode(3, 4, 0, ','), 3, 4, "", "", false, true},
      {MakeFormatCode(0, 0, 0, 0), 0, 0, "", "", false, false},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.code);
    TvrFmtForm form;
    form.FormatCode = c.code;
    form.FormatText = "#0.00";
    // The form is never shown here, so the lists are filled by hand.
    form.FormActivate();
    EXPECT_EQ(form.CatLB->count(), 5);
    EXPECT_EQ(form.CatLB->currentRow(), c.category);
    EXPECT_EQ(form.TypeLB->currentRow(), c.type);
    EXPECT_EQ(form.DecEdit->text(), c.decimals);
    EXPECT_EQ(form.SplEdit->text(), c.separator);
    EXPECT_EQ(form.DecEdit->isEnabled(), c.decimalsEnabled);
    EXPECT_EQ(form.Label1->isEnabled(), c.decimalsEnabled);
    EXPECT_EQ(form.FormatEdit->isEnabled(), c.formatEnabled);
    // Each case is given the same format text, but the edit shows it only when the type is the
    // user format.
    EXPECT_EQ(form.FormatEdit->text(), c.formatEnabled ? "#0.00" : "");
  }
}

TEST_F(FmtFormTest, TypeListsFollowTheCategory) {
  TvrFmtForm form;
  form.FormActivate();
  const std::vector<std::vector<const char*>> types = {
      {"[无]"},
      {"1234,5", "1234,50", "1 234,5", "1 234,50", "自定义", "转换大写", "转换金额大写"},
      {"98.11.15", "1998.11.15", "1998年11月15日", "1998年11月15日", "自定义"},
      {"02:43:35", "2:43:35", "02:43", "2:43", "自定义"},
      {"0;1", "否;是", "_;x", "假;真", "自定义"},
  };
  for (int c = 0; c < 5; ++c) {
    form.CatLB->setCurrentRow(c);
    // Setting the row from code is not a click, so the handler is called explicitly.
    form.CatLBClick();
    // An assertion that stops the test, because the loop below indexes the expected names by the
    // rows of the real list.
    ASSERT_EQ(form.TypeLB->count(), static_cast<int>(types[c].size())) << c;
    for (int t = 0; t < form.TypeLB->count(); ++t)
      EXPECT_EQ(form.TypeLB->item(t)->text(), QString::fromUtf8(types[c][t])) << c << " " << t;
    EXPECT_EQ(form.TypeLB->currentRow(), 0);
  }
}

// A change made in the form, and the pair OK stores.
struct Stored {
  const char* what;
  int32_t code;
  std::function<void(TvrFmtForm&)> change;
  int32_t storedCode;
  // The text starts as "old" in each case, so "old" here means OK left FormatText alone.
  const char* storedText;
};

TEST_F(FmtFormTest, OkPacksTheControlsIntoTheWord) {
  auto pick = [](QListWidget* list, int row) {
    // Item views take mouse input on their viewport, and the row's rectangle is in viewport
    // coordinates. The form must be shown before this is used.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  };
  const Stored cases[] = {
      {"a date empties the number parts", MakeFormatCode(1, 1, 2, ','),
       [&](TvrFmtForm& f) { pick(f.CatLB, 2); }, MakeFormatCode(2, 0, 0, ','), "old"},
      {"money text keeps the format text", MakeFormatCode(1, 4, 2, '.'),
       [&](TvrFmtForm& f) { pick(f.TypeLB, 6); }, MakeFormatCode(1, 6, 2, '.'), "old"},
      {"an empty separator stores a comma", MakeFormatCode(1, 0, 2, '.'),
       [](TvrFmtForm& f) { f.SplEdit->clear(); }, MakeFormatCode(1, 0, 2, ','), "old"},
      {"decimals that are no number count as 0", MakeFormatCode(1, 1, 2, ','),
       [](TvrFmtForm& f) { f.DecEdit->setText("x"); }, MakeFormatCode(1, 1, 0, ','), "old"},
      {"the user format is taken", MakeFormatCode(2, 0, 0, ','),
       [&](TvrFmtForm& f) {
         // The type is picked first because it enables the format edit, and OK takes the text only
         // from an enabled edit.
         pick(f.TypeLB, 4);
         f.FormatEdit->setText("yyyy-mm-dd");
       },
       MakeFormatCode(2, 4, 0, ','), "yyyy-mm-dd"},
      {"decimals and separator typed", MakeFormatCode(1, 0, 0, ','),
       [](TvrFmtForm& f) {
         f.DecEdit->setText("3");
         f.SplEdit->setText(".");
       },
       MakeFormatCode(1, 0, 3, '.'), "old"},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.what);
    TvrFmtForm form;
    form.FormatCode = c.code;
    form.FormatText = "old";
    // Showing runs FormActivate, so the pair has to be set before this and the change made after
    // it.
    form.show();
    c.change(form);
    form.accept();
    EXPECT_EQ(form.FormatCode, c.storedCode);
    EXPECT_EQ(form.FormatText, c.storedText);
  }
}

TEST_F(FmtFormTest, CancelLeavesThePairAndTheRunnerAnswersFalse) {
  int32_t code = MakeFormatCode(1, 1, 2, ',');
  AnsiString text = "keep";
  // The fourth category picked, then the dialog closed with OK or Cancel.
  auto pickFourthAnd = [](bool ok) {
    // Must be set up before EditFormatCode is called, which returns only once the dialog is
    // closed.
    testing::AnswerModal<TvrFmtForm>([ok](TvrFmtForm& f) {
      f.CatLB->setCurrentRow(3);
      f.CatLBClick();
      if (ok) f.accept();
      else f.reject();
    });
  };
  pickFourthAnd(false);
  EXPECT_FALSE(EditFormatCode(code, text));
  EXPECT_EQ(code, MakeFormatCode(1, 1, 2, ','));
  EXPECT_EQ(text, "keep");

  pickFourthAnd(true);
  EXPECT_TRUE(EditFormatCode(code, text));
  // The new category starts at type 0 and has no number parts, so type 1 and the 2 decimals of the
  // old word are gone.
  EXPECT_EQ(code, MakeFormatCode(3, 0, 0, ','));
}

TEST_F(FmtFormTest, EnteringTheSeparatorSelectsIt) {
  TvrFmtForm form;
  form.FormatCode = MakeFormatCode(1, 0, 2, '.');
  form.show();
  // The event is sent straight to the edit, so the test does not depend on the window system
  // granting focus.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(form.SplEdit, &focusIn);
  // Drops a selection made at once. Only one queued by the focus handler and run by processEvents
  // can still satisfy the check.
  form.SplEdit->deselect();
  QApplication::processEvents();
  EXPECT_EQ(form.SplEdit->selectedText(), ".");
}

TEST_F(FmtFormTest, LinesEditorRoundTripsAndCtrlEnterIsOk) {
  AnsiString text = "one\r\ntwo\r\n";
  testing::AnswerModal<TvrLinesEditorForm>([](TvrLinesEditorForm& f) {
    EXPECT_EQ(f.M1->toPlainText(), "one\ntwo");
    // Appending starts a new line, so the stored text gains a third line with its own CR LF.
    f.M1->appendPlainText(ToQString("三"));
    QTest::keyClick(f.M1, Qt::Key_Return, Qt::ControlModifier);
  });
  ASSERT_TRUE(EditLines(text));
  EXPECT_EQ(text, "one\r\ntwo\r\n" + FromQString(ToQString("三")) + "\r\n");

  testing::AnswerModal<TvrLinesEditorForm>([](TvrLinesEditorForm& f) {
    // The emptied memo would give a different text, so the unchanged string below shows that
    // Cancel does not read the memo.
    f.M1->clear();
    f.CancelBtn->Click();
  });
  EXPECT_FALSE(EditLines(text));
  EXPECT_EQ(text, "one\r\ntwo\r\n" + FromQString(ToQString("三")) + "\r\n");
}

TEST_F(FmtFormTest, LinesEditorCutAndPasteGoThroughTheClipboard) {
  TvrLinesEditorForm form;
  form.SetText("abc\r\n");
  form.M1->selectAll();
  form.CutBtn->Click();
  EXPECT_EQ(form.M1->toPlainText(), "");
  form.PasteBtn->Click();
  // The clipboard keeps its content after a paste and the cursor stands behind the pasted text.
  // SetText dropped the final line break, so the two copies meet on one line.
  form.PasteBtn->Click();
  EXPECT_EQ(form.M1->toPlainText(), "abcabc");
}

}  // namespace
}  // namespace vr
