// TvrExprForm: the expression builder. A memo for the expression and
// buttons that insert, at its caret, an operator, a data field (the field
// picker), a variable (the variable picker) or a function (the function
// picker, then the argument dialog for a function with arguments). The
// caller sets and reads the expression (ExprText) around the modal run.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrSpeedButton;

class TvrExprForm : public QDialog {
 public:
  explicit TvrExprForm(QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;
  QPlainTextEdit* ExprMemo = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  TvrSpeedButton* OperatorButtons[13] = {};  // vrSpeedButton1 .. vrSpeedButton13
  TvrSpeedButton* InsDBBtn = nullptr;
  TvrSpeedButton* InsVarBtn = nullptr;
  TvrSpeedButton* InsFuncBtn = nullptr;
  TvrSpeedButton* Button1 = nullptr;  // OK
  TvrSpeedButton* Button2 = nullptr;  // Cancel

  AnsiString ExprText() const;
  void SetExprText(const AnsiString& text);

  // Inserts the text at the memo's caret, replacing its selection.
  void InsertText(const AnsiString& text);
  // Inserts a field, variable or function name: unchanged when, taken in
  // upper case, it holds only A to Z, digits, "." and "_"; else in "[" "]".
  void InsertName(const AnsiString& name);
  static AnsiString QuotedName(const AnsiString& name);

  void InsDBBtnClick();
  void InsVarBtnClick();
  void InsFuncBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// TvrFuncArgForm: the arguments of a function call. One box per argument
// that the syntax line shows (box 1 always, one more per ","), each of which
// can open the expression builder; on closing CallText becomes the whole
// call: name(arg1[, arg2][, arg3]), empty later arguments left out.
// The builder and this dialog open one another, so they are one component.
class TvrFuncArgForm : public QDialog {
 public:
  explicit TvrFuncArgForm(QWidget* parent = nullptr);

  QLabel* FuncLabel = nullptr;
  QLabel* DescrLabel = nullptr;
  QLabel* Labels[3] = {};         // Label1 .. Label3
  TvrComboEdit* ArgEdits[3] = {};  // ArgEdit1 .. ArgEdit3
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  AnsiString CallText;             // the function's name on entry, the whole call after closing

  // The function: its name, syntax line and description.
  void SetFunction(const AnsiString& name, const AnsiString& syntax, const AnsiString& description);
  AnsiString Argument(int index) const;  // 0-based
  // Opens the expression builder for an argument box (0-based).
  void EditArgument(int index);
  void done(int result) override;

 private:
  AnsiString name_, syntax_;
};

}  // namespace vr
