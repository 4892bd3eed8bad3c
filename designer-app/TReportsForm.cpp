// The designer program's answers to the design libraries.
#include "designer-app/TReportsForm.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <exception>

#include "designer-app/TDesignerPluginCommands.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfNewProject.h"
#include "designer-app/TfWriteParamValue.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "foundation/ProjectRecords.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// The project-file version up to which the one connection lived in the
// project file.
// Data-source types that run over a connection of the list.
constexpr uint8_t kSqlSource = 0;
constexpr uint8_t kProcedureSource = 1;
// Data-set names of the data module that only the program makes.
constexpr const char* kHiddenPrefix = "OstraHidden_";
// A report's list of used data sources and one entry of it.
constexpr const char* kXmlUseSources = "UseSources";
constexpr const char* kXmlUseSource = "UseSource";

bool HasLegacyConnection(const TReportsBase& project) {
  return project.ProjectVersion <= kLastLegacyConnectionVersion;
}

// Every report element below the report list, folders or not.
void CollectReports(TOstraXMLNode2* root, std::vector<TOstraXMLNode2*>& out) {
  if (!root) return;
  for (const auto& child : root->Children) {
    if (SameText(child->Name, kXmlReport)) out.push_back(child.get());
    else CollectReports(child.get(), out);
  }
}

// The document of a connection list without connections, as the list's
// own file starts.
std::unique_ptr<TOstraXMLParser2> EmptyConnectionList() {
  auto doc = std::make_unique<TOstraXMLParser2>();
  doc->Declaration->SetAttribute("version", kXMLDefaultVersion);
  doc->Declaration->SetAttribute("encoding", kDataBaseListEncoding);
  doc->SetName(kXmlDataBasesRoot);
  doc->SetAttribute("DisplayName", LoadLocaleStr(kDataBaseListText));
  doc->SetAttribute("Ostraversion", kDataBaseListVersion);
  return doc;
}

template <class List>
bool ListHolds(const List& list, const AnsiString& name) {
  const AnsiString key = LowerCase(name);
  return std::any_of(list.begin(), list.end(), [&](const auto& e) { return LowerCase(e.Name) == key; });
}

}  // namespace

TReportsForm::TReportsForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals)
    : Loader_(loader),
      Globals_(globals),
      Commands_(std::make_unique<TDesignerPluginCommands>(globals.PluginManager(), PluginCommand())) {
  LoadCaptionTexts();
}

TReportsForm::~TReportsForm() = default;

TOstraDataBaseListBase* TReportsForm::DataBaseList() const {
  return dynamic_cast<TOstraDataBaseListBase*>(ConnectionList);
}

// ---- the project's open, close and save ----

void TReportsForm::OpenProject() {
  setWindowTitle(ToQString("[" + Title_ + "]" + Project().CurrProjectName));
  try {
    TReportsFormBase::OpenProject();  // refuses a later version with nothing open
    RemoveLeftBehindSaves();
    LoadDataBaseList();
  } catch (...) {
    try {
      CloseProject();
    } catch (...) {
    }
    throw;
  }
}

void TReportsForm::RemoveLeftBehindSaves() {
  // Temporary files of saves that were killed (the project's files, its
  // templates and data structures), whose owner no longer runs.
  const AnsiString folder = ExtractFilePath(Project().CurrProjectName);
  for (const AnsiString& sub : {AnsiString(), AnsiString(kReportsFolder) + PathDelim,
                                AnsiString(kReportsFolder) + PathDelim + kDataStructureFolder + PathDelim}) {
    try {
      RemoveLeftBehindReplacements(DiskPath(ExcludeTrailingPathDelimiter(folder + sub)));
    } catch (const Exception&) {
      // A folder name the file layer cannot convert holds none of ours.
    }
  }
}

void TReportsForm::CloseProject() {
  setWindowTitle(ToQString("[" + Title_ + "]"));
  std::exception_ptr failure;
  try {
    ClearDataBaseList();
  } catch (...) {
    failure = std::current_exception();
  }
  TReportsFormBase::CloseProject();
  if (failure) std::rethrow_exception(failure);
}

