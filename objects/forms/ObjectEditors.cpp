// The editors of the object kinds, put into the designer's hooks.
#include "objects/forms/ObjectEditors.h"

#include "engine/DesignerHooks.h"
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

void InstallQtObjectEditors() {
  InstallQtDialogPages();
  DesignerHooks().RoundRectEditor = [](TvrView* view) {
    if (auto* rr = dynamic_cast<TvrRoundRectView*>(view)) ShowRoundRectEditor(*rr);
  };
  DesignerHooks().BarCodeEditor = [](TvrView* view) {
    if (auto* barcode = dynamic_cast<TvrBarCodeView*>(view)) ShowBarCodeEditor(*barcode);
  };
  DesignerHooks().ChartEditor = [](TvrView* view) {
    if (auto* chart = dynamic_cast<TOstraChartView*>(view)) ShowOstraChartEditor(*chart);
  };
  DesignerHooks().ChartViewEditor = [](TvrView* view) {
    if (auto* chart = dynamic_cast<TvrChartView*>(view)) ShowChartViewEditor(*chart);
  };
  DesignerHooks().RichEditor = [](TvrView* view) {
    if (auto* rich = dynamic_cast<TvrRichView*>(view)) ShowRichEditor(*rich);
  };
  DesignerHooks().OleEditor = [](TvrView* view) {
    if (auto* ole = dynamic_cast<TvrOLEView*>(view)) ShowOleEditor(*ole);
  };
  DesignerHooks().GridTableEditor = [](TvrView* view) {
    if (auto* grid = dynamic_cast<TOstraGrideView*>(view)) ShowGridTableEditor(*grid);
  };
  DesignerHooks().CrossEditor = [](TvrView* view) {
    if (auto* cross = dynamic_cast<TvrCrossView*>(view)) ShowCrossEditor(*cross);
  };
  DesignerHooks().CrossDictionaryEditor = [](TvrView* view) {
    if (auto* cross = dynamic_cast<TvrCrossView*>(view)) ShowCrossDictionaryEditor(*cross);
  };
}

}  // namespace vr
