// The main job's drawn objects: vessa-run, started as a user starts it, on
// the bundled samples with pictures of their own (the receipts, 24 pages of
// barcodes and money grids; the chart sample's bar chart and pie), to PDF
// (every drawn object a picture) and to JPEG pages (every page a picture),
// beside a run of the same reports that draws nothing (text export only, so
// Qt is never started). Counters: the run's own peak resident memory.
// Run it on one core: taskset -c N build/bench/bench_main_job_drawing
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/MainJobRun.h"

namespace {

const std::string kSamples = VESSA_SAMPLES;

std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}


void RunSample(benchmark::State& state, const char* report, const char* formats) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/vessa-bench-drawing-XXXXXX";
    if (!mkdtemp(tmpl)) return state.SkipWithError("no work folder");
    dir = tmpl;
  }
  const std::string tmpl = kSamples + "reports/" + report + ".lrf";
  const std::vector<std::string> args{"--format", formats, tmpl, "Driver=SQLite3;Database=" + kSamples + "sales.db",
                                      dir + "/out", FirstLine(kSamples + "reports/" + report + ".queries")};
  long peakKB = 0;
  double cpuSeconds = 0;
  for (auto _ : state)
    if (!vr::bench::RunMainJob(args, "/dev/null", peakKB, cpuSeconds)) state.SkipWithError("vessa-run failed");
  state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
  state.counters["cpu_s"] = cpuSeconds;
}

void BM_ReceiptsDrawingNothing(benchmark::State& state) { RunSample(state, "order-receipts", "txt"); }
BENCHMARK(BM_ReceiptsDrawingNothing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReceiptsToPdf(benchmark::State& state) { RunSample(state, "order-receipts", "pdf"); }
BENCHMARK(BM_ReceiptsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReceiptsToJpegPages(benchmark::State& state) { RunSample(state, "order-receipts", "jpg"); }
BENCHMARK(BM_ReceiptsToJpegPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ChartsToPdf(benchmark::State& state) { RunSample(state, "amounts-by-customer", "pdf"); }
BENCHMARK(BM_ChartsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
