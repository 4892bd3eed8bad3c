// The Qt drawing backends of the canvas: the raster canvas of bitmaps and
// the system's printers (Qt PrintSupport over CUPS). Programs with a screen
// install them at start; headless programs install the raster canvas alone
// (platform/graphics/headless) and print to the virtual printer.
#pragma once

#include <memory>

#include "platform/graphics/TPrinterDevice.h"

namespace vr {

// Installs both backends into the Qt-free graphics layer.
void InstallQtGraphics();

// The system's printers through Qt PrintSupport. Without a Qt GUI
// application object in the process it knows no printers.
std::unique_ptr<TPrinterDevice> CreateQtPrinterDevice();

}  // namespace vr
