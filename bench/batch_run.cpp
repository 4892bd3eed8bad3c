// The batch run of a report package: three reports (a designed one, two
// automatic tables) over data packets of 10,000 rows each, prepared and
// saved beside the package.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TZipArchive.h"
#include "tool/batch/TBatchReports.h"

using namespace vr;
using namespace vr::batch;

namespace {

// Builds one data packet as XML text: the field list first, then `rows` self-closing ROW elements
// whose attributes match the declared names. The content depends on nothing but `rows`, so
// repeated runs get the same input.
std::string Packet(int rows) {
  std::string p =
      "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"customer\" fieldtype=\"string\" width=\"40\"/>"
      "<FIELD attrname=\"order_date\" fieldtype=\"string\" width=\"10\"/>"
      "<FIELD attrname=\"amount\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
  // Row 26, for example, gets id 26, Customer 1 (26 / 25), 2024-03-16 (10 + 26 % 20) and amount
  // 26.5. Days stay within 10 to 29, so they need no zero padding, and 10,000 rows make 400
  // customers of 25 rows.
  for (int i = 0; i < rows; ++i)
    p += "<ROW id=\"" + std::to_string(i) + "\" customer=\"Customer " + std::to_string(i / 25) +
         "\" order_date=\"2024-03-" + std::to_string(10 + i % 20) + "\" amount=\"" + std::to_string(i % 997) +
         ".5\"/>";
  return p + "</ROWDATA></DATAPACKET>";
}

// The name goes into the XML unescaped, so it must hold no quotes, ampersands or angle brackets.
std::string Source(const char* name) {
  return std::string("<DataSource SourceName=\"") + name + "\" SourceInstanceName=\"" + name + "\" Type=\"0\"/>";
}

// `source` must repeat a name given to Source(), since that is how a report refers to its data;
// the texts are not escaped here either.
std::string Report(const char* name, int type, const char* source) {
  return std::string("<Report Name=\"") + name + "\" DisplayName=\"" + name + "\" Type=\"" + std::to_string(type) +
         "\"><UseSources><UseSource Name=\"" + source + "\"/></UseSources></Report>";
}

}  // namespace

static void BM_BatchOfThreeReports(benchmark::State& state) {
  char tmpl[] = "/tmp/vessa-batch-bench-XXXXXX";
  // mkdtemp writes the final name over the X's, so `tmpl` has to be a writable array and `dir` is
  // taken from it only afterwards.
  if (!mkdtemp(tmpl)) return state.SkipWithError("no temporary folder");
  const std::filesystem::path dir = tmpl;
  TZipWriter zip;
  zip.Add("Orders.lrf", ReadFileBytes(AnsiString(VESSA_SAMPLES) + "reports/orders-by-customer.lrf"));
  const std::string packet = Packet(10000);
  zip.Add("orders.xml", packet);
  zip.Add("second.xml", packet);
  zip.Add("third.xml", packet);
  zip.Add("ReportCommands.xml",
          "<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports InstanceID=\"1234567\" ServerError=\"False\">"
          "<DataSourceSets>" + Source("Orders") + Source("Second") + Source("Third") + "</DataSourceSets><Reports>" +
              Report("Orders", 0, "Orders") + Report("SecondTable", 1, "Second") + Report("ThirdTable", 1, "Third") +
              "</Reports><Params/><Functions/></OstraReports>");
  const std::string package = (dir / "bench.zip").string();
  WriteFileBytes(FromDiskPath(package), zip.Bytes());
  RunReportPackage(package);  // the engine and the object kinds started once
  for (auto _ : state) {
    const TBatchResult r = RunReportPackage(package);
    // The count is checked too, so a run that skipped a report without failing is not timed as a
    // full batch. Leaving by break still reaches the folder's removal below.
    if (r.AnyFailed() || r.Reports.size() != 3) {
      state.SkipWithError("the batch failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
// Three timed runs, fixed here instead of chosen by the library; the warm-up run is not among
// them.
BENCHMARK(BM_BatchOfThreeReports)->Unit(benchmark::kMillisecond)->Iterations(3);
