// The report host over the engine: a sample template over a data packet
// prepared and exported, the host's events, parameter values and project
// functions as reports and SQL call them, the automatic table report, the
// export dialog of the preview's save button, and the report list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrParser.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/TOstraSimpleWhere.h"
#include "output/TvrPrintTable.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TStringList.h"
#include "hosts/TOstraReportList.h"
#include "hosts/TPrintSettings.h"
#include "hosts/tests/SampleHost.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Exports the prepared report without a dialog and returns the file's raw bytes. The process id in
// the folder name keeps test programs running at the same time apart, while calls within one
// process share the folder and need different file names to keep their results.
AnsiString ExportText(TvrReport& report, const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / ("vessa-report-host-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  AnsiString file = (dir / name).string();
  TvrTextExport text;
  text.ShowDialog = false;
  EXPECT_TRUE(report.ExportTo(text, file));
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Trimming and dropping blank lines lets a test compare the printed values without depending on
// the column layout and spacing of the text export.
std::vector<AnsiString> Lines(const AnsiString& text) {
  TStringList list;
  list.SetText(text);
  std::vector<AnsiString> out;
  for (int i = 0; i < list.Count(); ++i)
    if (!Trim(list[i]).empty()) out.push_back(Trim(list[i]));
  return out;
}

}  // namespace

TEST(ReportHost, SampleTemplateOverAPacketPreparesAndExportsText) {
  TSampleRun run;
  TSampleHost& host = *run.Host;
  EXPECT_EQ(host.ReportType, kDesignedReport);
  EXPECT_EQ(host.BaseReport->Name(), "ReportOrderLines");
  // The handlers are installed before PrepareReport so that its events are caught. The checks ask
  // for at least one begin and one end, not for an exact number.
  int begins = 0, ends = 0;
  std::vector<int> seconds;
  host.OnHostBeginDoc = [&](uint8_t type) { begins += type == kDesignedReport; };
  host.OnHostEndDoc = [&](uint8_t) { ++ends; };
  host.OnHostProgress = [&](int, int second) { seconds.push_back(second); };
  host.LoadTemplateFile(SampleTemplate("order-lines.lrf"));
  ASSERT_TRUE(host.PrepareReport());
  EXPECT_TRUE(host.Prepared);
  EXPECT_GE(begins, 1);
  EXPECT_GE(ends, 1);
  ASSERT_FALSE(seconds.empty());
  // The second argument of the progress event stays 0 on each call here.
  for (int s : seconds) EXPECT_EQ(s, 0);
  const AnsiString text = ExportText(*host.BaseReport, "order-lines.txt");
  EXPECT_NE(text.find("Green tea"), AnsiString::npos);
  // The export holds cp936 bytes while this source is UTF-8, so the wanted text is converted
  // before the search.
  EXPECT_NE(text.find(Utf8ToCp936("龙井茶")), AnsiString::npos);
  EXPECT_NE(text.find("Page 1 of 1"), AnsiString::npos);

  // The prepared pages go to a file, and come back through a stream.
  const AnsiString saved = (std::filesystem::temp_directory_path() / "vessa-report-host-pages.lhp").string();
  host.SavePreparedFile(saved);
  // The second host is never prepared. Its pages can only come from the stream, so equal page
  // counts show that the saved file was read.
  TSampleHost again(run.Project.FindReportNode("OrderLines"), &run.Project);
  TFileStream in(saved, fmOpenRead);
  again.LoadPreparedFromStream(in);
  EXPECT_EQ(again.BaseReport->EMFPages->Count(), host.BaseReport->EMFPages->Count());
  // The stream is still open at this point; a POSIX system allows an open file's name to be
  // removed.
  std::filesystem::remove(saved.c_str());
}

TEST(ReportHost, ParametersAndProjectFunctionsFromAReport) {
  TSampleRun run;
  TSampleHost& host = *run.Host;
  // Inside a report the argument is an expression, so Echo(1+1) prints 2. NoResult prints 0, and
  // the parameter Region prints the project's value "north".
  TitleTemplate(*host.BaseReport, {"[Region]", "[Echo(1+1)]", "[NoResult(5)]", "[Echo('tea')]"});
  ASSERT_TRUE(host.PrepareReport());
  EXPECT_EQ(Lines(ExportText(*host.BaseReport, "values.txt")), (std::vector<AnsiString>{"north", "2", "0", "tea"}));

  // A value the handler gives stays; names that are no parameter are the engine's.
  std::vector<AnsiString> asked;
  // The handler overwrites whatever it is asked for and notes the name, which shows both that its
  // value wins over "north" and which names reach it.
  host.OnHostGetValue = [&](const AnsiString& name, Variant& value, uint8_t) {
    asked.push_back(name);
    value = Variant("east");
  };
  ASSERT_TRUE(host.PrepareReport());
  EXPECT_EQ(Lines(ExportText(*host.BaseReport, "values2.txt")).front(), "east");
  // One entry means that the handler was asked once for the parameter and not for Echo or
  // NoResult.
  EXPECT_EQ(asked, std::vector<AnsiString>{"Region"});
  Variant untouched(7);
  // The handler is still installed and would turn the value into "east". That 7 survives shows
  // that a name unknown as a parameter never gets to it.
  host.DoGetValue("NoSuchParam", untouched);
  EXPECT_EQ(untouched.AsInteger(), 7);
}

TEST(ReportHost, ProjectFunctionsFromSqlGetTheirArgumentsAsText) {
  TSampleRun run;
  TOstraxQueryBase q;
  q.AddDataSet(run.Lines, "Lines");
  // The quoted '1+1' has to arrive as three characters of text. The same Echo called from a report
  // with 1+1 gives 2, so the two ways of calling differ on purpose here.
  q.SQL = "SELECT Echo('1+1') AS a, NoResult('x') AS b, Echo(product) AS c FROM Lines WHERE id = 1";
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.Fields(0)->AsString(), "1+1");
  EXPECT_EQ(q.Fields(1)->AsString(), "0");
  EXPECT_EQ(q.Fields(2)->AsString(), "Green tea");
}

