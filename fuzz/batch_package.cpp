// Fuzz target of the batch tool's package reading: the bytes as a zip
// archive, its command document merged into a project, the data packets
// loaded into data sets and the report hosts created. Nothing is written:
// the run stops before the reports are prepared. Whatever the bytes, the
// reading ends with a message or a project, never a crash.
#include <cstdint>
#include <string>

#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "tool/batch/TBatchReports.h"
#include "hosts/TOstraReportBase.h"

using namespace vr;
using namespace vr::batch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
    return true;
  }();
  (void)started;
  TBatchReports project;
  project.LoadPackage(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
