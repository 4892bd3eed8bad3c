// The designer program's main window: its components, the project tree and
// the lists, folders, drags, enabled states, the recent projects and the
// window side of a project's new, open, close and save.
#include "designer-app/TfOstraReportProForm.h"

#include <QtCore/QMimeData>
#include <QtGui/QCloseEvent>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "designer-app/TDesignerPluginCommands.h"
#include "designer-app/TOstraMruMenu.h"
#include "designer-app/TProjectFolderTree.h"
#include "designer-app/TOstra_OptionsForm.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfNewProject.h"
#include "designer-app/TfSelectDesSource.h"
#include "designer-app/TfrmAbout.h"
#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "foundation/ProjectRecords.h"
#include "output/forms/TQtHostControl.h"
#include "output/forms/ToolIcons.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginManager.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/ConnectionString.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ShellOpen.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Set by FormCreate during construction and cleared by the destructor if it still points at that
// window, so MainReportForm gives null before the first window and after the last. It is a plain
// pointer and owns nothing.
TfOstraReportProForm* gMainForm = nullptr;

// The tree's width as designed.
constexpr int kTreeWidth = 193;
// The help file, in the program's folder.
constexpr const char* kHelpFile = "VessaDesigner.html";

// The source's literals are UTF-8. U turns them into text for Qt widgets, and Cp below turns them
// into code page 936 for functions that take an AnsiString. Passing a raw literal to the wrong
// side garbles the Chinese text.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
AnsiString Cp(const char* utf8) { return Utf8ToCp936(utf8); }

// The window's own texts.
constexpr const char* kFolderCaption = "目录操作";
constexpr const char* kFolderPrompt = "输入新目录名称:";
// Ends with a colon because the callers append the refused folder name directly to it.
constexpr const char* kFolderExists = "已经有其他的目录名为：";
// This caption and the view caption two lines below are the starting texts in BuildActions.
// DataSourcesIsActionExecute swaps them for the stored-procedure pair when the selected data
// source has the procedure type, and back again for other selections.
constexpr const char* kEditSqlText = "编辑SQL语句";
constexpr const char* kEditProcedureText = "编辑存储过程";
constexpr const char* kViewSqlText = "查看SQL语句";
constexpr const char* kViewProcedureText = "查看存储过程";

// Data-source types as the lists and commands test them.
constexpr int kSqlSourceType = 0;
constexpr int kProcedureSourceType = 1;
// Type 2 is not among the tested values: a data source of that type gets both SQL commands
// disabled. Type 3 is handled like plain SQL, including on the embedded design page.
constexpr int kOtherSourcesType = 3;

// One column of a list: its caption in UTF-8 and its starting width in pixels, which ApplyWidths
// may replace with a stored one.
struct TListColumn {
  const char* Caption;
  int Width;
};

// Makes a flat list out of a tree widget. Selection is by single rows because the window tracks
// one selected item (CurItem) and its element (CurNode), not a set.
QTreeWidget* NewList(QWidget* parent, const char* name, std::initializer_list<TListColumn> columns) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformRowHeights(true);
  // With this policy Qt emits customContextMenuRequested instead of showing a menu itself.
  // BuildLayout connects that signal to the popup belonging to the list.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QStringList labels;
  for (const TListColumn& c : columns) labels << U(c.Caption);
  list->setHeaderLabels(labels);
  int i = 0;
  for (const TListColumn& c : columns) list->setColumnWidth(i++, c.Width);
  return list;
}

// A stored width of -1 or 0 keeps the designed one.
void ApplyWidths(QTreeWidget* list, const TListColumnWidths& w) {
  // Both limits are needed: the record is read for three widths, and a list could have fewer
  // columns than that.
  for (int i = 0; i < 3 && i < list->columnCount(); ++i)
    if (w.Width[i] > 0) list->setColumnWidth(i, w.Width[i]);
}

// Qt gives 0 as the width of a hidden column. If FormShow hid the first connection column, 0 is
// therefore what gets kept, and ApplyWidths then leaves the designed width at the next start.
void KeepWidths(QTreeWidget* list, TListColumnWidths& w) {
  for (int i = 0; i < 3 && i < list->columnCount(); ++i) w.Width[i] = list->columnWidth(i);
}

// The object name is the key ShowPage searches for, so it must match the string used there. The
// page gets its layout here because callers add widgets through page->layout() without testing it.
QWidget* NewPage(QStackedWidget* notebook, const char* name) {
  auto* page = new QWidget(notebook);
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  notebook->addWidget(page);
  return page;
}

// Moves an existing widget to another page. The new parent must already have a layout; BuildLayout
// gives one to DataTab and VewReportTab, the two pages EmbeddingLayout uses this for.
void Put(QWidget* parent, QWidget* child) {
  child->setParent(parent);
  parent->layout()->addWidget(child);
}

// True for the folders the user makes inside a section, false for the section nodes themselves.
// Renaming and removing are limited to these. The two tests below accept the section node as well
// as its folders.
bool IsFolderCode(int code) { return code == kDataSourceFolderCode || code == kReportFolderCode; }
bool IsDataSourceCode(int code) { return code == kDataSourcesNodeCode || code == kDataSourceFolderCode; }
bool IsReportCode(int code) { return code == kReportsNodeCode || code == kReportFolderCode; }
// Maps a folder's code to that of the section it lies in, which GetTreeNodePath is given along
// with the node. A code that belongs to neither foldered section comes back unchanged.
int SectionOf(int code) {
  if (IsDataSourceCode(code)) return kDataSourcesNodeCode;
  if (IsReportCode(code)) return kReportsNodeCode;
  return code;
}

// Text that is not a number reads as 0. For a data source's Type, 0 is the SQL type, so an
// unreadable Type is treated as SQL.
int AttributeInt(const TOstraXMLNode2* node, const char* name) {
  return StrToIntDef(node->GetAttribute(name), 0);
}

// The index comes from an attribute of the project file, so it is checked at both ends: with three
// names, index 2 gives the last one, while 3 or -1 gives an empty text instead of reading outside
// the list.
QString TypeText(const TStringList& names, int index) {
  return index >= 0 && index < names.Count() ? ToQString(names[index]) : QString();
}

// What a drag from a list carries: the window, the list's tag and the row.
QByteArray DragPayload(const void* window, int tag, int row) {
  // The three parts are joined by single spaces, the window's address in hexadecimal and the
  // others in decimal. A window at 0x7f10, tag 2 and row 5 give "7f10 2 5". ReadPayload depends on
  // exactly this form.
  return QByteArray::number(reinterpret_cast<quintptr>(window), 16) + ' ' + QByteArray::number(tag) + ' ' +
         QByteArray::number(row);
}

// Accepts a payload of exactly three readable numbers whose address equals this window's. The
// address is compared and not followed, so a drag from another window is refused without touching
// its memory. The tag and row may be written even when the result is false, so the caller has to
// test the result first.
bool ReadPayload(const QMimeData* data, const void* window, int& tag, int& row) {
  if (!data || !data->hasFormat(kListItemMimeType)) return false;
  const QList<QByteArray> parts = data->data(kListItemMimeType).split(' ');
  if (parts.size() != 3) return false;
  bool ok1 = false, ok2 = false, ok3 = false;
  const quintptr owner = parts[0].toULongLong(&ok1, 16);
  tag = parts[1].toInt(&ok2);
  row = parts[2].toInt(&ok3);
  return ok1 && ok2 && ok3 && owner == reinterpret_cast<quintptr>(window);
}

}  // namespace

TfOstraReportProForm* MainReportForm() { return gMainForm; }

TfOstraReportProForm::TfOstraReportProForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals)
    : TReportsForm(loader, globals),
      Plugins_(std::make_unique<TDesignerPluginCommands>(globals.PluginManager(), PluginCommand())) {
  // The name has to be set before FormCreate, which builds the recent list's section name from it.
  setObjectName("fOstraReportProForm");
  // The order of these three steps matters. FormCreate tags the lists and sets widths on widgets
  // BuildLayout has made, and EmbeddingLayout then moves two of those lists into their tab pages.
  BuildLayout();
  FormCreate();
  EmbeddingLayout();
  ShowSelectDesSource = [](TReportsForm& window) { ShowReportSources(window); };
  ConnectCommands();

  // Assigned before the libraries are loaded, because it is the loader's way of telling a fatal
  // failure. The constructor also calls it itself further down, when no report host could be made.
  Loader_.OnFatal = [this] {
    const AnsiString caption = LoadLocaleStr(kMissingFilesCaptionText), text = LoadLocaleStr(kMissingFilesText);
    // Told on stderr too, where a start without a screen leaves its trace.
    std::fprintf(stderr, "VessaDesigner: %s: %s\n", Cp936ToUtf8Lossy(caption).c_str(), Cp936ToUtf8Lossy(text).c_str());
    std::fflush(stderr);
    ShowReportError(caption, text, AnsiString(), true);
  };
  LibrariesLoaded = Loader_.LoadAll(this, &Globals_);
  // Leaving here skips the SQL builder, the report host and the plug-in list. The methods that use
  // Bridge_ or SqlBuilderForm test them for null, and LibrariesLoaded tells the creator of the
  // window what happened.
  if (!LibrariesLoaded) {
    QApplication::quit();
    return;
  }
  const TOstraVessaDesignerGlobals& s = Globals_.Settings();
  // With the embedding setting on, the builder becomes a child of the design page; otherwise it
  // gets no parent. Globals_ holds the pointer, but the form is closed through the loader, as the
  // destructor does.
  Globals_.SqlBuilderForm = Loader_.CreateSQLBuilderForm(s.SQL_ParentForm ? DataDesignTab : nullptr);
  InitReportHost();
  if (!GetReportHost()) {
    Loader_.OnFatal();
    QApplication::quit();
  }
  if (s.SQL_ParentForm && Globals_.SqlBuilderForm)
    Globals_.SqlBuilderForm->FitToParent(DataDesignTab->width(), DataDesignTab->height());
  // The starting size of the embedded designer. Later sizes come from eventFilter, which does the
  // same at each resize of the page.
  if (s.Designer_ParentForm && Bridge_) Bridge_->FitDesignerForm(DesignerTab->width(), DesignerTab->height());
  Globals_.PluginManager().MainWindowHandle = this;
  Globals_.PluginManager().LoadFromFile(GetAppPath(), kPluginListFile);
  LoadCaptionTexts();
  // A plug-in may hide these commands. When Raise gives false the reply is not read, and the
  // actions keep the visibility they were built with.
  if (Plugins_->Raise(kCmdCheckObjectVisible, {{"NewDataBaseAction", false}, {"DeleteDataBaseAction", false}},
                      true)) {
    NewDataBaseAction->setVisible(Plugins_->ReadBool("NewDataBaseAction"));
    DeleteDataBaseAction->setVisible(Plugins_->ReadBool("DeleteDataBaseAction"));
    ReOpenProjectAction->setVisible(Plugins_->ReadBool("ReOpenProjectAction"));
  }
  // No node is selected yet, so NodeCode gives 0. This call brings the actions to their state for
  // an empty window.
  AllMenusActionExecute();
}

