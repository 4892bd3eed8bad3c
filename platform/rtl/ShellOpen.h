// ShellOpen: shows a file with the desktop's default program for its kind
// (xdg-open). The program is started directly with the path as its one
// argument, never through a shell, so no character of a file name is read
// as a command; a relative path is made absolute first, so the file opened
// is the one meant whatever folder the viewer starts in.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The opener program, looked up on PATH.
inline constexpr const char* kShellOpenProgram = "xdg-open";

// Runs the opener on the file (it hands the file to the program and
// returns). False when the path does not convert to a disk path, the
// opener cannot be started or it reports a failure.
// The check, when one is set, comes first: a file it refuses is not opened.
bool ShellOpenDocument(const AnsiString& path);

// A check in front of every file this process hands to the opener, with
// the file's absolute path; false refuses it. A program that runs what
// others ask for (the viewer's host of pages) sets one; the check it
// replaces is answered (an empty one lets everything go).
using TShellOpenCheck = std::function<bool(const AnsiString& path)>;
TShellOpenCheck SetShellOpenCheck(TShellOpenCheck check);

// The absolute form of a path: relative paths are taken from the current folder.
AnsiString AbsoluteFilePath(const AnsiString& path);

}  // namespace vr
