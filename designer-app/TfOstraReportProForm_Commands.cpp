// The main window's commands on the project's items (data sources, reports,
// parameters, functions) and on its connections.
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <vector>

#include "designer-app/TConnEditForm.h"
#include "designer-app/TDesignerPluginCommands.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Tree node codes of the sections and folders the commands work in.
constexpr uint8_t kDataSourceSectionCode = 2;
constexpr uint8_t kDataSourceFolderCode = 12;
constexpr uint8_t kReportSectionCode = 4;
constexpr uint8_t kReportFolderCode = 5;

// Questions and messages.
constexpr int kDamagedTemplateText = 1270;
constexpr int kDeleteDataSourceText = 1276;
constexpr int kDeleteParamText = 1279;
constexpr int kCannotViewText = 1280;
constexpr int kNoTemplateText = 1281;
constexpr int kDeleteFunctionText = 1282;
constexpr int kDeleteReportText = 1286;
constexpr int kDeleteConnectionText = 1300;

constexpr uint8_t kSqlSource = 0;
constexpr uint8_t kProcedureSource = 1;
constexpr uint8_t kOverSourcesSource = 3;

int TreeCode(const QTreeWidgetItem* node) { return node ? node->data(0, kTreeNodeCodeRole).toInt() : 0; }

// Every report element below the report list, folders or not.
void CollectReportNodes(TOstraXMLNode2* root, std::vector<TOstraXMLNode2*>& out) {
  if (!root) return;
  for (const auto& child : root->Children) {
    if (SameText(child->Name, kXmlReport)) out.push_back(child.get());
    else CollectReportNodes(child.get(), out);
  }
}

QString TypeText(const TStringList& names, int index) {
  return index >= 0 && index < names.Count() ? ToQString(names[index]) : QString();
}

}  // namespace

// ---- wiring ----

void TfOstraReportProForm::ConnectCommands() {
  ModiDataBaseAction = new QAction(ToQString(LoadLocaleStr(kModifyConnectionCaptionText)), this);
  ModiDataBaseAction->setObjectName("ModiDataBaseAction");
  ConnectDbAction = new QAction(QString::fromUtf8("连接数据库"), this);
  ConnectDbAction->setObjectName("ConnectDbAction");
  DisConnectionDBAction = new QAction(QString::fromUtf8("断开数据库"), this);
  DisConnectionDBAction->setObjectName("DisConnectionDBAction");
  ListDataBaseMenu = new QMenu(this);
  ListDataBaseMenu->setObjectName("ListDataBaseMenu");
  for (QAction* a : {NewDataBaseAction, ModiDataBaseAction, DeleteDataBaseAction, ConnectDbAction, DisConnectionDBAction})
    ListDataBaseMenu->addAction(a);
  connect(ListDataBaseMenu, &QMenu::aboutToShow, this, [this] { ListDataBaseMenuPopup(); });
  connect(NewDataBaseAction, &QAction::triggered, this, [this] { NewDataBaseActionExecute(); });
  connect(ModiDataBaseAction, &QAction::triggered, this, [this] { ModiDataBaseActionExecute(); });
  connect(DeleteDataBaseAction, &QAction::triggered, this, [this] { DeleteDataBaseActionExecute(); });
  connect(ConnectDbAction, &QAction::triggered, this, [this] { ConnectDbActionExecute(); });
  connect(DisConnectionDBAction, &QAction::triggered, this, [this] { DisConnectionDBActionExecute(); });
  DataBaseListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DataBaseListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ListDataBaseMenu->popup(DataBaseListView->viewport()->mapToGlobal(at)); });

  // Selecting an item, and the double-click of each list.
  for (QTreeWidget* list : {DataBaseListView, DatsSourceListView, RepListView, ParamsListView, FunListView}) {
    connect(list, &QTreeWidget::currentItemChanged, this, [this, list](QTreeWidgetItem* item) {
      // Nothing is thrown into the list's signal: a report whose name the
      // bridge refuses is told.
      try {
        SelectListItem(list, item);
      } catch (const std::exception& e) {
        ShowReportError(CaptionTitle(), e.what(), AnsiString(), true);
      }
    });
  }
  connect(DataBaseListView, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ModiDataBaseAction->isEnabled()) ModiDataBaseActionExecute();
  });
  connect(DatsSourceListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditSQLExecute(); });
  connect(RepListView, &QTreeWidget::itemDoubleClicked, this, [this] { DesignReportActionExecute(); });
  connect(ParamsListView, &QTreeWidget::itemDoubleClicked, this, [this] { ModiParamActionExecute(); });
  connect(FunListView, &QTreeWidget::itemDoubleClicked, this, [this] { ModiFunctionActionExecute(); });
}

