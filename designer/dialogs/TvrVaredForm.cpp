// TvrVaredForm: the variable list editor.
#include "designer/dialogs/TvrVaredForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "design-widgets/TOkCancelRow.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrVariables.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53360, kLabel = 53361;

// The cut length comes from CharBoundaryLength, so a character of several bytes at the limit is
// dropped whole instead of being split.
AnsiString CutName(std::string_view name) {
  return AnsiString(name.substr(0, CharBoundaryLength(name, kMaxVariableNameLength)));
}

}  // namespace

TvrVaredForm::TvrVaredForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrVaredForm");
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));
  Label1 = new QLabel(ToQString(LoadLocaleStr(kLabel)), this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  // Without wrapping, one memo row is one entry, and the leading blank that tells variables from
  // categories stays visible.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumSize(260, 280);
  Label1->setBuddy(Memo1);
  LayOutAboveOkCancelRow(*this, {Label1, {Memo1, 1}}, Button1, Button2, {}, TOkDefault::No);
}

void TvrVaredForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// Turns the list's marking round: the entry " Sales", a category, is shown as "Sales", and the
// entry "Total", a variable, as " Total". TakeLines does the reverse. Without Variables the memo
// is emptied.
void TvrVaredForm::FormShow() {
  QStringList lines;
  if (Variables) {
    for (int i = 0; i < Variables->Count(); ++i) {
      const AnsiString name = Variables->GetName(i);
      if (!name.empty() && name[0] == ' ')
        lines << ToQString(CutName(std::string_view(name).substr(1)));
      else
        lines << ToQString(" " + name);
    }
  }
  Memo1->setPlainText(lines.join('\n'));
}

void TvrVaredForm::TakeLines() {
  if (!Variables) return;
  // Collected in a separate list because the old values are still looked up in Variables; that
  // list is cleared only once the memo has been read through.
  TvrVariables fresh;
  for (const QString& q : Memo1->toPlainText().split('\n')) {
    const AnsiString line = FromQString(q);
    // Also makes sure that the line has a first character for the test below.
    if (Trim(line).empty()) continue;
    const AnsiString name = line[0] == ' ' ? CutName(std::string_view(line).substr(1)) : " " + line;
    const int old = Variables->IndexOf(name);
    // Values are found by name alone, so an entry moved to another place keeps its value, while a
    // renamed one counts as new.
    fresh.SetVariable(name, old >= 0 ? Variables->GetValue(old) : Variant(AnsiString()));
  }
  Variables->Clear();
  for (int i = 0; i < fresh.Count(); ++i) Variables->SetVariable(fresh.GetName(i), fresh.GetValue(i));
}

void TvrVaredForm::done(int result) {
  // Runs before the base class ends the dialog, so the list is already rewritten when exec returns
  // to the caller.
  if (result == QDialog::Accepted) TakeLines();
  QDialog::done(result);
}

}  // namespace vr
