// The editors of the object kinds, put into the designer's hooks.
#include "objects/forms/ObjectEditors.h"

#include "engine/DesignerHooks.h"
#include "objects/TvrBarCodeView.h"
#include "objects/forms/TvrBarCodeForm.h"

namespace vr {

void InstallQtObjectEditors() {
  DesignerHooks().BarCodeEditor = [](TvrView* view) {
    if (auto* barcode = dynamic_cast<TvrBarCodeView*>(view)) ShowBarCodeEditor(*barcode);
  };
}

}  // namespace vr
