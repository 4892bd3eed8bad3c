// The connection list's entry points until the list itself is part of the
// library: there is no list, so the main window's connection list stays
// empty and every connection command finds none.
#include "designer/DesignLibrary.h"

namespace vr {

std::unique_ptr<TObject> NewDataBaseList(TReportsFormBase&) { return nullptr; }

void ClearDataBaseList(TObject&) {}

}  // namespace vr
