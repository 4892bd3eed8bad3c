// The two design libraries loaded into this process beside the real main
// window: the interface version before and after binding, the registrar made
// once however often a bridge is asked for, the owner lookup of data-set
// references, release right after binding, what the login and visibility
// plug-in replies do to the window, and the window's stored placement.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "designer-app/tests/DesignerCase.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "designer/host/TOstraDataBaseList.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineUtils.h"
#include "engine/Registries.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/UiService.h"

using namespace vr;
using vr::testing::TDesignerCase;

namespace {

class DesignLibraries : public ::testing::Test {
 protected:
  void SetUp() override { Case.EnterProcess(); }
  void TearDown() override { TDesignerCase::LeaveProcess(); }
  // The design library itself, held open beside the loader's handle.
  void* OpenUtils() { return ::dlopen((Case.Folder / kDesignUtilsLibrary).c_str(), RTLD_NOW | RTLD_LOCAL); }

  TDesignerCase Case;
};

int DesignerToolsNamed(int textId) {
  const AnsiString caption = LoadLocaleStr(textId);
  int n = 0;
  for (const auto& t : Registries().DesignerTools) n += t.Caption == caption;
  return n;
}

// How many editors of the registry are in force.
template <size_t... I>
int RegisteredEditors(std::index_sequence<I...>) {
  return (0 + ... + (Editor<static_cast<TvrEditorId>(I)>() ? 1 : 0));
}
int RegisteredEditors() { return RegisteredEditors(std::make_index_sequence<kEditorIdCount>()); }

}  // namespace

