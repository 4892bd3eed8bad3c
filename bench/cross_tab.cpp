// The cross-tab computation over an in-memory data set: 100,000 records
// into 1,000 rows (20 regions of 50 customers, with region subtotals) and
// 50 columns (5 years of 10 months, with year subtotals), summing one
// amount and counting it. Target: under 0.5 s on one core.
#include <benchmark/benchmark.h>

#include "objects/TvrCross.h"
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
