// The plug-in command: posix_spawn, a pipe for its answer, a deadline.
#include "server/host/TPluginRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// Runs one external command and returns its standard output, exit status and any error text in a
// TPluginResult. It builds the arguments and a merged environment, spawns the command with its
// output on a pipe, reads until that pipe closes, then collects the exit status. One deadline
// spans the reading and the wait for the exit, and the calling thread blocks throughout.
extern char** environ;

namespace vr {

namespace {

// Closes a descriptor when the runner leaves, whatever way.
struct TFd {
  // -1 means there is nothing to close.
  int fd = -1;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TPluginResult RunPluginCommand(const std::vector<std::string>& argv,
                               const std::vector<std::pair<std::string, std::string>>& environment,
                               int timeoutSeconds) {
  TPluginResult result;
  if (argv.empty() || argv[0].empty()) {
    result.Error = "no plug-in command";
    return result;
  }
  // These pointers borrow the strings in argv, which must stay unchanged until the spawn.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The server's environment, without entries the request's values replace.
  std::vector<std::string> envText;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    // The '=' test demands a whole-name match: a key "PA" matches the first two characters of
    // "PATH=/bin", but the next one is 'T', so the entry stays.
    for (const auto& [k, v] : environment)
      if (std::strncmp(*e, k.c_str(), k.size()) == 0 && (*e)[k.size()] == '=') replaced = true;
    if (!replaced) envText.emplace_back(*e);
  }
  for (const auto& [k, v] : environment) envText.push_back(k + "=" + v);
  // Pointers are taken only once envText is complete, because growing it could move the strings
  // and leave them dangling.
  std::vector<char*> env;
  for (auto& e : envText) env.push_back(e.data());
  env.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps both ends out of commands other threads start meanwhile; a stray write end
  // would hold back the end of file.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.Error = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  TFd readEnd{pipeFds[0]}, writeEnd{pipeFds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Only standard output is captured; descriptor 2 stays the server's own.
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  // Nothing else of the server (its sockets above all) reaches the command.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that a timeout stops what it started too; the
  // server's blocked signals are not inherited.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // An ignored signal stays ignored across exec, so these are put back to their default action.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // The error number is the return value, not errno, and args[0] is used as a path without a PATH
  // search.
  const int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(writeEnd.fd);
  // With the parent's write end closed, the read can reach end of file; -1 keeps the destructor
  // from closing the number again.
  writeEnd.fd = -1;
  if (rc != 0) {
    result.Error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  result.Started = true;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[65536];
  bool open = true;
  while (open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.TimedOut = true;
      break;
    }
    pollfd p{readEnd.fd, POLLIN, 0};
    // Each wait lasts at most a second: with 2500 ms left it polls 1000, 1000, then about 500.
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    const ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      open = false;
      break;
    }
    // Output past the limit is still read but dropped, so the command does not block on a full
    // pipe.
    if (result.Output.size() < kPluginOutputLimit)
      result.Output.append(buffer, std::min<size_t>(got, kPluginOutputLimit - result.Output.size()));
  }

  int status = 0;
  if (result.TimedOut) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    result.Error = argv[0] + " did not finish within " + std::to_string(timeoutSeconds) + " s and was stopped";
    result.Output.clear();
    return result;
  }
  // Its output is closed; it should end now. Wait for it until the
  // deadline, then stop it.
  for (;;) {
    // A command may close its output and keep running, so this checks without blocking, about
    // every 10 ms.
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.TimedOut = true;
      result.Output.clear();
      result.Error = argv[0] + " did not finish within " + std::to_string(timeoutSeconds) + " s and was stopped";
      return result;
    }
    ::usleep(10000);
  }
  // A non-zero exit keeps the output and sets Error as well; a signal sets only Error, leaving
  // ExitStatus untouched.
  if (WIFEXITED(status)) {
    result.ExitStatus = WEXITSTATUS(status);
    if (result.ExitStatus != 0) result.Error = argv[0] + " ended with status " + std::to_string(result.ExitStatus);
  } else if (WIFSIGNALED(status)) {
    result.Error = argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return result;
}

}  // namespace vr
