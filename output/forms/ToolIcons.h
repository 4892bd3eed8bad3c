// The pictures of the tool buttons of every window (the designer, the
// designer program's main window, the preview): one set of small drawings,
// each a 16 x 16 SVG file in output/forms/icons named after what it shows
// ("save", "page-add", "align-left-edges", ...). The files are compiled
// into this library as Qt resources and rendered, sharp on the pixel grid
// at 16 pixels, at the size a button asks for.
//
// A window names the picture where it makes the button; a name the set does
// not hold gives a null picture, which the tests of the windows catch.
// Rendered images are kept per name and size for the life of the process;
// like every window of this library, these run on the GUI thread only.
#pragma once

#include <QtCore/qcontainerfwd.h>  // QStringList, declared only

#include "platform/ui/QtForward.h"

namespace vr {

// The drawing at size x size pixels, transparent where nothing is drawn
// (an alpha channel, which the tool buttons keep); null when unknown.
QImage ToolIconImage(const char* name, int size = 16);
// The drawing as an icon with a picture rendered for each size tool bars and
// menus use (16 to 48); a null icon when unknown.
QIcon ToolIcon(const char* name);
// The names of every drawing of the set, sorted.
QStringList ToolIconNames();

}  // namespace vr
