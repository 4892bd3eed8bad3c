// The text and script editors, opened as the designer opens them: through
// the "Memo" editor of the object's properties, with the kind the
// designer's SyntaxHighlight setting asks for.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "designer/dialogs/DesignerEditors.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "objects/TvrDialogControls.h"
#include "output/forms/FormPlacement.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// A designer whose insert operations answer fixed texts.
class TInsertingDesigner : public TLoggingDesigner {
 public:
  TInsertingDesigner() { Expression = "[Date]"; }
  AnsiString Field = "[Orders.\"Name\"]";
  AnsiString InsertDBField() override { return Field; }
};

// ---- without a window ---------------------------------------------------------------

TEST(ScriptErrors, PlaceOfACompileError) {
  struct {
    const char* text;
    int line, column;
  } cases[] = {
      {"Line 3/7: Need an expression here", 3, 7},
      {"Line 12/140: x", 12, 140},
      {"Script is too long", 0, 1},  // no "/": line 0, column 1
  };
  for (const auto& c : cases) {
    const TScriptErrorPlace p = ParseScriptError(c.text);
    EXPECT_EQ(p.Line, c.line) << c.text;
    EXPECT_EQ(p.Column, c.column) << c.text;
  }
  EXPECT_THROW(ParseScriptError("Line x/7: y"), EConvertError);
  EXPECT_THROW(ParseScriptError("Line 3/z: y"), EConvertError);
}

// What counts as the untouched default script: the highlighting editor
// takes any begin and end with nothing but blanks and line breaks between
// them, in any case; the plain one only the three-line form.
TEST(ScriptErrors, DefaultScriptRules) {
  struct {
    const char* text;
    bool highlighting, plain;
  } cases[] = {
      {"begin\r\n  \r\nend", true, true},
      {" begin \r\n\r\n end ", true, true},
      {"BEGIN END", true, false},
      {"Begin\r\nEnd", true, false},
      {"", true, false},
      {"BEGIN\r\n\r\nEND", true, false},  // the plain editor compares case exactly
      {"begin\r\n  x := 1;\r\nend", false, false},
      {"beginend;", false, false},
  };
  for (const auto& c : cases) {
    TStringList lines;
    lines.SetText(c.text);
    if (*c.text == '\0') lines.Add("");
    EXPECT_EQ(TvrEditorForm::IsDefaultScriptText(lines), c.highlighting) << c.text;
    EXPECT_EQ(TvrEditorForm1::IsDefaultScriptText(lines), c.plain) << c.text;
  }
}

// ---- both editors ------------------------------------------------------------------------

class TextEditors : public TDesignerFormsTest, public ::testing::WithParamInterface<bool> {
 protected:
  static void SetUpTestSuite() { StartCodeEditorTests(); }
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    ScratchConfig().Clear();
    TPlacementKey(kDesignerSettingsKey, true).WriteBool("SyntaxHighlight", Highlighting());
    Engine().CurDesigner = &inserting;
    TvrPage& page = report->Pages.Add();
    memo = Add<TvrMemoView>(page, "Memo1");
    memo->Memo.SetText(Sys("[Orders.\"Name\"]\r\n合计"));
    band = Add<TvrBandView>(page, "Band1");
  }
  bool Highlighting() const { return GetParam(); }

  // Opens the editor on the view, answering with `answer` once it is up.
  void Edit(TvrView& view, std::function<void(TvrTextEditorForm&)> answer) {
    WhenShown<TvrTextEditorForm>([answer](TvrTextEditorForm& f) {
      Activate(f);
      answer(f);
    });
    TDesignerFormsTest::Edit(view, "Memo");
  }

  // The script pane's lines and caret, whichever kind it is.
  static AnsiString ScriptText(TvrTextEditorForm& f) { return f.ScriptLines().Text(); }
  static void SetScript(TvrTextEditorForm& f, const AnsiString& text) {
    if (auto* e = dynamic_cast<TvrEditorForm*>(&f)) {
      e->ScriptEditor->GetLines().SetText(text);
    } else {
      auto* plain = dynamic_cast<TvrEditorForm1*>(&f)->ScriptEditor;
      QString t = ToQString(text);
      t.replace("\r\n", "\n");
      plain->selectAll();
      plain->insertPlainText(t);
    }
  }
  // The script pane's caret: line and byte column.
  static TMemoPoint ScriptCaret(TvrTextEditorForm& f) {
    if (auto* e = dynamic_cast<TvrEditorForm*>(&f)) return {e->ScriptEditor->CaretX(), e->ScriptEditor->CaretY()};
    const QTextCursor c = dynamic_cast<TvrEditorForm1*>(&f)->ScriptEditor->textCursor();
    const AnsiString before = FromQString(c.block().text().left(c.positionInBlock()));
    return {static_cast<int>(before.size()) + 1, c.blockNumber() + 1};
  }
  static AnsiString ShownError(TvrTextEditorForm& f) {
    if (auto* e = dynamic_cast<TvrEditorForm*>(&f)) return e->ScriptEditor->MessageText();
    auto* panel = dynamic_cast<TvrEditorForm1*>(&f)->ErrorPanel;
    return panel->isVisible() ? FromQString(panel->text()) : AnsiString();
  }

  TInsertingDesigner inserting;
  TvrMemoView* memo = nullptr;
  TvrBandView* band = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothKinds, TextEditors, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Highlighting" : "Plain"; });

