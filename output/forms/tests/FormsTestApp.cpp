// The start of the window tests that run the engine.
#include "output/forms/tests/FormsTestApp.h"

#include <stdlib.h>

#include "engine/EngineStart.h"
#include "output/forms/EngineWindows.h"
#include "platform/graphics/qt/QtGraphics.h"

namespace vr::testing {

bool UseOwnSettingsFolder(const std::string& name) {
  std::string folder = "/tmp/vessa-" + name + "-XXXXXX";
  // mkdtemp writes the created name over the X's in the string itself, so the next line passes on
  // the real folder. On failure the environment stays unchanged.
  if (!mkdtemp(folder.data())) return false;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return true;
}

void StartPreviewTests() {
  // The application comes first; the graphics and the engine are started on top of it.
  StartFormsTestApplication();
  InstallQtGraphics();
  StartEngine();
}

void StartEngineWindowTests() {
  StartFormsTestApplication();
  InstallQtEngineWindows();
  StartEngine();
}

}  // namespace vr::testing
