// Data sets: fetching a query result through ODBC (SQLite), sorting an
// in-memory data set by an index, a detail following its master, which a
// master/detail report does once per master record, and the refusal of a
// data packet whose rows would take more than the budget (a package's
// packet within the budget in bytes): it comes before the rows are read.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TXmlDataPacket.h"

using namespace vr;

namespace {

constexpr int kRows = 10000;

void BM_FetchSqliteQuery(benchmark::State& state) {
  std::string file =
      (std::filesystem::temp_directory_path() / ("vessa-bench-" + std::to_string(getpid()) + ".db")).string();
  {
    TADOConnection conn;
    conn.SetConnectionString("Driver=SQLite3;Database=" + file);
    conn.Execute("CREATE TABLE t (id INTEGER, name VARCHAR(40), price DOUBLE PRECISION, born DATE)");
    conn.Execute("BEGIN");
    TADOQuery ins;
    ins.SetConnection(&conn);
    ins.SetSQL("INSERT INTO t VALUES (:id, :name, :price, :born)");
    for (int i = 0; i < kRows; ++i) {
      ins.Parameters().Items(0).Value = Variant(i);
      ins.Parameters().Items(1).Value = Variant("name " + std::to_string(i));
      ins.Parameters().Items(2).Value = Variant(i * 0.5);
      ins.Parameters().Items(3).Value = Variant::FromDateTime(40000 + i % 365);
      ins.Parameters().Items(3).DataType = ftDate;
      ins.ExecSQL();
    }
    conn.Execute("COMMIT");
    TADOQuery q;
    q.SetConnection(&conn);
    q.SetSQL("SELECT * FROM t");
    for (auto _ : state) {
      q.Open();
      benchmark::DoNotOptimize(q.RecordCount());
      q.Close();
    }
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchSqliteQuery)->Unit(benchmark::kMillisecond);

void Fill(TClientDataSet& ds, int rows, int keys) {
  ds.FieldDefs() = {{"key", ftInteger}, {"name", ftString, 20}, {"amount", ftFloat}};
  std::vector<std::vector<Variant>> data;
  for (int i = 0; i < rows; ++i)
    data.push_back({Variant((i * 7919) % keys), Variant("n" + std::to_string(i)), Variant(i * 1.25)});
  ds.SetData(ds.FieldDefs(), std::move(data));
}

void BM_SortInMemory(benchmark::State& state) {
  TClientDataSet ds;
  Fill(ds, kRows, kRows);
  ds.IndexDefs() = {{"byKeyDesc", "key;name", "key", 0}};
  for (auto _ : state) {
    ds.SetIndexName("byKeyDesc");
    ds.SetIndexName("");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortInMemory)->Unit(benchmark::kMillisecond);

void BM_DetailFollowsMaster(benchmark::State& state) {
  TClientDataSet master, detail;
  Fill(master, 100, 100);
  Fill(detail, kRows, 100);
  TDataSource source;
  source.SetDataSet(&master);
  detail.SetIndexFieldNames("key");
  detail.SetMasterFields("key");
  detail.SetMasterSource(&source);
  for (auto _ : state) {
    master.Next();
    if (master.Eof()) master.First();
    benchmark::DoNotOptimize(detail.RecordCount());
  }
}
BENCHMARK(BM_DetailFollowsMaster)->Unit(benchmark::kMicrosecond);

// 48 MB of rows of five fields under a budget of 64 MB: the text fits, its
// rows would not. Bytes per second are the packet's.
void BM_RefuseRowsBeyondTheBudget(benchmark::State& state) {
  std::string packet =
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"b\" fieldtype=\"i4\"/><FIELD attrname=\"c\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"d\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA>";
  for (int i = 0; packet.size() < (size_t{48} << 20); ++i) packet += "<ROW id=\"" + std::to_string(i) + "\" a=\"1\"/>";
  packet += "</ROWDATA></DATAPACKET>";
  SetDataPacketBudget(int64_t{64} << 20);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ReadDataPacket(packet).Rows.size());
      state.SkipWithError("the packet was read");
      break;
    } catch (const EDatabaseError&) {
    }
  }
  SetDataPacketBudget(kDefaultDataPacketBudget);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packet.size()));
}
BENCHMARK(BM_RefuseRowsBeyondTheBudget)->Unit(benchmark::kMillisecond);

}  // namespace
