// make-sample-server-project: writes the report server's sample project, a
// folder that a server serves as it is:
//   Sales.ldr                      the project file (encoded and scrambled)
//   reports/OrdersByCustomer.lrf   the designed report, a copy of the sample
//                                  template orders-by-customer.lrf
//   VessaDataBaseConnectioin.xml   the connection "default" to the sample
//                                  database
// and two reports over the sample database:
//   OrdersByCustomer   every order, grouped by customer (data source Orders)
//   CityOrders         an automatic table of the orders of one city, whose
//                      data source takes the project parameter City
//
//   make-sample-server-project <folder> <sales.db> <templates folder>
#include <cstdio>
#include <fstream>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {

void AddDataSource(TOstraXMLNode2& section, const char* name, const char* sql) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = name;
  rec.SourceInstanceName = name;
  rec.DisplayName = name;
  rec.Type = 0;
  rec.UseDataBase = kDefaultDataBaseName;
  rec.SourceDesc = EncodeBase64(sql, 0);
  rec.VisibleSQL = true;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-sample-server-project <folder> <sales.db> <templates folder>\n");
    return 2;
  }
  try {
    const AnsiString folder = IncludeTrailingPathDelimiter(FromDiskPath(argv[1]));
    const AnsiString database = FromDiskPath(argv[2]);
    const AnsiString templates = IncludeTrailingPathDelimiter(FromDiskPath(argv[3]));
    ForceDirectories(folder + "reports");

    TOstraXMLParser2 doc;
    doc.Name = kXmlProjectRoot;
    doc.SetAttribute("Ostraversion", "36");
    auto* sources = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlDataSourceSets));
    auto* reports = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlReports));
    auto* params = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlParams));
    doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlFunctions));
    AddDataSource(*sources, "Orders",
                  "SELECT o.id, c.name AS customer, o.order_date, CAST(SUM(l.qty * l.price) AS REAL) AS amount "
                  "FROM orders o JOIN customers c ON c.id = o.customer_id JOIN order_lines l ON l.order_id = o.id "
                  "GROUP BY o.id, c.name, o.order_date ORDER BY c.name, o.id");
    AddDataSource(*sources, "CityOrders",
                  "SELECT o.id, c.name AS customer, c.city, o.order_date FROM orders o "
                  "JOIN customers c ON c.id = o.customer_id WHERE c.city = :City ORDER BY o.id");
    AddReport(*reports, "OrdersByCustomer", "按客户的订单", 0, "Orders", nullptr);
    AddReport(*reports, "CityOrders", "城市订单", 1, "CityOrders", "City");
    TXmlParamInfo city;
    InitParamInfo(city);
    city.Name = "City";
    city.DisplayName = Utf8ToCp936("城市");
    city.Type = kParamTypeString;
    city.Value = Variant(Utf8ToCp936("北京"));
    params->AddNode(NewParamNode(city));
    doc.SaveToFile(folder + "Sales.ldr", true);

    WriteFileBytes(folder + "reports/OrdersByCustomer.lrf", ReadFileBytes(templates + "orders-by-customer.lrf"));
    // The connection file is plain XML; the database by its full path.
    std::ofstream(DiskPathForCreate(folder + "VessaDataBaseConnectioin.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Connections>\r\n"
        << "  <Connection DataBaseName=\"default\"><ConnectionString>Driver=SQLite3;Database=" << database
        << "</ConnectionString></Connection>\r\n</Connections>\r\n";
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample-server-project: %s\n", Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
  return 0;
}
