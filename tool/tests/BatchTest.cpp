// The batch run of report packages over packages that the report server's
// page engine writes from the sample server project, stored as plain zips:
// through the C++ run, the vessa-batch program and the Java entry in a real
// JVM.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "engine/EngineStart.h"
#include "engine/Registries.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrDBDataSet.h"
#include "platform/rtl/DateTime.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "platform/zip/TZipArchive.h"
#include "server/TEngine.h"
#include "server/TReportPackage.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/SamplePackage.h"
#include "tool/batch/TBatchReports.h"
#include "platform/rtl/tests/ScratchFolder.h"

using namespace vr;
using namespace vr::batch;
namespace fs = std::filesystem;
using vr::testing::FilesIn;

namespace {

// The sample project's package of both reports, the city given.
std::vector<TZipEntry> SamplePackage() { return testing_server::SampleServerPackage(); }

std::string& Commands(std::vector<TZipEntry>& entries) {
  for (auto& e : entries)
    if (e.Name == "ReportCommands.xml") return e.Data;
  throw std::runtime_error("no commands");
}

// Puts text in front of the first occurrence of `at` in the commands.
void InsertBefore(std::vector<TZipEntry>& entries, const std::string& at, const std::string& text) {
  std::string& c = Commands(entries);
  const size_t p = c.find(at);
  ASSERT_NE(p, std::string::npos) << at;
  c.insert(p, text);
}

std::string Zip(const std::vector<TZipEntry>& entries) { return testing_server::ZipOfEntries(entries); }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text of prepared pages, through the text export (UTF-8).
std::string PagesText(const fs::path& lhp) {
  InstallObjectKinds();
  StartEngine();
  TvrReport report(nullptr);
  report.LoadPreparedReport(FromDiskPath(lhp.string()));
  AnsiString out = FromDiskPath((lhp.parent_path() / "pages.txt").string());
  TvrTextExport text;
  text.ShowDialog = false;
  EXPECT_TRUE(report.ExportTo(text, out));
  const std::string t = ReadAll(DiskPath(out));
  fs::remove(DiskPath(out));
  return Cp936ToUtf8Lossy(t);
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vr::testing::MakeScratchFolder("batch-test");
    ASSERT_FALSE(root_.empty());
    dir_ = root_ / "out";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(root_); }

  TBatchResult Run(const std::vector<TZipEntry>& entries) {
    WriteFileBytes(FromDiskPath(Package().string()), Zip(entries));
    return RunReportPackage(Package().string());
  }
  fs::path Package() const { return dir_ / "sales.zip"; }
  static const TBatchOutcome* Find(const TBatchResult& r, const char* name) {
    for (const auto& o : r.Reports)
      if (o.Name == name) return &o;
    return nullptr;
  }

  fs::path root_, dir_;
};

// The first customer of the orders packet, as the report must show it.
std::string FirstCustomer(const std::vector<TZipEntry>& entries) {
  for (const auto& e : entries)
    if (LowerCase(e.Name) == "orders.xml") {
      std::smatch m;
      if (std::regex_search(e.Data, m, std::regex("customer=\"([^\"]+)\""))) return Cp936ToUtf8Lossy(m[1].str());
    }
  return {};
}

}  // namespace

TEST_F(BatchTest, ServerPackageGivesEveryReportInOrderAndLeavesNoTemporaryFile) {
  auto entries = SamplePackage();
  const TBatchResult r = Run(entries);
  ASSERT_TRUE(r.PackageError.empty()) << r.PackageError;
  ASSERT_EQ(r.Reports.size(), 2u);
  EXPECT_EQ(r.Reports[0].Name, "OrdersByCustomer");
  EXPECT_EQ(r.Reports[1].Name, "CityOrders");
  for (const auto& o : r.Reports) EXPECT_EQ(o.State, TBatchOutcome::Prepared) << o.Name << ": " << o.Reason;
  EXPECT_FALSE(r.AnyFailed());
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"sales.zip", "OrdersByCustomer.lhp", "CityOrders.lhp"}));
  const std::string orders = PagesText(dir_ / "OrdersByCustomer.lhp");
  EXPECT_NE(orders.find("Orders by customer"), std::string::npos) << orders;
  const std::string customer = FirstCustomer(entries);
  ASSERT_FALSE(customer.empty());
  EXPECT_NE(orders.find(customer), std::string::npos) << orders;
  const std::string city = PagesText(dir_ / "CityOrders.lhp");
  EXPECT_NE(city.find("Singapore"), std::string::npos) << city;
  EXPECT_EQ(city.find(Cp936ToUtf8Lossy(Utf8ToCp936("北京"))), std::string::npos);
}

