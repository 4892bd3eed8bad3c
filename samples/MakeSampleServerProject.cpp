// make-sample-server-project: writes the report server's sample project, a
// folder that a server serves as it is:
//   Sales.ldr                      the project file (encoded and scrambled)
//   reports/OrdersByCustomer.lrf   the designed report, the sample template
//                                  orders-by-customer.lrf with its objects
//                                  addressing the project's data set
//   reports/CustomerAmounts.lrf    the designed report of the web viewer,
//                                  written here
//   Sales.localdb                  the designer's connection list: the
//                                  connection "default" to the sample
//                                  database (no password; SQLite needs none)
//   VessaDataBaseConnectioin.xml   the server's connection "default" to the
//                                  sample database
// and three reports over the sample database:
//   OrdersByCustomer   every order, grouped by customer (data source Orders)
//   CityOrders         an automatic table of the orders of one city, whose
//                      data source takes the project parameter City
//   CustomerAmounts    every customer with its city and the amount of its
//                      orders (data source CustomerTotals): the city is a
//                      report link that opens CityOrders of that city in a
//                      new tab, and the contact and the amount are cells the
//                      viewer's user may edit and submit under the
//                      customer's id
// What the viewer reads when it saves an export (the snapshot goes to the
// server's export service) comes from the page, as the viewer's control
// parameters: scripts/run-server's configuration sets them.
//
//   make-sample-server-project <folder> <sales.db>
//   make-sample-server-project --connection-list <file.localdb> <sales.db>
// The second form writes only the connection list (an installation writes
// it again with the installed database's path).
#include <cstdio>
#include <fstream>
#include <string>

#include "designer/host/DesignHostTexts.h"
#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TProjectDocument.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "samples/SampleObjects.h"

using namespace vr;
using namespace vr::samples;

namespace {

void AddDataSource(TOstraXMLNode2& section, const char* name, const char* sql) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec, name);
  rec.Type = dstSql;
  rec.UseDataBase = kDefaultDataBaseName;
  rec.SourceDesc = EncodeBase64(sql, 0);
  rec.VisibleSQL = false;  // written as text, with no visual design
  section.AddNode(NewDataSourceNode(rec));
}

void AddReport(TOstraXMLNode2& section, const char* name, const char* displayUtf8, uint8_t type, const char* source,
               const char* param) {
  TXmlReportInfo info;
  InitReportInfo(info);
  info.Name = name;
  info.DisplayName = Utf8ToCp936(displayUtf8);
  info.Type = type;
  info.UseSources.push_back(source);
  if (param) info.ReportParams.push_back({param});
  section.AddNode(NewReportNode(info));
}

// The data source of CustomerAmounts; its fields are the template's.
constexpr const char* kCustomerTotalsSql =
    "SELECT c.id, c.name, c.contact, c.city, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
    "FROM customers c JOIN orders o ON o.customer_id = c.id JOIN order_lines l ON l.order_id = o.id "
    "GROUP BY c.id, c.name, c.contact, c.city ORDER BY c.id";

// How CustomerAmounts' objects address a field of its data set: the
// project's engine data set, as the designer names it.
std::string Totals(const char* field, const char* format = "") {
  return std::string("[CustomerData.vessa_CustomerTotals.\"") + field + "\"" + format + "]";
}

// A cell the viewer's user may change in place and send to the server: the
// submission names the row by the customer's id and the value by `field`.
void MakeSubmittable(TvrMemoView& cell, const char* field, uint8_t dataType) {
  cell.OnlineWrite.Enabled = 1;
  cell.OnlineWrite.DataType = dataType;
  cell.SubmitInfo.Enabled = 1;
  cell.SubmitInfo.ValueKey = Totals("id");
  cell.SubmitInfo.ValueName = field;
}

// The project's one parameter.
constexpr const char* kCityParam = "City";

// A designed template as the designer saves it into this project: its
// dictionary holds the project's parameters under their category, so a
// save from the designer with nothing changed keeps the template's bytes.
void SaveDesigned(TvrReport& r, const AnsiString& file) {
  TvrVariables& vars = r.Dictionary.Variables;
  vars.SetVariable(LoadLocaleStr(kProjectParamsCategoryText), Variant(AnsiString()));
  vars.SetVariable(kCityParam, Variant(AnsiString()));
  r.SaveToFile(file);
}

void WriteCustomerAmounts(const AnsiString& file) {
  TvrReport r(nullptr);
  r.ReportName = Utf8ToCp936("客户金额");
  TvrPage& p = TitledPage(r, 60, "客户金额 Customer amounts");
  Text(p, 0, 56, 60, 20, "编号 Id", true, frBottom);
  Text(p, 60, 56, 240, 20, "客户 Customer", true, frBottom);
  Text(p, 300, 56, 150, 20, "联系人 Contact", true, frBottom);
  Text(p, 450, 56, 120, 20, "城市 City", true, frBottom);
  Text(p, 570, 56, 148, 20, "金额 Amount", true, frBottom)->Alignment = alRight;
  Band(p, btMasterData, 100, 22, "CustomerData.vessa_CustomerTotals");
  Text(p, 0, 100, 60, 20, Totals("id").c_str());
  Text(p, 60, 100, 240, 20, Totals("name").c_str());
  MakeSubmittable(*Text(p, 300, 100, 150, 20, Totals("contact").c_str(), false, frAll), "contact", 0);
  // The city opens the orders of that city in a tab of their own.
  TvrMemoView& city = *Text(p, 450, 100, 120, 20, Totals("city").c_str());
  city.Font.Color = clBlue;
  city.Font.Style = fsUnderline;
  city.ReportLink.Enabled = 1;
  city.ReportLink.Kind = lkReport;
  city.ReportLink.Target = "CityOrders";
  city.ReportLink.Argument = Utf8ToCp936("'城市订单 ' + " + Totals("city"));
  city.ReportLink.Params.push_back({kCityParam, Totals("city").c_str()});
  TvrMemoView& amount = *Text(p, 570, 100, 148, 20, Totals("amount", " #N##0.00").c_str(), false, frAll);
  amount.Alignment = alRight;
  MakeSubmittable(amount, "amount", 1);
  Band(p, btReportSummary, 140, 30);
  Text(p, 320, 144, 398, 22, ("合计 Total: [SUM(" + Totals("amount") + ") #N#,##0.00]").c_str(), true, frTop | frBottom)
      ->Alignment = alRight;
  KeepAsTheDesigner(p);
  SaveDesigned(r, file);
}

