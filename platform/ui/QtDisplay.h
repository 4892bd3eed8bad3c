// StartWindowApplication: the QApplication of a program with windows, made
// only when a display is there to show them.
//
// Qt ends a program (abort, status 134) when its platform plugin cannot
// start: no X display or Wayland compositor, or one that cannot be reached.
// A program with windows asks here instead; without a display it is told
// the reason, which it prints before it exits 1. The platform is the one Qt
// would choose: QT_QPA_PLATFORM when set (its name before any ':'), else
// xcb or wayland from the environment. The platforms that need no display
// (offscreen, minimal, vnc, framebuffers) are always taken.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/QtForward.h"

namespace vr {

// Why no window can be shown with the current environment (empty when a
// display seems there: the platform itself may still fail, see below).
std::string NoDisplayReason();

// The application, or null with `why` set when there is no display or the
// platform plugin fails to start (Qt's own message is part of the reason).
// `argc` must live as long as the application.
std::unique_ptr<QApplication> StartWindowApplication(int& argc, char** argv, std::string& why);

// The same for a program's main: without an application the program has
// told on its error stream why, as "<program>: <why><consequence>".
std::unique_ptr<QApplication> StartWindowProgram(int& argc, char** argv, const char* program,
                                                 const char* consequence);

// The process's one application, for the tests and fuzz targets that show
// widgets: the one there is, else one made now under `name`, without
// arguments, that lives until the process ends (Qt's objects must not be
// freed by the exit handlers).
QApplication& ProcessApplication(const char* name);

}  // namespace vr
