// The report package: ReportCommands.xml against a text written out by hand
// from its layout, values that try to break the document, the entries and
// their order as unzip lists them after our unscrambler, the error form, and
// two builds of one page.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/data/TADOConnection.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "server/TDataEngine.h"
#include "server/TEngine.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using namespace testing_server;

class ReportPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TServerFolder>("package");
    folder_->AddReport("Sales", 0, {}, {"Region", "Missing", "Code"}, {"Fmt", "Nope"});
    folder_->AddReport("Summary", 1, {}, {"Region"}, {"Fmt"});
    folder_->AddReport("Other", 0, {});
    folder_->AddParam("Region", 2);
    folder_->AddParam("Code", 4);
    folder_->AddFunction("Fmt", "Result := FunParam1 + 1", "Fmt(<x>)");
    folder_->WriteTemplate("Sales", "sales template");
    folder_->WriteTemplate("Other", "other template");
    folder_->SaveProject();
    context_.Holder = HolderOn(*folder_);
  }

  // A started page.
  std::unique_ptr<TEngine> Page() {
    auto engine = std::make_unique<TEngine>();
    engine->OnStartPage(context_);
    return engine;
  }

  std::unique_ptr<TServerFolder> folder_;
  TTestPageContext context_;
};

TEST_F(ReportPackage, CommandsDocumentOfTwoReports) {
  auto page = Page();
  page->InsertReport("Sales");
  page->InsertReport("summary");
  page->SetReportParam("Report_Control_Title", "Quarter");
  page->SetReportParam("region", "North");
  page->SetReportParam("report_controlX", "1");
  const auto entries = ReadReportPackage(page->BuildPackageText());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Sales.lrf");  // the automatic table report has no template
  EXPECT_EQ(entries[0].Data, "sales template");
  const std::string function =
      "<Function Name=\"Fmt\" DisplayName=\"Fmt described\" ResultType=\"2\" >"
      "<FunMessage>UmVzdWx0IDo9IEZ1blBhcmFtMSArIDE=</FunMessage><FunDescInfo>Rm10KDx4Pik=</FunDescInfo></Function>";
  EXPECT_EQ(WithoutInstanceId(entries[1].Data),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>"
            "<OstraReports Ostraversion=\"36\" InstanceID=\"#\" HosAddress=\"reports.example\" Port=\"80\" "
            "ContextPath=\"/reports\" PageType=\"1\" ServerError=\"False\" >"
            "<Reports>"
            "<Report Name=\"Sales\" Path=\"Folder\" DisplayName=\"Sales report\" Type=\"0\" ><UseSources></UseSources></Report>"
            "<Report Name=\"Summary\" Path=\"Folder\" DisplayName=\"Summary report\" Type=\"1\" ><UseSources></UseSources></Report>"
            "</Reports>"
            "<DataSourceSets></DataSourceSets>"
            "<Params>"
            "<Param Name=\"Report_Control_Title\" DisplayName=\"ControlParams\" Type=\"2\" Value=\"Quarter\" />"
            "<Param Name=\"report_controlX\" DisplayName=\"ControlParams\" Type=\"2\" Value=\"1\" />"
            "<Param Name=\"Region\" DisplayName=\"Region shown\" Type=\"2\" Value=\"North\" />"
            "<Param Name=\"Code\" DisplayName=\"Code shown\" Type=\"4\" Value=\"\" />"
            "<Param Name=\"Region\" DisplayName=\"Region shown\" Type=\"2\" Value=\"North\" />"
            "</Params>"
            "<Functions>" + function + function + "</Functions>"
            "</OstraReports>");
  const std::string id = InstanceIdOf(entries[1].Data);
  EXPECT_EQ(id.size(), 7u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
}

// The application's kind of pages, which the viewer reads to know whether it
// may submit data and send snapshots, goes into every package of its pages.
TEST_F(ReportPackage, PageTypeIsTheApplicationsKindOfPages) {
  auto commandsOf = [this] { return ReadReportPackage(Page()->BuildPackageText()).back().Data; };
  EXPECT_NE(commandsOf().find(" PageType=\"1\" "), std::string::npos);
  context_.Holder->setPageType(kPageTypeJsp);
  EXPECT_NE(commandsOf().find(" PageType=\"0\" "), std::string::npos);
}

TEST_F(ReportPackage, APageWithoutReportsHasOnlyTheCommandsWithEmptySections) {
  auto page = Page();
  context_.ServerPort = "8080";
  const auto entries = ReadReportPackage(page->BuildPackageText());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].Data.find(" Port=\"80\" "), std::string::npos);  // the port the page started with
  EXPECT_NE(entries[0].Data.find("<Reports></Reports><DataSourceSets></DataSourceSets><Params></Params>"
                                 "<Functions></Functions></OstraReports>"),
            std::string::npos);
}

