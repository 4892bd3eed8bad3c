// The main window's answers to the design libraries, through the real
// window, the design library's real bridge and connection list: what a
// report records while it is prepared, the data-set name check, the report
// file names, connecting a data source, a master/detail link over the
// sample database, the name check of the dialogs' name boxes, the tree
// path of a node and the removal of a data source from the reports.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include "designer-app/tests/MainWindowCase.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/tests/BuildTestSupport.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TField.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Drives the main window through the calls that the design libraries make on it, and checks the
// result in the project's XML elements, the data sets, the tree, the caption or the recorded error
// messages. Most tests first open a new project, then add parameters, reports, sources or
// connections with the helpers, and then call the window or the report bridge obtained from it.
// The bridge works on the report element last given to SetReportXmlData, so that call comes before
// a document is begun. Reports are read back from their elements, so the checks see what a save
// would write.
class HostServices : public MainWindowCase {
 protected:
  // A new project "demo" in the work folder, open in the window.
  TReportsBase& NewProject() {
    Window().CreateProject(Work(), "demo", "Demo");
    return Window().Project();
  }
  // Returns the project's own element, which the tests hand to the bridge and read again after it
  // has been changed.
  TOstraXMLNode2* AddReport(const char* name, uint8_t type, std::vector<AnsiString> params = {}) {
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = name;
    info.DisplayName = name;
    info.Type = type;
    for (const AnsiString& p : params) info.ReportParams.push_back({p});
    // The designer's element: every list written.
    TOstraXMLNode2* node = Window().Project().AddReportNode(info);
    UpdateReportNode(info, *node);
    return node;
  }
  void AddParam(const char* name, const char* value) {
    TXmlParamInfo info;
    InitParamInfo(info);
    info.Name = name;
    info.DisplayName = name;
    info.Type = 2;
    info.Value = Variant(AnsiString(value));
    Window().Project().AddParamNode(info);
  }
  // The caller gets a record of its own: a master link set on it later is passed to the window
  // directly and is not written to the project's element.
  TXmlDataSourceRecord AddSource(const char* name, uint8_t type, const char* connection) {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = name;
    rec.DisplayName = name;
    rec.Type = type;
    rec.UseDataBase = connection;
    Window().Project().AddDataSourceNode(rec);
    return rec;
  }
  static std::vector<AnsiString> Names(const TXmlReportInfo& info) {
    std::vector<AnsiString> out;
    for (const auto& p : info.ReportParams) out.push_back(p.Name);
    return out;
  }
  // Decodes the element afresh on each call, so a list changed by the bridge shows up in the next
  // read.
  static TXmlReportInfo Read(const TOstraXMLNode2* node) {
    TXmlReportInfo info;
    ReadReportNode(node, info);
    return info;
  }
};

const std::string kSampleDb = std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB;

}  // namespace

TEST_F(HostServices, PreparingADesignedReportTwiceRecordsEachParameterOnce) {
  NewProject();
  AddParam("p1", "north");
  AddParam("p2", "tea");
  AddParam("unused", "x");
  // The name "stale" is no project parameter and is not in the template, so it must be gone after
  // the first preparation.
  TOstraXMLNode2* node = AddReport("sales", kDesignedReport, {"stale"});
  TOstraReportBase* bridge = Window().GetReportHost();
  ASSERT_TRUE(bridge);
  bridge->SetReportXmlData(node);
  auto* host = dynamic_cast<TOstraReportImplBase*>(bridge);
  ASSERT_TRUE(host && host->BaseReport);
  // A real template, saved as the report's file and read back.
  TitleTemplate(*host->BaseReport, {"[p1]", "[p2]", "[p1] and [p2]", "[NotAParam]"});
  const AnsiString file = Window().GetReportFileName(node);
  bridge->SaveTemplateFile(file);
  bridge->ClearPages();
  bridge->LoadTemplateFile(file);
  // Cleared here so that the flag checked after the preparation can only come from the preparation
  // itself.
  Window().SetModified(false);

  ASSERT_TRUE(bridge->PrepareReport());
  EXPECT_EQ(Names(Read(node)), (std::vector<AnsiString>{"p1", "p2"}));
  EXPECT_TRUE(Window().GetModified());
  Window().SetModified(false);
  // The second run must rebuild the list rather than add to it, which would give p1, p2, p1, p2.
  // The project counts as modified again even though the names come out the same.
  ASSERT_TRUE(bridge->PrepareReport());
  EXPECT_EQ(Names(Read(node)), (std::vector<AnsiString>{"p1", "p2"}));
  EXPECT_TRUE(Window().GetModified());
  EXPECT_EQ(bridge->ReportXmlData, node);

  // The written project keeps the lists: saved and read back.
  ASSERT_TRUE(Window().WriteProjectHeader());
  // A separate parser reads the file from disk, so nothing held by the open project can stand in
  // for the saved lists.
  TOstraXMLParser2 saved;
  saved.LoadFromFile(Window().Project().CurrProjectName, true);
  const TOstraXMLNode2* reports = saved.FindNode(kXmlReports, false);
  ASSERT_TRUE(reports);
  EXPECT_EQ(Names(Read(reports->FindNode(kXmlReport, false))), (std::vector<AnsiString>{"p1", "p2"}));
}

