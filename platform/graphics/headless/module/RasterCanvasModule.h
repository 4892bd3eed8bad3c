// The entry of the raster canvas module (libvessa-raster.so) that the
// headless backend loads on the first bitmap: one C function,
//     extern "C" const vr::TRasterCanvasModule* VessaRasterCanvasModule();
// answering the table below. The module and the program are built together;
// the version only tells a module of another build from the right one.
#pragma once

#include <memory>

namespace vr {

class TBitmap;
class TCanvas;

// Raised by a change of the table below.
inline constexpr int kRasterCanvasModuleVersion = 1;
// The module's file name, and the name of its entry.
inline constexpr const char* kRasterCanvasModuleName = "libvessa-raster.so";
inline constexpr const char* kRasterCanvasModuleEntry = "VessaRasterCanvasModule";

struct TRasterCanvasModule {
  int Version;
  // The raster canvas of a bitmap; Qt is started (offscreen) on the first.
  std::unique_ptr<TCanvas> (*CreateCanvas)(TBitmap& bitmap);
  // Whether the module has started Qt.
  bool (*Started)();
};

}  // namespace vr