TEST_P(TextEditors, TheSettingChoosesTheKind) {
  TvrTextEditorForm& form = MemoEditorForm();
  EXPECT_EQ(dynamic_cast<TvrEditorForm*>(&form) != nullptr, Highlighting());
  EXPECT_EQ(&MemoEditorForm(), &form);  // one editor while the setting stays
  // The setting as text: "True" and "False" in any case, or "1" and "0".
  const struct {
    const char* stored;
    bool highlighting;
  } cases[] = {{"False", false}, {"true", true}, {"0", false}, {"1", true}, {"", true}, {"maybe", true}};
  for (const auto& c : cases) {
    TPlacementKey(kDesignerSettingsKey, true).WriteText("SyntaxHighlight", c.stored);
    EXPECT_EQ(dynamic_cast<TvrEditorForm*>(&MemoEditorForm()) != nullptr, c.highlighting) << c.stored;
  }
}

// A text object shows its text and script; OK stores both and records the
// change with the designer first.
TEST_P(TextEditors, TextObjectShowsTextAndScript) {
  memo->Script.SetText("begin\r\n  Memo1.Visible := True\r\nend");
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_TRUE(f.MemoPanel->isVisible());
    EXPECT_TRUE(f.ScriptPanel->isVisible());
    EXPECT_TRUE(f.ScriptBtn->Down());
    EXPECT_EQ(FromQString(f.M1->toPlainText()), Sys("[Orders.\"Name\"]\n合计"));
    EXPECT_EQ(ScriptText(f), "begin\r\n  Memo1.Visible := True\r\nend\r\n");
    EXPECT_EQ(f.ActiveEditor, f.M1);
    f.M1->moveCursor(QTextCursor::End);
    f.M1->insertPlainText(QString::fromUtf8("：12"));
    Press(f.OkBtn);
  });
  EXPECT_EQ(memo->Memo.Text(), Sys("[Orders.\"Name\"]\r\n合计：12\r\n"));
  EXPECT_EQ(memo->Script.Count(), 3);
  EXPECT_EQ(inserting.Log, (std::vector<std::string>{"before"}));
}

// A band shows its script alone, and the script button cannot be released.
TEST_P(TextEditors, BandShowsItsScriptOnly) {
  Edit(*band, [](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.MemoPanel->isVisible());
    EXPECT_FALSE(f.Splitter->isVisible());
    EXPECT_TRUE(f.ScriptPanel->isVisible());
    EXPECT_EQ(f.ActiveEditor, f.ScriptWidget());
    Press(f.ScriptBtn);
    EXPECT_TRUE(f.ScriptBtn->Down());
    EXPECT_TRUE(f.ScriptPanel->isVisible());
    EXPECT_EQ(f.ScriptPanel->geometry().top(), f.Panel1->height());
    Press(f.CancelBtn);
  });
  EXPECT_TRUE(band->Script.Empty());
}

