// The editors of the object kinds, put into the editor registry.
#include "objects/forms/ObjectEditors.h"

#include "engine/TvrEditorRegistry.h"
#include "objects/TvrRoundRectView.h"
#include "objects/forms/TvrRoundRectForm.h"
#include "objects/TvrBarCodeView.h"
#include "objects/forms/TvrBarCodeForm.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "objects/forms/TfOstraChartForm.h"
#include "objects/forms/TvrChartForm.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/forms/TvrRichForm.h"
#include "objects/TOstraGrideView.h"
#include "objects/forms/TOstraGrideForm.h"
#include "objects/TvrCrossView.h"
#include "objects/forms/TvrCrossForm.h"
#include "objects/forms/TvrDialogForm.h"

namespace vr {

void InstallQtObjectEditors(TvrEditorRegistration& registration) {
  InstallQtDialogPages();
  registration.Add<TvrEditorId::RoundRect>([](TvrView* view) {
    if (auto* rr = dynamic_cast<TvrRoundRectView*>(view)) ShowRoundRectEditor(*rr);
  });
  registration.Add<TvrEditorId::BarCode>([](TvrView* view) {
    if (auto* barcode = dynamic_cast<TvrBarCodeView*>(view)) ShowBarCodeEditor(*barcode);
  });
  registration.Add<TvrEditorId::Chart>([](TvrView* view) {
    if (auto* chart = dynamic_cast<TOstraChartView*>(view)) ShowOstraChartEditor(*chart);
  });
  registration.Add<TvrEditorId::ChartView>([](TvrView* view) {
    if (auto* chart = dynamic_cast<TvrChartView*>(view)) ShowChartViewEditor(*chart);
  });
  registration.Add<TvrEditorId::Rich>([](TvrView* view) {
    if (auto* rich = dynamic_cast<TvrRichView*>(view)) ShowRichEditor(*rich);
  });
  registration.Add<TvrEditorId::Ole>([](TvrView* view) {
    if (auto* ole = dynamic_cast<TvrOLEView*>(view)) ShowOleEditor(*ole);
  });
  registration.Add<TvrEditorId::GridTable>([](TvrView* view) {
    if (auto* grid = dynamic_cast<TOstraGrideView*>(view)) ShowGridTableEditor(*grid);
  });
  registration.Add<TvrEditorId::Cross>([](TvrView* view) {
    if (auto* cross = dynamic_cast<TvrCrossView*>(view)) ShowCrossEditor(*cross);
  });
  registration.Add<TvrEditorId::CrossDictionary>([](TvrView* view) {
    if (auto* cross = dynamic_cast<TvrCrossView*>(view)) ShowCrossDictionaryEditor(*cross);
  });
}

}  // namespace vr
