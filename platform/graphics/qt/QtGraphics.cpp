// Installing the Qt backends.
#include "platform/graphics/qt/QtGraphics.h"

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/qt/QtCanvas.h"

namespace vr {

void InstallQtGraphics() {
  InstallBitmapCanvasFactory(&CreateQtBitmapCanvas);
  InstallPrinterDeviceFactory(&CreateQtPrinterDevice);
}

}  // namespace vr