TEST(ReportHost, SqlHandsItsValuesToFunctionsAsTheyAreAndScriptsStillEvaluate) {
  TSampleRun run;
  // The lambda's parser is a temporary that lives until the end of this statement, long enough for
  // MergeFunctions to read it.
  run.Project.MergeFunctions(*[] {
    auto p = std::make_unique<TOstraXMLParser2>();
    p->SetXMLText("<OstraReports><Functions>" + FunctionXml("Twice", "Result := FunParam1 + FunParam1") +
                  FunctionXml("Up", "Result := UpperCase(FunParam1)") +
                  FunctionXml("Boom", "begin\r\nResult := FunParam1;\r\nFail(1)\r\nend") +
                  "</Functions></OstraReports>");
    return p;
  }());
  // Only "Fail" raises. It gives the script of Boom a way to break off after it has already
  // assigned its Result.
  run.Host->OnHostUserFunction = [](const AnsiString& name, const Variant&, const Variant&, const Variant&, Variant&,
                                    uint8_t) {
    if (SameText(name, "Fail")) throw Exception("the script failed");
  };
  // A report is current: its scripts reach the engine's functions and the host.
  run.Host->BaseReport->BindGlobalParser();
  // Each literal would change if it were evaluated again or quoted carelessly. SQL turns 'it''''s'
  // into it''s, and both remaining quotes must survive; '[Region]' must not become "north"; the
  // number 12.50 reaches the function as "12.5".
  struct Case {
    AnsiString sqlLiteral;  // as the SQL text writes it
    AnsiString value;       // what the function gets
  } cases[] = {
      {"'1+1'", "1+1"},
      {"'O''Brien'", "O'Brien"},
      {"'say \"hi\"'", "say \"hi\""},
      {"'it''''s'", "it''s"},
      {"'[Region]'", "[Region]"},
      {"' padded '", " padded "},
      {"'a' || char(13, 10) || 'b'", "a\r\nb"},
      {"'" + Utf8ToCp936("龙井") + "\x95\x32\x82\x36'", Utf8ToCp936("龙井") + "\x95\x32\x82\x36"},
      {"12.50", "12.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sqlLiteral);
    TOstraxQueryBase q;
    q.AddDataSet(run.Lines, "Lines");
    q.SQL = "SELECT Echo(" + c.sqlLiteral + ") AS a, Twice(" + c.sqlLiteral + ") AS b FROM Lines WHERE id = 1";
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), c.value);
    // The script's own expression adds the two texts it was handed.
    EXPECT_EQ(q.Fields(1)->AsString(), c.value + c.value);
  }
  // A function the script calls evaluates its argument: the text's value.
  TOstraxQueryBase up;
  up.AddDataSet(run.Lines, "Lines");
  // FunParam1 inside the script stands for the whole text, so UpperCase receives "tea + x" and the
  // plus sign is not taken as an operator.
  up.SQL = "SELECT Up('tea + x') AS a, Up(product) AS b FROM Lines WHERE id = 1";
  up.Open();
  EXPECT_EQ(up.Fields(0)->AsString(), "TEA + X");
  EXPECT_EQ(up.Fields(1)->AsString(), "GREEN TEA");

  // Afterwards the parser evaluates again, also after a function that raised.
  TvrParser& parser = *Engine().GlobalParser;
  EXPECT_EQ(parser.Calculate("1+1").AsInteger(), 2);
  TOstraxQueryBase boom;
  boom.AddDataSet(run.Lines, "Lines");
  boom.SQL = "SELECT Boom('x') AS a FROM Lines";
  EXPECT_ANY_THROW(boom.Open());
  // PassThrough must be off again even though Boom left by an exception. If it stayed on, the next
  // Calculate would not evaluate its text, which the last line checks with 2+3.
  EXPECT_FALSE(parser.PassThrough);
  EXPECT_EQ(parser.Calculate("2+3").AsInteger(), 5);
}

