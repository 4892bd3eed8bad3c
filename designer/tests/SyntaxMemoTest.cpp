// The syntax-highlighting memo: how it styles the two syntaxes, how its
// keys edit (padding, trimming, undo, smart tab, back-unindent, block
// indent), and that no caret move or deletion ever splits a double-byte
// character, over Chinese text whose trail bytes are ASCII letters.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "foundation/forms/TSyntaxMemo.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "platform/ui/Clipboard.h"

namespace vr::testing {
namespace {

class SyntaxMemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartCodeEditorTests(); }
  void SetUp() override {
    memo.resize(420, 240);
    memo.show();
    QApplication::processEvents();
  }
  void SetText(const AnsiString& text) { memo.GetLines().SetText(text); }
  AnsiString Text() { return memo.GetLines().Text(); }
  // Per line, the style digit of every byte ('0' plain, '2' comment, '3'
  // keyword, '4' string); lines joined by "|".
  std::string Styles() {
    std::string out;
    for (int y = 1; y <= memo.LineCount(); ++y) {
      if (y > 1) out += '|';
      for (int x = 1; x <= static_cast<int>(memo.Line(y).size()); ++x) out += char('0' + memo.StyleAt(x, y));
    }
    return out;
  }
  TMemoPoint Caret() const { return {memo.CaretX(), memo.CaretY()}; }

  TSyntaxMemo memo;
};

// ---- styling -------------------------------------------------------------------------

struct StyleCase {
  int syntax;
  const char* text;  // ASCII, lines separated by CR LF
  const char* styles;
};

TEST_F(SyntaxMemo, StylesKeywordsCommentsAndStrings) {
  const StyleCase cases[] = {
      {kSyntaxScript, "begin", "33333"},
      {kSyntaxScript, "BEGIN", "33333"},
      {kSyntaxScript, "BeGiN end", "333330333"},
      {kSyntaxScript, "begin1", "000000"},
      {kSyntaxScript, "_begin x1", "000000000"},
      {kSyntaxScript, "{ begin } end", "2222222220333"},
      {kSyntaxScript, "// begin", "22222222"},
      {kSyntaxScript, "'begin' x", "444444400"},
      {kSyntaxScript, "(*x*)begin", "2222233333"},
      {kSyntaxScript, "(* begin\r\nend *) if", "22222222|22222203 3"},
      {kSyntaxScript, "'open\r\nend", "44444|333"},  // a string ends at the line's end
      {kSyntaxScript, "\"x\"", "000"},               // no double-quoted strings in scripts
      {kSyntaxScript, "a / b - c", "000000000"},
      {kSyntaxSql, "select -- from", "33333302222222"},
      {kSyntaxSql, "/* a\r\nb */ from", "2222|222203333"},
      {kSyntaxSql, "\"x\" 'y'", "4440444"},
      {kSyntaxSql, "{ select }", "0033333300"},  // braces are no comment in SQL
      {kSyntaxSql, "// select", "000333333"},
      {kSyntaxNone, "begin 'x' -- y", "00000044400000"},
  };
  for (const StyleCase& c : cases) {
    memo.SetSyntax(c.syntax);
    SetText(c.text);
    std::string expected = c.styles;
    std::erase(expected, ' ');
    EXPECT_EQ(Styles(), expected) << c.text;
  }
  memo.SetSyntax(kSyntaxScript);
  EXPECT_EQ(memo.Keywords(), kScriptKeywords);
  memo.SetSyntax(kSyntaxNone);
  EXPECT_TRUE(memo.Keywords().empty());
}

