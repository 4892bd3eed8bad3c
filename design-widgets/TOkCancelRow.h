// TOkCancelRow: the row of OK and Cancel buttons at the foot of a dialog
// of the designer or the design forms: a stretch, then OK and Cancel at the
// right, OK accepting the dialog and Cancel rejecting it.
#pragma once

#include <initializer_list>
#include "platform/ui/OkCancelButtons.h"  // TOkDefault
#include "platform/ui/QtForward.h"

namespace vr {

struct TOkCancelRow {
  QHBoxLayout* Layout;  // for the dialog's own layout to take
  QPushButton* Ok;      // children of the dialog
  QPushButton* Cancel;
};

// Makes the buttons (children of `dialog`, in this order) and their row.
TOkCancelRow MakeOkCancelRow(QDialog& dialog, TOkDefault okDefault = TOkDefault::Yes);

// A row of buttons the dialog made itself: `left` at the left, a stretch,
// then OK and Cancel.
QHBoxLayout* OkCancelButtonRow(QPushButton* ok, QPushButton* cancel, std::initializer_list<QPushButton*> left = {});

// One part of a dialog's column: a widget or a layout, with its stretch.
struct TDialogPart {
  TDialogPart(QWidget* widget, int stretch = 0) : Widget(widget), Stretch(stretch) {}
  TDialogPart(QLayout* layout, int stretch = 0) : Layout(layout), Stretch(stretch) {}
  QWidget* Widget = nullptr;
  QLayout* Layout = nullptr;
  int Stretch = 0;
};

// The object names the OK and Cancel buttons take; none when null.
struct TOkCancelNames {
  const char* Ok = nullptr;
  const char* Cancel = nullptr;
};

// The usual dialog: `parts` one below the other, then the OK/Cancel row
// (made by MakeOkCancelRow), whose buttons go to `ok` and `cancel`.
void LayOutAboveOkCancelRow(QDialog& dialog, std::initializer_list<TDialogPart> parts, QPushButton*& ok,
                            QPushButton*& cancel, TOkCancelNames names = {}, TOkDefault okDefault = TOkDefault::Yes);

}  // namespace vr