// Functions that assign report variables by name take no name from SQL: a
// value handed over is never run as a statement.
TEST(ReportHost, SqlValuesNeverBecomeStatements) {
  TSampleRun run;
  run.Host->BaseReport->BindGlobalParser();
  TvrVariables& vars = NameState().ScriptVariables;
  vars.SetVariable("Victim", Variant(AnsiString("kept")));
  // SWAP is handed the name of a variable, and the third argument of DATEDIFF holds an assignment
  // to it. Both queries have to raise, and "Victim" must still read "kept" after each.
  for (const char* sql : {"SELECT SWAP('Victim', '''hacked''') AS a FROM Lines WHERE id = 1",
                          "SELECT DATEDIFF('2026-01-01', '2026-02-01', 'Victim := 1; Victim') AS a FROM Lines"}) {
    SCOPED_TRACE(sql);
    TOstraxQueryBase q;
    q.AddDataSet(run.Lines, "Lines");
    q.SQL = sql;
    EXPECT_ANY_THROW(q.Open());
    EXPECT_EQ(vars.GetVariable("Victim").AsString(), "kept");
    EXPECT_FALSE(Engine().GlobalParser->PassThrough);
  }
  // The variable list is reached through NameState() and not through the sample run, so the entry
  // is taken out by hand.
  vars.Delete(vars.IndexOf("Victim"));
}

