// The start of the window tests that run the engine.
#include "output/forms/tests/FormsTestApp.h"

#include "engine/EngineStart.h"
#include "output/forms/EngineWindows.h"

namespace vr::testing {

void StartEngineWindowTests() {
  StartFormsTestApplication();
  InstallQtEngineWindows();
  StartEngine();
}

}  // namespace vr::testing