// Values from the request that try to end their attribute, add elements or
// mark the package as failed stay values: xmllint reads the document, finds
// the elements the layout has and gives each value back as it was set.
TEST_F(ReportPackage, PageValuesCannotBreakTheDocument) {
  const std::string attack = "x\" /><Param Name=\"Injected\" Value=\"1\" /></Params><ServerError>True</ServerError>";
  const std::string tricky = "a&b<c>'d'\r\nline two\t\xb1\xb1\xbe\xa9";  // ends in two GB2312 characters
  auto page = Page();
  page->InsertReport("Sales");
  page->SetReportParam("Region", attack);
  page->SetReportParam("Code", tricky);
  page->SetReportParam("Report_Control_<x>\"", "v");
  const auto entries = ReadReportPackage(page->BuildPackageText());
  const std::string file = folder_->Path() + "/ReportCommands.xml";
  std::ofstream(file, std::ios::binary) << entries.back().Data;
  int status = 0;
  RunCommand("xmllint --noout " + file + " 2>&1", &status);
  ASSERT_EQ(status, 0) << entries.back().Data;
  auto xpath = [&](const std::string& expr) {
    std::string out = RunCommand("xmllint --xpath '" + expr + "' " + file + " 2>&1");
    if (!out.empty() && out.back() == '\n') out.pop_back();  // the line end xmllint adds
    return out;
  };
  EXPECT_EQ(xpath("count(//Param)"), "3");
  EXPECT_EQ(xpath("count(//ServerError)"), "0");
  EXPECT_EQ(xpath("string(/OstraReports/@ServerError)"), "False");
  EXPECT_EQ(xpath("string(//Param[@Name=\"Region\"]/@Value)"), attack);
  // xmllint answers in UTF-8: the two characters are 北京.
  EXPECT_EQ(xpath("string(//Param[@Name=\"Code\"]/@Value)"), "a&b<c>'d'\r\nline two\t\xe5\x8c\x97\xe4\xba\xac");
  EXPECT_EQ(xpath("string(//Param[1]/@Name)"), "Report_Control_<x>\"");
}

// Data sources over an SQLite database of the test folder: two that run, one
// over other sources (described, not run), one whose SQL fails.
void AddDatabase(TServerFolder& folder) {
  const std::string db = folder.Path() + "/test.db";
  TADOConnection conn;
  conn.SetConnectionString("Driver=SQLite3;Database=" + db);
  conn.Execute("CREATE TABLE heads (id INTEGER, title VARCHAR(20))");
  conn.Execute("INSERT INTO heads VALUES (1, 'first'), (2, 'second')");
  conn.Execute("CREATE TABLE lines (head INTEGER, qty INTEGER)");
  conn.Execute("INSERT INTO lines VALUES (1, 5)");
  folder.WriteConnections("<c><x DataBaseName=\"default\"><ConnectionString>Driver=SQLite3;Database=" + db +
                          "</ConnectionString></x></c>");
  folder.AddDataSource("Lines", 0, "SELECT head, qty FROM lines");
  folder.AddDataSource("Heads", 0, "SELECT id, title FROM heads WHERE title <> :Region");
  folder.AddDataSource("Joined", 3, "SELECT * FROM Heads WHERE title = :Region");
  folder.AddDataSource("Failing", 0, "SELECT qty FROM no_such_table");
}