TEST(ReportHost, AFailingFunctionLeavesNoVariablesBehind) {
  TSampleRun run;
  TSampleHost& host = *run.Host;
  run.Project.MergeFunctions(*[] {
    auto p = std::make_unique<TOstraXMLParser2>();
    p->SetXMLText("<OstraReports><Functions>" + FunctionXml("Boom", "begin\r\nResult := FunParam1;\r\nFail(1)\r\nend") +
                  "</Functions></OstraReports>");
    return p;
  }());
  TOstraProFunctionLibrary& lib = *TOstraProFunctionLibrary::Instance();
  // The library lists the project's "Boom" as "BOOM", and the calls below use the upper-case form.
  EXPECT_GE(lib.List.IndexOf("BOOM"), 0);
  bool failed = false;
  host.OnHostUserFunction = [&](const AnsiString& name, const Variant&, const Variant&, const Variant&, Variant&,
                                uint8_t) {
    if (!SameText(name, "Fail")) return;
    // The flag shows that the script got as far as Fail. Without it, an exception raised earlier
    // would also satisfy EXPECT_THROW.
    failed = true;
    throw Exception("the script failed");
  };
  host.BaseReport->BindGlobalParser();
  Variant value;
  EXPECT_THROW(lib.OnFunction("BOOM", Variant("1+1"), Variant(), Variant(), value), Exception);
  EXPECT_TRUE(failed);
  const TvrVariables& vars = NameState().ScriptVariables;
  // The result and all three parameters are script variables during a call. After a failed call
  // none may remain, or a later expression could pick up old values.
  for (const char* name : {"Result", "FunParam1", "FunParam2", "FunParam3"}) EXPECT_EQ(vars.IndexOf(name), -1) << name;

  // While the host shows or designs, a function the project lacks goes to
  // the host's handler, and a function that ran reports its result.
  host.Busy = true;
  std::vector<AnsiString> results;
  host.OnHostFunctionResult = [&](const TXmlFunctionsInfo& info, const Variant& v, uint8_t) {
    results.push_back(info.Name + "=" + v.AsString());
  };
  std::vector<AnsiString> userCalls;
  host.OnHostUserFunction = [&](const AnsiString& name, const Variant&, const Variant&, const Variant&, Variant& v,
                                uint8_t) {
    userCalls.push_back(name);
    v = Variant("from host");
  };
  // The name is put into the library by hand with no project function behind it, so the call has
  // to fall through to the host's handler.
  lib.List.Add("GONE");
  ASSERT_TRUE(lib.OnFunction("ECHO", Variant("3"), Variant(), Variant(), value));
  // The result event carries the name as the project spells it, although the call said "ECHO". The
  // handler for "GONE" below gets the name as it was called.
  EXPECT_EQ(results, std::vector<AnsiString>{"Echo=3"});
  ASSERT_TRUE(lib.OnFunction("GONE", Variant("3"), Variant(), Variant(), value));
  EXPECT_EQ(userCalls, std::vector<AnsiString>{"GONE"});
  EXPECT_EQ(value.AsString(), "from host");
  // The library is a shared instance, so the added name is removed again before other tests use
  // it.
  lib.List.Delete(lib.List.IndexOf("GONE"));
  host.Busy = false;

  // Closing the project takes its functions out of the library and the
  // installed-functions list.
  run.Project.CloseProject();
  EXPECT_EQ(lib.List.IndexOf("ECHO"), -1);
  EXPECT_EQ(Registries().InstalledFunctions.Find("Echo"), nullptr);
}