void TReportsForm::LoadDataBaseList() {
  TOstraDataBaseListBase* list = DataBaseList();
  TReportsBase& p = Project();
  if (!list || !p.XmlParser) return;
  list->FileName = p.GetConnectionListFileName();
  // Opening writes nothing: a project without its list (one copied without
  // it, or one from before the list existed) starts from an empty list that
  // the next save writes.
  if (FileExists(list->FileName)) {
    list->LoadDataBases();
  } else {
    list->Clear();
    list->XmlDocument = EmptyConnectionList();
  }
  TXmlLegacyConnection legacy;
  if (HasLegacyConnection(p) && p.ReadLegacyConnection(legacy)) {
    // The project file's one connection moves into the list.
    TDataBaseXmlInfo info;
    info.DataBaseName = kDefaultDataBaseName;
    info.DisplayName = LoadLocaleStr(kDefaultConnectionText);
    info.CataLogNames = legacy.CataLogNames;
    info.DefDataBase = legacy.DefDataBase;
    info.ConnectionStr = legacy.ConnectionString;
    list->SaveDataBaseInfo(info, true);  // the project file holds them base64-encoded
  }
  if (!Globals_.Settings().LinkDataBase) return;
  try {
    list->ConnectAll();
  } catch (const std::exception& e) {
    ShowReportError(LoadLocaleStr(kConnectErrorCaptionText),
                    LoadLocaleStr(kConnectErrorText) + e.what() + "\n\n" + LoadLocaleStr(kConnectErrorConsequenceText),
                    AnsiString(), true);
  }
}

void TReportsForm::ClearDataBaseList() {
  TOstraDataBaseListBase* list = DataBaseList();
  if (list) list->DisconnectAll();
  ResetReportData();
  if (list) list->Clear();
}

bool TReportsForm::WriteProjectHeader() {
  TReportsBase& p = Project();
  if (!p.XmlParser) return false;
  try {
    // Header, encoding, the file written beside the old one and renamed
    // over it; then the connection list the same way.
    if (!TReportsFormBase::WriteProjectHeader()) return false;
    if (TOstraDataBaseListBase* list = DataBaseList(); list && list->XmlDocument) list->SaveToFile();
  } catch (const std::exception& e) {
    ShowReportError(LoadLocaleStr(kSaveProjectCaptionText), e.what(), AnsiString(), true);
    return false;
  }
  bool success = true;
  if (Commands().Raise(kCmdSaveProject,
                       {{"ProjectName", Variant(p.CurrProjectName)},
                        {"isNewProject", Variant(p.IsNewProject)},
                        {"DisplayName", Variant(p.XmlParser->GetAttribute("DisplayName"))},
                        {"ProjectReportCount", Variant(static_cast<int32_t>(ReportCount()))}},
                       true)) {
    const bool reload = Commands().ReadBool("ReloadProject");
    success = Commands().ReadBool("SaveSucess");
    const AnsiString newName = Commands().ReadText("NewProjectName");
    if (reload && success) {
      SetModified(false);
      const AnsiString saved = p.CurrProjectName;
      CloseProject();
      p.CurrProjectName = newName;
      try {
        OpenProject();
      } catch (const std::exception& e) {
        // A name that does not open: told, and the project just saved
        // comes back rather than leaving none open.
        ShowReportError(LoadLocaleStr(kErrorPrefixText), e.what(), AnsiString(), true);
        p.CurrProjectName = saved;
        OpenProject();
      }
      ProjectReloaded();
    }
  }
  if (success) p.IsNewProject = false;
  return success;
}

void TReportsForm::CreateProject(const AnsiString& folder, const AnsiString& name, const AnsiString& displayName) {
  // The name becomes a folder and the files in it: checked before anything
  // is made (the dialog checks it too, a plug-in's reply is not checked).
  if (!ProjectNameAllowed(name)) throw EInOutError(LoadLocaleStr(kInvalidNameText) + " (" + name + ")");
  const AnsiString fileName =
      IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(folder) + name) + name + kProjectFileExt;
  if (FileExists(fileName))
    throw EInOutError("The project file \"" + fileName + "\" exists already; a new project does not replace it");
  ResetReportData();
  const AnsiString made = TProjectDocument::CreateProjectFiles(folder, name, displayName);
  Project().CurrProjectName = made;
  // Opening the new file gives the document and the connection list (the
  // one the plug-in may have written there, else an empty one, which is
  // written at once: a new project has both files).
  OpenProject();
  TOstraDataBaseListBase* list = DataBaseList();
  if (list && list->XmlDocument && !FileExists(list->FileName)) list->SaveToFile();
}

