// TfOstraReportProForm: the designer program's only main window. A project
// tree on the left, a notebook on the right showing the list of the selected
// tree node (connections, data sources, reports, parameters, functions), the
// tool bar, the main menu, one pop-up menu per list, and two optional pages
// in which the SQL builder and the report designer run inside the window.
//
// The tree (TreeView). Each node keeps its kind as a code in the data role
// kTreeNodeCodeRole and its icon index in kTreeNodeIconRole:
//   1 project root, 15 connections, 2 data sources, 12 data-source folder,
//   4 reports, 5 report folder, 8 parameters, 10 functions.
// Folders have no elements of their own: a report or data source lies in the
// folder its Path names (folder captions from the section down joined by
// "."; empty for the section itself), so a folder exists in the document
// only while an item lies in it or below it.
//
// The lists. Every item keeps its element (of the project document, or for
// connections of the connection list) in kListItemNodeRole, and its state
// code in kListItemStateRole. Drags go only from the data-source and report
// lists to a folder or section of their own kind in the tree, inside this
// window: the drag carries a private MIME type naming the window and the
// row, and anything else is refused.
//
// Construction (in this order): the components; FormCreate (the window
// becomes the process's main window, CurItem and CurNode cleared, the lists'
// tags set, the recent projects read, the stored geometry applied or the
// window maximised); the embedding layout; the libraries loaded and bound
// (LibrariesLoaded; on failure the application is asked to quit and nothing
// else is made); the SQL builder; the bridge (a fatal message when there is
// none); the embedded pages fitted; the plug-ins; the texts and the plug-in
// command Vessa_CheckObjectVisible.
//
// Destruction: the SQL builder is closed, the bridge freed through the
// design library (which frees the data module and the connection list),
// the recent projects written, the geometry copied into the settings; the
// loader then unloads the libraries (the program does that after this
// window is gone).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QPoint>
#include <QtGui/QIcon>

#include "designer-app/TReportsForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerPluginCommands;
class TOstraMruMenu;
class TOstraDataBase;
class TOstraXMLNode2;
class TQtHostControl;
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
// The close question of a modified project (its caption: kSaveProjectCaptionText).
inline constexpr int kSaveProjectQuestionText = 1284;
// A project that does not load: the message before the cause.
inline constexpr int kLoadProjectErrorText = 1283;
// Most entries of the recent-projects list, and its INI file, named after
// the program, in the user's configuration folder beside the registry.
inline constexpr int kMaxRecentProjects = 4;
inline constexpr const char* kRecentProjectsFile = "VessaDesigner.INI";

// The tree's node codes (kTreeNodeCodeRole).
inline constexpr int kProjectNodeCode = 1;
inline constexpr int kDataSourcesNodeCode = 2;
inline constexpr int kReportsNodeCode = 4;
inline constexpr int kReportFolderCode = 5;
inline constexpr int kParamsNodeCode = 8;
inline constexpr int kFunctionsNodeCode = 10;
inline constexpr int kDataSourceFolderCode = 12;
inline constexpr int kConnectionsNodeCode = 15;
inline constexpr int kConnectionsNodeCodeAlt = 16;
// The icon index of a tree node or list item (kTreeNodeIconRole), in
// MainTreeImageList: 0 project, 1 data source, 2 report, 3 folder with
// sub-folders collapsed, 4 the same expanded, 5 parameter, 6 function,
// 7 connection.
inline constexpr int kTreeNodeIconRole = kTreeNodeCodeRole + 1;
inline constexpr int kProjectIcon = 0;
inline constexpr int kDataSourceIcon = 1;
inline constexpr int kReportIcon = 2;
inline constexpr int kCollapsedFolderIcon = 3;
inline constexpr int kExpandedFolderIcon = 4;
inline constexpr int kParamIcon = 5;
inline constexpr int kFunctionIcon = 6;
inline constexpr int kConnectionIcon = 7;
// A list item's element (a TOstraXMLNode2*, not owned) and state code.
inline constexpr int kListItemNodeRole = kTreeNodeCodeRole + 2;
inline constexpr int kListItemStateRole = kTreeNodeCodeRole + 3;
// State codes of the connection, report, parameter and function items (a
// data source's is its type).
inline constexpr int kConnectionItemState = 17;
inline constexpr int kReportItemState = 6;
inline constexpr int kParamItemState = 9;
inline constexpr int kFunctionItemState = 11;
// The private MIME type of a drag from a list to the tree.
inline constexpr const char* kListItemMimeType = "application/x-vessa-designer-list-item";