// Chinese text stays plain, whatever its trail bytes look like: 錯 + "nd"
// is no "end", 說 + "unction" no "function", and the trail byte "}" of 題
// does not end a brace comment.
TEST_F(SyntaxMemo, TrailBytesThatLookLikeLettersStayPartOfTheirCharacter) {
  const TStringList fixture = TrailByteFixture();
  ASSERT_EQ(fixture.Count(), 7);
  struct {
    int syntax;
    int first, last;  // fixture lines, 0-based
    const char* styles;
  } cases[] = {
      {kSyntaxScript, 0, 0, "0000000000000000000000"},
      {kSyntaxScript, 1, 1, "22222222222 00"},
      {kSyntaxScript, 2, 2, "00000 444444 0 2222222222222"},
      {kSyntaxSql, 3, 3, "333333 0 0000 0 0 4444 0 3333 0 0 0 22222222222"},
      {kSyntaxSql, 4, 5, "2222222222|222222 0 333333"},
      {kSyntaxScript, 6, 6, "000000000000"},
  };
  for (const auto& c : cases) {
    memo.SetSyntax(c.syntax);
    TStringList lines;
    for (int i = c.first; i <= c.last; ++i) lines.Add(fixture[i]);
    memo.GetLines().Assign(lines);
    std::string expected = c.styles;
    std::erase(expected, ' ');
    EXPECT_EQ(Styles(), expected) << "fixture line " << c.first + 1;
  }
  // The style map keeps the line breaks and ends in 11 NULs.
  memo.SetSyntax(kSyntaxScript);
  memo.GetLines().SetText(fixture[1]);
  const AnsiString& map = memo.StyleMap();
  ASSERT_EQ(map.size(), fixture[1].size() + 2 + kStyleMapPadding);
  EXPECT_EQ(map.substr(fixture[1].size(), 2), "\r\n");
  EXPECT_EQ(map.substr(map.size() - kStyleMapPadding), AnsiString(kStyleMapPadding, '\0'));
}

// Only the lines from the first changed one are styled again after an
// edit; the result is still that of one pass over the whole text, however
// far an opened or closed comment reaches.
TEST_F(SyntaxMemo, RestylingAfterAnEditEqualsStylingTheWholeText) {
  auto wholePass = [this] {
    TSyntaxMemo other;
    other.GetLines().Assign(memo.GetLines().List());
    other.SetSyntax(memo.Syntax());
    return other.StyleMap();
  };
  SetText(Sys("begin\r\n  x := 1;\r\n  y := '說明';\r\nend\r\nif a then b"));
  memo.setFocus();
  const std::function<void()> steps[] = {
      [this] { memo.SetCaret(3, 2), Type(&memo, "{"); },           // opens a comment to the end
      [this] { memo.SetCaret(4, 4), Type(&memo, "}"); },           // closes it after "end"
      [this] { memo.SetCaret(1, 1), Type(&memo, "(*"); },          // a block comment over every line
      [this] { Key(&memo, Qt::Key_Backspace); },                    // "(" goes: none again
      [this] { memo.SetCaret(1, 3), Key(&memo, Qt::Key_Return); },  // a line more
      [this] { memo.SetCaret(20, 2), Key(&memo, Qt::Key_Delete); },  // a line less
      [this] { Key(&memo, Qt::Key_Z, Qt::ControlModifier); },
      [this] { memo.SetSyntax(kSyntaxSql), memo.SetCaret(1, 2), Type(&memo, "/*"); },
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    EXPECT_EQ(memo.StyleMap(), wholePass()) << "step " << i + 1;
  }
  EXPECT_EQ(memo.StyleAt(1, memo.LineCount()), kStyleComment);
}

// ---- caret moves and deletions over double-byte characters -------------------------------