// The inner block ends the first sample run before the one for "Prebuilt" starts.
TEST(ReportHost, AutomaticReportTakesTheRawDataSetOfItsFirstSource) {
  {
    TSampleRun run("LineTable");
    TSampleHost& host = *run.Host;
    EXPECT_EQ(host.ReportType, kAutomaticReport);
    EXPECT_EQ(host.AutoReport->Name(), "AutoReportLineTable");
    ASSERT_TRUE(host.PrepareReport());
    // The automatic report works on the sample's own data set object, not on a copy, and preparing
    // has opened it.
    EXPECT_EQ(host.AutoReport->DataSet, run.Lines);
    EXPECT_TRUE(run.Lines->Active());
    int begins = 0;
    host.OnHostBeginDoc = [&](uint8_t type) { begins += type == kAutomaticReport; };
    // BuildReport creates the content of the inner report, which is then prepared as a separate
    // step. The begin event must still arrive with the automatic type.
    host.AutoReport->BuildReport();
    ASSERT_TRUE(host.AutoReport->InnerReport().PrepareReport());
    EXPECT_GE(begins, 1);
    EXPECT_NE(ExportText(host.AutoReport->InnerReport(), "table.txt").find("Green tea"), AnsiString::npos);
    Variant untouched(3);
    host.DoGetValue("Region", untouched);  // an automatic report asks for no parameter
    EXPECT_EQ(untouched.AsInteger(), 3);

    // Another package's instance has no data set here: the error, and false.
    host.InstanceID = "1234567";
    std::vector<AnsiString> errors;
    run.Project.OnReportError = [&](const AnsiString& caption, const AnsiString& message, const AnsiString& detail,
                                    bool flag) {
      errors.push_back(caption + "|" + message + "|" + detail + (flag ? "|1" : "|0"));
    };
    EXPECT_FALSE(host.PrepareReport());
    // The empty detail text leaves two bars side by side, and the final 1 is the flag passed as
    // true.
    EXPECT_EQ(errors, std::vector<AnsiString>{LoadLocaleStr(2218) + "|" + LoadLocaleStr(2219) + "||1"});
  }
  TSampleRun prebuilt("Prebuilt");
  // This report type returns false and yet counts as prepared, so the return value alone does not
  // tell a failure from a report that needs no preparing.
  EXPECT_FALSE(prebuilt.Host->PrepareReport());
  EXPECT_TRUE(prebuilt.Host->Prepared);
}

TEST(ReportHost, QueryConditionsAreThoseWhoseUserControlIsInTheReport) {
  TSampleRun run;
  TSampleHost& host = *run.Host;
  host.LoadTemplateFile(SampleTemplate("order-lines.lrf"));
  // The template has no query conditions of its own, so what is found later comes from the objects
  // added here.
  EXPECT_FALSE(host.HasSimpleWhere());
  TvrPage& page = host.BaseReport->Pages[0];
  auto user = std::make_unique<TOstraUserControl>();
  user->Name = "UserControl1";
  page.AddObject(std::move(user));
  // Adds a condition linked to the named user control and returns its data. The page owns the
  // object from then on, and the returned address is taken through the page because the local
  // pointer has been moved away.
  auto put = [&](const char* name, const char* userControl) {
    auto where = std::make_unique<TOstraSimpleWhere>();
    where->Name = name;
    where->Data().SetUserControl(userControl);
    return &page.AddObject(std::move(where))->Data();
  };
  TOstraSimpleWhereClass* kept = put("SimpleWhere1", "UserControl1");
  put("SimpleWhere2", "UserControl9");  // names no object of the report
  put("SimpleWhere3", "");
  EXPECT_TRUE(host.HasSimpleWhere());
  std::vector<TComponent*> list;
  host.CollectSimpleWheres(list);
  // Only the first condition names an object that is on the page. A link to a missing control and
  // an empty link are both left out.
  EXPECT_EQ(list, std::vector<TComponent*>{kept});
}

TEST(ReportHost, PrinterParamCarriesTheReportsPrintSettings) {
  TSampleRun run;
  TSampleHost& host = *run.Host;
  host.BaseReport->PrinterName = "Office";
  host.BaseReport->PrintPageList = "1,3-4";
  host.BaseReport->PrintCopies = 2;
  host.BaseReport->PrintDriverCopies = false;
  host.BaseReport->PrintPageParity = 2;
  TPrinterParam param;
  host.GetPrinterParam(param);
  EXPECT_EQ(param.PrinterName, "Office");
  // The report was given a page list and no page type; the 2 comes out along with that list.
  EXPECT_EQ(param.PagesType, 2);
  EXPECT_EQ(param.PagesNumbers, "1,3-4");
  EXPECT_EQ(param.Copys, 2);
  // Collate follows PrintDriverCopies, and PrintPage below takes over the parity value unchanged.
  EXPECT_FALSE(param.Collate);
  EXPECT_EQ(param.PrintPage, 2);
}

