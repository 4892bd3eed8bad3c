// The object kinds of this library.
#include "objects/ObjectKinds.h"

#include "engine/EngineStart.h"

namespace vr {

namespace {

// Every kind of this library registers here, through the engine's registry
// (RegisterAddInObject and its kin), so that each program that starts the
// engine after InstallObjectKinds knows them all.
void RegisterObjectKinds() {}

}  // namespace

void InstallObjectKinds() { InstallKindRegistration(RegisterObjectKinds); }

}  // namespace vr
