// The rename dialog of an export to the server.
#include "viewer/forms/TFChangeName.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Asks the user what to do when an export meets an item of the same name, and hands the choice
// back as a result code. AskNewName puts the overwrite question first and opens the dialog only on
// No. Inside the dialog, BitBtn1Click decides whether the typed name may close it, measuring it
// against OldName.
QString T(int id) { return ToQString(LoadLocaleStr(id)); }
}  // namespace

TFChangeName::TFChangeName(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kChangeNameCaption));
  Label1 = new QLabel(T(kChangeNameItemLabel), this);
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Label2 = new QLabel(T(kChangeNameHint), this);
  Edit1 = new QLineEdit(this);
  BitBtn1 = new QPushButton(T(kChangeNameOk), this);
  BitBtn2 = new QPushButton(T(kChangeNameCancel), this);
  BitBtn1->setDefault(true);
  auto* top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addWidget(Edit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Label2);
  all->addLayout(top);
  all->addWidget(Bevel1);
  all->addLayout(buttons);
  resize(360, 130);
  // Goes through BitBtn1Click, not straight to accept, so a blank name can keep the dialog open.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFChangeName::BitBtn1Click() {
  const AnsiString name = FromQString(Edit1->text());
  // Trim serves this test only; the name is compared and returned with its spaces.
  if (Trim(name).empty()) {
    UiService().MessageBox(LoadLocaleStr(kChangeNameEmptyWarning), LoadLocaleStr(kChangeNameCaption),
                           MB_OK | MB_ICONWARNING);
    return;
  }
  if (name != OldName) {
    accept();
    return;
  }
  // The name stays: the item will be overwritten, if the user agrees.
  if (UiService().MessageBox(LoadLocaleStr(kChangeNameOverwriteQuestion), LoadLocaleStr(kChangeNameCaption),
                             MB_YESNO | MB_ICONQUESTION) == IDYES)
    accept();
}

int TFChangeName::AskNewName(AnsiString& name) {
  const int answer = UiService().MessageBox(LoadLocaleStr(kChangeNameOverwriteQuestion),
                                            LoadLocaleStr(kChangeNameCaption), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return kAskOverwrite;
  // Cancel, or any answer other than Yes and No, gives up and leaves name untouched.
  if (answer != IDNO) return kAskCancelled;
  TFChangeName dialog;
  // Must be set before exec, since BitBtn1Click compares against it.
  dialog.OldName = name;
  dialog.Edit1->setText(ToQString(name));
  dialog.Edit1->setFocus();
  if (dialog.exec() != QDialog::Accepted) return kAskCancelled;
  name = FromQString(dialog.Edit1->text());
  // Also reached when the old name was kept and overwriting confirmed, so name may be unchanged.
  return kAskRenamed;
}

}  // namespace vr
