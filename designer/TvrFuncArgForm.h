// TvrFuncArgForm: the arguments of a function call. One box per argument
// that the syntax line shows (box 1 always, one more per ","), each of which
// can open the expression builder; on closing CallText becomes the whole
// call: name(arg1[, arg2][, arg3]), empty later arguments left out.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"

class QFrame;
class QLabel;
class QPushButton;

namespace vr {

class TvrComboEdit;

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
