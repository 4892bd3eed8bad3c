// The row of buttons at the foot of an object editor: the buttons at its
// right, in the order given.
#pragma once

#include <initializer_list>

#include "platform/ui/QtForward.h"

namespace vr {

QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace vr
