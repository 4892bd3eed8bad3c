// The Qt editors of the object kinds.
#include "objects/forms/ObjectEditors.h"

#include "engine/DesignerHooks.h"
#include "objects/TvrRoundRectView.h"
#include "objects/forms/TvrRoundRectForm.h"

namespace vr {

void InstallQtObjectEditors() {
  InstallKindEditor(TvrRoundRectView::StaticClassName(), [](TvrView* view) {
    if (auto* rr = dynamic_cast<TvrRoundRectView*>(view)) ShowRoundRectEditor(*rr);
  });
}

}  // namespace vr
