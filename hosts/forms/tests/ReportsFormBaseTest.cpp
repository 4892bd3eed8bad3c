// The base of the designer's main window, answered by a test window the way
// the designer program will answer it: a real report host over the engine
// raises its events into the window while a report is prepared, the
// libraries' calls reach the window through the document, and opening
// refuses projects of a later version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <QtWidgets/QApplication>

#include "engine/EngineStart.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "foundation/TVessaPluginManager.h"
#include "foundation/TfProgressForm.h"
#include "hosts/forms/TReportsFormBase.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
using vr::testing::TitleTemplate;
namespace fs = std::filesystem;

namespace {

// The design library's bridge: the working host over the engine.
class TTestBridge : public TOstraReportImplBase {
 public:
  using TOstraReportImplBase::TOstraReportImplBase;
  // The bridge opens no data: the Sales report that MakeProject builds names no data source, so a
  // null result is enough here.
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord&) override { return nullptr; }
  void CreateReportDataSets(TOstraXMLNode2*) override {}
  // Writes into the window's own list, so freeing the data sets shows up in order between the
  // window's calls. Calls has to be set first, which CreateReportHost does right after
  // constructing the bridge.
  void FreeDataSets() override { Calls->push_back("FreeDataSets"); }
  // Not owned. It points at a member of the window's base class, which is destroyed after
  // TestBridge, so the list outlives the bridge.
  std::vector<std::string>* Calls = nullptr;
};

// Names are compared with SameText, which ignores case: "region" counts as listed once "Region"
// is.
bool Lists(const std::vector<TXmlReportParams>& list, const AnsiString& name) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return SameText(e.Name, name); });
}
bool Lists(const std::vector<TXmlFunctions>& list, const AnsiString& name) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return SameText(e.Name, name); });
}

// The tests' main window, with the designer program's answers to the
// report host's events as their contracts tell them, its own report host,
// and a record of the calls.
class TTestDesigner : public vr::testing::TTestMainWindow {
 public:
  // Owns the host. The window's base and the tests only borrow the pointer, so it stays valid
  // until FreeReportHost resets it.
  std::unique_ptr<TTestBridge> TestBridge;
  bool GiveHost = true;

  // The release has to happen in this destructor. Once it has finished, virtual calls resolve to
  // TTestMainWindow, whose FreeReportHost does nothing, and TestBridge is already gone.
  ~TTestDesigner() override { ReleaseReportHost(); }

  // Notes which project parameters the report uses and leaves the value untouched. Every name
  // asked for is recorded in Calls, but only a name with a parameter node in the project goes on
  // to the report's list.
  void ReportGetValue(const AnsiString& name, Variant&, uint8_t) override {
    Calls.push_back("ReportGetValue " + name);
    TOstraReportBase* host = GetReportHost();
    if (!Project().FindParamNode(name) || !host->ReportXmlData) return;
    TXmlReportInfo info = host->ReportXmlInfo();
    // A parameter asked for a second time leaves the element alone, so a report showing Region
    // twice still lists it once.
    if (Lists(info.ReportParams, name)) return;
    info.ReportParams.push_back({name});
    RewriteReport(info);
  }
  // Empties both use lists before the report is prepared, so that the value and function events
  // refill them with this run's names only. Automatic reports, and a host with no report element,
  // keep what they have.
  void ReportBeginDoc(uint8_t reportType) override {
    Calls.push_back("ReportBeginDoc");
    TOstraReportBase* host = GetReportHost();
    if (reportType == kAutomaticReport || !host->ReportXmlData) return;
    TXmlReportInfo info = host->ReportXmlInfo();
    info.ReportParams.clear();
    info.ReportFunctions.clear();
    RewriteReport(info);
  }
  void ReportEndDoc(uint8_t) override { Calls.push_back("ReportEndDoc"); }
  void ReportUserFunction(const AnsiString& name, const Variant&, const Variant&, const Variant&, Variant&,
                        uint8_t) override {
    Calls.push_back("ReportUserFunction " + name);
  }
  // Same bookkeeping as for parameters, for project functions. It needs a host bound to a report
  // element, because RewriteReport writes straight into that element.
  void ReportProjectFunction(const TXmlFunctionsInfo& f, const Variant&, uint8_t) override {
    Calls.push_back("ReportProjectFunction " + f.Name);
    TXmlReportInfo info = GetReportHost()->ReportXmlInfo();
    if (Lists(info.ReportFunctions, f.Name)) return;
    info.ReportFunctions.push_back({f.Name});
    RewriteReport(info);
  }
  // The call is recorded before GiveHost is looked at, so a refused request also appears in Calls.
  // The caller gets a plain pointer and ownership stays with TestBridge.
  TOstraReportBase* CreateReportHost() override {
    Calls.push_back("CreateReportHost");
    if (!GiveHost) return nullptr;
    TestBridge = std::make_unique<TTestBridge>(&Project());
    TestBridge->Calls = &Calls;
    return TestBridge.get();
  }
  void FreeReportHost() override {
    Calls.push_back("FreeReportHost");
    TestBridge.reset();
  }
  void SetSqlDesignerBusy(bool busy) override { Calls.push_back(busy ? "Busy" : "NotBusy"); }
  void EditSqlParamValues(const AnsiString& sql) override { Calls.push_back("EditSqlParamValues " + sql); }

