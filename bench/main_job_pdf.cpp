// The main job at scale: vessa-run, started as a user starts it, over an
// SQLite table of 10,000, 100,000 and 1,000,000 rows on A4 paper: a page
// header with column titles, a master data band of four text objects and a
// page footer with the page number (about 2,000 pages per 100,000 rows).
// The list to the PDF alone, to the PDF, text and CSV together (by default,
// and with --threads 1), to the PDF over SQLite holding the whole result
// first, and to each other output alone (the JPEG pages with their time a
// page); a report of no rows, and the program's start alone, for the
// start-up. The floor is sqlite3 -csv over the same rows. Counters: each
// run's own peak resident memory, its processor time (user and system: the
// figure that counts on a busy machine), the output's size and x_floor, the
// wall time over that of a floor run just after it; the exports' x_pdf,
// their wall time over that of the PDF of the same rows run just before
// them (on the same cores).
// On all cores:  build/bench/bench_main_job_pdf
// On one core:   taskset -c N build/bench/bench_main_job_pdf
// The PDF of a million rows on 8, 2 and 1 cores, each against its floor:
//   build/bench/bench_main_job_pdf --benchmark_filter='Floor/1000000|PdfOnly/rows:1000000'
//   taskset -c 0,1 build/bench/bench_main_job_pdf --benchmark_filter='Floor/1000000|PdfOnly/rows:1000000/threads:0'
//   taskset -c 0 build/bench/bench_main_job_pdf --benchmark_filter='Floor/1000000|PdfOnly/rows:1000000/threads:0'
// The outputs written after the build (HTML, MHT, the RTF and the RTF table:
// their pages read, or made, on every core) against the PDF on the same
// three cores:
//   taskset -c 0,1,2 build/bench/bench_main_job_pdf --benchmark_filter='ToHtml/1000000|ToMht/1000000|ToRtf'
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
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
      rows == 0 ? std::string("CREATE TABLE rows (id INTEGER, name TEXT, city TEXT, amount REAL);") :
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
  // VESSA_BENCH_DIR keeps the work folder (its databases, template and
  // outputs) for a profile by hand.
  if (const char* keep = std::getenv("VESSA_BENCH_DIR"); keep && *keep) {
    dir = keep;
    std::filesystem::create_directories(dir);
  } else {
    char tmpl[] = "/tmp/vessa-bench-pdf-XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    dir = tmpl;
    // The databases and outputs (hundreds of megabytes at a million rows) go
    // with the process.
    std::atexit([] { std::filesystem::remove_all(dir); });
  }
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


