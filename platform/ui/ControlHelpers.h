// Helpers that the engine's editors and the designer use on their windows'
// controls: enabling a group of controls with the colours that show it, and
// finding the innermost visible child control under a point.
#pragma once

#include <initializer_list>

#include "platform/ui/QtForward.h"

namespace vr {

// Sets every control's enabled state. A label also gets its text colour
// (window text or grey text); any other control that draws its own
// background gets the window colour (enabled) or the button face (disabled).
void EnableControls(std::initializer_list<QWidget*> controls, bool enabled);

// The innermost visible child of `parent` under `point` (in the parent's
// coordinates; right and bottom edges excluded), searching the topmost first;
// a container with children is searched, never returned itself; nothing when
// no child is hit.
QWidget* FindControlAtPoint(QWidget* parent, const QPoint& point);

}  // namespace vr
