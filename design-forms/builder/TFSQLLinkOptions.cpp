// The join options dialog.
#include "design-forms/builder/TFSQLLinkOptions.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Builds the controls of a modal dialog for one join line and keeps the outer-join choices in step
// with their check box. The constructor makes the controls with their texts from the locale table,
// wires OK and Cancel to accept and reject, and sets the starting choices. A caller then fills the
// public controls, runs the dialog and reads the same controls back, so the state lives in the
// widgets alone. The text ids run on from 4406 in the order written, up to 4415 for kOperatorText,
// so inserting a name in the middle shifts those after it.
enum : int {
  kCaptionText = 4406, kUseOuterText, kLinkTypeText, kPlusTypeText, kSql92TypeText,
  kLeftText, kRightText, kOkText, kCancelText, kOperatorText
};
QString T(int id) { return ToQString(LoadLocaleStr(id)); }
}  // namespace

TFSQLLinkOptions::TFSQLLinkOptions(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kCaptionText));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* top = new QVBoxLayout(this);
  auto* ends = new QGridLayout;
  txtTable1 = new QLineEdit(this);
  txtTable2 = new QLineEdit(this);
  txtTable1->setReadOnly(true);
  txtTable2->setReadOnly(true);
  LinkOpt = new QComboBox(this);
  LinkOpt->setEditable(false);
  ends->addWidget(txtTable1, 0, 0);
  ends->addWidget(LinkOpt, 0, 1);
  ends->addWidget(txtTable2, 0, 2);
  ends->setColumnStretch(0, 1);
  ends->setColumnStretch(2, 1);
  auto* opLabel = new QLabel(T(kOperatorText), this);
  top->addWidget(opLabel);
  top->addLayout(ends);
  UseOutCheck = new QCheckBox(T(kUseOuterText), this);
  top->addWidget(UseOutCheck);
  auto* kinds = new QHBoxLayout;
  GroupBox2 = new QGroupBox(T(kLinkTypeText), this);
  auto* g = new QVBoxLayout(GroupBox2);
  RadioLinkType3 = new QRadioButton(T(kPlusTypeText), GroupBox2);
  RadioLinkType2 = new QRadioButton(T(kSql92TypeText), GroupBox2);
  g->addWidget(RadioLinkType3);
  g->addWidget(RadioLinkType2);
  // Radio buttons exclude one another within one parent, so the kind in GroupBox2 and the side in
  // the second box are two separate choices.
  RadioLinkType3->setChecked(true);
  auto* sides = new QGroupBox(this);
  auto* s = new QVBoxLayout(sides);
  RadioLeft = new QRadioButton(T(kLeftText), sides);
  RadioRight = new QRadioButton(T(kRightText), sides);
  s->addWidget(RadioLeft);
  s->addWidget(RadioRight);
  RadioLeft->setChecked(true);
  kinds->addWidget(GroupBox2);
  kinds->addWidget(sides);
  top->addLayout(kinds);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtn1 = new QPushButton(T(kOkText), this);
  BitBtn2 = new QPushButton(T(kCancelText), this);
  BitBtn1->setDefault(true);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  top->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(UseOutCheck, &QCheckBox::toggled, this, [this] { UseOutCheckClick(); });
  // The new check box is unchecked and has sent no signal yet, so this call gives the radio
  // buttons their first, disabled state.
  UseOutCheckClick();
  resize(420, sizeHint().height());
}

void TFSQLLinkOptions::UseOutCheckClick() {
  const bool on = UseOutCheck->isChecked();
  // Disabling leaves the checked buttons as they are, so the choices come back when the box is
  // checked again.
  for (QRadioButton* r : {RadioLeft, RadioRight, RadioLinkType2, RadioLinkType3}) r->setEnabled(on);
}

}  // namespace vr