TfOstraReportProForm::~TfOstraReportProForm() {
  // The steps go from the outside in: commands are disconnected first, then the builder and the
  // designer go, then the report host they belong with, and last the settings are kept.
  DisconnectCommands();
  Loader_.CloseSQLBuilderForm();
  Globals_.SqlBuilderForm = nullptr;
  // An embedded designer still open goes with its page, before the library.
  if (DesignerHost_) {
    // The project's pointer is cleared before the host is destroyed, so that nothing reached
    // through the project can use a parent that no longer exists.
    Project().DesignerParent = nullptr;
    DesignerHost_.reset();
  }
  ReleaseReportHost();
  // Reads positions and column widths from the widgets. They still exist here, since Qt deletes
  // child widgets in the base class's destructor, after this body has finished.
  FormDestroy();
  if (gMainForm == this) gMainForm = nullptr;
}

// ---- components ----

void TfOstraReportProForm::BuildActions() {
  // Builds the tree's pictures and then the actions from one table. It has to run before
  // BuildMenus and BuildToolBar, which copy the action pointers into their groups.
  QStyle* st = style();
  // The position in this list is the icon number that SetNodeIcon and the Update...Item methods
  // use. Inserting or moving an entry changes the pictures of the nodes and items after it.
  MainTreeImageList = {
      st->standardIcon(QStyle::SP_DirHomeIcon),         st->standardIcon(QStyle::SP_FileDialogDetailedView),
      st->standardIcon(QStyle::SP_FileIcon),            st->standardIcon(QStyle::SP_DirClosedIcon),
      st->standardIcon(QStyle::SP_DirOpenIcon),         st->standardIcon(QStyle::SP_FileDialogInfoView),
      st->standardIcon(QStyle::SP_FileDialogContentsView), st->standardIcon(QStyle::SP_DriveNetIcon)};
  // One action: where its pointer is stored, its object name, caption, shortcut and picture. An
  // empty key sequence means no shortcut.
  struct TActionRow {
    QAction** Field;
    // The object name is not in each case the field's name: OpenProjectAction is named
    // "OpenProject". A lookup by name must use the text in this table.
    const char* Name;
    const char* Caption;
    QKeySequence Key;
    const char* Icon;  // the picture of its tool button and menu item; none: nullptr
  };
  const TActionRow rows[] = {
      {&NewProjectAction, "NewProjectAction", "新建项目", QKeySequence("Ctrl+N"), "project-new"},
      {&OpenProjectAction, "OpenProject", "打开项目", QKeySequence("Ctrl+O"), "project-open"},
      {&ReOpenProjectAction, "ReOpenProjectAction", "最近打开项目", {}, nullptr},
      {&SaveProjectAction, "SaveProjectAction", "保存项目", QKeySequence("Ctrl+S"), "save"},
      {&VessaReportsOptAction, "VessaReportsOptAction", "设置报表项目参数", {}, "project-options"},
      {&CloseProjectAction, "CloseProjectAction", "关闭项目", {}, "project-close"},
      {&AppClose, "AppClose", "退出", QKeySequence("Ctrl+E"), "exit"},
      {&NewTreeDirAction, "NewTreeDirAction", "新建子目录", {}, "folder-new"},
      {&ModiTreeDirAction, "ModiTreeDirAction", "修改目录名称", {}, "folder-rename"},
      {&NewDataSourceAction, "NewDataSourceAction", "新建数据源", {}, "datasource-new"},
      {&ModiDataSourceAction, "ModiDataSourceAction", "修改数据源", {}, "datasource-edit"},
      {&ModiMastSourceAction, "ModiMastSourceAction", "设置主从关系", {}, "master-detail"},
      {&DeleteDataSourceAction, "DeleteDataSourceAction", "删除数据源", {}, "datasource-delete"},
      {&EditSQL, "EditSQL", kEditSqlText, {}, "sql-edit"},
      {&ViewSQL, "ViewSQL", kViewSqlText, {}, "sql-view"},
      {&ViewReportDataAction, "ViewReportDataAction", "查看数据源数据", {}, "datasource-view-data"},
      {&newreport, "newreport", "新增报表", {}, "report-new"},
      {&ModiReportAction, "ModiReportAction", "修改报表", {}, "report-edit"},
      {&DeleteReport, "DeleteReport", "删除报表", {}, "report-delete"},
      {&DesignReportAction, "DesignReportAction", "设计报表", {}, "report-design"},
      {&SelectRepDataSource, "SelectRepDataSource", "选择报表数据源", {}, "report-sources"},
      {&ViewReportAction, "ViewReportAction", "报表输出预览", {}, "preview"},
      {&NewParamAction, "NewParamAction", "新增系统参数", {}, "param-new"},
      {&ModiParamAction, "ModiParamAction", "调整系统参数", {}, "param-edit"},
      {&DeleteParamAction, "DeleteParamAction", "删除系统参数", {}, "param-delete"},
      {&NewFunctionAction, "NewFunctionAction", "新建函数", {}, "function-new"},
      {&ModiFunctionAction, "ModiFunctionAction", "修改函数", {}, "function-edit"},
      {&DeleteFunctionAction, "DeleteFunctionAction", "删除函数", {}, "function-delete"},
      {&NewDataBaseAction, "NewDataBaseAction", "新增数据库连接", {}, "connection-new"},
      {&ModiDataBaseAction, "ModiDataBaseAction", "修改数据库连接", {}, "connection-edit"},
      {&DeleteDataBaseAction, "DeleteDataBaseAction", "删除数据库连接", {}, "connection-delete"},
      {&ConnectDbAction, "ConnectDbAction", "连接数据库", {}, "connect"},
      {&DisConnectionDBAction, "DisConnectionDBAction", "断开数据库", {}, "disconnect"},
      {&HelpAction, "HelpAction", "报表设计帮助", {}, "help"},
      {&AboutAction, "AboutAction", "关于...", {}, "about"},
  };
  for (const TActionRow& r : rows) {
    auto* a = new QAction(U(r.Caption), this);
    a->setObjectName(r.Name);
    if (!r.Key.isEmpty()) a->setShortcut(r.Key);
    if (r.Icon) a->setIcon(ToolIcon(r.Icon));
    *r.Field = a;
  }
  // Two tool-bar buttons' hints differ from their actions' texts (the
  // menus show no hints).
  NewTreeDirAction->setToolTip(U("新建目录"));
  ModiMastSourceAction->setToolTip(U("设置主数据源关联"));

  // The lambdas drop the checked flag that triggered carries, because the handlers take no
  // arguments.
  connect(NewProjectAction, &QAction::triggered, this, [this] { NewProjectActionExecute(); });
  connect(OpenProjectAction, &QAction::triggered, this, [this] { OpenProjectExecute(); });
  connect(SaveProjectAction, &QAction::triggered, this, [this] { SaveProjectActionExecute(); });
  connect(VessaReportsOptAction, &QAction::triggered, this, [this] { RunOptionsDialog(this, Globals_.Settings()); });
  connect(CloseProjectAction, &QAction::triggered, this, [this] { CloseCurrentProject(); });
  connect(AppClose, &QAction::triggered, this, [this] { close(); });
  connect(NewTreeDirAction, &QAction::triggered, this, [this] { NewTreeDirActionExecute(); });
  connect(ModiTreeDirAction, &QAction::triggered, this, [this] { ModiTreeDirActionExecute(); });
  connect(HelpAction, &QAction::triggered, this, [this] { HelpActionExecute(); });
  // The help page ships beside the program; without it the item stays,
  // disabled, and says why.
  if (!FileExists(HelpFileName())) {
    HelpAction->setEnabled(false);
    HelpAction->setToolTip(U("没有找到帮助文件：") + ToQString(HelpFileName()));
  }
  connect(AboutAction, &QAction::triggered, this, [this] { ShowAbout(this, CaptionTitle()); });
}

void TfOstraReportProForm::BuildMenus() {
  // Stores the menu's own action in a member under the given name and runs the given update just
  // before the menu opens, so its items show states worked out at that moment.
  auto header = [this](QMenu* menu, QAction*& field, const char* name, void (TfOstraReportProForm::*update)()) {
    field = menu->menuAction();
    field->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, this, [this, update] { (this->*update)(); });
  };
  FileMenu = menuBar()->addMenu(U("项目管理"));
  FileMenu->setObjectName("FileMenu");
  header(FileMenu, FileisAction, "FileisAction", &TfOstraReportProForm::FileisActionExecute);
  FileMenu->addActions({NewProjectAction, OpenProjectAction, ReOpenProjectAction, SaveProjectAction, VessaReportsOptAction,
                        CloseProjectAction});
  FileMenu->addSeparator();
  FileMenu->addAction(AppClose);
  // The submenu starts empty. BuildLayout hands this action to OstraMruMenu as its ParentItem,
  // which ties the recent projects to it.
  ReOpenProjectAction->setMenu(new QMenu(this));

  // The folder commands appear in the data-source menu and in the report menu. Both hold the same
  // action objects, so one enabled state set by TreeDirGroupUpdate serves both places.
  const std::vector<QAction*> folders = {NewTreeDirAction, ModiTreeDirAction};
  const std::vector<QAction*> sources = {NewDataSourceAction, ModiDataSourceAction, ModiMastSourceAction,
                                         DeleteDataSourceAction, EditSQL, ViewSQL, ViewReportDataAction};
  const std::vector<QAction*> reports = {newreport,          ModiReportAction,    DeleteReport,
                                         DesignReportAction, SelectRepDataSource, ViewReportAction};
  const std::vector<QAction*> params = {NewParamAction, ModiParamAction, DeleteParamAction};
  const std::vector<QAction*> functions = {NewFunctionAction, ModiFunctionAction, DeleteFunctionAction};
  const std::vector<QAction*> connections = {NewDataBaseAction, ModiDataBaseAction, DeleteDataBaseAction,
                                             ConnectDbAction, DisConnectionDBAction};
  // Puts a separator between groups but not before the first, so three groups get two separators.
  auto fill = [](QMenu* menu, std::initializer_list<const std::vector<QAction*>*> groups) {
    bool first = true;
    for (const auto* g : groups) {
      if (!first) menu->addSeparator();
      first = false;
      for (QAction* a : *g) menu->addAction(a);
    }
  };
  auto menu = [this](const char* caption, const char* name) {
    QMenu* m = menuBar()->addMenu(U(caption));
    m->setObjectName(name);
    return m;
  };
  DataSourceMenu = menu("数据源管理", "DataSourceMenu");
  header(DataSourceMenu, DataSourcesIsAction, "DataSourcesIsAction", &TfOstraReportProForm::DataSourcesIsActionExecute);
  fill(DataSourceMenu, {&folders, &sources});
  ReportMenu = menu("报表管理", "ReportMenu");
  header(ReportMenu, ReportIsAction, "ReportIsAction", &TfOstraReportProForm::ReportIsActionExecute);
  fill(ReportMenu, {&folders, &reports});
  ParamMenu = menu("系统参数设计", "ParamMenu");
  header(ParamMenu, ParamsIsAction, "ParamsIsAction", &TfOstraReportProForm::ParamsIsActionExecute);
  fill(ParamMenu, {&params});
  FunctionMenu = menu("函数管理", "FunctionMenu");
  header(FunctionMenu, FunctionIsAction, "FunctionIsAction", &TfOstraReportProForm::FunctionIsActionExecute);
  fill(FunctionMenu, {&functions});
  HelpMenu = menu("帮助", "HelpMenu");
  HelpMenu->addActions({HelpAction, AboutAction});
  HelpMenu->setToolTipsVisible(true);

  // A context menu refreshes the states of the whole window before it opens, not just those of its
  // own group, since the popups mix commands from several groups.
  auto popup = [this](const char* name) {
    auto* m = new QMenu(this);
    m->setObjectName(name);
    connect(m, &QMenu::aboutToShow, this, [this] { AllMenusActionExecute(); });
    return m;
  };
  ListDataBaseMenu = popup("ListDataBaseMenu");
  fill(ListDataBaseMenu, {&connections});
  // The data-source list's menu puts its SQL commands first.
  const std::vector<QAction*> sql = {EditSQL, ViewSQL};
  const std::vector<QAction*> sourceRest = {NewDataSourceAction, ModiDataSourceAction, ModiMastSourceAction,
                                            DeleteDataSourceAction, ViewReportDataAction};
  ListDataMenu = popup("ListDataMenu");
  fill(ListDataMenu, {&folders, &sql, &sourceRest});
  ListRepMenu = popup("ListRepMenu");
  fill(ListRepMenu, {&folders, &reports});
  ListParamsMenu = popup("ListParamsMenu");
  fill(ListParamsMenu, {&params});
  ListFunctionMenu = popup("ListFunctionMenu");
  fill(ListFunctionMenu, {&functions});
}

