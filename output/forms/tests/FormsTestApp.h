// The application object the window tests of this folder share: made by the
// first suite that needs it and kept until the process ends.
#pragma once

#include <QApplication>

namespace vr::testing {

inline void StartFormsTestApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vessa_output_forms_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace vr::testing
