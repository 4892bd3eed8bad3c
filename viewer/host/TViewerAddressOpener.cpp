// TViewerAddressOpener: xdg-open over posix_spawnp. See TViewerAddressOpener.h.
#include "viewer/host/TViewerAddressOpener.h"

#include <spawn.h>

#include "viewer/host/TViewerHostSettings.h"

// Starts the desktop's opener on a web address as a child process, once ParseOrigin has accepted
// the address and a second test has ruled out line breaks and NULs.
extern char** environ;

namespace vr {

bool OpenAddress(const std::string& url, pid_t* pid, std::string& error) {
  TViewerOrigin origin;
  if (!ParseOrigin(url, origin, error)) return false;
  // The length 3 keeps the leading NUL in the search set; without it the literal would end there
  // and nothing would be searched for.
  if (url.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
    error = "the address holds a line break or a NUL";
    return false;
  }
  std::string program = kAddressOpenerProgram;
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    error = "the opener " + program + " could not be started";
    return false;
  }
  if (pid) *pid = child;
  return true;
}

}  // namespace vr
