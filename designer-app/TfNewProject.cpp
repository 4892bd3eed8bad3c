// The new-project dialog.
#include "designer-app/TfNewProject.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "engine/TOstraLocalize.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {
// Builds a dialog that collects a project's name, folder and description and checks them before it
// accepts. Edit1 takes the name, Edit2 the folder chosen through Button1Click, and Edit3 the
// description. OkButtonClick tests for empty fields first and then the name; a refusal leaves the
// dialog open with the input kept. Nothing is created on disk here.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
}  // namespace

bool ProjectNameAllowed(const AnsiString& name) { return IsPlainFileName(name); }

TfNewProject::TfNewProject(QWidget* parent, TReportsFormBase* mainForm) : QDialog(parent) {
  setObjectName("fNewProject");
  setWindowTitle(Text(kNewProjectCaptionText));
  auto* grid = new QGridLayout(this);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  // The folder cannot be typed; it arrives only through Button1Click.
  Edit2->setReadOnly(true);
  Edit2->setEnabled(false);
  Edit3 = new QLineEdit(this);
  Edit3->setObjectName("Edit3");
  Button1 = new QPushButton(Text(kNewProjectBrowseText), this);
  Button1->setObjectName("Button1");
  grid->addWidget(new QLabel(Text(kNewProjectNameText), this), 0, 0);
  grid->addWidget(Edit1, 0, 1, 1, 2);
  grid->addWidget(new QLabel(Text(kNewProjectFolderText), this), 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(Button1, 1, 2);
  grid->addWidget(new QLabel(Text(kNewProjectDescriptionText), this), 2, 0);
  grid->addWidget(Edit3, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *this, Text(kNewProjectOkText),
                                                       Text(kNewProjectCancelText), "OkButton", "CancelButton");
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  grid->addLayout(buttons, 3, 0, 1, 3);
  grid->setColumnMinimumWidth(1, 260);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Without a main form the name is checked only on OK. The lambda keeps the pointer, so the form
  // must outlive this dialog's edits.
  if (mainForm)
    connect(Edit1, &QLineEdit::editingFinished, this, [this, mainForm] { mainForm->CheckNameValid(Edit1); });
}

void TfNewProject::Button1Click() {
  // The current folder is passed in as the starting value, and a cancelled selection leaves Edit2
  // as it was.
  AnsiString folder = FromQString(Edit2->text());
  if (UiService().SelectFolder(LoadLocaleStr(kNewProjectBrowseTitleText), folder)) Edit2->setText(ToQString(folder));
}

void TfNewProject::OkButtonClick() {
  // Text is not trimmed, so a single space counts as filled here.
  if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
    UiService().MessageBox(LoadLocaleStr(kFillEveryFieldText), FromQString(windowTitle()),
                           MB_OK | MB_ICONWARNING);
    return;
  }
  // A name that does not convert exactly is refused too: it could not
  // name the folder it asks for.
  AnsiString name;
  // The conversion runs first, because ProjectNameAllowed tests the converted name.
  if (!FromQStringRefusing(Edit1->text(), name) || !ProjectNameAllowed(name)) {
    UiService().MessageBox(LoadLocaleStr(kInvalidNameText), FromQString(windowTitle()),
                           MB_OK | MB_ICONWARNING);
    Edit1->setFocus();
    return;
  }
  // Done only after both checks, so a refused attempt adds no slash: "/home/work" is left in Edit2
  // as "/home/work/" on acceptance.
  Edit2->setText(Edit2->text() + "/");
  accept();
}

}  // namespace vr
