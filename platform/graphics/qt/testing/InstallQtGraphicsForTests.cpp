// Linked into a test program, installs the Qt drawing backends before main
// runs, so that its tests can draw into bitmaps and look at the pixels.
#include "platform/graphics/qt/QtGraphics.h"

namespace {
const bool kInstalled = (vr::InstallQtGraphics(), true);
}  // namespace
