// Text layout of the text object: wrapping a paragraph of mixed Latin and
// Chinese text, and the height calculation of an object that a stretched
// band asks for on every record.
#include <benchmark/benchmark.h>

#include "engine/TvrMemoView.h"
#include "platform/rtl/Cp936.h"

namespace {

std::string Paragraph(int repeats) {
  std::string s;
  for (int i = 0; i < repeats; ++i)
    s += vr::Utf8ToCp936("Order 12345, shipped to 北京市海淀区 on time; 合计金额 1,234.50 元. ");
  return s;
}

void BM_WrapLine(benchmark::State& state) {
  vr::TvrMemoView m;
  const std::string text = Paragraph(static_cast<int>(state.range(0)));
  vr::TStringList out;
  for (auto _ : state) {
    out.Clear();
    m.WrapLine(text, 180, out);
    benchmark::DoNotOptimize(out.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapLine)->Arg(1)->Arg(10);

void BM_CalcHeight(benchmark::State& state) {
  vr::TvrMemoView m;
  m.SetBounds(0, 0, 180, 20);
  m.Memo.SetText(Paragraph(3));
  for (auto _ : state) benchmark::DoNotOptimize(m.CalcHeight());
}
BENCHMARK(BM_CalcHeight);

}  // namespace