void TfOstraReportProForm::DisconnectCommands() {
  for (QTreeWidget* list : {DataBaseListView, DatsSourceListView, RepListView, ParamsListView, FunListView})
    if (list) list->disconnect(this);
}

// ---- list items ----

TOstraXMLNode2* TfOstraReportProForm::ListItemNode(const QTreeWidgetItem* item) {
  return item ? static_cast<TOstraXMLNode2*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TfOstraReportProForm::PutListItem(QTreeWidget* list, TOstraXMLNode2* node) {
  if (!list || !node) return nullptr;
  auto* item = new QTreeWidgetItem(list);
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
  RefreshListItem(item);
  return item;
}

void TfOstraReportProForm::RefreshListItem(QTreeWidgetItem* item) {
  TOstraXMLNode2* node = ListItemNode(item);
  if (!node) return;
  QTreeWidget* list = item->treeWidget();
  QStringList texts;
  if (list == DatsSourceListView) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node, rec);
    texts << ToQString(rec.DisplayName) << ToQString(rec.SourceName) << TypeText(DataSourceKindNames(), rec.Type);
  } else if (list == RepListView) {
    TXmlReportInfo info;
    ReadReportNode(node, info);
    texts << ToQString(info.DisplayName) << ToQString(info.Name) << TypeText(ReportStyleNames(), info.Type);
  } else if (list == ParamsListView) {
    TXmlParamInfo info;
    ReadParamNode(node, info);
    texts << ToQString(info.Name) << TypeText(ParamTypeNames(), info.Type == kParamTypeString ? 0 : 1)
          << ToQString(info.DisplayName);
  } else if (list == FunListView) {
    TXmlFunctionsInfo info;
    ReadFunctionNode(node, info);
    texts << ToQString(info.Name) << ToQString(info.DisplayName) << TypeText(ValueTypeNames(), info.ResultType);
  } else if (list == DataBaseListView) {
    TDataBaseXmlInfo info;
    ReadDataBaseXmlInfo(node, info);
    // A password in the string is never shown.
    texts << ToQString(info.DataBaseName) << ToQString(info.DisplayName)
          << ToQString(MaskConnectionString(info.ConnectionStr));
  }
  for (int i = 0; i < texts.size(); ++i) item->setText(i, texts[i]);
}

void TfOstraReportProForm::SelectListItem(QTreeWidget* list, QTreeWidgetItem* item) {
  if (list && item && list->currentItem() != item) list->setCurrentItem(item);  // comes back here
  CurItem = item;
  CurNode = ListItemNode(item);
  if (list == RepListView && CurNode)
    if (TOstraReportBase* host = GetReportHost()) host->SetReportXmlData(CurNode);
}

void TfOstraReportProForm::DeleteListItem(QTreeWidgetItem* item) {
  if (item == CurItem) {
    CurItem = nullptr;
    CurNode = nullptr;
  }
  QTreeWidget* list = item ? item->treeWidget() : nullptr;
  // The item goes without selecting another one.
  QSignalBlocker quiet(list);
  delete item;
  if (list) list->setCurrentItem(nullptr);
}

