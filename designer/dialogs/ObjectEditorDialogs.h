// The designer's small object editors put into the editor registry: the
// picture editor (TvrGEditorForm), the tag editor (TvrAttrEditorForm), the
// restrictions of the selected objects (TvrRestrictionsForm), the lines
// editor of the dialog-page controls (TvrLinesEditorForm) and the band
// editors (TvrBandEditorForm, TvrGroupEditorForm, TvrVBandEditorForm); with
// them the dialogs behind the designer window's own editors.
// InstallQtDesignerEditors registers them.
#pragma once

namespace vr {

class TvrEditorRegistration;
class TvrView;

void InstallObjectEditorDialogs(TvrEditorRegistration& registration);

// The band editor of a band's type: the data-source editor for data bands
// (types 5, 8, 11), the condition editor for a group header (16), the
// cross-band editor for a cross data band (19); nothing for other types.
// The modal result (mrCancel when nothing was edited).
int EditBand(TvrView* band);

}  // namespace vr
