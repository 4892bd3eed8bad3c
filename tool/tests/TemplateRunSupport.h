// What the tool tests that write their own templates and run the main job
// over them share: the engine started once for the program, a scratch
// folder of their own, and the main job run with its arguments.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr::testing {

// The object kinds installed and the engine started, once per program.
inline void StartEngineOnce() {
  static const bool started = [] {
    InstallObjectKinds();
    StartEngine();
    return true;
  }();
  (void)started;
}

// A new folder /tmp/vessa-NAME-XXXXXX; empty when it cannot be made.
inline std::string MakeScratchFolder(const std::string& name) {
  std::string folder = "/tmp/vessa-" + name + "-XXXXXX";
  return ::mkdtemp(folder.data()) ? folder : std::string();
}

// The main job (the program VESSA_RUN) with these arguments, each quoted
// for the shell; its output and errors together.
inline TShellRun RunMainJob(const std::vector<std::string>& args) {
  std::string line = ShellQuoted(VESSA_RUN);
  for (const std::string& a : args) line += " " + ShellQuoted(a);
  return Shell(line);
}

}  // namespace vr::testing