TEST_F(DesignLibraries, RegistrarIsMadeOnceAndEverythingGoesWithTheLibrary) {
  void* utils = OpenUtils();
  ASSERT_TRUE(utils) << ::dlerror();
  auto version = reinterpret_cast<TDesignerDllVerProc>(::dlsym(utils, kExpDesignerDllVer));
  auto initForm = reinterpret_cast<TInitDesignerFormProc>(::dlsym(utils, kExpInitDesignerForm));
  ASSERT_TRUE(version && initForm);
  EXPECT_EQ(version(), kDesignLibraryVersion);
  void* forms = ::dlopen((Case.Folder / kDesignFormsLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(forms) << ::dlerror();
  auto formsVersion = reinterpret_cast<TDesignerDllVerProc>(::dlsym(forms, kExpDesignerDllVer));
  ASSERT_TRUE(formsVersion);
  EXPECT_EQ(formsVersion(), kDesignLibraryVersion);
  const size_t filtersBefore = Registries().ExportFilters.size();
  const int editorsBefore = RegisteredEditors();
  {
    TVessaFormVarGlobals globals;
    TVessaDllLoader loader(Case.Folder.string());
    auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
    ASSERT_TRUE(form->LibrariesLoaded);
    TOstraReportBase* bridge = form->GetReportHost();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(version(), kDesignLibraryVersion);
    EXPECT_EQ(formsVersion(), kDesignLibraryVersion);
    // Binding the forms library again answers true (all bits set) too.
    auto bindForms = reinterpret_cast<TInitDesignerDllProc>(::dlsym(forms, kExpInitDesignerDll));
    EXPECT_EQ(bindForms(form.get(), &globals), kDesignTrue);
    EXPECT_TRUE(form->Project().CustomerData);
    // The registrar's seven export filters.
    EXPECT_EQ(Registries().ExportFilters.size(), filtersBefore + 7);
    EXPECT_EQ(DesignerToolsNamed(1228), 1);
    EXPECT_EQ(DesignerToolsNamed(2181), 1);
    // The designer window class and the editors: the designer's own, the
    // object kinds' and the window's.
    EXPECT_TRUE(DesignerClass());
    EXPECT_TRUE(Editor<TvrEditorId::Memo>());
    EXPECT_TRUE(Editor<TvrEditorId::Font>());
    EXPECT_TRUE(Editor<TvrEditorId::RoundRect>());
    EXPECT_TRUE(Editor<TvrEditorId::DataSet>());

    // A second bridge: no second registrar, the tools taken over in place.
    TOstraReportBase* second = initForm();
    ASSERT_TRUE(second);
    EXPECT_NE(second, bridge);
    EXPECT_EQ(Registries().ExportFilters.size(), filtersBefore + 7);
    EXPECT_EQ(DesignerToolsNamed(1228), 1);
    EXPECT_EQ(DesignerToolsNamed(2181), 1);

    form.reset();
    loader.FreeAll();
    EXPECT_FALSE(loader.FormsLoaded());
    EXPECT_FALSE(loader.UtilsLoaded());
  }
  // Nothing of the library's stays registered once it is released.
  EXPECT_EQ(Registries().ExportFilters.size(), filtersBefore);
  EXPECT_EQ(DesignerToolsNamed(1228), 0);
  EXPECT_EQ(DesignerToolsNamed(2181), 0);
  EXPECT_FALSE(OstraHackGlobals().FindComponentHook);
  EXPECT_FALSE(DesignerClass());
  EXPECT_EQ(RegisteredEditors(), editorsBefore) << "an editor of the library stayed behind";
  EXPECT_EQ(version(), kDesignLibraryVersion);
  ::dlclose(forms);
  ::dlclose(utils);
}

TEST_F(DesignLibraries, DataSetReferenceFindsTheDataModuleInAnyCase) {
  TVessaFormVarGlobals globals;
  TVessaDllLoader loader(Case.Folder.string());
  auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
  ASSERT_TRUE(form->LibrariesLoaded);
  TComponent* module = form->Project().CustomerData;
  ASSERT_TRUE(module);
  EXPECT_EQ(module->Name(), "CustomerData");
  auto* orders = new TComponent(module);  // owned by the data module
  orders->SetName("Orders");
  for (const char* reference : {"CustomerData.Orders", "customerdata.Orders", "CUSTOMERDATA.Orders",
                                "cUsToMeRdAtA.Orders"}) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(FindComponentByPath(nullptr, reference), orders);
  }
  EXPECT_EQ(FindComponentByPath(nullptr, "NoSuchModule.Orders"), nullptr);
  form.reset();
  loader.FreeAll();
}

TEST_F(DesignLibraries, ReleaseRightAfterBindingFreesTheDataModuleOnly) {
  // A window whose own loader finds no libraries, bound by hand.
  TVessaFormVarGlobals globals;
  TVessaDllLoader empty((Case.Root / "work").string());
  auto form = std::make_unique<TfOstraReportProForm>(empty, globals);
  ASSERT_FALSE(form->LibrariesLoaded);
  void* utils = OpenUtils();
  ASSERT_TRUE(utils) << ::dlerror();
  auto bind = reinterpret_cast<TInitDesignerDllProc>(::dlsym(utils, kExpInitDesignerDll));
  auto release = reinterpret_cast<TUnInstDesignerFormProc>(::dlsym(utils, kExpUnInstDesignerForm));
  const size_t filtersBefore = Registries().ExportFilters.size();
  const int editorsBefore = RegisteredEditors();
  EXPECT_EQ(bind(form.get(), &globals), kDesignTrue);
  EXPECT_TRUE(form->Project().CustomerData);
  EXPECT_TRUE(OstraHackGlobals().FindComponentHook);
  EXPECT_TRUE(DesignerClass());
  release();
  EXPECT_EQ(form->Project().CustomerData, nullptr);
  EXPECT_EQ(form->ConnectionList, nullptr);
  EXPECT_FALSE(OstraHackGlobals().FindComponentHook);
  EXPECT_FALSE(DesignerClass());
  EXPECT_EQ(RegisteredEditors(), editorsBefore) << "an editor of the library stayed behind";
  EXPECT_EQ(Registries().ExportFilters.size(), filtersBefore);
  ::dlclose(utils);
  form.reset();
}

// Three connections to the sample database, saved and opened through the
// list's own virtual operations, as the program reaches the list; the
// number the list then holds. The list's type information stays in the
// library, so the sanitizer's check of dynamic types is left out here.
__attribute__((no_sanitize("vptr"))) size_t OpenThreeConnections(TObject* listObject, const std::string& file) {
  auto* list = static_cast<TOstraDataBaseListBase*>(listObject);
  list->FileName = file;
  list->OpenFile();
  for (const char* name : {"first", "second", "third"}) {
    TDataBaseXmlInfo info;
    info.DataBaseName = name;
    info.DisplayName = name;
    info.ConnectionStr = std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB;
    list->SaveDataBaseInfo(info, false);
  }
  if (!list->SelectDataBase("second")) return 0;
  list->ConnectAll();
  return list->Connections.size();
}

// The library released while the project's connections are open, as
// Exp_UnInstDesignerForm releases it: the list's three open connections
// are each freed once (the sanitizer build sees a second free), and the
// library binds again afterwards.
TEST_F(DesignLibraries, ReleaseWithThreeOpenConnectionsFreesEachOnce) {
  TVessaFormVarGlobals globals;
  TVessaDllLoader empty((Case.Root / "work").string());
  auto form = std::make_unique<TfOstraReportProForm>(empty, globals);
  void* utils = OpenUtils();
  ASSERT_TRUE(utils) << ::dlerror();
  auto bind = reinterpret_cast<TInitDesignerDllProc>(::dlsym(utils, kExpInitDesignerDll));
  auto release = reinterpret_cast<TUnInstDesignerFormProc>(::dlsym(utils, kExpUnInstDesignerForm));
  ASSERT_EQ(bind(form.get(), &globals), kDesignTrue);
  ASSERT_TRUE(form->ConnectionList);
  ASSERT_EQ(OpenThreeConnections(form->ConnectionList, (Case.Root / "Sales.localdb").string()), 3u);
  EXPECT_EQ(form->Project().CustomerData->ComponentCount(), 3);
  release();
  EXPECT_EQ(form->Project().CustomerData, nullptr);
  EXPECT_EQ(form->ConnectionList, nullptr);
  ASSERT_EQ(bind(form.get(), &globals), kDesignTrue);
  EXPECT_TRUE(form->ConnectionList);
  release();
  ::dlclose(utils);
  form.reset();
}

// What the login and visibility replies do to the window's first column of
// connections and to its three commands.
struct TReplyCase {
  const char* Name;
  const char* Replies;
  int FirstColumn;
  bool NewDataBase, DeleteDataBase, ReOpenProject;
};

TEST_F(DesignLibraries, LoginAndVisibilityRepliesShapeTheWindow) {
  const TReplyCase cases[] = {
      {"width given", "Vessa_UserLoginDesigner CanLoginDesigner=3:True DataBaseListView_0=2:64\n", 64, true, true, true},
      {"width missing hides the column",
       "Vessa_UserLoginDesigner CanLoginDesigner=3:True\n"
       "Vessa_CheckObjectVisible NewDataBaseAction=3:True\n",
       0, true, false, false},
      {"width 0 hides the column",
       "Vessa_UserLoginDesigner CanLoginDesigner=3:True DataBaseListView_0=2:0\n"
       "Vessa_CheckObjectVisible DeleteDataBaseAction=3:True ReOpenProjectAction=3:True\n",
       0, false, true, true},
  };
  for (const TReplyCase& rc : cases) {
    SCOPED_TRACE(rc.Name);
    const bool visibility = std::string(rc.Replies).find("Vessa_CheckObjectVisible") != std::string::npos;
    std::vector<std::string> commands = {"Vessa_UserLoginDesigner"};
    if (visibility) commands.push_back("Vessa_CheckObjectVisible");
    Case.AddPlugin(commands, rc.Replies);
    TVessaFormVarGlobals globals;
    TVessaDllLoader loader(Case.Folder.string());
    auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
    ASSERT_TRUE(form->LibrariesLoaded);
    form->show();
    EXPECT_EQ(form->DataBaseListView->isColumnHidden(0), rc.FirstColumn == 0);
    if (rc.FirstColumn > 0) EXPECT_EQ(form->DataBaseListView->columnWidth(0), rc.FirstColumn);
    EXPECT_EQ(form->NewDataBaseAction->isVisible(), rc.NewDataBase);
    EXPECT_EQ(form->DeleteDataBaseAction->isVisible(), rc.DeleteDataBase);
    EXPECT_EQ(form->ReOpenProjectAction->isVisible(), rc.ReOpenProject);
    form.reset();
    loader.FreeAll();
  }
}

TEST_F(DesignLibraries, StoredPlacementComesBackAtTheNextStart) {
  {
    TVessaFormVarGlobals globals;
    globals.LoadGlobals();
    globals.Settings().MainFormParams = true;
    TVessaDllLoader loader(Case.Folder.string());
    auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
    ASSERT_TRUE(form->LibrariesLoaded);
    form->resize(720, 480);
    form->RepListView->setColumnWidth(1, 150);
    form->FunListView->setColumnWidth(2, 33);
    form.reset();
    loader.FreeAll();
    EXPECT_EQ(globals.Settings().MainForm_Width, 720);
    globals.SaveGlobals();
  }
  TVessaFormVarGlobals globals;
  globals.LoadGlobals();
  TVessaDllLoader loader(Case.Folder.string());
  auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
  EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form->width(), 720);
  EXPECT_EQ(form->height(), 480);
  EXPECT_EQ(form->RepListView->columnWidth(1), 150);
  EXPECT_EQ(form->FunListView->columnWidth(2), 33);
  form.reset();
  loader.FreeAll();
}

