// vessa-run: the command-line main job. For now it shows the engine's version
// and one text of the string table.
#include <cstdio>

#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Cp936.h"

int main() {
  using namespace vr;
  std::printf("Vessa Reports engine %d, report template version %d\n", kVessaInterfaceVersion,
              kCurrentStreamVersion);
  std::printf("Text 55200: %s\n", Cp936ToUtf8(LoadLocaleStr(55200)).c_str());
  return 0;
}
