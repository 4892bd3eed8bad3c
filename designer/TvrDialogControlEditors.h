// The designer's editors of the dialog-page controls' properties that the
// controls do not edit themselves: the font of the wrapped controls.
#pragma once

class QWidget;

namespace vr {

class TDesignerForm;
class TFont;

// The font dialog over `parent`, starting from `start`: on OK `picked` is
// `start` with the chosen name, size and style (its colour and character
// set stay) and the answer is true.
bool ChooseFont(QWidget* parent, const TFont& start, TFont& picked);

// When the last selected object is a dialog control: the font dialog,
// starting from its control's font; on OK every selected control of the
// page whose contents may change takes the chosen font (one undo step).
// False when the selection is no dialog control (the text objects' font
// dialog is then the one to run).
bool EditControlFont(TDesignerForm& designer);

}  // namespace vr