AnsiString TReportsForm::GetReportFileName(const TOstraXMLNode2* reportNode) {
  return Project().GetReportFileName(reportNode);
}

AnsiString TReportsForm::GetReportInfoFileName(const TXmlReportInfo& info) {
  return Project().GetReportInfoFileName(info);
}

AnsiString TReportsForm::GetCurrReportFileName() {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData) return {};
  return GetReportFileName(host->ReportXmlData);
}

// ---- parameter prompts ----

void TReportsForm::EditSqlParamValues(const AnsiString& sql) {
  TStringList names;
  GetSqlParamNames(sql, &names);
  if (names.Count() == 0) return;
  TfWriteParamValue form(Project(), this);
  form.ShowForNames(&names);
}

void TReportsForm::EditParamValues(TParameters& params, const AnsiString& title) {
  if (params.Count() == 0) return;
  TfWriteParamValue form(Project(), this);
  if (!title.empty()) form.setWindowTitle(ToQString(title));
  form.ShowForParams(&params);
}

void TReportsForm::SetSqlDesignerBusy(bool) {
  // Whichever the value: the report data is dropped or remade around this
  // call, so what the builder holds no longer matches the project, and the
  // next edit of a data source opens it again.
  if (Globals_.SqlBuilderForm) Globals_.SqlBuilderForm->NeedsReload = true;
}

// ---- usage recording ----

template <class Change>
void TReportsForm::RewriteHostReport(Change change) {
  TOstraReportBase* host = GetReportHost();
  if (!host || !host->ReportXmlData) return;
  TOstraXMLNode2* node = host->ReportXmlData;
  TXmlReportInfo info;
  ReadReportNode(node, info);
  if (!change(*host, info)) return;
  UpdateReportNode(info, *node);
  host->SetReportXmlData(node);
  SetModified(true);
}

void TReportsForm::ReportBeginDoc(uint8_t reportType) {
  if (reportType == kAutomaticReport) return;
  RewriteHostReport([](TOstraReportBase&, TXmlReportInfo& info) {
    info.ReportParams.clear();
    info.ReportFunctions.clear();
    return true;
  });
}

void TReportsForm::ReportGetValue(const AnsiString& name, Variant&, uint8_t reportType) {
  if (reportType == kAutomaticReport || !Project().FindParamNode(name)) return;
  RewriteHostReport([&](TOstraReportBase& host, TXmlReportInfo& info) {
    // Looked up many times in one preparation, listed once.
    if (!host.IsReportParamUsed(name) && !ListHolds(info.ReportParams, name))
      info.ReportParams.push_back(TXmlReportParams{name});
    return true;
  });
}

void TReportsForm::ReportProjectFunction(const TXmlFunctionsInfo& fun, const Variant&, uint8_t reportType) {
  if (reportType == kAutomaticReport || !Project().FindFunctionNode(fun.Name)) return;
  RewriteHostReport([&](TOstraReportBase& host, TXmlReportInfo& info) {
    if (!host.IsReportFunctionUsed(fun.Name) && !ListHolds(info.ReportFunctions, fun.Name))
      info.ReportFunctions.push_back(TXmlFunctions{fun.Name});
    return true;
  });
}

// ---- data sets ----

void TReportsForm::LinkMasterDataSource(const TXmlDataSourceRecord& rec) {
  TReportsBase& p = Project();
  // The bridge builds the master's data set (not opened) first.
  vr::LinkMasterDataSource(p, dynamic_cast<TDataSet*>(p.FindDataSourceComponent(rec, hkClientDataSet)), rec,
                           [&](const TXmlDataSourceRecord& master) {
                             if (TOstraReportBase* host = GetReportHost()) host->CreateSourceDataSet(master);
                             return dynamic_cast<TDataSource*>(p.FindDataSourceComponent(master, hkDataSource));
                           });
}

