// ShellOpen: shows a file with the desktop's default program for its kind
// (xdg-open). The program is started directly with the path as its one
// argument, never through a shell, so no character of a file name is read
// as a command; a relative path is made absolute first, so the file opened
// is the one meant whatever folder the viewer starts in.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

// The opener program, looked up on PATH.
inline constexpr const char* kShellOpenProgram = "xdg-open";

// Runs the opener on the file (it hands the file to the program and
// returns). False when the path does not convert to a disk path, the
// opener cannot be started or it reports a failure.
bool ShellOpenDocument(const AnsiString& path);

// The absolute form of a path: relative paths are taken from the current folder.
AnsiString AbsoluteFilePath(const AnsiString& path);

}  // namespace vr
