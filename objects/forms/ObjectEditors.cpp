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

namespace {

// The registry's editor of one object kind: opens `Show` on a view of that
// kind and does nothing for others.
template <class View, auto Show>
void EditViewOfKind(TvrView* view) {
  // The cast gives null for a null view or one of another class, and the call is then skipped.
  // Show is a template argument, so each pair of class and function becomes a plain function whose
  // address can be registered.
  if (auto* v = dynamic_cast<View*>(view)) Show(*v);
}

}  // namespace

void InstallQtObjectEditors(TvrEditorRegistration& registration) {
  // The dialog pages are installed apart from the editors: this call is not handed the
  // registration.
  InstallQtDialogPages();
  registration.Add<TvrEditorId::RoundRect>(&EditViewOfKind<TvrRoundRectView, ShowRoundRectEditor>);
  registration.Add<TvrEditorId::BarCode>(&EditViewOfKind<TvrBarCodeView, ShowBarCodeEditor>);
  // An id paired with an unrelated view class would still compile, but the cast in EditViewOfKind
  // would fail and the editor would silently stay shut.
  registration.Add<TvrEditorId::Chart>(&EditViewOfKind<TOstraChartView, ShowOstraChartEditor>);
  registration.Add<TvrEditorId::ChartView>(&EditViewOfKind<TvrChartView, ShowChartViewEditor>);
  registration.Add<TvrEditorId::Rich>(&EditViewOfKind<TvrRichView, ShowRichEditor>);
  registration.Add<TvrEditorId::Ole>(&EditViewOfKind<TvrOLEView, ShowOleEditor>);
  registration.Add<TvrEditorId::GridTable>(&EditViewOfKind<TOstraGrideView, ShowGridTableEditor>);
  registration.Add<TvrEditorId::Cross>(&EditViewOfKind<TvrCrossView, ShowCrossEditor>);
  // Cross views are registered under two ids with the same class, so the id alone decides which of
  // the two editors opens.
  registration.Add<TvrEditorId::CrossDictionary>(&EditViewOfKind<TvrCrossView, ShowCrossDictionaryEditor>);
}

}  // namespace vr