void TfOstraReportProForm::BuildToolBar() {
  ToolBar1 = addToolBar(U("工具栏"));
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The tool bar's groups in order, with a separator before each but the first: eight groups give
  // seven separators. The actions are shared with the menus, so their states and pictures agree.
  const std::vector<std::vector<QAction*>> groups = {
      {NewProjectAction, OpenProjectAction, SaveProjectAction},
      {VessaReportsOptAction, NewTreeDirAction},
      {},  // the tree button
      {NewDataSourceAction, ModiDataSourceAction, DeleteDataSourceAction, EditSQL, ViewSQL, ModiMastSourceAction},
      {newreport, ModiReportAction, DesignReportAction, ViewReportAction},
      {NewParamAction, ModiParamAction, DeleteParamAction},
      {NewFunctionAction, ModiFunctionAction, DeleteFunctionAction},
      {CloseProjectAction},
  };
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) ToolBar1->addSeparator();
    // An empty group is the marker for the tree button, which is a plain tool button and not an
    // action. Another empty group would make a second button and overwrite the TreeButton pointer.
    if (groups[g].empty()) {
      TreeButton = new QToolButton(ToolBar1);
      TreeButton->setObjectName("TreeButton");
      TreeButton->setToolTip(U("项目树"));
      TreeButton->setIcon(ToolIcon("project-tree"));
      ToolBar1->addWidget(TreeButton);
      connect(TreeButton, &QToolButton::clicked, this, [this] { TreeView->setVisible(!TreeView->isVisible()); });
      continue;
    }
    for (QAction* a : groups[g]) ToolBar1->addAction(a);
  }
  CloseSystemButton = new QToolButton(ToolBar1);
  CloseSystemButton->setObjectName("CloseSystemButton");
  CloseSystemButton->setText(U("关闭系统"));
  CloseSystemButton->setIcon(ToolIcon("exit"));
  CloseSystemButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->addWidget(CloseSystemButton);
  // Goes through close() and so through closeEvent, where the question about unsaved changes is
  // asked.
  connect(CloseSystemButton, &QToolButton::clicked, this, [this] { close(); });
}

void TfOstraReportProForm::BuildLayout() {
  resize(960, 640);
  // Actions, then menus, then the tool bar: the later two put the finished actions in place, and
  // the lists connected at the end of this method need the popups BuildMenus makes.
  BuildActions();
  BuildMenus();
  BuildToolBar();

  Splitter1 = new QSplitter(this);
  Splitter1->setObjectName("Splitter1");
  TreeView = new QTreeWidget(Splitter1);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  TreeView->setAcceptDrops(true);
  TreeView->viewport()->setAcceptDrops(true);
  // Drag and mouse events of an item view arrive at its viewport, not at the view itself, so the
  // filter is installed there. The lists further down are treated the same way.
  TreeView->viewport()->installEventFilter(this);
  Notebook = new QStackedWidget(Splitter1);
  Notebook->setObjectName("Notebook");
  // A page without content, shown while no project is open and for the project node itself.
  NewPage(Notebook, "ProjectNote");

  QWidget* page = NewPage(Notebook, "DataBaseListNode");
  DataBaseListView = NewList(page, "DataBaseListView", {{"连接名称", 200}, {"显示名称", 250}, {"连接串", 360}});
  page->layout()->addWidget(DataBaseListView);

  page = NewPage(Notebook, "DataSourceListNote");
  SQLPanel = new QWidget(page);
  SQLPanel->setObjectName("SQLPanel");
  SQLPanel->setLayout(new QVBoxLayout);
  SQLPanel->layout()->setContentsMargins(0, 0, 0, 0);
  page->layout()->addWidget(SQLPanel);
  DatsSourceListView = NewList(SQLPanel, "DatsSourceListView", {{"显示名称", 280}, {"使用名称", 250}, {"类型", 100}});
  SQLPanel->layout()->addWidget(DatsSourceListView);
  // The tabs are built in both modes but stay hidden here, with the list lying directly on the
  // panel. If the SQL builder is embedded, EmbeddingLayout moves the list into DataTab and shows
  // them. The report page below works in the same way.
  SQLPageControl = new QTabWidget(SQLPanel);
  SQLPageControl->setObjectName("SQLPageControl");
  DataTab = new QWidget(SQLPageControl);
  DataTab->setObjectName("DataTab");
  DataTab->setLayout(new QVBoxLayout);
  DataTab->layout()->setContentsMargins(0, 0, 0, 0);
  DataDesignTab = new QWidget(SQLPageControl);
  DataDesignTab->setObjectName("DataDesignTab");
  SQLPageControl->addTab(DataTab, U("数据源列表"));
  SQLPageControl->addTab(DataDesignTab, U("数据源设计"));
  SQLPageControl->hide();
  SQLPanel->layout()->addWidget(SQLPageControl);

  page = NewPage(Notebook, "ReportListNote");
  ReportPanel = new QWidget(page);
  ReportPanel->setObjectName("ReportPanel");
  ReportPanel->setLayout(new QVBoxLayout);
  ReportPanel->layout()->setContentsMargins(0, 0, 0, 0);
  page->layout()->addWidget(ReportPanel);
  RepListView = NewList(ReportPanel, "RepListView", {{"显示名称", 300}, {"使用名称", 250}, {"类型", 100}});
  // Rows of this list follow the display name and not the order in the document, so a row number
  // is meaningful only until the list changes.
  RepListView->setSortingEnabled(true);
  RepListView->sortByColumn(0, Qt::AscendingOrder);
  ReportPanel->layout()->addWidget(RepListView);
  ReportPageControl = new QTabWidget(ReportPanel);
  ReportPageControl->setObjectName("ReportPageControl");
  VewReportTab = new QWidget(ReportPageControl);
  VewReportTab->setObjectName("VewReportTab");
  VewReportTab->setLayout(new QVBoxLayout);
  VewReportTab->layout()->setContentsMargins(0, 0, 0, 0);
  DesignerTab = new QWidget(ReportPageControl);
  DesignerTab->setObjectName("DesignerTab");
  ReportPageControl->addTab(VewReportTab, U("报表列表"));
  ReportPageControl->addTab(DesignerTab, U("报表设计"));
  ReportPageControl->hide();
  ReportPanel->layout()->addWidget(ReportPageControl);

  page = NewPage(Notebook, "ParamsListNote");
  ParamsListView = NewList(page, "ParamsListView", {{"参数名称", 200}, {"参数类型", 150}, {"参数说明", 300}});
  page->layout()->addWidget(ParamsListView);
  page = NewPage(Notebook, "FunctionsListNote");
  FunListView = NewList(page, "FunListView", {{"函数名", 200}, {"函数说明", 300}, {"返回类型", 80}});
  page->layout()->addWidget(FunListView);

  Splitter1->addWidget(TreeView);
  Splitter1->addWidget(Notebook);
  Splitter1->setStretchFactor(1, 1);
  // The tree takes its designed 193 pixels and the pages the rest: with the starting width of 960
  // that is 193 and 767.
  Splitter1->setSizes({kTreeWidth, width() - kTreeWidth});
  setCentralWidget(Splitter1);
  StatusBar = statusBar();
  StatusBar->setObjectName("StatusBar");

  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName("OpenDialog");
  OpenDialog->setNameFilters({"RewportPro Files (*.ldr)", "*.* (*)"});
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  // Held as a function, so the way a file is asked for can be replaced. It returns false on cancel
  // and then leaves the caller's file name untouched.
  ExecuteOpenDialog = [this](AnsiString& fileName) {
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return false;
    fileName = FromQString(OpenDialog->selectedFiles().front());
    return true;
  };

  OstraMruMenu = new TOstraMruMenu(this);
  OstraMruMenu->MaxItems = kMaxRecentProjects;
  OstraMruMenu->ParentItem = ReOpenProjectAction;
  OstraMruMenu->OnSelectFile = [this](const AnsiString& file) { OstraMruMenuSelectFile(file); };

  // The tree and the lists.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (!Filling_) TreeViewChange(node);
  });
  connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { TreeViewExpanded(n); });
  connect(TreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* n) { TreeViewCollapsed(n); });
  // TreePopupMenu follows the selected node and is null for the project node and for an empty
  // tree, where a right click shows nothing.
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (TreePopupMenu) TreePopupMenu->popup(TreeView->viewport()->mapToGlobal(at));
  });
  const std::pair<QTreeWidget*, QMenu*> lists[] = {{DataBaseListView, ListDataBaseMenu},
                                                   {DatsSourceListView, ListDataMenu},
                                                   {RepListView, ListRepMenu},
                                                   {ParamsListView, ListParamsMenu},
                                                   {FunListView, ListFunctionMenu}};
  for (const auto& [list, popupMenu] : lists) {
    QTreeWidget* l = list;
    QMenu* m = popupMenu;
    // Qt passes a null item when the list loses its current one. ListSelectItem takes that as
    // "nothing selected".
    connect(l, &QTreeWidget::currentItemChanged, this, [this, l](QTreeWidgetItem* item) {
      if (Filling_) return;
      // Nothing is thrown into the list's signal: a report whose name the
      // bridge refuses is told.
      try {
        ListSelectItem(l, item);
      } catch (const std::exception& e) {
        ShowReportError(CaptionTitle(), e.what(), AnsiString(), true);
      }
    });
    connect(l, &QTreeWidget::itemDoubleClicked, this, [this, l] { ListDblClick(l); });
    connect(l, &QWidget::customContextMenuRequested, this,
            [l, m](const QPoint& at) { m->popup(l->viewport()->mapToGlobal(at)); });
    // The connection list is left out: its items cannot be dragged to folders, and FormCreate
    // gives it no tag.
    if (l != DataBaseListView) l->viewport()->installEventFilter(this);
  }
  connect(SQLPageControl, &QTabWidget::currentChanged, this, [this] { SQLPageControlChange(); });
  connect(ReportPageControl, &QTabWidget::currentChanged, this, [this] { ReportPageControlChange(); });
  // These two filters serve the resize events, which keep an embedded builder or designer as large
  // as its page.
  DataDesignTab->installEventFilter(this);
  DesignerTab->installEventFilter(this);
}

