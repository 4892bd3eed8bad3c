// The Qt application of a test program: made by the first test that needs
// a window, under the program's name, and kept until the process ends.
#pragma once

#include <QApplication>
#include <string>

namespace vr::testing {

// Makes the application unless one exists (the first caller's name holds).
inline void EnsureTestApplication(const char* name) {
  if (QCoreApplication::instance()) return;
  static std::string programName = name;
  static char* argv[] = {programName.data(), nullptr};
  static int argc = 1;
  new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace vr::testing
