// TvrVarForm: the variable picker. The categories of the current report's
// data dictionary and, last, the system variables; the variables of the
// selected category. On closing with OK the chosen variable becomes
// SelectedVariable (for a system variable its engine name, PAGE#, DATE ...);
// the category is remembered for the next picker of the process.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The system variables the picker offers, in display order: their text ids
// and the engine names that choosing them gives.
inline constexpr int kOfferedSystemVariables = 8;
extern const int kSystemVariableTexts[kOfferedSystemVariables];
// The engine name of the system variable at a display position: position
// 0 is PAGE#, position k >= 1 the engine's entry k + 1 (the unnamed entry
// after PAGE# is not offered).
AnsiString SystemVariableAt(int position);

class TvrVarForm : public QDialog {
 public:
  explicit TvrVarForm(QWidget* parent = nullptr);

  QListWidget* CategoryLB = nullptr;
  QListWidget* VarLB = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  AnsiString SelectedVariable;

  // The category chosen last in any variable picker of the process.
  static AnsiString& LastCategory();

  // Lists the variables of the selected category.
  void ListVariables();
  bool SystemCategorySelected() const;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vr
