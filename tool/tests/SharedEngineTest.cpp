// What the batch tool's and the viewer's report engines do alike, on one
// package: the values a data set's parameters take from the project's
// parameters (for every parameter data type on the two engines themselves,
// then through the two programs: vessa-batch, and vessa-run --view-package,
// which runs the viewer's engine, on derived sources that filter by a
// parameter of each project type), and the component-name hook through
// which report objects reach the package's data and the global components.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrReport.h"
#include "hosts/TOstraReportBase.h"
#include "objects/ObjectKinds.h"
#include "output/TvrTextExport.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/tests/ShellRun.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/tests/SamplePackage.h"
#include "tool/batch/TBatchReports.h"
#include "viewer/TViewerReports.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// A data packet of six rows: n from 101 to 106, s from "a" to "f".
std::string NumbersPacket() {
  std::string rows;
  for (int i = 0; i < 6; ++i)
    rows += "<ROW n=\"" + std::to_string(101 + i) + "\" s=\"" + std::string(1, char('a' + i)) + "\"/>";
  return "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
         "<FIELDS><FIELD attrname=\"n\" fieldtype=\"i4\"/><FIELD attrname=\"s\" fieldtype=\"string\" width=\"4\"/>"
         "</FIELDS><PARAMS/></METADATA><ROWDATA>" +
         rows + "</ROWDATA></DATAPACKET>";
}

std::string Param(const char* name, int type, const char* value) {
  return std::string("<Param Name=\"") + name + "\" Type=\"" + std::to_string(type) + "\">" +
         EncodeBase64(value, 0) + "</Param>";
}

std::string Derived(const char* name, const char* sql, const char* parents = "Nums") {
  return std::string("<DataSource SourceName=\"") + name + "\" SourceInstanceName=\"" + name +
         "\" Type=\"3\" ParentSourceName=\"" + parents + "\"><SourceDesc>" + EncodeBase64(sql, 0) + "</SourceDesc></DataSource>";
}

std::string TableReport(const char* name, const char* source) {
  return std::string("<Report Name=\"") + name + "\" DisplayName=\"" + name + "\" Type=\"1\"><UseSources><UseSource Name=\"" +
         source + "\"/></UseSources></Report>";
}

// One derived source per project parameter type, each over the packet, and
// the rows of n each keeps.
struct TFilter {
  const char* Source;
  const char* Sql;
  std::set<int> Kept;
  const char* Parents = "Nums";  // the derived source's parent list
};
const std::vector<TFilter>& Filters() {
  static const std::vector<TFilter> filters = {
      {"ByInteger", "Select n From Nums Where n >= :pint", {103, 104, 105, 106}},
      {"ByFloat", "Select n From Nums Where n >= :pfloat", {105, 106}},
      {"ByText", "Select n From Nums Where s = :ptext", {103}},
      {"ByAny", "Select n From Nums Where n >= :pany", {102, 103, 104, 105, 106}},
      {"ByDate", "Select n From Nums Where n <= 101 Or :pdate Is Null", {101}},
  };
  return filters;
}

// A package of the packet, one derived source over it for each filter with
// an automatic table report over each, and the project parameters given.
std::string FilterPackage(const std::vector<TFilter>& filters, const std::string& params) {
  std::string sources = "<DataSource SourceName=\"Nums\" SourceInstanceName=\"Nums\" Type=\"0\"></DataSource>";
  std::string reports;
  for (const auto& f : filters) {
    sources += Derived(f.Source, f.Sql, f.Parents);
    reports += TableReport((std::string("Table") + f.Source).c_str(), f.Source);
  }
  const std::string commands = CommandsRootStart("77", "localhost", 80, "") + CommandsNormalStart() +
                               "<DataSourceSets>" + sources + "</DataSourceSets><Reports>" + reports +
                               "</Reports><Params>" + params + "</Params><Functions></Functions>" + CommandsRootEnd();
  TZipWriter zip;
  zip.Add("ReportCommands.xml", commands);
  zip.Add("Nums.xml", NumbersPacket());
  return zip.Bytes();
}