TEST_F(BatchTest, PrebuiltPagesAreSavedWithoutPreparing) {
  auto entries = SamplePackage();
  ASSERT_FALSE(Run(entries).AnyFailed());
  const std::string pages = ReadAll(dir_ / "OrdersByCustomer.lhp");
  fs::remove(dir_ / "OrdersByCustomer.lhp");
  fs::remove(dir_ / "CityOrders.lhp");
  // OrdersByCustomer now runs from pre-built pages: its .lrf is not used
  // (an empty one would prepare nothing).
  InsertBefore(entries, "Name=\"OrdersByCustomer\"", "AutoRunType=\"2\" ");
  for (auto& e : entries)
    if (e.Name == "OrdersByCustomer.lrf") e.Data.clear();
  entries.push_back({"OrdersByCustomer.lhp", pages});
  const TBatchResult r = Run(entries);
  ASSERT_EQ(r.Reports.size(), 2u);
  EXPECT_EQ(r.Reports[0].State, TBatchOutcome::Prepared) << r.Reports[0].Reason;
  EXPECT_NE(r.Reports[0].Reason.find("not run"), AnsiString::npos);
  EXPECT_EQ(PagesText(dir_ / "OrdersByCustomer.lhp").find("Orders by customer") != std::string::npos, true);

  // Without its pages in the package the report is skipped, and writes nothing.
  entries.pop_back();
  fs::remove(dir_ / "OrdersByCustomer.lhp");
  const TBatchResult again = Run(entries);
  EXPECT_EQ(again.Reports[0].State, TBatchOutcome::Skipped);
  EXPECT_FALSE(fs::exists(dir_ / "OrdersByCustomer.lhp"));
}

TEST_F(BatchTest, QueryOverTheOtherDataSetsAndAMissingMember) {
  auto entries = SamplePackage();
  // Big, over the Orders packet; Ghost, over a member the package lacks.
  InsertBefore(entries, "</DataSourceSets>",
               "<DataSource SourceName=\"Big\" SourceInstanceName=\"Big\" Type=\"3\" ParentSourceName=\"Orders\">"
               "<SourceDesc>" + EncodeBase64("Select * From Orders Where amount > 0", 0) + "</SourceDesc></DataSource>"
               "<DataSource SourceName=\"Ghost\" SourceInstanceName=\"Ghost\" Type=\"3\" ParentSourceName=\"Nowhere\">"
               "<SourceDesc>" + EncodeBase64("Select * From Nowhere", 0) + "</SourceDesc></DataSource>");
  InsertBefore(entries, "</Reports>",
               "<Report Name=\"BigTable\" DisplayName=\"Big\" Type=\"1\"><UseSources><UseSource Name=\"Big\"/>"
               "</UseSources></Report><Report Name=\"GhostTable\" DisplayName=\"Ghost\" Type=\"1\"><UseSources>"
               "<UseSource Name=\"Ghost\"/></UseSources></Report>");
  const TBatchResult r = Run(entries);
  ASSERT_EQ(r.Reports.size(), 4u);
  EXPECT_EQ(Find(r, "OrdersByCustomer")->State, TBatchOutcome::Prepared);
  EXPECT_EQ(Find(r, "CityOrders")->State, TBatchOutcome::Prepared);
  EXPECT_EQ(Find(r, "BigTable")->State, TBatchOutcome::Prepared) << Find(r, "BigTable")->Reason;
  EXPECT_EQ(Find(r, "GhostTable")->State, TBatchOutcome::Failed);
  EXPECT_FALSE(fs::exists(dir_ / "GhostTable.lhp"));
  bool told = false;
  for (const auto& m : r.Messages) told |= m.find("Can not find DataSource:Nowhere") != AnsiString::npos;
  EXPECT_TRUE(told);
  EXPECT_NE(PagesText(dir_ / "BigTable.lhp").find(FirstCustomer(entries)), std::string::npos);
}