bool TfOstraReportProForm::Confirm(int textId) {
  return UiService().MessageBox(LoadLocaleStr(textId), CaptionTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

AnsiString TfOstraReportProForm::SelectedSectionPath(uint8_t sectionCode) {
  QTreeWidgetItem* node = ProjectTree->currentItem();
  for (QTreeWidgetItem* n = node; n; n = n->parent())
    if (TreeCode(n) == sectionCode) {
      AnsiString path;
      GetTreeNodePath(node, sectionCode, path);
      return path;
    }
  return {};
}

void TfOstraReportProForm::RemoveEmptyFolders(uint8_t sectionCode, uint8_t folderCode, int kind) {
  QTreeWidgetItem* node = ProjectTree->currentItem();
  while (node && TreeCode(node) == folderCode) {
    AnsiString path;
    GetTreeNodePath(node, sectionCode, path);
    // Items in the folder or below it, or a folder inside it, keep it.
    if (Project().PathInUse(path, kind) || node->childCount() > 0) return;
    QTreeWidgetItem* parent = node->parent();
    ProjectTree->setCurrentItem(parent);
    delete node;
    node = parent;
  }
}

// ---- data sources ----

void TfOstraReportProForm::NewDataSourceActionExecute() {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  if (!Loader_.CreateNewDataSourceForm(&rec)) return;
  rec.Path = SelectedSectionPath(kDataSourceSectionCode);
  TOstraXMLNode2* node = Project().AddDataSourceNode(rec);
  if (!node) return;
  SelectListItem(DatsSourceListView, PutListItem(DatsSourceListView, node));
  TXmlDataSourceRecord back;
  ReadDataSourceNode(node, back);
  if (TOstraReportBase* host = GetReportHost()) host->CreateSourceDataSet(back);
  if (Globals_.Settings().CanEditAfterNew) EditSQLExecute();
  SetModified(true);
}

void TfOstraReportProForm::ModiDataSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  if (!Loader_.CreateNewDataSourceForm(&rec)) return;
  UpdateDataSourceNode(rec, *node);
  RefreshListItem(CurItem);
  SetModified(true);
}

void TfOstraReportProForm::ModiMastSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  if (!ConnectDataSource(rec)) return;
  if (TOstraReportBase* host = GetReportHost()) host->CreateSourceDataSet(rec);
  const bool ok = Loader_.ShowMastDataSourceForm(&rec);
  if (ok) UpdateDataSourceNode(rec, *node);
  SetModified(Modified || ok);
}

void TfOstraReportProForm::DeleteDataSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != DatsSourceListView) return;
  if (!Confirm(kDeleteDataSourceText)) return;
  ResetReportData();
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  RemoveDataSourceFromReports(rec.SourceName);
  Project().DeleteDataSourceNode(node);
  DeleteListItem(item);
  RemoveEmptyFolders(kDataSourceSectionCode, kDataSourceFolderCode, kDataSourceFolders);
  SetModified(true);
}

void TfOstraReportProForm::EditSQLExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  if (!ConnectDataSource(rec)) return;
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->CreateSourceDataSet(rec)) return;
  bool changed = false;
  switch (rec.Type) {
    case kSqlSource:
    case kOverSourcesSource:
      if (Globals_.SqlBuilderForm) {
        changed = OpenInSQLBuilder(node, false);
        if (DataPages && DataDesignTab) DataPages->setCurrentWidget(DataDesignTab);
      }
      break;
    case kProcedureSource: changed = EditStoredProcedure(node); break;
    default: break;  // a custom structure has nothing to edit here
  }
  SetModified(Modified || changed);
}

