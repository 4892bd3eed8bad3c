// The main job at scale: vessa-run, started as a user starts it, over an
// SQLite table of 10,000, 100,000 and 1,000,000 rows on A4 paper: a page
// header with column titles, a master data band of four text objects and a
// page footer with the page number (about 2,000 pages per 100,000 rows). One
// PDF run writes all four outputs: the prepared pages, the PDF, the text and
// the CSV export; the workbook, HTML and MHT runs (100,000 rows) write only
// theirs beside the prepared pages. Counters: that run's own peak resident
// memory, its processor time (user and system: the figure that counts on a
// busy machine) and the output's size.
// Run it on one core: taskset -c N build/bench/bench_main_job_pdf
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>


#include <cstdlib>
#include <string>
#include <vector>

#include "bench/MainJobRun.h"
#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Files.h"

using namespace vr;

namespace {

void Text(TvrPage& page, int left, int top, const char* text) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(left, top, 170, 18);
  m->Memo.Add(text);
  m->Flags &= static_cast<uint16_t>(~flStretched);
  m->Name = "Memo" + IntToStr(page.ObjectList.Count());
  page.AddObject(std::move(m));
}

void Band(TvrPage& page, int type, int top, int height, const char* source) {
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(type);
  band->SetBounds(0, top, 718, height);
  band->FormatText = source;
  band->Name = "Band" + IntToStr(page.ObjectList.Count());
  page.AddObject(std::move(band));
}

// The database of `rows` rows, once per size.
std::string Database(const std::string& dir, int rows) {
  const std::string file = dir + "/rows-" + std::to_string(rows) + ".db";
  struct stat st {};
  if (stat(file.c_str(), &st) == 0) return file;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string sql =
      "CREATE TABLE rows (id INTEGER, name TEXT, city TEXT, amount REAL);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(rows) +
      ") "
      "INSERT INTO rows SELECT i, 'Customer ' || (i % 997), CASE i % 2 WHEN 0 THEN 'Beijing' ELSE "
      "'Shanghai' END, (i % 1000) * 1.25 FROM n;";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return file;
}

// The work folder and the template, once per process.
std::string Prepare() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char tmpl[] = "/tmp/vessa-bench-pdf-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  dir = tmpl;
  StartEngine();
  TvrReport report(nullptr);
  TvrPage& page = report.Pages.Add();
  Band(page, btPageHeader, 0, 24, "");
  Text(page, 0, 2, "ID");
  Text(page, 180, 2, "Name");
  Text(page, 360, 2, "City");
  Text(page, 540, 2, "Amount");
  Band(page, btMasterData, 40, 20, "Rows");
  Text(page, 0, 41, "[Rows.\"id\"]");
  Text(page, 180, 41, "[Rows.\"name\"]");
  Text(page, 360, 41, "[Rows.\"city\"]");
  Text(page, 540, 41, "[Rows.\"amount\"]");
  Band(page, btPageFooter, 1000, 24, "");
  Text(page, 0, 1002, "Page [PAGE#]");
  report.SaveToFile(dir + "/report.lrf");
  return dir;
}


// One timed run of the main job over `rows` rows with the formats given; the
// output named by `output` is measured.
void RunMainJob(benchmark::State& state, int rows, const char* formats, const char* output) {
  const std::string dir = Prepare();
  if (dir.empty()) {
    state.SkipWithError("no work folder");
    return;
  }
  const std::string db = Database(dir, rows);
  const std::vector<std::string> args{"--format", formats, dir + "/report.lrf", "Driver=SQLite3;Database=" + db,
                                      dir + "/out", "Rows=SELECT id, name, city, amount FROM rows"};
  long peakKB = 0;
  double cpuSeconds = 0;
  for (auto _ : state)
    if (!bench::RunMainJob(args, dir + "/log", peakKB, cpuSeconds)) state.SkipWithError("vessa-run failed");
  struct stat st {};
  stat((dir + "/out/" + output).c_str(), &st);
  state.counters["rows"] = rows;
  state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
  state.counters["cpu_s"] = cpuSeconds;
  state.counters["output_MB"] = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
}

void BM_MainJobToPdf(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "pdf,txt,csv", "report.pdf");
}
BENCHMARK(BM_MainJobToPdf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The PDF alone beside the prepared pages, as the speed target states it.
void BM_MainJobPdfOnly(benchmark::State& state) { RunMainJob(state, 100000, "pdf", "report.pdf"); }
BENCHMARK(BM_MainJobPdfOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MainJobToXlsx(benchmark::State& state) { RunMainJob(state, 100000, "xlsx", "report.xlsx"); }
BENCHMARK(BM_MainJobToXlsx)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MainJobToHtml(benchmark::State& state) { RunMainJob(state, 100000, "html", "report.html"); }
BENCHMARK(BM_MainJobToHtml)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MainJobToMht(benchmark::State& state) { RunMainJob(state, 100000, "mht", "report.mht"); }
BENCHMARK(BM_MainJobToMht)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MainJobPreparedPagesOnly(benchmark::State& state) { RunMainJob(state, 100000, "txt", "report.lhp"); }
BENCHMARK(BM_MainJobPreparedPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
