// TvrVaredForm: the names, categories and order of the dictionary's
// variables, edited as lines of a memo. In the list a category is an entry
// whose name begins with one blank and the variables of a category follow
// its entry; the memo shows a category flush left (without its blank) and a
// variable indented by one blank.
//
// The caller sets Variables (its own list) and runs the form. OK rewrites
// the list in place from the memo's lines, in their order: a line that
// begins with a blank is a variable (named by the rest of the line), any
// other non-blank line a category (a blank and the line); lines of blanks
// only are dropped. An entry keeps the value of the old entry of the same
// name (names compare without regard to case), a new one gets the empty
// text; names longer than 255 bytes are cut at a character boundary.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrVariables;

// The longest name of an entry, in bytes.
inline constexpr size_t kMaxVariableNameLength = 255;

class TvrVaredForm : public QDialog {
 public:
  explicit TvrVaredForm(QWidget* parent = nullptr);

  TvrVariables* Variables = nullptr;

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;

  // Fills the memo from Variables (also run when the form is shown).
  void FormShow();
  // Rewrites Variables from the memo (run by OK).
  void TakeLines();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace vr