// A dialog control's own editor is the text editor on its script alone.
TEST_P(TextEditors, DialogControlShowsItsScriptOnly) {
  TvrPage& dialog = report->Pages.Add();
  auto* edit = Add<TvrEditControl>(dialog, "Edit1");
  WhenShown<TvrTextEditorForm>([](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.MemoPanel->isVisible());
    EXPECT_TRUE(f.ScriptPanel->isVisible());
    SetScript(f, "begin\r\n  Edit1.Text := 'x'\r\nend");
    Press(f.OkBtn);
  });
  edit->ShowEditor();
  EXPECT_EQ(edit->Script.Text(), "begin\r\n  Edit1.Text := 'x'\r\nend\r\n");
}

// An object without script opens with the default script; accepting it
// untouched leaves the script empty, and an object whose script is
// replaced by the default one loses its script.
TEST_P(TextEditors, UntouchedDefaultGivesAnEmptyScript) {
  const bool highlighting = Highlighting();
  Edit(*memo, [highlighting](TvrTextEditorForm& f) {
    EXPECT_EQ(ScriptText(f), highlighting ? "begin\r\n\r\nend\r\n" : "begin\r\n  \r\nend\r\n");
    Press(f.OkBtn);
  });
  EXPECT_TRUE(memo->Script.Empty());
  memo->Script.SetText("begin\r\n  Memo1.Visible := False\r\nend");
  Edit(*memo, [](TvrTextEditorForm& f) {
    SetScript(f, "begin\r\n\r\nend");
    Press(f.OkBtn);
  });
  EXPECT_TRUE(memo->Script.Empty());
}

// "BEGIN END" on one line is the default script for the highlighting
// editor only.
TEST_P(TextEditors, BeginEndOnOneLine) {
  Edit(*memo, [](TvrTextEditorForm& f) {
    SetScript(f, "BEGIN END");
    Press(f.OkBtn);
  });
  EXPECT_EQ(memo->Script.Text(), Highlighting() ? "" : "BEGIN END\r\n");
}

