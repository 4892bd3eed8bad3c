// The main window's commands on the project's items (data sources, reports,
// parameters, functions) and on its connections.
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <utility>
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

// Questions and messages.
constexpr int kDamagedTemplateText = 1270;
constexpr int kDeleteDataSourceText = 1276;
constexpr int kDeleteParamText = 1279;
constexpr int kCannotViewText = 1280;
constexpr int kNoTemplateText = 1281;
constexpr int kDeleteFunctionText = 1282;
constexpr int kDeleteReportText = 1286;
constexpr int kDeleteConnectionText = 1300;

// Values of a data-source record's Type that EditSQLExecute tells apart. Any other value, such as
// 2, falls to its default branch and opens no editor.
constexpr uint8_t kSqlSource = 0;
constexpr uint8_t kProcedureSource = 1;
constexpr uint8_t kOverSourcesSource = 3;

// Every report element below the report list, folders or not.
void CollectReportNodes(TOstraXMLNode2* root, std::vector<TOstraXMLNode2*>& out) {
  if (!root) return;
  // The descent stops at a report element, so nothing inside a report is searched; any other child
  // is taken as a folder and entered. The pointers come out in document order and stay the
  // document's, so they hold only until an element is deleted.
  for (const auto& child : root->Children) {
    if (SameText(child->Name, kXmlReport)) out.push_back(child.get());
    else CollectReportNodes(child.get(), out);
  }
}

}  // namespace

// ---- wiring ----

void TfOstraReportProForm::ConnectCommands() {
  // Every command in the table takes no argument, which lets one loop wire them all.
  // SelectRepDataSource is connected separately below because its method takes a bool.
  const std::pair<QAction*, void (TfOstraReportProForm::*)()> commands[] = {
      {NewDataSourceAction, &TfOstraReportProForm::NewDataSourceActionExecute},
      {ModiDataSourceAction, &TfOstraReportProForm::ModiDataSourceActionExecute},
      {ModiMastSourceAction, &TfOstraReportProForm::ModiMastSourceActionExecute},
      {DeleteDataSourceAction, &TfOstraReportProForm::DeleteDataSourceActionExecute},
      {EditSQL, &TfOstraReportProForm::EditSQLExecute},
      {ViewSQL, &TfOstraReportProForm::ViewSQLExecute},
      {ViewReportDataAction, &TfOstraReportProForm::ViewReportDataActionExecute},
      {newreport, &TfOstraReportProForm::newreportExecute},
      {ModiReportAction, &TfOstraReportProForm::ModiReportActionExecute},
      {DeleteReport, &TfOstraReportProForm::DeleteReportExecute},
      {DesignReportAction, &TfOstraReportProForm::DesignReportActionExecute},
      {ViewReportAction, &TfOstraReportProForm::ViewReportActionExecute},
      {NewParamAction, &TfOstraReportProForm::NewParamActionExecute},
      {ModiParamAction, &TfOstraReportProForm::ModiParamActionExecute},
      {DeleteParamAction, &TfOstraReportProForm::DeleteParamActionExecute},
      {NewFunctionAction, &TfOstraReportProForm::NewFunctionActionExecute},
      {ModiFunctionAction, &TfOstraReportProForm::ModiFunctionActionExecute},
      {DeleteFunctionAction, &TfOstraReportProForm::DeleteFunctionActionExecute},
      {NewDataBaseAction, &TfOstraReportProForm::NewDataBaseActionExecute},
      {ModiDataBaseAction, &TfOstraReportProForm::ModiDataBaseActionExecute},
      {DeleteDataBaseAction, &TfOstraReportProForm::DeleteDataBaseActionExecute},
      {ConnectDbAction, &TfOstraReportProForm::ConnectDbActionExecute},
      {DisConnectionDBAction, &TfOstraReportProForm::DisConnectionDBActionExecute},
  };
  for (const auto& [action, run] : commands) {
    // The lambda outlives the table, which is gone when this method returns, so the member pointer
    // is copied into a plain variable and captured by value.
    auto handler = run;
    // Nothing is thrown into the action's signal: the failure is told.
    connect(action, &QAction::triggered, this, [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        ShowReportError(CaptionTitle(), e.what(), AnsiString(), true);
      }
    });
  }
  connect(SelectRepDataSource, &QAction::triggered, this, [this] {
    try {
      SelectRepDataSourceExecute(true);
    } catch (const std::exception& e) {
      ShowReportError(CaptionTitle(), e.what(), AnsiString(), true);
    }
  });
  // The connect and disconnect states are worked out each time the menu is about to appear,
  // because a connection can open or close while its item stays selected.
  connect(ListDataBaseMenu, &QMenu::aboutToShow, this, [this] { ListDataBaseMenuPopup(); });
}

