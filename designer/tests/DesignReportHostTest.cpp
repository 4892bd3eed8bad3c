// The design-time report host over the real data layer: the data sets of
// the project's data sources built in CustomerData over the connection
// list's SQLite connection (and a PostgreSQL procedure when a server is
// given), the parameter prompts and expansion, errors as the main window is
// asked to show them, FreeDataSets, the report's variables and the
// questions about the current report.
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <filesystem>
#include <fstream>
#include <functional>

#include "designer/host/DesignHostTexts.h"
#include "designer/host/TOstraFormXQuery.h"
#include "designer/host/TOstraQuery.h"
#include "designer/host/TOstraStoredProc.h"
#include "designer/host/TfViewData.h"
#include "designer/page/TvrDesigner.h"
#include "designer/tests/DesignHostTestSupport.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "platform/graphics/TBitmap.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrHostControl.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "output/forms/TQtPreviewForm.h"
#include "hosts/Ostra_CommUtil.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Streams.h"

using namespace vr;
using namespace vr::testing;

namespace {

const AnsiString kCategory = " \xB1\xA8\xB1\xED\xCF\xEE\xC4\xBF\xB2\xCE\xCA\xFD";  // " 报表项目参数"

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DesignHostTest, EachDataSourceGetsItsFiveComponentsChainedFromTheRawDataSet) {
  const TXmlDataSourceRecord rec = AddSource("Orders", dstSql, "select id, item from orders order by id");
  TDataSet* client = bridge->CreateSourceDataSet(rec, true);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->Name(), "Orders");
  EXPECT_TRUE(client->Active());
  // Every row, the Chinese text of the first whole.
  EXPECT_EQ(Column(*client, 1), (std::vector<std::string>{Utf8ToCp936("茶叶"), "rice", "salt", "ink"}));
  auto* raw = dynamic_cast<TOstraQuery*>(Component("OstraHidden__Real_Orders"));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->SourceName, "Orders");
  EXPECT_EQ(raw->Connection(), list->FindDataBase(Variant(AnsiString("default"))));
  auto* provider = dynamic_cast<TDataSetProvider*>(Component("OstraHidden__Provider_Orders"));
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->DataSet, raw);
  auto* source = dynamic_cast<TDataSource*>(Component("OstraHidden__DataSource_Orders"));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->DataSet(), client);
  auto* adapter = dynamic_cast<TOstrafrDBDataSet*>(Component("vessa_Orders"));
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->DataSet(), client);
  EXPECT_FALSE(adapter->CloseDataSource);
  EXPECT_EQ(window->Links, 1);
  EXPECT_TRUE(errors.empty());
}

// The designer's options: the rows fetched while designing and whether
// decimal columns stay decimal.
TEST_F(DesignHostTest, TheDesignersOptionsLimitTheRowsFetched) {
  TVessaFormBaseVarGlobals globals;
  TDesignerBaseGlobals options;
  options.SQL_Data_MaxLine = 2;
  options.SQL_CanUseBCD = false;
  globals.DesignerOptions = &options;
  bridge->Globals = &globals;
  TDataSet* client = bridge->CreateSourceDataSet(AddSource("orders", dstSql, "select id from orders order by id"), true);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(Column(*client, 0), (std::vector<std::string>{"1", "2"}));
  auto* query = dynamic_cast<TOstraQuery*>(Component("OstraHidden__Real_orders"));
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->MaxRecords, 2);
  EXPECT_FALSE(query->EnableBCD);
  bridge->FreeDataSets();
  bridge->Globals = nullptr;
}