TEST_F(SyntaxMemo, CaretAndDeletionStepOverWholeCharacters) {
  const AnsiString chinese = TrailByteFixture()[6];  // 說明開始結束, 12 bytes
  memo.GetLines().SetText(chinese + "\r\nab");
  memo.setFocus();
  Key(&memo, Qt::Key_Right);
  EXPECT_EQ(Caret(), (TMemoPoint{3, 1}));
  Keys(&memo, Qt::Key_Right, 2);
  EXPECT_EQ(Caret(), (TMemoPoint{7, 1}));
  Key(&memo, Qt::Key_Left);
  EXPECT_EQ(Caret(), (TMemoPoint{5, 1}));
  // Down to a 2-byte line and up again from its column 2: the caret lands on
  // column 1 of 說明..., never inside 說.
  memo.SetCaret(2, 2);
  Key(&memo, Qt::Key_Up);
  EXPECT_EQ(Caret(), (TMemoPoint{1, 1}));
  // A caret put inside a character goes to its start.
  memo.SetCaret(6, 1);
  EXPECT_EQ(Caret(), (TMemoPoint{5, 1}));
  // Backspace and Delete take the whole character.
  memo.SetCaret(5, 1);
  Key(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Line(1), Sys("說開始結束"));
  EXPECT_EQ(Caret(), (TMemoPoint{3, 1}));
  Key(&memo, Qt::Key_Delete);
  EXPECT_EQ(memo.Line(1), Sys("說始結束"));
  // Shift+Right selects whole characters; typing over them replaces them.
  Keys(&memo, Qt::Key_Right, 2, Qt::ShiftModifier);
  EXPECT_EQ(memo.SelText(), Sys("始結"));
  Type(&memo, "x");
  EXPECT_EQ(memo.Line(1), Sys("說x束"));
  EXPECT_EQ(Caret(), (TMemoPoint{4, 1}));
}

