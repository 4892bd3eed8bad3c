// The report server's data engine over a 100,000-row SQLite query: running
// the source (fetch through ODBC and the collected, escaped rows) and
// writing the data packet from what it collected. Rows per second are the
// items processed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "server/TDataEngine.h"
#include "server/TOstraParams.h"

using namespace vr;

namespace {

constexpr int kRows = 100000;

// The database file, written once per program.
const std::string& Database() {
  // The initialiser runs on the first call only, and later callers get the name of the finished
  // file. The process id in the name keeps two runs at the same time from sharing a database.
  static const std::string file = [] {
    std::string f =
        (std::filesystem::temp_directory_path() / ("vessa-bench-server-" + std::to_string(getpid()) + ".db")).string();
    TADOConnection conn;
    conn.SetConnectionString("Driver=SQLite3;Database=" + f);
    conn.Execute("CREATE TABLE orders (id INTEGER, customer VARCHAR(40), total DOUBLE PRECISION, placed TIMESTAMP, "
                 "note VARCHAR(80))");
    // One transaction spans all the inserts; without it SQLite would commit each row on its own,
    // which is far slower.
    conn.Execute("BEGIN");
    TADOQuery ins;
    ins.SetConnection(&conn);
    ins.SetSQL("INSERT INTO orders VALUES (:id, :customer, :total, :placed, :note)");
    // Parameters are reached by position, in the order their names stand in the SQL, so 3 is
    // :placed.
    ins.Parameters().Items(3).DataType = ftDateTime;
    for (int i = 0; i < kRows; ++i) {
      ins.Parameters().Items(0).Value = Variant(i);
      ins.Parameters().Items(1).Value = Variant("customer " + std::to_string(i % 977));
      ins.Parameters().Items(2).Value = Variant(i * 0.25);
      ins.Parameters().Items(3).Value = Variant::FromDateTime(40000.5 + i % 365);
      // Rows 0, 10, 20 and so on, a tenth of them, carry characters that XML has to escape.
      ins.Parameters().Items(4).Value = Variant(i % 10 ? "plain" : "A & B <special>");
      ins.ExecSQL();
    }
    conn.Execute("COMMIT");
    std::atexit([] { std::filesystem::remove(Database()); });
    return f;
  }();
  return file;
}

// The connection is declared before the engine that is given its address, so it is destroyed after
// it.
struct Engine {
  TADOConnection conn;
  TOstraParams params;
  TDataEngine engine;
  Engine() {
    conn.SetConnectionString("Driver=SQLite3;Database=" + Database());
    engine.SetConnection(&conn);
    params.SetParam("min", "0");
  }
  void Define() {
    // The ids start at 0 and the constructor sets min to 0, so all 100,000 rows pass, the count
    // both rates assume.
    engine.CreateNewDataEngine("default", "select id, customer, total, placed, note from orders where id >= :min",
                               "Orders", dstSql, "", "", "", "");
  }
};

// Filling the database falls outside the timed loop, in the Engine constructor; defining the
// source again on each pass falls inside it.
void BM_RunDataSource(benchmark::State& state) {
  Engine e;
  for (auto _ : state) {
    e.Define();
    e.engine.RunDataSource(e.params);
    benchmark::DoNotOptimize(e.engine.Rows().size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RunDataSource)->Unit(benchmark::kMillisecond);

void BM_WritePacket(benchmark::State& state) {
  Engine e;
  e.Define();
  // One run ahead of the loop collects the rows, so only the building of the packet text is timed.
  e.engine.RunDataSource(e.params);
  size_t bytes = 0;
  for (auto _ : state) {
    AnsiString packet = e.engine.PacketText();
    bytes = packet.size();
    benchmark::DoNotOptimize(packet.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WritePacket)->Unit(benchmark::kMillisecond);

}  // namespace