// The package: the project's parameters (texts of every kind under type 2,
// besides one parameter of each type for the filters), the packet, the
// derived sources and an automatic table report over each of them.
std::string PackageArchive() {
  return FilterPackage(Filters(), Param("big", 2, "9000000000") + Param("small", 2, "42") + Param("frac", 2, "2.5") +
                                      Param("when", 2, "2024-03-05") + Param("junk", 2, "x1") +
                                      Param("pint", 0, "103") + Param("pfloat", 1, "104.5") + Param("ptext", 2, "c") +
                                      Param("pany", 4, "102") + Param("pdate", 3, "2024-03-05"));
}

// The ways an SQL text names a parameter, or holds what only looks like
// one, and the rows of n each filter keeps. The project's parameters: lim
// 104, "low lim" 102, the double-byte 数量 (code page 936) 105.
const std::vector<TFilter>& SpellingFilters() {
  static const std::vector<TFilter> filters = {
      {"Plain", "Select n From Nums Where n >= :lim", {104, 105, 106}},
      {"Quoted", "Select n From Nums Where n >= :\"low lim\"", {102, 103, 104, 105, 106}},
      {"Wide", "Select n From Nums Where n >= :\xCA\xFD\xC1\xBF", {105, 106}},
      {"Twice", "Select n From Nums Where n >= :lim And n <= :lim", {104}},
      {"InText", "Select n From Nums Where s <> ':lim'", {101, 102, 103, 104, 105, 106}},
      // The parent list with spaces around the name names the same parent.
      {"Spaced", "Select n From Nums Where n >= :lim", {104, 105, 106}, " Nums "},
  };
  return filters;
}

std::string SpellingPackage() {
  return FilterPackage(SpellingFilters(),
                       Param("lim", 0, "104") + Param("low lim", 0, "102") + Param("\xCA\xFD\xC1\xBF", 0, "105"));
}

struct TEngineStarted {
  TEngineStarted() {
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
  }
};

enum class TWant { Text, Whole, Number, Date, Kept };

struct TCase {
  TFieldType Type;
  const char* Param;  // the project parameter whose text the data set's parameter takes
  TWant Want;
  long long Whole = 0;
  double Number = 0;
  const char* Text = "";
};

TDateTime Today() { return Date(); }

// Every data type a parameter may have, with what it takes from the project.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      // Text types, a type not yet known and a parameter of any type: the text.
      {ftString, "big", TWant::Text, 0, 0, "9000000000"},
      {ftFixedChar, "junk", TWant::Text, 0, 0, "x1"},
      {ftWideString, "when", TWant::Text, 0, 0, "2024-03-05"},
      {ftMemo, "big", TWant::Text, 0, 0, "9000000000"},
      {ftFmtMemo, "small", TWant::Text, 0, 0, "42"},
      {ftOraClob, "junk", TWant::Text, 0, 0, "x1"},
      {ftGuid, "junk", TWant::Text, 0, 0, "x1"},
      {ftUnknown, "frac", TWant::Text, 0, 0, "2.5"},
      {ftArray, "junk", TWant::Text, 0, 0, "x1"},
      // Whole numbers, a big integer in full; 0 for a text that is none.
      {ftLargeint, "big", TWant::Whole, 9000000000LL},
      {ftLargeint, "junk", TWant::Whole, 0},
      {ftSmallint, "small", TWant::Whole, 42},
      {ftInteger, "small", TWant::Whole, 42},
      {ftInteger, "junk", TWant::Whole, 0},
      {ftWord, "small", TWant::Whole, 42},
      {ftAutoInc, "small", TWant::Whole, 42},
      {ftAutoInc, "frac", TWant::Whole, 0},
      // Floating-point and decimal numbers; 0 for a text that is none.
      {ftFloat, "frac", TWant::Number, 0, 2.5},
      {ftFloat, "small", TWant::Number, 0, 42},
      {ftCurrency, "frac", TWant::Number, 0, 2.5},
      {ftBCD, "frac", TWant::Number, 0, 2.5},
      {ftBCD, "junk", TWant::Number, 0, 0},
      {ftFMTBcd, "big", TWant::Number, 0, 9000000000.0},
      // Dates; today for a text that is none.
      {ftDate, "when", TWant::Date},
      {ftDateTime, "when", TWant::Date},
      {ftDate, "junk", TWant::Date},
      // The other types keep the value they had.
      {ftBoolean, "small", TWant::Kept}, {ftTime, "when", TWant::Kept}, {ftBytes, "junk", TWant::Kept},
      {ftVarBytes, "junk", TWant::Kept}, {ftBlob, "junk", TWant::Kept}, {ftGraphic, "junk", TWant::Kept},
      {ftParadoxOle, "junk", TWant::Kept}, {ftDBaseOle, "junk", TWant::Kept}, {ftTypedBinary, "junk", TWant::Kept},
      {ftCursor, "junk", TWant::Kept}, {ftADT, "junk", TWant::Kept}, {ftReference, "junk", TWant::Kept},
      {ftDataSet, "junk", TWant::Kept}, {ftOraBlob, "junk", TWant::Kept}, {ftVariant, "junk", TWant::Kept},
      {ftInterface, "junk", TWant::Kept}, {ftIDispatch, "junk", TWant::Kept}, {ftTimeStamp, "when", TWant::Kept},
  };
  return cases;
}

