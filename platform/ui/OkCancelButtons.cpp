// The OK and Cancel buttons of a dialog's button row.
#include "platform/ui/OkCancelButtons.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

namespace vr {

// Creates both buttons as children of the dialog, which therefore owns and deletes them, appends
// them to its row and hands back the pointers for the caller to connect.
TOkCancelButtons AddOkCancelButtons(QBoxLayout& row, QWidget& parent, const QString& okText,
                                    const QString& cancelText, const char* okName, const char* cancelName,
                                    TOkDefault okDefault) {
  TOkCancelButtons b;
  b.Ok = new QPushButton(okText, &parent);
  if (okName) b.Ok->setObjectName(okName);
  if (okDefault == TOkDefault::Yes) b.Ok->setDefault(true);
  // Made after OK, so that Tab moves from OK to Cancel.
  b.Cancel = new QPushButton(cancelText, &parent);
  if (cancelName) b.Cancel->setObjectName(cancelName);
  row.addStretch();
  row.addWidget(b.Ok);
  row.addWidget(b.Cancel);
  return b;
}

}  // namespace vr
