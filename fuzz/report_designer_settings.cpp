// Fuzz target of the report designer window's settings read from the
// registry file.
//
// The input is the registry file itself. Reading never raises and every
// value lies in its range (a grid and a font size of at least 1, a split
// position of at least 20, known units, selection mode, hair-line style and
// scale direction, a font name, the page on the left); writing what was read
// and reading it back gives the same values.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "designer/TDesignerSettings.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;

namespace {

bool InRange(const TDesignerState& s) {
  return s.GridStepX >= 1 && s.Units >= 0 && s.Units <= 2 && (s.ShowContentsWhileMoving | 1) == 1 &&
         s.PagePosition == kDesignerPagePositionLeft && s.InspectorSplitPos >= kStoredSplitPosLeast &&
         s.Ruler.FontSize >= 1 && !s.Ruler.FontName.empty() && (s.Ruler.HairLineStyle | 1) == 1 &&
         (s.Ruler.ScaleDir | 1) == 1;
}

// The registry folder of this run, the user's configuration folder.
struct TScratch : fuzzing::TScratchFolder {
  TScratch() : TScratchFolder("designer") { ::setenv("XDG_CONFIG_HOME", Folder.c_str(), 1); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScratch scratch;
  std::filesystem::create_directories(scratch.Folder + "/VessaReports");
  const std::string file = TRegistry::FileName();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const TDesignerState read = TDesignerSettings::ReadAll();
  if (!InRange(read)) std::abort();
  std::filesystem::remove(file);
  TDesignerSettings::WriteAll(read);
  if (!(TDesignerSettings::ReadAll() == read)) std::abort();
  std::filesystem::remove(file);
  return 0;
}