TEST_F(ReportPackage, EntriesInOrderAsUnzipListsThemAfterOurUnscrambler) {
  AddDatabase(*folder_);
  TServerFolder::Rewrite(*folder_, [](TServerFolder& f) {
    f.AddReport("WithData", 0, {"Lines", "Heads", "Joined"});
    f.WriteTemplate("WithData", "with data");
  });
  auto page = Page();
  for (const char* r : {"Other", "Summary", "WithData", "Sales"}) page->InsertReport(r);
  page->SetReportParam("Region", "it's");
  const std::string text = page->BuildPackageText();
  const std::string archive = ArchiveOfPackageText(text);
  const std::string file = folder_->Path() + "/package.zip";
  std::ofstream(file, std::ios::binary) << archive;
  int status = 0;
  // unzip -l: a header of three lines, one line per entry ending in its name.
  const std::string listing = RunCommand("unzip -l " + file, &status);
  EXPECT_EQ(status, 0) << listing;
  std::vector<std::string> names;
  size_t at = 0;
  for (int line = 0; at < listing.size(); ++line) {
    const size_t end = listing.find('\n', at);
    const std::string text = listing.substr(at, end - at);
    at = end == std::string::npos ? listing.size() : end + 1;
    if (line < 3 || text.rfind("---", 0) == 0) continue;
    if (text.find(" files") != std::string::npos || text.find(" file") != std::string::npos) break;
    names.push_back(text.substr(text.rfind(' ') + 1));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Other.lrf", "WithData.lrf", "Sales.lrf", "lines.xml", "heads.xml",
                                             "ReportCommands.xml"}))
      << listing;
  RunCommand("unzip -tq " + file, &status);
  EXPECT_EQ(status, 0);
  const auto entries = ReadReportPackage(text);
  const std::string& commands = entries.back().Data;
  EXPECT_NE(commands.find("ServerError=\"False\""), std::string::npos) << commands;
  // Three DataSource elements in list order; the one over other sources
  // carries its SQL with the page's value written in.
  const size_t lines = commands.find("<DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" Type=\"0\"");
  const size_t heads = commands.find("<DataSource SourceName=\"heads\"");
  const std::string joined = "<DataSource SourceName=\"joined\" SourceInstanceName=\"Joined\" Type=\"3\" "
                             "ParentSourceName=\"\" ><SourceDesc>" +
                             EncodeBase64("SELECT * FROM Heads WHERE title = 'it''s'") + "</SourceDesc>";
  EXPECT_LT(lines, heads);
  EXPECT_LT(heads, commands.find(joined)) << commands;
  EXPECT_NE(commands.find(joined), std::string::npos) << commands;
  // The page value reached the query as a bound value: both rows differ from it.
  EXPECT_NE(EntryOf(entries, "heads.xml").find("title=\"second\""), std::string::npos);
  // The package text is base64 in lines of 76 characters.
  EXPECT_EQ(text.find("\r\n"), 76u);
}

TEST_F(ReportPackage, AFailingDataSourceKeepsTemplatesAndEarlierPackets) {
  AddDatabase(*folder_);
  TServerFolder::Rewrite(*folder_, [](TServerFolder& f) { f.AddReport("Bad", 1, {"Lines", "Failing", "Heads"}); });
  auto page = Page();
  page->InsertReport("Sales");
  page->InsertReport("Bad");
  const auto entries = ReadReportPackage(page->BuildPackageText());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "Sales.lrf");
  EXPECT_EQ(entries[1].Name, "lines.xml");
  const std::string& commands = entries[2].Data;
  ASSERT_NE(commands.find("ServerError=\"True\"><ErrorMessage>"), std::string::npos) << commands;
  const size_t from = commands.find("<ErrorMessage>") + 14;
  const std::string message = DecodeBase64(commands.substr(from, commands.find("</ErrorMessage>") - from));
  EXPECT_NE(message.find("no_such_table"), std::string::npos) << message;
  // A page that failed, rebuilt, fails the same way without running again
  // what ran.
  EXPECT_EQ(ReadReportPackage(page->BuildPackageText()).size(), 3u);
}

// A page fetches a data engine by its name in any case and defines it anew:
// the next package runs the new definition once; the one before keeps what
// it ran, without querying again.
TEST_F(ReportPackage, APageRedefinesADataEngineBeforeThePackage) {
  AddDatabase(*folder_);
  TServerFolder::Rewrite(*folder_, [](TServerFolder& f) { f.AddReport("Data", 1, {"Lines", "Heads"}); });
  auto page = Page();
  page->InsertReport("Data");
  ASSERT_EQ(page->GetDataEngine("HEADS"), page->GetDataEngine("heads"));
  ASSERT_NE(page->GetDataEngine("Heads"), nullptr);
  EXPECT_EQ(page->GetDataEngine("Head"), nullptr);
  const auto first = ReadReportPackage(page->BuildPackageText());
  EXPECT_NE(EntryOf(first, "heads.xml").find("title=\"first\""), std::string::npos);
  page->GetDataEngine("Heads")->CreateNewDataEngine("default", "SELECT id, title FROM heads WHERE id = 2", "Heads",
                                                    0, "", "", "", "");
  const auto second = ReadReportPackage(page->BuildPackageText());
  const std::string heads = EntryOf(second, "heads.xml");
  EXPECT_EQ(heads.find("title=\"first\""), std::string::npos) << heads;
  EXPECT_NE(heads.find("title=\"second\""), std::string::npos);
  EXPECT_EQ(EntryOf(second, "lines.xml"), EntryOf(first, "lines.xml"));
  EXPECT_NE(second.back().Data.find(EncodeBase64("SELECT id, title FROM heads WHERE id = 2")), std::string::npos);
}