 private:
  // Writes the changed record back into the report's existing element, then hands that element to
  // the host again, since the handlers read the lists through the host's ReportXmlInfo. The
  // element must not be null.
  void RewriteReport(const TXmlReportInfo& info) {
    TOstraReportBase* host = GetReportHost();
    UpdateReportNode(info, *host->ReportXmlData);
    host->SetReportXmlData(host->ReportXmlData);
    SetModified(true);
  }
};

class ReportsFormBase : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite. The application object comes first because Qt
  // needs it before any widget is constructed.
  static void SetUpTestSuite() {
    vr::testing::EnsureTestApplication("forms");
    InstallObjectKinds();
    StartEngine();
  }
  void SetUp() override {
    RegisterProjectFunctionLibrary();  // in the test's own engine context
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the path, which is why TearDown removes the folder.
    folder = fs::temp_directory_path() / ("vessa-designer-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // A project with a parameter, a function and a report that uses neither yet.
  void MakeProject(TTestDesigner& window) {
    // Creates the project files and opens them, so the document exists before nodes are added to
    // it.
    window.CreateProject(folder.string(), "Demo", "Demo");
    TXmlParamInfo region;
    region.Name = "Region";
    region.Type = kParamTypeString;
    region.Value = Variant(AnsiString("north"));
    window.Project().AddParamNode(region);
    TXmlFunctionsInfo echo;
    echo.Name = "Echo";
    // The function's text is stored in Base64. This one returns its first argument, so Echo('tea')
    // yields tea.
    echo.FunMessage = EncodeBase64("Result := FunParam1");
    echo.ResultType = 2;
    window.Project().AddFunctionNode(echo);
    TXmlReportInfo sales;
    sales.Name = "Sales";
    sales.Type = kDesignedReport;
    // Stale is no parameter of the project. It is there to be dropped: only the clearing in
    // ReportBeginDoc can take it off the list.
    sales.ReportParams = {{"Stale"}};
    window.Project().AddReportNode(sales);
    // The added nodes live in memory until this write; closing the project without it would lose
    // them.
    ASSERT_TRUE(window.WriteProjectHeader());
    // Opened again, so that the host has the functions.
    window.Project().CloseProject();
    window.Project().OpenProject();
  }

  fs::path folder;
};

}  // namespace

TEST_F(ReportsFormBase, TypeNamesProgressWindowAndPluginCommandComeWithTheWindow) {
  TTestDesigner window;
  EXPECT_EQ(window.ParamTypeNames().Count(), 2);
  // The lists hold CP936 text while the literals here are UTF-8, so each expected name is
  // converted before it is compared.
  EXPECT_EQ(window.ParamTypeNames()[1], Utf8ToCp936("任意类型"));
  EXPECT_EQ(window.ValueTypeNames().Count(), 4);
  EXPECT_EQ(window.ValueTypeNames()[3], Utf8ToCp936("日期类型"));
  EXPECT_EQ(window.DataSourceKindNames().Count(), 4);
  EXPECT_EQ(window.DataSourceKindNames()[3], Utf8ToCp936("其他已经存在的数据源"));
  EXPECT_EQ(window.ReportStyleNames().Count(), 2);
  EXPECT_EQ(window.ReportStyleNames()[1], Utf8ToCp936("自动列报表样式"));
  EXPECT_EQ(window.Project().ProgressForm, &window.ProgressForm());
  EXPECT_FALSE(window.GetModified());
  EXPECT_EQ(window.ReportCount(), 0);
  EXPECT_EQ(window.GetReportHost(), nullptr);
}