TEST_F(DesignLibraries, FirstStartOpensMaximised) {
  TVessaFormVarGlobals globals;
  globals.LoadGlobals();
  TVessaDllLoader loader(Case.Folder.string());
  auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  // Neither the SQL builder's nor the designer's pages show: the lists stay
  // on their panels.
  EXPECT_TRUE(form->SQLPageControl->isHidden());
  EXPECT_TRUE(form->ReportPageControl->isHidden());
  EXPECT_EQ(form->DatsSourceListView->parentWidget(), form->SQLPanel);
  EXPECT_EQ(form->RepListView->parentWidget(), form->ReportPanel);
  form.reset();
  loader.FreeAll();
}

TEST_F(DesignLibraries, CancelledCloseQuestionKeepsTheWindowAndRaisesNothing) {
  Case.AddPlugin({"Vessa_CloseProject", "Vessa_CloseDesigner"}, "");
  auto* ui = new TScriptedUiService;
  std::unique_ptr<TUiService> previous = InstallUiService(std::unique_ptr<TUiService>(ui));
  {
    TVessaFormVarGlobals globals;
    TVessaDllLoader loader(Case.Folder.string());
    auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
    ASSERT_TRUE(form->LibrariesLoaded);
    ASSERT_TRUE(form->OpenProjectFile(VESSA_SAMPLE_PROJECT));
    // Opening closed what was open before, nothing: a close of no folder.
    const std::string opened = Case.PluginLog();
    EXPECT_EQ(opened, "Vessa_CloseProject ProjectPath=\n");
    form->TreeView->setCurrentItem(form->SectionNode(kReportsNodeCode));
    EXPECT_EQ(form->RepListView->topLevelItemCount(), 3);
    form->SetModified(true);

    ui->Answers.push_back({IDCANCEL, {}});
    EXPECT_FALSE(form->close());
    ASSERT_EQ(ui->Asked.size(), 1u);
    EXPECT_EQ(ui->Asked[0].Caption, LoadLocaleStr(kSaveProjectCaptionText));
    EXPECT_EQ(ui->Asked[0].Text, LoadLocaleStr(kSaveProjectQuestionText));
    EXPECT_TRUE(form->Project().XmlParser);
    EXPECT_EQ(Case.PluginLog(), opened);

    // Not saving closes the project, then the designer.
    ui->Answers.push_back({IDNO, {}});
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->Project().XmlParser);
    const std::string folder = std::filesystem::path(VESSA_SAMPLE_PROJECT).parent_path().string();
    EXPECT_EQ(Case.PluginLog(), opened + "Vessa_CloseProject ProjectPath=" + folder + "\nVessa_CloseDesigner\n");
    form.reset();
    loader.FreeAll();
  }
  InstallUiService(std::move(previous));
}