void TfOstraReportProForm::ViewSQLExecute() {
  if (!CurNode || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(CurNode, rec);
  Loader_.ShowSQLForm(&rec);
}

void TfOstraReportProForm::ViewReportDataActionExecute() {
  if (!CurNode || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(CurNode, rec);
  if (!ConnectDataSource(rec)) return;
  if (TOstraReportBase* host = GetReportHost()) host->ViewSourceData(rec);
}

// ---- reports ----

void TfOstraReportProForm::PendTemplateRemoval(const AnsiString& file) {
  if (file.empty() || !FileExists(file)) return;
  if (std::none_of(PendingRemovals_.begin(), PendingRemovals_.end(),
                   [&](const AnsiString& f) { return SameText(f, file); }))
    PendingRemovals_.push_back(file);
}

void TfOstraReportProForm::KeepTemplate(const AnsiString& file) {
  std::erase_if(PendingRemovals_, [&](const AnsiString& f) { return SameText(f, file); });
}

bool TfOstraReportProForm::WriteProjectHeader() {
  // The save may reopen the project under another name: the files are
  // taken before.
  const std::vector<AnsiString> pending = PendingRemovals_;
  if (!TReportsForm::WriteProjectHeader()) return false;
  std::vector<AnsiString> listed;
  std::vector<TOstraXMLNode2*> reports;
  CollectReportNodes(Project().XmlReportsRoot, reports);
  for (TOstraXMLNode2* r : reports) {
    try {
      listed.push_back(GetReportFileName(r));
    } catch (const std::exception&) {
      // A name that is no file name has no template.
    }
  }
  for (const AnsiString& file : pending) {
    KeepTemplate(file);
    // A report that the project lists under that file keeps it.
    if (std::any_of(listed.begin(), listed.end(), [&](const AnsiString& f) { return SameText(f, file); })) continue;
    DeleteFile(file);
  }
  return true;
}

void TfOstraReportProForm::CloseProject() {
  PendingRemovals_.clear();
  TReportsForm::CloseProject();
}

void TfOstraReportProForm::OpenReportPluginStep() {
  const AnsiString file = GetCurrReportFileName();
  if (FileExists(file) || !Commands().Served(kCmdOpenReport)) return;
  Commands().Raise(kCmdOpenReport, {{"ProjectName", Variant(Project().CurrProjectName)}, {"ReportFileName", Variant(file)}},
                   true);
}

bool TfOstraReportProForm::DesignReportEnabled() {
  TOstraReportBase* host = GetReportHost();
  return host && CurNode && CurItem && CurItem->treeWidget() == RepListView && host->ReportXmlData == CurNode &&
         host->ReportXmlInfo().Type == kDesignedReport;
}

void TfOstraReportProForm::newreportExecute() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !Project().XmlParser) return;
  const bool canEdit = Globals_.Settings().CanEditAfterNew;
  bool added = false;
  try {
    TXmlReportInfo info;
    InitReportInfo(info);
    if (Loader_.ShowNewReportForm(&info)) {
      info.Path = SelectedSectionPath(kReportSectionCode);
      TOstraXMLNode2* node = Project().AddReportNode(info);
      added = node != nullptr;
      if (node) {
        // The document's append writes the run-time form of a report,
        // without its schedule and lists: the whole record goes in.
        UpdateReportNode(info, *node);
        host->SetReportXmlData(node);
        SelectListItem(RepListView, PutListItem(RepListView, node));
        if (info.Type == kDesignedReport) {
          const AnsiString file = GetReportFileName(node);
          // The file the dialog wrote is this report's now, also when the
          // name was that of a report deleted or renamed since the save.
          KeepTemplate(file);
          host->LoadTemplateFile(file);
          host->SaveTemplateFile(file);
        }
        SetModified(true);
      }
      if (Modified)
        Commands().Raise(kCmdNewReport,
                         {{"ReportName", Variant(info.Name)},
                          {"DisplayName", Variant(info.DisplayName)},
                          {"DoType", Variant(static_cast<int32_t>(kDoTypeNew))}},
                         false);
    }
  } catch (...) {
    if (canEdit && added && DesignReportEnabled()) DesignReportActionExecute();
    throw;
  }
  if (canEdit && added && DesignReportEnabled()) DesignReportActionExecute();
}

