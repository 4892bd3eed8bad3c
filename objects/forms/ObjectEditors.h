// The editors of this library's object kinds, as Qt dialogs. A program with
// a screen calls InstallQtObjectEditors once; the objects then open them
// through the designer's editor hooks (DesignerHooks()), and a report's
// dialog pages show their windows (TvrDialogForm).
#pragma once

namespace vr {

void InstallQtObjectEditors();

}  // namespace vr