void ExpectValue(const TCase& c, const Variant& v, const char* engine) {
  const std::string what = std::string(engine) + ": " + FieldTypeName(c.Type) + " from " + c.Param;
  switch (c.Want) {
    case TWant::Text:
      ASSERT_TRUE(v.IsString()) << what;
      EXPECT_EQ(v.AsString(), c.Text) << what;
      break;
    case TWant::Whole:
      ASSERT_EQ(v.Type(), VarType::Integer) << what;
      EXPECT_EQ(v.AsInt64(), c.Whole) << what;
      break;
    case TWant::Number:
      ASSERT_EQ(v.Type(), VarType::Float) << what;
      EXPECT_DOUBLE_EQ(v.AsFloat(), c.Number) << what;
      break;
    case TWant::Date:
      ASSERT_EQ(v.Type(), VarType::DateTime) << what;
      EXPECT_EQ(DateOf(v.AsDateTime()), std::string(c.Param) == "when" ? EncodeDate(2024, 3, 5) : Today()) << what;
      break;
    case TWant::Kept:
      ASSERT_TRUE(v.IsString()) << what;
      EXPECT_EQ(v.AsString(), "kept") << what;
      break;
  }
}

std::string TempFolder() {
  char name[] = "/tmp/vessa-param-values-XXXXXX";
  return std::string(mkdtemp(name)) + "/";
}

}  // namespace

// Both engines load one package and fill a parameter of every data type from
// it: each type takes the project's text as the table says, in both alike.
TEST(SharedEngine, ParameterValuesOfEveryDataTypeInBothEngines) {
  TEngineStarted started;
  std::set<int> covered;
  for (const auto& c : Cases()) covered.insert(c.Type);
  for (int t = 0; t <= kLastFieldType; ++t)
    EXPECT_TRUE(covered.count(t)) << "no case for " << FieldTypeName(TFieldType(t));

  const std::string archive = PackageArchive();
  batch::TBatchReports batchEngine;
  batchEngine.LoadPackage(archive);
  ASSERT_TRUE(batchEngine.Result.PackageError.empty()) << batchEngine.Result.PackageError;
  {
    TViewerReports viewerEngine;
    viewerEngine.ShowErrorDialog = false;
    ASSERT_TRUE(viewerEngine.LoadPackage(PackageTextOfArchive(archive))) << viewerEngine.LastFailure;
    for (const auto& c : Cases()) {
      for (TOstraReports* engine : {static_cast<TOstraReports*>(&batchEngine), static_cast<TOstraReports*>(&viewerEngine)}) {
        TParameters params;
        params.CreateParameter(c.Param, c.Type, pdInput, 0, Variant("kept"));
        engine->EditParamValues(params, "title");
        ExpectValue(c, params.Items(0).Value, engine == &batchEngine ? "batch" : "viewer");
      }
    }
  }
}