// The cases the host must get right, one row each, on one project.
TEST_F(DesignHostTest, EdgeCases) {
  AddParam("Region", kParamTypeString, "north");
  AddParam("Limit", kParamTypeAny, "25");
  AddSource("orders", dstSql, "select id, region, amount from orders order by id");
  AddSource("a", dstSql, "select region, amount from orders");
  AddSource("b", dstSql, "select region, manager from regions");
  AddSource("ab", dstOverSources,
            "select a.region, sum(a.amount) as total, b.manager from a join b on a.region = b.region "
            "group by a.region, b.manager order by a.region",
            "a,,b");
  AddSource("big", dstOverSources, "select manager from ab where total > 30", "ab");
  AddSource("x", dstOverSources, "select * from y", "y");
  AddSource("y", dstOverSources, "select * from x", "orders, x");
  AddSource("self", dstOverSources, "select * from self", "self");
  AddSource("byregion", dstSql, "select id from orders where region = :Region order by id");
  AddSource("byat", dstOverSources, "select id from orders where region = @Region and amount < @Limit", "orders");
  AddSource("vars", dstSql, "select @@ROWCOUNT, @total from orders");
  AddSource("own", dstSql, "select id from orders where id = :own");

  auto open = [&](const char* name) { return bridge->CreateSourceDataSet(Source(name), true); };
  auto raw = [&](const char* name) { return dynamic_cast<TDataSet*>(Component(std::string("OstraHidden__Real_") + name)); };

  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a data set that exists is given back as it is, closed even when asked to open",
       [&] {
         TDataSet* first = bridge->CreateSourceDataSet(Source("orders"), false);
         ASSERT_NE(first, nullptr);
         EXPECT_FALSE(first->Active());
         EXPECT_EQ(open("orders"), first);
         EXPECT_FALSE(first->Active());
         // Found by its name in any letter case.
         EXPECT_EQ(bridge->CreateSourceDataSet(Source("ORDERS"), true), first);
         EXPECT_EQ(window->Links, 1);
       }},
      {"the members of \"a,,b\" are built and opened, the empty piece dropped, under their names",
       [&] {
         TDataSet* ab = open("ab");
         ASSERT_NE(ab, nullptr);
         ASSERT_TRUE(ab->Active());
         EXPECT_EQ(Column(*ab, 0), (std::vector<std::string>{"north", "south"}));
         EXPECT_EQ(Column(*ab, 1), (std::vector<std::string>{"50.5", "20"}));
         EXPECT_EQ(Column(*ab, 2), (std::vector<std::string>{"Ann", "Bo"}));
         ASSERT_TRUE(raw("a") && raw("b"));
         EXPECT_TRUE(raw("a")->Active());
         EXPECT_TRUE(raw("b")->Active());
         EXPECT_EQ(dynamic_cast<TOstraFormXQuery*>(raw("ab"))->DataSetCount(), 2);
       }},
      {"a member that is itself over other sources is built before the outer query",
       [&] {
         TDataSet* big = open("big");
         ASSERT_NE(big, nullptr);
         EXPECT_EQ(Column(*big, 0), (std::vector<std::string>{"Ann"}));
         EXPECT_NE(Component("ab"), nullptr);
         EXPECT_NE(Component("a"), nullptr);
       }},
      {"a cycle is reported once and leaves nothing of its sources",
       [&] {
         EXPECT_EQ(open("x"), nullptr);
         ASSERT_EQ(errors.size(), 1u);
         EXPECT_EQ(errors[0].Caption, kDataSourceCaption);
         EXPECT_EQ(errors[0].Message, std::string(kSourceCycleText) + "x");
         EXPECT_EQ(errors[0].DetailTitle, "");
         EXPECT_TRUE(errors[0].Flag);
         for (const char* gone : {"x", "y", "OstraHidden__Real_x", "OstraHidden__Real_y", "vessa_x", "vessa_y"})
           EXPECT_EQ(Component(gone), nullptr) << gone;
         // The member that is no part of the cycle stays built.
         EXPECT_NE(Component("orders"), nullptr);
         errors.clear();
         EXPECT_EQ(open("self"), nullptr);
         EXPECT_EQ(errors.size(), 1u);
         EXPECT_EQ(Component("OstraHidden__Real_self"), nullptr);
       }},
      {"\":Region\" runs as the project's value and comes back on close",
       [&] {
         TDataSet* client = open("byregion");
         ASSERT_NE(client, nullptr);
         EXPECT_EQ(Column(*client, 0), (std::vector<std::string>{"1", "4"}));
         auto* query = dynamic_cast<TOstraQuery*>(raw("byregion"));
         ASSERT_TRUE(query && query->Active());
         EXPECT_TRUE(Contains(query->GetSqlText(), "region = 'north'")) << query->GetSqlText();
         ASSERT_EQ(window->SqlAsked.size(), 1u);
         EXPECT_TRUE(Contains(window->SqlAsked[0], "region = :Region"));
         query->Close();
         EXPECT_TRUE(Contains(query->GetSqlText(), "region = :Region")) << query->GetSqlText();
         // A value with a quote goes in as one literal.
         window->Answers["Region"] = "O'Brien";
         query->Open();
         EXPECT_TRUE(Contains(query->GetSqlText(), "region = 'O''Brien'")) << query->GetSqlText();
         EXPECT_EQ(Column(*query, 0), (std::vector<std::string>{"3"}));
         window->Answers.clear();
         Project().SetParamValue("Region", "north");
       }},
      {"\"@\" references over other sources: a string quoted, an any-typed value as it stands",
       [&] {
         TDataSet* client = open("byat");
         ASSERT_NE(client, nullptr);
         EXPECT_EQ(Column(*client, 0), (std::vector<std::string>{"1"}));
       }},
      {"\"@@ROWCOUNT\" and an unknown \"@total\" reach the server as written; the SQL error's text",
       [&] {
         TDataSet* client = open("vars");
         ASSERT_NE(client, nullptr);
         EXPECT_FALSE(client->Active());
         ASSERT_EQ(errors.size(), 1u);
         EXPECT_EQ(errors[0].Caption, kSqlErrorCaption);
         const std::string& m = errors[0].Message;
         EXPECT_EQ(m.rfind(std::string(kSqlTextLabel) + "select @@ROWCOUNT, @total from orders", 0), 0u) << m;
         EXPECT_TRUE(Contains(m, std::string("\r\n") + kErrorLabel)) << m;
         EXPECT_FALSE(Contains(m, ":@")) << m;
         EXPECT_TRUE(errors[0].Flag);
         EXPECT_FALSE(raw("vars")->Active());
       }},
      {"the query's own \":own\" stays its parameter, bound when given a value",
       [&] {
         TDataSet* client = bridge->CreateSourceDataSet(Source("own"), false);
         auto* query = dynamic_cast<TOstraQuery*>(raw("own"));
         ASSERT_TRUE(client && query);
         query->Parameters().ParamByName("own").Value = Variant(3);
         query->Open();
         EXPECT_TRUE(errors.empty());
         EXPECT_EQ(Column(*query, 0), (std::vector<std::string>{"3"}));
       }},
      {"FreeDataSets keeps exactly the connections, in any letter case",
       [&] {
         ASSERT_NE(open("ab"), nullptr);
         new TComponent(customerData.get());  // no name
         (new TComponent(customerData.get()))->SetName("lumo_database_lower");
         (new TComponent(customerData.get()))->SetName("LUMO_DATABASE_UPPER");
         (new TComponent(customerData.get()))->SetName("Leftover");
         bridge->FreeDataSets();
         EXPECT_EQ(ComponentNames(),
                   (std::vector<std::string>{"LUMO_DataBase_default", "lumo_database_lower", "LUMO_DATABASE_UPPER"}));
         EXPECT_TRUE(errors.empty());
         // And the connection still serves.
         ASSERT_NE(open("orders"), nullptr);
         EXPECT_TRUE(Component("orders") != nullptr);
       }},
      {"RegisterProjectParams twice: one category and one variable per parameter, the old category gone",
       [&] {
         bridge->SetReportXmlData(AddReport("Sales", kDesignedReport, {}));
         TvrVariables& vars = bridge->BaseReport->Dictionary.Variables;
         vars.Clear();
         for (const char* n : {kSystemParamsCategory, "OldA", "OldB", " Other", "Keep"})
           vars.SetVariable(n, Variant(AnsiString("v")));
         bridge->RegisterProjectParams();
         bridge->RegisterProjectParams();
         std::vector<std::string> names;
         for (int i = 0; i < vars.Count(); ++i) names.push_back(vars.GetName(i));
         EXPECT_EQ(names, (std::vector<std::string>{" Other", "Keep", kCategory, "Region", "Limit"}));
         EXPECT_EQ(LoadLocaleStr(kProjectParamsCategoryText), kCategory);
         EXPECT_EQ(vars.GetVariable("Region").AsString(), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
    bridge->FreeDataSets();
    errors.clear();
    window->SqlAsked.clear();
    window->Links = 0;
  }
}

// A custom data structure is a Base64 data packet in
// reports/datastructure/<name>.lxd beside the project.
TEST_F(DesignHostTest, CustomStructureFiles) {
  // The packet written by our own client data set.
  TClientDataSet packet;
  packet.FieldDefs().push_back({"code", ftString, 10});
  packet.FieldDefs().push_back({"qty", ftInteger, 0});
  packet.CreateDataSet();
  packet.AppendRecord({Variant(AnsiString("A1")), Variant(3)});
  packet.AppendRecord({Variant(AnsiString(Utf8ToCp936("墨"))), Variant(7)});
  TMemoryStream bytes;
  packet.SaveToStream(bytes);
  const std::string xml(bytes.Memory(), static_cast<size_t>(bytes.Size()));
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(Project().GetDataStructureFileName(name), std::ios::binary) << text;
  };
  write("good", EncodeBase64(xml));  // in lines, as the designer writes it
  write("damaged", EncodeBase64("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
  for (const char* n : {"good", "damaged", "missing"}) AddSource(n, dstCustomStructure, "");

  TDataSet* good = bridge->CreateSourceDataSet(Source("good"), true);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(Column(*good, 0), (std::vector<std::string>{"A1", Utf8ToCp936("墨")}));
  EXPECT_NE(dynamic_cast<TOstraXmlDataSet*>(Component("OstraHidden__Real_good")), nullptr);

  TDataSet* damaged = bridge->CreateSourceDataSet(Source("damaged"), true);
  ASSERT_NE(damaged, nullptr);
  EXPECT_FALSE(damaged->Active());
  EXPECT_FALSE(dynamic_cast<TDataSet*>(Component("OstraHidden__Real_damaged"))->Active());
  EXPECT_TRUE(errors.empty());

  EXPECT_EQ(bridge->CreateSourceDataSet(Source("missing"), true), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Caption, kDataSourceCaption);
  EXPECT_EQ(errors[0].Message, std::string(kNoStructureText) + "missing");
  EXPECT_EQ(Component("OstraHidden__Real_missing"), nullptr);
  EXPECT_EQ(Component("missing"), nullptr);
}

// The report's own data sets are built before it is designed or shown, and
// the questions about the report read its lists.
TEST_F(DesignHostTest, TheReportsDataSetsAndWhatItUses) {
  AddParam("Region", kParamTypeString, "north");
  AddSource("orders", dstSql, "select id from orders");
  AddSource("regions", dstSql, "select region from regions");
  TOstraXMLNode2* sales = AddReport("Sales", kDesignedReport, {"orders", "nosuch"}, {"Region"}, {"Echo"});
  bridge->SetReportXmlData(sales);
  // Something of an earlier report goes first.
  ASSERT_NE(bridge->CreateSourceDataSet(Source("regions"), true), nullptr);
  EXPECT_TRUE(bridge->LoadFromHost());
  EXPECT_EQ(Component("regions"), nullptr);
  ASSERT_NE(Component("orders"), nullptr);
  EXPECT_TRUE(dynamic_cast<TDataSet*>(Component("orders"))->Active());
  EXPECT_GE(bridge->BaseReport->Dictionary.Variables.IndexOf("Region"), 0);

  struct Ask {
    const char* name;
    bool param, function;
  };
  for (const Ask& a : {Ask{"Region", true, false}, Ask{"REGION", true, false}, Ask{"echo", false, true},
                       Ask{"Other", false, false}, Ask{"", false, false}}) {
    EXPECT_EQ(bridge->IsReportParamUsed(a.name), a.param) << a.name;
    EXPECT_EQ(bridge->IsReportFunctionUsed(a.name), a.function) << a.name;
  }
  bridge->SetReportXmlData(AddReport("Empty", kDesignedReport, {}));
  EXPECT_FALSE(bridge->IsReportParamUsed("Region"));

  // An automatic table report builds its data sets when it is prepared.
  bridge->FreeDataSets();
  bridge->ReportType = kAutomaticReport;
  bridge->SetReportXmlData(AddReport("Table", kAutomaticReport, {"orders"}));
  EXPECT_TRUE(bridge->PrepareReport());
  EXPECT_NE(Component("OstraHidden__Real_orders"), nullptr);
  // Nothing of a preview is closed for it.
  bridge->ClosePreviewForm();
  bridge->FitPreviewForm(10, 10);
  EXPECT_TRUE(errors.empty());
}

// A procedure whose data source is gone from the project is reported, not run.
TEST_F(DesignHostTest, AProcedureWithoutItsDataSourceIsReported) {
  AddSource("proc", dstStoredProc, "no_such_proc");
  ASSERT_NE(bridge->CreateSourceDataSet(Source("proc"), false), nullptr);
  Project().DeleteDataSourceNode(Project().FindDataSourceNode("proc"));
  auto* proc = dynamic_cast<TOstraStoredProc*>(Component("OstraHidden__Real_proc"));
  ASSERT_NE(proc, nullptr);
  proc->Open();
  EXPECT_FALSE(proc->Active());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Caption, kStoredProcCaption);
  EXPECT_EQ(errors[0].Message, kNoProcSourceText);
}

TEST_F(DesignHostTest, PostgreSQLProcedureWithALiteralAndAPromptedInput) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (!cs || !*cs) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI";
    GTEST_SKIP() << "VESSA_TEST_PG is not set: start a server with scripts/postgres-test-server";
  }
  AddConnection("pg", cs);
  TOstraDataBase* pg = list->FindDataBase(Variant(AnsiString("pg")));
  ASSERT_NE(pg, nullptr);
  const std::string table = "design_orders_" + std::to_string(getpid());
  pg->Execute("DROP TABLE IF EXISTS " + table);
  pg->Execute("CREATE TABLE " + table + " (id INTEGER, region TEXT, amount NUMERIC)");
  pg->Execute("INSERT INTO " + table + " VALUES (1, 'north', 10), (2, 'south', 20), (3, 'north', 30), (4, 'north', 5)");
  pg->Execute("CREATE OR REPLACE FUNCTION " + table + "_by(r TEXT, least_amount TEXT) RETURNS TABLE(id INTEGER) AS $$ "
              "SELECT id FROM " + table + " WHERE region = r AND amount >= least_amount::numeric ORDER BY id $$ "
              "LANGUAGE SQL");
  AddParam("MinAmount", kParamTypeString, "");
  window->Answers["MinAmount"] = "8";
  AddSource("proc", dstStoredProc, table + "_by", "", "pg",
            {{"LUMO_ProcedureParamValue_0", "north", "1_200_0"}, {"MinAmount", "", "2_200_0"},
             {"ignored", "", "x_200_0"}});
  TDataSet* client = bridge->CreateSourceDataSet(Source("proc"), true);
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].Message);
  ASSERT_TRUE(client->Active());
  EXPECT_EQ(Column(*client, 0), (std::vector<std::string>{"1", "3"}));
  // Only the project parameter was asked, under the source's name.
  EXPECT_EQ(window->ParamsAsked, (std::vector<std::string>{"proc: MinAmount"}));
  EXPECT_EQ(Project().GetParamValue("MinAmount").AsString(), "8");
  auto* proc = dynamic_cast<TOstraStoredProc*>(Component("OstraHidden__Real_proc"));
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->Parameters().Count(), 2);
  proc->Close();
  EXPECT_EQ(proc->Parameters().Count(), 0);
  // An error of the call.
  window->Answers["MinAmount"] = "not a number";
  proc->Open();
  EXPECT_FALSE(proc->Active());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Caption, kSqlErrorCaption);
  EXPECT_EQ(errors[0].Message.rfind(std::string("\r\n") + kErrorLabel, 0), 0u) << errors[0].Message;
  bridge->FreeDataSets();
  pg->Execute("DROP FUNCTION " + table + "_by(TEXT, TEXT)");
  pg->Execute("DROP TABLE " + table);
}

