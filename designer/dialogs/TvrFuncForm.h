// TvrFuncForm: the function picker. A tree of the installed functions'
// categories under a root that stands for all of them, the functions of the
// selected node, and the selected function's syntax line and description
// (its description text split at the first "/").
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The longest description the picker shows, in bytes (cut at a character).
inline constexpr size_t kMaxFunctionDescription = 1000;

class TvrFuncForm : public QDialog {
 public:
  explicit TvrFuncForm(QWidget* parent = nullptr);

  QTreeWidget* Tree1 = nullptr;
  QListWidget* FuncLB = nullptr;
  QLabel* FuncLabel = nullptr;   // the syntax line
  QLabel* DescrLabel = nullptr;  // the description
  QFrame* Bevel1 = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel

  // Lists the functions of the selected node and selects the first.
  void ListFunctions();
  // Shows the syntax line and description of the selected function.
  void ShowFunction();
  AnsiString SelectedFunction() const;
  const AnsiString& SyntaxLine() const { return syntax_; }
  const AnsiString& DescriptionText() const { return description_; }

 private:
  AnsiString syntax_, description_;
};

}  // namespace vr
