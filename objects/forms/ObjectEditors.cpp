// The editors of the object kinds, put into the designer's hooks.
#include "objects/forms/ObjectEditors.h"

#include "engine/DesignerHooks.h"
#include "objects/TvrRoundRectView.h"
#include "objects/forms/TvrRoundRectForm.h"
#include "objects/TvrBarCodeView.h"
#include "objects/forms/TvrBarCodeForm.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/forms/TvrRichForm.h"
#include "objects/TOstraGrideView.h"
#include "objects/forms/TOstraGrideForm.h"

namespace vr {

void InstallQtObjectEditors() {
  DesignerHooks().RoundRectEditor = [](TvrView* view) {
    if (auto* rr = dynamic_cast<TvrRoundRectView*>(view)) ShowRoundRectEditor(*rr);
  };
  DesignerHooks().BarCodeEditor = [](TvrView* view) {
    if (auto* barcode = dynamic_cast<TvrBarCodeView*>(view)) ShowBarCodeEditor(*barcode);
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
}

}  // namespace vr