TEST_F(HostServices, ProjectFunctionsAreRecordedOnceAndOnlyProjectOnes) {
  NewProject();
  TXmlFunctionsInfo fun;
  InitFunctionsInfo(fun);
  fun.Name = "Twice";
  fun.ResultType = 2;
  fun.FunMessage = EncodeBase64("Result := FunParam1 + FunParam1", 0);
  Window().Project().AddFunctionNode(fun);
  TOstraXMLNode2* node = AddReport("sales", kDesignedReport);
  TOstraReportBase* bridge = Window().GetReportHost();
  bridge->SetReportXmlData(node);
  bridge->DoBeginDoc();
  // Three results of one function stand for three calls in a report and must leave a single entry.
  for (int i = 0; i < 3; ++i) bridge->DoFunctionResult(fun, Variant(4));
  // Differs from the project's function in its name alone, so the name is what keeps it out of the
  // list.
  TXmlFunctionsInfo stranger = fun;
  stranger.Name = "NotInTheProject";
  bridge->DoFunctionResult(stranger, Variant(1));
  const TXmlReportInfo info = Read(node);
  ASSERT_EQ(info.ReportFunctions.size(), 1u);
  EXPECT_EQ(info.ReportFunctions[0].Name, "Twice");
  // The next document starts the lists afresh.
  bridge->DoBeginDoc();
  EXPECT_TRUE(Read(node).ReportFunctions.empty());
}

TEST_F(HostServices, AnAutomaticReportsListsAreLeftAlone) {
  NewProject();
  AddParam("p1", "north");
  TOstraXMLNode2* node = AddReport("table", kAutomaticReport, {"kept"});
  TOstraReportBase* bridge = Window().GetReportHost();
  bridge->SetReportXmlData(node);
  Window().SetModified(false);
  bridge->DoBeginDoc();
  Variant value;
  // The value is asked for through the bridge and then from the window directly, since neither way
  // may record it for an automatic report.
  bridge->DoGetValue("p1", value);
  Window().ReportGetValue("p1", value, kAutomaticReport);
  // For a designed report DoBeginDoc would have emptied the list; here the entry is still there
  // and p1 was not added.
  EXPECT_EQ(Names(Read(node)), std::vector<AnsiString>{"kept"});
  EXPECT_FALSE(Window().GetModified());
}

