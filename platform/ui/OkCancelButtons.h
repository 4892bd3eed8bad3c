// The OK and Cancel buttons at the right end of a dialog's button row, as
// every dialog of the system lays them out: what the row holds before them
// stays at its left, a stretch, then OK (the default button unless the
// dialog's editor takes Enter) and Cancel. What the buttons do is the
// dialog's own: some check their fields before they accept.
#pragma once

#include "platform/ui/QtForward.h"

namespace vr {

struct TOkCancelButtons {
  QPushButton* Ok;
  QPushButton* Cancel;
};

// Whether Enter presses OK.
enum class TOkDefault { Yes, No };

// Makes the buttons (children of `parent`, OK first) with their captions
// and, when given, object names, and appends the stretch and them to `row`.
TOkCancelButtons AddOkCancelButtons(QBoxLayout& row, QWidget& parent, const QString& okText,
                                    const QString& cancelText, const char* okName = nullptr,
                                    const char* cancelName = nullptr, TOkDefault okDefault = TOkDefault::Yes);

}  // namespace vr