// Cuts the connections from the tree and the lists to this window only; connections to other
// receivers stay. A widget that was never made is null and is passed over.
void TfOstraReportProForm::DisconnectCommands() {
  for (QTreeWidget* list : {TreeView, DataBaseListView, DatsSourceListView, RepListView, ParamsListView, FunListView})
    if (list) list->disconnect(this);
}

// ---- list items ----

void TfOstraReportProForm::DeleteListItem(QTreeWidgetItem* item) {
  // Both are cleared before the item is deleted. The delete commands have already removed the
  // element from the document by now, so CurNode would point at freed memory when
  // AllMenusActionExecute runs below.
  if (item == CurItem) {
    CurItem = nullptr;
    CurNode = nullptr;
  }
  // The list has to be asked for here, as the item cannot name it once it is deleted.
  QTreeWidget* list = item ? item->treeWidget() : nullptr;
  // The item goes without selecting another one.
  Filling_ = true;
  // Deleting a QTreeWidgetItem also takes it out of its tree, which can move the current item to a
  // neighbour. Filling_ is set around this so that the move is not handled as a choice of the
  // user.
  delete item;
  if (list) list->setCurrentItem(nullptr);
  Filling_ = false;
  // Nothing is selected any more, so the enabled states are worked out again.
  AllMenusActionExecute();
}

// Only Yes counts as consent; any other answer leaves the caller's data as it was.
bool TfOstraReportProForm::Confirm(int textId) {
  return UiService().MessageBox(LoadLocaleStr(textId), CaptionTitle(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// Climbs from the selected node towards the root until it meets the section. With folder B inside
// folder A of the reports section selected, code 4 is met two steps up and the path is "A.B"; with
// the section itself selected the path is empty. For a node of another section the climb ends
// without a match and the path is empty too, so a new item then lands directly in its section.
AnsiString TfOstraReportProForm::SelectedSectionPath(int sectionCode) {
  QTreeWidgetItem* node = TreeView->currentItem();
  for (QTreeWidgetItem* n = node; n; n = n->parent())
    if (NodeCode(n) == sectionCode) {
      AnsiString path;
      GetTreeNodePath(node, static_cast<uint8_t>(sectionCode), path);
      return path;
    }
  return {};
}

// ---- data sources ----

void TfOstraReportProForm::NewDataSourceActionExecute() {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  if (!Loader_.CreateNewDataSourceForm(&rec)) return;
  // The folder comes from the tree's selection and is set after the dialog, so it replaces
  // whatever Path the record held.
  rec.Path = SelectedSectionPath(kDataSourcesNodeCode);
  TOstraXMLNode2* node = Project().AddDataSourceNode(rec);
  if (!node) return;
  // Selecting the new item is what makes it CurItem and CurNode, and EditSQLExecute below works on
  // those two.
  DatsSourceListView->setCurrentItem(AddDataSourceItem(node));
  // The record is read back from the new element, so the host builds its data set from what the
  // document holds and not from the dialog's record.
  TXmlDataSourceRecord back;
  ReadDataSourceNode(node, back);
  if (TOstraReportBase* host = GetReportHost()) host->CreateSourceDataSet(back);
  if (Globals_.Settings().CanEditAfterNew) EditSQLExecute();
  SetModified(true);
}

void TfOstraReportProForm::ModiDataSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  // CurItem and CurNode are shared by all the lists, so the item may belong to another one.
  // Without the test on its list, a connection's or report's element would be read as a data
  // source. The other item commands guard themselves in the same way.
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // The dialog edits a copy. The element is written only after OK, so a Cancel needs nothing
  // undone.
  if (!Loader_.CreateNewDataSourceForm(&rec)) return;
  UpdateDataSourceNode(rec, *node);
  UpdateDataSourceItem(CurItem, node);
  SetModified(true);
}

void TfOstraReportProForm::ModiMastSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // The connection and the host's data set are set up before the dialog opens; without the
  // connection the command ends here and changes nothing.
  if (!ConnectDataSource(rec)) return;
  if (TOstraReportBase* host = GetReportHost()) host->CreateSourceDataSet(rec);
  const bool ok = Loader_.ShowMastDataSourceForm(&rec);
  if (ok) UpdateDataSourceNode(rec, *node);
  // A Cancel must not clear an earlier change: with Modified true and ok false the project stays
  // modified, and it becomes modified when ok is true.
  SetModified(Modified || ok);
}

void TfOstraReportProForm::DeleteDataSourceActionExecute() {
  TOstraXMLNode2* node = CurNode;
  // Kept in a local because DeleteListItem clears CurItem.
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != DatsSourceListView) return;
  if (!Confirm(kDeleteDataSourceText)) return;
  // The report data is dropped while the source still exists, before anything that refers to it is
  // taken away.
  ResetReportData();
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // Reports refer to a source by its name, so the name is read from the element and removed from
  // them before the element is deleted.
  RemoveDataSourceFromReports(rec.SourceName);
  Project().DeleteDataSourceNode(node);
  DeleteListItem(item);
  // Runs last, because a folder exists only while an item lies in or below it, and this item may
  // have been the last one there.
  RemoveEmptyFolders();
  SetModified(true);
}

