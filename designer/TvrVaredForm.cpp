// TvrVaredForm: the variable list editor.
#include "designer/TvrVaredForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "engine/TvrVariables.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53360, kLabel = 53361, kOk = 55000, kCancel = 55001;

// Edits a variable list as plain text, one name per line, with the leading space turned round
// between store and memo: the stored name " Sales" shows as "Sales", and "Total" shows as "
// Total". Showing the form fills the memo from Variables, so the caller sets Variables before the
// modal run. Accepting the dialog reads the lines back into the same list; cancelling leaves it
// alone.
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
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setMinimumSize(260, 280);
  Label1->setBuddy(Memo1);
  Button1 = new QPushButton(ToQString(LoadLocaleStr(kOk)), this);
  Button2 = new QPushButton(ToQString(LoadLocaleStr(kCancel)), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Label1);
  main->addWidget(Memo1, 1);
  main->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TvrVaredForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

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

// Rebuilds the list from the memo. Values are matched by name alone, so a line that was renamed
// counts as a new variable and starts with an empty string.
void TvrVaredForm::TakeLines() {
  if (!Variables) return;
  TvrVariables fresh;
  for (const QString& q : Memo1->toPlainText().split('\n')) {
    const AnsiString line = FromQString(q);
    // Blank lines make no variable. Past this test the line has at least one character, which the
    // read of line[0] below needs.
    if (Trim(line).empty()) continue;
    const AnsiString name = line[0] == ' ' ? CutName(std::string_view(line).substr(1)) : " " + line;
    const int old = Variables->IndexOf(name);
    fresh.SetVariable(name, old >= 0 ? Variables->GetValue(old) : Variant(AnsiString()));
  }
  // Cleared only now, because the loop above still looked up the old values in it.
  Variables->Clear();
  for (int i = 0; i < fresh.Count(); ++i) Variables->SetVariable(fresh.GetName(i), fresh.GetValue(i));
}

// Both buttons end here through accept() and reject(), so this is the one place that tells OK from
// Cancel.
void TvrVaredForm::done(int result) {
  if (result == QDialog::Accepted) TakeLines();
  QDialog::done(result);
}

}  // namespace vr