namespace {

// Runs both real programs on one package: the viewer's engine (vessa-run
// --view-package) counts the rows each filter keeps, and the batch tool's
// table report over each filter shows exactly those rows.
void ExpectKeptRowsInBothPrograms(const std::string& archive, const std::vector<TFilter>& filters) {
  const std::string folder = TempFolder();
  const std::string package = folder + "numbers.lrp";
  WriteFileBytes(FromDiskPath(package), PackageTextOfArchive(archive));

  const auto view = vr::testing::Shell(vr::testing::ShellQuoted(VESSA_RUN) + " --view-package " + vr::testing::ShellQuoted(package));
  ASSERT_EQ(view.Status, 0) << view.Out;
  for (const auto& f : filters)
    EXPECT_NE(view.Out.find(std::string("data source ") + f.Source + ": " + std::to_string(f.Kept.size()) + " rows"),
              std::string::npos)
        << f.Source << "\n" << view.Out;

  const auto run = vr::testing::Shell(vr::testing::ShellQuoted(VESSA_BATCH) + " " + vr::testing::ShellQuoted(package));
  ASSERT_EQ(run.Status, 0) << run.Out;
  TEngineStarted started;
  for (const auto& f : filters) {
    const std::string lhp = folder + "Table" + f.Source + ".lhp";
    ASSERT_TRUE(fs::exists(lhp)) << f.Source << "\n" << run.Out;
    TvrReport report(nullptr);
    report.LoadPreparedReport(FromDiskPath(lhp));
    const AnsiString out = FromDiskPath(folder + "pages.txt");
    TvrTextExport text;
    text.ShowDialog = false;
    AnsiString target = out;
    ASSERT_TRUE(report.ExportTo(text, target));
    const std::string pages = ReadFileBytes(target);
    for (int n = 101; n <= 106; ++n)
      EXPECT_EQ(pages.find(std::to_string(n)) != std::string::npos, f.Kept.count(n) == 1)
          << f.Source << " row " << n << "\n" << pages;
  }
  fs::remove_all(folder);
}

}  // namespace

// The sample project's package: the viewer's engine (vessa-run
// --view-package) prepares the designed report over the package's data into
// as many pages as the batch tool does (it used to build it without its
// data: one page of headers).
TEST(SharedEngine, BothProgramsPrepareTheSamePages) {
  const std::string folder = TempFolder();
  const std::string package = folder + "sales.lrp";
  WriteFileBytes(FromDiskPath(package),
                 PackageTextOfArchive(testing_server::ZipOfEntries(testing_server::SampleServerPackage())));
  const auto run = vr::testing::Shell(vr::testing::ShellQuoted(VESSA_BATCH) + " " + vr::testing::ShellQuoted(package));
  ASSERT_EQ(run.Status, 0) << run.Out;
  const std::string said = "OrdersByCustomer: prepared (";
  const size_t at = run.Out.find(said);
  ASSERT_NE(at, std::string::npos) << run.Out;
  const int pages = std::atoi(run.Out.c_str() + at + said.size());
  EXPECT_GT(pages, 1) << run.Out;
  const auto view = vr::testing::Shell(vr::testing::ShellQuoted(VESSA_RUN) + " --view-package " + vr::testing::ShellQuoted(package));
  ASSERT_EQ(view.Status, 0) << view.Out;
  const size_t report = view.Out.find("report OrdersByCustomer (");
  ASSERT_NE(report, std::string::npos) << view.Out;
  const std::string line = view.Out.substr(report, view.Out.find('\n', report) - report);
  const std::string tail = "), designed, " + std::to_string(pages) + " pages prepared";
  EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      << view.Out;
  fs::remove_all(folder);
}

// The real programs on one package, filtering by a parameter of each
// project type: both keep the same rows.
TEST(SharedEngine, ParameterFiltersKeepTheSameRowsInBothPrograms) {
  ExpectKeptRowsInBothPrograms(PackageArchive(), Filters());
}

