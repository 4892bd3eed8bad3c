// The designer's editors of the dialog-page controls' properties that the
// controls do not edit themselves: the font of the wrapped controls.
#pragma once

namespace vr {

class TDesignerForm;

// When the last selected object is a dialog control: the font dialog,
// starting from its control's font; on OK every selected control of the
// page whose contents may change takes the chosen font (one undo step).
// False when the selection is no dialog control (the text objects' font
// dialog is then the one to run).
bool EditControlFont(TDesignerForm& designer);

}  // namespace vr
