// Tests run the real programs (vessa-run, vessa-batch, the server, the JVM)
// and outside readers (poppler's tools, xmllint, unzip) through the shell:
// one way to run a command line and keep what it printed, and one way to
// quote an argument for it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vr::testing {

struct TShellRun {
  int Status = -1;  // the exit status; 128 + the signal that ended it
  std::string Out;  // what the command printed
};

// The command line run by the shell: what it wrote on its standard output
// (its error stream goes where the line sends it) and its status; Status
// stays -1 when no shell could be started.
inline TShellRun ShellOutput(const std::string& command) {
  TShellRun r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.Out.append(buf, n);
  const int status = ::pclose(p);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The same with the error stream kept together with the output.
inline TShellRun Shell(const std::string& command) { return ShellOutput(command + " 2>&1"); }

// The argument as one word of a shell command line, whatever it holds.
inline std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vr::testing