void TReportsForm::GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord& rec, uint8_t kind) {
  list.Clear();
  auto* data = dynamic_cast<TDataSet*>(Project().FindDataSourceComponent(rec, static_cast<THiddenKind>(kind)));
  if (!data) return;
  if (!data->Active()) data->Open();
  TStringList names;
  data->GetFieldNames(names);
  names.Sort();
  for (int i = 0; i < names.Count(); ++i) list.Add(names[i]);
}

bool TReportsForm::ConnectDataSource(const TXmlDataSourceRecord& rec) {
  if (rec.Type != kSqlSource && rec.Type != kProcedureSource) return true;
  TOstraDataBaseListBase* list = DataBaseList();
  TOstraDataBase* connection = list ? list->FindDataBase(Variant(rec.UseDataBase)) : nullptr;
  if (!connection) {
    ShowReportError(LoadLocaleStr(kNoConnectionTitleText), "\n" + LoadLocaleStr(kNoConnectionText), AnsiString(),
                    true);
    return false;
  }
  if (!connection->Connected()) {
    try {
      connection->SetConnected(true);
    } catch (const std::exception& e) {
      ShowReportError(LoadLocaleStr(kDataSourceErrorText), LoadLocaleStr(kErrorPrefixText) + "\n" + e.what(),
                      AnsiString(), true);
    }
  }
  return connection->Connected();
}

// ---- names ----

void TReportsForm::CheckDataSetName(const AnsiString& moduleName, AnsiString& dataSetName, bool& accept) {
  TComponent* module = Project().CustomerData;
  if (!module || !SameText(moduleName, module->Name()) || dataSetName.empty()) return;
  if (dataSetName.size() >= std::char_traits<char>::length(kHiddenPrefix) &&
      SameText(dataSetName.substr(0, std::char_traits<char>::length(kHiddenPrefix)), kHiddenPrefix)) {
    accept = false;
    return;
  }
  if (!Project().FindDataSourceNode(dataSetName)) accept = false;
}

void TReportsForm::CheckNameValid(QLineEdit* edit) {
  if (!edit) return;
  AnsiString name;
  const bool converted = FromQStringRefusing(edit->text(), name);
  if (converted && (name.empty() || IsValidComponentName(name))) return;
  UiService().MessageBox(LoadLocaleStr(kInvalidNameText), Title_, MB_OK | MB_ICONERROR);
  edit->setFocus();
}

void TReportsForm::GetTreeNodePath(QTreeWidgetItem* node, uint8_t sectionCode, AnsiString& path) {
  path.clear();
  for (QTreeWidgetItem* n = node; n && n->data(0, kTreeNodeCodeRole).toInt() != sectionCode; n = n->parent()) {
    const AnsiString text = FromQString(n->text(0));
    path = path.empty() ? text : text + "." + path;
  }
}

void TReportsForm::LoadCaptionTexts() {
  Title_ = LoadLocaleStr(kProductTitleText);
  setWindowTitle(ToQString("[" + Title_ + "]"));
  // The application's title: a window without a caption of its own (a
  // message box given none) shows it rather than the program's file name.
  QCoreApplication::setApplicationName(ToQString(Title_));
}

void TReportsForm::RemoveDataSourceFromReports(const AnsiString& sourceName) {
  std::vector<TOstraXMLNode2*> reports;
  CollectReports(Project().XmlReportsRoot, reports);
  const AnsiString key = LowerCase(sourceName);
  for (TOstraXMLNode2* report : reports) {
    TOstraXMLNode2* uses = report->FindNode(kXmlUseSources, false);
    if (!uses) continue;
    for (int i = uses->Children.Count() - 1; i >= 0; --i) {
      TOstraXMLNode2* use = uses->Children[i];
      if (SameText(use->Name, kXmlUseSource) && LowerCase(use->GetAttribute("Name")) == key) uses->DeleteNode(use);
    }
  }
}

// ---- SQL tools ----

void TReportsForm::ShowReportSqlTool() {
  if (ShowSelectDesSource) ShowSelectDesSource(*this);
}

bool TReportsForm::OpenInSQLBuilder(TOstraXMLNode2* node, bool modal) {
  return Globals_.SqlBuilderForm && Globals_.SqlBuilderForm->OpenDataSource(node, modal);
}

bool TReportsForm::EditStoredProcedure(TOstraXMLNode2* node) { return Loader_.ShowProceBuilderForm(node); }

}  // namespace vr