TEST(ReportHost, ReportNamesMustBeComponentNames) {
  TSampleRun run;
  // The project accepts the node with this name. The error comes only when a host is constructed
  // for it, since the host uses the name in its report component's name, as with
  // "ReportOrderLines".
  TOstraXMLNode2* bad = run.Project.AddReportNode([] {
    TXmlReportInfo info;
    info.Name = "2 bad";
    info.Type = kDesignedReport;
    return info;
  }());
  EXPECT_THROW(TSampleHost(bad, &run.Project), EComponentError);
}

namespace {
// The export dialog as a test answers it: it records what it was given.
struct TRecordingExportForm : TFExportForm {
  static inline AnsiString Shown;
  static inline bool BrowseHidden = false;
  static inline TvrExportFilter* Answer = nullptr;
  bool Execute(TvrReport*, TvrExportFilter*& filter, AnsiString& fileName) override {
    // The proposed name is recorded before an answer overwrites it.
    Shown = fileName;
    BrowseHidden = !BrowseFolder;
    // No answer stands for a cancelled dialog: the filter and the file name are left as they came
    // in.
    if (!Answer) return false;
    filter = Answer;
    fileName = "/tmp/chosen.txt";
    return true;
  }
};
}  // namespace

TEST(ReportHost, SaveButtonAsksTheExportDialogAndLeavesTheExportToTheSubclass) {
  TSampleRun run;
  // The factory is shared by all previews, so the old one is kept and put back at the end of the
  // test.
  auto saved = PreviewFactories().CreateExportForm;
  PreviewFactories().CreateExportForm = [] { return std::make_unique<TRecordingExportForm>(); };
  TvrTextExport text;
  // A name starting with "Server_" is shown without that prefix and with folder browsing hidden,
  // while a full path is shown unchanged with browsing allowed. On cancel the caller gets the
  // original name back, so "Server_orders.pdf" keeps its prefix.
  struct Case {
    const char* proposed;
    TvrExportFilter* answer;
    const char* shown;
    bool hidden;
    const char* fileAfter;
    bool chosen;
  };
  const Case cases[] = {
      {"Server_orders.pdf", nullptr, "orders.pdf", true, "Server_orders.pdf", false},
      {"/home/u/orders.pdf", nullptr, "/home/u/orders.pdf", false, "/home/u/orders.pdf", false},
      {"Server_x.txt", &text, "x.txt", true, "/tmp/chosen.txt", true},
  };
  for (const Case& c : cases) {
    TRecordingExportForm::Answer = c.answer;
    bool canExport = true, showDialog = true;
    AnsiString file = c.proposed, options = "opt";
    // Starting from 99 shows that a cancel really writes a negative index and does not just leave
    // the variable alone.
    int index = 99;
    run.Host->BeforeExportPrepared("Orders", canExport, file, index, showDialog, options);
    // The flag is cleared even when a file was chosen, which keeps the caller from exporting by
    // itself.
    EXPECT_FALSE(canExport);
    EXPECT_EQ(TRecordingExportForm::Shown, c.shown);
    EXPECT_EQ(TRecordingExportForm::BrowseHidden, c.hidden);
    EXPECT_EQ(file, c.fileAfter);
    EXPECT_EQ(index >= 0, c.chosen) << c.proposed;
    if (c.chosen) {
      // The index is a position in the registered export filters and must lead back to the very
      // object the dialog chose.
      EXPECT_EQ(Registries().ExportFilters[static_cast<size_t>(index)].Filter, &text);
    }
    EXPECT_TRUE(showDialog);
    EXPECT_EQ(options, "opt");
  }
  // Not asked to export: no dialog at all.
  TRecordingExportForm::Shown = "none";
  bool canExport = false, showDialog = true;
  AnsiString file = "a", options;
  int index = 5;
  run.Host->BeforeExportPrepared("Orders", canExport, file, index, showDialog, options);
  EXPECT_EQ(TRecordingExportForm::Shown, "none");
  EXPECT_EQ(index, 5);
  PreviewFactories().CreateExportForm = saved;
}