TEST_F(BatchTest, AFailingReportLeavesTheOthersAndNoStaleFile) {
  auto entries = SamplePackage();
  InsertBefore(entries, "<Report Name=\"CityOrders\"",
               "<Report Name=\"Broken\" Type=\"1\"><UseSources><UseSource Name=\"Missing\"/></UseSources></Report>");
  WriteFileBytes(FromDiskPath((dir_ / "Broken.lhp").string()), "an old file");
  const TBatchResult r = Run(entries);
  ASSERT_EQ(r.Reports.size(), 3u);
  EXPECT_EQ(r.Reports[1].Name, "Broken");
  EXPECT_EQ(r.Reports[1].State, TBatchOutcome::Failed);
  EXPECT_TRUE(r.AnyFailed());
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"sales.zip", "OrdersByCustomer.lhp", "CityOrders.lhp"}));
}

TEST_F(BatchTest, HostileNamesAndBrokenPackages) {
  auto entries = SamplePackage();
  for (const char* bad : {"../x", "..\\x", "/abs"}) {
    InsertBefore(entries, "</Reports>",
                 std::string("<Report Name=\"") + bad + "\" Type=\"0\"><UseSources><UseSource Name=\"Orders\"/>"
                 "</UseSources></Report>");
    entries.push_back({AnsiString(bad) + ".lrf", entries[0].Data});
  }
  const TBatchResult r = Run(entries);
  ASSERT_EQ(r.Reports.size(), 5u);
  for (const char* bad : {"../x", "..\\x", "/abs"}) {
    const TBatchOutcome* o = Find(r, bad);
    ASSERT_NE(o, nullptr) << bad;
    EXPECT_EQ(o->State, TBatchOutcome::Failed) << bad;
    EXPECT_NE(o->Reason.find("refused"), AnsiString::npos) << o->Reason;
  }
  EXPECT_FALSE(fs::exists(root_ / "x.lhp"));
  EXPECT_FALSE(fs::exists("/abs.lhp"));
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"sales.zip", "OrdersByCustomer.lhp", "CityOrders.lhp"}));
  EXPECT_EQ(FilesIn(root_), (std::set<std::string>{"out"}));

  // Not a zip; a zip without commands; a server error; no file at all.
  fs::remove(dir_ / "OrdersByCustomer.lhp");
  fs::remove(dir_ / "CityOrders.lhp");
  WriteFileBytes(FromDiskPath(Package().string()), "this is no archive");
  TBatchResult bad = RunReportPackage(Package().string());
  EXPECT_NE(bad.PackageError.find("not a zip"), AnsiString::npos) << bad.PackageError;
  EXPECT_NE(Run({{"A.lrf", "x"}}).PackageError.find("ReportCommands.xml"), AnsiString::npos);
  auto failed = SamplePackage();
  InsertBefore(failed, "ServerError=\"False\"", "ServerError=\"True\" X=");
  EXPECT_FALSE(Run(failed).PackageError.empty());
  EXPECT_FALSE(RunReportPackage((dir_ / "none.zip").string()).PackageError.empty());
  EXPECT_TRUE(RunReportPackage("").AnyFailed());
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"sales.zip"}));
}

namespace {

int Shell(const std::string& command, std::string* out = nullptr) {
  const vr::testing::TShellRun run = vr::testing::ShellOutput(command);
  if (out) *out = run.Out;
  return run.Status;
}

}  // namespace

