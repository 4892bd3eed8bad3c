// TvrPasswForm: the entry of the password for opening a report: the prompt
// L1, the edit E1 (shown as "*") and OK and Cancel. L2 holds the prompt of
// the second, confirming round; it is not shown itself, its text takes
// L1's place. Showing the form puts the focus on E1.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrReport;

// The message after the last wrong password ("口令错误").
inline constexpr int kTextWrongPassword = 55671;

// Wrong passwords the designer takes before it gives up opening a report.
inline constexpr int kPasswordTries = 3;

class TvrPasswForm : public QDialog {
 public:
  explicit TvrPasswForm(QWidget* parent = nullptr);

  QLabel* L1;
  QLabel* L2;
  QLineEdit* E1;
  QPushButton* OK;
  QPushButton* Cancel;

  AnsiString Password() const;
  // The second round: L1 takes L2's text and E1 is emptied.
  void ConfirmRound();

 protected:
  void showEvent(QShowEvent* e) override;
};

// Asks for a new password twice; true and the password when both entries
// are the same, false when they differ or either round was cancelled.
bool AskNewPassword(AnsiString& password, QWidget* parent = nullptr);
// Asks for the password of a protected report before it is opened for
// design: true when the report is not protected or a right password was
// given within kPasswordTries; after the last wrong one the user is told
// and the answer is false, as it is on Cancel.
bool AskReportPassword(const TvrReport& report, QWidget* parent = nullptr);

}  // namespace vr
