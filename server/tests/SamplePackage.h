// Packages of the sample server project, as the server's page engine writes
// them, for the tests of the programs that run packages (the batch tool, the
// Java entry, the viewer): real packages, which a test may then damage.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Files.h"
#include "platform/zip/TZipArchive.h"
#include "server/TDataEngine.h"
#include "server/TEngine.h"
#include "server/TOstraDataEngines.h"
#include "server/TReportPackage.h"
#include "server/TVessaReportsGlobal.h"

namespace vr::testing_server {

// The package text of the reports named (in that order), with the page
// parameters given; define, when given, then defines data sources of the
// page's own, as a page script does. OrdersByCustomer runs over the Orders
// packet (orders.xml), CityOrders over its own (cityorders.xml).
inline AnsiString SampleServerPackageText(std::initializer_list<const char*> reports,
                                          std::initializer_list<std::pair<const char*, const char*>> params,
                                          const std::function<void(TEngine&)>& define = {}) {
  const AnsiString project = AnsiString(VESSA_BINARY_DIR) + "/samples/server/Sales.ldr";
  auto holder = std::make_shared<TVessaReportsGlobal>();
  holder->setReportProject(ExtractFileDir(project), "Sales");
  holder->setDataBasePath(ExtractFileDir(project));
  TEngine page;
  page.StartWith(*holder, "localhost", 80);
  for (const char* report : reports) page.InsertReport(report);
  for (const auto& [name, value] : params) page.SetReportParam(name, value);
  if (define) define(page);
  return page.BuildPackageText();
}

// The same package's entries.
inline std::vector<TZipEntry> SampleServerPackage(std::initializer_list<const char*> reports,
                                                  std::initializer_list<std::pair<const char*, const char*>> params) {
  return ReadReportPackage(SampleServerPackageText(reports, params));
}

// The package of both reports, the city given.
inline std::vector<TZipEntry> SampleServerPackage() {
  return SampleServerPackage({"OrdersByCustomer", "CityOrders"}, {{"City", "Singapore"}});
}

// The package text of both reports with the City parameter set to value,
// and a detail of the orders (Lines: order_id, product and value as label,
// over the order lines) defined by the page, as a page script defines one,
// whose detail index is the one given.
inline AnsiString SampleDetailPackageText(const char* detailIndex, const char* value) {
  return SampleServerPackageText({"OrdersByCustomer", "CityOrders"}, {{"City", value}}, [detailIndex](TEngine& page) {
    auto lines = std::make_shared<TDataEngine>();
    lines->CreateNewDataEngine(kDefaultDataBaseName, "SELECT order_id, product, :City AS label FROM order_lines",
                               "Lines", dstSql, "", "Orders", "id", detailIndex);
    page.DataEngines().Add("Lines", lines);
  });
}

// Detail indexes and values with what the server escapes in them (a tab,
// "&", "<", quotes, a line end) and one that already reads like entities,
// which must come back as it is, for the readers of packages: the detail's
// index fields, its descending fields and a value.
struct TEscapedPackageCase {
  const char* DetailIndex;
  const char* Desc;
  const char* Value;
};
inline constexpr TEscapedPackageCase kEscapedPackageCases[] = {
    {"order_id;product\tDESC", "product", "a\tb"},
    {"order_id;product DESC", "product", "Tom & Jerry <\"Ltd\"> 'x'"},
    {"order_id\t;\tproduct", "", "line one\r\nline two"},
    {"order_id;product DESC", "product", "&amp; &#9; &lt;"},
    {"order_id;product", "", "Singapore"},
};

// Checks the detail a reader built from SampleDetailPackageText(c.DetailIndex,
// c.Value): its index as written, open, and the value in its first row.
inline void ExpectDetailAsWritten(TDataSet* detail, const TEscapedPackageCase& c) {
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(detail->IndexDefs().size(), 1u);
  EXPECT_EQ(detail->IndexDefs()[0].Fields, "order_id;product");
  EXPECT_EQ(detail->IndexDefs()[0].DescFields, c.Desc);
  ASSERT_TRUE(detail->Active());
  detail->First();
  ASSERT_FALSE(detail->Eof());
  EXPECT_EQ(detail->FieldByName("label")->AsString(), c.Value);
}

// The entries as one zip archive, in their order.
inline std::string ZipOfEntries(const std::vector<TZipEntry>& entries) {
  TZipWriter w;
  for (const auto& e : entries) w.Add(e.Name, e.Data);
  return w.Bytes();
}

}  // namespace vr::testing_server
