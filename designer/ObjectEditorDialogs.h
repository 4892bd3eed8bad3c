// The designer's small object editors put behind the engine's editor
// hooks: the picture editor (TvrGEditorForm), the tag editor
// (TvrAttrEditorForm), the restrictions of the selected objects
// (TvrRestrictionsForm) and the lines editor of the dialog-page controls
// (TvrLinesEditorForm). InstallQtDesignerEditors installs them.
#pragma once

namespace vr {

void InstallObjectEditorDialogs();

}  // namespace vr