// A compile error keeps the window open, shows the error and puts the caret
// on its line and column: "Line 3/7" is line 3, column 7.
TEST_P(TextEditors, CompileErrorPutsTheCaretOnIt) {
  memo->Script.SetText("begin\r\n  x := 1;\r\n  y :=;\r\nend");
  bool stayed = false;
  const bool highlighting = Highlighting();
  Edit(*memo, [&stayed, highlighting](TvrTextEditorForm& f) {
    Press(f.OkBtn);
    stayed = f.isVisible();
    const AnsiString shown = ShownError(f);
    EXPECT_NE(shown.find("Line 3/7: Need an expression here"), AnsiString::npos) << shown;
    EXPECT_EQ(ScriptCaret(f), (TMemoPoint{7, 3}));
    EXPECT_EQ(QApplication::focusWidget(), f.ScriptWidget());
    Snapshot(f, highlighting ? "text-editor-error" : "text-editor-plain-error");
    // Any key in a pane of the plain editor, or a resize, hides its error
    // panel again.
    if (!highlighting) {
      Key(f.ScriptWidget(), Qt::Key_Right);
      EXPECT_TRUE(ShownError(f).empty());
      Press(f.OkBtn);
      EXPECT_FALSE(ShownError(f).empty());
      f.resize(f.width() + 10, f.height());
      EXPECT_TRUE(ShownError(f).empty());
    }
    Press(f.CancelBtn);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(memo->Script.Count(), 4);
}

// The column of an error is a byte column of the script's text: after
// Chinese text the caret still lands on the right character.
TEST_P(TextEditors, ErrorColumnAfterChineseText) {
  memo->Script.SetText(Sys("begin\r\n  x := '說明' y;\r\nend"));
  Edit(*memo, [](TvrTextEditorForm& f) {
    Press(f.OkBtn);
    EXPECT_NE(ShownError(f).find("Line 2/15:"), AnsiString::npos) << ShownError(f);
    EXPECT_EQ(ScriptCaret(f), (TMemoPoint{15, 2}));
    Press(f.CancelBtn);
  });
}

// Ctrl+Enter in either pane is OK, Escape in either pane Cancel.
TEST_P(TextEditors, CtrlEnterAcceptsAndEscapeCancels) {
  struct {
    bool inScript;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool accepted;
  } cases[] = {
      {false, Qt::Key_Return, Qt::ControlModifier, true},
      {true, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
      {false, Qt::Key_Escape, Qt::NoModifier, false},
      {true, Qt::Key_Escape, Qt::NoModifier, false},
  };
  for (const auto& c : cases) {
    memo->Memo.SetText("before");
    int result = -1;
    WhenShown<TvrTextEditorForm>([&c](TvrTextEditorForm& f) {
      Activate(f);
      f.M1->selectAll();
      f.M1->insertPlainText("after");
      QWidget* pane = c.inScript ? f.ScriptWidget() : f.M1;
      pane->setFocus();
      Key(pane, c.key, c.mods);
    });
    result = MemoEditorForm().ShowEditor(memo);
    EXPECT_EQ(result, c.accepted ? mrOk : mrCancel);
    EXPECT_EQ(memo->Memo.Text(), c.accepted ? "after\r\n" : "before\r\n");
  }
}

// Restriction bit 1 makes the text read-only, bit 2 the script; OK still
// stores what they hold.
TEST_P(TextEditors, RestrictionsGiveReadOnlyPanes) {
  memo->Restrictions = vrNoMemoEdit | vrNoScriptEdit;
  memo->Script.SetText("begin\r\n  Memo1.Visible := True\r\nend");
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_TRUE(f.M1->isReadOnly());
    f.M1->setFocus();
    Type(f.M1, "abc");
    f.ScriptWidget()->setFocus();
    Key(f.ScriptWidget(), Qt::Key_Return);
    Type(f.ScriptWidget(), "zz");
    EXPECT_EQ(ScriptText(f), "begin\r\n  Memo1.Visible := True\r\nend\r\n");
    Press(f.OkBtn);
  });
  EXPECT_EQ(memo->Memo.Text(), Sys("[Orders.\"Name\"]\r\n合计\r\n"));
  EXPECT_EQ(memo->Script.Text(), "begin\r\n  Memo1.Visible := True\r\nend\r\n");
  memo->Restrictions = vrNoScriptEdit;
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.M1->isReadOnly());
    Press(f.CancelBtn);
  });
}

// The insert buttons and the Insert key ask the designer and put its
// answer into the pane that had the focus last.
TEST_P(TextEditors, InsertButtonsAskTheDesigner) {
  memo->Memo.Clear();
  inserting.Expression = Sys("[金额]");
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_TRUE(f.InsExprBtn->isEnabled());
    Press(f.InsExprBtn);
    f.ScriptWidget()->setFocus();
    EXPECT_EQ(f.ActiveEditor, f.ScriptWidget());
    Key(f.ScriptWidget(), Qt::Key_Insert);
    Press(f.OkBtn);
  });
  EXPECT_EQ(memo->Memo.Text(), Sys("[金额]\r\n"));
  ASSERT_EQ(memo->Script.Count(), 3);
  EXPECT_EQ(memo->Script[0], "[Orders.\"Name\"]begin");
}

// Without a designer the insert buttons wait for one, and OK stores the
// change without asking for an undo step.
TEST_P(TextEditors, WithoutADesigner) {
  Engine().CurDesigner = nullptr;
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.InsExprBtn->isEnabled());
    EXPECT_FALSE(f.InsDBBtn->isEnabled());
    f.M1->selectAll();
    f.M1->insertPlainText("x");
    f.M1->setFocus();
    Key(f.M1, Qt::Key_Insert);  // asks no one
    Press(f.OkBtn);
  });
  EXPECT_EQ(memo->Memo.Text(), "x\r\n");
  EXPECT_TRUE(inserting.Log.empty());
}