// The data window over a source's raw data set, looked at as a picture.
TEST_F(DesignHostTest, ViewSourceDataShowsTheRawRows) {
  AddSource("orders", dstSql, "select id, region, amount, item from orders order by id");
  bool shown = false;
  WhenShown<TfViewData>([&](TfViewData& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("查看数据"));
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8("确定"));
    QAbstractItemModel* model = form.DBGrid1->model();
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "item");
    EXPECT_EQ(model->index(0, 3).data().toString(), QString::fromUtf8("茶叶"));
    EXPECT_EQ(model->index(2, 1).data().toString(), "O'Brien");
    EXPECT_EQ(form.focusWidget(), form.DBGrid1);
    Snapshot(form, "view-data");
    form.BitBtn1->click();
  });
  bridge->ViewSourceData(Source("orders"));
  EXPECT_TRUE(shown);
  // Esc in the grid closes the window too.
  shown = false;
  WhenShown<TfViewData>([&](TfViewData& form) {
    shown = true;
    QTest::keyClick(form.DBGrid1, Qt::Key_Escape);
  });
  bridge->ViewSourceData(Source("orders"));
  EXPECT_TRUE(shown);
  auto* raw = dynamic_cast<TDataSet*>(Component("OstraHidden__Real_orders"));
  ASSERT_NE(raw, nullptr);
  EXPECT_FALSE(raw->Active());
  EXPECT_FALSE(dynamic_cast<TDataSet*>(Component("orders"))->Active());
}

