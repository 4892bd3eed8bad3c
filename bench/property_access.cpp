// Reading and writing object properties by name, as scripts do on every
// record of a build, and building the inspector's list: both walk the
// kinds' property tables.
#include <benchmark/benchmark.h>

#include "engine/TvrMemoView.h"
#include "objects/TvrRoundRectView.h"

using namespace vr;

// A text object's own row, a view row it inherits, a font part, and a name
// no row has (the slowest: every row is looked at).
static const char* const kNames[] = {"WordWrap", "Left", "Font.Size", "NoSuchProperty"};

static void BM_TextObjectSetAndGet(benchmark::State& state) {
  TvrMemoView m;
  const char* name = kNames[state.range(0)];
  const Variant value(1);
  for (auto _ : state) {
    m.SetPropertyValue(name, value);
    benchmark::DoNotOptimize(m.GetPropertyValue(name));
  }
  state.SetLabel(name);
}
BENCHMARK(BM_TextObjectSetAndGet)->DenseRange(0, 3);

// Three tables deep: the rounded rectangle's own row and the view's.
static void BM_RoundRectSetAndGet(benchmark::State& state) {
  TvrRoundRectView r;
  const char* name = state.range(0) == 0 ? "RoundSize" : "Left";
  const Variant value(4);
  for (auto _ : state) {
    r.SetPropertyValue(name, value);
    benchmark::DoNotOptimize(r.GetPropertyValue(name));
  }
  state.SetLabel(name);
}
BENCHMARK(BM_RoundRectSetAndGet)->DenseRange(0, 1);

static void BM_TextObjectList(benchmark::State& state) {
  TvrMemoView m;
  for (auto _ : state) {
    m.ListProperties();
    benchmark::DoNotOptimize(m.PropList.size());
  }
}
BENCHMARK(BM_TextObjectList);