void TfOstraReportProForm::EditSQLExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != DatsSourceListView) return;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  if (!ConnectDataSource(rec)) return;
  TOstraReportBase* host = GetReportHost();
  // Editing needs a data set built by the host. Without a bridge, or when the data set cannot be
  // made, no editor opens and the project's state stays as it is.
  if (!host || !host->CreateSourceDataSet(rec)) return;
  bool changed = false;
  switch (rec.Type) {
    case kSqlSource:
    case kOverSourcesSource:
      if (TOstraSQLBuilderFormBase* builder = Globals_.SqlBuilderForm) {
        // The embedded builder keeps what it shows, with the edits in it,
        // until the report data was dropped (its reload flag); then it
        // opens the source again, once it has asked about an unsaved
        // statement (Cancel keeps that statement in it). A builder of its
        // own opens the source every time: its window asked when it closed.
        const bool embedded = Globals_.Settings().SQL_ParentForm;
        // The order of the tests matters, since CheckModified may put a question to the user. It
        // is reached only when the builder is embedded and NeedsReload is set. With an embedded
        // builder and no reload due, nothing is opened, changed stays false and the page is only
        // brought forward.
        if (!embedded || (builder->NeedsReload && builder->CheckModified())) changed = OpenInSQLBuilder(node, false);
        if (embedded) {
          // The page change would run the command again.
          QSignalBlocker quiet(SQLPageControl);
          SQLPageControl->setCurrentWidget(DataDesignTab);
        }
      }
      break;
    case kProcedureSource: changed = EditStoredProcedure(node); break;
    default: break;  // a custom structure has nothing to edit here
  }
  // An earlier change is kept even when this edit changed nothing.
  SetModified(Modified || changed);
}

// Only shows the statement: no connection is made, and the form works on a local record that is
// never written back to the element.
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
  // Unlike ViewSQLExecute this needs the data itself, so it goes on only when the source's
  // connection is there.
  if (!ConnectDataSource(rec)) return;
  if (TOstraReportBase* host = GetReportHost()) host->ViewSourceData(rec);
}

// ---- reports ----

void TfOstraReportProForm::PendTemplateRemoval(const AnsiString& file) {
  // Only a file that exists is queued, and names are compared without regard to case, so the same
  // file spelt in another case is not queued twice.
  if (file.empty() || !FileExists(file)) return;
  if (std::none_of(PendingRemovals_.begin(), PendingRemovals_.end(),
                   [&](const AnsiString& f) { return SameText(f, file); }))
    PendingRemovals_.push_back(file);
}

// Takes a file out of the removal queue, because a report has it again or because a save is
// dealing with it. A file that is not queued changes nothing.
void TfOstraReportProForm::KeepTemplate(const AnsiString& file) {
  std::erase_if(PendingRemovals_, [&](const AnsiString& f) { return SameText(f, file); });
}

