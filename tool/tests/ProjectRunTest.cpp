// The main job on a designer's project: vessa-run PROJECT.ldr REPORT
// OUTPUT-FOLDER [NAME=VALUE]..., the real program over real SQLite. The
// projects are written as the designer writes them: the project file with
// its data sources, reports and parameters, the templates whose bands name
// their data sets CustomerData.vessa_<source>, and the connection list
// PROJECT.localdb beside it (scrambled and encoded, one BaseDataConnection
// element per connection).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "samples/SampleObjects.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(VESSA_BINARY_DIR) + "/samples/";

using vr::testing::TShellRun;

using vr::testing::RunMainJob;

// The rows of one SQL statement over the database, each row's columns
// joined with "|".
std::vector<std::string> Rows(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

// The lines of a text export that hold "C|" or "O|" (the test's own
// marks), from the mark on.
std::vector<std::string> MarkedLines(const std::string& textFile) {
  std::istringstream in(Cp936ToUtf8Lossy(ReadFileBytes(FromDiskPath(textFile))));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const size_t at = std::min(line.find("C|"), line.find("O|"));
    if (at == std::string::npos) continue;
    line = line.substr(at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A connection list as the designer writes it: one element per (name,
// connection string).
void WriteConnectionList(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  TOstraXMLParser2 doc;
  doc.Name = "OstraDataBases";
  doc.SetAttribute("Ostraversion", "36");
  for (const auto& [name, connection] : entries) {
    auto node = std::make_unique<TOstraXMLNode2>(kXmlDataBaseConnection);
    node->SetAttribute("DataBaseName", name);
    node->SetAttribute("DisplayName", name);
    node->SetAttribute("CataLogNames", "");
    node->SetAttribute("DefDataBase", "");
    node->AddNode(std::make_unique<TOstraXMLNode2>(kXmlConnectionStr))->Text = EncodeBase64(connection, 0);
    doc.AddNode(std::move(node));
  }
  doc.SaveToFile(FromDiskPath(file), true);
}

class ProjectRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vr::testing::StartRunFolder("project-run");
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/sales.db";
    fs::copy_file(kSamples + "sales.db", db_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Connection() const { return "Driver=SQLite3;Database=" + db_; }

  // The project Shop.ldr: customers of one city (the parameter City) with
  // the first 60 orders of each as their detail (a master/detail link of
  // orders.customer_id to customers.id), over the connection "sales";
  // `ordersSql` replaces the orders' statement.
  std::string WriteShopProject(const std::string& ordersSql = {}) {
    fs::create_directories(dir_ + "/shop/reports");
    TOstraXMLParser2 doc;
    doc.Name = kXmlProjectRoot;
    doc.SetAttribute("Ostraversion", "36");
    auto* sources = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlDataSourceSets));
    auto* reports = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlReports));
    auto* params = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlParams));
    doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlFunctions));
    auto source = [&](const char* name, const std::string& sql, const char* master = nullptr) {
      TXmlDataSourceRecord rec;
      InitDataSourceRecord(rec);
      rec.SourceName = rec.SourceInstanceName = rec.DisplayName = name;
      rec.Type = dstSql;
      rec.UseDataBase = "sales";
      rec.SourceDesc = EncodeBase64(sql, 0);
      rec.VisibleSQL = false;
      if (master) {
        rec.MastSource.MastSourceName = master;
        rec.MastSource.MastIndexName = "id";
        rec.MastSource.DetailIndexName = "customer_id";
      }
      sources->AddNode(NewDataSourceNode(rec));
    };
    source("Customers", "SELECT id, name FROM customers WHERE city = :City ORDER BY id");
    source("Orders", ordersSql.empty() ? "SELECT id, customer_id FROM orders WHERE id <= 60 ORDER BY customer_id, id"
                                       : ordersSql,
           "Customers");
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = "CustomerOrders";
    info.DisplayName = "CustomerOrders";
    info.Type = kDesignedReport;
    info.UseSources = {"Customers", "Orders"};
    info.ReportParams.push_back({"City"});
    reports->AddNode(NewReportNode(info));
    TXmlParamInfo city;
    InitParamInfo(city);
    city.Name = city.DisplayName = "City";
    city.Type = kParamTypeString;
    params->AddNode(NewParamNode(city));

    TvrReport r(nullptr);
    TvrPage& p = r.Pages.Add();
    samples::Band(p, btMasterData, 20, 22, "CustomerData.vessa_Customers");
    samples::Text(p, 0, 20, 500, 20, "C|[CustomerData.vessa_Customers.\"id\"]|[CustomerData.vessa_Customers.\"name\"]");
    samples::Band(p, btDetailData, 50, 22, "CustomerData.vessa_Orders");
    samples::Text(p, 20, 50, 400, 20, "O|[CustomerData.vessa_Orders.\"customer_id\"]|[CustomerData.vessa_Orders.\"id\"]");
    r.SaveToFile(FromDiskPath(dir_ + "/shop/reports/CustomerOrders.lrf"));
    doc.SaveToFile(FromDiskPath(dir_ + "/shop/Shop.ldr"), true);
    return dir_ + "/shop/Shop.ldr";
  }

  std::string dir_, db_;
};