TEST_F(BatchTest, TheProgramPrintsOneLinePerReport) {
  auto entries = SamplePackage();
  InsertBefore(entries, "<Report Name=\"CityOrders\"",
               "<Report Name=\"Broken\" Type=\"1\"><UseSources><UseSource Name=\"Missing\"/></UseSources></Report>");
  WriteFileBytes(FromDiskPath(Package().string()), Zip(entries));
  std::string out;
  EXPECT_EQ(Shell(std::string(VESSA_BATCH) + " " + Package().string() + " 2>&1", &out), 1);
  EXPECT_NE(out.find("OrdersByCustomer: prepared"), std::string::npos) << out;
  EXPECT_NE(out.find("Broken: failed"), std::string::npos) << out;
  EXPECT_NE(out.find("CityOrders: prepared"), std::string::npos) << out;
  WriteFileBytes(FromDiskPath(Package().string()), "no zip");
  EXPECT_EQ(Shell(std::string(VESSA_BATCH) + " " + Package().string() + " 2>&1", &out), 1);
  EXPECT_NE(out.find("not a zip"), std::string::npos) << out;
}

TEST_F(BatchTest, TheJavaEntryInARealJvm) {
  WriteFileBytes(FromDiskPath(Package().string()), Zip(SamplePackage()));
  const fs::path classes = root_ / "classes";
  std::string out;
  ASSERT_EQ(Shell("javac -d " + classes.string() + " " + JAVA_SOURCE + " 2>&1", &out), 0) << out;
  ASSERT_EQ(Shell("java -Djava.library.path=" + std::string(TOOL_LIBRARY_DIR) + " -cp " + classes.string() +
                      " com.Corvo.report.OstraReportTool " + Package().string() + " 2>&1",
                  &out),
            0)
      << out;
  EXPECT_NE(PagesText(dir_ / "CityOrders.lhp").find("Singapore"), std::string::npos);
  EXPECT_NE(PagesText(dir_ / "OrdersByCustomer.lhp").find("Orders by customer"), std::string::npos);
  EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"sales.zip", "OrdersByCustomer.lhp", "CityOrders.lhp"}));
}

// What a template and a query reach inside one package's project: the
// engine data set through the data module's name in any letter case, and
// query parameters filled from the project's parameters by their type.
TEST(BatchProject, ComponentNamesAndParameterValues) {
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  auto entries = SamplePackage();
  InsertBefore(entries, "</Params>",
               "<Param Name=\"Quoted\" Type=\"2\">" + EncodeBase64("O'Brien \"big\"", 0) +
                   "</Param><Param Name=\"When\" Type=\"2\">" + EncodeBase64("not a date", 0) +
                   "</Param><Param Name=\"Count\" Type=\"2\">" + EncodeBase64("many", 0) + "</Param>");
  TBatchReports project;
  project.LoadPackage(Zip(entries));
  ASSERT_TRUE(project.Result.PackageError.empty()) << project.Result.PackageError;
  ASSERT_EQ(project.ReportList.Count(), 2);
  ASSERT_FALSE(project.InstanceID.empty());
  project.CurrentIndex = 0;
  auto& hook = OstraHackGlobals().FindComponentHook;
  ASSERT_TRUE(hook);
  for (const char* ref : {"vessa_Orders", "VESSA_orders"}) {
    AnsiString name = ref;
    TComponent* data = hook("customerdata", name);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(SameText(name, "vessa_orders" + project.InstanceID)) << name;
    EXPECT_NE(dynamic_cast<TvrDBDataSet*>(data->FindComponent(name)), nullptr);
  }
  AnsiString other = "x";
  EXPECT_EQ(hook("SomeForm", other), nullptr);

  TParameters params;
  auto add = [&](const char* name, TFieldType type) { params.AddParameter().Name = name, params.Items(params.Count() - 1).DataType = type; };
  add("Quoted", ftString);
  add("When", ftDate);
  add("Count", ftInteger);
  project.EditParamValues(params, "Q");
  EXPECT_EQ(params.Items(0).Value.AsString(), "O'Brien \"big\"");
  EXPECT_EQ(params.Items(1).Value.AsDateTime(), Date());
  EXPECT_EQ(params.Items(2).Value.AsInteger(), 0);
  AnsiString sql;
  project.ExpandSqlParams("select :Quoted", params, sql);
  EXPECT_NE(sql.find("O''Brien \"big\""), AnsiString::npos) << sql;
}