bool TfOstraReportProForm::WriteProjectHeader() {
  // The save may reopen the project under another name: the files are
  // taken before.
  const std::vector<AnsiString> pending = PendingRemovals_;
  // When the save fails the queue is left untouched, so a later successful save can still remove
  // the files.
  if (!TReportsForm::WriteProjectHeader()) return false;
  std::vector<AnsiString> listed;
  std::vector<TOstraXMLNode2*> reports;
  // The names are collected after the save, from the document as it now stands, with the reports
  // inside folders included.
  CollectReportNodes(Project().XmlReportsRoot, reports);
  for (TOstraXMLNode2* r : reports) {
    try {
      listed.push_back(GetReportFileName(r));
    } catch (const std::exception&) {
      // A name that is no file name has no template.
    }
  }
  // Each file leaves the queue, whether it is deleted or kept. With A and B pending and a report
  // still listed under B, both are taken off the queue, A is deleted and B stays on disk.
  for (const AnsiString& file : pending) {
    KeepTemplate(file);
    // A report that the project lists under that file keeps it.
    if (std::any_of(listed.begin(), listed.end(), [&](const AnsiString& f) { return SameText(f, file); })) continue;
    DeleteFile(file);
  }
  return true;
}

// The queue belongs to the open project. It is emptied first, so that a save of the next project
// cannot delete templates of this one.
void TfOstraReportProForm::CloseProject() {
  PendingRemovals_.clear();
  TReportsForm::CloseProject();
}

void TfOstraReportProForm::OpenReportPluginStep() {
  const AnsiString file = GetCurrReportFileName();
  // The plug-in is asked only when the template is missing and it serves the command. Nothing is
  // returned, so callers test FileExists again afterwards to learn whether the file was supplied.
  if (FileExists(file) || !Commands().Served(kCmdOpenReport)) return;
  Commands().Raise(kCmdOpenReport, {{"ProjectName", Variant(Project().CurrProjectName)}, {"ReportFileName", Variant(file)}},
                   true);
}

void TfOstraReportProForm::newreportExecute() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !Project().XmlParser) return;
  const bool canEdit = Globals_.Settings().CanEditAfterNew;
  // Set once the document has the new element. Both ways out of the method, normal and by
  // exception, use it to decide whether there is a report to design.
  bool added = false;
  // The new report goes to the designer when its command may run.
  const auto designable = [this] {
    // The states are worked out afresh, because isEnabled would otherwise still answer for the
    // selection before the new report.
    ReportIsActionExecute();
    return DesignReportAction->isEnabled();
  };
  try {
    TXmlReportInfo info;
    InitReportInfo(info);
    if (Loader_.ShowNewReportForm(&info)) {
      info.Path = SelectedSectionPath(kReportsNodeCode);
      TOstraXMLNode2* node = Project().AddReportNode(info);
      added = node != nullptr;
      if (node) {
        // The document's append writes the run-time form of a report,
        // without its schedule and lists: the whole record goes in.
        UpdateReportNode(info, *node);
        // The host gets the element first and the item is selected after, so both already stand
        // for the new report when its template is loaded and the designer opened.
        host->SetReportXmlData(node);
        RepListView->setCurrentItem(AddReportItem(node));
        // Only a designed report has a template file to claim and load.
        if (info.Type == kDesignedReport) {
          const AnsiString file = GetReportFileName(node);
          // The file the dialog wrote is this report's now, also when the
          // name was that of a report deleted or renamed since the save;
          // the host holds what it wrote.
          KeepTemplate(file);
          host->LoadTemplateFile(file);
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
    // A step that fails after the report was added does not keep it from the designer. The
    // original exception is then passed on, and the handler in ConnectCommands shows it.
    if (canEdit && added && designable()) DesignReportActionExecute();
    throw;
  }
  if (canEdit && added && designable()) DesignReportActionExecute();
}

void TfOstraReportProForm::ModiReportActionExecute() {
  TOstraReportBase* host = GetReportHost();
  QTreeWidgetItem* item = CurItem;
  if (!host || !host->ReportXmlData || !item || item->treeWidget() != RepListView) return;
  // The host's element and record are edited, not CurNode; the list item only shows that the
  // command belongs to the report list.
  TOstraXMLNode2* node = host->ReportXmlData;
  TXmlReportInfo info = host->ReportXmlInfo();
  // Taken before the record is edited, as the file name follows the report and the old one could
  // not be found afterwards.
  const AnsiString oldFile = GetCurrReportFileName();
  if (!Loader_.ShowNewReportForm(&info)) return;
  if (info.Type == kDesignedReport) {
    // The plug-in gets one chance to supply the file, then the test is repeated. If it is still
    // missing, No leaves the element untouched, while Yes goes on with empty pages.
    if (!FileExists(oldFile)) OpenReportPluginStep();
    if (!FileExists(oldFile)) {
      if (!Confirm(kNoTemplateText)) return;
      host->ClearPages();
    } else {
      // The old template is loaded into the host so that it can be written out again under the new
      // name.
      host->LoadTemplateFile(oldFile);
    }
    // The element and the host are brought up to date before the file name is asked for again.
    // Renaming report A to B gives A's file as oldFile and B's as newFile: the pages are saved to
    // B's file, which leaves the removal queue, and A's file is queued. With the name unchanged
    // both are the same file, which is rewritten, and nothing is queued.
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
    host->SetReportNames(info.Name, info.DisplayName);
    const AnsiString newFile = GetCurrReportFileName();
    host->SaveTemplateFile(newFile);
    KeepTemplate(newFile);
    // The template under the old name goes with the next save.
    if (!SameText(oldFile, newFile)) PendTemplateRemoval(oldFile);
  } else {
    // No template is loaded, written or queued for a report of another type.
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
  }
  UpdateReportItem(item, node);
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
  // The plug-in step comes before the test for the file, so the question about a damaged template
  // appears only if the plug-in did not supply one either.
  OpenReportPluginStep();
  const AnsiString file = GetCurrReportFileName();
  if (!FileExists(file)) {
    if (!Confirm(kDamagedTemplateText)) return;
    // On Yes an empty template is written so that the designer has a file to open. The file is
    // also taken off the removal queue, where a deleted report of the same name may have put it.
    host->ClearPages();
    host->SaveTemplateFile(file);
    KeepTemplate(file);
  }
  const bool opened = host->DesignReport();
  // Opening the designer already counts as a change of the project; a failed opening leaves the
  // earlier state.
  SetModified(Modified || opened);
  if (!opened) {
    // A template that did not read opened no designer (the reason was
    // shown): the design page, when a click on it ran this, is left.
    if (ReportPageControl->currentWidget() == DesignerTab) {
      // The signals are blocked until the end of this block, so the return to the list page does
      // not run the page-change handler.
      QSignalBlocker quiet(ReportPageControl);
      ReportPageControl->setCurrentWidget(VewReportTab);
    }
    return;
  }
  if (Globals_.Settings().Designer_ParentForm) {
    // The page change would run the command again.
    QSignalBlocker quiet(ReportPageControl);
    ReportPageControl->setCurrentWidget(DesignerTab);
  }
}

void TfOstraReportProForm::ViewReportActionExecute() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData || !CurItem || CurItem->treeWidget() != RepListView) return;
  const TXmlReportInfo info = host->ReportXmlInfo();
  if (info.Type == kDesignedReport) {
    OpenReportPluginStep();
    // A missing template only gives a message here. Viewing never creates an empty one, as
    // designing does after asking.
    if (!FileExists(GetCurrReportFileName())) {
      UiService().MessageBox(LoadLocaleStr(kCannotViewText), CaptionTitle(), MB_OK | MB_ICONWARNING);
      return;
    }
  }
  host->SetShowProgress(true);
  host->ShowReport();
}