TEST_F(DesignLibraries, EmbeddingSettingsGiveTheBuilderAndDesignerPages) {
  TVessaFormVarGlobals globals;
  globals.Settings().SQL_ParentForm = true;
  globals.Settings().Designer_ParentForm = true;
  TVessaDllLoader loader(Case.Folder.string());
  auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
  ASSERT_TRUE(form->LibrariesLoaded);
  EXPECT_FALSE(form->SQLPageControl->isHidden());
  ASSERT_EQ(form->SQLPageControl->count(), 2);
  EXPECT_EQ(form->SQLPageControl->widget(0), form->DataTab);
  EXPECT_EQ(form->DatsSourceListView->parentWidget(), form->DataTab);
  EXPECT_EQ(form->SQLPageControl->tabText(0), QString::fromUtf8("数据源列表"));
  EXPECT_EQ(form->SQLPageControl->widget(1), form->DataDesignTab);
  EXPECT_EQ(form->SQLPageControl->tabText(1), QString::fromUtf8("数据源设计"));
  EXPECT_FALSE(form->ReportPageControl->isHidden());
  ASSERT_EQ(form->ReportPageControl->count(), 2);
  EXPECT_EQ(form->ReportPageControl->widget(0), form->VewReportTab);
  EXPECT_EQ(form->RepListView->parentWidget(), form->VewReportTab);
  EXPECT_EQ(form->ReportPageControl->tabText(0), QString::fromUtf8("报表列表"));
  EXPECT_EQ(form->ReportPageControl->widget(1), form->DesignerTab);
  EXPECT_EQ(form->ReportPageControl->tabText(1), QString::fromUtf8("报表设计"));
  form.reset();
  loader.FreeAll();
}
