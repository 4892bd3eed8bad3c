// Fuzz target of the designer's recent projects read from their INI file.
//
// The input is the INI file itself. Reading never raises and keeps at most
// the list's limit of entries, none of them empty; what was read, written
// and read back into a fresh list, is the same list.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "designer-app/TOstraMruMenu.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/Files.h"

using namespace vr;

namespace {

// The folder of this run.
using TScratch = fuzzing::TScratchFolder;

void Configure(TOstraMruMenu& list, const std::string& file) {
  list.MaxItems = 4;
  list.IniFileName = FromDiskPath(file);
  list.IniSection = "MRU_Files_fOstraReportProForm";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScratch scratch("recent");
  const std::string file = scratch.Folder + "/VessaDesigner.INI";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  TOstraMruMenu read(nullptr);
  Configure(read, file);
  read.LoadFromIni();
  if (read.Files().size() > 4) std::abort();
  for (const AnsiString& f : read.Files())
    if (f.empty()) std::abort();
  std::filesystem::remove(file);
  read.SaveToIni();
  TOstraMruMenu back(nullptr);
  Configure(back, file);
  back.LoadFromIni();
  if (back.Files() != read.Files()) std::abort();
  std::filesystem::remove(file);
  return 0;
}