void TfOstraReportProForm::FormCreate() {
  gMainForm = this;
  CurItem = nullptr;
  CurNode = nullptr;
  // The tag identifies the source list in a drag's payload, and ListOfTag turns it back into the
  // list on the drop.
  DatsSourceListView->setProperty("Tag", kDataSourceListTag);
  RepListView->setProperty("Tag", kReportListTag);
  ParamsListView->setProperty("Tag", kParamListTag);
  FunListView->setProperty("Tag", kFunctionListTag);
  OstraMruMenu->IniFileName = FromDiskPath(UserConfigFolder()) + "/VessaReports/" + kRecentProjectsFile;
  OstraMruMenu->IniSection = "MRU_Files_" + FromQString(objectName());
  OstraMruMenu->LoadFromIni();
  // Remembered at the start, because opening or creating a project adds to the recent list, after
  // which its front may be a different file.
  StartRecent_ = OstraMruMenu->Files().empty() ? AnsiString() : OstraMruMenu->Files().front();
  ShowPage("ProjectNote");
  const TOstraVessaDesignerGlobals& s = Globals_.Settings();
  // Without the setting the window starts maximized and no stored geometry or column width is
  // read. FormDestroy tests the same flag, so nothing is stored either.
  if (!s.MainFormParams) {
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  move(s.MainForm_X, s.MainForm_Y);
  // A stored size of 0 means "not set" for that direction alone: width 1200 with height 0 makes
  // the window 1200 wide and leaves its height as it is.
  if (s.MainForm_Width > 0 && s.MainForm_Height > 0) resize(s.MainForm_Width, s.MainForm_Height);
  else if (s.MainForm_Width > 0) resize(s.MainForm_Width, height());
  else if (s.MainForm_Height > 0) resize(width(), s.MainForm_Height);
  // Uses the window's width after the resize above. A stored tree width of 250 in a window 1200
  // wide gives 250 and 950.
  if (s.MainForm_Tree_Width > 0) Splitter1->setSizes({s.MainForm_Tree_Width, width() - s.MainForm_Tree_Width});
  ApplyWidths(DataBaseListView, s.DataBaseList);
  ApplyWidths(DatsSourceListView, s.DataSourceList);
  ApplyWidths(RepListView, s.ReportSourceList);
  ApplyWidths(ParamsListView, s.ParamList);
  ApplyWidths(FunListView, s.FunctionList);
}

// Recent projects are saved in either case; positions, sizes and column widths only with the
// setting on. They go into the settings object, and the widgets must still exist when this runs.
void TfOstraReportProForm::FormDestroy() {
  OstraMruMenu->SaveToIni();
  TOstraVessaDesignerGlobals& s = Globals_.Settings();
  if (!s.MainFormParams) return;
  s.MainForm_X = x();
  s.MainForm_Y = y();
  s.MainForm_Width = width();
  s.MainForm_Height = height();
  s.MainForm_Tree_Width = TreeView->width();
  KeepWidths(DataBaseListView, s.DataBaseList);
  KeepWidths(DatsSourceListView, s.DataSourceList);
  KeepWidths(RepListView, s.ReportSourceList);
  KeepWidths(ParamsListView, s.ParamList);
  KeepWidths(FunListView, s.FunctionList);
}

void TfOstraReportProForm::EmbeddingLayout() {
  const TOstraVessaDesignerGlobals& s = Globals_.Settings();
  // Each embedded form is switched on by its own setting, so one of them can lie in a tab while
  // the other opens as a window of its own.
  if (s.SQL_ParentForm) {
    Put(DataTab, DatsSourceListView);
    SQLPageControl->show();
  }
  if (s.Designer_ParentForm) {
    Put(VewReportTab, RepListView);
    ReportPageControl->show();
    // The design page holds the designer the bridge opens.
    DesignerHost_ = std::make_unique<TQtHostControl>(DesignerTab);
    // The project is told where the designer belongs. The host itself stays owned by
    // DesignerHost_, so the destructor clears this pointer before it releases the host.
    Project().DesignerParent = DesignerHost_.get();
  }
}

AnsiString TfOstraReportProForm::GetAppPath() { return Loader_.Folder(); }

AnsiString TfOstraReportProForm::HelpFileName() { return GetAppPath() + kHelpFile; }

void TfOstraReportProForm::HelpActionExecute() {
  // The desktop's browser shows the page; when none can, the page's place
  // is said, so it can be opened by hand.
  if (!ShellOpenDocument(HelpFileName()))
    UiService().MessageBox(Cp("无法打开帮助文件：") + HelpFileName(), CaptionTitle(), MB_OK | MB_ICONWARNING);
}

TOstraReportBase* TfOstraReportProForm::CreateReportHost() {
  // Bridge_ is borrowed from the loader. It is given back with UnInstDesignerForm in
  // FreeReportHost and must not be deleted by the window.
  Bridge_ = Loader_.InitDesignerForm();
  return Bridge_;
}

void TfOstraReportProForm::FreeReportHost() {
  Loader_.UnInstDesignerForm();
  // Cleared so that the tests for Bridge_ elsewhere in the window fail from now on, instead of
  // using a host that has been given back.
  Bridge_ = nullptr;
}

void TfOstraReportProForm::SetModified(bool value) {
  TReportsForm::SetModified(value);
  // The save command follows the flag at once and does not wait for the next menu to open, because
  // its tool button and shortcut are usable without a menu. The pointer is tested so that a call
  // made before the actions exist does no harm.
  if (SaveProjectAction) SaveProjectAction->setEnabled(value);
}

// ---- start and end ----

void TfOstraReportProForm::showEvent(QShowEvent* event) {
  TReportsFormBase::showEvent(event);
  // Qt sends a show event each time the window is shown again after being hidden. The flag lets
  // the start steps in FormShow run for the first one only.
  if (Shown_) return;
  Shown_ = true;
  FormShow();
}

void TfOstraReportProForm::FormShow() {
  // A plug-in may decide whether the user gets in. When Raise gives false, no login is asked for
  // and the start goes on.
  if (Plugins_->Raise(kCmdUserLoginDesigner, {}, true)) {
    const bool canLogin = Plugins_->ReadBool("CanLoginDesigner");
    // A width of 0 (also when the reply lacks it) hides the column.
    const int width = Plugins_->ReadInt("DataBaseListView_0");
    DataBaseListView->setColumnHidden(0, width <= 0);
    if (width > 0) DataBaseListView->setColumnWidth(0, width);
    if (!canLogin) {
      // Closed from the event loop, which then ends.
      QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
      return;
    }
  }
  // A plug-in list that is there but does not read is said, not skipped.
  if (const AnsiString& why = Globals_.PluginManager().LoadError; !why.empty())
    ShowReportError(LoadLocaleStr(kErrorPrefixText), why, AnsiString(), true);
  // The project named on the command line is opened whatever it names: a
  // missing file, a folder, a device or a FIFO gets the open's message
  // saying why (never a silent start, never a wait on a FIFO).
  if (!Arguments.empty()) OpenProjectFile(Arguments[0]);
  if (Globals_.Settings().LoadProjectFile && !StartRecent_.empty()) OpenProjectFile(StartRecent_);
}

void TfOstraReportProForm::closeEvent(QCloseEvent* event) {
  // A false result means the user cancelled or the save failed. Ignoring the event then keeps the
  // window open with its project, and the plug-ins hear of the designer closing only after the
  // project has closed.
  if (!CloseCurrentProject()) {
    event->ignore();
    return;
  }
  Plugins_->Raise(kCmdCloseDesigner, {}, false);
  event->accept();
}

// ---- the project ----

void TfOstraReportProForm::NewProjectActionExecute() {
  // The open project is closed before the new one is asked for, so cancelling the dialog later
  // leaves no project open.
  if (!CloseCurrentProject()) return;
  // These defaults are the case without a plug-in: the dialog is shown, and nothing is created
  // until it is accepted.
  bool created = false, useDialog = true;
  AnsiString name, folder, description;
  // A plug-in may supply the names itself, ask for the usual dialog with DoOldProcess, or do both.
  // An accepted dialog replaces what the plug-in gave.
  if (Plugins_->Raise(kCmdNewProject, {}, true)) {
    name = Plugins_->ReadText("ProjectName");
    folder = Plugins_->ReadText("ProjectPath");
    description = Plugins_->ReadText("ProjectDispName");
    created = Plugins_->ReadBool("CanCreateNew");
    useDialog = Plugins_->ReadBool("DoOldProcess");
  }
  if (useDialog) {
    TfNewProject dialog(this, this);
    if (dialog.exec() == QDialog::Accepted) {
      created = true;
      name = FromQString(dialog.Edit1->text());
      folder = FromQString(dialog.Edit2->text());
      description = FromQString(dialog.Edit3->text());
    }
  }
  if (!created) return;
  // The name becomes a folder and the files in it, and goes to the
  // connection plug-in as part of a path: one folder name only.
  if (!ProjectNameAllowed(name)) {
    ShowReportError(LoadLocaleStr(kErrorPrefixText), LoadLocaleStr(kInvalidNameText) + " (" + name + ")",
                    AnsiString(), true);
    return;
  }
  // The dialog's folder already ends with a delimiter, but one from a plug-in may not, and the
  // paths below are joined without adding any. Folder "/home/u" and name "demo" give
  // "/home/u/demo/demo" plus the connection list's extension.
  folder = IncludeTrailingPathDelimiter(folder);
  // A plug-in that serves this command can still stop the creation by its reply. Nothing has been
  // made by CreateProject up to here.
  if (Plugins_->Raise(kCmdDataBaseInfo,
                      {{"DataBaseFilePath", Variant(folder + name + PathDelim + name + kConnectionListExt)}}, true))
    created = Plugins_->ReadBool("LoadDataBaseSucess");
  if (!created) return;
  if (QTreeWidgetItem* top = TreeView->topLevelItem(0)) TreeView->setCurrentItem(top);
  try {
    CreateProject(folder, name, description);
    FillProjectView();
  } catch (const std::exception& e) {
    ShowReportError(LoadLocaleStr(kErrorPrefixText), e.what(), AnsiString(), true);
    return;
  }
  // Set after FillProjectView and only when creation succeeded, so closing the new project asks
  // whether to save it.
  SetModified(true);
  Project().IsNewProject = true;
  // Its file exists from now on: the recent list offers it as it offers a
  // project opened, so a new project is found again after a restart.
  OstraMruMenu->AddFile(Project().CurrProjectName);
}

void TfOstraReportProForm::OpenProjectExecute() {
  // The file dialog is skipped when a plug-in serves the command. OpenProjectFile raises the same
  // command and takes the path from the reply, so an empty path can be passed here.
  if (Plugins_->Served(kCmdOpenProject)) {
    OpenProjectFile(AnsiString());  // the plug-in names the project
    return;
  }
  AnsiString file;
  if (ExecuteOpenDialog && ExecuteOpenDialog(file)) OpenProjectFile(file);
}

// Takes its own copy of the path because a plug-in's reply may replace it. The result is true only
// when a document is loaded; false covers a cancelled close, a plug-in's refusal and a failed
// load.
bool TfOstraReportProForm::OpenProjectFile(AnsiString path) {
  if (!CloseCurrentProject()) return false;
  if (Plugins_->Raise(kCmdOpenProject, {}, true)) {
    const AnsiString name = Plugins_->ReadText("ProjectName");
    // An empty name or the text "0" counts as no answer, and the caller's path is kept.
    if (!name.empty() && name != "0") path = name;
    if (!Plugins_->ReadBool("CanOpenProject")) return false;
  }
  // Has to be set before LoadProjectView: OpenProject takes no argument, and the error text reads
  // the file name from here.
  Project().CurrProjectName = path;
  LoadProjectView();
  Project().IsNewProject = false;
  // LoadProjectView tells its errors to the user itself and returns nothing, so the presence of
  // the parser is the test for success. A file that did not load is not added to the recent list.
  if (!Project().XmlParser) return false;
  OstraMruMenu->AddFile(path);
  return true;
}

void TfOstraReportProForm::LoadProjectView() {
  try {
    OpenProject();
    FillProjectView();
  } catch (const std::exception& e) {
    // Both texts are copied first, since the closing steps below clear CurrProjectName before the
    // message is put together.
    const AnsiString cause = e.what();
    const AnsiString file = Project().CurrProjectName;
    SetModified(false);  // nothing of it was changed: no question
    // A project that opened and then failed is closed as any other; one
    // that never opened has nothing to close, and no plug-in hears of it.
    if (Project().XmlParser) {
      // An exception while closing is dropped, so that the user is told the first cause, why the
      // project did not open, and not a later one.
      try {
        CloseCurrentProject();
      } catch (...) {
      }
    }
    ClearProjectView();
    Project().CurrProjectName.clear();
    // Told on stderr too, where a start from a terminal leaves its trace.
    std::fprintf(stderr, "VessaDesigner: the project %s was not opened: %s\n", Cp936ToUtf8Lossy(file).c_str(),
                 Cp936ToUtf8Lossy(cause).c_str());
    std::fflush(stderr);
    ShowReportError(LoadLocaleStr(kErrorPrefixText), LoadLocaleStr(kLoadProjectErrorText) + cause, AnsiString(), true);
  }
}

// Returns false when the user cancels or the save fails; the project then stays open, and callers
// must stop what they were about to do. On true the view is empty and the project name cleared.
bool TfOstraReportProForm::CloseCurrentProject() {
  // With no project open there is nothing to ask; the closing steps still
  // run, and the close command still goes to the plug-ins (with an empty
  // folder), as for any project.
  const bool open = Project().XmlParser != nullptr;
  // An embedded SQL builder asks about its unsaved statement first (its Yes
  // saves it into the project, which the project's question then covers);
  // Cancel keeps the project open.
  if (open && Globals_.Settings().SQL_ParentForm && Globals_.SqlBuilderForm && !Globals_.SqlBuilderForm->CheckModified())
    return false;
  // Cancel returns at once. Yes goes on only if the file was written, so a failed save does not
  // lose the changes. No goes on without saving.
  if (open && Modified) {
    const int answer = UiService().MessageBox(LoadLocaleStr(kSaveProjectQuestionText),
                                              LoadLocaleStr(kSaveProjectCaptionText), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !WriteProjectHeader()) return false;
  }
  // Taken now because the name is cleared below, while the plug-ins are told the folder at the
  // very end, after the project has closed.
  const AnsiString folder = ExtractFileDir(Project().CurrProjectName);
  // The designer and the report data are let go before CloseProject, while the document they work
  // on is still there. ClearProjectView afterwards drops the tree and list items, which hold
  // addresses of its elements.
  if (Bridge_) Bridge_->CloseDesignerForm();
  ResetReportData();
  CloseProject();
  Project().CurrProjectName.clear();
  ClearProjectView();
  Plugins_->Raise(kCmdCloseProject, {{"ProjectPath", folder}}, false);
  return true;
}

void TfOstraReportProForm::SaveProjectActionExecute() {
  // The flag is cleared only after a successful write. After a failed one the save command stays
  // enabled and closing still asks.
  if (WriteProjectHeader()) SetModified(false);
}

void TfOstraReportProForm::ProjectReloaded() {
  // The elements the tree and lists held are gone with the old document.
  ClearProjectView();
  // ClearProjectView also resets the modified flag and shows the empty page, and filling the view
  // restores neither. A caller that reloads a changed project has to set the flag again.
  FillProjectView();
}

void TfOstraReportProForm::OstraMruMenuSelectFile(const AnsiString& fileName) {
  // A recent entry whose file is gone does nothing, and the open project stays as it is.
  if (FileExists(fileName)) OpenProjectFile(fileName);
}

const std::vector<AnsiString>& TfOstraReportProForm::RecentProjects() const { return OstraMruMenu->Files(); }

// ---- the tree and the lists ----

QTreeWidgetItem* TfOstraReportProForm::NewTreeNode(QTreeWidgetItem* parent, const QString& text, int code, int icon) {
  // Without a parent the node belongs to no tree yet, and the caller has to add it as a top-level
  // item.
  auto* node = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(QStringList(text));
  node->setData(0, kTreeNodeCodeRole, code);
  SetNodeIcon(node, icon);
  return node;
}

void TfOstraReportProForm::SetNodeIcon(QTreeWidgetItem* node, int icon) {
  // The number is kept beside the picture because an icon cannot be asked which one it is. The
  // expand and collapse handlers read it to recognise folders. A number outside the list is stored
  // but leaves the picture as it was.
  node->setData(0, kTreeNodeIconRole, icon);
  if (icon >= 0 && icon < static_cast<int>(MainTreeImageList.size())) node->setIcon(0, MainTreeImageList[icon]);
}

TOstraXMLNode2* TfOstraReportProForm::ItemNode(const QTreeWidgetItem* item) {
  // The item stores the element's address as a plain number and does not own it. The address is
  // valid only while the document lives, which is why the lists are cleared when a project closes
  // or is reloaded. No item, or one without an address, gives null.
  return item ? reinterpret_cast<TOstraXMLNode2*>(item->data(0, kListItemNodeRole).value<quintptr>()) : nullptr;
}

int TfOstraReportProForm::NodeCode(const QTreeWidgetItem* node) {
  // No node gives 0, so callers can pass the tree's current item without testing it.
  return node ? node->data(0, kTreeNodeCodeRole).toInt() : 0;
}

QTreeWidgetItem* TfOstraReportProForm::SectionNode(int code) const {
  // Looks at the root and its direct children, so it finds sections but not folders inside them.
  // An empty tree gives null whatever the code.
  QTreeWidgetItem* root = TreeView->topLevelItem(0);
  if (!root || code == kProjectNodeCode) return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (NodeCode(root->child(i)) == code) return root->child(i);
  return nullptr;
}

void TfOstraReportProForm::ShowPage(const char* name) {
  // A name that matches no page leaves the current page showing.
  for (int i = 0; i < Notebook->count(); ++i)
    if (Notebook->widget(i)->objectName() == QLatin1String(name)) Notebook->setCurrentIndex(i);
}

QString TfOstraReportProForm::CurrentPage() const {
  return Notebook->currentWidget() ? Notebook->currentWidget()->objectName() : QString();
}

QTreeWidget* TfOstraReportProForm::ListOfTag(int tag) const {
  // The connection list is not searched because it takes no part in drags. An unknown tag gives
  // null, and eventFilter then refuses the drag.
  for (QTreeWidget* l : {DatsSourceListView, RepListView, ParamsListView, FunListView})
    if (l->property("Tag").toInt() == tag) return l;
  return nullptr;
}

// Rebuilds the tree and the lists from the loaded document, and does nothing without one. It is
// called after a project is created, opened or reloaded.
void TfOstraReportProForm::FillProjectView() {
  TReportsBase& p = Project();
  if (!p.XmlParser) return;
  Filling_ = true;
  TreeView->setUpdatesEnabled(false);
  TreeView->clear();
  QTreeWidgetItem* root = NewTreeNode(nullptr, ToQString(p.XmlParser->GetAttribute("DisplayName")), kProjectNodeCode,
                                      kProjectIcon);
  // The root must be in the tree before the next two calls, because they find their parent through
  // SectionNode, which starts from the tree's first top-level item.
  TreeView->addTopLevelItem(root);
  AddConnectionsNode(TreeView);
  FillDataSourceFolders(TreeView);
  QTreeWidgetItem* reports =
      NewTreeNode(root, p.XmlReportsRoot ? ToQString(p.XmlReportsRoot->GetAttribute("DisplayName")) : QString(),
                  kReportsNodeCode, kReportIcon);
  FillFolders(reports, kReportFolderCode, p.XmlReportsRoot, kXmlReport);
  NewTreeNode(root, p.XmlParamsRoot ? ToQString(p.XmlParamsRoot->GetAttribute("DisplayName")) : QString(),
              kParamsNodeCode, kParamIcon);
  NewTreeNode(root, p.XmlFunsRoot ? ToQString(p.XmlFunsRoot->GetAttribute("DisplayName")) : QString(),
              kFunctionsNodeCode, kFunctionIcon);
  TreeView->expandAll();
  // Expanded folders with sub-folders show the open folder.
  std::vector<QTreeWidgetItem*> pending = {root};
  // Walks the nodes with a stack of its own instead of recursion. Only nodes with the
  // closed-folder icon change; sections and folders without sub-folders carry their section's icon
  // and keep it.
  while (!pending.empty()) {
    QTreeWidgetItem* n = pending.back();
    pending.pop_back();
    if (n->data(0, kTreeNodeIconRole).toInt() == kCollapsedFolderIcon) SetNodeIcon(n, kExpandedFolderIcon);
    for (int i = 0; i < n->childCount(); ++i) pending.push_back(n->child(i));
  }
  TreeView->setUpdatesEnabled(true);
  // The lists below are about to lose their items, so the selection is dropped first and cannot
  // point at a deleted one.
  CurItem = nullptr;
  CurNode = nullptr;
  RepListView->clear();
  DatsSourceListView->clear();
  Filling_ = false;
  // Parameters and functions have no folders, so their lists are filled here once and
  // TreeViewChange merely shows their pages. Data sources and reports depend on the chosen folder
  // and are filled when a node is selected.
  FillParamList();
  FillFunctionList();
  AllMenusActionExecute();
}

void TfOstraReportProForm::ClearProjectView() {
  // Keeps the clearing from reaching the selection handlers, which would otherwise read elements
  // that may already be gone.
  Filling_ = true;
  TreeView->clear();
  for (QTreeWidget* list : {DatsSourceListView, RepListView, ParamsListView, FunListView}) list->clear();
  Filling_ = false;
  CurItem = nullptr;
  CurNode = nullptr;
  // With no node selected there is no popup for the tree to offer.
  TreePopupMenu = nullptr;
  ShowPage("ProjectNote");
  SetModified(false);
  AllMenusActionExecute();
  AllMenusActionExecute();
}

void TfOstraReportProForm::FillFolders(QTreeWidgetItem* section, int folderCode, TOstraXMLNode2* list,
                                       const char* tag) {
  // Folders have no elements of their own: they are rebuilt from the Path of the items in the
  // section. A new folder that holds no item by the next load is therefore not there again.
  if (!list) return;
  for (const auto& child : list->Children)
    if (SameText(child->Name, tag)) AddFolderPath(section, folderCode, child->GetAttribute("Path"));
}

QTreeWidgetItem* TfOstraReportProForm::AddFolderPath(QTreeWidgetItem* section, int folderCode,
                                                     const AnsiString& path) {
  // A folder starts with its section's icon and gets the folder icon through the second function
  // below, when it receives a sub-folder. The vr:: prefix reaches the free function of the same
  // name, which this member would otherwise hide.
  const int icon = folderCode == kReportFolderCode ? kReportIcon : kDataSourceIcon;
  return vr::AddFolderPath(
      section, path, [&](QTreeWidgetItem* parent, const QString& part) { return NewTreeNode(parent, part, folderCode, icon); },
      [&](QTreeWidgetItem* folder) { SetNodeIcon(folder, kCollapsedFolderIcon); });
}

bool TfOstraReportProForm::FolderNameExists(QTreeWidgetItem* node, const AnsiString& name) const {
  // Compares with the direct children only and ignores letter case, so "Sales" and "sales" count
  // as the same folder while equal names in different folders are allowed.
  if (!node) return false;
  for (int i = 0; i < node->childCount(); ++i)
    if (SameText(FromQString(node->child(i)->text(0)), name)) return true;
  return false;
}

void TfOstraReportProForm::FillDataSourceFolders(QTreeWidget* tree) {
  if (!tree) return;
  TReportsBase& p = Project();
  const QString text = p.XmlDataSourcesRoot ? ToQString(p.XmlDataSourcesRoot->GetAttribute("DisplayName")) : QString();
  // Also fills a tree other than the main one, such as a dialog's. There is no project node in
  // that case, and the section becomes a top-level item.
  QTreeWidgetItem* root = tree == TreeView ? SectionNode(kProjectNodeCode) : nullptr;
  QTreeWidgetItem* section = NewTreeNode(root, text, kDataSourcesNodeCode, kDataSourceIcon);
  if (!root) tree->addTopLevelItem(section);
  FillFolders(section, kDataSourceFolderCode, p.XmlDataSourcesRoot, kXmlDataSource);
}

void TfOstraReportProForm::AddConnectionsNode(QTreeWidget* tree) {
  if (!tree) return;
  TOstraDataBaseListBase* list = DataBaseList();
  // The connection list has a document of its own, apart from the project's. Without one the node
  // gets the standard text, so it appears in the tree either way.
  const QString text = list && list->XmlDocument ? ToQString(list->XmlDocument->GetAttribute("DisplayName"))
                                                 : ToQString(LoadLocaleStr(kDataBaseListText));
  QTreeWidgetItem* root = tree == TreeView ? SectionNode(kProjectNodeCode) : nullptr;
  QTreeWidgetItem* node = NewTreeNode(root, text, kConnectionsNodeCode, kConnectionIcon);
  if (!root) tree->addTopLevelItem(node);
}

// A list is refilled with the items of one section (code) whose Path is the
// selected node's path exactly, or with every item of the section.
void TfOstraReportProForm::FillItemList(QTreeWidget* list, TOstraXMLNode2* root, const char* tag, int sectionCode,
                                        QTreeWidgetItem* (TfOstraReportProForm::*add)(TOstraXMLNode2*)) {
  Filling_ = true;
  // clear() deletes the items, so the selection must be dropped first if it lies in this list. A
  // selection in another list stays.
  if (CurItem && CurItem->treeWidget() == list) {
    CurItem = nullptr;
    CurNode = nullptr;
  }
  list->clear();
  Filling_ = false;
  if (!root) return;
  // A section code of 0 turns the folder test off; the parameter and function lists pass it to get
  // all their items.
  const bool byPath = sectionCode != 0;
  AnsiString path;
  // The path is taken from the tree's current node, so the tree's selection has to be right before
  // a list is refilled.
  if (byPath) GetTreeNodePath(TreeView->currentItem(), static_cast<uint8_t>(sectionCode), path);
  Filling_ = true;
  for (const auto& child : root->Children) {
    if (!SameText(child->Name, tag)) continue;
    // The whole path is compared, so items in sub-folders of the selected folder are not listed
    // with it.
    if (byPath && child->GetAttribute("Path") != path) continue;
    (this->*add)(child.get());
  }
  Filling_ = false;
}

void TfOstraReportProForm::FillConnectionList() {
  Filling_ = true;
  // The same step as in FillItemList: the selection is let go before its item is deleted.
  if (CurItem && CurItem->treeWidget() == DataBaseListView) {
    CurItem = nullptr;
    CurNode = nullptr;
  }
  DataBaseListView->clear();
  TOstraDataBaseListBase* list = DataBaseList();
  if (list && list->XmlDocument)
    for (const auto& child : list->XmlDocument->Children)
      if (SameText(child->Name, kXmlDataBaseConnection)) AddConnectionItem(child.get());
  Filling_ = false;
}

void TfOstraReportProForm::FillDataSourceList() {
  FillItemList(DatsSourceListView, Project().XmlDataSourcesRoot, kXmlDataSource, kDataSourcesNodeCode,
               &TfOstraReportProForm::AddDataSourceItem);
}

void TfOstraReportProForm::FillReportList() {
  FillItemList(RepListView, Project().XmlReportsRoot, kXmlReport, kReportsNodeCode,
               &TfOstraReportProForm::AddReportItem);
}

void TfOstraReportProForm::FillParamList() {
  // The 0 means no folder test: the list shows the parameters of the whole project.
  FillItemList(ParamsListView, Project().XmlParamsRoot, kXmlParam, 0, &TfOstraReportProForm::AddParamItem);
}

void TfOstraReportProForm::FillFunctionList() {
  FillItemList(FunListView, Project().XmlFunsRoot, kXmlFunction, 0, &TfOstraReportProForm::AddFunctionItem);
}

// Each list's add makes the item and lets its update fill it.
#define VESSA_ADD_ITEM(Kind, List)                                                  \
  QTreeWidgetItem* TfOstraReportProForm::Add##Kind##Item(TOstraXMLNode2* node) {    \
    auto* item = new QTreeWidgetItem;                                               \
    Update##Kind##Item(item, node);                                                 \
    List->addTopLevelItem(item);                                                    \
    return item;                                                                    \
  }