// The report of a project with a parameter and a master/detail link: the
// customers of the city given, each followed by exactly its own orders, as
// the database has them.
TEST_F(ProjectRun, ARunsTheReportOverItsSourcesParametersAndLinks) {
  const std::string project = WriteShopProject();
  WriteConnectionList(dir_ + "/shop/Shop.localdb", {{"other", "Driver=SQLite3;Database=/nonexistent.db"},
                                                    {"sales", Connection()}});
  const std::string out = dir_ + "/out";
  for (const char* city : {"上海", "London"}) {
    const TShellRun r = RunMainJob({"--format", "txt", project, "CustomerOrders", out, std::string("City=") + city});
    ASSERT_EQ(r.Status, 0) << city << ": " << r.Out;
    EXPECT_NE(r.Out.find("CustomerOrders: 1 page(s) -> " + out + "/CustomerOrders.txt"), std::string::npos) << r.Out;
    std::vector<std::string> expected;
    for (const std::string& customer :
         Rows(db_, std::string("SELECT id, name FROM customers WHERE city = '") + city + "' ORDER BY id")) {
      expected.push_back("C|" + customer);
      const std::string id = customer.substr(0, customer.find('|'));
      for (const std::string& order :
           Rows(db_, "SELECT customer_id, id FROM orders WHERE id <= 60 AND customer_id = " + id + " ORDER BY id"))
        expected.push_back("O|" + order);
    }
    ASSERT_GT(expected.size(), 2u) << city;
    const std::vector<std::string> printed = MarkedLines(out + "/CustomerOrders.txt");
    EXPECT_EQ(printed, expected) << city;
  }
  // A parameter the project does not declare is set and warned of.
  const TShellRun r = RunMainJob({"--format", "txt", project, "CustomerOrders", out, "City=London", "Cty=London"});
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_NE(r.Out.find("declares no parameter Cty"), std::string::npos) << r.Out;
}

