// The designer program's main window: start, first showing and end.
#include "designer-app/TfOstraReportProForm.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <cstdio>

#include "designer-app/TDesignerPluginCommands.h"
#include "designer-app/TOstra_OptionsForm.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfWriteParamValue.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TVessaPluginManager.h"
#include "platform/rtl/Cp936.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

TfOstraReportProForm* gMainForm = nullptr;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QTreeWidget* NewList(QWidget* parent, const char* name, std::initializer_list<const char*> headers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  QStringList labels;
  for (const char* h : headers) labels << U(h);
  list->setHeaderLabels(labels);
  return list;
}

void ApplyWidths(QTreeWidget* list, const TListColumnWidths& w) {
  for (int i = 0; i < 3 && i < list->columnCount(); ++i) list->setColumnWidth(i, w.Width[i]);
}

void KeepWidths(QTreeWidget* list, TListColumnWidths& w) {
  for (int i = 0; i < 3 && i < list->columnCount(); ++i) w.Width[i] = list->columnWidth(i);
}

// Every element below root named tag, in document order (folders nest them).
void Collect(const TOstraXMLNode2* root, std::string_view tag, std::vector<const TOstraXMLNode2*>& out) {
  if (!root) return;
  for (const auto& child : root->Children) {
    if (child->Name == tag) out.push_back(child.get());
    Collect(child.get(), tag, out);
  }
}

void Fill(QTreeWidget* list, const TOstraXMLNode2* root, std::string_view tag, const char* key) {
  list->clear();
  std::vector<const TOstraXMLNode2*> nodes;
  Collect(root, tag, nodes);
  for (const TOstraXMLNode2* n : nodes) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, ToQString(n->GetAttribute(key)));
    item->setText(1, ToQString(n->GetAttribute("DisplayName")));
    item->setText(2, ToQString(n->GetAttribute("Type")));
    // The item keeps its node, as the commands read it.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(const_cast<TOstraXMLNode2*>(n))));
  }
}

}  // namespace

TfOstraReportProForm* MainReportForm() { return gMainForm; }

TfOstraReportProForm::TfOstraReportProForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals)
    : TReportsForm(loader, globals),
      Plugins_(std::make_unique<TDesignerPluginCommands>(globals.PluginManager(), PluginCommand())) {
  setObjectName("fOstraReportProForm");
  BuildLayout();
  FormCreate();
  EmbeddingLayout();
  ConnectCommands();

  Loader_.OnFatal = [this] {
    const AnsiString caption = LoadLocaleStr(kMissingFilesCaptionText), text = LoadLocaleStr(kMissingFilesText);
    // Told on stderr too, where a start without a screen leaves its trace.
    std::fprintf(stderr, "VessaDesigner: %s: %s\n", Cp936ToUtf8Lossy(caption).c_str(), Cp936ToUtf8Lossy(text).c_str());
    std::fflush(stderr);
    ShowReportError(caption, text, AnsiString(), true);
  };
  LibrariesLoaded = Loader_.LoadAll(this, &Globals_);
  if (!LibrariesLoaded) {
    QApplication::quit();
    return;
  }
  Globals_.SqlBuilderForm =
      Loader_.CreateSQLBuilderForm(Globals_.Settings().SQL_ParentForm ? DataDesignTab : nullptr);
  InitReportHost();
  if (!GetReportHost()) {
    Loader_.OnFatal();
    QApplication::quit();
  }
  Globals_.PluginManager().MainWindowHandle = this;
  Globals_.PluginManager().LoadFromFile(GetAppPath(), kPluginListFile);
  LoadCaptionTexts();
  if (Plugins_->Raise(kCmdCheckObjectVisible, {{"NewDataBaseAction", false}, {"DeleteDataBaseAction", false}},
                      true)) {
    NewDataBaseAction->setVisible(Plugins_->ReadBool("NewDataBaseAction"));
    DeleteDataBaseAction->setVisible(Plugins_->ReadBool("DeleteDataBaseAction"));
    ReOpenProjectAction->setVisible(Plugins_->ReadBool("ReOpenProjectAction"));
  }
}