// The macro fills an item before adding it, so the sorted report list can place it by its name at
// once. A new kind needs its own Update method and both declarations in the class.
VESSA_ADD_ITEM(Connection, DataBaseListView)
VESSA_ADD_ITEM(DataSource, DatsSourceListView)
VESSA_ADD_ITEM(Report, RepListView)
VESSA_ADD_ITEM(Param, ParamsListView)
VESSA_ADD_ITEM(Function, FunListView)
#undef VESSA_ADD_ITEM

namespace {
// Fills what the lists have in common: three texts, the picture, the element's address that
// ItemNode reads back, and a state number. The order of a, b and c must follow the column headers
// given in BuildLayout.
void SetItem(QTreeWidgetItem* item, TOstraXMLNode2* node, const QString& a, const QString& b, const QString& c,
             int state, const QIcon& icon) {
  item->setText(0, a);
  item->setText(1, b);
  item->setText(2, c);
  item->setIcon(0, icon);
  item->setData(0, kListItemNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  item->setData(0, kListItemStateRole, state);
}
}  // namespace

void TfOstraReportProForm::UpdateConnectionItem(QTreeWidgetItem* item, TOstraXMLNode2* node) {
  if (!item || !node) return;
  TDataBaseXmlInfo info;
  ReadDataBaseXmlInfo(node, info);
  // The list shows the connection string without its secrets.
  SetItem(item, node, ToQString(info.DataBaseName), ToQString(info.DisplayName),
          ToQString(MaskConnectionString(info.ConnectionStr)), kConnectionItemState,
          MainTreeImageList[kConnectionIcon]);
}

void TfOstraReportProForm::UpdateDataSourceItem(QTreeWidgetItem* item, TOstraXMLNode2* node) {
  if (!item || !node) return;
  // The state number of a data source is its type, unlike the other lists, whose items carry one
  // fixed number for their kind.
  const int type = AttributeInt(node, "Type");
  SetItem(item, node, ToQString(node->GetAttribute("DisplayName")), ToQString(node->GetAttribute("SourceName")),
          TypeText(DataSourceKindNames(), type), type, MainTreeImageList[kDataSourceIcon]);
}

void TfOstraReportProForm::UpdateReportItem(QTreeWidgetItem* item, TOstraXMLNode2* node) {
  // The list is sorted while it is shown, so a changed display name can move the row. Keep the
  // item pointer, not the row number, across this call.
  if (!item || !node) return;
  SetItem(item, node, ToQString(node->GetAttribute("DisplayName")), ToQString(node->GetAttribute("Name")),
          TypeText(ReportStyleNames(), AttributeInt(node, "Type")), kReportItemState, MainTreeImageList[kReportIcon]);
}

void TfOstraReportProForm::UpdateParamItem(QTreeWidgetItem* item, TOstraXMLNode2* node) {
  if (!item || !node) return;
  // Two names are shown for the type: the first for the string type and the second for every other
  // value.
  const int type = AttributeInt(node, "Type");
  SetItem(item, node, ToQString(node->GetAttribute("Name")),
          TypeText(ParamTypeNames(), type == kParamTypeString ? 0 : 1), ToQString(node->GetAttribute("DisplayName")),
          kParamItemState, MainTreeImageList[kParamIcon]);
}

void TfOstraReportProForm::UpdateFunctionItem(QTreeWidgetItem* item, TOstraXMLNode2* node) {
  if (!item || !node) return;
  // The description is the second column here but the third in the parameter list, matching the
  // two headers.
  SetItem(item, node, ToQString(node->GetAttribute("Name")), ToQString(node->GetAttribute("DisplayName")),
          TypeText(ValueTypeNames(), AttributeInt(node, "ResultType")), kFunctionItemState,
          MainTreeImageList[kFunctionIcon]);
}

// ---- selection ----

void TfOstraReportProForm::TreeViewChange(QTreeWidgetItem* node) {
  // Sets the states for the new node before its list is filled. The call at the end repeats this,
  // because filling may have dropped the selection that these states rest on.
  AllMenusActionExecute();
  // Cleared first, so that a node without a menu of its own does not keep the previous node's
  // popup.
  TreePopupMenu = nullptr;
  switch (NodeCode(node)) {
    case kProjectNodeCode:
      ShowPage("ProjectNote");
      break;
    case kConnectionsNodeCode:
    case kConnectionsNodeCodeAlt:
      ShowPage("DataBaseListNode");
      TreePopupMenu = ListDataBaseMenu;
      FillConnectionList();
      break;
    case kDataSourcesNodeCode:
    case kDataSourceFolderCode:
      ShowPage("DataSourceListNote");
      TreePopupMenu = ListDataMenu;
      FillDataSourceList();
      break;
    case kReportsNodeCode:
    case kReportFolderCode:
      ShowPage("ReportListNote");
      TreePopupMenu = ListRepMenu;
      FillReportList();
      break;
    // Only the page and the menu change; the list itself was filled by FillProjectView.
    case kParamsNodeCode:
      ShowPage("ParamsListNote");
      TreePopupMenu = ListParamsMenu;
      break;
    case kFunctionsNodeCode:
      ShowPage("FunctionsListNote");
      TreePopupMenu = ListFunctionMenu;
      break;
    default:
      break;
  }
  // The refilled list may have dropped the selected item.
  AllMenusActionExecute();
}

void TfOstraReportProForm::ListSelectItem(QTreeWidget* list, QTreeWidgetItem* item) {
  // Both are kept so that a refusal below can put the old selection back, and so that the end of
  // the method can tell whether the data source really changed.
  TOstraXMLNode2* previous = CurNode;
  QTreeWidgetItem* previousItem = CurItem;
  // An embedded SQL builder with an unsaved statement is asked first; its
  // Cancel keeps the data source it holds selected.
  if (list == DatsSourceListView && previous && ItemNode(item) != previous && Globals_.Settings().SQL_ParentForm &&
      Globals_.SqlBuilderForm && !Globals_.SqlBuilderForm->CheckModified()) {
    if (previousItem && previousItem->treeWidget() == list) {
      const bool filling = Filling_;
      // Selecting the old item again would call this method a second time. Filling_ stops that,
      // and its earlier value is put back rather than false, in case a fill is already running.
      Filling_ = true;
      list->setCurrentItem(previousItem);
      Filling_ = filling;
    }
    return;
  }
  CurItem = item;
  CurNode = ItemNode(item);
  // For a newly chosen report the bridge still holds the previous one, so the design command is
  // off here. It comes on in the second call below, once the bridge has the new element.
  AllMenusActionExecute();
  if (list == RepListView && CurNode && Bridge_) {
    // The bridge gets the element before the type is tested, so reports of the other types are
    // handed over too. Closing forms and clearing pages is done for designed reports only.
    Bridge_->SetReportXmlData(CurNode);
    if (AttributeInt(CurNode, "Type") == kDesignedReport) {
      // An embedded preview or designer would go on showing the previous report in the tab, so
      // both are closed before the pages are cleared.
      if (Globals_.Settings().Designer_ParentForm) {
        Bridge_->ClosePreviewForm();
        Bridge_->CloseDesignerForm();
      }
      Bridge_->ClearPages();
    }
    AllMenusActionExecute();  // the bridge now holds the node
  } else if (list == DatsSourceListView && CurNode != previous) {
    // Report data belongs to the data source selected before. Selecting the same one again leaves
    // it alone.
    ResetReportData();
  }
}

// Reacts to folders that show the closed-folder icon. Sections and folders without sub-folders
// have other icon numbers and keep their picture; TreeViewCollapsed is the reverse.
void TfOstraReportProForm::TreeViewExpanded(QTreeWidgetItem* node) {
  if (node && node->data(0, kTreeNodeIconRole).toInt() == kCollapsedFolderIcon) SetNodeIcon(node, kExpandedFolderIcon);
}

void TfOstraReportProForm::TreeViewCollapsed(QTreeWidgetItem* node) {
  if (node && node->data(0, kTreeNodeIconRole).toInt() == kExpandedFolderIcon) SetNodeIcon(node, kCollapsedFolderIcon);
}

// In Qt, trigger() does nothing on a disabled action, while emitting triggered runs the connected
// handlers whatever the state. A handler reached by a double click therefore has to check for
// itself that something suitable is selected.
void TfOstraReportProForm::ListDblClick(QTreeWidget* list) {
  // Reports, data sources and parameters run their command's handler even
  // while the command is disabled; functions and connections only when
  // enabled.
  if (list == RepListView) Q_EMIT DesignReportAction->triggered(false);
  else if (list == DatsSourceListView) Q_EMIT EditSQL->triggered(false);
  else if (list == ParamsListView) Q_EMIT ModiParamAction->triggered(false);
  else if (list == FunListView && ModiFunctionAction->isEnabled()) ModiFunctionAction->trigger();
  else if (list == DataBaseListView && ModiDataBaseAction->isEnabled()) ModiDataBaseAction->trigger();
}

void TfOstraReportProForm::SQLPageControlChange() {
  // Switching to the design page acts as the edit command, so that the page is not left empty.
  // Stored procedures are left out: their design page is hidden by DataSourcesIsActionExecute.
  if (SQLPageControl->currentWidget() != DataDesignTab || !EditSQL->isEnabled() || !CurNode) return;
  const int type = AttributeInt(CurNode, "Type");
  if (type == kSqlSourceType || type == kOtherSourcesType) EditSQL->trigger();
}

void TfOstraReportProForm::ReportPageControlChange() {
  // Turning to the design page opens the selected report there. The command is enabled only for a
  // designed report that the bridge already holds.
  if (ReportPageControl->currentWidget() == DesignerTab && DesignReportAction->isEnabled())
    DesignReportAction->trigger();
}

// ---- folders ----

void TfOstraReportProForm::NewTreeDirActionExecute() {
  QTreeWidgetItem* node = TreeView->currentItem();
  const int code = NodeCode(node);
  // Folders can be made under the data-source and report sections and inside their folders,
  // nowhere else. The test is repeated here, so the handler does not rely on the action being
  // disabled.
  if (!IsDataSourceCode(code) && !IsReportCode(code)) return;
  AnsiString name;
  if (!OstraInputString(Cp(kFolderCaption), Cp(kFolderPrompt), name, false) || name.empty()) return;
  if (FolderNameExists(node, name)) {
    ShowReportError(Cp(kFolderCaption), Cp(kFolderExists) + name, AnsiString(), true);
    return;
  }
  // A folder that gets a sub-folder changes from its section's icon to the open folder. A section
  // node keeps its own.
  if (IsFolderCode(code)) SetNodeIcon(node, kExpandedFolderIcon);
  const bool reports = IsReportCode(code);
  QTreeWidgetItem* folder = NewTreeNode(node, ToQString(name), reports ? kReportFolderCode : kDataSourceFolderCode,
                                        reports ? kReportIcon : kDataSourceIcon);
  node->setExpanded(true);
  // Selecting the new folder runs TreeViewChange, which shows the list for its path.
  TreeView->setCurrentItem(folder);
  SetModified(true);
}

void TfOstraReportProForm::ModiTreeDirActionExecute() {
  QTreeWidgetItem* node = TreeView->currentItem();
  const int code = NodeCode(node);
  if (!IsFolderCode(code)) return;
  const AnsiString old = FromQString(node->text(0));
  AnsiString name = old;
  if (!OstraInputString(Cp(kFolderCaption), Cp(kFolderPrompt), name, false) || name.empty() || name == old) return;
  QTreeWidgetItem* parent = node->parent();
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    // The node itself is skipped, so a change of letter case alone, such as "Sales" to "sales", is
    // allowed, while a sibling of that name is refused.
    if (parent->child(i) != node && SameText(FromQString(parent->child(i)->text(0)), name)) {
      ShowReportError(Cp(kFolderCaption), Cp(kFolderExists) + name, AnsiString(), true);
      return;
    }
  }
  const uint8_t section = static_cast<uint8_t>(SectionOf(code));
  AnsiString oldPath, newPath;
  // The path is read before and after the text changes, since it is put together from the node
  // texts. Both are needed: items keep their folder as a Path text, and RenameFolderPath has to
  // find the old one and write the new one.
  GetTreeNodePath(node, section, oldPath);
  node->setText(0, ToQString(name));
  GetTreeNodePath(node, section, newPath);
  Project().RenameFolderPath(oldPath, newPath, code == kReportFolderCode ? kReportFolders : kDataSourceFolders);
  SetModified(true);
}

