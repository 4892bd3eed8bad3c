// The viewer engine's unit start and end. See TVessaViewerGlobals.h.
#include "viewer/TVessaViewerGlobals.h"

#include <cstdlib>
#include <memory>

#include "engine/EngineContext.h"
#include "hosts/TOstraReportBase.h"

namespace vr {

namespace {

// Per engine context, as the project-function library it registers is: the
// unit of a context ends with it (at the latest when its thread ends, the
// process's main thread at exit) and saves its settings then.
void Finish(std::unique_ptr<TVessaViewerGlobals>& globals) {
  if (!globals) return;
  UnregisterProjectFunctionLibrary();
  globals->SaveGlobals();
  globals.reset();
}

struct TViewerGlobalsPart {
  std::unique_ptr<TVessaViewerGlobals> Globals;
  ~TViewerGlobalsPart() {
    try {
      Finish(Globals);
    } catch (...) {
      // The context is ending: settings that cannot be saved stay as they were.
    }
  }
};

std::unique_ptr<TVessaViewerGlobals>& Globals() { return CurrentContextPart<TViewerGlobalsPart>().Globals; }

}  // namespace

void StartViewerEngineUnit() {
  std::unique_ptr<TVessaViewerGlobals>& globals = Globals();
  if (globals) return;
  globals = std::make_unique<TVessaViewerGlobals>();
  globals->LoadGlobals();
  RegisterProjectFunctionLibrary();
}

void FinishViewerEngineUnit() { Finish(Globals()); }

TVessaViewerGlobals* ViewerGlobals() { return Globals().get(); }

}  // namespace vr
