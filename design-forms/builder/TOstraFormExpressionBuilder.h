// TOstraFormExpressionBuilder: the SQL expression editor of the query
// builder, in which the field or the value of a WHERE condition is composed
// from typed text, operator buttons and fields picked from a chooser.
// EditSQLExpression runs it modally.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QPlainTextEdit>
#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// An edit that wraps long expressions over several lines rather than
// scrolling sideways.
class TWordWrapEdit : public QPlainTextEdit {
 public:
  explicit TWordWrapEdit(QWidget* parent);
};

class TOstraFormExpressionBuilder : public QDialog {
 public:
  explicit TOstraFormExpressionBuilder(QWidget* parent = nullptr);

  QGroupBox* GroupBox;
  TWordWrapEdit* Edit;  // the expression
  QGroupBox* InsertGroupBox;
  QPushButton* btnInsertDataField;
  QPushButton *AddPlus, *AddMinus, *AddMul, *AddDiv, *AddEqual, *AddSmaller, *AddLarger, *AddNotEqual,
      *AddLessEqual, *AddGreaterEqual, *AddNot, *AddAnd, *AddOr;
  QPushButton* btnClearExpr;
  QPushButton* btok;
  QPushButton* BtCancel;
  // 0 while open; 1 after OK; 2 when closed otherwise. Only 1 counts.
  int ResultState = 0;

  // Inserts an operator button's caption with a blank on either side, at the
  // caret or in place of the selection.
  void AddOrClick(QPushButton* button);
  // Inserts the chooser's choice at the caret, as it is.
  void btnInsertDataFieldClick();
  // The edit's text with every CR and the character after it (and every
  // lone line feed) removed: one line.
  AnsiString ResultText() const;

 protected:
  void showEvent(QShowEvent*) override;
  void done(int r) override;

 private:
  void InsertText(const QString& text);
};

// The field chooser that btnInsertDataField opens (with the project's
// parameters) and the calculated columns' button (without): true and
// "alias.column" (or ":" and a parameter name) on a choice. A test may set
// its own answer. Unset: the library's own chooser over the globals'
// database-tools object (the table windows by alias, with their columns)
// and, when asked, the project's parameters.
using TSelectFieldProc = std::function<bool(QWidget* parent, AnsiString& choice, bool withParams)>;
TSelectFieldProc& SelectSqlField();
// Runs the field chooser (the one set, or the library's own): true and the
// choice, or false.
bool ChooseSqlField(QWidget* parent, AnsiString& choice, bool withParams = false);

// Shows the editor modally on text. True and text replaced by the edited
// one-line expression on OK; false and text emptied otherwise.
bool EditSQLExpression(AnsiString& text, QWidget* parent = nullptr);

}  // namespace vr
