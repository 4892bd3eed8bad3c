// The designer's editors of the dialog-page controls' properties that the
// controls do not edit themselves: the font of the wrapped controls.
#pragma once

#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TFont;

// The font dialog over `parent`, starting from `start`: its face opens on
// the installed family that stands for the stored name (the font
// substitution table's match, so 宋体 and Arial show as themselves rather
// than as the dialog's default). On OK `picked` is `start` with only what
// the user changed in the dialog: the name (an untouched face keeps the
// stored Windows name), the size and each style bit; its colour and
// character set stay. The answer is true on OK.
bool ChooseFont(QWidget* parent, const TFont& start, TFont& picked);

// When the last selected object is a dialog control: the font dialog,
// starting from its control's font; on OK every selected control of the
// page whose contents may change takes the chosen font (one undo step).
// False when the selection is no dialog control (the text objects' font
// dialog is then the one to run).
bool EditControlFont(TDesignerWindow& designer);

}  // namespace vr