// Starts at the selected folder and works upwards, removing folders that hold nothing until one is
// still in use or a section node is reached.
void TfOstraReportProForm::RemoveEmptyFolders() {
  QTreeWidgetItem* node = TreeView->currentItem();
  while (node && IsFolderCode(NodeCode(node))) {
    const int code = NodeCode(node);
    QTreeWidget* list = code == kReportFolderCode ? RepListView : DatsSourceListView;
    // The list shows the items of the tree's current node, and node is that current node in each
    // round, so a count above 0 means the folder has items.
    if (list->topLevelItemCount() > 0) break;
    AnsiString path;
    GetTreeNodePath(node, static_cast<uint8_t>(SectionOf(code)), path);
    // Asks the document as well as the list, since the list does not show items that lie deeper
    // than the folder itself.
    if (Project().PathInUse(path, code == kReportFolderCode ? kReportFolders : kDataSourceFolders)) break;
    QTreeWidgetItem* parent = node->parent();
    if (!parent || parent->childCount() > 1) break;
    // The parent is selected before the child is deleted. This runs TreeViewChange, which refills
    // the list for the parent, so the next round's count is about the parent.
    TreeView->setCurrentItem(parent);
    delete node;
    // A folder that has lost its last sub-folder goes back to its section's icon, the one folders
    // without sub-folders carry.
    if (IsFolderCode(NodeCode(parent)) && parent->childCount() == 0)
      SetNodeIcon(parent, code == kReportFolderCode ? kReportIcon : kDataSourceIcon);
    node = parent;
  }
}

