// Packages of the sample server project, as the server's page engine writes
// them, for the tests of the programs that run packages (the batch tool, the
// Java entry, the viewer): real packages, which a test may then damage.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/zip/TZipArchive.h"
#include "server/TEngine.h"
#include "server/TReportPackage.h"
#include "server/TVessaReportsGlobal.h"

namespace vr::testing_server {

// The entries of the package of the reports named (in that order), with the
// page parameters given. OrdersByCustomer runs over the Orders packet
// (orders.xml), CityOrders over its own (cityorders.xml).
inline std::vector<TZipEntry> SampleServerPackage(std::initializer_list<const char*> reports,
                                                  std::initializer_list<std::pair<const char*, const char*>> params) {
  const AnsiString project = AnsiString(VESSA_BINARY_DIR) + "/samples/server/Sales.ldr";
  auto holder = std::make_shared<TVessaReportsGlobal>();
  holder->setReportProject(ExtractFileDir(project), "Sales");
  holder->setDataBasePath(ExtractFileDir(project));
  TEngine page;
  page.StartWith(*holder, "localhost", 80);
  for (const char* report : reports) page.InsertReport(report);
  for (const auto& [name, value] : params) page.SetReportParam(name, value);
  return ReadReportPackage(page.BuildPackageText());
}

// The package of both reports, the city given.
inline std::vector<TZipEntry> SampleServerPackage() {
  return SampleServerPackage({"OrdersByCustomer", "CityOrders"}, {{"City", "Singapore"}});
}

// The entries as one zip archive, in their order.
inline std::string ZipOfEntries(const std::vector<TZipEntry>& entries) {
  TZipWriter w;
  for (const auto& e : entries) w.Add(e.Name, e.Data);
  return w.Bytes();
}

}  // namespace vr::testing_server
