// The viewer's report engine on real packages: written with the server's
// package writer and zip layer, unpacked into a private folder, their hosts,
// data components, derived and master/detail sources, the condition filter,
// the component lookup of report objects; and hostile packages that must
// touch nothing outside the folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/data/TField.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/tests/SamplePackage.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "output/TvrPrintTable.h"
#include "output/TvrTextExport.h"
#include "viewer/TViewerReports.h"
#include "viewer/TViewerPackage.h"
#include "viewer/TVessaViewerGlobals.h"
#include "viewer/tests/LoopbackHttp.h"
#include "hosts/tests/SampleHost.h"

using namespace vr;
using namespace vr::testing;
namespace fs = std::filesystem;

namespace {

std::string HeadsPacket() {
  return "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
         "<FIELDS><FIELD attrname=\"order_id\" fieldtype=\"i4\"/>"
         "<FIELD attrname=\"customer\" fieldtype=\"string\" width=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW order_id=\"7\" customer=\"Ann\"/><ROW order_id=\"8\" customer=\"Bob\"/></ROWDATA></DATAPACKET>";
}

struct TempDir {
  const vr::testing::TTempFolder Own{"/tmp/vessa-viewer-XXXXXX"};
  const std::string Path = Own.Path() + "/";
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(Path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

AnsiString DataSourceXml(const char* name, const char* instance, int type, const char* extra = "",
                         const AnsiString& sql = "", const AnsiString& children = "") {
  AnsiString s = AnsiString("<DataSource SourceName=\"") + name + "\" SourceInstanceName=\"" + instance +
                 "\" Type=\"" + IntToStr(type) + "\" " + extra + ">";
  if (!sql.empty()) s += "<SourceDesc>" + EncodeBase64(sql, 0) + "</SourceDesc>";
  return s + children + "</DataSource>";
}

// The command document as the server's writer builds it.
AnsiString Commands(const AnsiString& instance, const AnsiString& sources, const AnsiString& reports,
                    const AnsiString& params, const char* port = "8081") {
  AnsiString root = CommandsRootStart(instance, "report.example", 0, "/app");
  root.replace(root.find("Port=\"0\""), 8, AnsiString("Port=\"") + port + "\"");
  return root + CommandsNormalStart() + "<DataSourceSets>" + sources + "</DataSourceSets><Reports>" + reports +
         "</Reports><Params>" + params + "</Params><Functions></Functions>" + CommandsRootEnd();
}

AnsiString ReportXml(const char* name, const char* display, int type, const char* extra = "") {
  return AnsiString("<Report Name=\"") + name + "\" DisplayName=\"" + display + "\" Type=\"" + IntToStr(type) +
         "\" " + extra + "><UseSources><UseSource Name=\"Lines\"/></UseSources></Report>";
}

std::string Package(std::vector<std::pair<std::string, std::string>> entries) {
  TZipWriter zip;
  for (auto& [name, data] : entries) zip.Add(name, data);
  return PackageTextOfArchive(zip.Bytes());
}

// The engine started and the project-function library registered before
// the report engine component is created, as the viewer control does.
struct EngineStarted {
  EngineStarted() {
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
  }
};

struct TestEngine {
  EngineStarted Started;
  TViewerReports Reports;
  TempDir Folder;
  std::vector<std::pair<AnsiString, AnsiString>> Errors;  // caption, message
  TestEngine() {
    Reports.TempFolder = Folder.Path;
    Reports.ShowErrorDialog = false;
    Reports.OnReportError = [this](const AnsiString& caption, const AnsiString& message, const AnsiString&, bool) {
      Errors.emplace_back(caption, message);
    };
  }
  TDataSet* Data(const AnsiString& name) {
    return dynamic_cast<TDataSet*>(Reports.CustomerData->FindComponent(name));
  }
};

int Rows(TDataSet* ds) {
  int n = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) ++n;
  return n;
}

std::string Template(const char* file) { return ReadFileBytes(SampleTemplate(file)); }

}  // namespace

std::string preparedPages;  // of the first test, for the prepared-pages package

TEST(PackageEngine, LoadsHostsSourcesAndLinks) {
  TestEngine e;
  const AnsiString sources =
      DataSourceXml("heads", "Heads", 2) +
      DataSourceXml("lines", "Lines", 2, "", "",
                    "<MastSource MastSourceName=\"heads\" MastIndexName=\"order_id\" DetailIndexName=\"order_id\"/>") +
      DataSourceXml("wanted", "Wanted", 3, "ParentSourceName=\"Lines\"",
                    "select id, product from Lines where product = :Pick");
  const AnsiString commands =
      Commands("1234567", sources,
               ReportXml("OrderLines", "Order &amp; lines", 0) + ReportXml("LineTable", "Line table", 1) +
                   ReportXml("Missing", "No template", 0),
               CommandsParam("Pick", "", "2", "Green tea") + CommandsParam("Note", "", "2", "say \"hi\" & <go>"));
  const std::string text = Package({{"OrderLines.lrf", Template("order-lines.lrf")},
                                    {"heads.xml", HeadsPacket()},
                                    {"lines.xml", SampleLinesPacket()},
                                    {kReportCommandsEntry, commands}});
  ASSERT_TRUE(e.Reports.LoadPackage(text)) << e.Reports.LastFailure;
  EXPECT_TRUE(e.Errors.empty()) << (e.Errors.empty() ? "" : e.Errors[0].second);

  // The header.
  EXPECT_EQ(e.Reports.InstanceID, "1234567");
  EXPECT_EQ(e.Reports.HosAddress, "report.example");
  EXPECT_EQ(e.Reports.Port, 8081);
  EXPECT_EQ(e.Reports.ContextPath, "/app");
  EXPECT_EQ(e.Reports.PageType, 1);

  // Hosts: the missing template gives none; the captions decoded.
  ASSERT_EQ(e.Reports.ReportList.Count(), 2);
  EXPECT_EQ(e.Reports.ReportList.KeyAt(0), "orderlines1234567");
  EXPECT_EQ(e.Reports.ReportList.KeyAt(1), "linetable1234567");
  auto* host = dynamic_cast<TOstraViewerReportImpl*>(e.Reports.ReportList.Find(0));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->TabCaption, "Order & lines");
  EXPECT_EQ(e.Reports.GetParamValue("Note").AsString(), "say \"hi\" & <go>");

