// The viewer engine's unit start and end. See TVessaViewerGlobals.h.
#include "viewer/TVessaViewerGlobals.h"

#include <cstdlib>
#include <memory>

#include "viewer/TOstraReportBase.h"

namespace vr {

namespace {

std::unique_ptr<TVessaViewerGlobals>& Globals() {
  static std::unique_ptr<TVessaViewerGlobals> globals;
  return globals;
}

void FinishAtExit() { FinishViewerEngineUnit(); }

}  // namespace

void StartViewerEngineUnit() {
  std::unique_ptr<TVessaViewerGlobals>& globals = Globals();
  if (globals) return;
  globals = std::make_unique<TVessaViewerGlobals>();
  globals->LoadGlobals();
  RegisterProjectFunctionLibrary();
  // Registered after the engine's registries were first used, so the end
  // runs before they are destroyed.
  static const bool atExit = std::atexit(FinishAtExit) == 0;
  (void)atExit;
}

void FinishViewerEngineUnit() {
  std::unique_ptr<TVessaViewerGlobals>& globals = Globals();
  if (!globals) return;
  UnregisterProjectFunctionLibrary();
  globals->SaveGlobals();
  globals.reset();
}

TVessaViewerGlobals* ViewerGlobals() { return Globals().get(); }

}  // namespace vr
