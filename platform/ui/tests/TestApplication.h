// The Qt application of a test program: made by the first test that needs
// a window, under the program's name, and kept until the process ends.
#pragma once

#include <QCoreApplication>

#include "platform/ui/QtDisplay.h"

namespace vr::testing {

// Makes the application unless one exists (the first caller's name holds).
inline void EnsureTestApplication(const char* name) {
  if (QCoreApplication::instance()) return;
  ProcessApplication(name);
}

}  // namespace vr::testing