// A click on the right half of a Chinese character puts the caret before it.
TEST_F(SyntaxMemo, MouseSnapsToCharacterStarts) {
  memo.GetLines().SetText(Sys("a說明"));
  const QRect client = memo.ClientRect();
  const int y = client.top() + memo.CharHeight() / 2;
  QTest::mouseClick(&memo, Qt::LeftButton, Qt::NoModifier,
                    QPoint(client.left() + 2 * memo.CharWidth() + memo.CharWidth() / 2, y));  // cell 3, 說's trail byte
  EXPECT_EQ(Caret(), (TMemoPoint{2, 1}));
  // Dragging selects from the press point, in whole characters.
  QTest::mousePress(&memo, Qt::LeftButton, Qt::NoModifier, QPoint(client.left() + 1, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(client.left() + 4 * memo.CharWidth() + 1, y), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&memo, &move);
  QTest::mouseRelease(&memo, Qt::LeftButton, Qt::NoModifier, QPoint(client.left() + 4 * memo.CharWidth() + 1, y));
  EXPECT_EQ(memo.SelText(), Sys("a說"));
}

// Places order by line first: column 1024 of a line comes before column 0
// of the next (their old ordering keys, line x 1024 + column, were equal).
TEST_F(SyntaxMemo, PlacesCompareAsLineColumnPairs) {
  EXPECT_LT((TMemoPoint{1024, 1}), (TMemoPoint{0, 2}));
  EXPECT_LT((TMemoPoint{1, 1}), (TMemoPoint{1024, 1}));
  EXPECT_GT((TMemoPoint{1, 3}), (TMemoPoint{1024, 2}));
  memo.GetLines().SetText(AnsiString(1023, 'a') + "\r\nbc");
  memo.SetSelection({1, 2}, {1024, 1});
  EXPECT_EQ(memo.SelText(), "\r\n");
  memo.setFocus();
  Key(&memo, Qt::Key_Delete);
  EXPECT_EQ(memo.Line(1), AnsiString(1023, 'a') + "bc");
  EXPECT_EQ(memo.LineCount(), 1);
}

// ---- editing --------------------------------------------------------------------------------

// Typing in column 10 of a 3-character line pads it with blanks up to column
// 9; blanks left at a line's end are trimmed when the text is read.
TEST_F(SyntaxMemo, TypingBeyondTheLineEndPadsAndReadingTrims) {
  SetText("abc");
  memo.setFocus();
  memo.SetCaret(10, 1);
  Type(&memo, "x");
  EXPECT_EQ(memo.Line(1), "abc      x");
  EXPECT_EQ(Caret(), (TMemoPoint{11, 1}));
  Key(&memo, Qt::Key_Backspace);
  Type(&memo, " ");
  EXPECT_EQ(Caret(), (TMemoPoint{11, 1}));
  EXPECT_EQ(memo.GetLines()[0], "abc");
  EXPECT_EQ(Text(), "abc\r\n");
}

TEST_F(SyntaxMemo, UndoKeepsTheLast32Steps) {
  SetText("");
  memo.setFocus();
  for (int i = 0; i < 33; ++i) {
    Type(&memo, "ab");  // one step: the run of typing
    Key(&memo, Qt::Key_End);  // a navigation key begins the next
  }
  EXPECT_EQ(memo.UndoCount(), kMaxUndoSnapshots);
  for (int i = 0; i < 40; ++i) Key(&memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo.Line(1), "ab");  // the first step is gone
  EXPECT_EQ(memo.UndoCount(), 0);
  // Undo restores the caret of its snapshot too.
  SetText("one");
  memo.SetCaret(4, 1);
  Key(&memo, Qt::Key_Return);
  Type(&memo, "two");
  Key(&memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Text(), "one\r\n");
  EXPECT_EQ(Caret(), (TMemoPoint{4, 1}));
  // A line that holds a line-break byte of its own (as a template may give
  // it) comes back from an undo as the one line it was.
  TStringList odd;
  odd.Add("a\rb");
  odd.Add("c");
  memo.GetLines().Assign(odd);
  memo.SetCaret(2, 2);
  Type(&memo, "x");
  Key(&memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo.LineCount(), 2);
  EXPECT_EQ(memo.Line(1), "a\rb");
}

// Setting the text from outside clears the undo list and puts the caret home.
TEST_F(SyntaxMemo, OutsideTextResetsCaretAndUndo) {
  SetText("abc\r\ndef");
  memo.setFocus();
  memo.SetCaret(3, 2);
  Type(&memo, "x");
  ASSERT_EQ(memo.UndoCount(), 1);
  memo.GetLines().SetString(0, "new");
  EXPECT_EQ(memo.UndoCount(), 0);
  EXPECT_EQ(Caret(), (TMemoPoint{1, 1}));
  EXPECT_FALSE(memo.HasSelection());
  memo.GetLines().Clear();
  EXPECT_EQ(memo.LineCount(), 1);
  EXPECT_EQ(memo.Line(1), "");
}

struct TabCase {
  const char* text;
  TMemoPoint caret;
  const char* result;
  TMemoPoint after;
};

// Smart tab goes to the next word start of the nearest line above that is
// long enough; Tab on the first line inserts nothing.
TEST_F(SyntaxMemo, SmartTab) {
  const TabCase cases[] = {
      {"begin   x := 1;\r\n\r\n", {1, 2}, "begin   x := 1;\r\n\r\n", {9, 2}},
      {"if a then\r\n  b", {1, 2}, "if a then\r\n     b\r\n", {4, 2}},
      {"a  bb  c\r\nsh\r\n\r\n", {4, 3}, "a  bb  c\r\nsh\r\n\r\n", {8, 3}},  // "sh" does not reach column 4
      {"first line", {3, 1}, "first line\r\n", {3, 1}},
      {"ab\r\nx", {5, 2}, "ab\r\nx\r\n", {5, 2}},  // no line above reaches column 5
  };
  for (const TabCase& c : cases) {
    SetText(c.text);
    memo.setFocus();
    memo.SetCaret(c.caret.X, c.caret.Y);
    Key(&memo, Qt::Key_Tab);
    EXPECT_EQ(Text(), c.result) << c.text;
    EXPECT_EQ(Caret(), c.after) << c.text;
  }
  // A selection is replaced by the blanks (deleted on the first line).
  SetText("abc def");
  memo.SetSelection({2, 1}, {4, 1});
  Key(&memo, Qt::Key_Tab);
  EXPECT_EQ(Text(), "a def\r\n");
}

// Backspace at the indentation goes back to the indentation of the nearest
// less indented line above; with none it deletes one character.
TEST_F(SyntaxMemo, BackUnindent) {
  SetText("if a then\r\n  begin\r\n    x");
  memo.setFocus();
  memo.SetCaret(5, 3);
  Key(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Line(3), "  x");
  EXPECT_EQ(Caret(), (TMemoPoint{3, 3}));
  Key(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Line(3), "x");
  EXPECT_EQ(Caret(), (TMemoPoint{1, 3}));
  Key(&memo, Qt::Key_Backspace);  // column 1: joins the line above
  EXPECT_EQ(memo.Line(2), "  beginx");
  EXPECT_EQ(Caret(), (TMemoPoint{8, 2}));
  SetText("  x");
  memo.SetCaret(3, 1);
  Key(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Line(1), " x");
  EXPECT_EQ(Caret(), (TMemoPoint{2, 1}));
  // Enter keeps the indentation of the line it splits.
  SetText("  begin end");
  memo.SetCaret(9, 1);
  Key(&memo, Qt::Key_Return);
  EXPECT_EQ(Text(), "  begin\r\n  end\r\n");
  EXPECT_EQ(Caret(), (TMemoPoint{3, 2}));
}

// Ctrl+I indents the selected lines by two blanks, without the line where a
// selection ends in column 1; Ctrl+U takes back what every line has.
TEST_F(SyntaxMemo, BlockIndentAndUnindent) {
  SetText("a\r\nb\r\nc");
  memo.setFocus();
  memo.SetCaret(1, 1);
  Key(&memo, Qt::Key_I, Qt::ControlModifier);  // no selection: nothing
  EXPECT_EQ(Text(), "a\r\nb\r\nc\r\n");
  memo.SetSelection({1, 1}, {1, 3});
  Key(&memo, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(Text(), "  a\r\n  b\r\nc\r\n");
  EXPECT_TRUE(memo.HasSelection());
  SetText("    a\r\n\r\n   b");
  memo.SetSelection({1, 1}, {2, 3});
  Key(&memo, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(Text(), "  a\r\n\r\n b\r\n");
  // The least indented line decides: " b" lets one blank go, then none.
  Key(&memo, Qt::Key_U, Qt::ControlModifier);
  Key(&memo, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(Text(), " a\r\n\r\nb\r\n");
  // The text moves under a selection that stays: its ends go to the start
  // of the character now under them, never into one.
  SetText(Sys(" 說x"));
  memo.SetSelection({2, 1}, {4, 1});
  Key(&memo, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(memo.Line(1), Sys("說x"));
  EXPECT_EQ(memo.SelStart(), (TMemoPoint{1, 1}));
  EXPECT_EQ(memo.SelText(), Sys("說x"));
  Type(&memo, "y");
  EXPECT_EQ(memo.Line(1), "y");
}

TEST_F(SyntaxMemo, ReadOnlyRefusesEditingButNotNavigationOrCopy) {
  SetText(Sys("說明 x"));
  memo.SetReadOnly(true);
  memo.setFocus();
  for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab}) Key(&memo, k);
  Type(&memo, "abc");
  Commit(&memo, "中");
  EXPECT_EQ(memo.Line(1), Sys("說明 x"));
  Keys(&memo, Qt::Key_Right, 2, Qt::ShiftModifier);
  memo.CopyToClipboard();
  EXPECT_EQ(ClipboardText(), Sys("說明"));
  Key(&memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(memo.Line(1), Sys("說明 x"));
}

// Chinese text arrives from the input method and is stored as CP936; a
// character without a form (a lone surrogate) is refused, not made "?".
TEST_F(SyntaxMemo, InputMethodTextBecomesSystemText) {
  SetText("");
  memo.setFocus();
  Commit(&memo, "中文");
  QInputMethodEvent broken;
  broken.setCommitString(QString(QChar(0xD800)) + "a");
  QApplication::sendEvent(&memo, &broken);
  EXPECT_EQ(memo.Line(1), Sys("中文a"));
  EXPECT_EQ(Caret(), (TMemoPoint{6, 1}));
}

// The clipboard: a selection across lines is copied with CR LF; cut and
// paste go through the clipboard's text.
TEST_F(SyntaxMemo, ClipboardCopiesCutsAndPastes) {
  SetText(Sys("第一行\r\nsecond"));
  memo.setFocus();
  memo.SetSelection({3, 1}, {4, 2});
  Key(&memo, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ClipboardText(), Sys("一行\r\nsec"));
  Key(&memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Text(), Sys("第ond\r\n"));
  memo.SetCaret(1, 1);
  Key(&memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Text(), Sys("一行\r\nsec第ond\r\n"));
  EXPECT_EQ(Caret(), (TMemoPoint{4, 2}));
  SetClipboardText("x");
  Key(&memo, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(memo.Line(2), Sys("secx第ond"));
}

// Paging: Page Down moves text and caret by a page less a line; at the end
// the last line becomes the top one; Page Up comes back.
TEST_F(SyntaxMemo, PagingAndTheScrollBar) {
  AnsiString text;
  for (int i = 1; i <= 100; ++i) text += "line " + IntToStr(i) + "\r\n";
  SetText(text);
  memo.setFocus();
  const int rows = memo.VisibleRows();
  ASSERT_GT(rows, 3);
  EXPECT_TRUE(memo.ScrollBar()->isVisibleTo(&memo));
  Key(&memo, Qt::Key_PageDown);
  EXPECT_EQ(memo.TopOffset(), rows - 1);
  EXPECT_EQ(memo.CaretY(), rows);
  EXPECT_EQ(memo.ScrollBar()->value(), rows - 1);
  Key(&memo, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Caret(), (TMemoPoint{9, 100}));
  EXPECT_GE(memo.CaretY(), memo.TopOffset() + 1);
  EXPECT_LE(memo.CaretY(), memo.TopOffset() + rows);
  Keys(&memo, Qt::Key_PageDown, 3);
  EXPECT_EQ(memo.TopOffset(), 99);
  Keys(&memo, Qt::Key_PageUp, 40);
  EXPECT_EQ(memo.TopOffset(), 0);
  EXPECT_EQ(memo.CaretY(), 1);
  memo.ScrollBar()->setValue(10);
  EXPECT_EQ(memo.TopOffset(), 10);
}

// The view follows the caret sideways too, and both ways at once: Ctrl+End
// on a long last line shows the caret, line and column.
TEST_F(SyntaxMemo, ViewFollowsTheCaretBothWays) {
  AnsiString text;
  for (int i = 1; i < 100; ++i) text += "x\r\n";
  text += AnsiString(200, 'y');
  SetText(text);
  memo.setFocus();
  const int cols = memo.VisibleCols(), rows = memo.VisibleRows();
  ASSERT_LT(cols, 200);
  Key(&memo, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Caret(), (TMemoPoint{201, 100}));
  EXPECT_EQ(memo.LeftOffset(), 201 - cols);
  EXPECT_EQ(memo.TopOffset(), 100 - rows);
  Key(&memo, Qt::Key_Home);
  EXPECT_EQ(memo.LeftOffset(), 0);
  Key(&memo, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(memo.TopOffset(), 0);
}

// The message bar goes with the next caret move.
TEST_F(SyntaxMemo, MessageBarGoesWhenTheCaretMoves) {
  SetText("begin\r\nend");
  memo.SetMessage("Line 1/1: oops");
  EXPECT_EQ(memo.MessageText(), "Line 1/1: oops");
  memo.setFocus();
  Key(&memo, Qt::Key_Down);
  EXPECT_TRUE(memo.MessageText().empty());
}

// A picture of the memo with each style, a selection, Chinese text and the
// message bar, for a person to look at.
TEST_F(SyntaxMemo, Picture) {
  TStringList lines;
  lines.Add("begin  { a comment } // and another");
  lines.Add(Sys("  x := '說明' + 錯nd;  (* 題 *)"));
  lines.Add(Sys("  Memo1.Memo.Text := '中文文本';"));
  lines.Add("end");
  memo.GetLines().Assign(lines);
  memo.SetSelection({3, 3}, {8, 3});
  memo.SetMessage("Line 2/14: Unknown identifier");
  memo.setFocus();
  Snapshot(memo, "syntax-memo");
}

}  // namespace
}  // namespace vr::testing
