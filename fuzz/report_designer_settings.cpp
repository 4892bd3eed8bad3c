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
#include <string>

#include "designer/window/TDesignerSettings.h"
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
  TScratch() : TScratchFolder("designer") {
    ::setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
    std::filesystem::create_directories(Folder + "/VessaReports");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratch scratch;
  static const std::string file = TRegistry::FileName();
  fuzzing::WriteWholeFile(file, data, size);
  const TDesignerState read = TDesignerSettings::ReadAll();
  if (!InRange(read)) std::abort();
  ::unlink(file.c_str());
  TDesignerSettings::WriteAll(read);
  if (!(TDesignerSettings::ReadAll() == read)) std::abort();
  ::unlink(file.c_str());
  return 0;
}
