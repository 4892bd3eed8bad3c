// Fuzz target of the designer's plug-in list loader.
//
// The input is the list's XML text, written in the file's scrambled encoded
// form as ext/VessaReportsPlugins.xml of a program folder of the run's own
// (which holds no library), and loaded as the designer loads it at start.
// The promise: loading never raises; a list that does not read loads
// nothing and says why (LoadError); one that reads gives one plug-in object
// per entry of its PluginList, none of them loaded (no name can lead out of
// the folder to a library); and every command it maps answers nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginManager.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/Streams.h"

using namespace vr;
using fuzzing::Check;

namespace {

// The program folder of the run, with its ext folder.
struct TScratch : fuzzing::TScratchFolder {
  TScratch() : TScratchFolder("plugins"), Program(Folder + "/") { std::filesystem::create_directories(Program + "ext"); }
  std::string Program;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratch scratch;
  const std::string text(reinterpret_cast<const char*>(data), size);
  WriteFileBytes(scratch.Program + kPluginListFile, TOstraXMLParser2::EncodeText(text, true));
  TVessaPluginManager manager;
  manager.LoadFromFile(scratch.Program, kPluginListFile);
  // What the list says, read as the manager reads it.
  TOstraXMLParser2 list;
  bool reads = true;
  try {
    list.LoadFromFile(scratch.Program + kPluginListFile, true);
  } catch (const std::exception&) {
    reads = false;
  }
  Check(reads == manager.LoadError.empty());
  if (!reads) {
    Check(manager.PluginCount() == 0);
    return 0;
  }
  const TOstraXMLNode2* plugins = list.FindNode("PluginList", false);
  Check(manager.PluginCount() == (plugins ? plugins->Children.Count() : 0));
  for (int i = 0; i < manager.PluginCount(); ++i) Check(!manager.Plugins(i)->Loaded);
  if (const TOstraXMLNode2* processes = list.FindNode("PluginProcessList", false))
    for (const auto& entry : processes->Children) {
      const AnsiString command = entry->GetAttribute("VessaCommand");
      Check(!manager.HasCommand(command));
      AnsiString answer = "x";
      manager.ExecuteCommand(command, "<VessaTrsCommand/>", answer);
      Check(answer.empty());
    }
  return 0;
}
