// The preview window on a 2,000-page report (30 text objects a page) on the
// offscreen platform: the first page painted after the window takes the
// pages, any page painted after paging to it, and paging to the last page.
// Counters: the pages kept rebuilt after paging through every page and the
// growth of the process's resident memory while doing so (it should not
// grow with the pages viewed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/tests/PreviewTestPages.h"
#include "platform/graphics/qt/QtGraphics.h"

using namespace vr;

namespace {

constexpr int kPages = 2000;
constexpr int kObjectsPerPage = 30;

long ResidentKb() {
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2) kb = resident * 4;
    std::fclose(f);
  }
  return kb;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_preview";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    InstallQtGraphics();
    StartEngine();
    return a;
  }();
  return *app;
}

// A report holding the prepared pages.
std::unique_ptr<TvrReport> LongReport() {
  App();
  auto report = std::make_unique<TvrReport>();
  TvrEMFPages& pages = *report->EMFPages;
  for (int p = 0; p < kPages; ++p) {
    std::vector<testing::TCell> cells;
    for (int i = 0; i < kObjectsPerPage; ++i)
      cells.push_back({"Page " + IntToStr(p + 1) + " line " + IntToStr(i + 1) + " 合计 1,234.50", 40 + (i % 3) * 230,
                       60 + (i / 3) * 90, 220, 20});
    testing::AddTextPage(pages, cells);
  }
  return report;
}

void BM_FirstPagePainted(benchmark::State& state) {
  auto report = LongReport();
  TQtPreviewForm form;
  form.resize(1000, 800);
  for (auto _ : state) {
    form.ShowEmbedded(report.get());
    benchmark::DoNotOptimize(form.PBox->grab());
    state.PauseTiming();
    form.ReturnPages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPagePainted)->Unit(benchmark::kMillisecond);

void BM_AnyPagePainted(benchmark::State& state) {
  auto report = LongReport();
  TQtPreviewForm form;
  form.resize(1000, 800);
  form.ShowEmbedded(report.get());
  form.ZoomItemClick(100);
  benchmark::DoNotOptimize(form.PBox->grab());
  int page = 1;
  const long before = ResidentKb();
  for (auto _ : state) {
    page = page % kPages + 1;
    form.SetCurPage(page);
    form.SetToCurPage();
    benchmark::DoNotOptimize(form.PBox->grab());
  }
  int rebuilt = 0;
  for (int i = 0; i < form.PageCount(); ++i) rebuilt += form.Pages()->Pages(i).Page != nullptr;
  state.counters["pages_rebuilt_after"] = rebuilt;
  state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
}
BENCHMARK(BM_AnyPagePainted)->Unit(benchmark::kMillisecond)->Iterations(kPages);

void BM_PageToTheLastPage(benchmark::State& state) {
  auto report = LongReport();
  TQtPreviewForm form;
  form.resize(1000, 800);
  form.ShowEmbedded(report.get());
  for (auto _ : state) {
    form.FormKeyDown(Qt::Key_Home, Qt::ControlModifier);
    benchmark::DoNotOptimize(form.PBox->grab());
    form.FormKeyDown(Qt::Key_End, Qt::ControlModifier);
    benchmark::DoNotOptimize(form.PBox->grab());
  }
  state.counters["current_page"] = form.CurPage();
}
BENCHMARK(BM_PageToTheLastPage)->Unit(benchmark::kMillisecond);

}  // namespace
