// The headless drawing backend: the raster canvas, loaded with Qt on the
// first bitmap from the raster canvas module (module/RasterCanvasModule.h).
#include "platform/graphics/headless/HeadlessGraphics.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/headless/module/RasterCanvasModule.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {

std::mutex gLoadLock;
std::atomic<const TRasterCanvasModule*> gModule{nullptr};  // once loaded

// Where the module is looked for, in this order, each an absolute path (the
// library search path is never asked): beside the program; where an install
// puts it, relative to the program's folder; where the build wrote it.
std::vector<std::string> ModulePlaces() {
  const std::string program = DiskPath(ProgramFolder());
  std::vector<std::string> places{program + kRasterCanvasModuleName};
#ifdef VESSA_RASTER_MODULE_INSTALLED
  places.push_back(program + VESSA_RASTER_MODULE_INSTALLED "/" + kRasterCanvasModuleName);
#endif
#ifdef VESSA_RASTER_MODULE_BUILT
  places.push_back(VESSA_RASTER_MODULE_BUILT);
#endif
  return places;
}

const TRasterCanvasModule& Module() {
  if (const TRasterCanvasModule* m = gModule.load(std::memory_order_acquire)) return *m;
  std::lock_guard<std::mutex> lock(gLoadLock);
  if (const TRasterCanvasModule* m = gModule.load(std::memory_order_relaxed)) return *m;
  std::string tried, why;
  for (const std::string& place : ModulePlaces()) {
    tried += (tried.empty() ? "" : ", ") + place;
    if (::access(place.c_str(), R_OK) != 0) continue;
    // Never closed: Qt, once started, ends with the program.
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* error = ::dlerror();
      why = error ? error : "it cannot be loaded";
      continue;
    }
    using TEntry = const TRasterCanvasModule* (*)();
    const auto entry = reinterpret_cast<TEntry>(::dlsym(handle, kRasterCanvasModuleEntry));
    const TRasterCanvasModule* m = entry ? entry() : nullptr;
    if (!m || m->Version != kRasterCanvasModuleVersion) {
      why = place + " is not this build's raster canvas module";
      continue;
    }
    gModule.store(m, std::memory_order_release);
    return *m;
  }
  throw EInvalidGraphic(Utf8ToCp936Lossy("pictures cannot be drawn: the raster canvas module " +
                                         std::string(kRasterCanvasModuleName) +
                                         (why.empty() ? " is not installed (looked for at " + tried + ")" : ": " + why)));
}

std::unique_ptr<TCanvas> CreateHeadlessBitmapCanvas(TBitmap& bitmap) { return Module().CreateCanvas(bitmap); }

}  // namespace

void InstallHeadlessGraphics() { InstallBitmapCanvasFactory(&CreateHeadlessBitmapCanvas); }

bool HeadlessGraphicsStarted() {
  const TRasterCanvasModule* m = gModule.load(std::memory_order_acquire);
  return m && m->Started();
}

}  // namespace vr
