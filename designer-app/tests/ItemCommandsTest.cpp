// The main window's commands on data sources, reports, parameters and
// functions, on a copy of the sample project in the real window with the
// real libraries and their dialogs: a new source takes the selected
// folder's path; deleting a source takes it out of every report in any
// case; editing a custom structure changes nothing; deleting the last item
// of a folder takes the folder and its emptied parents; the report
// notifications of the plug-ins; report templates kept until the project
// is saved; a cancelled dialog changes nothing.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <fstream>

#include "designer-app/tests/CommandsCase.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "foundation/TOstraDataBase.h"
#include "hosts/TOstraReportBase.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"

using namespace vr;
using namespace vr::testing;

namespace {

class ItemCommands : public CommandsCase {
 protected:
  // A report's used sources as the project holds them.
  std::vector<AnsiString> UsedSources(const char* report) {
    TXmlReportInfo info;
    ReadReportNode(Form->Project().FindReportNode(report), info);
    return info.UseSources;
  }
  void SetSourcePath(const char* name, const char* path) {
    TOstraXMLNode2* node = Form->Project().FindDataSourceNode(name);
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node, rec);
    rec.Path = path;
    UpdateDataSourceNode(rec, *node);
  }
  // The new-report dialog filled and confirmed; a rename types into the
  // name field that the dialog keeps read-only while editing.
  static void NewReportDialog(const char* name, const char* descriptionUtf8, bool daily = false) {
    WhenNamed("fNewReport", [=](QWidget& d) {
      if (name) Child<QLineEdit>(d, "reportname")->setText(name);
      Child<QLineEdit>(d, "reportdesc")->setText(U8(descriptionUtf8));
      if (daily) {
        Child<QAbstractButton>(d, "CheckBox2")->click();
        Child<QAbstractButton>(d, "RadioButton3")->click();
        Child<QComboBox>(d, "ComboBox4")->setCurrentText("1");
        Child<QComboBox>(d, "ComboBox5")->setCurrentText("0");
      }
      Child<QAbstractButton>(d, "BitBtn1")->click();
    });
  }
  static void Cancel(const char* dialog, const char* button) {
    WhenNamed(dialog, [=](QWidget& d) { Child<QAbstractButton>(d, button)->click(); });
  }
};