// A derived source over the sample's orders with a parameter of any type
// (the designer's other choice beside string): the project's text reaches
// the query, so "id >= :minid" keeps the orders from that id on.
TEST(BatchProject, ADerivedSourceGetsItsAnyTypedParameter) {
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  auto entries = SamplePackage();
  InsertBefore(entries, "</DataSourceSets>",
               "<DataSource SourceName=\"Later\" SourceInstanceName=\"Later\" Type=\"3\" ParentSourceName=\"Orders\">"
               "<SourceDesc>" + EncodeBase64("Select id From Orders Where id >= :minid", 0) + "</SourceDesc></DataSource>");
  InsertBefore(entries, "</Params>", "<Param Name=\"minid\" Type=\"4\">" + EncodeBase64("3", 0) + "</Param>");
  InsertBefore(entries, "</Reports>",
               "<Report Name=\"LaterTable\" DisplayName=\"Later\" Type=\"1\"><UseSources><UseSource Name=\"Later\"/>"
               "</UseSources></Report>");
  TBatchReports project;
  project.LoadPackage(Zip(entries));
  ASSERT_TRUE(project.Result.PackageError.empty()) << project.Result.PackageError;
  auto* orders = dynamic_cast<TDataSet*>(project.Data->FindComponent("Orders" + project.InstanceID));
  auto* later = dynamic_cast<TDataSet*>(project.Data->FindComponent("Later" + project.InstanceID));
  ASSERT_TRUE(orders && later);
  int due = 0, all = 0, got = 0;
  for (orders->First(); !orders->Eof(); orders->Next(), ++all)
    if (orders->FieldByName("id")->AsInteger() >= 3) ++due;
  for (later->First(); !later->Eof(); later->Next()) ++got;
  EXPECT_GT(due, 0);
  EXPECT_LT(due, all);
  EXPECT_EQ(got, due);
}

// A derived source among its own parents, at once or through another one,
// is refused with a message, and the package's own sources still load.
TEST(BatchProject, ADerivedSourceAmongItsOwnParentsIsRefused) {
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  auto derived = [](const char* name, const char* parents) {
    return std::string("<DataSource SourceName=\"") + name + "\" SourceInstanceName=\"" + name +
           "\" Type=\"3\" ParentSourceName=\"" + parents + "\"><SourceDesc>" +
           EncodeBase64("Select * From Orders", 0) + "</SourceDesc></DataSource>";
  };
  const std::pair<const char*, std::string> cases[] = {
      {"itself", derived("Loop", "Loop")},
      {"a pair", derived("Ping", "Pong") + derived("Pong", "Ping")},
      {"among others", derived("Loop", "Orders,Loop")},
  };
  for (const auto& [what, sources] : cases) {
    auto entries = SamplePackage();
    InsertBefore(entries, "</DataSourceSets>", sources);
    TBatchReports project;
    project.LoadPackage(Zip(entries));
    ASSERT_TRUE(project.Result.PackageError.empty()) << what << ": " << project.Result.PackageError;
    bool told = false;
    for (const auto& m : project.Result.Messages) told = told || m.find("is built from itself") != AnsiString::npos;
    EXPECT_TRUE(told) << what;
    EXPECT_NE(project.Data->FindComponent("Orders" + project.InstanceID), nullptr) << what;
  }
}