// The fonts come from the designer's settings; a text object's own font
// name is taken (at size 10) while "UseDefaultFont" is on.
TEST_P(TextEditors, FontsFromTheSettings) {
  memo->Font.Name = "Times New Roman";
  {
    TPlacementKey key(kDesignerSettingsKey, true);
    key.WriteText("TextFontName", "Courier New");
    key.WriteInt("TextFontSize", 14);
    key.WriteText("ScriptFontName", "Arial");
    key.WriteInt("ScriptFontSize", 12);
  }
  auto family = [](const AnsiString& face) { return QString::fromStdString(SubstituteFontFamily(face)); };
  Edit(*memo, [&family](TvrTextEditorForm& f) {
    EXPECT_EQ(f.M1->font().family(), family("Times New Roman"));
    EXPECT_EQ(f.M1->font().pointSize(), 10);
    if (auto* e = dynamic_cast<TvrEditorForm*>(&f)) {
      EXPECT_EQ(e->ScriptEditor->FontFace(), "Arial");
      EXPECT_EQ(e->ScriptEditor->FontSize(), 12);
    } else {
      EXPECT_EQ(f.ScriptWidget()->font().family(), family("Arial"));
      EXPECT_EQ(f.ScriptWidget()->font().pointSize(), 12);
    }
    Press(f.CancelBtn);
  });
  TPlacementKey(kDesignerSettingsKey, true).WriteBool("UseDefaultFont", false);
  Edit(*memo, [&family](TvrTextEditorForm& f) {
    EXPECT_EQ(f.M1->font().family(), family("Courier New"));
    EXPECT_EQ(f.M1->font().pointSize(), 14);
    Press(f.CancelBtn);
  });
}

// Hiding the script pane is remembered for the next text object; the
// splitter's place goes to the settings.
TEST_P(TextEditors, ScriptPaneAndSplitterAreRemembered) {
  Edit(*memo, [](TvrTextEditorForm& f) {
    Press(f.ScriptBtn);
    EXPECT_FALSE(f.ScriptBtn->Down());
    EXPECT_FALSE(f.ScriptPanel->isVisible());
    EXPECT_FALSE(f.Splitter->isVisible());
    Press(f.ScriptBtn);
    EXPECT_TRUE(f.Splitter->isVisible());
    // Dragging the splitter 30 pixels up makes the script pane 30 higher.
    const int height = f.ScriptPanel->height();
    const QPoint at(10, 1);
    QTest::mousePress(f.Splitter, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, -29), QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Splitter, &move);
    QTest::mouseRelease(f.Splitter, Qt::LeftButton, Qt::NoModifier, QPoint(10, -29));
    EXPECT_EQ(f.ScriptPanel->height(), height + 30);
    EXPECT_EQ(f.SplitterPos, f.Splitter->y());
    Press(f.ScriptBtn);
    Press(f.OkBtn);
  });
  const int stored = TPlacementKey(kDesignerSettingsKey, false).ReadInt("SplitterPos", -1);
  EXPECT_EQ(stored, MemoEditorForm().SplitterPos);
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.ScriptBtn->Down());
    EXPECT_FALSE(f.ScriptPanel->isVisible());
    Press(f.ScriptBtn);
    Press(f.CancelBtn);
  });
  Edit(*memo, [](TvrTextEditorForm& f) {
    EXPECT_TRUE(f.ScriptPanel->isVisible());
    Press(f.CancelBtn);
  });
}

// Pictures of both editors with Chinese text and a script, for a person to
// look at.
TEST_P(TextEditors, Picture) {
  memo->Script.SetText(Sys("begin\r\n  if [Orders.\"Name\"] = '张三' then\r\n    Memo1.Memo.Text := '贵宾'\r\nend"));
  const bool highlighting = Highlighting();
  Edit(*memo, [highlighting](TvrTextEditorForm& f) {
    Snapshot(f, highlighting ? "text-editor" : "text-editor-plain");
    Press(f.CancelBtn);
  });
}

}  // namespace
}  // namespace vr::testing