// Each benchmark of this file is one run of a program a case, timed by the
// wall clock: `Once` registers `function` for each number of rows given,
// `OnceEach` for each pair of rows and threads.
benchmark::internal::Benchmark* Once(const char* name, void (*function)(benchmark::State&),
                                     std::initializer_list<int64_t> rows) {
  auto* b = benchmark::RegisterBenchmark(name, function);
  for (int64_t r : rows) b->Arg(r);
  return b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

benchmark::internal::Benchmark* OnceEach(const char* name, void (*function)(benchmark::State&),
                                         std::initializer_list<std::pair<int64_t, int64_t>> rowsAndThreads) {
  auto* b = benchmark::RegisterBenchmark(name, function)->ArgNames({"rows", "threads"});
  for (auto [rows, threads] : rowsAndThreads) b->Args({rows, threads});
  return b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

// The floor: sqlite3 -csv over the rows of `db`, its output thrown away.
// Its wall time in seconds (0 when it failed).
double FloorRun(const std::string& db, long& peakKB, double& cpuSeconds) {
  const auto start = std::chrono::steady_clock::now();
  if (!bench::RunProgram("sqlite3", {"-csv", db, "SELECT id, name, city, amount FROM rows"}, "/dev/null", peakKB,
                         cpuSeconds))
    return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Floor(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string dir = Prepare();
  const std::string db = Database(dir, rows);
  long peakKB = 0;
  double cpuSeconds = 0;
  for (auto _ : state)
    if (FloorRun(db, peakKB, cpuSeconds) <= 0) state.SkipWithError("sqlite3 failed (is it installed?)");
  state.counters["rows"] = rows;
  state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
  state.counters["cpu_s"] = cpuSeconds;
}
const auto* const kFloor = Once("BM_Floor", BM_Floor, {10000, 100000, 1000000});

// The arguments of vessa-run over `rows` rows in the work folder `dir`.
std::vector<std::string> MainJobArgs(const std::string& dir, const std::string& db, const char* formats, int threads,
                                     const char* connectionOptions = "") {
  return {"--threads", std::to_string(threads), "--format", formats, dir + "/report.lrf",
          "Driver=SQLite3;Database=" + db + connectionOptions, dir + "/out",
          "Rows=SELECT id, name, city, amount FROM rows"};
}

// The wall time in seconds of one run of vessa-run (0 when it failed).
double TimedRun(const std::vector<std::string>& args, const std::string& dir, long& peakKB, double& cpuSeconds) {
  const auto start = std::chrono::steady_clock::now();
  if (!bench::RunMainJob(args, dir + "/log", peakKB, cpuSeconds)) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One timed run of the main job over `rows` rows with the formats given
// (`threads` 1: everything on one thread; 0: the default); the output named
// by `output` is measured. x_floor is the wall time over that of the floor
// run just after it, so that a machine whose speed changes in the sitting
// pairs each run with a floor of its own moment. With `againstPdf`, the PDF
// alone on every core runs just before it, and x_pdf is the wall time over
// the PDF's. Answers the run's wall time in seconds.
double RunMainJob(benchmark::State& state, int rows, const char* formats, const char* output, int threads = 0,
                  const char* connectionOptions = "", bool againstPdf = false) {
  const std::string dir = Prepare();
  if (dir.empty()) {
    state.SkipWithError("no work folder");
    return 0;
  }
  const std::string db = Database(dir, rows);
  long peakKB = 0, otherKB = 0;
  double cpuSeconds = 0, otherCpu = 0, wall = 0, floor = 0, pdf = 0;
  for (auto _ : state) {
    if (againstPdf) pdf = TimedRun(MainJobArgs(dir, db, "pdf", 0), dir, otherKB, otherCpu);
    wall = TimedRun(MainJobArgs(dir, db, formats, threads, connectionOptions), dir, peakKB, cpuSeconds);
    if (wall <= 0) state.SkipWithError("vessa-run failed");
    if (rows > 0) floor = FloorRun(db, otherKB, otherCpu);
  }
  struct stat st {};
  stat((dir + "/out/" + output).c_str(), &st);
  state.counters["rows"] = rows;
  state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
  state.counters["cpu_s"] = cpuSeconds;
  state.counters["output_MB"] = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
  if (floor > 0) state.counters["x_floor"] = wall / floor;
  if (pdf > 0) state.counters["x_pdf"] = wall / pdf;
  return wall;
}

// An export alone against the PDF of the same rows, run just before it.
void RunAgainstPdf(benchmark::State& state, const char* formats, const char* output) {
  RunMainJob(state, static_cast<int>(state.range(0)), formats, output, 0, "", true);
}

// The list to PDF, text and CSV (one walk of the pages for the three),
// beside the build and on one thread.
void BM_MainJobToPdf(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "pdf,txt,csv", "report.pdf", static_cast<int>(state.range(1)));
}
const auto* const kMainJobToPdf = OnceEach("BM_MainJobToPdf", BM_MainJobToPdf,
    {{10000, 0}, {100000, 0}, {100000, 1}, {1000000, 0}, {1000000, 1}});

// The PDF alone, as the speed targets state it.
void BM_MainJobPdfOnly(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "pdf", "report.pdf", static_cast<int>(state.range(1)));
}
const auto* const kMainJobPdfOnly = OnceEach("BM_MainJobPdfOnly", BM_MainJobPdfOnly,
    {{100000, 0}, {100000, 1}, {1000000, 0}, {1000000, 1}});

// The runs above have the driver step through the result (every column of
// the query has a declared type): the rows are fetched beside the build,
// which walks them as they come. Here the string has it hold the whole
// result first, as it does for a query with a column of an expression.
void BM_MainJobPdfOnlyHeld(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "pdf", "report.pdf", 0, ";StepAPI=0");
}
const auto* const kMainJobPdfOnlyHeld = Once("BM_MainJobPdfOnlyHeld", BM_MainJobPdfOnlyHeld,
    {100000, 1000000})->ArgNames({"rows"});

// Each other output alone, at 100,000 and 1,000,000 rows (for their peak
// memory).
// A worksheet holds at most 1,048,576 rows: a million rows with their page
// headers do not fit one (the export says so and writes nothing), so the
// workbook's larger size is half a million.
void BM_MainJobToXlsx(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "xlsx", "report.xlsx");
}
const auto* const kMainJobToXlsx = Once("BM_MainJobToXlsx", BM_MainJobToXlsx, {100000, 500000});

