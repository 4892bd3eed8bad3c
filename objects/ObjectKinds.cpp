// The object kinds of this library.
#include "objects/ObjectKinds.h"

#include "engine/EngineStart.h"
#include "engine/Registries.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"

namespace vr {

namespace {

// Every kind of this library registers here, through the engine's registry
// (RegisterAddInObject and its kin), so that each program that starts the
// engine after InstallObjectKinds knows them all. The hints are the ids of
// their localised texts.
void RegisterObjectKinds() {
  RegisterAddInObject(ClassOf<TOstraMoneyView, TvrView>(), nullptr, IntToStr(kTextMoneyHint));
  RegisterAddInObject(ClassOf<TvrBarCodeView, TvrView>(), nullptr, IntToStr(kTextBarcodeHint));
}

}  // namespace

void InstallObjectKinds() { InstallKindRegistration(RegisterObjectKinds); }

}  // namespace vr
