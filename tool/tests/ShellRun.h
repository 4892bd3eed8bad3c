// The tool tests run the real programs (vessa-run, vessa-batch, the JVM,
// poppler's tools) through the shell: one way to run a command line and keep
// what it printed, and one way to quote an argument for it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vr::testing {

struct TShellRun {
  int Status = -1;  // the exit status; 128 + the signal that ended it
  std::string Out;  // standard output and error together
};

inline TShellRun Shell(const std::string& command) {
  TShellRun r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.Out.append(buf, n);
  const int status = ::pclose(p);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The argument as one word of a shell command line, whatever it holds.
inline std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vr::testing
