// The object kinds of this library.
#include "objects/ObjectKinds.h"

#include "engine/EngineStart.h"
#include "engine/Registries.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/TOstraGrideView.h"

namespace vr {

namespace {

// The designer hints: ids of localised texts, in decimal digits.
constexpr const char* kShapeHint = "55226";
constexpr const char* kCheckBoxHint = "55224";
constexpr const char* kRoundRectHint = "55344";

// Every kind of this library registers here, through the engine's registry
// (RegisterAddInObject and its kin), so that each program that starts the
// engine after InstallObjectKinds knows them all. The hints are the ids of
// their localised texts.
void RegisterObjectKinds() {
  RegisterAddInObject(ClassOf<TOstraMoneyView, TvrView>(), nullptr, IntToStr(kTextMoneyHint));
  RegisterAddInObject(ClassOf<TvrBarCodeView, TvrView>(), nullptr, IntToStr(kTextBarcodeHint));
  RegisterAddInObject(ClassOf<TvrShapeView, TvrView>(), nullptr, kShapeHint);
  RegisterAddInObject(ClassOf<TvrCheckBoxView, TvrView>(), nullptr, kCheckBoxHint);
  RegisterAddInObject(ClassOf<TvrRoundRectView, TvrView>(), nullptr, kRoundRectHint);
  RegisterAddInObject(ClassOf<TvrRichView, TvrView>(), nullptr, IntToStr(kTextRichHint));
  RegisterAddInObject(ClassOf<TvrOLEView, TvrView>(), nullptr, IntToStr(kTextOleHint));
  RegisterAddInObject(ClassOf<TOstraGrideView, TvrView>(), nullptr, IntToStr(kTextGridTableHint));
}

}  // namespace

void InstallObjectKinds() { InstallKindRegistration(RegisterObjectKinds); }

}  // namespace vr