// The sample project as the designer saves it, with its connection list: the
// designed report whose objects name CustomerData.vessa_Orders, and the
// automatic table of one city's orders.
TEST_F(ProjectRun, ARunsTheSampleProjectsReports) {
  fs::copy(kSamples + "server", dir_ + "/server", fs::copy_options::recursive);
  WriteConnectionList(dir_ + "/server/Sales.localdb", {{"default", Connection()}});
  const std::string out = dir_ + "/out";
  TShellRun r = RunMainJob({"--format", "txt,pdf", dir_ + "/server/Sales.ldr", "OrdersByCustomer", out});
  ASSERT_EQ(r.Status, 0) << r.Out;
  const std::string text = Cp936ToUtf8Lossy(ReadFileBytes(out + "/OrdersByCustomer.txt"));
  for (const std::string& customer : Rows(db_, "SELECT name FROM customers"))
    EXPECT_NE(text.find(customer), std::string::npos) << customer;
  EXPECT_TRUE(fs::exists(out + "/OrdersByCustomer.pdf"));

  r = RunMainJob({"--format", "txt", dir_ + "/server/Sales.ldr", "cityorders", out, "City=Singapore"});
  ASSERT_EQ(r.Status, 0) << r.Out;
  const std::string table = Cp936ToUtf8Lossy(ReadFileBytes(out + "/CityOrders.txt"));
  const std::vector<std::string> singapore =
      Rows(db_, "SELECT o.id FROM orders o JOIN customers c ON c.id = o.customer_id WHERE c.city = 'Singapore'");
  ASSERT_FALSE(singapore.empty());
  EXPECT_NE(table.find("Singapore"), std::string::npos) << table.substr(0, 2000);
  EXPECT_EQ(table.find("London"), std::string::npos) << table.substr(0, 2000);
}

// What a project run cannot do is said before anything is built: the output
// folder keeps its old file, and the run ends 1.
TEST_F(ProjectRun, AProjectRunThatCannotRunSaysWhyAndKeepsTheOldOutputs) {
  const std::string out = dir_ + "/out";
  fs::create_directories(out);
  WriteFileBytes(FromDiskPath(out + "/CustomerOrders.txt"), "the old output");
  const std::string list = dir_ + "/shop/Shop.localdb";
  const struct {
    const char* What;
    std::string OrdersSql;
    std::vector<std::pair<std::string, std::string>> Connections;  // none: no list
    std::string Report;
    std::string Said;
  } cases[] = {
      {"no connection list", {}, {}, "CustomerOrders",
       "the project's connection list " + list + " does not exist (the designer writes it when a connection is made)"},
      {"an unknown connection", {}, {{"other", "Driver=SQLite3;Database=" + dir_ + "/sales.db"}}, "CustomerOrders",
       "the data source Customers of the report CustomerOrders uses the connection sales, which the connection list " +
           list + " does not have (it has other)"},
      {"an unknown report", {}, {{"sales", "Driver=SQLite3;Database=" + dir_ + "/sales.db"}}, "CustomerOrder",
       "has no report CustomerOrder (its reports: CustomerOrders)"},
      {"bad SQL", "SELECT id, customer_id FROM no_such_orders", {{"sales", "Driver=SQLite3;Database=" + dir_ + "/sales.db"}},
       "CustomerOrders", "the data source Orders: "},
      {"a missing database", {}, {{"sales", "Driver=SQLite3;Database=" + dir_ + "/nosuch.db"}}, "CustomerOrders",
       "the connection sales of the data source Customers: "},
      {"a field the data source lacks", "SELECT id AS order_id, customer_id FROM orders ORDER BY customer_id, id",
       {{"sales", "Driver=SQLite3;Database=" + dir_ + "/sales.db"}}, "CustomerOrders",
       "names the field id of the data set CustomerData.vessa_Orders, which it does not have (its fields: order_id, "
       "customer_id)"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_ + "/shop");
    const std::string project = WriteShopProject(c.OrdersSql);
    if (!c.Connections.empty()) WriteConnectionList(list, c.Connections);
    const TShellRun r = RunMainJob({"--format", "txt", project, c.Report, out, "City=London"});
    EXPECT_EQ(r.Status, 1) << c.What << ": " << r.Out;
    EXPECT_NE(r.Out.find(c.Said), std::string::npos) << c.What << ": " << r.Out;
    EXPECT_EQ(ReadFileBytes(FromDiskPath(out + "/CustomerOrders.txt")), "the old output") << c.What;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/nosuch.db")) << "a missing database was made";
}

}  // namespace