TEST_F(HostServices, DataSetNamesOfTheDataModuleMustNameADataSource) {
  NewProject();
  AddSource("orders", 2, "default");
  const AnsiString module = Window().Project().CustomerData->Name();
  // Before is the answer passed in and After the one expected back. The check can turn true into
  // false but not false into true, as the ORDERS row shows. Owner and hidden prefix are compared
  // without regard to case, an empty name passes, and names in another module are not judged.
  struct TCase {
    const char* Owner;
    const char* Name;
    bool Before, After;
  } cases[] = {
      {"CustomerData", "OstraHidden__Real_orders", true, false},
      {"customerDATA", "ostrahidden_anything", true, false},
      {"CustomerData", "orders", true, true},
      {"CustomerData", "ORDERS", false, false},  // left as it was
      {"CustomerData", "nosuchsource", true, false},
      {"CustomerData", "", true, true},
      {"SomeOtherModule", "nosuchsource", true, true},
  };
  // The table spells the module's name out, so a renamed module would make its rows test the wrong
  // branch; this stops the test first.
  ASSERT_EQ(module, "CustomerData");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Owner) + "." + c.Name);
    AnsiString name = c.Name;
    bool accept = c.Before;
    Window().CheckDataSetName(c.Owner, name, accept);
    EXPECT_EQ(accept, c.After);
    // The name is handed over as a variable, yet it must come back unchanged even when it is
    // refused.
    EXPECT_EQ(name, c.Name);
  }
}

TEST_F(HostServices, ReportFilesLieInTheProjectsReportsFolder) {
  TReportsBase& p = NewProject();
  EXPECT_EQ(p.CurrProjectName, Work() + "demo/demo.ldr");
  TOstraXMLNode2* node = AddReport("sales", kDesignedReport);
  EXPECT_EQ(Window().GetReportFileName(node), Work() + "demo/reports/sales.lrf");
  TXmlReportInfo info = Read(node);
  EXPECT_EQ(Window().GetReportInfoFileName(info), Work() + "demo/reports/sales.lrf");
  // Until the bridge has been given a report element there is no current report, and the name is
  // empty.
  EXPECT_EQ(Window().GetCurrReportFileName(), "");
  Window().GetReportHost()->SetReportXmlData(node);
  EXPECT_EQ(Window().GetCurrReportFileName(), Work() + "demo/reports/sales.lrf");
  // A name that would leave the folder is refused.
  info.Name = "../outside";
  EXPECT_THROW(Window().GetReportInfoFileName(info), EInOutError);
}

TEST_F(HostServices, ConnectingADataSource) {
  NewProject();
  AddConnection("sales", kSampleDb);
  AddConnection("broken", "Driver=NoSuchOdbcDriverHere;Database=/nowhere");
  // The order of the rows matters: "connects" opens the sales connection, and "already connected"
  // then finds it open. Types 2 and 3 succeed with a connection name that does not exist, so they
  // do not need one. SALES finds sales, so case is ignored.
  struct TCase {
    const char* Name;
    uint8_t Type;
    const char* Connection;
    bool Result;
    int ErrorCaption;  // 0: no error shown
  } cases[] = {
      {"no such connection", 0, "missing", false, kNoConnectionTitleText},
      {"procedure without connection", 1, "", false, kNoConnectionTitleText},
      {"custom structure", 2, "missing", true, 0},
      {"over other sources", 3, "missing", true, 0},
      {"connects", 0, "SALES", true, 0},
      {"already connected", 1, "sales", true, 0},
      {"driver refuses", 0, "broken", false, kDataSourceErrorText},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Errors gathers messages over the whole test, so it is emptied for each row to keep the count
    // below at one.
    Errors.clear();
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = "s";
    rec.Type = c.Type;
    rec.UseDataBase = c.Connection;
    EXPECT_EQ(Window().ConnectDataSource(rec), c.Result);
    if (c.ErrorCaption == 0) {
      EXPECT_TRUE(Errors.empty());
      continue;
    }
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Caption, LoadLocaleStr(c.ErrorCaption));
    if (c.ErrorCaption == kNoConnectionTitleText) EXPECT_EQ(Errors[0].Message, "\n" + LoadLocaleStr(kNoConnectionText));
    else EXPECT_EQ(Errors[0].Message.rfind(LoadLocaleStr(kErrorPrefixText) + "\n", 0), 0u) << Errors[0].Message;
  }
  // The refused connection in the last row must not have closed the one that was opened earlier.
  EXPECT_TRUE(List().FindDataBase(Variant(AnsiString("sales")))->Connected());
}