// Every spelling of a parameter in an SQL text means the same in both
// programs: a plain, a double-quoted and a double-byte name each take their
// project parameter, a name used twice takes it twice, and a marker inside a
// string literal is text; a parent list with spaces around a name reaches
// that parent in both.
TEST(SharedEngine, SqlParameterSpellingsMeanTheSameInBothPrograms) {
  ExpectKeptRowsInBothPrograms(SpellingPackage(), SpellingFilters());
}

// A query that does not open reports the same error in both engines: no
// caption, "SQL语句:" with its text, two carriage returns, "错误：" with the
// reason, no detail title and the flag set.
TEST(SharedEngine, AQueryThatDoesNotOpenReportsAlikeInBothEngines) {
  TEngineStarted started;
  const std::string archive =
      FilterPackage({{"Broken", "Select nothere From Nums", {}}}, Param("lim", 0, "104"));
  const AnsiString prefix = LoadLocaleStr(2188) + ":Select nothere From Nums\r\r" + LoadLocaleStr(2215);
  struct TSeen {
    AnsiString Caption, Message, Detail;
    bool Flag;
  };
  auto queryErrors = [&](std::vector<TSeen>& seen) {
    std::vector<TSeen> found;
    for (const auto& e : seen)
      if (e.Message.compare(0, prefix.size(), prefix) == 0) found.push_back(e);
    return found;
  };
  std::vector<TSeen> batchSeen, viewerSeen;
  {
    batch::TBatchReports engine;
    engine.OnReportError = [&](const AnsiString& c, const AnsiString& m, const AnsiString& d, bool f) {
      batchSeen.push_back({c, m, d, f});
    };
    engine.LoadPackage(archive);
  }
  {
    TViewerReports engine;
    engine.ShowErrorDialog = false;
    engine.TempFolder = FromDiskPath(TempFolder());
    engine.OnReportError = [&](const AnsiString& c, const AnsiString& m, const AnsiString& d, bool f) {
      viewerSeen.push_back({c, m, d, f});
    };
    engine.LoadPackage(PackageTextOfArchive(archive));
    fs::remove_all(DiskPath(engine.TempFolder));
  }
  for (auto* seen : {&batchSeen, &viewerSeen}) {
    const char* who = seen == &batchSeen ? "batch" : "viewer";
    const std::vector<TSeen> found = queryErrors(*seen);
    ASSERT_EQ(found.size(), 1u) << who;
    EXPECT_EQ(found[0].Caption, "") << who;
    EXPECT_GT(found[0].Message.size(), prefix.size()) << who << ": the reason is missing";
    EXPECT_EQ(found[0].Detail, "") << who;
    EXPECT_TRUE(found[0].Flag) << who;
  }
}

namespace {

// A form of the program's own, known to the global component lookup.
struct TGlobalForm {
  TComponent Form{nullptr};
  TComponent* Rate;
  TGlobalForm() {
    Form.SetName("PriceForm");
    Rate = new TComponent(&Form);
    Rate->SetName("Rate");
    RegisterGlobalComponent(&Form);
  }
  ~TGlobalForm() { UnregisterGlobalComponent(&Form); }
};

}  // namespace

