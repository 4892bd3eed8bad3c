// A window's control given the name its handlers and tests find it by, and
// its place in its parent, in one step:
//   Label4 = Placed(new QLabel(text, GroupBox1), "Label4", 12, 24, 64, 16);
#pragma once

#include <QtWidgets/QWidget>

namespace vr {

template <class Control>
Control* Placed(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace vr