// The designer's connection list of the project: the one connection its
// data sources use, to the database by its full path.
void WriteConnectionList(const AnsiString& file, const AnsiString& database) {
  TDataBaseXmlInfo info;
  info.DataBaseName = kDefaultDataBaseName;
  info.DisplayName = Utf8ToCp936("销售示例数据库");
  info.ConnectionStr = "Driver=SQLite3;Database=" + database;
  TOstraXMLParser2 list;
  InitDataBaseListDocument(list);
  list.AddNode(NewDataBaseXmlNode(info, false));
  list.SaveToFile(file, true);
}

}  // namespace

int main(int argc, char** argv) {
  const bool listOnly = argc == 4 && std::string(argv[1]) == "--connection-list";
  if (argc != 3 && !listOnly) {
    std::fprintf(stderr,
                 "usage: make-sample-server-project <folder> <sales.db>\n"
                 "       make-sample-server-project --connection-list <file.localdb> <sales.db>\n");
    return 2;
  }
  StartEngine();
  try {
    if (listOnly) {
      WriteConnectionList(FromDiskPath(argv[2]), FromDiskPath(argv[3]));
      return 0;
    }
    const AnsiString folder = IncludeTrailingPathDelimiter(FromDiskPath(argv[1]));
    const AnsiString database = FromDiskPath(argv[2]);
    ForceDirectories(folder + "reports");

    TOstraXMLParser2 doc;
    // Declared as the designer declares the projects it writes: the texts
    // are GB2312 bytes.
    doc.Declaration->SetAttribute("version", kXMLDefaultVersion);
    doc.Declaration->SetAttribute("encoding", LoadLocaleStr(kProjectEncodingText));
    doc.Name = kXmlProjectRoot;
    doc.SetAttribute("Ostraversion", "36");
    // The captions of the project and its lists, as the designer writes them
    // into a project it creates; its project tree shows them.
    doc.SetAttribute("DisplayName", Utf8ToCp936("销售示例"));
    auto* sources = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlDataSourceSets));
    auto* reports = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlReports));
    auto* params = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlParams));
    auto* functions = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlFunctions));
    const std::pair<TOstraXMLNode2*, int> captions[] = {
        {sources, kDataSourceSetsText}, {reports, kReportsText}, {params, kParamsText}, {functions, kFunctionsText}};
    for (const auto& [list, text] : captions) list->SetAttribute("DisplayName", LoadLocaleStr(text));
    AddDataSource(*sources, "Orders",
                  "SELECT o.id, c.name AS customer, o.order_date, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
                  "FROM orders o JOIN customers c ON c.id = o.customer_id JOIN order_lines l ON l.order_id = o.id "
                  "GROUP BY o.id, c.name, o.order_date ORDER BY c.name, o.id");
    AddDataSource(*sources, "CityOrders",
                  "SELECT o.id, c.name AS customer, c.city, o.order_date FROM orders o "
                  "JOIN customers c ON c.id = o.customer_id WHERE c.city = :City ORDER BY o.id");
    AddDataSource(*sources, "CustomerTotals", kCustomerTotalsSql);
    AddReport(*reports, "OrdersByCustomer", "按客户的订单", 0, "Orders", nullptr);
    AddReport(*reports, "CityOrders", "城市订单", 1, "CityOrders", kCityParam);
    AddReport(*reports, "CustomerAmounts", "客户金额", 0, "CustomerTotals", nullptr);
    TXmlParamInfo city;
    InitParamInfo(city);
    city.Name = kCityParam;
    city.DisplayName = Utf8ToCp936("城市");
    city.Type = kParamTypeString;
    city.Value = Variant(Utf8ToCp936("北京"));
    params->AddNode(NewParamNode(city));

    {
      TvrReport orders(nullptr);
      OrdersByCustomerPage(orders, "CustomerData.vessa_Orders");
      SaveDesigned(orders, folder + "reports/OrdersByCustomer.lrf");
    }
    WriteCustomerAmounts(folder + "reports/CustomerAmounts.lrf");
    // The connection file is plain XML; the database by its full path.
    std::ofstream(DiskPathForCreate(folder + "VessaDataBaseConnectioin.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Connections>\r\n"
        << "  <Connection DataBaseName=\"default\"><ConnectionString>Driver=SQLite3;Database=" << database
        << "</ConnectionString></Connection>\r\n</Connections>\r\n";
    WriteConnectionList(folder + "Sales" + kConnectionListExt, database);
    // The project file last: the build takes it as the sign that all is written.
    doc.SaveToFile(folder + "Sales.ldr", true);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample-server-project: %s\n", Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
  return 0;
}