// A detail data source over its master: the detail's index comes from its
// index text (ID;DATE DESC gives the fields ID;DATE, DATE descending) and it
// shows the lines of the master's current record.
// The detail's index as a package may spell it: the direction after a
// blank or a tab, in any case (before, a tab made "product\tDESC" one field
// name, which the detail does not have, and the detail did not open).
TEST(BatchProject, DetailFollowsItsMaster) {
  InstallObjectKinds();
  StartEngine();
  const struct {
    const char* DetailIndex;
    const char* Desc;  // the descending fields
    std::vector<std::string> Products;
  } cases[] = {
      {"order_id;product DESC", "product", {"Pears", "Apples"}},
      {"order_id;product\tDESC", "product", {"Pears", "Apples"}},
      {" order_id ; product \t desc ", "product", {"Pears", "Apples"}},
      {"order_id;product ASC", "", {"Apples", "Pears"}},
      {"order_id;product", "", {"Apples", "Pears"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DetailIndex);
    auto entries = SamplePackage();
    std::string firstId;
    for (const auto& e : entries)
      if (e.Name == "orders.xml") {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(e.Data, m, std::regex("<ROW id=\"([0-9]+)\"")));
        firstId = m[1].str();
      }
    InsertBefore(entries, "</DataSourceSets>",
                 std::string("<DataSource SourceName=\"Lines\" SourceInstanceName=\"Lines\" Type=\"2\"><MastSource "
                             "MastSourceName=\"Orders\" MastIndexName=\"id\" DetailIndexName=\"") +
                     c.DetailIndex + "\"/></DataSource>");
    entries.insert(entries.begin(),
                   {"Lines.xml",
                    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                    "<METADATA><FIELDS><FIELD attrname=\"order_id\" fieldtype=\"i4\"/><FIELD attrname=\"product\" "
                    "fieldtype=\"string\" width=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW order_id=\"" +
                        firstId + "\" product=\"Apples\"/><ROW order_id=\"" + firstId +
                        "\" product=\"Pears\"/><ROW order_id=\"999999\" product=\"Other\"/></ROWDATA></DATAPACKET>"});
    TBatchReports project;
    project.LoadPackage(Zip(entries));
    ASSERT_TRUE(project.Result.PackageError.empty()) << project.Result.PackageError;
    auto* lines = dynamic_cast<TDataSet*>(project.FindHiddenComponent("Lines" + project.InstanceID, hkClientDataSet));
    auto* orders = dynamic_cast<TDataSet*>(project.FindHiddenComponent("Orders" + project.InstanceID, hkClientDataSet));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(orders, nullptr);
    ASSERT_EQ(lines->IndexDefs().size(), 1u);
    EXPECT_EQ(lines->IndexDefs()[0].Fields, "order_id;product");
    EXPECT_EQ(lines->IndexDefs()[0].DescFields, c.Desc);
    EXPECT_EQ(lines->IndexName(), "Lines_IndexDef");
    EXPECT_EQ(lines->MasterFields(), "id");
    ASSERT_TRUE(lines->Active());
    orders->First();
    lines->First();
    std::vector<std::string> products;
    for (; !lines->Eof(); lines->Next()) products.push_back(lines->FieldByName("product")->AsString());
    EXPECT_EQ(products, c.Products);
  }
}

// The report server writes every value of the command document and of a
// data packet escaped ("&amp;", "&lt;", "&quot;", "&#9;" for a tab, ...);
// the batch (and vessa-run, which binds a package as the batch does) reads
// each back as the text that was written, once: a detail index with a tab
// before its direction, a row value and a parameter value with every
// character the writer escapes, and one that already reads like an entity.
// Before, the command document's values came through as written, so
// "product&#9;DESC" named no field and the detail never opened.
TEST(BatchProject, EscapedPackageValuesReadBackAsTheServerWroteThem) {
  InstallObjectKinds();
  StartEngine();
  for (const auto& c : testing_server::kEscapedPackageCases) {
    SCOPED_TRACE(c.DetailIndex + std::string(" / ") + c.Value);
    const AnsiString package = testing_server::SampleDetailPackageText(c.DetailIndex, c.Value);

    TBatchReports batch;
    std::vector<AnsiString> cities;
    batch.OnMergeParam = [&cities](const TXmlParamInfo& rec, bool&, bool before) {
      if (before) cities.push_back(rec.Value.AsString());
    };
    batch.LoadPackage(Zip(ReadReportPackage(package)));
    ASSERT_TRUE(batch.Result.PackageError.empty()) << batch.Result.PackageError;
    EXPECT_EQ(cities, std::vector<AnsiString>{c.Value});
    auto* detail = dynamic_cast<TDataSet*>(batch.FindHiddenComponent("Lines" + batch.InstanceID, hkClientDataSet));
    testing_server::ExpectDetailAsWritten(detail, c);
  }
}