void TfOstraReportProForm::ModiReportActionExecute() {
  TOstraReportBase* host = GetReportHost();
  QTreeWidgetItem* item = CurItem;
  if (!host || !host->ReportXmlData || !item || item->treeWidget() != RepListView) return;
  TOstraXMLNode2* node = host->ReportXmlData;
  TXmlReportInfo info = host->ReportXmlInfo();
  const AnsiString oldFile = GetCurrReportFileName();
  if (!Loader_.ShowNewReportForm(&info)) return;
  if (info.Type == kDesignedReport) {
    if (!FileExists(oldFile)) OpenReportPluginStep();
    if (!FileExists(oldFile)) {
      if (!Confirm(kNoTemplateText)) return;
      host->ClearPages();
    } else {
      host->LoadTemplateFile(oldFile);
    }
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
    host->SetReportNames(info.Name, info.DisplayName);
    const AnsiString newFile = GetCurrReportFileName();
    host->SaveTemplateFile(newFile);
    KeepTemplate(newFile);
    // The template under the old name goes with the next save.
    if (!SameText(oldFile, newFile)) PendTemplateRemoval(oldFile);
  } else {
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
  }
  RefreshListItem(item);
  SetModified(true);
  Commands().Raise(kCmdModiReport,
                   {{"ReportName", Variant(info.Name)},
                    {"DisplayName", Variant(info.DisplayName)},
                    {"DoType", Variant(static_cast<int32_t>(kDoTypeModify))}},
                   false);
}

void TfOstraReportProForm::DesignReportActionExecute() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !CurNode || !CurItem || CurItem->treeWidget() != RepListView || !host->ReportXmlData) return;
  if (host->IsDesigning()) return;
  host->ClosePreviewForm();
  // An automatic table report has no template to design.
  if (host->ReportXmlInfo().Type != kDesignedReport) return;
  OpenReportPluginStep();
  const AnsiString file = GetCurrReportFileName();
  if (!FileExists(file)) {
    if (!Confirm(kDamagedTemplateText)) return;
    host->ClearPages();
    host->SaveTemplateFile(file);
    KeepTemplate(file);
  }
  const bool changed = host->DesignReport();
  SetModified(Modified || changed);
  if (ReportPages && DesignerTab) ReportPages->setCurrentWidget(DesignerTab);
}

void TfOstraReportProForm::ViewReportActionExecute() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData || !CurItem || CurItem->treeWidget() != RepListView) return;
  const TXmlReportInfo info = host->ReportXmlInfo();
  if (info.Type == kDesignedReport) {
    OpenReportPluginStep();
    if (!FileExists(GetCurrReportFileName())) {
      UiService().MessageBox(LoadLocaleStr(kCannotViewText), CaptionTitle(), MB_OK | MB_ICONWARNING);
      return;
    }
  }
  host->SetShowProgress(true);
  host->ShowReport();
}

void TfOstraReportProForm::SelectReportDataSources() { SelectRepDataSourceExecute(false); }

void TfOstraReportProForm::SelectRepDataSourceExecute(bool fromAction) {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData) return;
  TOstraXMLNode2* node = host->ReportXmlData;
  TXmlReportInfo info = host->ReportXmlInfo();
  const bool ok = Loader_.SelectDataSourceForm(&info);
  if (ok) {
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
    if (CurItem && ListItemNode(CurItem) == node) RefreshListItem(CurItem);
    if (!fromAction) host->CreateReportDataSets(node);
  }
  SetModified(Modified || ok);
}

void TfOstraReportProForm::DeleteReportExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != RepListView) return;
  if (!Confirm(kDeleteReportText)) return;
  TXmlReportInfo info;
  ReadReportNode(node, info);
  // The template stays until the project is saved without the report.
  try {
    PendTemplateRemoval(GetReportFileName(node));
  } catch (const std::exception&) {
    // A name that is no file name has no template.
  }
  // The bridge must not keep the element that goes.
  if (TOstraReportBase* host = GetReportHost(); host && host->ReportXmlData == node) {
    host->ClosePreviewForm();
    host->ClearReportXmlData();
  }
  Project().DeleteReportNode(node);
  DeleteListItem(item);
  RemoveEmptyFolders(kReportSectionCode, kReportFolderCode, kReportFolders);
  SetModified(true);
  Commands().Raise(kCmdDeleteReport,
                   {{"ReportName", Variant(info.Name)},
                    {"DisplayName", Variant(info.DisplayName)},
                    {"DoType", Variant(static_cast<int32_t>(kDoTypeDelete))}},
                   false);
}