TEST_F(ReportsFormBase, TheHostsEventsReachTheWindowWhileAReportIsPrepared) {
  TTestDesigner window;
  // The host is bound before MakeProject runs, because the reopening at the end of MakeProject is
  // what gives it the functions.
  window.InitReportHost();
  ASSERT_NE(window.TestBridge, nullptr);
  TTestBridge& host = *window.TestBridge;
  EXPECT_EQ(host.OstraParent, &window.Project());
  EXPECT_EQ(window.GetReportHost(), &host);
  MakeProject(window);
  TOstraProFunctionLibrary::Instance()->Project = &window.Project();

  // Looked up only after MakeProject, since its closing and reopening replaces the project's
  // elements.
  host.SetReportXmlData(window.Project().FindReportNode("Sales"));
  // One project parameter, one project function and one name the project doesn't know. The last
  // must add nothing, so each list should end with exactly one entry.
  TitleTemplate(*host.BaseReport, {"[Region]", "[Echo('tea')]", "[NoSuchThing]"});
  // Drops the calls made during setup, such as CreateReportHost, so that front() below is the
  // first call of the preparation itself.
  window.Calls.clear();
  // Busy as while the report is shown: project functions report their results.
  host.Busy = true;
  ASSERT_TRUE(host.PrepareReport());
  // The report's element now lists what preparing it used, and no more.
  TXmlReportInfo info;
  ReadReportNode(window.Project().FindReportNode("Sales"), info);
  // The list began as Stale, was emptied by ReportBeginDoc and then gained Region: one entry, not
  // two.
  ASSERT_EQ(info.ReportParamCount(), 1);
  EXPECT_EQ(info.ReportParams[0].Name, "Region");
  ASSERT_EQ(info.ReportFunctionCount(), 1);
  EXPECT_EQ(info.ReportFunctions[0].Name, "Echo");
  EXPECT_TRUE(window.GetModified());
  ASSERT_FALSE(window.Calls.empty());
  EXPECT_EQ(window.Calls.front(), "ReportBeginDoc");
  EXPECT_EQ(window.Calls.back(), "ReportEndDoc");
  EXPECT_NE(std::find(window.Calls.begin(), window.Calls.end(), "ReportGetValue Region"), window.Calls.end());
  EXPECT_NE(std::find(window.Calls.begin(), window.Calls.end(), "ReportProjectFunction Echo"), window.Calls.end());

  // Preparing again collects afresh: nothing is listed twice.
  ASSERT_TRUE(host.PrepareReport());
  ReadReportNode(window.Project().FindReportNode("Sales"), info);
  EXPECT_EQ(info.ReportParamCount(), 1);
  EXPECT_EQ(info.ReportFunctionCount(), 1);

  // Saved and opened again, the uses are in the file.
  ASSERT_TRUE(window.WriteProjectHeader());
  window.Project().CloseProject();
  // Closing the document also unbinds the host from the report element, which would otherwise
  // point into a closed project.
  EXPECT_EQ(host.ReportXmlData, nullptr);
  window.Project().OpenProject();
  ReadReportNode(window.Project().FindReportNode("Sales"), info);
  EXPECT_EQ(info.ReportParams[0].Name, "Region");
  window.Project().CloseProject();
  // The library is reached outside this window, so its pointer is cleared before the window and
  // its project are destroyed.
  TOstraProFunctionLibrary::Instance()->Project = nullptr;
}

TEST_F(ReportsFormBase, TheLibrariesCallsReachTheWindowThroughTheDocument) {
  TTestDesigner window;
  window.InitReportHost();
  MakeProject(window);
  TReportsBase& project = window.Project();
  // The current report file name is derived from the element bound here; with none bound, the
  // window answers an empty name.
  window.TestBridge->SetReportXmlData(project.FindReportNode("Sales"));

  EXPECT_EQ(window.CurrReportFileName(), (folder / "Demo" / "reports" / "Sales.lrf").string());
  EXPECT_EQ(project.GetCurrReportFileName(), window.CurrReportFileName());
  window.Calls.clear();
  project.EditSqlParamValues("SELECT :a");
  project.ResetReportData();
  // The document passes both calls to the window. Resetting frees the data sets between the two
  // busy marks, so the order matters as much as the entries.
  EXPECT_EQ(window.Calls,
            (std::vector<std::string>{"EditSqlParamValues SELECT :a", "Busy", "FreeDataSets", "NotBusy"}));

  // Errors go to the document's report event (no dialog in this test).
  project.ShowErrorDialog = false;
  std::vector<AnsiString> reported;
  project.OnReportError = [&](const AnsiString& caption, const AnsiString& message, const AnsiString& detail, bool) {
    reported = {caption, message, detail};
  };
  window.ShowReportError(LoadLocaleStr(kNoConnectionTitleText), LoadLocaleStr(kNoConnectionText), "d", false);
  // Loading the expected texts by number ties the two named constants to texts 2249 and 2252.
  EXPECT_EQ(reported, (std::vector<AnsiString>{LoadLocaleStr(2249), LoadLocaleStr(2252), "d"}));
}

