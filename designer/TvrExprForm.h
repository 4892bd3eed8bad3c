// TvrExprForm: the expression builder. A memo for the expression and
// buttons that insert, at its caret, an operator, a data field (the field
// picker), a variable (the variable picker) or a function (the function
// picker, then the argument dialog for a function with arguments). The
// caller sets and reads the expression (ExprText) around the modal run.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"

class QGroupBox;
class QPlainTextEdit;

namespace vr {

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

}  // namespace vr