// Passing false marks the call as the designer's, so the data sets are built again after OK.
void TfOstraReportProForm::SelectReportDataSources() { SelectRepDataSourceExecute(false); }

void TfOstraReportProForm::SelectRepDataSourceExecute(bool fromAction) {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData) return;
  // Works on the report the host holds and not on CurItem, because the call may come from the
  // designer while something else is selected in the window.
  TOstraXMLNode2* node = host->ReportXmlData;
  TXmlReportInfo info = host->ReportXmlInfo();
  const bool ok = Loader_.SelectDataSourceForm(&info);
  if (ok) {
    UpdateReportNode(info, *node);
    host->SetReportXmlData(node);
    // The selected item is refreshed only when it stands for this very report; otherwise another
    // item would be given this report's texts.
    if (CurItem && ItemNode(CurItem) == node) UpdateReportItem(CurItem, node);
    if (!fromAction) host->CreateReportDataSets(node);
  }
  SetModified(Modified || ok);
}

void TfOstraReportProForm::DeleteReportExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != RepListView) return;
  if (!Confirm(kDeleteReportText)) return;
  // The names are read now because the plug-in command at the end still needs them, when the
  // element is gone.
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
    // The preview is closed while the host still has the report's element; only then is the
    // element let go.
    host->ClosePreviewForm();
    host->ClearReportXmlData();
  }
  // The element goes first, then its list item, then the folders that this leaves empty.
  Project().DeleteReportNode(node);
  DeleteListItem(item);
  RemoveEmptyFolders();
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
  // Selecting the new item makes it the current one, so the modify and delete commands apply to it
  // at once.
  ParamsListView->setCurrentItem(AddParamItem(node));
  SetModified(true);
}

