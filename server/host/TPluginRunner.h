// TPluginRunner: runs an application's plug-in command for a submission or
// a snapshot. The command is an argument vector started with posix_spawn,
// never through a shell, so nothing a request sends can change what runs;
// request values reach it only as separate arguments and environment
// entries. Its standard output (up to a limit) is its answer; a command
// that outlives its timeout is killed with its whole process group.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vr {

// Largest answer a plug-in may write; the rest is dropped.
inline constexpr size_t kPluginOutputLimit = size_t(16) << 20;

struct TPluginResult {
  bool Started = false;   // false: the program could not be started
  bool TimedOut = false;  // killed after the timeout
  int ExitStatus = -1;    // exit code when it ended normally, else -1
  std::string Output;     // its standard output
  std::string Error;      // why it failed to start or finish, for the log

  bool Succeeded() const { return Started && !TimedOut && ExitStatus == 0; }
};

// Runs argv (argv[0] a path) with the extra environment entries added to the
// server's own, standard input from /dev/null, standard error shared with
// the server's. Waits at most timeoutSeconds.
TPluginResult RunPluginCommand(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& environment,
                               int timeoutSeconds);

}  // namespace vr
