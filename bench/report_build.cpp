// Report build: a page header, a master data band of four text objects and
// a page footer over an in-memory data set of 100,000 rows, once without and
// once with a group header and footer. Counters: rows per second and the
// process's peak resident memory after the build, with the size of the
// prepared pages' streams beside it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"

using namespace vr;

namespace {

constexpr int kRows = 100000;

struct Fixture : testing::TTemplatePages {
  TvrReport report{nullptr};
  TvrUserDataset rows{nullptr};

  void Text(int left, int top, const AnsiString& text) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, 150, 18);
    m->Memo.Add(text);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    Add(std::move(m));
  }

  explicit Fixture(bool groups) {
    NewPage();
    rows.RangeEnd = reCount;
    rows.RangeEndCount = kRows;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      const int r = rows.RecNo;
      if (name == "ID") v = Variant(r + 1);
      else if (name == "NAME") v = Variant("Customer " + IntToStr(r % 997));
      else if (name == "CITY") v = Variant(r % 2 ? AnsiString("Beijing") : AnsiString("Shanghai"));
      else if (name == "AMOUNT") v = Variant((r % 1000) * 1.25);
      else if (name == "GRP") v = Variant(r / 50);
    };
    Band(2 /*page header*/, 0, 30, "", 16);
    Text(10, 5, "Orders");
    if (groups) Band(16 /*group header*/, 40, 20, "GRP");
    if (groups) Text(10, 40, "Group [GRP]");
    Band(5 /*master data*/, 70, 20, "Rows");
    Text(10, 70, "[ID]");
    Text(170, 70, "[NAME]");
    Text(330, 70, "[CITY]");
    Text(490, 70, "[AMOUNT]");
    if (groups) Band(17 /*group footer*/, 100, 20, "");
    if (groups) Text(10, 100, "End of [GRP]");
    Band(3 /*page footer*/, 1000, 30, "", 16 | 32);
    Text(10, 1005, "Page [PAGE#]");
  }
};

void RunBuild(benchmark::State& state, bool groups) {
  testing::StartBuildEngine();
  int64_t streamBytes = 0;
  int pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>(groups);
    TvrEMFPages prepared;
    TvrReportBuild build(f->report, prepared);
    build.FindDataSet = [&f](const AnsiString&, std::unique_ptr<TvrDataset>&) -> TvrDataset* { return &f->rows; };
    build.Pages = [&f] { return f->BuildPages(1040); };
    state.ResumeTiming();
    if (!build.Prepare()) state.SkipWithError("build failed");
    state.PauseTiming();
    pages = prepared.Count();
    streamBytes = 0;
    for (int i = 0; i < prepared.Count(); ++i) streamBytes += prepared.PageStream(i).Size();
    state.ResumeTiming();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  state.counters["pages"] = pages;
  state.counters["stream_MB"] = static_cast<double>(streamBytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_BuildMasterBand(benchmark::State& state) { RunBuild(state, false); }
void BM_BuildWithGroups(benchmark::State& state) { RunBuild(state, true); }
BENCHMARK(BM_BuildMasterBand)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildWithGroups)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