// The preview the main window holds: sized to the main window's area and
// closed for a designed report; left alone while the report is an
// automatic one.
TEST_F(DesignHostTest, TheEmbeddedPreviewIsSizedAndClosed) {
  const auto savedFactory = PreviewFactories().CreatePreviewForm;
  InstallQtPreviewForms();
  TvrHostControl area;
  Project().PreviewParent = &area;
  bridge->SetReportXmlData(AddReport("Sales", kDesignedReport, {}));
  TitleTemplate(*bridge->BaseReport, {"one", "two"});
  ASSERT_TRUE(bridge->BaseReport->PrepareReport());
  bridge->BaseReport->ShowPreparedReport(&area);
  TPreviewForm* preview = EmbeddedPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(area.WindowCount(), 1);
  auto* window = dynamic_cast<QWidget*>(preview);
  ASSERT_NE(window, nullptr);

  bridge->FitPreviewForm(420, 260);
  EXPECT_EQ(window->geometry(), QRect(0, 0, 420, 260));
  EXPECT_EQ(preview->Left, 0);
  EXPECT_EQ(preview->Top, 0);

  // While the bridge's report is an automatic one, nothing happens.
  TOstraXMLNode2* designed = bridge->ReportXmlData;
  bridge->ReportXmlData = AddReport("Table", kAutomaticReport, {});
  bridge->FitPreviewForm(100, 100);
  bridge->ClosePreviewForm();
  EXPECT_EQ(window->geometry(), QRect(0, 0, 420, 260));
  EXPECT_EQ(area.WindowCount(), 1);
  EXPECT_EQ(EmbeddedPreview(), preview);

  bridge->ReportXmlData = designed;
  bridge->ClosePreviewForm();
  EXPECT_EQ(area.WindowCount(), 0);
  EXPECT_EQ(EmbeddedPreview(), nullptr);
  bridge->ClosePreviewForm();  // none left: nothing to do
  bridge->FitPreviewForm(10, 10);
  Project().PreviewParent = nullptr;
  PreviewFactories().CreatePreviewForm = savedFactory;
}

