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
#include "platform/rtl/Files.h"
#include "engine/tests/BuildTestSupport.h"

using namespace vr;
using vr::testing::AddBand;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-own-data-set-template <file.lrf>\n");
    return 2;
  }
  StartEngine();
  TvrReport r(nullptr);
  TvrPage& p = r.Pages.Add();
  AddBand(p, btMasterData, 0, 40, 718, 20, "Band1");
  const char* texts[] = {"[id]", "[product] x [qty]"};
  int left = 0, n = 1;
  for (const char* t : texts) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, 40, 300, 20);
    m->Memo.Add(t);
    m->Name = "Memo" + IntToStr(n++);
    p.AddObject(std::move(m));
    left += 300;
  }
  r.SaveToFile(FromDiskPath(argv[1]));
  return 0;
}
