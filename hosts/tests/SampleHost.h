// A project with one report over the sample template of order lines, its
// data source as a data packet (written here by hand, not by our writer) in
// the project's data module, and a host for the report: what the viewer
// builds from a package, without the package.
#pragma once

#include <memory>
#include <string>

#include "engine/EngineStart.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TReportsBase.h"

namespace vr::testing {

class TSampleHost : public TOstraReportImplBase {
 public:
  using TOstraReportImplBase::TOstraReportImplBase;
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord&) override { return nullptr; }
  void CreateReportDataSets(TOstraXMLNode2*) override {}
  void FreeDataSets() override {}
};

class TSampleProject : public TReportsBase {
 public:
  TOstraReportBase* Host = nullptr;
  TOstraReportBase* GetReportHost() override { return Host; }
};

// Function bodies are stored in Base64.
inline AnsiString FunctionXml(const char* name, const char* script) {
  return AnsiString("<Function Name=\"") + name + "\" DisplayName=\"" + name + "\" ResultType=\"2\"><FunMessage>" +
         EncodeBase64(script, 0) + "</FunMessage><FunDescInfo>" + EncodeBase64("d", 0) + "</FunDescInfo></Function>";
}

inline AnsiString SampleProjectXml() {
  return AnsiString(
             "<OstraReports Ostraversion=\"21\">"
             "<DataSourceSets><DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" Type=\"2\"/>"
             "</DataSourceSets><Reports>"
             "<Report Name=\"OrderLines\" DisplayName=\"Order lines\" Type=\"0\"><UseSources>"
             "<UseSource Name=\"Lines\"/></UseSources></Report>"
             "<Report Name=\"LineTable\" DisplayName=\"Line table\" Type=\"1\"><UseSources>"
             "<UseSource Name=\"Lines\"/></UseSources></Report>"
             "<Report Name=\"Prebuilt\" Type=\"0\" AutoRunType=\"2\"/>"
             "</Reports><Params><Param Name=\"Region\" Type=\"2\">") +
         EncodeBase64("north") + "</Param></Params><Functions>" + FunctionXml("Echo", "Result := FunParam1") +
         FunctionXml("NoResult", "x := FunParam1") + "</Functions></OstraReports>";
}

// A data packet of order lines up to its rows: id, order_id, product and
// amount.
inline constexpr const char* kLinesPacketHead =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
    "<FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"order_id\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"product\" fieldtype=\"string\" width=\"40\"/>"
    "<FIELD attrname=\"amount\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";

// Three order lines; the second product is Chinese text, the third amount Null.
inline std::string SampleLinesPacket() {
  return std::string(kLinesPacketHead) +
         "<ROW id=\"1\" order_id=\"7\" product=\"Green tea\" amount=\"12.5\"/>"
         "<ROW id=\"2\" order_id=\"7\" product=\"" +
         Utf8ToCp936("龙井茶") +
         "\" amount=\"30\"/>"
         "<ROW id=\"3\" order_id=\"8\" product=\"Cups\"/>"
         "</ROWDATA></DATAPACKET>";
}

// n order lines over two orders: line i of order 7 + i % 2, product
// "Item i", amount 2 i.
inline std::string CountedLinesPacket(int rows) {
  std::string s = kLinesPacketHead;
  for (int i = 1; i <= rows; ++i)
    s += "<ROW id=\"" + std::to_string(i) + "\" order_id=\"" + std::to_string(7 + i % 2) + "\" product=\"Item " +
         std::to_string(i) + "\" amount=\"" + std::to_string(i * 2) + "\"/>";
  return s + "</ROWDATA></DATAPACKET>";
}

inline AnsiString SampleTemplate(const char* name) {
  return AnsiString(VESSA_BINARY_DIR) + "/samples/reports/" + name;
}

struct TSampleRun {
  TSampleProject Project;
  TDataModule Data;
  TOstraXmlDataSet* Lines;
  std::unique_ptr<TSampleHost> Host;

  explicit TSampleRun(const char* reportName = "OrderLines") {
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
    Data.SetName("CustomerData");
    Project.CustomerData = &Data;
    Project.ShowErrorDialog = false;
    Project.XmlParser = std::make_unique<TOstraXMLParser2>();
    Project.XmlParser->SetXMLText(SampleProjectXml());
    Project.ReadProjectHeader();
    TOstraProFunctionLibrary::Instance()->Project = &Project;
    Lines = new TOstraXmlDataSet(&Data);
    Lines->SetName(AnsiString(kHiddenRealPrefix) + "lines");
    TMemoryStream packet{SampleLinesPacket()};
    Lines->TryLoadFromStream(packet);
    Host = std::make_unique<TSampleHost>(Project.FindReportNode(reportName), &Project);
    // The sample templates name their data set bare ("Lines"), which the
    // engine looks up among the components of the report's owner: the host.
    auto* adapter = new TvrDBDataSet(Host.get());
    adapter->SetName("Lines");
    adapter->SetDataSet(Lines);
    Project.Host = Host.get();
    Project.ReportHost = Host.get();
    Host->LoadProjectFunctions();
  }
  ~TSampleRun() {
    Host->ClearProjectFunctions();
    Project.Host = Project.ReportHost = nullptr;
    TOstraProFunctionLibrary::Instance()->Project = nullptr;
    Host.reset();
    Project.CloseProject();
  }
};

}  // namespace vr::testing
