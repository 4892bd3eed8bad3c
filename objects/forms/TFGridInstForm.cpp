// The grid table's insert dialog. See TFGridInstForm.h.
#include "objects/forms/TFGridInstForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// The dialog's own texts.
QString Caption(const char* utf8) { return QString::fromUtf8(utf8); }
// The spin box runs from 1 to this value, so a count of zero cannot be entered.
constexpr int kMaxInsertCount = 1000;
}  // namespace

TFGridInstForm::TFGridInstForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Caption("插入行或列"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setFixedWidth(217);
  RadioButton1 = new QRadioButton(Caption("插入行"), GroupBox1);
  RadioButton2 = new QRadioButton(Caption("插入列"), GroupBox1);
  // Set before the toggled signal is connected further down, so it does not run ShowCaptions; the
  // constructor calls that itself near its end.
  RadioButton1->setChecked(true);
  Label1 = new QLabel(GroupBox1);
  SpinEdit1 = new QSpinBox(GroupBox1);
  SpinEdit1->setRange(1, kMaxInsertCount);
  SpinEdit1->setValue(1);
  auto* panel = new QWidget(GroupBox1);
  RadioButton3 = new QRadioButton(panel);
  RadioButton4 = new QRadioButton(panel);
  RadioButton3->setChecked(true);
  // Each pair is a group of its own: the place buttons lie inside the group
  // box, where a click on the checked kind button would otherwise take its
  // check away.
  for (auto [a, b] : {std::pair{RadioButton1, RadioButton2}, std::pair{RadioButton3, RadioButton4}}) {
    // The dialog owns the group through Qt's parent link. The group does not own its buttons; they
    // belong to their parent widgets.
    auto* pair = new QButtonGroup(this);
    pair->addButton(a);
    pair->addButton(b);
  }
  auto* place = new QVBoxLayout(panel);
  place->setContentsMargins(0, 0, 0, 0);
  place->addWidget(RadioButton3);
  place->addWidget(RadioButton4);
  auto* kind = new QHBoxLayout;
  kind->addWidget(RadioButton1);
  kind->addWidget(RadioButton2);
  auto* count = new QHBoxLayout;
  count->addWidget(Label1);
  count->addWidget(SpinEdit1);
  auto* group = new QVBoxLayout(GroupBox1);
  group->addLayout(kind);
  group->addLayout(count);
  group->addWidget(panel);
  BitBtn1 = new QPushButton(Caption("确定"), this);
  BitBtn2 = new QPushButton(Caption("取消"), this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);
  // The dialog changes no grid itself. The caller reads the radio buttons and the count after it
  // has been accepted.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // The two kind buttons exclude each other, so a change in either direction toggles RadioButton1
  // and one connection is enough.
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { ShowCaptions(); });
  ShowCaptions();
  resize(305, 106);
}

void TFGridInstForm::ShowCaptions() {
  // Only the captions follow the kind. The place buttons keep their check, so a checked
  // RadioButton3 turns from above the current row to left of the current column.
  const bool rows = RadioButton1->isChecked();
  RadioButton3->setText(Caption(rows ? "在当前行上边插入行" : "在当前列左边插入列"));
  RadioButton4->setText(Caption(rows ? "在当前行下边插入行" : "在当前列右边插入列"));
  Label1->setText(Caption(rows ? "插入的行数：" : "插入的列数："));
}

}  // namespace vr