namespace {
// Counts living hosts, so a test can see when the list has freed one it was given.
struct TCountedHost : TSampleHost {
  static inline int Alive = 0;
  TCountedHost(TOstraXMLNode2* node, TReportsBase* parent) : TSampleHost(node, parent) { ++Alive; }
  ~TCountedHost() override { --Alive; }
};
}  // namespace

TEST(ReportHost, ListFreesTheHostsItRefusesAndDeletes) {
  TSampleRun run;
  TOstraXMLNode2* node = run.Project.FindReportNode("OrderLines");
  {
    TOstraReportList list;
    list.Engine = &run.Project;
    auto first = std::make_unique<TCountedHost>(node, &run.Project);
    first->InstanceID = "1";
    EXPECT_TRUE(list.Add(std::move(first)));
    // The key is made of the report name in lower case and the instance id. This host would get
    // "orderlines1" a second time and is refused.
    auto same = std::make_unique<TCountedHost>(node, &run.Project);
    same->InstanceID = "1";
    EXPECT_FALSE(list.Add(std::move(same)));  // the key is taken: freed
    EXPECT_EQ(TCountedHost::Alive, 1);
    list.InsertKey = "NoSuchReport";
    auto orphan = std::make_unique<TCountedHost>(node, &run.Project);
    orphan->InstanceID = "2";
    EXPECT_FALSE(list.Add(std::move(orphan)));  // nothing to replace: freed
    EXPECT_EQ(TCountedHost::Alive, 1);
    // With InsertKey set, Add replaces an entry instead of appending one. The report name alone is
    // enough to find "orderlines1", in spite of its instance id.
    list.InsertKey = "orderlines";
    auto replacing = std::make_unique<TCountedHost>(node, &run.Project);
    replacing->InstanceID = "3";
    EXPECT_TRUE(list.Add(std::move(replacing)));
    // The replaced host has been freed and the new one lives, so both counts stay at 1 and the key
    // becomes "orderlines3".
    EXPECT_EQ(TCountedHost::Alive, 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.KeyAt(0), "orderlines3");
    EXPECT_EQ(list.InstanceIDAt(0), "3");
    // With one entry, index 1 is just past the end. Both it and -1 give an empty text instead of
    // an error.
    EXPECT_EQ(list.InstanceIDAt(1), "");
    EXPECT_EQ(list.InstanceIDAt(-1), "");
    EXPECT_NE(list.Find("ORDERLINES3"), nullptr);
  }
  EXPECT_EQ(TCountedHost::Alive, 0);
}

TEST(ReportHost, InstanceIdsAreSevenDigits) {
  std::set<AnsiString> seen;
  for (int i = 0; i < 2000; ++i) {
    const AnsiString id = NewInstanceID();
    ASSERT_EQ(id.size(), 7u);
    ASSERT_EQ(id.find_first_not_of("0123456789"), AnsiString::npos) << id;
    seen.insert(id);
  }
  // Seven digits allow ten million ids, so 2000 random ones may repeat now and then. The bound
  // accepts up to nine repeats, which avoids chance failures but still catches a generator that
  // gets stuck.
  EXPECT_GT(seen.size(), 1990u);  // ids made one after the other differ
}