TEST_F(ReportPackage, AMissingTemplateGivesTheErrorFormAndKeepsEarlierTemplates) {
  folder_->AddReport("Broken", 0, {});
  folder_->SaveProject();
  auto page = Page();
  for (const char* r : {"Sales", "Broken", "Other"}) page->InsertReport(r);
  page->SetReportParam("Region", "North");
  const auto entries = ReadReportPackage(page->BuildPackageText());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Sales.lrf");
  const std::string& commands = entries[1].Data;
  const std::string start =
      "<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports Ostraversion=\"36\" InstanceID=\"#\" "
      "HosAddress=\"reports.example\" Port=\"80\" ContextPath=\"/reports\" PageType=\"1\" ServerError=\"True\">"
      "<ErrorMessage>";
  ASSERT_EQ(WithoutInstanceId(commands).substr(0, start.size()), start) << commands;
  const std::string tail = "</ErrorMessage></OstraReports>";
  ASSERT_EQ(commands.substr(commands.size() - tail.size()), tail);
  const size_t from = commands.find("<ErrorMessage>") + 14;
  const std::string encoded = commands.substr(from, commands.size() - tail.size() - from);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_NE(DecodeBase64(encoded).find("Broken.lrf"), std::string::npos) << DecodeBase64(encoded);
}

TEST_F(ReportPackage, TemplateNamesThatLeaveTheReportsFolderAreRefusedBeforeReading) {
  std::ofstream(folder_->Path() + "/secret.lrf", std::ios::binary) << "outside the reports folder";
  for (const char* name : {"../secret", "..\\secret", "sub/../../secret", "C:secret"}) {
    TServerFolder::Rewrite(*folder_, [&](TServerFolder& f) { f.AddReport(name, 0, {}); });
    const auto t = std::filesystem::last_write_time(folder_->ProjectFile());
    std::filesystem::last_write_time(folder_->ProjectFile(), t + std::chrono::seconds(2));
    auto page = Page();
    page->InsertReport(name);
    ASSERT_EQ(page->Reports().size(), 1u) << name;
    const auto entries = ReadReportPackage(page->BuildPackageText());
    ASSERT_EQ(entries.size(), 1u) << name;
    EXPECT_NE(entries[0].Data.find("ServerError=\"True\""), std::string::npos) << name;
    EXPECT_EQ(entries[0].Data.find("outside"), std::string::npos);
  }
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {{"Sales", true},      {"销售", true},   {"a.b", true},  {"", false},        {".", false},
               {"..", false},        {"a/b", false},   {"a\\b", false}, {"a..b", false},   {"c:x", false},
               {std::string("a\0b", 3), false}, {"a\tb", false},
               {"\x95\x5c.lrf", true}};  // a double-byte character whose second byte is 0x5C
  for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.safe) << c.name;
}

TEST_F(ReportPackage, TwoBuildsDifferOnlyInTheirInstanceId) {
  auto page = Page();
  page->InsertReport("Sales");
  page->InsertReport("Other");
  page->SetReportParam("Region", "North");
  const auto a = ReadReportPackage(page->BuildPackageText());
  const auto b = ReadReportPackage(page->BuildPackageText());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(WithoutInstanceId(a[i].Data), WithoutInstanceId(b[i].Data));
  }
  EXPECT_NE(InstanceIdOf(a.back().Data), InstanceIdOf(b.back().Data));
  // Many packages in one tick: no two in a row share an id.
  AnsiString last;
  for (int i = 0; i < 2000; ++i) {
    const AnsiString id = NewPackageInstanceID();
    ASSERT_NE(id, last);
    last = id;
  }
}

TEST(ReportPackageText, DamagedTextIsAClearError) {
  EXPECT_THROW(ReadReportPackage(""), EZipError);
  EXPECT_THROW(ReadReportPackage("bm90IGEgcGFja2FnZQ=="), EZipError);
  // An archive whose last entry is not the command document, or with an entry
  // that would leave the folder it is unpacked into.
  for (const char* name : {"a.xml", "../x.xml"}) {
    TZipWriter w;
    w.Add(name, "x");
    if (std::string(name) != "a.xml") w.Add(kReportCommandsEntry, "<x/>");
    EXPECT_THROW(ReadReportPackage(PackageTextOfArchive(w.Bytes())), EZipError) << name;
  }
}

}  // namespace
}  // namespace vr
