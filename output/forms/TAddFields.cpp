// The field chooser of the automatic table report.
#include "output/forms/TAddFields.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "output/TvrPrintTable.h"
#include "platform/ui/QtText.h"

namespace vr {

// Each widget gets a parent here, so the dialog frees them all; the layouts only place them. OK is
// the default button, so Enter confirms, and the two buttons end exec() through accept and reject,
// which is how ChooseFieldsDialog tells them apart.
TAddFields::TAddFields(QWidget* parent) : QDialog(parent) {
  auto text = [](int id) { return ToQString(LoadLocaleStr(id)); };
  setWindowTitle(text(kTextAddFieldsCaption));
  setMinimumSize(256, 279);
  auto* layout = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(text(kTextAddFieldsGroup), this);
  auto* inner = new QVBoxLayout(GroupBox1);
  FieldsList = new QListWidget(GroupBox1);
  FieldsList->setSelectionMode(QAbstractItemView::MultiSelection);
  inner->addWidget(FieldsList);
  layout->addWidget(GroupBox1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkBtn = new QPushButton(text(kTextAddFieldsOk), this);
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(text(kTextAddFieldsCancel), this);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Rows are added in the order of names, so row i answers for names[i]. Cancel returns before
// selected is touched; OK replaces its old content: three names with only the second row chosen
// give false, true, false.
bool ChooseFieldsDialog(const std::vector<AnsiString>& names, std::vector<bool>& selected) {
  TAddFields dialog;
  for (const AnsiString& n : names) dialog.FieldsList->addItem(ToQString(n));
  if (dialog.exec() != QDialog::Accepted) return false;
  selected.assign(names.size(), false);
  for (int i = 0; i < dialog.FieldsList->count(); ++i) selected[static_cast<size_t>(i)] = dialog.FieldsList->item(i)->isSelected();
  return true;
}

void InstallQtFieldChooser(TvrCustomPrintDataSet& table) { table.ChooseFields = &ChooseFieldsDialog; }

}  // namespace vr
