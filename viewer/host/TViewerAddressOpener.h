// TViewerAddressOpener: opens an address that a page's control asks to show
// in a new window (a report's link to a web page) with the desktop's opener,
// xdg-open. Only http and https addresses are opened; the address is the
// opener's one argument (posix_spawn, no shell), so no character of it is
// read as a command.
#pragma once

#include <sys/types.h>

#include <string>

namespace vr {

// The opener, looked up on PATH.
inline constexpr const char* kAddressOpenerProgram = "xdg-open";

// Starts the opener on the address and gives its process id in *pid (the
// caller reaps it); false with the reason in error when the address is not
// http or https or the opener cannot be started.
bool OpenAddress(const std::string& url, pid_t* pid, std::string& error);

}  // namespace vr
