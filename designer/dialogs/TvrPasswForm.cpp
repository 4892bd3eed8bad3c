// TvrPasswForm: the report password entry.
#include "designer/dialogs/TvrPasswForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "design-widgets/TOkCancelRow.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 55653, kPrompt = 55654, kConfirm = 55655;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

TvrPasswForm::TvrPasswForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrPasswForm");
  setWindowTitle(Text(kCaption));
  L1 = new QLabel(Text(kPrompt), this);
  L2 = new QLabel(Text(kConfirm), this);
  // Never shown and left out of the layout below; it only stores the text that ConfirmRound
  // copies.
  L2->hide();
  E1 = new QLineEdit(this);
  E1->setObjectName("E1");
  E1->setEchoMode(QLineEdit::Password);
  E1->setMinimumWidth(220);
  LayOutAboveOkCancelRow(*this, {L1, E1}, OK, Cancel);
}

AnsiString TvrPasswForm::Password() const { return FromQString(E1->text()); }

// Nothing puts the first prompt back, so a form serves one pair of rounds.
void TvrPasswForm::ConfirmRound() {
  L1->setText(L2->text());
  E1->clear();
}

void TvrPasswForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs at each exec, so the second round starts in the edit again and not on the button that
  // ended the first.
  E1->setFocus();
}

// Shows one form twice and writes to password only on success; on false the caller's value is
// untouched.
bool AskNewPassword(AnsiString& password, QWidget* parent) {
  TvrPasswForm form(parent);
  if (form.exec() != QDialog::Accepted) return false;
  // Taken before ConfirmRound empties the edit.
  const AnsiString first = form.Password();
  form.ConfirmRound();
  if (form.exec() != QDialog::Accepted || form.Password() != first) return false;
  password = first;
  return true;
}

bool AskReportPassword(const TvrReport& report, QWidget* parent) {
  if (!report.ReportProtected) return true;
  for (int i = 0; i < kPasswordTries; ++i) {
    // A new form for each try, so the edit starts empty. Cancel leaves at once, without the
    // message that follows the third wrong entry.
    TvrPasswForm form(parent);
    if (form.exec() != QDialog::Accepted) return false;
    if (report.CheckPassword(form.Password())) return true;
  }
  UiService().MessageBox(LoadLocaleStr(kTextWrongPassword), LoadLocaleStr(kCaption), MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace vr
