// One run of the main job for the benchmarks that start it as users do:
// vessa-run with the given arguments, its standard output and error into
// `log`, and that run's own peak resident memory and processor time (user
// and system) from its rusage; or so another program (the floor a
// benchmark compares with).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vr::bench {

// Runs `program` (looked up on PATH when it names no folder) with the
// arguments, its standard output and error into `log`; false when it
// cannot start or fails.
inline bool RunProgram(const char* program, const std::vector<std::string>& args, const std::string& log,
                       long& peakKB, double& cpuSeconds) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return false;
  peakKB = ru.ru_maxrss;
  cpuSeconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
               static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The main job, vessa-run.
inline bool RunMainJob(const std::vector<std::string>& args, const std::string& log, long& peakKB,
                       double& cpuSeconds) {
  return RunProgram(VESSA_RUN, args, log, peakKB, cpuSeconds);
}

}  // namespace vr::bench