// While a package runs, the engine offers every export format through the
// project's own filters, which go with the project; a report whose prepared
// pages hold a submittable cell says so, one without says not.
TEST(BatchProject, ExportFiltersLiveWithTheProjectAndSubmittableCellsAreFound) {
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  auto registered = [] {
    std::set<std::string> exts;
    for (const auto& e : Registries().ExportFilters) exts.insert(LowerCase(e.FilterExt));
    return exts;
  };
  const std::set<std::string> before = registered();
  const auto holder = std::make_shared<TVessaReportsGlobal>();
  const AnsiString sample = AnsiString(VESSA_BINARY_DIR) + "/samples/server/Sales.ldr";
  holder->setReportProject(ExtractFileDir(sample), "Sales");
  holder->setDataBasePath(ExtractFileDir(sample));
  TEngine page;
  page.StartWith(*holder, "localhost", 80);
  page.InsertReport("CustomerAmounts");
  page.InsertReport("OrdersByCustomer");
  {
    TBatchReports project;
    const std::set<std::string> during = registered();
    for (const char* ext : {"*.html", "*.xlsx", "*.jpg", "*.rtf", "*.csv", "*.txt", "*.pdf"})
      EXPECT_EQ(during.count(ext), 1u) << ext;
    project.LoadPackage(Zip(ReadReportPackage(page.BuildPackageText())));
    ASSERT_TRUE(project.Result.PackageError.empty()) << project.Result.PackageError;
    ASSERT_EQ(project.ReportList.Count(), 2);
    for (int i = 0; i < project.ReportList.Count(); ++i)
      EXPECT_FALSE(project.ReportList.Find(i)->HasSubmitData()) << "nothing is prepared yet";
    char folder[] = "/tmp/vessa-batch-submit-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    project.RunBatch(AnsiString(folder) + "/");
    fs::remove_all(folder);
    std::map<std::string, bool> submit;
    for (int i = 0; i < project.ReportList.Count(); ++i) {
      auto* host = dynamic_cast<TOstraViewerReportImpl*>(project.ReportList.Find(i));
      ASSERT_NE(host, nullptr);
      ASSERT_GT(host->PageCount(), 0);
      submit[host->ReportXmlInfo().Name] = host->HasSubmitData();
    }
    EXPECT_EQ(submit, (std::map<std::string, bool>{{"CustomerAmounts", true}, {"OrdersByCustomer", false}}));
  }
  EXPECT_EQ(registered(), before) << "a filter of the project outlived it";
  for (const auto& e : Registries().ExportFilters) EXPECT_NE(e.Filter, nullptr);
}

// The project's errors go to the run's log and then to its error event,
// with the four arguments as given.
TEST(BatchProject, ReportErrorsReachTheLogAndTheErrorEvent) {
  InstallObjectKinds();
  StartEngine();
  auto entries = SamplePackage();
  InsertBefore(entries, "</DataSourceSets>",
               "<DataSource SourceName=\"Ghost\" SourceInstanceName=\"Ghost\" Type=\"3\" ParentSourceName=\"Nowhere\">"
               "<SourceDesc>" + EncodeBase64("Select * From Nowhere", 0) + "</SourceDesc></DataSource>");
  TBatchReports project;
  std::vector<std::string> seen;
  project.OnReportError = [&](const AnsiString& caption, const AnsiString& message, const AnsiString& detail,
                              bool flag) { seen.push_back(caption + "|" + message + "|" + detail + (flag ? "|1" : "|0")); };
  project.LoadPackage(Zip(entries));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "DataSource|Can not find DataSource:Nowhere,you must include this datasource in report.||1");
  ASSERT_EQ(project.Result.Messages.size(), 1u);
  EXPECT_NE(project.Result.Messages[0].find("Can not find DataSource:Nowhere"), AnsiString::npos);
}