TfOstraReportProForm::~TfOstraReportProForm() {
  DisconnectCommands();
  Loader_.CloseSQLBuilderForm();
  Globals_.SqlBuilderForm = nullptr;
  ReleaseReportHost();
  FormDestroy();
  if (gMainForm == this) gMainForm = nullptr;
}

void TfOstraReportProForm::BuildLayout() {
  resize(960, 640);
  QMenu* file = menuBar()->addMenu(U("项目管理"));
  file->setObjectName("FileMenu");
  QAction* options = file->addAction(U("设置报表项目参数"));
  options->setObjectName("VessaReportsOptAction");
  connect(options, &QAction::triggered, this, [this] { RunOptionsDialog(this, Globals_.Settings()); });
  ReOpenProjectAction = file->addAction(U("最近打开项目"));
  ReOpenProjectAction->setObjectName("ReOpenProjectAction");
  ReOpenProjectAction->setMenu(new QMenu(this));
  file->addSeparator();
  ExitAction = file->addAction(U("退出"));
  ExitAction->setObjectName("ExitAction");
  connect(ExitAction, &QAction::triggered, this, [this] { close(); });
  QMenu* connections = menuBar()->addMenu(U("数据库连接"));
  NewDataBaseAction = connections->addAction(U("新建数据库连接"));
  NewDataBaseAction->setObjectName("NewDataBaseAction");
  DeleteDataBaseAction = connections->addAction(U("删除数据库连接"));
  DeleteDataBaseAction->setObjectName("DeleteDataBaseAction");

  QToolBar* bar = addToolBar(U("工具"));
  bar->setObjectName("ToolBar1");
  bar->addAction(NewDataBaseAction);
  bar->addAction(DeleteDataBaseAction);
  CloseSystemButton = new QToolButton(bar);
  CloseSystemButton->setObjectName("CloseSystemButton");
  CloseSystemButton->setText(U("关闭系统"));
  bar->addWidget(CloseSystemButton);
  connect(CloseSystemButton, &QToolButton::clicked, this, [this] { close(); });

  Splitter1 = new QSplitter(this);
  Splitter1->setObjectName("Splitter1");
  ProjectTree = new QTreeWidget(Splitter1);
  ProjectTree->setObjectName("ProjectTree");
  ProjectTree->setHeaderHidden(true);
  ListPanel = new QStackedWidget(Splitter1);
  ListPanel->setObjectName("ListPanel");
  DataBaseListView = NewList(ListPanel, "DataBaseListView", {"连接名称", "说明", "类型"});
  DatsSourceListView = NewList(ListPanel, "DatsSourceListView", {"数据源名称", "说明", "类型"});
  RepListView = NewList(ListPanel, "RepListView", {"报表名称", "说明", "类型"});
  ParamsListView = NewList(ListPanel, "ParamsListView", {"参数名称", "说明", "类型"});
  FunListView = NewList(ListPanel, "FunListView", {"函数名称", "说明", "类型"});
  const char* sections[5] = {"数据库连接", "数据源", "报表", "系统参数", "系统函数"};
  // The section nodes carry their codes (connections 15, data sources 2,
  // reports 4, parameters 8, functions 10); folders 12 and 5 show their
  // section's list.
  const int codes[5] = {15, 2, 4, 8, 10};
  QTreeWidget* lists[5] = {DataBaseListView, DatsSourceListView, RepListView, ParamsListView, FunListView};
  for (int i = 0; i < 5; ++i) {
    ListPanel->addWidget(lists[i]);
    auto* node = new QTreeWidgetItem(ProjectTree, QStringList(U(sections[i])));
    node->setData(0, kTreeNodeCodeRole, codes[i]);
  }
  connect(ProjectTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    CurItem = nullptr;
    CurNode = nullptr;
    if (!item) return;
    switch (item->data(0, kTreeNodeCodeRole).toInt()) {
      case 15: case 16: ListPanel->setCurrentIndex(0); break;
      case 2: case 12: ListPanel->setCurrentIndex(1); break;
      case 4: case 5: ListPanel->setCurrentIndex(2); break;
      case 8: ListPanel->setCurrentIndex(3); break;
      case 10: ListPanel->setCurrentIndex(4); break;
      default: break;
    }
  });
  Splitter1->setStretchFactor(1, 1);
  setCentralWidget(Splitter1);
  statusBar()->setObjectName("StatusBar1");
}