// The hook of either engine: the data module's name in any letter case, with
// a source's name bare or after "vessa_", reaches that source's components of
// the package; another form's name reaches that form (the viewer's hook
// answered nothing there, so a report could not name a form of the program).
TEST(SharedEngine, TheComponentHookReachesThePackagesDataAndTheProgramsForms) {
  TEngineStarted started;
  TGlobalForm global;
  const std::string archive = PackageArchive();
  struct TCase {
    const char* Name;
    const char* Sub;
    const char* Answer;  // "data", "form" or "" for none
    const char* SubAfter;
  } cases[] = {
      {"CustomerData", "vessa_Nums", "data", "vessa_Nums77"},
      {"customerdata", "VESSA_nums", "data", "vessa_Nums77"},
      {"CUSTOMERDATA", "nums", "data", "Nums77"},
      {"CustomerData", "NoSuchSource", "data", "NoSuchSource"},
      {"CustomerData", "", "data", ""},
      {"PriceForm", "Rate", "form", "Rate"},
      {"priceform", "", "form", ""},
      {"NoSuchForm", "x", "", "x"},
  };
  auto check = [&](TOstraReports& engine, const char* which) {
    engine.CurrentIndex = 0;
    for (const auto& c : cases) {
      AnsiString sub = c.Sub;
      TComponent* got = OstraHackGlobals().FindComponentHook(c.Name, sub);
      TComponent* want = std::string(c.Answer) == "data" ? engine.CustomerData
                         : std::string(c.Answer) == "form" ? &global.Form
                                                           : nullptr;
      EXPECT_EQ(got, want) << which << ": " << c.Name << "." << c.Sub;
      EXPECT_EQ(sub, c.SubAfter) << which << ": " << c.Name << "." << c.Sub;
    }
    // Dotted names as report objects give them.
    EXPECT_EQ(FindComponentByPath(nullptr, "PriceForm.Rate"), global.Rate) << which;
    EXPECT_NE(dynamic_cast<TvrDBDataSet*>(FindComponentByPath(nullptr, "CustomerData.vessa_Nums")), nullptr) << which;
  };
  {
    batch::TBatchReports batchEngine;
    batchEngine.LoadPackage(archive);
    ASSERT_TRUE(batchEngine.Result.PackageError.empty()) << batchEngine.Result.PackageError;
    check(batchEngine, "batch");
  }
  {
    TViewerReports viewerEngine;
    viewerEngine.ShowErrorDialog = false;
    ASSERT_TRUE(viewerEngine.LoadPackage(PackageTextOfArchive(archive))) << viewerEngine.LastFailure;
    check(viewerEngine, "viewer");
  }
}

// Each engine puts back the hook it replaced, whatever the order engines are
// freed in: an engine freed before a later one leaves the later one's hook in
// place, and once both are gone the program's own hook answers again (before,
// the viewer's engine cleared the program's hook, and an engine freed out of
// order could leave the hook pointing at a freed one).
TEST(SharedEngine, EnginesPutBackTheHookTheyReplacedInAnyOrder) {
  TEngineStarted started;
  TComponent own(nullptr);
  own.SetName("OwnModule");
  struct TRestoreHook {
    TOstraHackGlobals::TFindComponentHook kept = OstraHackGlobals().FindComponentHook;
    ~TRestoreHook() { OstraHackGlobals().FindComponentHook = std::move(kept); }
  } restore;
  const std::string archive = PackageArchive();
  for (const bool firstFreedFirst : {false, true}) {
    OstraHackGlobals().FindComponentHook = [&own](const AnsiString&, AnsiString&) { return &own; };
    auto first = std::make_unique<batch::TBatchReports>();
    first->LoadPackage(archive);
    auto second = std::make_unique<TViewerReports>();
    second->ShowErrorDialog = false;
    ASSERT_TRUE(second->LoadPackage(PackageTextOfArchive(archive)));
    AnsiString sub;
    EXPECT_EQ(OstraHackGlobals().FindComponentHook("CustomerData", sub), second->CustomerData);
    if (firstFreedFirst) {
      first.reset();
      EXPECT_EQ(OstraHackGlobals().FindComponentHook("CustomerData", sub), second->CustomerData);
      second.reset();
    } else {
      second.reset();
      EXPECT_EQ(OstraHackGlobals().FindComponentHook("CustomerData", sub), first->CustomerData);
      first.reset();
    }
    ASSERT_TRUE(OstraHackGlobals().FindComponentHook) << firstFreedFirst;
    EXPECT_EQ(OstraHackGlobals().FindComponentHook("CustomerData", sub), &own) << firstFreedFirst;
  }
}