void TfOstraReportProForm::ModiParamActionExecute() {
  TOstraXMLNode2* node = CurNode;
  if (!node || !CurItem || CurItem->treeWidget() != ParamsListView) return;
  TXmlParamInfo info;
  ReadParamNode(node, info);
  if (!Loader_.CreateNewParamForm(&info)) return;
  // The element is written first, then the list item is refreshed from it.
  UpdateParamNode(info, *node);
  UpdateParamItem(CurItem, node);
  SetModified(true);
}

void TfOstraReportProForm::DeleteParamActionExecute() {
  TOstraXMLNode2* node = CurNode;
  QTreeWidgetItem* item = CurItem;
  if (!node || !item || item->treeWidget() != ParamsListView) return;
  if (!Confirm(kDeleteParamText)) return;
  // Parameters lie directly in their section, so no folder clean-up follows as it does for reports
  // and data sources.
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
  FunListView->setCurrentItem(AddFunctionItem(node));
  // The host is told of each function added, changed or deleted here, so that its project
  // functions stay in step with the document.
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
  UpdateFunctionItem(CurItem, node);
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
  // The record is read and the host told before the element is deleted, since the host finds out
  // from the record which function goes.
  if (TOstraReportBase* host = GetReportHost()) host->DeleteProjectFunction(info);
  Project().DeleteFunctionNode(node);
  DeleteListItem(item);
  SetModified(true);
}

// ---- connections ----

bool TfOstraReportProForm::DataBasePreStep(int doType, bool& showServerInfo) {
  // Asks the plug-in before a connection command and returns whether the window's own steps should
  // go on. When the command is not taken up, they do. Otherwise the answer DoOldProcess decides:
  // with false, NewDataBaseActionExecute ends before its dialog. ShowServerInfo is not read for a
  // delete, which opens no edit dialog.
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
  // The live connection is looked up by the name in the selected element. The result is null when
  // no connection item is selected, so callers test for that.
  return list->FindDataBase(Variant(info.DataBaseName));
}

void TfOstraReportProForm::NewDataBaseActionExecute() {
  TOstraDataBaseListBase* list = DataBaseList();
  if (!list || !list->XmlDocument) return;
  bool server = false;
  if (!DataBasePreStep(kDoTypeNew, server)) return;
  TDataBaseXmlInfo info;
  ClearDataBaseXmlInfo(info);
  // Lets the dialog test whether a name is already taken in the connection list.
  const auto exists = [list](const AnsiString& name) { return list->FindDataBaseNode(Variant(name)) != nullptr; };
  if (!EditConnection(info, server, exists, this)) return;
  list->SaveDataBaseInfo(info, false);
  // The element is made by the save, so it has to be found by name before an item can be added for
  // it.
  if (TOstraXMLNode2* node = list->FindDataBaseNode(Variant(info.DataBaseName)))
    DataBaseListView->setCurrentItem(AddConnectionItem(node));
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
  // Copied before the dialog writes to the record, to be compared with the new values below.
  const AnsiString oldString = info.ConnectionStr, oldServer = info.DataBaseServer.ServerURL;
  if (!useDialog || !EditConnection(info, server, {}, this)) return;
  list->SaveDataBaseInfo(info, false);
  // The list writes a new element for the connection.
  TOstraXMLNode2* node = list->FindDataBaseNode(Variant(info.DataBaseName));
  UpdateConnectionItem(item, node);
  // CurNode still points at the element that was replaced. It is moved to the new one, unless the
  // selection has gone to another item in the meantime.
  if (CurItem == item) CurNode = node;
  SetModified(true);
  // The plug-in hears of a connection string set for the first time, or of a changed server
  // address where a string was there before. If the string goes from one value to another with the
  // same server, no command is raised, though the project is still marked modified.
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
  // The host's data sets are freed before the connection is deleted, as they may still be using
  // it.
  if (TOstraReportBase* host = GetReportHost()) host->FreeDataSets();
  TDataBaseXmlInfo info;
  // Read before the deletion, because the name selects the connection to delete and both names go
  // to the plug-in afterwards.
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
      // After a failure the connection is put back to disconnected. A second exception from that
      // is swallowed, so the user is told the first cause.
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
  // With a connection selected exactly one of the two commands is enabled. Without one the method
  // has already returned and both keep their last state.
  ConnectDbAction->setEnabled(!c->Connected());
  DisConnectionDBAction->setEnabled(c->Connected());
}

}  // namespace vr
