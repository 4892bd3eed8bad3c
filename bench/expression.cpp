// Evaluation speed of the expression parser and the script runner: the text
// object evaluates one postfix text once per record, so this is the inner
// loop of a report build.
#include <benchmark/benchmark.h>

#include "engine/TvrInterpretator.h"
#include "engine/TvrParser.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

namespace {

void ResolveFields(TvrParser& parser, const Variant& price, const Variant& qty) {
  parser.OnGetValue = [&price, &qty](const AnsiString& name, Variant& value) {
    if (name == "Price") value = price;
    else if (name == "Qty") value = qty;
  };
}

// The postfix text kept by the caller, evaluated once per record.
void BM_EvaluatePostfix(benchmark::State& state) {
  TvrParser parser;
  Variant price(12.5), qty(3);
  ResolveFields(parser, price, qty);
  AnsiString postfix = parser.ToPostfix("[Price] * [Qty] + 1");
  for (auto _ : state) benchmark::DoNotOptimize(parser.EvaluatePostfix(postfix));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluatePostfix);

// Conversion and evaluation on every call.
void BM_Calculate(benchmark::State& state) {
  TvrParser parser;
  Variant price(12.5), qty(3);
  ResolveFields(parser, price, qty);
  for (auto _ : state) benchmark::DoNotOptimize(parser.Calculate("[Price] * [Qty] + 1"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Calculate);

// The conversion to postfix alone.
void BM_ToPostfix(benchmark::State& state) {
  TvrParser parser;
  for (auto _ : state) benchmark::DoNotOptimize(parser.ToPostfix("[Price] * [Qty] + 1"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToPostfix);

class Counters : public TvrInterpretator {
 public:
  Variant total = Variant(0), count = Variant(0);
  void GetValue(const AnsiString& name, Variant& value) override {
    if (name == "TOTAL") value = total;
    else if (name == "COUNT") value = count;
    else if (name == "Price") value = Variant(12.5);
  }
  void SetValue(const AnsiString& name, const Variant& value) override {
    if (name == "Total") total = value;
    else count = value;
  }
};

// A three-line script run once per record.
void BM_DoScript(benchmark::State& state) {
  Counters in;
  TStringList source, compiled, errors;
  source.Add("begin");
  source.Add("  Total := Total + [Price];");
  source.Add("  if [Price] > 10 then Count := Count + 1");
  source.Add("end");
  in.PrepareScript(source, compiled, errors);
  if (!errors.Empty()) state.SkipWithError(errors[0].c_str());
  for (auto _ : state) in.DoScript(compiled);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoScript);

// Compiling that script.
void BM_PrepareScript(benchmark::State& state) {
  Counters in;
  TStringList source, compiled, errors;
  source.Add("begin");
  source.Add("  Total := Total + [Price];");
  source.Add("  if [Price] > 10 then Count := Count + 1");
  source.Add("end");
  for (auto _ : state) in.PrepareScript(source, compiled, errors);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrepareScript);

// A script of one long token ("x:=a+a+...", 32000 bytes): the compiler steps
// back into the token after every operator, which must not rescan it.
void BM_PrepareLongToken(benchmark::State& state) {
  Counters in;
  AnsiString script = "x:=a";
  while (script.size() + 2 < 32000) script += "+a";
  TStringList source, compiled, errors;
  source.Add(script);
  for (auto _ : state) in.PrepareScript(source, compiled, errors);
  if (!errors.Empty()) state.SkipWithError(errors[0].c_str());
}
BENCHMARK(BM_PrepareLongToken)->Unit(benchmark::kMillisecond);

}  // namespace
