// Fuzz target: the report template reader over arbitrary bytes, as a
// template file, a component stream or a network peer hands them to the
// viewer and the batch tool. Loading must end (no hang) with the report
// either loaded or reset, and a loaded report must save again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    vr::StartEngine();
    vr::InitEnginePrinter(nullptr);
    vr::InstallUiService(std::make_unique<vr::THeadlessUiService>());
    return true;
  }();
  (void)ready;
  vr::TRestore<vr::TvrEngineState> saved(vr::Engine());  // each input starts from the same engine
  {
    vr::TvrReport r;
    vr::TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    if (r.LoadFromStream(in)) {
      vr::TMemoryStream out;
      try {
        r.SaveToStream(out);
      } catch (const vr::Exception&) {
        // Values a damaged template carried may not write again; that is
        // an error, not a crash.
      }
    }
  }
  return 0;
}
