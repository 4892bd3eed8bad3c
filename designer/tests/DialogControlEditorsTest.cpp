// The dialog-page controls' editors, run from the designer window's object
// inspector: the font of the wrapped controls, the memo's lines and the
// list and combo boxes' items, and the click script.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPlainTextEdit>

#include "designer/tools/TInspForm.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/editors/TvrLinesEditorForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/Registries.h"
#include "objects/TvrDialogControls.h"
#include "objects/TvrStdControl.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

class DialogControlEditors : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    InstallQtDesignerEditors(editors_);
    page->PageType = ptDialogPage;
  }
  TvrEditorRegistration editors_;

  TvrStdControl* Control(const char* className, const char* name, int l, int t) {
    std::unique_ptr<TvrView> v = CreateViewByType(gtAddIn, className);
    EXPECT_TRUE(dynamic_cast<TvrStdControl*>(v.get())) << className;
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(l, t, v->Width, v->Height);
    return static_cast<TvrStdControl*>(page->AddObject(std::move(v)));
  }

  TInspForm& Insp() { return *form->InspectorForm; }
  // Presses the editor button of the inspector's row, as a person does;
  // `answer` answers the editor of class F.
  template <class F>
  void PressEditor(const char* row, std::function<void(F&)> answer) {
    form->SelectionChanged();
    QApplication::processEvents();
    const int i = Insp().Props.IndexOf(row);
    ASSERT_GE(i, 0) << row;
    Insp().SetItemIndex(i);
    WhenShown<F>(answer);
    Insp().EditBtnClick();
    QApplication::processEvents();
  }
};

// The font dialog starts from the last selected control's font; every
// selected control that may change takes the chosen font, in one undo step,
// and keeps its character set.
TEST_F(DialogControlEditors, FontGoesToTheSelectedControls) {
  const QString family = BoldFontFamily();
  ASSERT_FALSE(family.isEmpty());
  TvrStdControl* edit = Control("TvrEditControl", "Edit1", 20, 20);
  TvrStdControl* locked = Control("TvrCheckBoxControl", "CheckBox1", 20, 60);
  TvrStdControl* button = Control("TvrButtonControl", "Button1", 20, 100);
  for (TvrStdControl* c : {edit, locked, button}) {
    c->Control().Font.Name = FromQString(family);
    c->Control().Font.Size = 9;
    c->Control().Font.Charset = 134;
  }
  button->Control().Font.Size = 12;
  locked->Restrictions = kRestrictContents;
  Open();
  ASSERT_TRUE(form->IsDialogPage);
  Select({edit, locked, button});
  const int steps = form->UndoCount();
  PressEditor<QFontDialog>("Font", [](QFontDialog& d) {
    const QFont start = d.currentFont();
    EXPECT_EQ(start.pointSize(), 12) << "starts from the last selected control";
    d.setCurrentFont(QFontDatabase::font(start.family(), "Bold", 14));
    d.accept();
  });
  for (TvrStdControl* c : {edit, button}) {
    EXPECT_TRUE(c->Control().Font.Style & fsBold) << c->Name;
    EXPECT_EQ(c->Control().Font.Size, 14) << c->Name;
    EXPECT_EQ(c->Control().Font.Charset, 134) << c->Name;
  }
  EXPECT_FALSE(locked->Control().Font.Style & fsBold);
  EXPECT_EQ(locked->Control().Font.Size, 9);
  EXPECT_EQ(form->UndoCount(), steps + 1);
  EXPECT_TRUE(form->IsModified());
  Snapshot(*form->DialogForm, "dialog-controls-font");

  // Cancel changes nothing.
  PressEditor<QFontDialog>("Font", [](QFontDialog& d) { d.reject(); });
  EXPECT_EQ(form->UndoCount(), steps + 1);
  EXPECT_EQ(edit->Control().Font.Size, 14);
}

// The lines editor of a memo box's Lines and of the list and combo boxes'
// Items: it starts with the control's lines; OK replaces them (one undo
// step), Cancel keeps them, and so does a control whose contents may not
// change.
TEST_F(DialogControlEditors, LinesAndItemsGoThroughTheLinesEditor) {
  struct Case {
    const char* className;
    const char* row;
  };
  const Case cases[] = {{"TvrMemoControl", "Lines"}, {"TvrListBoxControl", "Items"}, {"TvrComboBoxControl", "Items"}};
  int top = 20;
  std::vector<TvrStdControl*> made;
  for (const Case& c : cases) {
    made.push_back(Control(c.className, (AnsiString(c.className + 3) + "1").c_str(), 20, top));
    top += 110;
  }
  Open();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.className);
    TvrStdControl* control = made[i];
    control->Control().Items.SetText("Beijing;010\r\nShanghai;021\r\n");
    Select({control});
    const int steps = form->UndoCount();
    PressEditor<TvrLinesEditorForm>(c.row, [](TvrLinesEditorForm& f) {
      EXPECT_EQ(f.M1->toPlainText().trimmed(), "Beijing;010\nShanghai;021");
      f.M1->setPlainText("North\nSouth\nEast");
      f.accept();
    });
    EXPECT_EQ(control->Control().Items.Count(), 3);
    EXPECT_EQ(control->Control().Items[2], "East");
    EXPECT_EQ(form->UndoCount(), steps + 1);

    PressEditor<TvrLinesEditorForm>(c.row, [](TvrLinesEditorForm& f) {
      f.M1->setPlainText("Gone");
      f.reject();
    });
    EXPECT_EQ(control->Control().Items.Count(), 3);

    control->Restrictions = kRestrictContents;
    PressEditor<TvrLinesEditorForm>(c.row, [](TvrLinesEditorForm& f) {
      f.M1->setPlainText("Gone");
      f.accept();
    });
    EXPECT_EQ(control->Control().Items.Count(), 3);
    EXPECT_EQ(form->UndoCount(), steps + 1) << "no step for a control that keeps its lines";
  }
  Snapshot(*form->DialogForm, "dialog-controls-lines");
}

// OnClick opens the text and script editor on the control: it has no text
// pane, and the script written there is the control's.
TEST_F(DialogControlEditors, OnClickEditsTheControlsScript) {
  TvrStdControl* button = Control("TvrButtonControl", "Button1", 20, 20);
  Open();
  Select({button});
  PressEditor<TvrTextEditorForm>("OnClick", [](TvrTextEditorForm& f) {
    EXPECT_FALSE(f.HasText());
    auto* plain = dynamic_cast<TvrEditorForm1*>(&f);
    ASSERT_TRUE(plain);
    plain->ScriptEditor->selectAll();
    plain->ScriptEditor->insertPlainText("begin\n  Edit1.Text := 'clicked';\nend");
    f.OkBtnClick();
  });
  EXPECT_EQ(button->Script.Count(), 3);
  EXPECT_EQ(button->Script[1], "  Edit1.Text := 'clicked';");
}

}  // namespace
}  // namespace vr::testing
