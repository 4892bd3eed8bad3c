// The cross-tab computation over an in-memory data set: 100,000 records
// into 1,000 rows (20 regions of 50 customers, with region subtotals) and
// 50 columns (5 years of 10 months, with year subtotals), summing one
// amount and counting it. Target: under 0.5 s on one core.
//
// And a cross-tab object printed in a real report build: 20,000 records
// into 200 customers by 12 months, two cell fields, every cell measured and
// formatted as its memo's value (with a highlight condition on it) into
// prepared pages. Target: under 2 s on one core.
#include <benchmark/benchmark.h>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCross.h"
#include "objects/TvrCrossView.h"
#include "platform/data/TClientDataSet.h"

namespace {

using namespace vr;

TClientDataSet& Records() {
  static TClientDataSet* ds = [] {
    auto* d = new TClientDataSet();
    d->FieldDefs() = {{"region", ftString, 20}, {"customer", ftString, 20}, {"year", ftInteger},
                      {"month", ftInteger}, {"amount", ftFloat}};
    d->CreateDataSet();
    for (int i = 0; i < 100000; ++i) {
      const int customer = (i * 7919) % 1000;
      d->AppendRecord({Variant("Region " + IntToStr(customer / 50)), Variant("Customer " + IntToStr(customer)),
                       Variant(2020 + (i / 10) % 5), Variant(1 + i % 10), Variant(0.5 * (i % 97))});
    }
    return d;
  }();
  return *ds;
}

void BM_CrossTab100kRecords(benchmark::State& state) {
  TClientDataSet& ds = Records();
  for (auto _ : state) {
    TvrCross cross(&ds, "region+;customer", "year+;month", "amount+;amount+count");
    cross.Build();
    benchmark::DoNotOptimize(cross.Rows.Count());
    if (cross.Rows.Count() != 1000 + 20 + 1 + 3 || cross.Columns.Count() != 50 + 5 + 1 + 2)
      state.SkipWithError("unexpected grid size");
  }
}
BENCHMARK(BM_CrossTab100kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

void BM_CrossTabPrinted(benchmark::State& state) {
  InstallObjectKinds();
  InitEnginePrinter(nullptr);
  StartEngine();
  Engine().GlobalParser = EngineGlobals().GlobalParser;
  Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
  TComponent owner;
  auto* sales = new TClientDataSet(&owner);
  sales->SetName("Sales");
  sales->FieldDefs() = {{"customer", ftString, 20}, {"month", ftInteger}, {"qty", ftInteger}, {"amount", ftFloat}};
  sales->CreateDataSet();
  for (int i = 0; i < 20000; ++i)
    sales->AppendRecord({Variant("Customer " + IntToStr(100 + (i * 7919) % 200)), Variant(1 + i % 12),
                         Variant(i % 9), Variant(0.25 * (i % 389))});
  int pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto report = std::make_unique<TvrReport>(&owner);
    report->ShowProgress = false;
    report->Pages.Add();
    Engine().CurReport = report.get();
    auto cross = std::make_unique<TvrCrossView>();
    cross->Name = "Cross1";
    cross->SetBounds(20, 20, 348, 94);
    cross->Memo.SetText("Sales\ncustomer;\nmonth;\nqty+;amount+;");
    TvrCrossView* view = report->Pages[0].AddObject(std::move(cross));
    view->CreateStyleTemplates();
    if (TvrMemoView* cell = view->StyleTemplate("CellMemo")) cell->HighlightStr = "Value > 50";
    state.ResumeTiming();
    if (!report->PrepareReport()) state.SkipWithError("build failed");
    state.PauseTiming();
    pages = report->EMFPages ? report->EMFPages->Count() : 0;
    report.reset();
    Engine().CurReport = nullptr;
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_CrossTabPrinted)->Unit(benchmark::kMillisecond)->Iterations(2);
