// TOkCancelRow.
#include "design-widgets/TOkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

// Builds the OK and Cancel foot of dialogs at three levels. MakeOkCancelRow creates the buttons
// and connects them to accept and reject, LayOutAboveOkCancelRow stacks a dialog's parts above
// such a row, and OkCancelButtonRow only arranges existing buttons and connects nothing. The row
// layouts start without a parent, so the caller has to add them to a layout.
TOkCancelRow MakeOkCancelRow(QDialog& dialog, TOkDefault okDefault) {
  TOkCancelRow row;
  row.Ok = new QPushButton(ToQString(LoadLocaleStr(kTextOk)), &dialog);
  // Otherwise the button is merely not made the default here; the auto-default that Qt gives push
  // buttons in a dialog stays on.
  if (okDefault == TOkDefault::Yes) row.Ok->setDefault(true);
  row.Cancel = new QPushButton(ToQString(LoadLocaleStr(kTextCancel)), &dialog);
  row.Layout = new QHBoxLayout;
  row.Layout->addStretch(1);
  row.Layout->addWidget(row.Ok);
  row.Layout->addWidget(row.Cancel);
  QObject::connect(row.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(row.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return row;
}

QHBoxLayout* OkCancelButtonRow(QPushButton* ok, QPushButton* cancel, std::initializer_list<QPushButton*> left) {
  auto* row = new QHBoxLayout;
  for (QPushButton* b : left) row->addWidget(b);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

void LayOutAboveOkCancelRow(QDialog& dialog, std::initializer_list<TDialogPart> parts, QPushButton*& ok,
                            QPushButton*& cancel, TOkCancelNames names, TOkDefault okDefault) {
  const TOkCancelRow row = MakeOkCancelRow(dialog, okDefault);
  ok = row.Ok;
  cancel = row.Cancel;
  if (names.Ok) ok->setObjectName(names.Ok);
  if (names.Cancel) cancel->setObjectName(names.Cancel);
  // Constructed with the dialog, the column becomes its layout at once, so the dialog must not
  // have one yet.
  auto* column = new QVBoxLayout(&dialog);
  for (const TDialogPart& part : parts)
    if (part.Widget)
      column->addWidget(part.Widget, part.Stretch);
    else
      column->addLayout(part.Layout, part.Stretch);
  column->addLayout(row.Layout);
}

}  // namespace vr