  // The components of every source, named by instance.
  for (const char* name : {"Heads1234567", "OstraHidden__Provider_Heads1234567",
                           "OstraHidden__DataSource_Heads1234567", "ostrahidden__real_heads1234567",
                           "OstraHidden__XQuery_Heads1234567", "vessa_heads1234567", "Lines1234567",
                           "OstraHidden__Real_Wanted1234567", "OstraHidden__XQuery_Wanted1234567",
                           "vessa_wanted1234567"})
    EXPECT_NE(e.Reports.CustomerData->FindComponent(name), nullptr) << name;
  EXPECT_NE(dynamic_cast<TOstraXmlDataSet*>(e.Reports.CustomerData->FindComponent("OstraHidden__Real_Lines1234567")),
            nullptr);
  EXPECT_NE(dynamic_cast<TOstraViewXQuery*>(e.Reports.CustomerData->FindComponent("OstraHidden__Real_Wanted1234567")),
            nullptr);

  // Master/detail: the lines of the first head (order 7) only.
  TDataSet* heads = e.Data("Heads1234567");
  TDataSet* lines = e.Data("Lines1234567");
  ASSERT_TRUE(heads && lines);
  EXPECT_EQ(Rows(heads), 2);
  heads->First();
  EXPECT_EQ(lines->IndexName(), "lines_IndexDef");
  EXPECT_EQ(lines->MasterFields(), "order_id");
  EXPECT_EQ(Rows(lines), 2);
  heads->Next();
  EXPECT_EQ(Rows(lines), 1);