class TfOstraReportProForm : public TReportsForm {
 public:
  TfOstraReportProForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals);
  ~TfOstraReportProForm() override;

  // The result of the loader's LoadAll.
  bool LibrariesLoaded = false;
  // The selected item of the list that last changed, and its element.
  QTreeWidgetItem* CurItem = nullptr;
  TOstraXMLNode2* CurNode = nullptr;

  // ---- components (owned by the window) ----
  QTreeWidget* TreeView = nullptr;
  QSplitter* Splitter1 = nullptr;
  QStatusBar* StatusBar = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QStackedWidget* Notebook = nullptr;  // pages by name, see ShowPage
  QWidget* SQLPanel = nullptr;
  QTabWidget* SQLPageControl = nullptr;  // shown when the SQL builder is embedded
  QWidget* DataTab = nullptr;            // "数据源列表"
  QWidget* DataDesignTab = nullptr;      // "数据源设计"
  QWidget* ReportPanel = nullptr;
  QTabWidget* ReportPageControl = nullptr;  // shown when the designer is embedded
  QWidget* VewReportTab = nullptr;          // "报表列表"
  QWidget* DesignerTab = nullptr;           // "报表设计"
  QTreeWidget* DataBaseListView = nullptr;
  QTreeWidget* DatsSourceListView = nullptr;
  QTreeWidget* RepListView = nullptr;
  QTreeWidget* ParamsListView = nullptr;
  QTreeWidget* FunListView = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* DataSourceMenu = nullptr;
  QMenu* ReportMenu = nullptr;
  QMenu* ParamMenu = nullptr;
  QMenu* FunctionMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QMenu* ListDataBaseMenu = nullptr;
  QMenu* ListDataMenu = nullptr;
  QMenu* ListRepMenu = nullptr;
  QMenu* ListParamsMenu = nullptr;
  QMenu* ListFunctionMenu = nullptr;
  QMenu* TreePopupMenu = nullptr;  // the tree's pop-up: that of the selected section, or none
  QFileDialog* OpenDialog = nullptr;
  TOstraMruMenu* OstraMruMenu = nullptr;
  std::vector<QIcon> MainTreeImageList;

  // ---- actions (names as the menus and the plug-ins know them) ----
  QAction* FileisAction = nullptr;
  QAction* DataSourcesIsAction = nullptr;
  QAction* ReportIsAction = nullptr;
  QAction* ParamsIsAction = nullptr;
  QAction* FunctionIsAction = nullptr;
  QAction* NewProjectAction = nullptr;
  // The action "OpenProject"; the member is named apart from the
  // document's OpenProject, which it would hide.
  QAction* OpenProjectAction = nullptr;
  QAction* ReOpenProjectAction = nullptr;  // "最近打开项目", the recent projects' sub-menu
  QAction* SaveProjectAction = nullptr;
  QAction* VessaReportsOptAction = nullptr;
  QAction* CloseProjectAction = nullptr;
  QAction* AppClose = nullptr;
  QAction* NewTreeDirAction = nullptr;
  QAction* ModiTreeDirAction = nullptr;
  QAction* NewDataSourceAction = nullptr;
  QAction* ModiDataSourceAction = nullptr;
  QAction* ModiMastSourceAction = nullptr;
  QAction* DeleteDataSourceAction = nullptr;
  QAction* EditSQL = nullptr;
  QAction* ViewSQL = nullptr;
  QAction* ViewReportDataAction = nullptr;
  QAction* newreport = nullptr;
  QAction* ModiReportAction = nullptr;
  QAction* DeleteReport = nullptr;
  QAction* DesignReportAction = nullptr;
  QAction* SelectRepDataSource = nullptr;
  QAction* ViewReportAction = nullptr;
  QAction* NewParamAction = nullptr;
  QAction* ModiParamAction = nullptr;
  QAction* DeleteParamAction = nullptr;
  QAction* NewFunctionAction = nullptr;
  QAction* ModiFunctionAction = nullptr;
  QAction* DeleteFunctionAction = nullptr;
  QAction* NewDataBaseAction = nullptr;
  QAction* ModiDataBaseAction = nullptr;
  QAction* DeleteDataBaseAction = nullptr;
  QAction* ConnectDbAction = nullptr;
  QAction* DisConnectionDBAction = nullptr;
  QAction* HelpAction = nullptr;   // "报表设计帮助"; opens HelpFileName()
  QAction* AboutAction = nullptr;  // "关于..."
  QToolButton* TreeButton = nullptr;         // "项目树"
  QToolButton* CloseSystemButton = nullptr;  // "关闭系统"

  // ---- the program's start (Part of the window's first showing) ----
  // The login plug-in, then the project of the command line and the last
  // project. Runs once, from the first show event.
  void FormShow();
  // The command-line arguments after the program's name.
  std::vector<AnsiString> Arguments;

  // ---- the project ----
  // "新建项目": the new-project plug-in command or the dialog, then the
  // project made on disk and shown, modified and new.
  void NewProjectActionExecute();
  // "打开项目": the open-project plug-in command or OpenDialog.
  void OpenProjectExecute();
  // Opens a project file: the open-project plug-in command may replace the
  // path or refuse; the tree shows the project; it heads the recent list.
  bool OpenProjectFile(AnsiString path);
  // Closes the open project (asking to save a modified one); false when the
  // user cancels or the save fails.
  bool CloseCurrentProject();
  // "保存项目": the save; not modified when it succeeds.
  void SaveProjectActionExecute();
  // A chosen recent project: opened through OpenProjectFile when the file
  // exists (the recent list then moves it up whether or not it opened).
  void OstraMruMenuSelectFile(const AnsiString& fileName);
  // The recent projects, most recent first, and the one that headed the
  // list when it was read at start.
  const std::vector<AnsiString>& RecentProjects() const;
  const AnsiString& StartRecentProject() const { return StartRecent_; }
  // The file dialog of "打开项目"; true and the file on OK. Tests replace it.
  std::function<bool(AnsiString& fileName)> ExecuteOpenDialog;

  // ---- the tree and the lists ----
  // Opens the document named by CurrProjectName and fills the tree and the
  // lists; on any failure nothing stays open and the load error is shown.
  void LoadProjectView();
  // The tree and the parameter and function lists from the open document.
  void FillProjectView();
  // The folder node of path below the section node, made where missing.
  QTreeWidgetItem* AddFolderPath(QTreeWidgetItem* section, int folderCode, const AnsiString& path);
  // Whether a child of node has the name (without regard to case).
  bool FolderNameExists(QTreeWidgetItem* node, const AnsiString& name) const;
  void FillConnectionList();
  void FillDataSourceList();
  void FillReportList();
  void FillParamList();
  void FillFunctionList();
  QTreeWidgetItem* AddConnectionItem(TOstraXMLNode2* node);
  void UpdateConnectionItem(QTreeWidgetItem* item, TOstraXMLNode2* node);
  QTreeWidgetItem* AddDataSourceItem(TOstraXMLNode2* node);
  void UpdateDataSourceItem(QTreeWidgetItem* item, TOstraXMLNode2* node);
  QTreeWidgetItem* AddReportItem(TOstraXMLNode2* node);
  void UpdateReportItem(QTreeWidgetItem* item, TOstraXMLNode2* node);
  QTreeWidgetItem* AddParamItem(TOstraXMLNode2* node);
  void UpdateParamItem(QTreeWidgetItem* item, TOstraXMLNode2* node);
  QTreeWidgetItem* AddFunctionItem(TOstraXMLNode2* node);
  void UpdateFunctionItem(QTreeWidgetItem* item, TOstraXMLNode2* node);
  // A list item's element and a tree node's code.
  static TOstraXMLNode2* ItemNode(const QTreeWidgetItem* item);
  static int NodeCode(const QTreeWidgetItem* node);
  // The tree nodes of the sections (none without a project).
  QTreeWidgetItem* SectionNode(int code) const;
  // The notebook page of that name ("ProjectNote", "DataBaseListNode",
  // "DataSourceListNote", "ReportListNote", "ParamsListNote",
  // "FunctionsListNote").
  void ShowPage(const char* name);
  QString CurrentPage() const;

  // A tree node was selected: the page, the pop-up menu and the list.
  void TreeViewChange(QTreeWidgetItem* node);
  // A list's selected item changed.
  void ListSelectItem(QTreeWidget* list, QTreeWidgetItem* item);
  // Folder icons follow expanding and collapsing.
  void TreeViewExpanded(QTreeWidgetItem* node);
  void TreeViewCollapsed(QTreeWidgetItem* node);
  // "新建子目录" and "修改目录名称".
  void NewTreeDirActionExecute();
  void ModiTreeDirActionExecute();
  // After an item of a folder was deleted: empty folders removed upwards.
  void RemoveEmptyFolders();
  // The drag test and the drop of a list item on a tree node.
  bool TreeViewDragOver(QTreeWidget* source, QTreeWidgetItem* target) const;
  void TreeViewDragDrop(QTreeWidget* source, int row, QTreeWidgetItem* target);
  // The list's double click: the command that its item stands for.
  void ListDblClick(QTreeWidget* list);

  // ---- enabled states ----
  void FileisActionExecute();
  void DataSourcesIsActionExecute();
  void ReportIsActionExecute();
  void ParamsIsActionExecute();
  void FunctionIsActionExecute();
  void DataBaseGroupUpdate();
  void TreeDirGroupUpdate();
  void AllMenusActionExecute();

  // ---- TReportsFormBase ----
  AnsiString GetAppPath() override;
  // The help page beside the program, and the Help command that shows it.
  AnsiString HelpFileName();
  void HelpActionExecute();
  TOstraReportBase* CreateReportHost() override;
  void FreeReportHost() override;
  // The designer's tool button: the report's data sources chosen, then its
  // data sets built again.
  void SelectReportDataSources() override;
  // The data-source section with its folders: under the project root of
  // this window's tree, at the top of any other tree.
  void FillDataSourceFolders(QTreeWidget* tree) override;
  void AddConnectionsNode(QTreeWidget* tree) override;
  // Also enables SaveProjectAction exactly while the project is modified.
  void SetModified(bool value) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ProjectReloaded() override;

 private:
  void FormCreate();
  void FormDestroy();
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildLayout();
  void EmbeddingLayout();
  void ClearProjectView();
  void FillFolders(QTreeWidgetItem* section, int folderCode, TOstraXMLNode2* list, const char* tag);
  void FillItemList(QTreeWidget* list, TOstraXMLNode2* root, const char* tag, int sectionCode,
                    QTreeWidgetItem* (TfOstraReportProForm::*add)(TOstraXMLNode2*));
  QTreeWidgetItem* NewTreeNode(QTreeWidgetItem* parent, const QString& text, int code, int icon);
  void SetNodeIcon(QTreeWidgetItem* node, int icon);
  void StartListDrag(QTreeWidget* list);
  void SQLPageControlChange();
  void ReportPageControlChange();
  QTreeWidget* ListOfTag(int tag) const;

  std::unique_ptr<TDesignerPluginCommands> Plugins_;
  TOstraReportBase* Bridge_ = nullptr;  // the design library's
  // The design page as the embedded designer's parent (Designer_ParentForm).
  std::unique_ptr<TQtHostControl> DesignerHost_;
  bool Shown_ = false;
  bool Filling_ = false;  // lists being refilled: no selection handling
  AnsiString StartRecent_;
  QTreeWidget* DragList_ = nullptr;  // the list a plain left press may start a drag from
  QPoint DragStart_;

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
  // The connection list's pop-up: connect and disconnect follow the
  // selected connection's state.
  void ListDataBaseMenuPopup();

  // The template files the next successful save removes.
  const std::vector<AnsiString>& PendingTemplateRemovals() const { return PendingRemovals_; }
  // Saves, then removes the pending templates that no report of the
  // project names.
  bool WriteProjectHeader() override;
  // Forgets the pending removals: an unsaved project keeps its files.
  void CloseProject() override;

 private:
  void ConnectCommands();
  // The tree and the lists stop reaching the window (it is going).
  void DisconnectCommands();
  bool Confirm(int textId);
  // The path of the selected tree node below the section of that code;
  // empty when the selection lies outside the section.
  AnsiString SelectedSectionPath(int sectionCode);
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
