// The search dialog of the preview window.
#include "output/forms/TvrPreviewSearchForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/TOstraLocalize.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

// Asks for a search text, case matching and a starting page, and leaves the answers in its public
// widgets for the caller to read after accept or reject. The two radio buttons exclude each other
// because they share GroupBox2 as parent, and the first page is preset. Enter presses Button1, the
// default button. On each show, showEvent puts the cursor into the text field.
TvrPreviewSearchForm::TvrPreviewSearchForm(QWidget* parent) : QDialog(parent) {
  auto text = [](int id) { return ToQString(LoadLocaleStr(id)); };
  setWindowTitle(text(kTextFindCaption));
  setFixedSize(262, 158);
  Label1 = Placed(new QLabel(text(kTextFindLabel), this), "Label1", 8, 8, 246, 16);
  Edit1 = Placed(new QLineEdit(this), "Edit1", 8, 26, 246, 22);
  Label1->setBuddy(Edit1);
  GroupBox1 = Placed(new QGroupBox(text(kTextFindOptions), this), "GroupBox1", 8, 54, 120, 64);
  CB1 = Placed(new QCheckBox(text(kTextFindCase), GroupBox1), "CB1", 8, 24, 108, 20);
  GroupBox2 = Placed(new QGroupBox(text(kTextFindOrigin), this), "GroupBox2", 134, 54, 120, 64);
  RB1 = Placed(new QRadioButton(text(kTextFindFirstPage), GroupBox2), "RB1", 8, 18, 108, 20);
  RB1->setChecked(true);
  RB2 = Placed(new QRadioButton(text(kTextFindCurrentPage), GroupBox2), "RB2", 8, 40, 108, 20);
  Button1 = Placed(new QPushButton(text(kTextOk), this), "Button1", 96, 126, 75, 25);
  Button1->setDefault(true);
  Button2 = Placed(new QPushButton(text(kTextCancel), this), "Button2", 179, 126, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TvrPreviewSearchForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Edit1->setFocus();
  // When the same form is shown again, the previous search text is still there; selected, it is
  // replaced by the first key typed.
  Edit1->selectAll();
}

}  // namespace vr
