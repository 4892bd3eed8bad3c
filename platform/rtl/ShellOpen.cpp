// ShellOpen: xdg-open over posix_spawnp, with an argument vector.
#include "platform/rtl/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <string>

#include "platform/rtl/Files.h"

// Hands a document to the desktop's opener and waits for it to finish. The path is made absolute,
// put to the installed check, converted to a disk path and passed as one argument to a spawned
// child; a refusal, a failed conversion or a failed start answers false.
extern char** environ;

namespace vr {

namespace {

std::mutex gCheckLock;
TShellOpenCheck& Check() {
  static TShellOpenCheck check;
  return check;
}

}  // namespace

TShellOpenCheck SetShellOpenCheck(TShellOpenCheck check) {
  std::lock_guard<std::mutex> lock(gCheckLock);
  TShellOpenCheck previous = std::move(Check());
  Check() = std::move(check);
  return previous;
}

AnsiString AbsoluteFilePath(const AnsiString& path) {
  const AnsiString p = NormalizeSlashes(path);
  if (!p.empty() && p[0] == '/') return p;
  return IncludeTrailingPathDelimiter(GetCurrentDir()) + p;
}

bool ShellOpenDocument(const AnsiString& path) {
  const AnsiString absolute = AbsoluteFilePath(path);
  TShellOpenCheck check;
  {
    // The check is copied under the lock and called after its release, so a check that itself
    // calls SetShellOpenCheck does not deadlock.
    std::lock_guard<std::mutex> lock(gCheckLock);
    check = Check();
  }
  if (check && !check(absolute)) return false;
  std::string disk;
  try {
    disk = DiskPath(absolute);
  } catch (const std::exception&) {
    return false;
  }
  std::string program = kShellOpenProgram;
  char* argv[] = {program.data(), disk.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An opener ended by a signal counts as failed, as does a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vr
