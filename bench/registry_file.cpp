// The designer's start and close over a large registry file: the settings
// of the main window and of the report designer read (as the program reads
// them at start), then written back (as it writes them at its end), over a
// registry.ini of 10,000 and 50,000 sections of other programs' keys.
// Target: 10,000 sections under 0.1 s, 50,000 under 0.5 s (the file read
// once and its sections found by name, written back once).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "designer/window/TDesignerSettings.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;

namespace {

// A registry file of `sections` keys of three values each, with the
// designer's own keys among them.
std::string RegistryText(int sections) {
  std::string text;
  for (int i = 0; i < sections; ++i) {
    text += "[Software\\Other\\Program" + std::to_string(i) + "]\r\n";
    text += "@=\r\nPlacement=" + std::to_string(i * 7) + "\r\nName=value " + std::to_string(i) + "\r\n\r\n";
    if (i == sections / 2) text += "[Software\\VessaReports\\Form\\MainForm]\r\nMainFormParams=1\r\nMainForm_X=10\r\n\r\n";
  }
  return text;
}

void BM_DesignerStartAndCloseOverLargeRegistry(benchmark::State& state) {
  char tmpl[] = "/tmp/vessa-bench-registry-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  const std::string text = RegistryText(static_cast<int>(state.range(0)));
  const AnsiString file = TRegistry::FileName();
  ForceDirectories(ExtractFileDir(file));
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileBytes(file, text);  // a new file each round: it is read anew
    state.ResumeTiming();
    TOstraVessaDesignerGlobals globals;
    globals.LoadGlobals();
    TDesignerState designer = TDesignerSettings::ReadAll();
    globals.SaveGlobals();
    TDesignerSettings::WriteAll(designer);
    benchmark::DoNotOptimize(designer.GridStepX);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}
BENCHMARK(BM_DesignerStartAndCloseOverLargeRegistry)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
