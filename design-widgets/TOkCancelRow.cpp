// TOkCancelRow.
#include "design-widgets/TOkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

TOkCancelRow MakeOkCancelRow(QDialog& dialog, TOkDefault okDefault) {
  TOkCancelRow row;
  row.Ok = new QPushButton(ToQString(LoadLocaleStr(kTextOk)), &dialog);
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

}  // namespace vr
