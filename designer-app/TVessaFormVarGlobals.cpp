// The designer program's globals object.
#include "designer-app/TVessaFormVarGlobals.h"

namespace vr {

namespace {
// Ties the settings object to the globals object's lifetime and holds the process-wide pointer,
// which SetVessaGlobals replaces without taking ownership.
TVessaFormVarGlobals* gGlobals = nullptr;
}

TVessaFormVarGlobals::TVessaFormVarGlobals() : Settings_(std::make_unique<TOstraVessaDesignerGlobals>()) {
  DesignerOptions = Settings_.get();
}

// Runs before Settings_ is destroyed, so the base destructor finds null instead of a dangling
// pointer.
TVessaFormVarGlobals::~TVessaFormVarGlobals() { DesignerOptions = nullptr; }

void TVessaFormVarGlobals::LoadGlobals() {
  Settings_->LoadGlobals();
  TVessaFormBaseVarGlobals::LoadGlobals();
}

void TVessaFormVarGlobals::SaveGlobals() {
  Settings_->SaveGlobals();
  TVessaFormBaseVarGlobals::SaveGlobals();
}

TVessaFormVarGlobals* VessaGlobals() { return gGlobals; }
void SetVessaGlobals(TVessaFormVarGlobals* globals) { gGlobals = globals; }

}  // namespace vr
