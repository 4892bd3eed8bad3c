// The project document.
#include "foundation/TProjectDocument.h"

#include <exception>

#include "engine/TOstraLocalize.h"
#include "engine/TVessaParser.h"
#include "engine/TvrDBDataSet.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/secret/TSecretStore.h"

namespace vr {

namespace {

// Frees a component of the data module, swallowing what its destructor raises.
template <class F>
void FreeQuietly(TComponent* c, F before) {
  // A null component is accepted, so callers can pass a lookup result straight in without testing
  // it.
  if (!c) return;
  // The two steps are guarded separately: when before raises, the component is still deleted.
  try {
    before(c);
  } catch (...) {
  }
  try {
    delete c;
  } catch (...) {
  }
}

// Whether path is folder itself or lies below it (ASCII case ignored); an
// empty folder is the top of the list. Rest gets what follows the folder: ""
// for the folder itself, ".x" below it (or the whole path below the top).
bool InFolder(const AnsiString& path, const AnsiString& folder, AnsiString& rest) {
  if (folder.empty()) {
    rest = path;
    return true;
  }
  // The length test comes first, so a path shorter than the folder is refused before the prefix is
  // compared.
  if (path.size() < folder.size() || !SameText(std::string_view(path).substr(0, folder.size()), folder)) return false;
  // Only a "." after the prefix marks a level below. With the folder "Sales", "sales.EU" matches
  // and rest becomes ".EU", while "SalesOld" is refused although it starts with the same letters.
  if (path.size() > folder.size() && path[folder.size()] != '.') return false;
  rest = path.substr(folder.size());
  return true;
}

}  // namespace

void CheckProjectFileName(std::string_view name, std::string_view what) {
  // The message quotes the name only up to its first NUL. Without a NUL, find gives npos and
  // substr keeps the whole name.
  if (!IsPlainFileName(name))
    throw EInOutError(AnsiString("The ") + AnsiString(what) + " \"" + AnsiString(name.substr(0, name.find('\0'))) +
                      "\" cannot name a file of the project");
}

TProjectDocument::TProjectDocument(TComponent* owner) : TComponent(owner), StringParser(new TVessaParser(this)) {}

TProjectDocument::~TProjectDocument() = default;  // StringParser goes with the child components

// The five element pointers point into the tree that XmlParser owns, so they are cleared together
// with it; one left behind would dangle. CurrProjectName and ProjectVersion keep their last
// values.
void TProjectDocument::ForgetProject() {
  XmlParser.reset();
  BaseDataConnection = nullptr;
  XmlDataSourcesRoot = XmlReportsRoot = XmlParamsRoot = XmlFunsRoot = nullptr;
}

// CurrProjectName must be set before the call. The header is read before the host loads the
// functions, so XmlFunsRoot and the other lists are already in place when LoadProjectFunctions
// runs.
void TProjectDocument::OpenProject() {
  try {
    XmlParser = std::make_unique<TOstraXMLParser2>();
    XmlParser->LoadFromFile(CurrProjectName, true);
    ReadProjectHeader();
    if (TProjectHostLink* host = FunctionsHost()) host->LoadProjectFunctions();
  } catch (...) {
    // What was read stays nowhere: a later save must not write it back.
    if (TProjectHostLink* host = FunctionsHost()) {
      // An error raised while clearing is swallowed here. Let out, it would skip ForgetProject and
      // replace the error that made the open fail, which is the one the caller needs to see.
      try {
        host->ClearProjectFunctions();
      } catch (...) {
      }
    }
    ForgetProject();
    throw;
  }
}

// This can be run again at any time to refresh the version and the pointers from the tree. Without
// a tree it sets version 10 and leaves every pointer null.
void TProjectDocument::ReadProjectHeader() {
  int version = 0;
  // The null test stands first, so the attribute is read only when there is a tree. Text that is
  // not a number counts as version 10, which is low enough for the legacy connection to be looked
  // up.
  if (!XmlParser || !TryStrToInt(XmlParser->GetAttribute(kXmlProjectVersion), version)) version = kUnversionedProject;
  // Only the low byte is kept: a stored 292 becomes 36. Code that must recognise a larger number
  // uses IsLaterVersion, which reads the attribute again.
  ProjectVersion = static_cast<uint8_t>(version & 0xFF);
  BaseDataConnection = nullptr;
  XmlDataSourcesRoot = XmlReportsRoot = XmlParamsRoot = XmlFunsRoot = nullptr;
  if (!XmlParser) return;
  // Version 30 still has its connection element looked up; from 31 on the pointer stays null even
  // if the element is in the file.
  if (ProjectVersion <= kLastLegacyConnectionVersion)
    BaseDataConnection = XmlParser->FindNode(kXmlLegacyConnection, false);
  // A list the file lacks leaves its pointer null. Lookups then find nothing, and EnsureList makes
  // the list when the first element is added.
  XmlDataSourcesRoot = XmlParser->FindNode(kXmlDataSourceSets, false);
  XmlReportsRoot = XmlParser->FindNode(kXmlReports, false);
  XmlParamsRoot = XmlParser->FindNode(kXmlParams, false);
  XmlFunsRoot = XmlParser->FindNode(kXmlFunctions, false);
}

// The version decides whether BaseDataConnection is looked up, so the header is read again after
// the attribute changes. Without a source or an open project nothing happens.
void TProjectDocument::CopyProjectVersion(const TOstraXMLNode2* sourceRoot) {
  if (!sourceRoot || !XmlParser) return;
  XmlParser->SetAttribute(kXmlProjectVersion, sourceRoot->GetAttribute(kXmlProjectVersion));
  ReadProjectHeader();
}

void TProjectDocument::CloseProject() {
  TProjectHostLink* host = FunctionsHost();
  // The project is closed even when the host fails to let go of its functions.
  std::exception_ptr failure;
  // The host is asked to clear its functions while the tree still exists, and only when the
  // project has a function list. An error is held back so that the steps below still run, and is
  // raised again at the end.
  if (XmlFunsRoot && host) {
    try {
      host->ClearProjectFunctions();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  ForgetProject();
  // This comes after ForgetProject, so the host drops its report data once the tree is already
  // gone.
  if (host) host->ClearReportXmlData();
  if (failure) std::rethrow_exception(failure);
}

// Only the tree in memory changes. The pointers are not refreshed: BaseDataConnection of a version
// 30 project stays usable until the next ReadProjectHeader, which sees 36 and leaves it null. The
// legacy connection therefore has to be taken over before the saved project is opened again.
bool TProjectDocument::WriteProjectHeader() {
  if (!XmlParser) return false;
  XmlParser->Declaration->SetAttribute("version", kXMLDefaultVersion);
  XmlParser->SetAttribute(kXmlProjectVersion, IntToStr(kCurrentProjectVersion));
  ProjectVersion = kCurrentProjectVersion;
  return true;
}

// WriteProjectHeader is virtual, so an override that returns false stops the save before the file
// is touched.
bool TProjectDocument::SaveProject() {
  if (!WriteProjectHeader()) return false;
  SaveProjectFile();
  return true;
}

// Called on its own, this leaves the version attribute as it stands in the tree; only SaveProject
// raises it to the current version.
void TProjectDocument::SaveProjectFile() {
  if (!XmlParser) throw Exception("No project is open");
  XmlParser->Declaration->SetAttribute("encoding", LoadLocaleStr(kProjectEncodingText));
  XmlParser->SaveToFile(CurrProjectName, true);
}

// The attribute is read afresh because ProjectVersion holds one byte: 292 would look like 36
// there, but counts as later here. A version that cannot be read as a number is not later.
bool TProjectDocument::IsLaterVersion() const {
  int version = 0;
  return XmlParser && TryStrToInt(XmlParser->GetAttribute(kXmlProjectVersion), version) &&
         version > kCurrentProjectVersion;
}

// The busy mark is taken off on both ways out, so an error from FreeDataSets does not leave the
// SQL designer marked busy.
void TProjectDocument::ResetReportData() {
  SetSqlDesignerBusy(true);
  try {
    if (TProjectHostLink* host = GetReportHost()) host->FreeDataSets();
  } catch (...) {
    SetSqlDesignerBusy(false);
    throw;
  }
  SetSqlDesignerBusy(false);
}

// Zero and negative values become 1. The limit applies only to values set through this method,
// since the field itself is public.
void TProjectDocument::SetErrorAutoCloseSeconds(int32_t value) { ErrorAutoCloseSeconds = value < 1 ? 1 : value; }

int TProjectDocument::GetReportCount() const { return XmlReportsRoot ? XmlReportsRoot->Children.Count() : 0; }

// ---- the project file ----

AnsiString TProjectDocument::CreateProjectFiles(const AnsiString& folder, const AnsiString& name,
                                                const AnsiString& displayName) {
  // The name becomes both the folder and the file name, so it is checked before any path is built
  // or any folder made.
  CheckProjectFileName(name, "project name");
  const AnsiString projectFolder = IncludeTrailingPathDelimiter(folder) + name;
  const AnsiString reports = IncludeTrailingPathDelimiter(projectFolder) + kReportsFolder;
  // Asking for the deepest folder makes its parents too: for the name "Sales", that is Sales,
  // Sales/reports and Sales/reports/datastructure in one call.
  if (!ForceDirectories(IncludeTrailingPathDelimiter(reports) + kDataStructureFolder))
    throw EInOutError(LoadLocaleStr(kNoReportsFolderText));

  TOstraXMLParser2 doc;
  doc.Name = kXmlProjectRoot;
  doc.Declaration->SetAttribute("version", kXMLDefaultVersion);
  doc.Declaration->SetAttribute("encoding", LoadLocaleStr(kProjectEncodingText));
  doc.SetAttribute("DisplayName", displayName);
  doc.SetAttribute(kXmlProjectVersion, IntToStr(kCurrentProjectVersion));
  TOstraXMLNode2* server = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlReportServer));
  for (const char* attr : {"ServerHost", "ServerUserName", "ServerUserPassword"}) server->SetAttribute(attr, "");
  server->SetAttribute("ServerPort", kDefaultServerPort);
  server->SetAttribute("ServerPath", "");
  const std::pair<const char*, int> lists[] = {
      {kXmlDataSourceSets, kDataSourceSetsText}, {kXmlReports, kReportsText}, {kXmlParams, kParamsText},
      {kXmlFunctions, kFunctionsText}};
  // The element names are the same constants that ReadProjectHeader searches for, so a new project
  // opens with all four lists found, each still without children.
  for (const auto& [list, text] : lists)
    doc.AddNode(std::make_unique<TOstraXMLNode2>(list))->SetAttribute("DisplayName", LoadLocaleStr(text));

  const AnsiString fileName = IncludeTrailingPathDelimiter(projectFolder) + name + kProjectFileExt;
  doc.SaveToFile(fileName, true);
  return fileName;
}

AnsiString TProjectDocument::GetConnectionListFileName() const {
  return ChangeFileExt(CurrProjectName, kConnectionListExt);
}

AnsiString TProjectDocument::GetDataStructureFileName(const AnsiString& sourceName) const {
  CheckProjectFileName(sourceName, "data source");
  // ExtractFilePath keeps the trailing delimiter, which is why the reports folder can be appended
  // directly. For "/p/Sales/Sales.ldr" and the source "orders" the result is
  // "/p/Sales/reports/datastructure/orders.lxd".
  return IncludeTrailingPathDelimiter(ExtractFilePath(CurrProjectName) + kReportsFolder) + kDataStructureFolder + "/" +
         sourceName + kDataStructureExt;
}

// The path is built by the virtual GetReportInfoFileName, so overriding that one changes the
// result for nodes and records alike.
AnsiString TProjectDocument::GetReportFileName(const TOstraXMLNode2* reportNode) {
  TXmlReportInfo info;
  ReadReportNode(reportNode, info);
  return GetReportInfoFileName(info);
}

AnsiString TProjectDocument::GetReportInfoFileName(const TXmlReportInfo& info) {
  CheckProjectFileName(info.Name, "report");
  return IncludeTrailingPathDelimiter(ExtractFilePath(CurrProjectName) + kReportsFolder) + info.Name + kReportFileExt;
}

// ---- publishing settings and the legacy connection ----

TReportServerSettings TProjectDocument::ReadReportServerSettings() const {
  TReportServerSettings settings;
  const TOstraXMLNode2* server = XmlParser ? XmlParser->FindNode(kXmlReportServer, false) : nullptr;
  if (!server) return settings;
  settings.ServerHost = server->GetAttribute("ServerHost");
  settings.ServerUserName = server->GetAttribute("ServerUserName");
  // The port is the one setting with a default that is not empty, so it is replaced only when the
  // attribute exists. A missing attribute keeps "21"; one that is present but empty gives an empty
  // port.
  if (server->IndexOfAttribute("ServerPort") >= 0) settings.ServerPort = server->GetAttribute("ServerPort");
  settings.ServerPath = server->GetAttribute("ServerPath");
  const AnsiString stored = server->GetAttribute(kXmlServerUserPassword);
  if (!TSecretStore::IsProtected(stored)) {
    settings.ServerUserPassword = stored;  // empty, or in the clear from an older program
    return settings;
  }
  try {
    // The second argument has to be the same name that WriteReportServerSettings passes to
    // Protect, or the stored text does not open.
    settings.ServerUserPassword = TSecretStore().Open(stored, kXmlServerUserPassword);
  } catch (const ESecretError& e) {
    // The error keeps its type, so a caller can still catch ESecretError, and gains the name of
    // the project concerned.
    throw ESecretError("The publishing password of the project " + CurrProjectName + " does not open: " + e.what());
  }
  return settings;
}

// The settings go into the tree only; they reach the disk with the next save.
void TProjectDocument::WriteReportServerSettings(const TReportServerSettings& settings) {
  if (!XmlParser) throw Exception("No project is open");
  // Sealed first: when that fails, nothing of the element has changed.
  const AnsiString password = TSecretStore().Protect(settings.ServerUserPassword, kXmlServerUserPassword);
  TOstraXMLNode2* server = XmlParser->FindNode(kXmlReportServer, false);
  if (!server) server = XmlParser->AddNode(std::make_unique<TOstraXMLNode2>(kXmlReportServer));
  server->SetAttribute("ServerHost", settings.ServerHost);
  server->SetAttribute("ServerUserName", settings.ServerUserName);
  server->SetAttribute(kXmlServerUserPassword, password);
  server->SetAttribute("ServerPort", settings.ServerPort);
  server->SetAttribute("ServerPath", settings.ServerPath);
}

bool TProjectDocument::ReadLegacyConnection(TXmlLegacyConnection& connection) const {
  connection = {};
  if (!BaseDataConnection) return false;
  connection.CataLogNames = BaseDataConnection->GetAttribute("CataLogNames");
  connection.DefDataBase = BaseDataConnection->GetAttribute("DefDataBase");
  connection.ConnectionString = BaseDataConnection->Text;
  return true;
}

// ---- folders ----

TOstraXMLNode2* TProjectDocument::FolderList(int kind) const {
  // An unknown kind gives no list. RenameFolderPath then does nothing, while PathInUse answers
  // true.
  return kind == kReportFolders ? XmlReportsRoot : kind == kDataSourceFolders ? XmlDataSourcesRoot : nullptr;
}

void TProjectDocument::RenameFolderPath(const AnsiString& oldPath, const AnsiString& newPath, int kind) {
  TOstraXMLNode2* list = FolderList(kind);
  if (!list) return;
  for (const auto& child : list->Children) {
    AnsiString rest;
    if (!InFolder(child->GetAttribute("Path"), oldPath, rest)) continue;
    AnsiString path;
    // Renaming "A" to "B.C" turns "A.x" into "B.C.x", and "A" itself into "B.C". Moving "A" to the
    // top turns "A.x" into "x" and "A" into an empty path. Renaming the top to "B" turns "x" into
    // "B.x", and an empty path into "B" without a trailing dot.
    if (oldPath.empty())  // below the top, the rest is the whole path
      path = newPath.empty() || rest.empty() ? newPath + rest : newPath + "." + rest;
    else if (newPath.empty())  // moved to the top: the rest without its "."
      path = rest.empty() ? rest : rest.substr(1);
    else
      path = newPath + rest;
    child->SetAttribute("Path", path);
  }
}

bool TProjectDocument::PathInUse(const AnsiString& path, int kind) const {
  const TOstraXMLNode2* list = FolderList(kind);
  // A missing or empty list counts as in use, so false always means that the list has elements and
  // none of them lies in the folder.
  if (!list || list->Children.Count() == 0) return true;
  AnsiString rest;
  for (const auto& child : list->Children)
    if (InFolder(child->GetAttribute("Path"), path, rest)) return true;
  return false;
}

// ---- lookups ----

TOstraXMLNode2* TProjectDocument::FindNamedChild(const TOstraXMLNode2* list, const AnsiString& name) const {
  if (!list) return nullptr;
  // Letter case is ignored and the first match in list order wins, so a later element with the
  // same name is never returned. The element's own tag is not checked.
  const AnsiString wanted = LowerCase(name);
  for (const auto& child : list->Children)
    if (LowerCase(child->GetAttribute("Name")) == wanted) return child.get();
  return nullptr;
}

// Unlike the other lists, this one is searched by "SourceName" instead of "Name", and children
// with a different tag are passed over.
TOstraXMLNode2* TProjectDocument::FindDataSourceNode(const AnsiString& sourceName) const {
  if (!XmlDataSourcesRoot) return nullptr;
  for (const auto& child : XmlDataSourcesRoot->Children)
    if (SameText(child->Name, kXmlDataSource) && SameText(child->GetAttribute("SourceName"), sourceName))
      return child.get();
  return nullptr;
}

void TProjectDocument::ReadDataSourceByName(const AnsiString& sourceName, TXmlDataSourceRecord& rec) const {
  ReadDataSourceNode(FindDataSourceNode(sourceName), rec);
}

TOstraXMLNode2* TProjectDocument::FindReportNode(const AnsiString& name) const {
  return FindNamedChild(XmlReportsRoot, name);
}
TOstraXMLNode2* TProjectDocument::FindParamNode(const AnsiString& name) const {
  return FindNamedChild(XmlParamsRoot, name);
}
TOstraXMLNode2* TProjectDocument::FindFunctionNode(const AnsiString& name) const {
  return FindNamedChild(XmlFunsRoot, name);
}

TComponent* TProjectDocument::FindHiddenComponent(const AnsiString& name, THiddenKind kind) const {
  // The kind only selects a prefix for the name. Kinds without one, such as hkClientDataSet,
  // search for the name as given, which lets FreeDataSourceObjects pass a name that already
  // carries the adapter prefix.
  if (!CustomerData) return nullptr;
  AnsiString full = kind == hkRawDataSet   ? kHiddenRealPrefix + name
                    : kind == hkDataSource ? kHiddenDataSourcePrefix + name
                    : kind == hkXQuery     ? kHiddenXQueryPrefix + name
                                           : name;
  full = LowerCase(full);
  for (int i = 0; i < CustomerData->ComponentCount(); ++i)
    if (LowerCase(CustomerData->Components(i)->Name()) == full) return CustomerData->Components(i);
  return nullptr;
}

TComponent* TProjectDocument::FindDataSourceComponent(const TXmlDataSourceRecord& rec, THiddenKind kind) const {
  if (TComponent* c = FindHiddenComponent(rec.SourceName, kind)) return c;
  // SourceInstanceName is the second choice after SourceName. An empty one must stop here: for a
  // kind without a prefix it would match the first component that has no name.
  if (rec.SourceInstanceName.empty()) return nullptr;
  return FindHiddenComponent(rec.SourceInstanceName, kind);
}

// ---- elements ----

TOstraXMLNode2* TProjectDocument::EnsureList(TOstraXMLNode2*& ref, const char* name) {
  // ref is the document's own list pointer, so the list found or made here is remembered for later
  // calls. The tree is searched before a node is added, which avoids a second list of the same
  // name.
  if (!XmlParser) throw Exception("No project is open");
  if (!ref) {
    ref = XmlParser->FindNode(name, false);
    if (!ref) ref = XmlParser->AddNode(std::make_unique<TOstraXMLNode2>(name));
  }
  return ref;
}

TOstraXMLNode2* TProjectDocument::AddReportNode(const TXmlReportInfo& info) {
  return EnsureList(XmlReportsRoot, kXmlReports)->AddNode(NewReportNode(info));
}

TOstraXMLNode2* TProjectDocument::AddDataSourceNode(const TXmlDataSourceRecord& rec) {
  return EnsureList(XmlDataSourcesRoot, kXmlDataSourceSets)->AddNode(NewDataSourceNode(rec));
}

TOstraXMLNode2* TProjectDocument::AddParamNode(const TXmlParamInfo& info) {
  return EnsureList(XmlParamsRoot, kXmlParams)->AddNode(NewParamNode(info));
}

TOstraXMLNode2* TProjectDocument::AddFunctionNode(const TXmlFunctionsInfo& info) {
  return EnsureList(XmlFunsRoot, kXmlFunctions)->AddNode(NewFunctionNode(info));
}

// Unlike the Add methods, the four Delete methods do not make a missing list; they simply do
// nothing.
void TProjectDocument::DeleteReportNode(TOstraXMLNode2* node) { if (XmlReportsRoot) XmlReportsRoot->DeleteNode(node); }
void TProjectDocument::DeleteDataSourceNode(TOstraXMLNode2* node) { if (XmlDataSourcesRoot) XmlDataSourcesRoot->DeleteNode(node); }
void TProjectDocument::DeleteParamNode(TOstraXMLNode2* node) { if (XmlParamsRoot) XmlParamsRoot->DeleteNode(node); }
void TProjectDocument::DeleteFunctionNode(TOstraXMLNode2* node) { if (XmlFunsRoot) XmlFunsRoot->DeleteNode(node); }

// ---- parameters ----

Variant TProjectDocument::GetParamValue(const AnsiString& name) const {
  if (!XmlParamsRoot) return Variant(AnsiString());
  for (const auto& child : XmlParamsRoot->Children) {
    TXmlParamInfo info;
    ReadParamNode(child.get(), info);
    if (UpperCase(info.Name) == UpperCase(name)) return info.Value;
  }
  return Variant(AnsiString());
}

void TProjectDocument::SetParamValue(const AnsiString& name, const AnsiString& value) {
  // An unknown name is ignored; no parameter is created.
  TOstraXMLNode2* node = FindParamNode(name);
  if (!node) return;
  TXmlParamInfo info;
  // The whole record is read first so that UpdateParamNode gets the parameter's other fields as
  // they were, with only the value replaced.
  ReadParamNode(node, info);
  info.Value = Variant(value);
  UpdateParamNode(info, *node);
}

AnsiString TProjectDocument::ExpandProjectParams(const AnsiString& sql) const {
  AnsiString rest = sql, out;
  for (;;) {
    // This length locates the reference in sql, since rest is always the unread tail. If "x = :id
    // + 1" (11 characters) splits into the text "x = " (4), the reference and the rest " + 1" (4),
    // the reference starts at 11 - 11 + 4 = 4 and is 11 - 4 - 4 = 3 long: ":id".
    const size_t before = rest.size();
    AnsiString text, name;
    NextSqlParamName(rest, text, name);
    // The text is added before the end test, so whatever follows the last reference is kept. An
    // empty name is the scanner's sign that no reference is left.
    out += text;
    if (name.empty()) break;
    // The reference as written: what the scanner took off between the text
    // in front of it and the rest.
    const AnsiString reference = sql.substr(sql.size() - before + text.size(), before - text.size() - rest.size());
    const TOstraXMLNode2* node = FindParamNode(name);
    if (!node) {
      out += reference;
      continue;
    }
    TXmlParamInfo info;
    ReadParamNode(node, info);
    const AnsiString value = info.Value.AsString();
    // Values go to out and never back into rest, so something that looks like a reference inside a
    // value is not expanded again.
    if (info.Type != kParamTypeString) {
      out += value;
      continue;
    }
    // Doubling the quotes keeps the value one literal: O'Brien becomes 'O''Brien'.
    out += '\'';
    for (char c : value) {
      if (c == '\'') out += '\'';
      out += c;
    }
    out += '\'';
  }
  return out;
}

// Only DataType is set, never the value. Parameters without a name, without a project parameter of
// that name or with a type not listed below keep the type they had.
void TProjectDocument::ApplyParamTypes(TParameters& params) {
  for (int i = 0; i < params.Count(); ++i) {
    TParameter& p = params.Items(i);
    if (p.Name.empty()) continue;
    const TOstraXMLNode2* node = FindParamNode(p.Name);
    if (!node) continue;
    TXmlParamInfo info;
    ReadParamNode(node, info);
    switch (info.Type) {
      case kParamTypeInteger: p.DataType = ftInteger; break;
      case kParamTypeFloat: p.DataType = ftFloat; break;
      case kParamTypeString: p.DataType = ftString; break;
      case kParamTypeDate: p.DataType = ftDate; break;
      case kParamTypeAny: p.DataType = ftArray; break;
      default: break;
    }
  }
}

// ---- data-source components ----

void TProjectDocument::FreeReportDataSources(TProjectHostLink& host) {
  const AnsiString suffix = host.HostInstanceID();
  // The names in UseSources lack the suffix, while the run-time objects carry it. Binding the loop
  // to a data member of the returned record keeps that temporary alive until the loop ends.
  for (const auto& source : host.ReportXmlInfo().UseSources) FreeDataSourceObjects(source + suffix);
}

void TProjectDocument::FreeDataSourceObjects(const AnsiString& sourceName) {
  if (!CustomerData) return;
  const AnsiString name = LowerCase(sourceName);
  // The order matters: the adapter lets go of its data set while that set still exists, then the
  // client set, the query and the raw set follow. Each lookup runs after the previous delete, a
  // missing object is skipped, and an error in one does not stop the rest.
  FreeQuietly(FindHiddenComponent(kHiddenAdapterPrefix + name, hkClientDataSet), [](TComponent* c) {
    if (auto* adapter = dynamic_cast<TvrDBDataSet*>(c)) adapter->SetDataSet(nullptr);
  });
  FreeQuietly(FindHiddenComponent(name, hkClientDataSet), [](TComponent*) {});
  FreeQuietly(FindHiddenComponent(name, hkXQuery), [](TComponent* c) {
    if (auto* q = dynamic_cast<TDataSet*>(c)) q->Close();
  });
  FreeQuietly(FindHiddenComponent(name, hkRawDataSet), [](TComponent*) {});
}

// ---- errors ----

void TProjectDocument::ShowReportError(const AnsiString& caption, const AnsiString& message,
                                       const AnsiString& detailTitle, bool flag) {
  // The dialog and the event are independent: with the dialog switched off, the handler is still
  // told. The seconds and the title are set before ShowError, and flag goes to the handler only.
  if (ShowErrorDialog) {
    std::unique_ptr<TfOstraReportErrorForm> form = CreateTfOstraReportErrorForm();
    form->AutoCloseSeconds = ErrorAutoCloseSeconds;
    form->DetailTitle = detailTitle;
    form->ShowError(caption, message);
  }
  // Calling an empty std::function would throw std::bad_function_call, hence the test.
  if (OnReportError) OnReportError(caption, message, detailTitle, flag);
}

}  // namespace vr