TEST_F(ReportsFormBase, ANewerProjectIsRefusedAndOlderOnesOpen) {
  struct Case {
    const char* version;
    bool refused;
  };
  // The cases 36 and 37 stand on either side of the limit. 300 checks that versions compare as
  // numbers: as text, "300" sorts before "36" and would be let through.
  for (const Case& c : {Case{"37", true}, Case{"300", true}, Case{"36", false}, Case{"21", false}}) {
    SCOPED_TRACE(c.version);
    const AnsiString file = (folder / "p.ldr").string();
    // The file is written by hand rather than through the project, so that it can carry whichever
    // version the case needs.
    WriteFileBytes(file, TOstraXMLParser2::EncodeText(std::string("<OstraReports Ostraversion=\"") + c.version +
                                                           "\"><Reports><Report Name=\"r\" Type=\"0\"/></Reports>"
                                                           "</OstraReports>",
                                                       true));
    TTestDesigner window;
    window.Project().CurrProjectName = file;
    if (c.refused) {
      try {
        window.Project().OpenProject();
        // Reached only when nothing was thrown. It marks the test failed but doesn't stop it, so
        // the checks below still run.
        ADD_FAILURE() << "opened";
      } catch (const Exception& e) {
        EXPECT_EQ(AnsiString(e.Message()), LoadLocaleStr(kNewerProjectText));
      }
      // A refusal must leave nothing half open: no parser and no reports.
      EXPECT_EQ(window.Project().XmlParser, nullptr);
      EXPECT_EQ(window.ReportCount(), 0);
    } else {
      window.OpenProject();
      EXPECT_EQ(window.ReportCount(), 1);
    }
  }
}

TEST_F(ReportsFormBase, AWindowWithoutAHostBindsNothingAndDestroysCleanly) {
  std::vector<std::string> calls;
  {
    TTestDesigner window;
    // Set before InitReportHost, which asks CreateReportHost for the host and so reads the flag.
    window.GiveHost = false;
    window.InitReportHost();
    EXPECT_EQ(window.GetReportHost(), nullptr);
    window.ResetReportData();  // no host: only the busy marks
    // Copied while the window is alive, because its list dies with it and the destructor may still
    // add calls.
    calls = window.Calls;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateReportHost", "Busy", "NotBusy"}));

  // Declared outside the block so that the probe can still write to it while the window is being
  // destroyed.
  bool freed = false;
  {
    TTestDesigner window;
    window.InitReportHost();
    // A component owned by the bridge. An owner frees its components when it is destroyed, so the
    // flag turns true only if the bridge itself was deleted.
    struct Probe : TComponent {
      Probe(TComponent* owner, bool* flag) : TComponent(owner), Flag(flag) {}
      ~Probe() override { *Flag = true; }
      bool* Flag;
    };
    // The host dies with FreeReportHost, when the window goes.
    new Probe(window.TestBridge.get(), &freed);
  }
  EXPECT_TRUE(freed);
}

TEST(DesignerGlobals, SettingsPluginsAndToolsOfTheGlobalsObject) {
  TVessaFormBaseVarGlobals globals;
  EXPECT_EQ(globals.DesignerOptions, nullptr);
  EXPECT_EQ(globals.SqlBuilderForm, nullptr);
  EXPECT_EQ(globals.DataBaseToolsObject(), nullptr);
  EXPECT_FALSE(globals.PluginManager().HasCommand("Vessa_OpenProject"));
  TDesignerBaseGlobals options;
  EXPECT_TRUE(options.LinkDataBase);
  EXPECT_TRUE(options.SQL_Use_AS);
  EXPECT_EQ(options.DataSourceList.Width[2], -1);
  // The options, like the tools below, are local objects lent to the globals by pointer; the
  // globals must not delete them.
  globals.DesignerOptions = &options;

  struct Tools : TOstraDataBaseTools {
    void GetTableNames(TStringList& list) override { list.Add("orders"); }
    void GetFieldNames(const AnsiString& table, TStringList& list) override { list.Add(table + ".id"); }
  } tools;
  globals.DataBaseTools = &tools;
  TStringList names;
  globals.DataBaseToolsObject()->GetTableNames(names);
  // GetFieldNames adds to the list without clearing it, so names holds "orders" and then
  // "orders.id".
  globals.DataBaseToolsObject()->GetFieldNames("orders", names);
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(names[1], "orders.id");
  // Loading and saving have no expectation of their own; an exception from either would fail the
  // test.
  globals.LoadGlobals();
  globals.SaveGlobals();
}
