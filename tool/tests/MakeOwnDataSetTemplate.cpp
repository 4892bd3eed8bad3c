// make-own-data-set-template: writes a template for the main job's test of
// the report's own data set. Its master band names no data set and its text
// objects name bare field names ("[product]"), which resolve through the data
// set that the main job makes the report's own (--set Dataset=NAME).
//
//   make-own-data-set-template <file.lrf>
#include <cstdio>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "platform/rtl/Files.h"
#include "engine/tests/BuildTestSupport.h"

using namespace vr;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-own-data-set-template <file.lrf>\n");
    return 2;
  }
  StartEngine();
  TvrReport r(nullptr);
  TvrPage& p = r.Pages.Add();
  vr::testing::TemplateBand(p, btMasterData, Bounds(0, 40, 718, 20), "Band1");
  const char* texts[] = {"[id]", "[product] x [qty]"};
  int left = 0, n = 1;
  for (const char* t : texts) {
    vr::testing::TemplateText(p, Bounds(left, 40, 300, 20), t, "Memo" + IntToStr(n++));
    left += 300;
  }
  r.SaveToFile(FromDiskPath(argv[1]));
  return 0;
}