// Customers and their orders from the sample database, as the design
// library builds them: the raw query, the client data set named as the
// source over it, with its provider and data source.
TEST_F(HostServices, MasterDetailLinkWithADescendingFieldGivesTheMastersRowsInOrder) {
  NewProject();
  AddConnection("sales", kSampleDb);
  TOstraDataBase* connection = List().FindDataBase(Variant(AnsiString("sales")));
  ASSERT_TRUE(connection);
  TComponent* module = Window().Project().CustomerData;
  // Both data sets get the project's data module as owner and are found by name when linking: the
  // raw query under the hidden prefix plus the source name, the client data set under the source
  // name itself.
  auto sourceOver = [&](const char* name, const char* sql) {
    auto* raw = new TADOQuery(module);
    raw->SetName(AnsiString(kHiddenRealPrefix) + name);
    raw->SetConnection(connection);
    raw->SetSQL(sql);
    auto* data = new TOstraClientDataSet(module);
    data->SetDataSetName(name);
    data->Provider()->DataSet = raw;
    return data;
  };
  TOstraClientDataSet* customers = sourceOver("customers", "SELECT id, name FROM customers ORDER BY id");
  TOstraClientDataSet* orders = sourceOver("orders", "SELECT id, customer_id, order_date FROM orders");
  AddSource("customers", 0, "sales");
  TXmlDataSourceRecord detail = AddSource("orders", 0, "sales");
  // The parts are the master source, its key field, and the detail's fields with their directions.
  // The uneven spaces and the mixed case of DESC are deliberate input for the parser.
  detail.MastSource = {"customers", "id", "customer_id; order_date DESC;id desc"};

  Window().LinkMasterDataSource(detail);
  EXPECT_EQ(orders->MasterSource(), customers->DataSource());
  EXPECT_EQ(orders->MasterFields(), "id");
  EXPECT_EQ(orders->IndexName(), "orders_IndexDef");
  ASSERT_EQ(orders->IndexDefs().size(), 1u);
  // Fields lists all three names without their directions, and DescFields repeats those to be
  // sorted downwards: customer_id stays ascending, while order_date and id descend.
  EXPECT_EQ(orders->IndexDefs()[0].Fields, "customer_id;order_date;id");
  EXPECT_EQ(orders->IndexDefs()[0].DescFields, "order_date;id");

  customers->Open();
  orders->Open();
  // Going from 8 back to 3 makes the detail follow the master in both directions, not just forward
  // from the first row.
  for (int customer : {8, 3}) {
    SCOPED_TRACE(customer);
    customers->First();
    while (!customers->Eof() && customers->FieldByName("id")->AsInteger() != customer) customers->Next();
    ASSERT_FALSE(customers->Eof());
    std::vector<int> shown;
    for (orders->First(); !orders->Eof(); orders->Next()) shown.push_back(orders->FieldByName("id")->AsInteger());
    // The same rows straight from the database.
    TADOQuery expected(nullptr);
    expected.SetConnection(connection);
    expected.SetSQL("SELECT id FROM orders WHERE customer_id = " + std::to_string(customer) +
                    " ORDER BY order_date DESC, id DESC");
    expected.Open();
    std::vector<int> want;
    for (expected.First(); !expected.Eof(); expected.Next()) want.push_back(expected.Fields(0)->AsInteger());
    // With a single row any order would match, so the customer must have at least two orders.
    ASSERT_GT(want.size(), 1u);
    EXPECT_EQ(shown, want);
  }
  // Linking again keeps one index definition.
  orders->Close();
  Window().LinkMasterDataSource(detail);
  EXPECT_EQ(orders->IndexDefs().size(), 1u);
}

TEST_F(HostServices, MasterDetailLinkNeedsBothSides) {
  NewProject();
  TComponent* module = Window().Project().CustomerData;
  auto* orders = new TOstraClientDataSet(module);
  orders->SetDataSetName("orders");
  TXmlDataSourceRecord detail = AddSource("orders", 2, "default");
  // No master named; a master without an element; a master element without data set.
  for (const char* master : {"", "ghost", "customers"}) {
    SCOPED_TRACE(master);
    // The master's element is added only for the last round, so that "ghost" runs while the
    // project has no master element. No client data set is made for customers, and the link still
    // has to be left out.
    if (std::string(master) == "customers") AddSource("customers", 2, "default");
    detail.MastSource = {master, "id", "customer_id"};
    Window().LinkMasterDataSource(detail);
    EXPECT_EQ(orders->MasterSource(), nullptr);
    EXPECT_TRUE(orders->IndexDefs().empty());
  }
}

