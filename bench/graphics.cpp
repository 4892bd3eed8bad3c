// Text measuring (every line break of a report asks it) and replay of a
// recorded page into a raster image (what the preview does per page).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

static void BM_TextWidthMixedLine(benchmark::State& state) {
  TFont f;
  f.Name = Utf8ToCp936("宋体");
  f.Size = 9;
  const AnsiString line = Utf8ToCp936("2026年12月 销售报表 Sales report, region 华东 total 123,456.78");
  TTextMetrics& tm = TTextMetrics::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(tm.TextWidth(f, line));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.size());
}
BENCHMARK(BM_TextWidthMixedLine);

// Runs of a list report's columns, many of them coming again (names,
// cities, amounts): the width of each, and its whole layout as the preview
// and the exports ask for it. Arg: distinct runs (1 << 14 exceeds the
// caches, so every question is measured afresh).
static void BM_RepeatedRuns(benchmark::State& state) {
  TFont f;
  f.Name = "Arial";
  f.Size = 9;
  std::vector<AnsiString> runs;
  for (int i = 0; i < state.range(0); ++i) runs.push_back("Customer " + IntToStr(i) + (i % 2 ? " Beijing" : " Shanghai"));
  TTextMetrics& tm = TTextMetrics::Instance();
  size_t k = 0;
  for (auto _ : state) {
    const AnsiString& run = runs[k++ % runs.size()];
    benchmark::DoNotOptimize(tm.TextWidth(f, run));
    benchmark::DoNotOptimize(tm.SharedLayout(f, run)->Width);
  }
}
BENCHMARK(BM_RepeatedRuns)->Arg(64)->Arg(1 << 14);

// Texts that no thread has seen, laid out on several threads at once, as
// the page workers of an export meet a new id, sum or date on every record
// (Latin and Chinese). Each thread's own texts; the time is per text.
static void BM_NewTextsOnThreads(benchmark::State& state) {
  TFont f;
  f.Name = Utf8ToCp936("宋体");
  f.Size = 9;
  TTextMetrics& tm = TTextMetrics::Instance();
  const AnsiString city = Utf8ToCp936(" 北京 ");
  long long n = 0;
  for (auto _ : state) {
    const AnsiString run = IntToStr(state.thread_index()) + city + IntToStr(n++);
    benchmark::DoNotOptimize(tm.Layout(f, run).Width);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewTextsOnThreads)->Threads(1)->Threads(3)->UseRealTime();

static TMetafile Page() {
  // A page of 40 text lines with frames, like a list report.
  TMetafile mf(758, 1071);
  TMetafileCanvas c(mf);
  c.Font.Name = "Arial";
  c.Font.Size = 9;
  c.Brush.Style = TBrushStyle::bsClear;
  for (int i = 0; i < 40; ++i) {
    c.Rectangle(Rect(18, 18 + i * 25, 740, 43 + i * 25));
    c.TextOut(22, 22 + i * 25, "Customer " + IntToStr(i) + Utf8ToCp936(" 北京市 海淀区 ") + "1234.56");
  }
  return mf;
}

static void BM_ReplayPage(benchmark::State& state) {
  InstallQtGraphics();  // the preview's raster canvas
  TMetafile mf = Page();
  TBitmap bmp(758 * state.range(0), 1071 * state.range(0));
  for (auto _ : state) mf.Play(bmp.Canvas(), Rect(0, 0, bmp.Width(), bmp.Height()));
}
BENCHMARK(BM_ReplayPage)->Arg(1)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