// The designer the main window holds: opened by the report inside the main
// window's area, sized to it and closed. (The designer window is a widget
// here that only has a place; the bridge's work is what is tested.)
TEST_F(DesignHostTest, TheEmbeddedDesignerIsSizedAndClosed) {
  struct TWidgetDesigner : QWidget, TLoggingDesigner {};
  TvrEditorRegistration designerClass;
  designerClass.SetDesignerClass({.CreateDesigner = [](bool) { return std::make_unique<TWidgetDesigner>(); },
                                  .CreateParented = [](TvrHostControl&) { return std::make_unique<TWidgetDesigner>(); }});
  TvrHostControl area;
  bridge->SetReportXmlData(AddReport("Sales", kDesignedReport, {}));

  // Not in the main window: a modal designer is left alone.
  TWidgetDesigner modal;
  Engine().CurDesigner = &modal;
  bridge->FitDesignerForm(300, 200);
  bridge->CloseDesignerForm();
  EXPECT_EQ(Engine().CurDesigner, &modal);
  Project().DesignerParent = &area;
  bridge->CloseDesignerForm();
  EXPECT_EQ(Engine().CurDesigner, &modal);
  Engine().CurDesigner = nullptr;

  bridge->BaseReport->DesignReportInControl(area);
  auto* designer = dynamic_cast<TWidgetDesigner*>(Engine().CurDesigner);
  ASSERT_NE(designer, nullptr);
  ASSERT_EQ(area.WindowCount(), 1);
  bridge->FitDesignerForm(640, 480);
  EXPECT_EQ(designer->geometry(), QRect(0, 0, 640, 480));
  bridge->CloseDesignerForm();
  EXPECT_EQ(area.WindowCount(), 0);
  EXPECT_EQ(Engine().CurDesigner, nullptr);
  bridge->CloseDesignerForm();
  bridge->FitDesignerForm(1, 1);
  Project().DesignerParent = nullptr;
}

