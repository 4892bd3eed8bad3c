// The expression builder.
#include "designer/dialogs/TvrExprForm.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "designer/tools/CodeEditorTexts.h"
#include "designer/dialogs/TvrFieldsForm.h"
#include "designer/dialogs/TvrFuncForm.h"
#include "designer/dialogs/TvrVarForm.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Lets the user put together an expression in a memo, by typing or with buttons. The operator
// buttons and the three pickers all end in InsertText, which writes at the caret; field and
// variable names, and functions without arguments, first go through QuotedName. A function with
// arguments takes a second step through TvrFuncArgForm, whose finished call is inserted as it is.
// The caller uses SetExprText before the modal run and ExprText after it, and these convert
// between CR LF outside and LF in the memo.
const char* const kOperators[13] = {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"};

TvrSpeedButton* Button(QWidget* parent, const char* name, const AnsiString& caption, int x, int y, int w, int h) {
  auto* b = Placed(new TvrSpeedButton(parent), name, x, y, w, h);
  b->SetFlat(true);
  b->SetCaption(caption);
  return b;
}

}  // namespace

TvrExprForm::TvrExprForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrExprForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextExprCaption)));
  setFixedSize(424, 292);
  GroupBox1 = Placed(new QGroupBox(ToQString(LoadLocaleStr(kTextExprGroup)), this), "GroupBox1", 6, 4, 412, 128);
  ExprMemo = Placed(new QPlainTextEdit(GroupBox1), "ExprMemo", 8, 20, 396, 100);
  ExprMemo->installEventFilter(this);
  GroupBox2 = Placed(new QGroupBox(ToQString(LoadLocaleStr(kTextInsertGroup)), this), "GroupBox2", 6, 136, 412, 110);
  for (int i = 0; i < 13; ++i) {
    const AnsiString name = "vrSpeedButton" + IntToStr(i + 1);
    const int w = i >= 10 ? 36 : 28;
    // The first ten buttons are 28 wide at steps of 29, the three word operators 36 wide at steps
    // of 37. Button 9 starts at 269, button 10 at 298 and button 12 at 372, ending at 408 inside
    // the 412 wide group.
    const int x = 8 + (i < 10 ? i * 29 : 10 * 29 + (i - 10) * 37);
    OperatorButtons[i] = Button(GroupBox2, name.c_str(), kOperators[i], x, 22, w, 24);
    const AnsiString text = AnsiString(kOperators[i]) + " ";
    // The text, operator plus one space, is captured by value because the loop's variable is gone
    // by the time of a click.
    OperatorButtons[i]->OnClick = [this, text](TvrSpeedButton*) { InsertText(text); };
  }
  InsDBBtn = Button(GroupBox2, "InsDBBtn", LoadLocaleStr(kTextExprFields), 8, 64, 124, 28);
  InsVarBtn = Button(GroupBox2, "InsVarBtn", LoadLocaleStr(kTextExprVariables), 144, 64, 124, 28);
  InsFuncBtn = Button(GroupBox2, "InsFuncBtn", LoadLocaleStr(kTextExprFunctions), 280, 64, 124, 28);
  InsDBBtn->OnClick = [this](TvrSpeedButton*) { InsDBBtnClick(); };
  InsVarBtn->OnClick = [this](TvrSpeedButton*) { InsVarBtnClick(); };
  InsFuncBtn->OnClick = [this](TvrSpeedButton*) { InsFuncBtnClick(); };
  Button1 = Button(this, "Button1", LoadLocaleStr(kTextOk), 256, 256, 76, 26);
  Button2 = Button(this, "Button2", LoadLocaleStr(kTextCancel), 340, 256, 76, 26);
  Button1->OnClick = [this](TvrSpeedButton*) { accept(); };
  Button2->OnClick = [this](TvrSpeedButton*) { reject(); };
  ExprMemo->setFocus();
}

AnsiString TvrExprForm::ExprText() const {
  AnsiString out;
  // toPlainText returns a copy, so the replacement does not touch the memo.
  FromQStringRefusing(ExprMemo->toPlainText().replace('\n', "\r\n"), out);
  return out;
}

void TvrExprForm::SetExprText(const AnsiString& text) {
  QString t = ToQString(text);
  t.replace("\r\n", "\n");
  ExprMemo->setPlainText(t);
  // setPlainText leaves the caret at the start; moving it to the end makes the first insertion
  // extend the loaded expression rather than precede it.
  ExprMemo->moveCursor(QTextCursor::End);
}

void TvrExprForm::InsertText(const AnsiString& text) {
  ExprMemo->insertPlainText(ToQString(text));
  ExprMemo->setFocus();
}

AnsiString TvrExprForm::QuotedName(const AnsiString& name) {
  // Upper case serves only the test; the name is returned in its own case. Total_1 stays as it is,
  // while Order Date becomes [Order Date] because of the space.
  for (char c : UpperCase(name)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!plain) return "[" + name + "]";
  }
  return name;
}

void TvrExprForm::InsertName(const AnsiString& name) { InsertText(QuotedName(name)); }

void TvrExprForm::InsDBBtnClick() {
  TvrFieldsForm picker(this);
  // Accepting the picker without a chosen field inserts nothing.
  if (picker.exec() == QDialog::Accepted && !picker.SelectedField.empty()) InsertName(picker.SelectedField);
}

void TvrExprForm::InsVarBtnClick() {
  TvrVarForm picker(this);
  if (picker.exec() == QDialog::Accepted && !picker.SelectedVariable.empty()) InsertName(picker.SelectedVariable);
}

void TvrExprForm::InsFuncBtnClick() {
  TvrFuncForm picker(this);
  if (picker.exec() != QDialog::Accepted) return;
  const AnsiString name = picker.SelectedFunction();
  if (name.empty()) return;
  const AnsiString syntax = picker.SyntaxLine();
  // The syntax line decides: without "(" the bare name is inserted at once, otherwise the argument
  // dialog runs, and cancelling that one inserts nothing.
  if (syntax.find('(') == AnsiString::npos) {
    InsertName(name);
    return;
  }
  TvrFuncArgForm args(this);
  args.SetFunction(name, syntax, picker.DescriptionText());
  // The call skips InsertName because its parentheses would make QuotedName put the whole call in
  // brackets.
  if (args.exec() == QDialog::Accepted) InsertText(args.CallText);
}

bool TvrExprForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ExprMemo && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    reject();
    // Consuming the key keeps it from also reaching the memo or the dialog's own Escape handling
    // after the reject.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vr
