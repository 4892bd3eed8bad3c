// The object kinds of this library.
#include "objects/ObjectKinds.h"

#include "engine/EngineStart.h"
#include "engine/Registries.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/TOstraGrideView.h"
#include "objects/TvrCrossView.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "objects/TvrDBLookupControl.h"
#include "objects/TvrDialogControls.h"
#include "objects/TOstraSimpleWhere.h"

namespace vr {

namespace {

// The designer hints: ids of localised texts, in decimal digits.
constexpr const char* kShapeHint = "55226";
constexpr const char* kCheckBoxHint = "55224";
constexpr const char* kRoundRectHint = "55344";
constexpr const char* kADODatabaseHint = "55470";
constexpr const char* kADOTableHint = "55471";
constexpr const char* kADOQueryHint = "55472";
constexpr const char* kDBLookupHint = "55473";
constexpr const char* kUserControlHint = "1794";
constexpr const char* kSimpleWhereHint = "1743";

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
  // Both chart kinds in every program, so that a template holding either
  // loads in the designer, the main job, the server and the batch tool alike.
  RegisterAddInObject(ClassOf<TOstraChartView, TvrView>(), nullptr, IntToStr(kTextChartHint));
  RegisterAddInObject(ClassOf<TvrChartView, TvrView>(), nullptr, IntToStr(kTextChartViewHint));
  RegisterAddInObject(ClassOf<TvrRichView, TvrView>(), nullptr, IntToStr(kTextRichHint));
  RegisterAddInObject(ClassOf<TvrOLEView, TvrView>(), nullptr, IntToStr(kTextOleHint));
  RegisterAddInObject(ClassOf<TOstraGrideView, TvrView>(), nullptr, IntToStr(kTextGridTableHint));
  RegisterAddInObject(ClassOf<TvrCrossView, TvrView>(), nullptr, IntToStr(kTextCrossHint));
  RegisterAddInObject(ClassOf<TOstraUserControl, TvrView>(), nullptr, kUserControlHint);
  RegisterAddInObject(ClassOf<TOstraSimpleWhere, TvrView>(), nullptr, kSimpleWhereHint);
  // The dialog-page controls, in the order of their tool buttons.
  RegisterDialogControl(ClassOf<TvrLabelControl, TvrView>(), nullptr, "55450");
  RegisterDialogControl(ClassOf<TvrEditControl, TvrView>(), nullptr, "55451");
  RegisterDialogControl(ClassOf<TvrMemoControl, TvrView>(), nullptr, "55452");
  RegisterDialogControl(ClassOf<TvrButtonControl, TvrView>(), nullptr, "55453");
  RegisterDialogControl(ClassOf<TvrCheckBoxControl, TvrView>(), nullptr, "55454");
  RegisterDialogControl(ClassOf<TvrRadioButtonControl, TvrView>(), nullptr, "55455");
  RegisterDialogControl(ClassOf<TvrListBoxControl, TvrView>(), nullptr, "55456");
  RegisterDialogControl(ClassOf<TvrComboBoxControl, TvrView>(), nullptr, "55457");
  RegisterDialogControl(ClassOf<TvrDateEditControl, TvrView>(), nullptr, "55458");
  RegisterDialogControl(ClassOf<TvrADODatabase, TvrView>(), nullptr, kADODatabaseHint);
  RegisterDialogControl(ClassOf<TvrADOTable, TvrView>(), nullptr, kADOTableHint);
  RegisterDialogControl(ClassOf<TvrADOQuery, TvrView>(), nullptr, kADOQueryHint);
  RegisterDialogControl(ClassOf<TvrDBLookupControl, TvrView>(), nullptr, kDBLookupHint);
}

}  // namespace

void InstallObjectKinds() { InstallKindRegistration(RegisterObjectKinds); }

}  // namespace vr
