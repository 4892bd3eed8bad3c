// What the test programs that need a real X server share: the start that
// runs the program under Xvfb (xvfb-run, one screen of 1280x1024) unless it
// was started on an X display, xdotool's input, and waiting for an event
// with a bound instead of sleeping.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vr::testing {

// The bound of every wait here, stated by each failure that meets it.
inline constexpr int kXWaitBoundMs = 20000;

// Lets events run until `done` says so, at most `bound` milliseconds.
inline bool WaitFor(const std::function<bool()>& done, int bound = kXWaitBoundMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > bound) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs xdotool with these arguments and waits for it (at most the bound),
// the application's events flowing meanwhile; its standard output.
inline QString XDo(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  QElapsedTimer t;
  t.start();
  while (p.state() != QProcess::NotRunning && t.elapsed() < kXWaitBoundMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  QApplication::processEvents();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The program's main: under Xvfb unless started on an X display (it then
// starts itself again through xvfb-run with the X platform), then its tests.
inline int RunTestsUnderX(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool onX = std::getenv("DISPLAY") && (!platform || std::string(platform) == "xcb");
  if (!onX && !std::getenv("VESSA_UNDER_XVFB")) {
    ::setenv("VESSA_UNDER_XVFB", "1", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace vr::testing