TEST_F(HostServices, NameBoxesRefuseWhatCannotBeAComponentName) {
  Window();
  // The plain pointer is kept to read the recorded questions, while InstallUiService takes over
  // the ownership. It may be used only until the previous service is put back.
  auto* ui = new TScriptedUiService;
  std::unique_ptr<TUiService> previous = InstallUiService(std::unique_ptr<TUiService>(ui));
  // Takes the focus before each check, so that focus on the edit box afterwards can only have been
  // set by CheckNameValid.
  QLineEdit other(&Window());
  QLineEdit edit(&Window());
  Window().show();
  // A name may be empty or start with an underscore. A leading digit, a space, a dot or a letter
  // outside ASCII is refused.
  struct TCase {
    const char* Text;
    bool Refused;
  } cases[] = {{"Sales2", false}, {"", false}, {"_x", false}, {"2sales", true}, {"a b", true},
               {"a.b", true},     {"销售", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    ui->Asked.clear();
    edit.setText(QString::fromUtf8(c.Text));
    other.setFocus();
    Window().CheckNameValid(&edit);
    ASSERT_EQ(ui->Asked.size(), c.Refused ? 1u : 0u);
    if (c.Refused) {
      EXPECT_EQ(ui->Asked[0].Text, LoadLocaleStr(kInvalidNameText));
      EXPECT_TRUE(ui->Asked[0].Flags & MB_ICONERROR);
    }
    // The focus goes back to the box only for a refused name; otherwise it stays where the user
    // moved it.
    EXPECT_EQ(Window().focusWidget() == &edit, c.Refused);
  }
  Window().hide();
  // Puts the earlier service back, so later tests do not run against the scripted one.
  InstallUiService(std::move(previous));
}

TEST_F(HostServices, TreePathRunsFromBelowTheSectionToTheNode) {
  QTreeWidget tree;
  // The code stored under kTreeNodeCodeRole is what marks a node as a section, so the path does
  // not depend on the section's caption.
  auto item = [](QTreeWidgetItem* parent, const char* text, int code) {
    auto* i = new QTreeWidgetItem(parent, QStringList(QString::fromUtf8(text)));
    i->setData(0, kTreeNodeCodeRole, code);
    return i;
  };
  auto* root = new QTreeWidgetItem(&tree, QStringList("Demo"));
  root->setData(0, kTreeNodeCodeRole, 1);
  QTreeWidgetItem* reports = item(root, "报表集合", 4);
  QTreeWidgetItem* a = item(reports, "A", 5);
  QTreeWidgetItem* b = item(a, "月报", 5);
  QTreeWidgetItem* sources = item(root, "数据源集合", 2);
  QTreeWidgetItem* s = item(sources, "S", 12);
  // For the node 月报 the path climbs over A and stops at the node with code 4, giving "A.月报". A
  // section node itself gives an empty path.
  struct TCase {
    QTreeWidgetItem* Node;
    uint8_t Section;
    const char* Path;
  } cases[] = {{reports, 4, ""}, {a, 4, "A"}, {b, 4, "A.月报"}, {sources, 2, ""}, {s, 2, "S"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    // Filled beforehand to show that the path is replaced, also when the result is empty.
    AnsiString path = "left over";
    Window().GetTreeNodePath(c.Node, c.Section, path);
    EXPECT_EQ(ToQString(path), QString::fromUtf8(c.Path));
  }
}

TEST_F(HostServices, RemovingADataSourceLeavesEveryReportWithoutIt) {
  NewProject();
  for (const char* name : {"one", "two"}) {
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = name;
    info.Type = kDesignedReport;
    // Orders and ORDERS both go, since case is ignored and every match is removed. The name
    // ordersx stays because whole names are compared, and the remaining entries keep their order.
    info.UseSources = {"Orders", "lines", "ORDERS", "ordersx"};
    Window().Project().AddReportNode(info);
  }
  Window().RemoveDataSourceFromReports("orders");
  for (const char* name : {"one", "two"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(Window().Project().FindReportNode(name)).UseSources, (std::vector<AnsiString>{"lines", "ordersx"}));
  }
}

TEST_F(HostServices, CaptionShowsTheTitleAndTheOpenProject) {
  const QString title = ToQString("[" + LoadLocaleStr(kProductTitleText) + "]");
  EXPECT_EQ(Window().windowTitle(), title);
  TReportsBase& p = NewProject();
  EXPECT_EQ(Window().windowTitle(), title + ToQString(p.CurrProjectName));
  // Closing the project must take its file name out of the caption and leave the title alone.
  Window().CloseProject();
  EXPECT_EQ(Window().windowTitle(), title);
}

// The designer's tool button "SQL语句编辑器" reaches the report data-source
// list dialog through the window; without a dialog it does nothing.
TEST_F(HostServices, SqlToolButtonOpensTheReportDataSourceList) {
  Window();
  // Stays empty if no registered tool has the caption, and the assertion after the loop then stops
  // the test before the call.
  TNotifyEvent click;
  for (const TvrDesignerToolInfo& t : Registries().DesignerTools)
    if (t.Caption == LoadLocaleStr(2181)) click = t.OnClick;
  ASSERT_TRUE(click);
  // The main window gives the report data-source list (shown by the main
  // window's tests); without a dialog the button does nothing.
  EXPECT_TRUE(Window().ShowSelectDesSource);
  // With no dialog set, the click must return quietly instead of calling an empty function.
  Window().ShowSelectDesSource = nullptr;
  click(nullptr);
  int shown = 0;
  Window().ShowSelectDesSource = [&](TReportsForm& form) {
    // The dialog must be given this very window, as it works on the window's project.
    EXPECT_EQ(&form, &Window());
    ++shown;
  };
  click(nullptr);
  EXPECT_EQ(shown, 1);
}

TEST_F(HostServices, FieldNamesOfADataSourceComeSortedFromItsDataSet) {
  NewProject();
  AddConnection("sales", kSampleDb);
  auto* raw = new TADOQuery(Window().Project().CustomerData);
  raw->SetName(AnsiString(kHiddenRealPrefix) + "customers");
  raw->SetConnection(List().FindDataBase(Variant(AnsiString("sales"))));
  // The columns are selected out of alphabetical order, so the sorted result can't come from the
  // query by chance.
  raw->SetSQL("SELECT name, id, city FROM customers");
  TXmlDataSourceRecord rec = AddSource("customers", 0, "sales");
  TStringList names;
  // An entry from earlier use must vanish: the list is replaced by the three field names, and
  // later emptied when there is no client data set.
  names.Add("left over");
  Window().GetDataSourceFieldNames(names, rec, hkRawDataSet);  // opened when closed
  EXPECT_TRUE(raw->Active());
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0], "city");
  EXPECT_EQ(names[1], "id");
  EXPECT_EQ(names[2], "name");
  Window().GetDataSourceFieldNames(names, rec, hkClientDataSet);  // no client data set
  EXPECT_EQ(names.Count(), 0);
}

// Dropping the report data leaves the SQL builder holding data sets that
// are gone: whatever value the busy mark is given, the builder is to open
// its data source again on the next edit.
TEST_F(HostServices, TheBusyMarkAndAResetOfTheReportDataMakeTheBuilderReload) {
  Window();
  TOstraSQLBuilderFormBase* builder = Globals->SqlBuilderForm;
  ASSERT_NE(builder, nullptr);
  for (const bool value : {true, false}) {
    // Lowered before each call, so that both true and false have to raise it by themselves.
    builder->NeedsReload = false;
    Window().SetSqlDesignerBusy(value);
    EXPECT_TRUE(builder->NeedsReload) << value;
  }
  builder->NeedsReload = false;
  Window().ResetReportData();
  EXPECT_TRUE(builder->NeedsReload);
}
