// Saving and loading a report template of many objects (what opening a
// report in the designer, the viewer or the batch tool costs).
#include <benchmark/benchmark.h>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/UiService.h"

using namespace vr;

// Each band brings nine memos, so an argument of 10 gives 100 objects and 200 gives 2,000.
static std::string LargeTemplate(int bands) {
  InitEnginePrinter(nullptr);
  TvrReport r;
  TvrPage& p = r.Pages.Add();
  for (int b = 0; b < bands; ++b) {
    auto band = std::make_unique<TvrBandView>();
    band->Name = "Band" + IntToStr(b + 1);
    band->SetBandType(btMasterData);
    band->SetBounds(0, b * 30, 700, 30);
    p.AddObject(std::move(band));
    for (int i = 0; i < 9; ++i) {
      auto m = std::make_unique<TvrMemoView>();
      // The numbers run on across the bands, which keeps the names unique: band 0 ends at Memo9
      // and band 1 starts at Memo10.
      m->Name = "Memo" + IntToStr(b * 9 + i + 1);
      // The ninth memo spans 570 to 638 across, within the band's width of 700, and 2 to 22 of its
      // height of 30.
      m->SetBounds(10 + i * 70, b * 30 + 2, 68, 20);
      m->Memo.Add("[DS.\"Field" + IntToStr(i) + "\"]");
      p.AddObject(std::move(m));
    }
  }
  TMemoryStream s;
  r.SaveToStream(s);
  return s.Bytes();
}

static void BM_TemplateLoad(benchmark::State& state) {
  const std::string bytes = LargeTemplate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new report and a new stream on each pass make every load start from the same state;
    // creating and destroying them is timed too.
    TvrReport r;
    TMemoryStream s(bytes);
    benchmark::DoNotOptimize(r.LoadFromStream(s));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TemplateLoad)->Arg(10)->Arg(200);

static void BM_TemplateSave(benchmark::State& state) {
  const std::string bytes = LargeTemplate(static_cast<int>(state.range(0)));
  TvrReport r;
  TMemoryStream in(bytes);
  r.LoadFromStream(in);
  for (auto _ : state) {
    TMemoryStream s;
    r.SaveToStream(s);
    benchmark::DoNotOptimize(s.Size());
  }
  // The rate counts the size of the template loaded above, not the size of each saved stream.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TemplateSave)->Arg(10)->Arg(200);