// ---- drag and drop ----

bool TfOstraReportProForm::TreeViewDragOver(QTreeWidget* source, QTreeWidgetItem* target) const {
  // The current node is refused as a target because the dragged item already lies there.
  if (!source || !target || target == TreeView->currentItem()) return false;
  const int tag = source->property("Tag").toInt();
  const int code = NodeCode(target);
  // Data sources go to the data-source section and reports to the report section. Parameters and
  // functions have tags too, but no node accepts them.
  return (tag == kDataSourceListTag && IsDataSourceCode(code)) || (tag == kReportListTag && IsReportCode(code));
}

void TfOstraReportProForm::TreeViewDragDrop(QTreeWidget* source, int row, QTreeWidgetItem* target) {
  if (!TreeViewDragOver(source, target)) return;
  QTreeWidgetItem* item = source->topLevelItem(row);
  TOstraXMLNode2* node = ItemNode(item);
  if (!node) return;
  AnsiString path;
  GetTreeNodePath(target, static_cast<uint8_t>(SectionOf(NodeCode(target))), path);
  if (source == DatsSourceListView) {
    TXmlDataSourceRecord rec;
    // The record is read from the element, its Path alone is changed, and it is written back, so
    // the rest goes back as it was read. The report branch does the same.
    ReadDataSourceNode(node, rec);
    rec.Path = path;
    UpdateDataSourceNode(rec, *node);
  } else {
    TXmlReportInfo info;
    ReadReportNode(node, info);
    info.Path = path;
    UpdateReportNode(info, *node);
  }
  SetModified(true);
  // The item is about to be deleted, so it must not stay the current one.
  if (CurItem == item) {
    CurItem = nullptr;
    CurNode = nullptr;
  }
  // Deleting the current item makes Qt choose another, and Filling_ keeps that from running the
  // selection code in the middle of the change.
  Filling_ = true;
  delete item;
  Filling_ = false;
  const int count = source->topLevelItemCount();
  if (count > 0) {
    // The row that moved up takes the old place, or the last row if the old place was the end:
    // with five items and row 4 dropped, four are left and min(4, 3) gives row 3.
    source->setCurrentItem(source->topLevelItem(std::min(row, count - 1)));
  } else {
    source->setCurrentItem(nullptr);
    AllMenusActionExecute();
  }
}