void TfOstraReportProForm::FormCreate() {
  gMainForm = this;
  CurItem = nullptr;
  CurNode = nullptr;
  DatsSourceListView->setProperty("Tag", kDataSourceListTag);
  RepListView->setProperty("Tag", kReportListTag);
  ParamsListView->setProperty("Tag", kParamListTag);
  FunListView->setProperty("Tag", kFunctionListTag);
  ReadRecent();
  const TOstraVessaDesignerGlobals& s = Globals_.Settings();
  if (!s.MainFormParams) {
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  move(s.MainForm_X, s.MainForm_Y);
  if (s.MainForm_Width > 0 && s.MainForm_Height > 0) resize(s.MainForm_Width, s.MainForm_Height);
  else if (s.MainForm_Width > 0) resize(s.MainForm_Width, height());
  else if (s.MainForm_Height > 0) resize(width(), s.MainForm_Height);
  if (s.MainForm_Tree_Width > 0) Splitter1->setSizes({s.MainForm_Tree_Width, width() - s.MainForm_Tree_Width});
  ApplyWidths(DataBaseListView, s.DataBaseList);
  ApplyWidths(DatsSourceListView, s.DataSourceList);
  ApplyWidths(RepListView, s.ReportSourceList);
  ApplyWidths(ParamsListView, s.ParamList);
  ApplyWidths(FunListView, s.FunctionList);
}

void TfOstraReportProForm::FormDestroy() {
  WriteRecent();
  TOstraVessaDesignerGlobals& s = Globals_.Settings();
  if (!s.MainFormParams) return;
  s.MainForm_X = x();
  s.MainForm_Y = y();
  s.MainForm_Width = width();
  s.MainForm_Height = height();
  s.MainForm_Tree_Width = ProjectTree->width();
  KeepWidths(DataBaseListView, s.DataBaseList);
  KeepWidths(DatsSourceListView, s.DataSourceList);
  KeepWidths(RepListView, s.ReportSourceList);
  KeepWidths(ParamsListView, s.ParamList);
  KeepWidths(FunListView, s.FunctionList);
}

void TfOstraReportProForm::EmbeddingLayout() {
  const TOstraVessaDesignerGlobals& s = Globals_.Settings();
  if (s.SQL_ParentForm) {
    DataPages = new QTabWidget(ListPanel);
    DataPages->setObjectName("DataPages");
    ListPanel->removeWidget(DatsSourceListView);
    DataPages->addTab(DatsSourceListView, U("数据源列表"));
    DataDesignTab = new QWidget(DataPages);
    DataDesignTab->setObjectName("DataDesignTab");
    DataPages->addTab(DataDesignTab, U("数据源设计"));
    ListPanel->insertWidget(1, DataPages);
  }
  if (s.Designer_ParentForm) {
    ReportPages = new QTabWidget(ListPanel);
    ReportPages->setObjectName("ReportPages");
    ListPanel->removeWidget(RepListView);
    ReportPages->addTab(RepListView, U("报表列表"));
    DesignerTab = new QWidget(ReportPages);
    DesignerTab->setObjectName("DesignerTab");
    ReportPages->addTab(DesignerTab, U("报表设计"));
    ListPanel->insertWidget(2, ReportPages);
  }
}

AnsiString TfOstraReportProForm::GetAppPath() { return Loader_.Folder(); }

TOstraReportBase* TfOstraReportProForm::CreateReportHost() {
  Bridge_ = Loader_.InitDesignerForm();
  return Bridge_;
}

void TfOstraReportProForm::FreeReportHost() {
  Loader_.UnInstDesignerForm();
  Bridge_ = nullptr;
}

void TfOstraReportProForm::showEvent(QShowEvent* event) {
  TReportsFormBase::showEvent(event);
  if (Shown_) return;
  Shown_ = true;
  FormShow();
}

void TfOstraReportProForm::FormShow() {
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
  if (!Arguments.empty() && FileExists(Arguments[0])) OpenProjectFile(Arguments[0]);
  if (Globals_.Settings().LoadProjectFile && !StartRecent_.empty()) OpenProjectFile(StartRecent_);
}

bool TfOstraReportProForm::CloseCurrentProject() {
  if (!Project().XmlParser) return true;
  if (Modified) {
    const int answer = UiService().MessageBox(LoadLocaleStr(kSaveProjectQuestionText),
                                              LoadLocaleStr(kSaveProjectCaptionText), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !WriteProjectHeader()) return false;
  }
  const AnsiString folder = ExtractFileDir(Project().CurrProjectName);
  ResetReportData();
  CloseProject();
  ClearProjectView();
  Modified = false;
  Plugins_->Raise(kCmdCloseProject, {{"ProjectPath", folder}}, false);
  LoadCaptionTexts();
  return true;
}

bool TfOstraReportProForm::OpenProjectFile(AnsiString path) {
  if (!CloseCurrentProject()) return false;
  if (Plugins_->Raise(kCmdOpenProject, {}, true)) {
    const AnsiString name = Plugins_->ReadText("ProjectName");
    if (!name.empty() && name != "0") path = name;
    if (!Plugins_->ReadBool("CanOpenProject")) return false;
  }
  Project().CurrProjectName = path;
  try {
    OpenProject();
  } catch (const std::exception& e) {
    ShowReportError(LoadLocaleStr(kMissingFilesCaptionText), e.what(), AnsiString(), true);
    return false;
  }
  if (!Project().XmlParser) return false;
  LoadProjectView();
  AddRecent(path);
  return true;
}

void TfOstraReportProForm::LoadProjectView() {
  TReportsBase& p = Project();
  Fill(DatsSourceListView, p.XmlDataSourcesRoot, kXmlDataSource, "SourceName");
  Fill(RepListView, p.XmlReportsRoot, kXmlReport, "Name");
  Fill(ParamsListView, p.XmlParamsRoot, kXmlParam, "Name");
  Fill(FunListView, p.XmlFunsRoot, kXmlFunction, "Name");
  ProjectTree->setCurrentItem(ProjectTree->topLevelItem(2));
  LoadCaptionTexts();
}

void TfOstraReportProForm::ClearProjectView() {
  for (QTreeWidget* list : {DatsSourceListView, RepListView, ParamsListView, FunListView}) list->clear();
}

void TfOstraReportProForm::closeEvent(QCloseEvent* event) {
  if (!CloseCurrentProject()) {
    event->ignore();
    return;
  }
  Plugins_->Raise(kCmdCloseDesigner, {}, false);
  event->accept();
}

// ---- recent projects: <program>.INI in the program's folder ----

AnsiString TfOstraReportProForm::RecentFile() { return GetAppPath() + "VessaDesigner.INI"; }

void TfOstraReportProForm::ReadRecent() {
  TIniFile ini(RecentFile());
  const AnsiString section = "MRU_Files_" + FromQString(objectName());
  const int count = std::min(ini.ReadInteger(section, "Count", 0), kMaxRecentProjects);
  Recent_.clear();
  for (int i = 0; i < count; ++i) {
    AnsiString f = ini.ReadString(section, "File_" + std::to_string(i), "");
    if (!f.empty()) Recent_.push_back(f);
  }
  StartRecent_ = Recent_.empty() ? AnsiString() : Recent_.front();
}

void TfOstraReportProForm::WriteRecent() {
  if (Recent_.empty() && !FileExists(RecentFile())) return;
  TIniFile ini(RecentFile());
  const AnsiString section = "MRU_Files_" + FromQString(objectName());
  ini.WriteInteger(section, "Count", static_cast<int>(Recent_.size()));
  for (size_t i = 0; i < Recent_.size(); ++i) ini.WriteString(section, "File_" + std::to_string(i), Recent_[i]);
}

void TfOstraReportProForm::AddRecent(const AnsiString& path) {
  std::erase_if(Recent_, [&](const AnsiString& f) { return SameText(f, path); });
  Recent_.insert(Recent_.begin(), path);
  if (Recent_.size() > static_cast<size_t>(kMaxRecentProjects)) Recent_.resize(kMaxRecentProjects);
  QMenu* menu = ReOpenProjectAction->menu();
  menu->clear();
  for (size_t i = 0; i < Recent_.size(); ++i) {
    const AnsiString f = Recent_[i];
    menu->addAction("&" + QString::number(i + 1) + " " + ToQString(f));
  }
}

}  // namespace vr