// ---- parameters ----

void TfOstraReportProForm::NewParamActionExecute() {
  TXmlParamInfo info;
  InitParamInfo(info);
  if (!Loader_.CreateNewParamForm(&info)) return;
  TOstraXMLNode2* node = Project().AddParamNode(info);
  if (!node) return;
  SelectListItem(ParamsListView, PutListItem(ParamsListView, node));
  SetModified(true);
}

void TfOstraReportProForm::ModiParamActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != ParamsListView) return;
  TXmlParamInfo info;
  ReadParamNode(node, info);
  if (!Loader_.CreateNewParamForm(&info)) return;
  UpdateParamNode(info, *node);
  RefreshListItem(CurItem);
  SetModified(true);
}

void TfOstraReportProForm::DeleteParamActionExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != ParamsListView) return;
  if (!Confirm(kDeleteParamText)) return;
  Project().DeleteParamNode(node);
  DeleteListItem(item);
  SetModified(true);
}

// ---- functions ----

void TfOstraReportProForm::NewFunctionActionExecute() {
  TXmlFunctionsInfo info;
  InitFunctionsInfo(info);
  if (!Loader_.ShowScriptEditorForm(&info)) return;
  TOstraXMLNode2* node = Project().AddFunctionNode(info);
  if (!node) return;
  SelectListItem(FunListView, PutListItem(FunListView, node));
  if (TOstraReportBase* host = GetReportHost()) host->AddProjectFunction(info);
  SetModified(true);
}

void TfOstraReportProForm::ModiFunctionActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != FunListView) return;
  TXmlFunctionsInfo info;
  ReadFunctionNode(node, info);
  if (!Loader_.ShowScriptEditorForm(&info)) return;
  UpdateFunctionNode(info, *node);
  RefreshListItem(CurItem);
  if (TOstraReportBase* host = GetReportHost()) host->AlterProjectFunction(info);
  SetModified(true);
}

void TfOstraReportProForm::DeleteFunctionActionExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != FunListView) return;
  if (!Confirm(kDeleteFunctionText)) return;
  TXmlFunctionsInfo info;
  ReadFunctionNode(node, info);
  if (TOstraReportBase* host = GetReportHost()) host->DeleteProjectFunction(info);
  Project().DeleteFunctionNode(node);
  DeleteListItem(item);
  SetModified(true);
}

// ---- connections ----

bool TfOstraReportProForm::DataBasePreStep(int doType, bool& showServerInfo) {
  showServerInfo = false;
  if (!Commands().Raise(kCmdDoDataBaseBefore, {{"DoType", Variant(static_cast<int32_t>(doType))}}, true)) return true;
  if (doType != kDoTypeDelete) showServerInfo = Commands().ReadBool("ShowServerInfo");
  return Commands().ReadBool("DoOldProcess");
}

TOstraDataBase* TfOstraReportProForm::SelectedConnection() {
  TOstraDataBaseListBase* list = DataBaseList();
  if (!list || !CurNode || !CurItem || CurItem->treeWidget() != DataBaseListView) return nullptr;
  TDataBaseXmlInfo info;
  ReadDataBaseXmlInfo(CurNode, info);
  return list->FindDataBase(Variant(info.DataBaseName));
}

void TfOstraReportProForm::NewDataBaseActionExecute() {
  TOstraDataBaseListBase* list = DataBaseList();
  if (!list || !list->XmlDocument) return;
  bool server = false;
  if (!DataBasePreStep(kDoTypeNew, server)) return;
  TDataBaseXmlInfo info;
  ClearDataBaseXmlInfo(info);
  const auto exists = [list](const AnsiString& name) { return list->FindDataBaseNode(Variant(name)) != nullptr; };
  if (!EditConnection(info, server, exists, this)) return;
  list->SaveDataBaseInfo(info, false);
  if (TOstraXMLNode2* node = list->FindDataBaseNode(Variant(info.DataBaseName)))
    SelectListItem(DataBaseListView, PutListItem(DataBaseListView, node));
  SetModified(true);
  Commands().Raise(kCmdNewDataBase,
                   {{"DataBaseName", Variant(info.DataBaseName)},
                    {"DisplayName", Variant(info.DisplayName)},
                    {"DoType", Variant(static_cast<int32_t>(kDoTypeNew))}},
                   false);
}