// What the engine asks of the host while a designed report is prepared in
// the designer, and the designer's save of the template.
TEST_F(DesignHostTest, ValuesLinksAndTheTemplateSave) {
  AddParam("Region", kParamTypeString, "north");
  AddParam("Other", kParamTypeString, "east");
  bridge->SetReportXmlData(AddReport("Sales", kDesignedReport, {}, {"Region"}));
  struct Case {
    const char* name;
    const char* value;  // what the report gets; "" for nothing
  };
  for (const Case& c : {Case{"Region", "north"}, Case{"region", "north"}, Case{"Other", ""}, Case{"Nothing", ""}}) {
    Variant value;
    bridge->DoGetValue(c.name, value);
    EXPECT_EQ(value.IsNullOrEmpty() ? std::string() : value.AsString(), c.value) << c.name;
  }
  // The main window's own answer goes first.
  bridge->OnHostGetValue = [](const AnsiString&, Variant& value, uint8_t) { value = Variant(AnsiString("typed")); };
  Variant value;
  bridge->DoGetValue("Other", value);
  EXPECT_EQ(value.AsString(), "typed");

  TOstraReportLink link;
  bridge->DoClickReportLink(link);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Caption, Utf8ToCp936("运行错误"));
  EXPECT_EQ(errors[0].Message, Utf8ToCp936("设计状态无法使用本功能，请在运行状态下使用！"));
  EXPECT_TRUE(errors[0].Flag);

  TitleTemplate(*bridge->BaseReport, {"saved text"});
  const std::string file = Project().GetReportFileName(bridge->ReportXmlData);
  AnsiString name = file;
  bool saved = false;
  bridge->SaveToFile(name, false, saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(name, file);
  TvrReport again;
  again.LoadFromFile(file);
  ASSERT_EQ(again.Pages.Count(), 1);
  // Save as, from a designer that calls the report "Untitled": the template
  // still goes to the report's file of the project, and the name comes back.
  std::filesystem::remove(file);
  AnsiString untitled = "Untitled";
  saved = false;
  bridge->SaveToFile(untitled, true, saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(untitled, file);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists("Untitled"));
  // A designer window made for the bridge's report is handed the bridge as
  // where it saves.
  std::filesystem::remove(file);
  const TSaveReportEvent target = DesignerSaveTarget(bridge->BaseReport);
  ASSERT_TRUE(target);
  untitled = "Untitled";
  saved = false;
  target(bridge->BaseReport, untitled, true, saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(untitled, file);
  EXPECT_TRUE(std::filesystem::exists(file));
  // The template file is what the designer opens next time.
  bridge->BaseReport->Pages.Clear();
  EXPECT_TRUE(bridge->LoadFromHost());
  EXPECT_EQ(bridge->BaseReport->Pages.Count(), 1);
}

// The designer's two tools: their captions, their pictures, and a click
// that reaches the main window.
TEST_F(DesignHostTest, TheDesignerToolsCallTheMainWindow) {
  bridge->RegisterDesignerTools();
  bridge->RegisterDesignerTools();  // again: the entries are replaced, not added
  struct Tool {
    int text;
    int TTestMainWindow::*calls;
  };
  for (const Tool& t : {Tool{kSelectSourcesToolText, &TTestMainWindow::SourceSelections},
                        Tool{kSqlBuilderToolText, &TTestMainWindow::SqlTools}}) {
    int found = 0;
    for (const TvrDesignerToolInfo& info : Registries().DesignerTools) {
      if (info.Caption != LoadLocaleStr(t.text)) continue;
      ++found;
      ASSERT_NE(info.ButtonBmp, nullptr);
      EXPECT_GT(info.ButtonBmp->Width(), 0);
      bool drawn = false;
      for (int y = 0; y < info.ButtonBmp->Height(); ++y)
        for (int x = 0; x < info.ButtonBmp->Width(); ++x) drawn = drawn || info.ButtonBmp->Pixel(x, y) != clWhite;
      EXPECT_TRUE(drawn) << t.text;
      info.OnClick(nullptr);
    }
    EXPECT_EQ(found, 1) << t.text;
    EXPECT_EQ(window.get()->*t.calls, 1) << t.text;
  }
  bridge->UnregisterDesignerTools();
  for (const TvrDesignerToolInfo& info : Registries().DesignerTools)
    EXPECT_NE(info.Caption, LoadLocaleStr(kSelectSourcesToolText));
}

// A designed report as the designer builds it: its template file loaded,
// its data sets made in CustomerData, its band and text objects reaching
// the rows through the engine data set "vessa_" + name, the project's
// parameter's value in its text.
TEST_F(DesignHostTest, ADesignedReportBuildsOverTheBridgesDataSets) {
  AddParam("Region", kParamTypeString, "north");
  AddSource("orders", dstSql, "select id, item from orders where region = :Region order by id");
  // The report has used the parameter before (the main window records a
  // use when the value is looked up).
  bridge->SetReportXmlData(AddReport("Sales", kDesignedReport, {"orders"}, {"Region"}));
  {
    TvrReport design(nullptr);
    TvrPage& page = design.Pages.Add();
    TemplateBand(page, btMasterData, Bounds(0, 40, 700, 24), "Band1", "CustomerData.vessa_orders");
    auto memo = std::make_unique<TvrMemoView>();
    memo->SetBounds(0, 40, 600, 20);
    memo->Memo.Add("[CustomerData.vessa_orders.\"id\"] [CustomerData.vessa_orders.\"item\"] [Region]");
    memo->Name = "Memo1";
    page.AddObject(std::move(memo));
    design.SaveToFile(Project().GetReportFileName(bridge->ReportXmlData));
  }
  ASSERT_TRUE(bridge->LoadFromHost());
  ASSERT_TRUE(bridge->PrepareReport());
  ASSERT_TRUE(bridge->BaseReport->EMFPages);
  std::vector<std::string> printed;
  VisitPrintedObjects(*bridge->BaseReport->EMFPages, [&](int, TvrView& v) {
    if (dynamic_cast<TvrMemoView*>(&v)) printed.push_back(PrintedText(v));
  });
  EXPECT_EQ(printed, (std::vector<std::string>{Utf8ToCp936("1 茶叶 north"), "4 ink north"}));
  // The engine leaves the data set open after the run.
  EXPECT_TRUE(dynamic_cast<TDataSet*>(Component("orders"))->Active());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
