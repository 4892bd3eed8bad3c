// TfOstraReportProForm: the designer program's main window, built here as
// far as the program's start and end need it: the project tree beside the
// five lists (connections, data sources, reports, parameters, functions),
// the File menu with the recent projects, the tool bar's "关闭系统", the
// embedding pages when the settings ask for them, the loader's libraries
// and the bridge, the plug-in commands of start and end, and the window's
// stored geometry. The project commands themselves come with the window's
// later parts; a project given at start is opened and its lists shown.
//
// Construction (in this order): FormCreate (the window becomes the
// process's main window, CurItem and CurNode cleared, the lists' tags set,
// the stored geometry applied or the window maximised); the embedding
// layout; the libraries loaded and bound (LibrariesLoaded; on failure the
// application is asked to quit and nothing else is made); the SQL builder;
// the bridge (a fatal message when there is none); the plug-ins; the texts
// and the plug-in command Vessa_CheckObjectVisible.
//
// Destruction: the SQL builder is closed, the bridge freed through the
// design library (which frees the data module and the connection list),
// the geometry copied into the settings; the loader then unloads the
// libraries (the program does that after this window is gone).
#pragma once

#include <memory>

#include "designer-app/TReportsForm.h"

class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vr {

class TDesignerPluginCommands;
class TOstraDataBase;
class TOstraXMLNode2;
class TVessaDllLoader;
class TVessaFormVarGlobals;

// Tags of the data-source, report, parameter and function lists.
inline constexpr int kDataSourceListTag = 3;
inline constexpr int kReportListTag = 6;
inline constexpr int kParamListTag = 9;
inline constexpr int kFunctionListTag = 11;
// The fatal message of missing or mismatched libraries (caption, text).
inline constexpr int kMissingFilesCaptionText = 2223;
inline constexpr int kMissingFilesText = 2224;
// The close question of a modified project (text, caption).
inline constexpr int kSaveProjectQuestionText = 1284;
inline constexpr int kSaveProjectCaptionText = 1285;
// Most entries of the recent-projects list.
inline constexpr int kMaxRecentProjects = 4;

class TfOstraReportProForm : public TReportsForm {
 public:
  TfOstraReportProForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals);
  ~TfOstraReportProForm() override;

  // The result of the loader's LoadAll.
  bool LibrariesLoaded = false;
  QTreeWidgetItem* CurItem = nullptr;
  TOstraXMLNode2* CurNode = nullptr;

  // Components (owned by the window).
  QTreeWidget* ProjectTree = nullptr;
  QSplitter* Splitter1 = nullptr;
  QStackedWidget* ListPanel = nullptr;
  QTabWidget* DataPages = nullptr;    // "数据源列表" / "数据源设计", when embedded
  QTabWidget* ReportPages = nullptr;  // "报表列表" / "报表设计", when embedded
  QWidget* DataDesignTab = nullptr;
  QWidget* DesignerTab = nullptr;
  QTreeWidget* DataBaseListView = nullptr;
  QTreeWidget* DatsSourceListView = nullptr;
  QTreeWidget* RepListView = nullptr;
  QTreeWidget* ParamsListView = nullptr;
  QTreeWidget* FunListView = nullptr;
  QAction* NewDataBaseAction = nullptr;
  QAction* DeleteDataBaseAction = nullptr;
  QAction* ReOpenProjectAction = nullptr;
  QAction* ExitAction = nullptr;
  QToolButton* CloseSystemButton = nullptr;

  // The first showing: the login plug-in, then the project of the command
  // line and the last project. Runs once, from the first show event.
  void FormShow();
  // Opens a project file: the open-project plug-in command may replace the
  // path or refuse; the lists show the project; it heads the recent list.
  bool OpenProjectFile(AnsiString path);
  // Closes the open project (asking to save a modified one); false when the
  // user cancels.
  bool CloseCurrentProject();
  // The recent projects, most recent first, and the one that headed the
  // list when it was read at start.
  const std::vector<AnsiString>& RecentProjects() const { return Recent_; }
  const AnsiString& StartRecentProject() const { return StartRecent_; }

  // The command-line arguments after the program's name.
  std::vector<AnsiString> Arguments;

  // ---- TReportsFormBase ----
  AnsiString GetAppPath() override;
  TOstraReportBase* CreateReportHost() override;
  void FreeReportHost() override;
  void SelectReportDataSources() override;
  void FillDataSourceFolders(QTreeWidget*) override {}
  void AddConnectionsNode(QTreeWidget*) override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  void BuildLayout();
  void EmbeddingLayout();
  void LoadProjectView();
  void ClearProjectView();
  void ReadRecent();
  void WriteRecent();
  void AddRecent(const AnsiString& path);
  AnsiString RecentFile();