void TfOstraReportProForm::ModiDataBaseActionExecute() {
  TOstraDataBaseListBase* list = DataBaseList();
  QTreeWidgetItem* item = CurItem;
  if (!list || !CurNode || !item || item->treeWidget() != DataBaseListView) return;
  bool server = false;
  const bool useDialog = DataBasePreStep(kDoTypeModify, server);
  TDataBaseXmlInfo info;
  ReadDataBaseXmlInfo(CurNode, info);
  const AnsiString oldString = info.ConnectionStr, oldServer = info.DataBaseServer.ServerURL;
  if (!useDialog || !EditConnection(info, server, {}, this)) return;
  list->SaveDataBaseInfo(info, false);
  // The list writes a new element for the connection.
  TOstraXMLNode2* node = list->FindDataBaseNode(Variant(info.DataBaseName));
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
  if (CurItem == item) CurNode = node;
  RefreshListItem(item);
  SetModified(true);
  const bool changed = (oldString.empty() && !info.ConnectionStr.empty()) ||
                       (!oldString.empty() && oldServer != info.DataBaseServer.ServerURL);
  if (changed)
    Commands().Raise(kCmdModiDataBase,
                     {{"DataBaseName", Variant(info.DataBaseName)},
                      {"DisplayName", Variant(info.DisplayName)},
                      {"DoType", Variant(static_cast<int32_t>(kDoTypeModify))}},
                     false);
}

void TfOstraReportProForm::DeleteDataBaseActionExecute() {
  TOstraDataBaseListBase* list = DataBaseList();
  QTreeWidgetItem* item = CurItem;
  TOstraXMLNode2* node = CurNode;
  if (!list || !node || !item || item->treeWidget() != DataBaseListView) return;
  bool server = false;
  if (!DataBasePreStep(kDoTypeDelete, server)) return;
  if (!Confirm(kDeleteConnectionText)) return;
  if (TOstraReportBase* host = GetReportHost()) host->FreeDataSets();
  TDataBaseXmlInfo info;
  ReadDataBaseXmlInfo(node, info);
  list->DeleteDataBase(Variant(info.DataBaseName));
  DeleteListItem(item);
  SetModified(true);
  Commands().Raise(kCmdDeleteDataBase,
                   {{"DataBaseName", Variant(info.DataBaseName)},
                    {"DisplayName", Variant(info.DisplayName)},
                    {"DoType", Variant(static_cast<int32_t>(kDoTypeDelete))}},
                   false);
}

void TfOstraReportProForm::SetSelectedConnected(bool connected) {
  TOstraDataBase* c = SelectedConnection();
  if (!c) return;
  try {
    c->SetConnected(connected);
  } catch (const std::exception& e) {
    try {
      c->SetConnected(false);
    } catch (...) {
    }
    ShowReportError(LoadLocaleStr(kConnectErrorCaptionText),
                    LoadLocaleStr(kConnectErrorText) + "\r" + e.what() + "\r\r" +
                        LoadLocaleStr(kConnectErrorConsequenceText),
                    AnsiString(), true);
  }
}

void TfOstraReportProForm::ConnectDbActionExecute() { SetSelectedConnected(true); }

void TfOstraReportProForm::DisConnectionDBActionExecute() { SetSelectedConnected(false); }

void TfOstraReportProForm::ListDataBaseMenuPopup() {
  TOstraDataBase* c = SelectedConnection();
  if (!c) return;
  ConnectDbAction->setEnabled(!c->Connected());
  DisConnectionDBAction->setEnabled(c->Connected());
}

}  // namespace vr