  // The derived source: the parameter bound, one row.
  TDataSet* wanted = e.Data("Wanted1234567");
  ASSERT_NE(wanted, nullptr);
  EXPECT_EQ(Rows(wanted), 1);
  wanted->First();
  EXPECT_EQ(wanted->FieldByName("product")->AsString(), "Green tea");

  // The designed report runs over the package's data: the sample template
  // names its data set bare, the host's data set reaches the lines of the
  // first order.
  heads->First();
  ASSERT_TRUE(host->PrepareReport());
  const AnsiString pages = (e.Folder.Path + "pages.lhp");
  host->SavePreparedFile(pages);
  TvrTextExport textExport;
  textExport.ShowDialog = false;
  AnsiString textFile = e.Folder.Path + "lines.txt";
  ASSERT_TRUE(host->BaseReport->ExportTo(textExport, textFile));
  const std::string printed = ReadFileBytes(textFile);
  EXPECT_NE(printed.find("Green tea"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Cups"), std::string::npos) << "the detail follows the first order";
  preparedPages = ReadFileBytes(pages);
  fs::remove(textFile.c_str());
  fs::remove(pages.c_str());

  // Every file the engine read is gone.
  EXPECT_TRUE(e.Folder.Files().empty()) << e.Folder.Files().front();

  // The condition filter: the exact text, then back to the raw packet.
  heads->First();
  ASSERT_TRUE(e.Reports.ApplyWhere("CustomerData.heads", "where order_id = 8", "order by order_id desc"));
  auto* query = dynamic_cast<TOstraViewXQuery*>(e.Reports.CustomerData->FindComponent("OstraHidden__XQuery_Heads1234567"));
  EXPECT_EQ(query->SQL, "Select * From Heads where order_id = 8  order by order_id desc");
  EXPECT_EQ(Rows(heads), 1);
  ASSERT_TRUE(e.Reports.ApplyWhere("CustomerData.heads", "", ""));
  EXPECT_EQ(Rows(heads), 2);
  // A condition that does not run: the SQL dialog, then the base text again.
  ASSERT_TRUE(e.Reports.ApplyWhere("CustomerData.heads", "where no_such_column = 1", ""));
  ASSERT_EQ(e.Errors.size(), 1u);
  EXPECT_EQ(e.Errors[0].second.rfind("SQL\xD3\xEF\xBE\xE4:Select * From Heads where no_such_column = 1  \r\r", 0), 0u)
      << e.Errors[0].second;
  EXPECT_EQ(Rows(heads), 2);
  e.Errors.clear();
  ASSERT_TRUE(e.Reports.ApplyWhere("CustomerData.heads", "", ""));
  EXPECT_FALSE(e.Reports.ApplyWhere("CustomerData.nothing", "", ""));
  ASSERT_EQ(e.Errors.size(), 1u);

  // Report objects' lookup reaches the current package's data.
  e.Reports.CurrentIndex = 0;
  AnsiString sub = "VESSA_lines";
  EXPECT_EQ(e.Reports.FindComponentHook("customerdata", sub), e.Reports.CustomerData);
  EXPECT_EQ(sub, "vessa_Lines1234567");
  AnsiString other = "x";
  EXPECT_EQ(e.Reports.FindComponentHook("OtherModule", other), nullptr);

  // A second package of the same report adds a second host.
  const AnsiString again = Commands("7654321", DataSourceXml("heads", "Heads", 2),
                                    ReportXml("OrderLines", "Order lines", 0), "");
  ASSERT_TRUE(e.Reports.LoadPackage(Package({{"OrderLines.lrf", Template("order-lines.lrf")},
                                             {"heads.xml", HeadsPacket()},
                                             {kReportCommandsEntry, again}})));
  EXPECT_EQ(e.Reports.ReportList.Count(), 3);
  EXPECT_EQ(e.Reports.ReportList.IndexOfName("orderlines"), 0);
  EXPECT_NE(e.Reports.CustomerData->FindComponent("Heads7654321"), nullptr);
  // A report of AutoRunType 2 reads its prepared pages (".lhp").
  ASSERT_FALSE(preparedPages.empty());
  const AnsiString prepared = Commands("5555555", DataSourceXml("heads", "Heads", 2),
                                       ReportXml("Prebuilt", "pages", 0, "AutoRunType=\"2\""), "");
  ASSERT_TRUE(e.Reports.LoadPackage(Package({{"Prebuilt.lhp", preparedPages}, {"Prebuilt.lrf", "not read"},
                                             {"heads.xml", HeadsPacket()}, {kReportCommandsEntry, prepared}})));
  ASSERT_EQ(e.Reports.ReportList.Count(), 4);
  auto* pagesHost = dynamic_cast<TOstraViewerReportImpl*>(e.Reports.ReportList.Find(3));
  EXPECT_GT(pagesHost->BaseReport->EMFPages->Count(), 0);
  EXPECT_TRUE(e.Folder.Files().empty()) << "the package's own folder goes, with the entry never read";
  e.Reports.ClearAll();
  EXPECT_EQ(e.Reports.ReportList.Count(), 0);
  EXPECT_EQ(e.Reports.CurrentIndex, -1);
}

// A package as the report server writes it, every value escaped: the
// viewer reads the detail index (a tab before its direction), the parameter
// and the row values back as they were written, and an entity-like text
// once only.
TEST(PackageEngine, EscapedServerValuesReadBackAsWritten) {
  for (const auto& c : testing_server::kEscapedPackageCases) {
    SCOPED_TRACE(c.DetailIndex + std::string(" / ") + c.Value);
    TestEngine e;
    ASSERT_TRUE(e.Reports.LoadPackage(testing_server::SampleDetailPackageText(c.DetailIndex, c.Value)))
        << e.Reports.LastFailure;
    EXPECT_TRUE(e.Errors.empty()) << (e.Errors.empty() ? "" : e.Errors[0].second);
    EXPECT_EQ(e.Reports.GetParamValue("City").AsString(), c.Value);
    TDataSet* detail = e.Data("Lines" + e.Reports.InstanceID);
    testing_server::ExpectDetailAsWritten(detail, c);
  }
}

TEST(PackageEngine, HeaderDefaultsAndServerErrors) {
  TOstraXMLParser2 doc;
  LoadCommandsDocument(doc, "<OstraReports Port=\"abc\" PageType=\"x\"/>");
  TPackageHeader h = ReadPackageHeader(doc);
  EXPECT_EQ(h.Port, 80);
  EXPECT_EQ(h.PageType, 0);
  LoadCommandsDocument(doc, "<OstraReports/>");
  EXPECT_EQ(ReadPackageHeader(doc).Port, 80);

  struct Case {
    const char* what;
    AnsiString commands;
    const char* caption;
    const char* inMessage;
  } cases[] = {
      {"server error with message", CommandsRootStart("1", "h", 80, "") + CommandsErrorForm("table gone"),
       "\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xA6\xC0\xED\xB3\xF6\xB4\xED", "table gone"},
      {"server error without message", "<OstraReports ServerError=\"true\"/>",
       "\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xA6\xC0\xED\xB3\xF6\xB4\xED",
       "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB4\xED\xCE\xF3\xD4\xAD\xD2\xF2\xA3\xA1"},
      {"no report", Commands("2", "", ReportXml("Gone", "g", 0), ""), "\xCA\xFD\xBE\xDD\xB4\xA6\xC0\xED\xB3\xF6\xB4\xED",
       "\xB1\xA8\xB1\xED\xB8\xF6\xCA\xFD\xCE\xAA"},
  };
  for (const auto& c : cases) {
    TestEngine e;
    ASSERT_TRUE(e.Reports.LoadPackage(Package({{kReportCommandsEntry, c.commands}}))) << c.what;
    ASSERT_EQ(e.Errors.size(), 1u) << c.what;
    EXPECT_EQ(e.Errors[0].first, c.caption) << c.what;
    EXPECT_NE(e.Errors[0].second.find(c.inMessage), std::string::npos) << c.what;
    EXPECT_EQ(e.Reports.ReportList.Count(), 0) << c.what;
  }

  // Text that is no package, and a package without its commands: nothing
  // loaded, nothing shown, the reason kept.
  TestEngine e;
  EXPECT_FALSE(e.Reports.LoadPackage("not a package at all"));
  EXPECT_NE(e.Reports.LastFailure.find("cannot be unpacked"), std::string::npos);
  EXPECT_FALSE(e.Reports.LoadPackage(Package({{"x.xml", "<a/>"}})));
  EXPECT_NE(e.Reports.LastFailure.find("ReportCommands.xml"), std::string::npos);
  EXPECT_FALSE(e.Reports.LoadPackage(Package({{kReportCommandsEntry, "<OstraReports"}})));
  EXPECT_NE(e.Reports.LastFailure.find("cannot be loaded"), std::string::npos);
  EXPECT_TRUE(e.Errors.empty());
}

TEST(PackageEngine, HostilePackageStaysInItsFolder) {
  TestEngine e;
  TempDir outside;
  const std::string victim = outside.Path + "victim.txt";
  WriteFileBytes(victim, "keep");
  // A link planted in the package folder under a name the package writes,
  // and one under a name the commands read.
  ASSERT_EQ(symlink(victim.c_str(), (e.Folder.Path + "heads.xml").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), (e.Folder.Path + "planted.xml").c_str()), 0);
  // "../../f" from the package folder: a file the engine must never read or delete.
  const std::string up = fs::path(e.Folder.Path).parent_path().parent_path().string() + "/";

  const AnsiString commands =
      Commands("42", DataSourceXml("../../f", "Evil", 2) + DataSourceXml("heads", "Heads", 2) +
                         DataSourceXml("planted", "Planted", 2),
               ReportXml("../OrderLines", "evil", 0) + ReportXml("OrderLines", "fine", 0), "");
  const std::string escaped = "../" + fs::path(outside.Path).parent_path().filename().string() + "/escaped";
  // A name of this run's own, so that nothing another program left there counts.
  const std::string upName = "x-" + std::to_string(getpid());
  const std::string text = Package({{"../" + upName, "x"},
                                    {"/tmp/abs-" + std::to_string(getpid()), "abs"},
                                    {"a/b", "ab"},
                                    {escaped, "e"},
                                    {std::string("nul\0name", 8), "n"},
                                    {"OrderLines.lrf", Template("order-lines.lrf")},
                                    {"heads.xml", HeadsPacket()},
                                    {kReportCommandsEntry, commands}});
  ASSERT_TRUE(e.Reports.LoadPackage(text));
  EXPECT_NE(e.Reports.LastFailure.find("\"../" + upName + "\" refused"), std::string::npos)
      << e.Reports.LastFailure;

  EXPECT_EQ(ReadFileBytes(victim), "keep");
  EXPECT_FALSE(fs::exists(fs::path(e.Folder.Path).parent_path().parent_path() / upName));
  EXPECT_FALSE(fs::exists("/tmp/abs-" + std::to_string(getpid())));
  EXPECT_FALSE(fs::exists(outside.Path + "escaped"));
  // The package went into a folder of its own: the links planted in the
  // shared folder (where another viewer of the user may be unpacking a
  // package of the same entry names) are neither read, followed nor
  // replaced, and the victim stays.
  EXPECT_NE(e.Reports.CustomerData->FindComponent("Heads42"), nullptr);
  EXPECT_EQ(e.Reports.CustomerData->FindComponent("Planted42"), nullptr);
  EXPECT_EQ(e.Reports.CustomerData->FindComponent("Evil42"), nullptr);
  ASSERT_EQ(e.Reports.ReportList.Count(), 1);
  EXPECT_EQ(e.Reports.ReportList.KeyAt(0), "orderlines42");
  EXPECT_TRUE(fs::is_symlink(e.Folder.Path + "heads.xml"));
  // The entry name holding a NUL reaches us cut at the NUL (the zip
  // library's names end there): a plain name inside the package's folder,
  // never read, and gone with it.
  EXPECT_EQ(e.Folder.Files(), (std::vector<std::string>{"heads.xml", "planted.xml"}));

  // Names that could leave the folder read as missing files.
  std::string bytes;
  for (const char* name : {"../victim", "/etc/passwd", "a/b", "..", ""})
    EXPECT_FALSE(TakePackageFile(e.Folder.Path, name, ".txt", bytes, true)) << name;
}

TEST(PackageEngine, ServerAddressesAndPackageRequests) {
  TestEngine e;
  struct Case {
    int port;
    int pageType;
    const char* submit;
    const char* link;
  } cases[] = {
      {80, 0, "http://h/app/reportsubmitdata", "http://h:80/app/ostrareport/ReportEngine.jsp?a=1"},
      {8080, 1, "http://h:8080/app/reportsubmitdata", "http://h:8080/app/ostrareport/ReportEngine.asp?a=1"},
      {81, 2, "http://h:81/app/reportsubmitdata", "http://h:81/app/ostrareport/ReportEngine.aspx?a=1"},
      {81, 7, "http://h:81/app/reportsubmitdata", "http://h:81/app/ostrareport/ReportEngine.jsp?a=1"},
  };
  for (const auto& c : cases) {
    e.Reports.HosAddress = "h";
    e.Reports.ContextPath = "/app";
    e.Reports.Port = c.port;
    e.Reports.PageType = static_cast<uint8_t>(c.pageType);
    EXPECT_EQ(e.Reports.SubmitDataUrl(), c.submit);
    EXPECT_EQ(e.Reports.ReportLinkUrl("a=1"), c.link);
  }
  EXPECT_EQ(e.Reports.SnapshotUrl("snap"), "http://h:81/app/snap");

  // A package fetched from a server page and loaded: the empty POST, the
  // query in the address.
  LoopbackHttp server;
  const AnsiString commands = Commands("99", DataSourceXml("heads", "Heads", 2), ReportXml("OrderLines", "o", 0), "");
  server.Answer(200, Package({{"OrderLines.lrf", Template("order-lines.lrf")},
                              {"heads.xml", HeadsPacket()},
                              {kReportCommandsEntry, commands}}));
  std::string reply;
  AnsiString error;
  ASSERT_TRUE(TViewerReports::RequestPackage(server.Url("/ostrareport/ReportEngine.jsp?r=1"), reply, error)) << error;
  ASSERT_EQ(server.Bodies().size(), 1u);
  EXPECT_EQ(server.Bodies()[0], "");
  EXPECT_EQ(server.Paths()[0], "/ostrareport/ReportEngine.jsp?r=1");
  ASSERT_TRUE(e.Reports.LoadPackage(reply));
  EXPECT_EQ(e.Reports.ReportList.KeyAt(0), "orderlines99");
  server.Answer(500, "");
  EXPECT_FALSE(TViewerReports::RequestPackage(server.Url(), reply, error));
  EXPECT_NE(error.find("500"), std::string::npos);
}

TEST(PackageEngine, ParameterValuesAndIndexTexts) {
  TestEngine e;
  ASSERT_TRUE(e.Reports.LoadCommands(Commands("1", "", "",
                                              CommandsParam("n", "", "2", "12a") + CommandsParam("m", "", "2", "42") +
                                                  CommandsParam("f", "", "2", "2.5") +
                                                  CommandsParam("d", "", "2", "not a date") +
                                                  CommandsParam("s", "", "2", "it's"))));
  TParameters params;
  params.CreateParameter("n", ftInteger, pdInput, 0, Variant());
  params.CreateParameter("m", ftInteger, pdInput, 0, Variant());
  params.CreateParameter("f", ftFloat, pdInput, 0, Variant());
  params.CreateParameter("d", ftDate, pdInput, 0, Variant());
  params.CreateParameter("s", ftString, pdInput, 0, Variant());
  e.Reports.EditParamValues(params, "");
  EXPECT_EQ(params.FindParam("n")->Value.AsInteger(), 0);
  EXPECT_EQ(params.FindParam("m")->Value.AsInteger(), 42);
  EXPECT_DOUBLE_EQ(params.FindParam("f")->Value.AsFloat(), 2.5);
  EXPECT_EQ(DateOf(params.FindParam("d")->Value.AsDateTime()), Date());
  EXPECT_EQ(params.FindParam("s")->Value.AsString(), "it's");

  struct Case {
    const char* text;
    const char* fields;
    const char* desc;
  } cases[] = {{"a;b DESC;c desc", "a;b;c", "b;c"}, {"", "", ""}, {";; x  ;", "x", ""}, {"k Asc", "k", ""},
               // A field name keeps its blanks; the direction follows a blank or a tab.
               {"First Last", "First Last", ""}, {"First Last DESC;k", "First Last;k", "First Last"},
               {"Name\tDESC; a \t asc ", "Name;a", "Name"}, {"DESC", "DESC", ""}};
  for (const auto& c : cases) {
    AnsiString fields, desc;
    ParseDetailIndex(c.text, fields, desc);
    EXPECT_EQ(fields, c.fields) << c.text;
    EXPECT_EQ(desc, c.desc) << c.text;
  }
}

// A derived source among its own parents, at once or through another one,
// cannot be built: the load reports it and goes on, and the sources beside
// it still load (before, the build went round without end and the stack
// overflowed).
TEST(PackageEngine, ADerivedSourceAmongItsOwnParentsIsRefused) {
  struct Case {
    const char* Name;
    AnsiString Sources;
  } cases[] = {
      {"itself", DataSourceXml("loop", "Loop", 3, "ParentSourceName=\"Loop\"", "select * from Loop")},
      {"a pair", DataSourceXml("ping", "Ping", 3, "ParentSourceName=\"Pong\"", "select * from Pong") +
                     DataSourceXml("pong", "Pong", 3, "ParentSourceName=\"Ping\"", "select * from Ping")},
      {"among others", DataSourceXml("loop", "Loop", 3, "ParentSourceName=\"Lines,Loop\"", "select * from Lines")},
  };
  for (const Case& c : cases) {
    TestEngine e;
    const AnsiString commands = Commands("6", DataSourceXml("lines", "Lines", 2) + c.Sources,
                                         ReportXml("LineTable", "Line table", 1), "");
    ASSERT_TRUE(e.Reports.LoadPackage(Package({{"lines.xml", SampleLinesPacket()}, {kReportCommandsEntry, commands}})))
        << c.Name;
    bool told = false;
    for (const auto& [caption, message] : e.Errors) told = told || message.find("is built from itself") != AnsiString::npos;
    EXPECT_TRUE(told) << c.Name;
    ASSERT_NE(e.Data("Lines6"), nullptr) << c.Name;
    EXPECT_EQ(Rows(e.Data("Lines6")), 3) << c.Name;
  }
}

// Project parameters of any type (the designer's other choice beside
// string) reach a derived source's SQL with their text, so a number
// compares as one: ids 2 and 3 of the three lines from minid 2, and with a
// text parameter beside it.
TEST(PackageEngine, ADerivedSourceGetsItsAnyTypedParameters) {
  struct Case {
    const char* Sql;
    const char* Value;
    int Rows;
  } cases[] = {
      {"select id from Lines where id >= :minid", "2", 2},
      {"select id from Lines where id >= :minid", "1", 3},
      {"select id from Lines where id >= :minid and product = :Pick", "1", 1},
      {"select id from Lines where amount > :minid", "20", 1},
      {"select id from Lines where id = :minid", "", 0},
  };
  for (const Case& c : cases) {
    TestEngine e;
    const AnsiString sources = DataSourceXml("lines", "Lines", 2) +
                               DataSourceXml("wanted", "Wanted", 3, "ParentSourceName=\"Lines\"", c.Sql);
    const AnsiString commands =
        Commands("5", sources, ReportXml("LineTable", "Line table", 1),
                 CommandsParam("minid", "", IntToStr(kParamTypeAny), c.Value) + CommandsParam("Pick", "", "2", "Green tea"));
    ASSERT_TRUE(e.Reports.LoadPackage(Package({{"lines.xml", SampleLinesPacket()}, {kReportCommandsEntry, commands}})));
    EXPECT_TRUE(e.Errors.empty()) << c.Sql << ": " << (e.Errors.empty() ? "" : e.Errors[0].second);
    TDataSet* wanted = e.Data("Wanted5");
    ASSERT_NE(wanted, nullptr) << c.Sql;
    EXPECT_EQ(Rows(wanted), c.Rows) << c.Sql << " with " << c.Value;
  }
  // The value itself: the project's text.
  TestEngine e;
  ASSERT_TRUE(e.Reports.LoadCommands(Commands("1", "", "", CommandsParam("any", "", IntToStr(kParamTypeAny), "12a"))));
  TParameters params;
  params.CreateParameter("any", ftString, pdInput, 0, Variant());
  e.Reports.ApplyParamTypes(params);
  ASSERT_EQ(params.FindParam("any")->DataType, ftArray);
  e.Reports.EditParamValues(params, "");
  EXPECT_EQ(params.FindParam("any")->Value.AsString(), "12a");
}

// Every host's report shows the progress of its build, the designed and the
// automatic one alike.
TEST(PackageEngine, HostsShowTheirReportsBuildProgress) {
  TestEngine e;
  const AnsiString commands = Commands("3", DataSourceXml("lines", "Lines", 2),
                                       ReportXml("OrderLines", "o", 0) + ReportXml("LineTable", "t", 1), "");
  ASSERT_TRUE(e.Reports.LoadPackage(Package({{"OrderLines.lrf", Template("order-lines.lrf")},
                                             {"lines.xml", SampleLinesPacket()},
                                             {kReportCommandsEntry, commands}})));
  ASSERT_EQ(e.Reports.ReportList.Count(), 2);
  auto* designed = dynamic_cast<TOstraViewerReportImpl*>(e.Reports.ReportList.Find(0));
  auto* automatic = dynamic_cast<TOstraViewerReportImpl*>(e.Reports.ReportList.Find(1));
  ASSERT_TRUE(designed && designed->BaseReport);
  ASSERT_TRUE(automatic && automatic->AutoReport);
  EXPECT_TRUE(designed->ShowProgress);
  EXPECT_TRUE(designed->BaseReport->ShowProgress);
  EXPECT_TRUE(automatic->AutoReport->InnerReport().ShowProgress);
}

// The unit's start makes the globals and registers the project functions;
// its end takes both away again, and it may start once more.
TEST(PackageEngine, TheViewerUnitStartsAndEnds) {
  StartEngine();
  StartViewerEngineUnit();
  ASSERT_NE(ViewerGlobals(), nullptr);
  TVessaViewerGlobals* globals = ViewerGlobals();
  EXPECT_NE(TOstraProFunctionLibrary::Instance(), nullptr);
  StartViewerEngineUnit();
  EXPECT_EQ(ViewerGlobals(), globals);  // once
  FinishViewerEngineUnit();
  EXPECT_EQ(ViewerGlobals(), nullptr);
  EXPECT_EQ(TOstraProFunctionLibrary::Instance(), nullptr);
  FinishViewerEngineUnit();
  // An engine component starts the unit it needs.
  {
    TViewerReports engine;
    EXPECT_NE(ViewerGlobals(), nullptr);
    ASSERT_NE(TOstraProFunctionLibrary::Instance(), nullptr);
    EXPECT_EQ(TOstraProFunctionLibrary::Instance()->Project, &engine);
  }
}
