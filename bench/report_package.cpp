// The report package: whole packages per second for one page of two
// reports, each over a data source of 1,000 rows of an SQLite database (the
// data sources run, the templates are read, the archive is built, scrambled
// and encoded), and the outer layers alone for a package of that size.
// Run on one core: taskset -c 0 build/bench/bench_report_package
#include <benchmark/benchmark.h>

#include "platform/data/TADOConnection.h"
#include "platform/rtl/Base64.h"
#include "server/TEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"

using namespace vr;
using namespace vr::testing_server;

namespace {

constexpr int kRows = 1000;

struct TBenchProject {
  TServerFolder folder{"bench"};
  std::shared_ptr<TVessaReportsGlobal> holder;
  TBenchProject() {
    const std::string db = folder.Path() + "/bench.db";
    {
      TADOConnection conn;
      conn.SetConnectionString("Driver=SQLite3;Database=" + db);
      conn.Execute("CREATE TABLE t (id INTEGER, name VARCHAR(40), city VARCHAR(20), price DOUBLE PRECISION)");
      conn.Execute("BEGIN");
      for (int i = 0; i < kRows; ++i)
        conn.Execute("INSERT INTO t VALUES (" + std::to_string(i) + ", 'customer " + std::to_string(i) +
                     " & sons', 'city " + std::to_string(i % 17) + "', " + std::to_string(i * 0.25) + ")");
      conn.Execute("COMMIT");
    }
    folder.AddDataSource("Orders", 0, "SELECT id, name, city, price FROM t ORDER BY id");
    folder.AddDataSource("Cities", 0, "SELECT city, id, price FROM t WHERE city <> :City ORDER BY id");
    folder.AddParam("City", 2);
    folder.AddReport("Sales", 0, {"Orders"});
    folder.AddReport("ByCity", 0, {"Cities"}, {"City"});
    folder.WriteTemplate("Sales", std::string(20000, 'S'));
    folder.WriteTemplate("ByCity", std::string(20000, 'C'));
    folder.SaveProject();
    folder.WriteConnections("<c><x DataBaseName=\"default\"><ConnectionString>Driver=SQLite3;Database=" + db +
                            "</ConnectionString></x></c>");
    holder = HolderOn(folder);
  }
};

void BM_PackageOfTwoReports(benchmark::State& state) {
  TBenchProject project;
  {
    // The measured package must be the whole one, not the error form.
    TEngine page;
    page.StartWith(*project.holder, "localhost", 80);
    page.InsertReport("Sales");
    page.InsertReport("ByCity");
    const auto entries = ReadReportPackage(page.BuildPackageText());
    if (entries.size() != 5 || entries.back().Data.find("ServerError=\"False\"") == std::string::npos) {
      state.SkipWithError("the package is not whole");
      return;
    }
  }
  size_t bytes = 0;
  for (auto _ : state) {
    TEngine page;
    page.StartWith(*project.holder, "localhost", 80);
    page.InsertReport("Sales");
    page.InsertReport("ByCity");
    page.SetReportParam("City", "city 3");
    const AnsiString text = page.BuildPackageText();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["package_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackageOfTwoReports)->Unit(benchmark::kMillisecond);

void BM_OuterLayersOfAPackage(benchmark::State& state) {
  TZipWriter w;
  std::string packet;
  for (int i = 0; i < 2 * kRows; ++i)
    packet += "<ROW id=\"" + std::to_string(i) + "\" name=\"customer " + std::to_string(i) + " &amp; sons\"></ROW>\r\n";
  w.Add("a.xml", packet);
  w.Add(kReportCommandsEntry, std::string(4000, 'x'));
  for (auto _ : state) {
    const std::string text = PackageTextOfArchive(w.Bytes());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OuterLayersOfAPackage)->Unit(benchmark::kMillisecond);

}  // namespace