  std::unique_ptr<TDesignerPluginCommands> Plugins_;
  TOstraReportBase* Bridge_ = nullptr;  // the design library's
  bool Shown_ = false;
  std::vector<AnsiString> Recent_;
  AnsiString StartRecent_;

  // ---- the item and connection commands (TfOstraReportProForm_Commands.cpp) ----
  // Each reads the selected item's node into its record, hands the record
  // to a dialog export of a design library (an export that answers 0, or is
  // missing, is a Cancel and changes nothing), and on OK writes the record
  // back, updates the list and marks the project modified.
  //
  // Report templates are never removed while the project is unsaved: the
  // template of a deleted report, and the old template of a report saved
  // under a new name, are removed by the next successful save
  // (PendingTemplateRemovals); closing without saving keeps them. A report
  // made again under such a name keeps the file it was given.
 public:
  // The connection list's pop-up menu and its commands.
  QMenu* ListDataBaseMenu = nullptr;
  QAction* ModiDataBaseAction = nullptr;
  QAction* ConnectDbAction = nullptr;
  QAction* DisConnectionDBAction = nullptr;

  void NewDataSourceActionExecute();
  void ModiDataSourceActionExecute();
  void ModiMastSourceActionExecute();
  void DeleteDataSourceActionExecute();
  void EditSQLExecute();
  void ViewSQLExecute();
  void ViewReportDataActionExecute();

  void newreportExecute();
  void ModiReportActionExecute();
  void DesignReportActionExecute();
  void ViewReportActionExecute();
  // fromAction: the window's own command; otherwise the designer's tool
  // button, after which the report's data sets are built again.
  void SelectRepDataSourceExecute(bool fromAction = true);
  void DeleteReportExecute();

  void NewParamActionExecute();
  void ModiParamActionExecute();
  void DeleteParamActionExecute();
  void NewFunctionActionExecute();
  void ModiFunctionActionExecute();
  void DeleteFunctionActionExecute();

  void NewDataBaseActionExecute();
  void ModiDataBaseActionExecute();
  void DeleteDataBaseActionExecute();
  void ConnectDbActionExecute();
  void DisConnectionDBActionExecute();
  void ListDataBaseMenuPopup();

  // A list item for a node of the project (or, in DataBaseListView, of the
  // connection list): the node kept as the item's data, the columns of its
  // list. The node of an item, none for none.
  QTreeWidgetItem* PutListItem(QTreeWidget* list, TOstraXMLNode2* node);
  void RefreshListItem(QTreeWidgetItem* item);
  static TOstraXMLNode2* ListItemNode(const QTreeWidgetItem* item);
  // Selects an item as the lists do: CurItem and CurNode, and for a report
  // the bridge's report node.
  void SelectListItem(QTreeWidget* list, QTreeWidgetItem* item);
  // Whether DesignReportAction may run: a designed report selected whose
  // node the bridge holds.
  bool DesignReportEnabled();

  // The template files the next successful save removes.
  const std::vector<AnsiString>& PendingTemplateRemovals() const { return PendingRemovals_; }
  // Saves, then removes the pending templates that no report of the
  // project names.
  bool WriteProjectHeader() override;
  // Forgets the pending removals: an unsaved project keeps its files.
  void CloseProject() override;

 private:
  void ConnectCommands();
  // The lists stop reaching the commands (the window is going).
  void DisconnectCommands();
  bool Confirm(int textId);
  // The path of the selected tree node below the section of that code;
  // empty when the selection lies outside the section.
  AnsiString SelectedSectionPath(uint8_t sectionCode);
  // After a delete: the selected folder and its parents go while no item
  // lies in them and they hold no folder.
  void RemoveEmptyFolders(uint8_t sectionCode, uint8_t folderCode, int kind);
  // The open-report plug-in step: the plug-in may supply a missing template.
  void OpenReportPluginStep();
  void DeleteListItem(QTreeWidgetItem* item);
  bool DataBasePreStep(int doType, bool& showServerInfo);
  TOstraDataBase* SelectedConnection();
  void SetSelectedConnected(bool connected);
  void PendTemplateRemoval(const AnsiString& file);
  void KeepTemplate(const AnsiString& file);

  std::vector<AnsiString> PendingRemovals_;
};

// The process's main window, none before FormCreate and after the window.
TfOstraReportProForm* MainReportForm();

}  // namespace vr
