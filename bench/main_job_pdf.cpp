// The main job to PDF: vessa-run, started as a user starts it, over an SQLite
// table of 100,000 rows on A4 paper: a page header with column titles, a
// master data band of four text objects and a page footer with the page
// number (about 2,000 pages). The run also saves the prepared pages and the
// text and CSV exports, as the main job always does. Counters: the child's
// peak resident memory, the pages and the PDF's size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Files.h"

using namespace vr;

namespace {

constexpr int kRows = 100000;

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

// The database and the template, once per process.
std::string Prepare() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char tmpl[] = "/tmp/vessa-bench-pdf-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  dir = tmpl;
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/rows.db").c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE rows (id INTEGER, name TEXT, city TEXT, amount REAL);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
               "INSERT INTO rows SELECT i, 'Customer ' || (i % 997), CASE i % 2 WHEN 0 THEN 'Beijing' ELSE "
               "'Shanghai' END, (i % 1000) * 1.25 FROM n;",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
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

void BM_MainJobToPdf(benchmark::State& state) {
  const std::string dir = Prepare();
  if (dir.empty()) {
    state.SkipWithError("no work folder");
    return;
  }
  const std::string command = std::string("'") + VESSA_RUN + "' '" + dir + "/report.lrf' 'Driver=SQLite3;Database=" +
                              dir + "/rows.db' '" + dir + "/out' 'Rows=SELECT id, name, city, amount FROM rows' > '" +
                              dir + "/log' 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("vessa-run failed");
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  struct stat st {};
  stat((dir + "/out/report.pdf").c_str(), &st);
  state.counters["rows"] = kRows;
  state.counters["child_peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["pdf_MB"] = static_cast<double>(st.st_size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MainJobToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