TEST_F(ItemCommands, ANewDataSourceTakesThePathOfTheSelectedFolder) {
  TfOstraReportProForm& w = OpenSample();
  const struct {
    const char* Folder;
    const char* Name;
  } cases[] = {{"", "TopSource"}, {"A", "InA"}, {"A.B", "InAB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder);
    SelectFolder(2, 12, c.Folder);
    WhenNamed("fNewDataSource", [&](QWidget& d) {
      Child<QComboBox>(d, "DataSourceTypeBox")->setCurrentIndex(0);
      Child<QLineEdit>(d, "SourceNameEdit")->setText(c.Name);
      Child<QLineEdit>(d, "DisplayNameEdit")->setText(U8("新数据源"));
      Child<QComboBox>(d, "ConnectionBox")->setCurrentIndex(0);
      Child<QAbstractButton>(d, "OkButton")->click();
    });
    w.SetModified(false);
    w.NewDataSourceActionExecute();
    TOstraXMLNode2* node = w.Project().FindDataSourceNode(c.Name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetAttribute("Path"), c.Folder);
    EXPECT_EQ(w.CurNode, node);
    EXPECT_EQ(TfOstraReportProForm::ItemNode(w.DatsSourceListView->currentItem()), node);
    EXPECT_TRUE(w.GetModified());
    // The bridge has built its data set, not opened it.
    EXPECT_NE(w.Project().FindHiddenComponent(c.Name, hkClientDataSet), nullptr);
  }
}

TEST_F(ItemCommands, DeletingADataSourceTakesItOutOfEveryReportWhateverTheCase) {
  TfOstraReportProForm& w = OpenSample();
  // CityOrders and CustomerAmounts name the source in other cases too.
  for (const char* report : {"CityOrders", "CustomerAmounts"}) {
    TOstraXMLNode2* node = w.Project().FindReportNode(report);
    TXmlReportInfo info;
    ReadReportNode(node, info);
    info.UseSources.push_back(report == std::string("CityOrders") ? "ORDERS" : "orders");
    UpdateReportNode(info, *node);
  }
  // No keeps everything.
  SelectSource("Orders");
  const int before = w.DatsSourceListView->topLevelItemCount();
  Answer(IDNO);
  w.DeleteDataSourceActionExecute();
  EXPECT_TRUE(Asked(1276));
  EXPECT_NE(w.Project().FindDataSourceNode("Orders"), nullptr);
  EXPECT_EQ(UsedSources("CityOrders").size(), 2u);
  EXPECT_FALSE(w.GetModified());

  Answer(IDYES);
  w.DeleteDataSourceActionExecute();
  EXPECT_EQ(w.Project().FindDataSourceNode("Orders"), nullptr);
  EXPECT_EQ(w.DatsSourceListView->topLevelItemCount(), before - 1);
  EXPECT_EQ(w.CurNode, nullptr);
  for (const char* report : {"OrdersByCustomer", "CityOrders", "CustomerAmounts"})
    for (const AnsiString& used : UsedSources(report)) EXPECT_FALSE(SameText(used, "Orders")) << report;
  EXPECT_EQ(UsedSources("CityOrders"), std::vector<AnsiString>{"CityOrders"});
  EXPECT_EQ(UsedSources("CustomerAmounts"), std::vector<AnsiString>{"CustomerTotals"});
  EXPECT_TRUE(w.GetModified());
}

TEST_F(ItemCommands, EditingACustomStructureLeavesTheProjectUnmodified) {
  TfOstraReportProForm& w = OpenSample();
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = "Custom";
  rec.DisplayName = "Custom";
  rec.Type = 2;
  TOstraXMLNode2* node = w.Project().AddDataSourceNode(rec);
  // Its structure file, so the bridge builds its data set.
  ForceDirectories(ExtractFileDir(w.Project().GetDataStructureFileName("Custom")));
  std::ofstream(w.Project().GetDataStructureFileName("Custom")) << "";
  Select(w.DatsSourceListView, node);
  w.EditSQLExecute();
  EXPECT_NE(w.Project().FindHiddenComponent("Custom", hkClientDataSet), nullptr);
  EXPECT_FALSE(w.GetModified());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ItemCommands, DeletingTheLastItemOfAFolderTakesTheFolderAndItsEmptiedParents) {
  const struct {
    const char* Why;
    const char* OtherSourcePath;  // another source's path; none: none moved
    const char* OtherFolder;      // a further folder made in the tree
    bool YGoes, XGoes;
  } cases[] = {
      {"alone", nullptr, nullptr, true, true},
      {"X holds a source", "X", nullptr, true, false},
      // Y stays while X holds another folder, as the window removes folders.
      {"X holds folder Z", nullptr, "X.Z", false, false},
      {"Y holds a deeper source", "X.Y.W", nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    CloseWindow();
    Errors.clear();
    if (fs::exists(Folder)) fs::remove_all(Folder);
    TfOstraReportProForm& w = OpenSample();
    SetSourcePath("Orders", "X.Y");
    if (c.OtherSourcePath) SetSourcePath("CityOrders", c.OtherSourcePath);
    if (c.OtherFolder) SelectFolder(2, 12, c.OtherFolder);
    QTreeWidgetItem* y = SelectFolder(2, 12, "X.Y");
    QTreeWidgetItem* x = y->parent();
    QTreeWidgetItem* section = x->parent();
    SelectSource("Orders");
    Answer(IDYES);
    w.DeleteDataSourceActionExecute();
    const bool xThere = section->indexOfChild(x) >= 0;
    EXPECT_EQ(!xThere, c.XGoes);
    if (xThere) EXPECT_EQ(x->indexOfChild(y) < 0, c.YGoes);
    EXPECT_EQ(w.TreeView->currentItem(), c.XGoes ? section : (c.YGoes ? x : y));
  }
}

TEST_F(ItemCommands, ReportCommandsTellThePluginsWithTheirDoType) {
  Case.AddPlugin({"Vessa_NewReport", "Vessa_ModiReport", "Vessa_DeleteReport"}, "");
  TfOstraReportProForm& w = OpenSample();
  SelectFolder(4, 5, "");
  NewReportDialog("Weekly", "周报");
  w.newreportExecute();
  ASSERT_NE(w.Project().FindReportNode("Weekly"), nullptr);
  SelectReport("Weekly");
  NewReportDialog(nullptr, "周报二");
  w.ModiReportActionExecute();
  Answer(IDYES);
  w.DeleteReportExecute();
  EXPECT_EQ(w.Project().FindReportNode("Weekly"), nullptr);

  const std::string log = Case.PluginLog();
  const std::string first = "周报", second = "周报二";
  const struct {
    const char* Command;
    std::string Line;
  } expected[] = {
      {"Vessa_NewReport", "Vessa_NewReport ReportName=Weekly DisplayName=" + first + " DoType=2\n"},
      {"Vessa_ModiReport", "Vessa_ModiReport ReportName=Weekly DisplayName=" + second + " DoType=1\n"},
      {"Vessa_DeleteReport", "Vessa_DeleteReport ReportName=Weekly DisplayName=" + second + " DoType=3\n"},
  };
  // The log holds the texts as the program sent them (code page 936).
  const std::string logUtf8 = Cp936ToUtf8Lossy(log);
  for (const auto& e : expected) EXPECT_EQ(Count(logUtf8, e.Line), 1) << e.Command << "\n" << logUtf8;
}

// A new designed report's template is written once, by the dialog, and is
// byte for byte what the host would write of it (bar the time of the save,
// its last eight bytes): the host holds the template it wrote.
TEST_F(ItemCommands, ANewReportsTemplateIsWrittenOnceAsTheHostWritesIt) {
  TfOstraReportProForm& w = OpenSample();
  SelectFolder(4, 5, "");
  NewReportDialog("Weekly", "周报");
  w.newreportExecute();
  ASSERT_NE(w.Project().FindReportNode("Weekly"), nullptr);
  const auto bytes = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string written = bytes(Template("Weekly"));
  ASSERT_GT(written.size(), 8u);
  const fs::path again = fs::path(Work()) / "Weekly-again.lrf";
  w.GetReportHost()->SaveTemplateFile(again.string());
  const std::string hostWrites = bytes(again);
  ASSERT_EQ(hostWrites.size(), written.size());
  EXPECT_EQ(hostWrites.substr(0, written.size() - 8), written.substr(0, written.size() - 8));
  TvrReport fresh;
  ASSERT_TRUE(fresh.LoadFromFile(Template("Weekly").string()));
  EXPECT_EQ(Cp936ToUtf8(fresh.ReportComment), "周报");
  EXPECT_EQ(fresh.Pages.Count(), 1);
}

TEST_F(ItemCommands, ADeletedReportKeepsItsTemplateUntilTheProjectIsSaved) {
  TfOstraReportProForm& w = OpenSample();
  ASSERT_TRUE(fs::exists(Template("CustomerAmounts")));
  SelectReport("CustomerAmounts");
  Answer(IDYES);
  w.DeleteReportExecute();
  EXPECT_TRUE(Asked(1286));
  EXPECT_EQ(w.Project().FindReportNode("CustomerAmounts"), nullptr);
  EXPECT_EQ(w.GetReportHost()->ReportXmlData, nullptr);  // the bridge keeps no deleted element
  EXPECT_TRUE(fs::exists(Template("CustomerAmounts")));
  // Closing without saving: the project still lists the report, and its
  // template is there.
  Answer(IDNO);
  ASSERT_TRUE(w.CloseCurrentProject());
  EXPECT_TRUE(fs::exists(Template("CustomerAmounts")));
  EXPECT_TRUE(w.PendingTemplateRemovals().empty());

  // Deleted and saved: the template goes with the save.
  ASSERT_TRUE(w.OpenProjectFile((Folder / "Sales.ldr").string()));
  ASSERT_NE(w.Project().FindReportNode("CustomerAmounts"), nullptr);
  SelectReport("CustomerAmounts");
  Answer(IDYES);
  w.DeleteReportExecute();
  ASSERT_TRUE(w.WriteProjectHeader());
  EXPECT_FALSE(fs::exists(Template("CustomerAmounts")));
  EXPECT_TRUE(fs::exists(Template("OrdersByCustomer")));
}

TEST_F(ItemCommands, ARenamedReportsOldTemplateGoesWithTheSaveAndANewReportOfThatNameKeepsItsOwn) {
  TfOstraReportProForm& w = OpenSample();
  SelectReport("OrdersByCustomer");
  NewReportDialog("OrdersRenamed", "改名的报表");
  w.ModiReportActionExecute();
  ASSERT_NE(w.Project().FindReportNode("OrdersRenamed"), nullptr);
  EXPECT_TRUE(fs::exists(Template("OrdersRenamed")));
  EXPECT_TRUE(fs::exists(Template("OrdersByCustomer")));  // until the save

  // A new report under the old name: its template is the fresh one, and
  // the save keeps it.
  SelectFolder(4, 5, "");
  NewReportDialog("OrdersByCustomer", "新报表");
  w.newreportExecute();
  ASSERT_NE(w.Project().FindReportNode("OrdersByCustomer"), nullptr);
  ASSERT_TRUE(w.WriteProjectHeader());
  ASSERT_TRUE(fs::exists(Template("OrdersByCustomer")));
  TvrReport fresh;
  ASSERT_TRUE(fresh.LoadFromFile(Template("OrdersByCustomer").string()));
  EXPECT_EQ(Cp936ToUtf8(fresh.ReportComment), "新报表");
  EXPECT_EQ(fresh.Pages.Count(), 1);
  TvrReport renamed;
  ASSERT_TRUE(renamed.LoadFromFile(Template("OrdersRenamed").string()));
  EXPECT_GT(renamed.Pages[0].Count(), 0);  // the designed content moved with the name

  // Renamed again and saved: the old file goes.
  SelectReport("OrdersRenamed");
  NewReportDialog("OrdersThird", "第三个名称");
  w.ModiReportActionExecute();
  ASSERT_TRUE(w.WriteProjectHeader());
  EXPECT_FALSE(fs::exists(Template("OrdersRenamed")));
  EXPECT_TRUE(fs::exists(Template("OrdersThird")));
  EXPECT_TRUE(fs::exists(Template("OrdersByCustomer")));
}

TEST_F(ItemCommands, TemplatesThatCannotBeFoundAreToldAndNoChangesNothing) {
  // The open-report plug-in is asked first each time; this one supplies
  // no file.
  Case.AddPlugin({"Vessa_OpenReport"}, "");
  TfOstraReportProForm& w = OpenSample();
  fs::remove(Template("CustomerAmounts"));
  SelectReport("CustomerAmounts");
  w.ViewReportActionExecute();
  EXPECT_TRUE(Asked(1280));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The modify dialog's OK, then No to an empty template: nothing changes.
  NewReportDialog(nullptr, "改过的说明");
  Answer(IDNO);
  w.ModiReportActionExecute();
  EXPECT_TRUE(Asked(1281));
  EXPECT_EQ(Cp936ToUtf8(w.Project().FindReportNode("CustomerAmounts")->GetAttribute("DisplayName")), "客户金额");
  EXPECT_FALSE(w.GetModified());
  EXPECT_FALSE(fs::exists(Template("CustomerAmounts")));

  // Design with No: nothing; the dialog never opens.
  Answer(IDNO);
  w.DesignReportActionExecute();
  EXPECT_TRUE(Asked(1270));
  EXPECT_FALSE(fs::exists(Template("CustomerAmounts")));
  EXPECT_FALSE(w.GetModified());
  const std::string asked = "Vessa_OpenReport ProjectName=" + (Folder / "Sales.ldr").string() +
                            " ReportFileName=" + Template("CustomerAmounts").string() + "\n";
  EXPECT_EQ(Count(Case.PluginLog(), asked), 3) << Case.PluginLog();
}

TEST_F(ItemCommands, ParametersAndFunctionsAreMadeChangedAndDeleted) {
  TfOstraReportProForm& w = OpenSample();
  WhenNamed("fParam", [](QWidget& d) {
    Child<QLineEdit>(d, "NameEdit")->setText("Year");
    Child<QComboBox>(d, "TypeBox")->setCurrentIndex(0);
    Child<QLineEdit>(d, "DisplayNameEdit")->setText(U8("年份"));
    Child<QLineEdit>(d, "ValueEdit")->setText("2026");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewParamActionExecute();
  TOstraXMLNode2* param = w.Project().FindParamNode("Year");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(w.CurNode, param);
  EXPECT_TRUE(w.GetModified());
  WhenNamed("fParam", [](QWidget& d) {
    Child<QLineEdit>(d, "DisplayNameEdit")->setText(U8("年度"));
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.ModiParamActionExecute();
  EXPECT_EQ(Cp936ToUtf8(w.Project().FindParamNode("Year")->GetAttribute("DisplayName")), "年度");
  EXPECT_EQ(w.ParamsListView->currentItem()->text(0), "Year");
  Answer(IDYES);
  w.DeleteParamActionExecute();
  EXPECT_TRUE(Asked(1279));
  EXPECT_EQ(w.Project().FindParamNode("Year"), nullptr);

  WhenNamed("fEditorScriptForm", [](QWidget& d) {
    Child<QLineEdit>(d, "NameEdit")->setText("Twice");
    Child<QLineEdit>(d, "DescriptionEdit")->setText(U8("两倍"));
    Child<QLineEdit>(d, "ExpressionEdit")->setText("Twice(1)");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewFunctionActionExecute();
  ASSERT_NE(w.Project().FindFunctionNode("Twice"), nullptr);
  EXPECT_EQ(TfOstraReportProForm::ItemNode(w.FunListView->currentItem()), w.Project().FindFunctionNode("Twice"));
  WhenNamed("fEditorScriptForm", [](QWidget& d) {
    Child<QLineEdit>(d, "DescriptionEdit")->setText(U8("乘以二"));
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.ModiFunctionActionExecute();
  EXPECT_EQ(Cp936ToUtf8(w.Project().FindFunctionNode("Twice")->GetAttribute("DisplayName")), "乘以二");
  Answer(IDYES);
  w.DeleteFunctionActionExecute();
  EXPECT_TRUE(Asked(1282));
  EXPECT_EQ(w.Project().FindFunctionNode("Twice"), nullptr);
}

TEST_F(ItemCommands, ACancelledDialogChangesNothing) {
  TfOstraReportProForm& w = OpenSample();
  SelectFolder(2, 12, "");
  const struct {
    const char* Dialog;
    const char* Button;
    std::function<void()> Run;
  } cases[] = {
      {"fNewDataSource", "CancelButton", [&] { w.NewDataSourceActionExecute(); }},
      {"fNewReport", "BitBtn2", [&] { w.newreportExecute(); }},
      {"fParam", "CancelButton", [&] { w.NewParamActionExecute(); }},
      {"fEditorScriptForm", "CancelButton", [&] { w.NewFunctionActionExecute(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Dialog);
    const int reports = w.Project().GetReportCount();
    Cancel(c.Dialog, c.Button);
    c.Run();
    EXPECT_FALSE(w.GetModified());
    EXPECT_EQ(w.Project().GetReportCount(), reports);
  }
  EXPECT_EQ(w.DatsSourceListView->topLevelItemCount(), 3);
  EXPECT_EQ(w.ParamsListView->topLevelItemCount(), 1);
  EXPECT_EQ(w.FunListView->topLevelItemCount(), 0);
}

}  // namespace

namespace {

// The report's data-source choice: Cancel changes nothing; OK from the
// designer's tool builds the report's data sets again, OK from the window's
// own command does not.
TEST_F(ItemCommands, ChoosingAReportsSourcesRebuildsItsDataSetsOnlyForTheDesignersTool) {
  TfOstraReportProForm& w = OpenSample();
  List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)))->SetConnected(true);
  SelectReport("CustomerAmounts");
  const struct {
    const char* Button;
    bool FromAction, Modified, Built;
  } cases[] = {{"BitBtn4", true, false, false}, {"BitBtn3", true, true, false}, {"BitBtn3", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Button) + (c.FromAction ? " from the window" : " from the designer"));
    w.ResetReportData();
    w.GetReportHost()->FreeDataSets();
    w.SetModified(false);
    WhenNamed("fSelDataSource", [&](QWidget& d) { Child<QAbstractButton>(d, c.Button)->click(); });
    w.SelectRepDataSourceExecute(c.FromAction);
    EXPECT_EQ(w.GetModified(), c.Modified);
    EXPECT_EQ(w.Project().FindHiddenComponent("CustomerTotals", hkClientDataSet) != nullptr, c.Built);
    EXPECT_EQ(UsedSources("CustomerAmounts"), std::vector<AnsiString>{"CustomerTotals"});
  }
}

}  // namespace