void TfOstraReportProForm::StartListDrag(QTreeWidget* list) {
  // Uses the place where the button was pressed, not where the mouse is now, so a quick move does
  // not pick up a neighbouring item. A press on empty space starts nothing.
  QTreeWidgetItem* item = list->itemAt(DragStart_);
  if (!item) return;
  auto* data = new QMimeData;
  data->setData(kListItemMimeType,
                DragPayload(this, list->property("Tag").toInt(), list->indexOfTopLevelItem(item)));
  auto* drag = new QDrag(list);
  drag->setMimeData(data);
  // exec runs until the drop is over. A drop on the tree goes through eventFilter to
  // TreeViewDragDrop, which deletes the dragged item, so item must not be used after this line.
  drag->exec(Qt::MoveAction);
}

// Serves three kinds of watched widgets: the tree's viewport as a drop target, the two design
// pages for their size, and the viewports of four lists as drag sources. Whatever else comes goes
// to the base class.
bool TfOstraReportProForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TreeView->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        // Qt's drag-enter and drag-move events derive from the drop event, so one cast fits the
        // three cases.
        auto* e = static_cast<QDropEvent*>(event);
        int tag = 0, row = -1;
        // The payload names the list by its tag. A foreign or damaged payload, or an unknown tag,
        // leaves source null and the event is refused.
        QTreeWidget* source = ReadPayload(e->mimeData(), this, tag, row) ? ListOfTag(tag) : nullptr;
        QTreeWidgetItem* target = TreeView->itemAt(e->position().toPoint());
        if (!source) {
          e->ignore();
          return true;
        }
        if (event->type() == QEvent::DragEnter) {
          e->acceptProposedAction();  // the position decides on each move
          return true;
        }
        if (!TreeViewDragOver(source, target)) {
          e->ignore();
          return true;
        }
        e->setDropAction(Qt::MoveAction);
        e->accept();
        if (event->type() == QEvent::Drop) {
          // An exception must not pass through Qt's event handling, so a failed move is told to
          // the user here.
          try {
            TreeViewDragDrop(source, row, target);
          } catch (const std::exception& ex) {
            ShowReportError(LoadLocaleStr(kErrorPrefixText), ex.what(), AnsiString(), true);
          }
        }
        // True keeps the event from the tree widget, whose own drop handling would otherwise act
        // on it as well.
        return true;
      }
      default:
        return false;
    }
  }
  // False is returned after fitting, so the page still handles its own resize.
  if (watched == DataDesignTab && event->type() == QEvent::Resize) {
    if (Globals_.Settings().SQL_ParentForm && Globals_.SqlBuilderForm)
      Globals_.SqlBuilderForm->FitToParent(DataDesignTab->width(), DataDesignTab->height());
    return false;
  }
  if (watched == DesignerTab && event->type() == QEvent::Resize) {
    if (Globals_.Settings().Designer_ParentForm && Bridge_)
      Bridge_->FitDesignerForm(DesignerTab->width(), DesignerTab->height());
    return false;
  }
  for (QTreeWidget* list : {DatsSourceListView, RepListView, ParamsListView, FunListView}) {
    if (watched != list->viewport()) continue;
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      // Only a plain left press can begin a drag; with a modifier key or another button DragList_
      // is cleared. The event itself goes on to the list, so selecting works as usual.
      const bool plain = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier;
      DragList_ = plain ? list : nullptr;
      DragStart_ = e->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
      auto* e = static_cast<QMouseEvent*>(event);
      // The distance is the sum of both directions. With a start distance of 10, a move from (5,
      // 5) to (11, 9) gives 6 + 4 = 10 and starts the drag, while one to (10, 9) does not.
      if (DragList_ == list && (e->buttons() & Qt::LeftButton) &&
          (e->position().toPoint() - DragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, because events go on arriving while it runs and a second
        // drag must not begin from them.
        DragList_ = nullptr;
        StartListDrag(list);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      DragList_ = nullptr;
    }
    return false;
  }
  return TReportsForm::eventFilter(watched, event);
}

// ---- enabled states ----

namespace {
// One pair, CurItem and CurNode, serves all five lists. Checking the item's list keeps a selection
// made in one of them from enabling the commands of another.
bool Selected(const QTreeWidgetItem* item, const QTreeWidget* list, const TOstraXMLNode2* node) {
  return item && node && item->treeWidget() == list;
}
}  // namespace

void TfOstraReportProForm::FileisActionExecute() {
  const bool open = Project().XmlParser != nullptr;
  // Follows the modified flag, as SetModified does, so the two places agree.
  SaveProjectAction->setEnabled(Modified);
  CloseProjectAction->setEnabled(open);
  for (QAction* a : {NewProjectAction, OpenProjectAction, ReOpenProjectAction, VessaReportsOptAction, AppClose})
    a->setEnabled(true);
}

void TfOstraReportProForm::TreeDirGroupUpdate() {
  const int code = NodeCode(TreeView->currentItem());
  // A folder can be added to a section or to another folder, but the section nodes themselves
  // cannot be renamed.
  NewTreeDirAction->setEnabled(IsDataSourceCode(code) || IsReportCode(code));
  ModiTreeDirAction->setEnabled(IsFolderCode(code));
}

void TfOstraReportProForm::DataSourcesIsActionExecute() {
  const bool section = IsDataSourceCode(NodeCode(TreeView->currentItem()));
  const bool selected = section && Selected(CurItem, DatsSourceListView, CurNode);
  // Without a selected source the type is -1, which matches none of the known types, so the SQL
  // commands go off and the captions fall back to the SQL wording.
  const int type = selected ? AttributeInt(CurNode, "Type") : -1;
  NewDataSourceAction->setEnabled(section);
  for (QAction* a : {ModiDataSourceAction, ModiMastSourceAction, DeleteDataSourceAction, ViewReportDataAction})
    a->setEnabled(selected);
  const bool sql = selected && (type == kSqlSourceType || type == kProcedureSourceType || type == kOtherSourcesType);
  EditSQL->setEnabled(sql);
  ViewSQL->setEnabled(sql);
  // EditSQL and ViewSQL serve statements and stored procedures alike; only their captions tell the
  // user which of the two will open.
  const bool procedure = type == kProcedureSourceType;
  EditSQL->setText(U(procedure ? kEditProcedureText : kEditSqlText));
  ViewSQL->setText(U(procedure ? kViewProcedureText : kViewSqlText));
  // The design page is offered for types 0 and 3. For a stored procedure the commands stay enabled
  // but the page is hidden.
  if (Globals_.Settings().SQL_ParentForm)
    SQLPageControl->setTabVisible(SQLPageControl->indexOf(DataDesignTab),
                                  sql && (type == kSqlSourceType || type == kOtherSourcesType));
}

void TfOstraReportProForm::ReportIsActionExecute() {
  // Without a report host the report commands keep the states they had.
  if (!Bridge_) return;
  const bool section = IsReportCode(NodeCode(TreeView->currentItem()));
  const bool selected = section && Selected(CurItem, RepListView, CurNode);
  newreport->setEnabled(section);
  for (QAction* a : {ModiReportAction, DeleteReport, SelectRepDataSource, ViewReportAction}) a->setEnabled(selected);
  // Designing needs more than a selected report: the bridge must already hold this very element
  // and the report must be of the designed type. This keeps the designer from opening on the
  // report chosen before.
  const bool design =
      selected && Bridge_->ReportXmlData == CurNode && AttributeInt(CurNode, "Type") == kDesignedReport;
  DesignReportAction->setEnabled(design);
  if (Globals_.Settings().Designer_ParentForm)
    ReportPageControl->setTabVisible(ReportPageControl->indexOf(DesignerTab), design);
}

void TfOstraReportProForm::ParamsIsActionExecute() {
  // There are no parameter folders, so the section node is the one place where these commands
  // apply. The function commands below follow the same rule.
  const bool section = NodeCode(TreeView->currentItem()) == kParamsNodeCode;
  const bool selected = section && Selected(CurItem, ParamsListView, CurNode);
  NewParamAction->setEnabled(section);
  ModiParamAction->setEnabled(selected);
  DeleteParamAction->setEnabled(selected);
}

void TfOstraReportProForm::FunctionIsActionExecute() {
  const bool section = NodeCode(TreeView->currentItem()) == kFunctionsNodeCode;
  const bool selected = section && Selected(CurItem, FunListView, CurNode);
  NewFunctionAction->setEnabled(section);
  ModiFunctionAction->setEnabled(selected);
  DeleteFunctionAction->setEnabled(selected);
}

void TfOstraReportProForm::DataBaseGroupUpdate() {
  const int code = NodeCode(TreeView->currentItem());
  // The connections node can carry either of two codes, and TreeViewChange treats them alike.
  const bool section = code == kConnectionsNodeCode || code == kConnectionsNodeCodeAlt;
  const bool selected = section && Selected(CurItem, DataBaseListView, CurNode);
  // Stays null when nothing is selected or the name is not found, and then connecting and
  // disconnecting are both off. For a connection that is found, one of the two is on, depending on
  // its state.
  TOstraDataBase* connection = nullptr;
  if (selected && DataBaseList())
    connection = DataBaseList()->FindDataBase(Variant(CurNode->GetAttribute("DataBaseName")));
  NewDataBaseAction->setEnabled(section);
  ModiDataBaseAction->setEnabled(selected);
  DeleteDataBaseAction->setEnabled(selected);
  ConnectDbAction->setEnabled(selected && connection && !connection->Connected());
  DisConnectionDBAction->setEnabled(selected && connection && connection->Connected());
}

void TfOstraReportProForm::AllMenusActionExecute() {
  // The groups are refreshed together because the tool bar and the shortcuts use the same actions
  // without any menu opening first. Code that changes the selection, the project or a connection
  // has to call this afterwards.
  FileisActionExecute();
  DataBaseGroupUpdate();
  DataSourcesIsActionExecute();
  ReportIsActionExecute();
  ParamsIsActionExecute();
  FunctionIsActionExecute();
  TreeDirGroupUpdate();
}

}  // namespace vr
