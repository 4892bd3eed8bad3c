// What the tool tests that write their own templates and run the main job
// over them share: the engine started once for the program, and a scratch
// folder of their own.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"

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

}  // namespace vr::testing