// The table RTF alone: its grid laid out a page at a time (its pages laid
// out and written on every core), against the PDF.
void BM_MainJobToRtfTable(benchmark::State& state) { RunAgainstPdf(state, "rtftable", "report_table.rtf"); }
const auto* const kMainJobToRtfTable = Once("BM_MainJobToRtfTable", BM_MainJobToRtfTable, {100000, 1000000});

// The JPEG pages alone, drawn on every core (threads 0) and on one: the
// whole run's wall time a page (ms_a_page), its processor time a page
// (cpu_ms_a_page) and the pages.
void BM_MainJobToJpegPages(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string dir = Prepare();
  // The pages of an earlier run are not counted.
  std::error_code gone;
  for (const auto& f : std::filesystem::directory_iterator(dir + "/out", gone))
    if (f.path().extension() == ".jpg") std::filesystem::remove(f.path(), gone);
  const double wall = RunMainJob(state, rows, "jpg", "report_1.jpg", static_cast<int>(state.range(1)));
  int pages = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir + "/out", gone))
    if (f.path().extension() == ".jpg") ++pages;
  state.counters["pages"] = pages;
  if (pages > 0) state.counters["ms_a_page"] = wall * 1000.0 / pages;
  // The processor time a page (start-up included): what a busy machine
  // leaves as it is, and what the cores divide.
  if (pages > 0) state.counters["cpu_ms_a_page"] = state.counters["cpu_s"] * 1000.0 / pages;
}
const auto* const kMainJobToJpegPages = OnceEach("BM_MainJobToJpegPages", BM_MainJobToJpegPages,
    {{10000, 0}, {10000, 1}, {100000, 0}});

// A report of no rows to the PDF: the start-up of a run (fonts, the string
// table, the kinds of objects) and its one empty page; 10,000 rows beside
// it, against their floor.
void BM_MainJobStartUp(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "pdf", "report.pdf", static_cast<int>(state.range(1)));
}
BENCHMARK(BM_MainJobStartUp)
    ->ArgNames({"rows", "threads"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The program's own start alone (vessa-run --version): the shared libraries
// loaded and relocated, the engine started (the kinds, the string table),
// no report.
void BM_MainJobProgramStart(benchmark::State& state) {
  const std::string dir = Prepare();
  long peakKB = 0;
  double cpuSeconds = 0;
  for (auto _ : state)
    if (!bench::RunMainJob({"--version"}, dir + "/log", peakKB, cpuSeconds)) state.SkipWithError("vessa-run failed");
  state.counters["peak_rss_MB"] = static_cast<double>(peakKB) / 1024.0;
  state.counters["cpu_s"] = cpuSeconds;
}
BENCHMARK(BM_MainJobProgramStart)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// HTML and MHT: their grid laid out a page at a time (its pages laid out
// and their rows made on every core), against the PDF.
void BM_MainJobToHtml(benchmark::State& state) { RunAgainstPdf(state, "html", "report.html"); }
const auto* const kMainJobToHtml = Once("BM_MainJobToHtml", BM_MainJobToHtml, {100000, 1000000});

void BM_MainJobToMht(benchmark::State& state) { RunAgainstPdf(state, "mht", "report.mht"); }
const auto* const kMainJobToMht = Once("BM_MainJobToMht", BM_MainJobToMht, {100000, 1000000});

// The RTF in running text: its pages made on every core and put into the
// document in page order, against the PDF.
void BM_MainJobToRtf(benchmark::State& state) { RunAgainstPdf(state, "rtf", "report.rtf"); }
const auto* const kMainJobToRtf = Once("BM_MainJobToRtf", BM_MainJobToRtf, {100000, 1000000});

void BM_MainJobToText(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "txt", "report.txt");
}
const auto* const kMainJobToText = Once("BM_MainJobToText", BM_MainJobToText, {100000, 1000000});

void BM_MainJobToCsv(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "csv", "report.csv");
}
const auto* const kMainJobToCsv = Once("BM_MainJobToCsv", BM_MainJobToCsv, {100000, 1000000});

void BM_MainJobPreparedPagesOnly(benchmark::State& state) {
  RunMainJob(state, static_cast<int>(state.range(0)), "lhp", "report.lhp");
}
const auto* const kMainJobPreparedPagesOnly = Once("BM_MainJobPreparedPagesOnly", BM_MainJobPreparedPagesOnly,
    {100000, 1000000});

}  // namespace