// A data packet that does not read, through each engine's package reader
// and the one packet loader: the batch logs it among the data errors under
// the source's name and still loads the other sources; the viewer's load
// fails with the data import error naming the packet.
TEST(SharedEngine, ADamagedDataPacketStopsWhatEachProgramChose) {
  TEngineStarted started;
  const std::string commands =
      CommandsRootStart("78", "localhost", 80, "") + CommandsNormalStart() +
      "<DataSourceSets><DataSource SourceName=\"Nums\" SourceInstanceName=\"Nums\" Type=\"0\"></DataSource>"
      "<DataSource SourceName=\"Good\" SourceInstanceName=\"Good\" Type=\"0\"></DataSource></DataSourceSets>"
      "<Reports>" + TableReport("TableGood", "Good") + TableReport("TableNums", "Nums") +
      "</Reports><Params></Params><Functions></Functions>" + CommandsRootEnd();
  TZipWriter zip;
  zip.Add("ReportCommands.xml", commands);
  zip.Add("Nums.xml", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
  zip.Add("Good.xml", NumbersPacket());
  const std::string archive = zip.Bytes();
  {
    batch::TBatchReports engine;
    engine.LoadPackage(archive);
    EXPECT_EQ(engine.Result.PackageError, "");
    ASSERT_EQ(engine.Result.DataErrors.size(), 1u);
    EXPECT_EQ(engine.Result.DataErrors[0].compare(0, 52, "data source Nums: the data packet Nums.xml does not "),
              0)
        << engine.Result.DataErrors[0];
    auto* good = dynamic_cast<TDataSet*>(engine.FindHiddenComponent("Good78", hkClientDataSet));
    ASSERT_NE(good, nullptr) << "the other source still loads";
    EXPECT_EQ(good->RecordCount(), 6);
  }
  {
    TViewerReports engine;
    engine.ShowErrorDialog = false;
    engine.TempFolder = FromDiskPath(TempFolder());
    std::vector<AnsiString> shown;
    engine.OnReportError = [&](const AnsiString&, const AnsiString& m, const AnsiString&, bool) {
      shown.push_back(m);
    };
    EXPECT_FALSE(engine.LoadPackage(PackageTextOfArchive(archive)));
    EXPECT_NE(engine.LastFailure.find("Nums.xml: "), AnsiString::npos) << engine.LastFailure;
    EXPECT_EQ(engine.LastFailure.find(LoadLocaleStr(2082).substr(0, LoadLocaleStr(2082).find('\n'))), 0u)
        << engine.LastFailure;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Nums.xml: "), AnsiString::npos);
    fs::remove_all(DiskPath(engine.TempFolder));
  }
}

// A template that does not load, through the one host maker: the batch
// refuses the report (no host, the reason kept for its run), the viewer
// lists the host, whose report reads what it can.
TEST(SharedEngine, ADamagedTemplateIsRefusedByTheBatchAndListedByTheViewer) {
  TEngineStarted started;
  const std::string commands =
      CommandsRootStart("79", "localhost", 80, "") + CommandsNormalStart() +
      "<DataSourceSets></DataSourceSets><Reports><Report Name=\"Broken\" DisplayName=\"Broken\" Type=\"0\">"
      "<UseSources></UseSources></Report></Reports><Params></Params><Functions></Functions>" +
      CommandsRootEnd();
  for (const std::string& bytes : {std::string("\x15\x01 this is no template", 22), std::string()}) {
    TZipWriter zip;
    zip.Add("ReportCommands.xml", commands);
    zip.Add("Broken.lrf", bytes);
    const std::string archive = zip.Bytes();
    {
      batch::TBatchReports engine;
      engine.LoadPackage(archive);
      EXPECT_EQ(engine.ReportList.Count(), 0) << "a damaged template makes no host in the batch";
      const AnsiString folder = FromDiskPath(TempFolder()) + "/";
      engine.RunBatch(folder);
      ASSERT_EQ(engine.Result.Reports.size(), 1u);
      EXPECT_EQ(engine.Result.Reports[0].State, batch::TBatchOutcome::Failed);
      EXPECT_EQ(engine.Result.Reports[0].Reason.compare(0, 36, "the package's Broken.lrf does not lo"), 0)
          << engine.Result.Reports[0].Reason;
      fs::remove_all(DiskPath(folder));
    }
    {
      TViewerReports engine;
      engine.ShowErrorDialog = false;
      engine.TempFolder = FromDiskPath(TempFolder());
      engine.LoadPackage(PackageTextOfArchive(archive));
      EXPECT_EQ(engine.ReportList.Count(), 1) << "the viewer lists the host, empty template or damaged";
      fs::remove_all(DiskPath(engine.TempFolder));
    }
  }
}
