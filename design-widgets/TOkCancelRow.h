// TOkCancelRow: the row of OK and Cancel buttons at the foot of a dialog
// of the designer or the design forms: a stretch, then OK and Cancel at the
// right, OK accepting the dialog and Cancel rejecting it.
#pragma once

#include "platform/ui/OkCancelButtons.h"  // TOkDefault

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace vr {

struct TOkCancelRow {
  QHBoxLayout* Layout;  // for the dialog's own layout to take
  QPushButton* Ok;      // children of the dialog
  QPushButton* Cancel;
};

// Makes the buttons (children of `dialog`, in this order) and their row.
TOkCancelRow MakeOkCancelRow(QDialog& dialog, TOkDefault okDefault = TOkDefault::Yes);

}  // namespace vr
