// The viewer's report engine. See TOstraReports.h.
#include "viewer/TOstraReports.h"

#include <cstdio>

#include "engine/Ostra_ConstUnit.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrDBDataSet.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TReportPackageText.h"
#include "viewer/TOstraReportBase.h"

namespace vr {

namespace {

// The escapes fix the exact bytes of each message, so the encoding this source is saved in cannot
// change them; the trailing comment gives the same text in readable form.
constexpr const char* kDataError = "\xCA\xFD\xBE\xDD\xB5\xBC\xC8\xEB\xB4\xED\xCE\xF3\xA3\xA1";  // 数据导入错误！
constexpr const char* kCheckSql =
    "\xC7\xEB\xBC\xEC\xB2\xE9\xC4\xE3\xB5\xC4SQL\xD3\xEF\xBE\xE4\xA3\xAC\xCA\xC7\xB7\xF1\xB0\xFC\xBA\xAC\xB7\xC7\xB7\xA8"
    "\xB5\xC4\xD0\xC5\xCF\xA2\xA3\xBA";  // 请检查你的SQL语句，是否包含非法的信息：
constexpr const char* kEmptyField = "1\xA1\xA2\xB0\xFC\xBA\xAC\xBF\xD5\xB5\xC4\xD7\xD6\xB6\xCE\xC3\xFB";  // 1、包含空的字段名
constexpr const char* kReturnInValue = "2\xA1\xA2\xD7\xD6\xB6\xCE\xD6\xB5\xB0\xFC\xBA\xAC\xBB\xD8\xB3\xB5";  // 2、字段值包含回车
constexpr const char* kNoReason = "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB4\xED\xCE\xF3\xD4\xAD\xD2\xF2\xA3\xA1";  // 无法获取错误原因！
constexpr const char* kServerFailed = "\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xA6\xC0\xED\xB3\xF6\xB4\xED";  // 服务器处理出错
constexpr const char* kServerErrorText = "\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";  // 服务器错误信息：
constexpr const char* kMaybe =
    "\xC8\xF4\xCE\xDE\xB7\xA8\xC5\xD0\xB6\xCF\xD4\xAD\xD2\xF2\xA3\xAC\xBF\xC9\xC4\xDC\xCA\xC7\xD4\xAD\xD2\xF2\xD3\xD0"
    "\xA3\xBA";  // 若无法判断原因，可能是原因有：
constexpr const char* kMaybe1 =
    "1\xA1\xA2\xD4\xDA\xC9\xE8\xBC\xC6\xC6\xF7\xC4\xDA\xD4\xA4\xC0\xC0\xB1\xA8\xB1\xED\xA3\xAC\xC8\xB7\xB6\xA8\xCE\xCA"
    "\xCC\xE2\xA3\xA1";  // 1、在设计器内预览报表，确定问题！
constexpr const char* kMaybe2 =
    "2\xA1\xA2\xBC\xEC\xB2\xE9\xD5\xE2\xD5\xC5\xB1\xA8\xB1\xED\xCB\xF9\xCA\xB9\xD3\xC3\xB5\xC4SQL\xD3\xEF\xBE\xE4\xCA\xC7"
    "\xB7\xF1\xD5\xFD\xC8\xB7\xA3\xA1";  // 2、检查这张报表所使用的SQL语句是否正确！
// The literal is broken before the 0 on purpose: a hex escape takes every hex digit that follows
// it, so \xAA followed directly by 0 would be read as one oversized escape.
constexpr const char* kNoReports =
    "\xC3\xBB\xD3\xD0\xBF\xC9\xD2\xD4\xB4\xA6\xC0\xED\xB5\xC4\xB1\xA8\xB1\xED\xA3\xAC\xB1\xA8\xB1\xED\xB8\xF6\xCA\xFD"
    "\xCE\xAA"
    "0\xA3\xA1";  // 没有可以处理的报表，报表个数为0！
constexpr const char* kDataFailed = "\xCA\xFD\xBE\xDD\xB4\xA6\xC0\xED\xB3\xF6\xB4\xED";  // 数据处理出错
constexpr const char* kError = "\xB4\xED\xCE\xF3\xA3\xBA";                                // 错误：
constexpr const char* kSqlText = "SQL\xD3\xEF\xBE\xE4";                                   // SQL语句
constexpr const char* kSourceError = "\xCA\xFD\xBE\xDD\xD4\xB4\xB4\xED\xCE\xF3";          // 数据源错误
constexpr const char* kNoSource = "\xCE\xDE\xB7\xA8\xB2\xE9\xD5\xD2\xB5\xBD\xCA\xFD\xBE\xDD\xD4\xB4";  // 无法查找到数据源

// The project a new or cleared engine starts from: a valid document with its sections present but
// empty, which the Merge calls in LoadCommands then build on.
constexpr const char* kEmptyProject =
    "<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports Ostraversion=\"21\"><Reports></Reports>"
    "<DataSourceSets></DataSourceSets><Params></Params><Functions></Functions></OstraReports>";

// Empty parts are kept: "A,,B" gives "A", "" and "B", and an empty text gives one empty part
// rather than none. Callers that cannot use an empty name must skip it, as CreateDerivedDataSource
// does.
std::vector<AnsiString> SplitList(const AnsiString& text, char sep) {
  std::vector<AnsiString> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
    if (at == AnsiString::npos) break;
    // A separator at the very end leaves from equal to the text's length, which is still a valid
    // start for substr, so "A," yields "A" and a final empty part.
    from = at + 1;
  }
  return parts;
}

// Turns text that does not convert into 0 instead of an exception, so one bad parameter value
// cannot stop EditParamValues halfway through the list.
double NumberOr0(const AnsiString& text) {
  try {
    return StrToFloat(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// Compares whole list entries, ignoring case, so "orders" is found in "Items,Orders" but not in
// "OrdersOld". Blanks are not trimmed here: in "A, B" the second entry is " B".
bool ListHolds(const AnsiString& list, const AnsiString& name) {
  for (const auto& part : SplitList(list, ','))
    if (SameText(part, name)) return true;
  return false;
}

}  // namespace

// ---- the query ----

TOstraViewXQuery::TOstraViewXQuery(TComponent* owner) : TOstraxQueryBase(owner) {}

// Closes while this class's part of the object still exists, since a virtual call made from a base
// destructor would no longer reach the overrides here. The source data sets are dropped after
// that, when the cursor no longer reads them.
TOstraViewXQuery::~TOstraViewXQuery() {
  Close();
  ClearDataSets();
}

// Opens in three steps: remember the text, bind the project parameters it names, run it. If the
// run fails and ReopenOnError is set, BaseSQL is opened instead; otherwise the exception goes on
// to the caller.
void TOstraViewXQuery::OpenCursor() {
  // Taken before binding, which works on SQL itself. CloseCursor puts this text back, so the next
  // open binds afresh; that also holds after a fallback to BaseSQL.
  SavedSql = GetEncodedSql();
  // The project parameters the SQL names, bound to its markers: no value is
  // ever written into the text.
  if (Engine) {
    std::vector<AnsiString> names;
    ParseSqlParameters(SQL, names);
    TParameters params;
    // A name used twice in the SQL gets one parameter. Each starts as a string and is given its
    // declared type by the next call.
    for (const auto& name : names)
      if (!params.FindParam(name)) params.CreateParameter(name, ftString, pdInput, 0, Variant());
    // Types have to be set before values, because EditParamValues picks the conversion from
    // DataType; the other way round each value would be stored as a string.
    Engine->ApplyParamTypes(params);
    Engine->EditParamValues(params, SourceName);
    Engine->BindSqlParams(SQL, params, *this);
  }
  try {
    TOstraxQueryBase::OpenCursor();
  } catch (const std::exception& e) {
    // The error is shown even when the fallback below is about to succeed, so the user learns that
    // the requested text was not the one that ran.
    if (Engine)
      Engine->ShowReportError("", AnsiString(kSqlText) + ":" + SQL + "\r\r" + kError + e.what(), "", true);
    if (!ReopenOnError) throw;
    // Params is emptied along with the text, since its values belonged to the failed statement.
    // This second open has no handler, so a failure of BaseSQL itself reaches the caller.
    SQL = BaseSQL;
    Params.Clear();
    TOstraxQueryBase::OpenCursor();
  }
}

// The text is restored after the base class has closed the cursor that was using it; the parameter
// types are then applied again for the restored statement.
void TOstraViewXQuery::CloseCursor() {
  TOstraxQueryBase::CloseCursor();
  SetEncodedSql(SavedSql);
  if (Engine) Engine->ApplyParamTypes(Params);
}

// ---- the host ----

TOstraViewerReportImpl::TOstraViewerReportImpl(TOstraXMLNode2* node, TOstraReports* engine)
    : TOstraReportImplBase(node, engine), Engine(engine) {}

TDataSet* TOstraViewerReportImpl::CreateSourceDataSet(const TXmlDataSourceRecord& rec) {
  // The name is the source name plus the host's instance id, so two packages that carry the same
  // source each reach their own data. A failed lookup gives null through the cast.
  return dynamic_cast<TDataSet*>(Engine->FindHiddenComponent(rec.SourceName + InstanceID, 3));
}

// Gives the host one adapter for each source the report uses, under the name the report knows it
// by, on top of the engine's shared client data set. The client data sets must exist already,
// which is why LoadCommands calls this after LoadAllDataSources; a source without one is skipped.
void TOstraViewerReportImpl::CreateReportDataSets(TOstraXMLNode2*) {
  for (const auto& use : ReportXmlInfo().UseSources) {
    if (use.empty() || FindComponent(use)) continue;
    TXmlDataSourceRecord rec;
    if (!Engine->FindDataSourceNode(use)) continue;
    Engine->ReadDataSourceByName(use, rec);
    auto* client = dynamic_cast<TDataSet*>(Engine->FindHiddenComponent(rec.SourceName + InstanceID, 3));
    if (!client) continue;
    // Owned by the host, so the adapter goes away with the report while the client data set stays
    // with the engine.
    auto* adapter = new TvrDBDataSet(this);
    adapter->SetName(rec.SourceInstanceName.empty() ? use : rec.SourceInstanceName);
    adapter->SetDataSet(client);
  }
}

// ---- the engine ----

TOstraReports::TOstraReports(TComponent* owner) : TReportsBase(owner) {
  // This component owns the data components of every loaded source. Its name matters:
  // FindComponentHook compares the requested name with it.
  OwnedData_ = std::make_unique<TComponent>(nullptr);
  OwnedData_->SetName("CustomerData");
  CustomerData = OwnedData_.get();
  ServerCommand.ProgressForm = ProgressForm;
  ReportList.Engine = this;
  OnMergeReport = [this](const TXmlReportInfo& info, bool& exists, bool before) {
    LoadMergedReport(info, exists, before);
  };
  OnMergeDataSource = [this](const TXmlDataSourceRecord& rec, bool& exists, bool before) {
    RefreshMergedDataSource(rec, exists, before);
  };
  OnMergeParam = [](const TXmlParamInfo&, bool&, bool) {};
  OnMergeFunction = [](const TXmlFunctionsInfo&, bool&, bool) {};
  ResetProject();
  // This hook and the library's Project pointer are global and refer to this engine, so the
  // destructor has to take both back before the object is gone.
  OstraHackGlobals().FindComponentHook = [this](const AnsiString& name, AnsiString& subName) {
    return FindComponentHook(name, subName);
  };
  if (TOstraProFunctionLibrary* library = TOstraProFunctionLibrary::Instance()) library->Project = this;
  TempFolder = GetPackageTempFolder();
}

// Tears down from the outside in: first the global references, then the report hosts, whose
// adapters point at the client data sets, and last the data components themselves.
TOstraReports::~TOstraReports() {
  // The library is detached if it still points here; when another engine has registered itself
  // since, its pointer is left alone.
  if (TOstraProFunctionLibrary* library = TOstraProFunctionLibrary::Instance(); library && library->Project == this)
    library->Project = nullptr;
  OstraHackGlobals().FindComponentHook = nullptr;
  ReportList.Clear();
  OnMergeReport = nullptr;
  OnMergeDataSource = nullptr;
  ReportHost = nullptr;
  FreeDataComponents();
  CustomerData = nullptr;
  OwnedData_.reset();
}

void TOstraReports::FreeDataComponents() {
  // Engine data sets first, then the queries let go of their sources, then
  // each client data set frees its own provider and data source.
  std::vector<TvrDBDataSet*> adapters;
  std::vector<TOstraClientDataSet*> clients;
  // The loop just collects. Deleting a component removes it from its owner's list, which would
  // disturb the walk over that list.
  for (TComponent* c : CustomerData->ComponentList()) {
    if (auto* adapter = dynamic_cast<TvrDBDataSet*>(c)) adapters.push_back(adapter);
    if (auto* client = dynamic_cast<TOstraClientDataSet*>(c)) clients.push_back(client);
    if (auto* query = dynamic_cast<TxQuery*>(c)) {
      query->Close();
      query->ClearDataSets();
    }
  }
  for (TvrDBDataSet* adapter : adapters) {
    adapter->SetDataSet(nullptr);
    delete adapter;
  }
  for (TOstraClientDataSet* client : clients) delete client;
  // Takes what the two loops above left behind, such as the raw data sets and the queries, which
  // by now are closed and hold no sources.
  CustomerData->DestroyComponents();
}

// The id of the selected report, or that of the package loaded last when no valid report is
// selected, for example with CurrentIndex at -1 after ClearAll.
AnsiString TOstraReports::CurrentInstanceID() const {
  if (CurrentIndex >= 0 && CurrentIndex < ReportList.Count()) return ReportList.InstanceIDAt(CurrentIndex);
  return InstanceID;
}

void TOstraReports::Fail(const AnsiString& why) {
  LastFailure = why;
  std::fprintf(stderr, "vessa viewer: %s\n", why.c_str());
}

// Assigning the new parser destroys the old one and its document, so nothing may keep using nodes
// of the former project past this point.
void TOstraReports::ResetProject() {
  XmlParser = std::make_unique<TOstraXMLParser2>();
  XmlParser->SetXMLText(kEmptyProject);
  ReadProjectHeader();
}

// The hosts go first because each was built on a node of the project document that ResetProject
// replaces. Components under CustomerData are not touched here.
void TOstraReports::ClearAll() {
  ReportList.Clear();
  ReportHost = nullptr;
  CurrentIndex = -1;
  ResetProject();
}

// Port 80 is left out and another port is written, so 8080 adds ":8080" after the host.
// ContextPath is appended as it is and must bring its own leading slash.
AnsiString TOstraReports::ServerBaseUrl() const {
  AnsiString base = "http://" + HosAddress;
  if (Port != 80) base += ":" + IntToStr(Port);
  return base + ContextPath;
}

AnsiString TOstraReports::SubmitDataUrl() const { return ServerBaseUrl() + "/reportsubmitdata"; }

AnsiString TOstraReports::SnapshotUrl(const AnsiString& serviceName) const {
  return ServerBaseUrl() + "/" + serviceName;
}

// Unlike ServerBaseUrl, this writes the port even when it is 80. A PageType of 1 selects .asp, 2
// selects .aspx, and other values fall to .jsp.
AnsiString TOstraReports::ReportLinkUrl(const AnsiString& query) const {
  const char* ext = PageType == 1 ? ".asp?" : PageType == 2 ? ".aspx?" : ".jsp?";
  return "http://" + HosAddress + ":" + IntToStr(Port) + ContextPath + "/ostrareport/ReportEngine" + ext + query;
}

bool TOstraReports::RequestPackage(const AnsiString& url, std::string& reply, AnsiString& error) {
  return HttpPost(CommandUrl(url), "", reply, error);
}

bool TOstraReports::LoadPackage(std::string_view text) {
  if (TempFolder.empty()) {
    Fail("the package cannot be unpacked: no private temporary folder");
    return false;
  }
  AnsiString why;
  const bool unpacked = UnpackPackage(text, TempFolder, why);
  // A reason can be set although unpacking succeeded. It is then recorded and the load goes on;
  // the return value alone decides whether to stop.
  if (!why.empty()) Fail(why);
  if (!unpacked) return false;
  return LoadCommands();
}

// Parses the given text or, when it is empty, the commands file unpacked into TempFolder. False
// means the commands could not be read. True means they were read, but not that a report is ready:
// a server error or a failed merge also returns true, having been shown to the user already.
bool TOstraReports::LoadCommands(const AnsiString& text) {
  // The commands get a parser of their own and are merged into the project later, so text that
  // does not parse leaves the current project as it was.
  auto doc = std::make_unique<TOstraXMLParser2>();
  try {
    AnsiString xml = text;
    if (xml.empty()) {
      std::string bytes;
      if (!TakePackageFile(TempFolder, kReportCommandsEntry, "", bytes, true)) {
        Fail("the package holds no ReportCommands.xml");
        return false;
      }
      xml = bytes;
    }
    LoadCommandsDocument(*doc, xml);
  } catch (const std::exception& e) {
    Fail(AnsiString("the package's commands cannot be loaded: ") + e.what());
    return false;
  }
  const TPackageHeader header = ReadPackageHeader(*doc);
  // Has to be set before merging, since the hosts and data components created on the way build
  // their names and lookups from InstanceID.
  InstanceID = header.InstanceID;
  HosAddress = header.HosAddress;
  Port = header.Port;
  ContextPath = header.ContextPath;
  PageType = header.PageType;
  if (header.ServerError) {
    // Looks for the node itself, so a missing message is replaced by the fallback text while a
    // message that is present but empty stays empty.
    const AnsiString message = doc->FindNode("ErrorMessage", false) ? header.ErrorMessage : AnsiString(kNoReason);
    AnsiString text = kServerErrorText;
    text.append("\r\r").append(message).append("\r\r").append(kMaybe).append("\n\n");
    text.append(kMaybe1).append("\n").append(kMaybe2);
    ShowReportError(kServerFailed, text, "", true);
    return true;
  }
  try {
    // The order matters: merging reports creates the hosts, LoadAllDataSources needs the merged
    // source nodes, and the hosts' adapters need the client data sets that it builds.
    MergeDataSources(*doc);
    MergeReports(*doc);
    MergeParams(*doc);
    MergeFunctions(*doc);
    LoadAllDataSources();
    // Restricted to hosts with this package's id; hosts from earlier packages had their adapters
    // made when they were loaded.
    for (int i = 0; i < ReportList.Count(); ++i)
      if (auto* host = dynamic_cast<TOstraViewerReportImpl*>(ReportList.Find(i)); host && host->InstanceID == InstanceID)
        host->CreateReportDataSets(host->ReportXmlData);
    // Thrown so that an empty result is shown through the same handler as a real merge failure.
    if (ReportList.Count() == 0) throw Exception(kNoReports);
  } catch (const std::exception& e) {
    ShowReportError(kDataFailed, AnsiString(kError) + "\r\r" + e.what() + "\r\r", "", true);
    return true;
  }
  CopyProjectVersion(doc.get());
  return true;
}

// Acts on the call after the merge, because CreateReportHost looks up the report's node in the
// project. Type 0 brings a file with it, type 1 gets a host with no file, and other types get
// none.
void TOstraReports::LoadMergedReport(const TXmlReportInfo& info, bool&, bool before) {
  if (before) return;
  if (info.Type == 0) {
    const char* ext = info.AutoRunType == 2 ? ".lhp" : ".lrf";
    AnsiString path = TempFolder;
    bool doDelete = true;
    // The handler may redirect the read to another folder and clear doDelete to keep the package's
    // file. Reports loaded through a link do not ask it.
    if (!LinkLoading && OnResolvePath) OnResolvePath("VessaReports_ReportsPath", path, doDelete);
    std::string bytes;
    bool read = TakePackageFile(path, info.Name, ext, bytes, false);
    // Removal is aimed at TempFolder, not at path, so a file read from a redirected folder stays
    // where it is while the unpacked copy is cleaned up, even if the read failed.
    if (doDelete) {
      std::string ignored;
      TakePackageFile(TempFolder, info.Name, ext, ignored, true);
    }
    if (!read) return;  // no template: no host
    TMemoryStream stream{std::move(bytes)};
    CreateReportHost(&stream, info);
  } else if (info.Type == 1) {
    CreateReportHost(nullptr, info);
  }
}

TOstraViewerReportImpl* TOstraReports::CreateReportHost(TStream* stream, const TXmlReportInfo& info) {
  TOstraXMLNode2* node = FindReportNode(info.Name);
  if (!node) return nullptr;
  auto owned = std::make_unique<TOstraViewerReportImpl>(node, this);
  // ReportList takes ownership below, so this plain pointer is good just as long as the list
  // accepts and keeps the host; after a refused Add it must not be used.
  TOstraViewerReportImpl* host = owned.get();
  host->TabCaption = info.DisplayName;
  host->InstanceID = InstanceID;
  host->CanDelete = LinkLoading;
  host->ShowProgress = true;
  host->SetOstraPreview(Preview);
  if (!ReportList.Add(std::move(owned))) return nullptr;
  ReportHost = host;
  if (info.Type != 0 || !stream) return host;
  // AutoRunType 2 marks an already prepared report, the .lhp file chosen in LoadMergedReport;
  // otherwise the stream is a template. The host is in the list by now, so an exception here
  // leaves it there.
  if (info.AutoRunType == 2)
    host->LoadPreparedFromStream(*stream);
  else
    host->LoadReportFromStream(*stream);
  return host;
}

// When a package brings a type 3 source the project already has, the existing node is overwritten
// with the new record, so its statement follows the latest package.
void TOstraReports::RefreshMergedDataSource(const TXmlDataSourceRecord& rec, bool& exists, bool before) {
  if (before || !exists || rec.Type != 3) return;
  if (TOstraXMLNode2* node = FindDataSourceNode(rec.SourceName)) UpdateDataSourceNode(rec, *node);
}

void TOstraReports::LoadAllDataSources() {
  if (!XmlDataSourcesRoot) return;
  std::vector<TOstraXMLNode2*> nodes;
  // Works on a copy of the node pointers, as loading one source can load its parents or master too
  // and the loop must not depend on the live list staying unchanged.
  for (const auto& child : XmlDataSourcesRoot->Children) nodes.push_back(child.get());
  for (TOstraXMLNode2* node : nodes) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node, rec);
    LoadDataSource(rec);
  }
}

TComponent* TOstraReports::FindData(const AnsiString& name) const { return FindHiddenComponent(name, 3); }

// A data file in the package takes precedence. A type 3 source without one is computed from its
// parents, and another type without a file is left unloaded.
void TOstraReports::LoadDataSource(const TXmlDataSourceRecord& rec) {
  AnsiString path = TempFolder;
  bool doDelete = true;
  if (!LinkLoading && OnResolvePath) OnResolvePath("VessaReports_DataSourcesPath", path, doDelete);
  std::string bytes;
  const bool read = TakePackageFile(path, rec.SourceName, ".xml", bytes, false);
  if (doDelete) {
    std::string ignored;
    TakePackageFile(TempFolder, rec.SourceName, ".xml", ignored, true);
  }
  if (read) {
    TMemoryStream stream{std::move(bytes)};
    CreatePacketDataSource(rec, stream);
  } else if (rec.Type == 3) {
    CreateDerivedDataSource(rec);
  }
}

// Builds the chain for a source whose rows came with the package: the raw data set holds them, the
// client data set reads it through its provider, and the adapter serves the client to reports. The
// query over raw stays idle until ApplyWhere needs it.
void TOstraReports::CreatePacketDataSource(const TXmlDataSourceRecord& rec, TStream& stream) {
  // With SourceInstanceName "Orders" and id "7" the key is "Orders7". Each component adds its own
  // prefix to it, and finding the raw one means the source is already loaded.
  const AnsiString key = rec.SourceInstanceName + InstanceID;
  if (FindHiddenComponent(key, 0)) return;
  auto* raw = new TOstraXmlDataSet(CustomerData);
  raw->SetName(LowerCase(kHiddenRealPrefix + key));
  auto* query = new TOstraViewXQuery(CustomerData);
  query->SetName(kHiddenXQueryPrefix + key);
  query->Engine = this;
  // Registered under the plain name, without the id, because that is the name the SELECT below
  // uses.
  query->AddDataSet(raw, rec.SourceInstanceName);
  query->SQL = "Select * From " + rec.SourceInstanceName;
  query->BaseSQL = query->SQL;
  auto* client = new TOstraClientDataSet(CustomerData);
  client->SetDataSetName(key);
  client->Provider()->DataSet = raw;
  auto* adapter = new TvrDBDataSet(CustomerData);
  adapter->SetName(LowerCase(kHiddenAdapterPrefix + key));
  adapter->SetDataSet(client);
  adapter->CloseDataSource = false;
  stream.SetPosition(0);
  if (!raw->TryLoadFromStream(stream))
    throw Exception(AnsiString(kDataError) + "\n\n" + kCheckSql + "\n" + kEmptyField + "\n" + kReturnInValue + "\n");
  // The link is made before the client opens, so its first open already works with the master's
  // current row.
  LinkMasterDataSource(rec);
  client->Open();
}

// Builds a type 3 source, whose raw data set is itself a query over other sources. Returns the
// existing client data set when there is one, and null when the source cannot be built.
TDataSet* TOstraReports::CreateDerivedDataSource(const TXmlDataSourceRecord& rec) {
  const AnsiString key = rec.SourceInstanceName + InstanceID;
  if (auto* existing = dynamic_cast<TDataSet*>(FindData(key))) return existing;
  if (FindHiddenComponent(key, 0) || rec.Type != 3) return nullptr;
  // The parents are gathered before any component is created, so a missing parent ends the method
  // without leaving a partial chain under CustomerData.
  std::vector<std::pair<AnsiString, TDataSet*>> parents;
  for (const auto& parent : SplitList(rec.ParentSourceName, ',')) {
    if (parent.empty()) continue;
    auto* ds = dynamic_cast<TDataSet*>(FindData(parent + InstanceID));
    // The parent may come later in the project than this source. It is loaded on demand here, and
    // LoadAllDataSources finds it in place when it gets there.
    if (!ds && FindDataSourceNode(parent)) {
      TXmlDataSourceRecord prec;
      ReadDataSourceByName(parent, prec);
      LoadDataSource(prec);
      ds = dynamic_cast<TDataSet*>(FindData(parent + InstanceID));
    }
    if (!ds) {
      ShowReportError("DataSource",
                      "Can not find DataSource:" + parent + ",you must include this datasource in report.", "", true);
      return nullptr;
    }
    parents.emplace_back(parent, ds);
  }
  auto* raw = new TOstraViewXQuery(CustomerData);
  raw->SetName(kHiddenRealPrefix + key);
  raw->Engine = this;
  raw->SourceName = rec.SourceInstanceName;
  // The record's SourceDesc carries the statement in encoded form; BaseSQL is then copied from the
  // decoded text as the fallback for OpenCursor.
  raw->SetEncodedSql(rec.SourceDesc);
  raw->BaseSQL = raw->SQL;
  auto* query = new TOstraViewXQuery(CustomerData);
  query->SetName(kHiddenXQueryPrefix + key);
  query->Engine = this;
  query->SourceName = rec.SourceInstanceName;
  query->AddDataSet(raw, rec.SourceInstanceName);
  query->SQL = "Select * From " + rec.SourceInstanceName;
  query->BaseSQL = query->SQL;
  // Each parent is registered under the name from ParentSourceName, which is how the statement
  // refers to its tables.
  for (const auto& [name, ds] : parents) raw->AddDataSet(ds, name);
  auto* client = new TOstraClientDataSet(CustomerData);
  client->SetDataSetName(key);
  client->Provider()->DataSet = raw;
  auto* adapter = new TvrDBDataSet(CustomerData);
  adapter->SetName(LowerCase(kHiddenAdapterPrefix + key));
  adapter->SetDataSet(client);
  adapter->CloseDataSource = false;
  LinkMasterDataSource(rec);
  client->Open();
  return client;
}

// Ties a detail source to its master so that it shows the rows of the master's current record.
// Without a named, known master the source simply stays independent.
void TOstraReports::LinkMasterDataSource(const TXmlDataSourceRecord& rec) {
  auto* detail = dynamic_cast<TOstraClientDataSet*>(FindData(rec.SourceName + InstanceID));
  if (!detail) return;
  const AnsiString& masterName = rec.MastSource.MastSourceName;
  if (masterName.empty() || !FindDataSourceNode(masterName)) return;
  TXmlDataSourceRecord master;
  ReadDataSourceByName(masterName, master);
  auto* source = dynamic_cast<TDataSource*>(FindHiddenComponent(master.SourceName + InstanceID, 1));
  // The master may not have been loaded yet, so it is loaded and looked up a second time before
  // giving up.
  if (!source && !master.SourceName.empty()) {
    LoadDataSource(master);
    source = dynamic_cast<TDataSource*>(FindHiddenComponent(master.SourceName + InstanceID, 1));
  }
  if (!source) return;
  detail->SetMasterSource(source);
  TIndexDef def;
  def.Name = rec.SourceName + "_IndexDef";
  ParseDetailIndex(rec.MastSource.DetailIndexName, def.Fields, def.DescFields);
  // The definition must be in the list before SetIndexName selects it by name. The master's
  // fields, set last, are matched against this index.
  detail->IndexDefs().push_back(def);
  detail->SetIndexName(def.Name);
  detail->SetMasterFields(rec.MastSource.MastIndexName);
}

// Converts each project value to the type its parameter declares. Text that does not convert gets
// a default: "abc" becomes 0 for a number and today's date for a date. Types not listed keep the
// value they had.
void TOstraReports::EditParamValues(TParameters& params, const AnsiString&) {
  for (int i = 0; i < params.Count(); ++i) {
    TParameter& p = params.Items(i);
    const AnsiString text = GetParamValue(p.Name).AsString();
    switch (p.DataType) {
      case ftString: case ftWideString: case ftFixedChar: case ftMemo:
        p.Value = Variant(text);
        break;
      case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
        p.Value = Variant(static_cast<int32_t>(StrToIntDef(text, 0)));
        break;
      case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        p.Value = Variant(NumberOr0(text));
        break;
      case ftDate: case ftDateTime: {
        TDateTime d;
        p.Value = Variant::FromDateTime(TryStrToDate(text, d) ? d : Date());
        break;
      }
      default:
        break;
    }
  }
}

// Filters or sorts one source of the current report and reopens what depends on it. False means
// the source is unknown to the project; if its components are not loaded, nothing changes and the
// result is still true.
bool TOstraReports::ApplyWhere(const AnsiString& dataSetRef, const AnsiString& where, const AnsiString& sort) {
  const size_t dot = dataSetRef.find('.');
  // Takes what follows the first dot, so "CustomerData.Orders" gives "Orders", cut to 255
  // characters. A reference without a dot gives an empty name.
  const AnsiString name = (dot == AnsiString::npos ? AnsiString() : dataSetRef.substr(dot + 1)).substr(0, 255);
  const AnsiString id = CurrentInstanceID();
  if (!FindDataSourceNode(name)) {
    AnsiString title;
    if (auto* host = dynamic_cast<TComponent*>(ReportHost)) title = host->Name();
    ShowReportError(kSourceError, AnsiString(kNoSource) + name, title, false);
    return false;
  }
  TXmlDataSourceRecord rec;
  ReadDataSourceByName(name, rec);
  auto* client = dynamic_cast<TOstraClientDataSet*>(FindData(rec.SourceName + id));
  auto* query = dynamic_cast<TOstraViewXQuery*>(FindHiddenComponent(rec.SourceName + id, 2));
  auto* raw = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceName + id, 0));
  if (client && query && raw) {
    // The query is closed and the client's rows are released before the provider changes its
    // source, so no rows from the old one remain.
    query->Close();
    client->ReleaseData();
    // With neither filter nor sort the client reads the raw data directly; otherwise it reads the
    // query. The cast gives both branches of the conditional the same type.
    client->Provider()->DataSet = where.empty() && sort.empty() ? raw : static_cast<TDataSet*>(query);
    // Built from BaseSQL each time, so a new filter replaces the previous one instead of adding to
    // it: "Select * From Orders" plus "Where Qty > 5" gives the full statement.
    query->SQL = query->BaseSQL + " " + where + "  " + sort;
    // Allows the fallback to BaseSQL for this one open. It is switched off on both ways out, so
    // that later opens report their failure to the caller again.
    query->ReopenOnError = true;
    try {
      query->Open();
    } catch (...) {
      query->ReopenOnError = false;
      throw;
    }
    query->ReopenOnError = false;
    client->Open();
    RefreshDependents(rec.SourceInstanceName);
  }
  return true;
}

// Reopens the sources that have this one as master or list it among their parents. One pass covers
// these direct dependents; it does not go on to theirs.
void TOstraReports::RefreshDependents(const AnsiString& sourceName) {
  if (!XmlDataSourcesRoot) return;
  for (const auto& child : XmlDataSourcesRoot->Children) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(child.get(), rec);
    if (SameText(rec.MastSource.MastSourceName, sourceName) || ListHolds(rec.ParentSourceName, sourceName))
      ReopenDataSource(rec);
  }
}

// Closing and opening the raw data set makes a derived source run its statement again over the
// changed parent rows.
void TOstraReports::ReopenDataSource(const TXmlDataSourceRecord& rec) {
  if (auto* raw = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceName + CurrentInstanceID(), 0))) {
    raw->Close();
    raw->Open();
  }
}

// Lets a report refer to "CustomerData" and a plain source name. Null means the name is not ours;
// otherwise subName is rewritten in place to the instance's own component, so "Orders" becomes
// "Orders7" for id "7".
TComponent* TOstraReports::FindComponentHook(const AnsiString& name, AnsiString& subName) {
  if (!CustomerData || UpperCase(name) != UpperCase(CustomerData->Name())) return nullptr;
  if (!subName.empty()) {
    const AnsiString prefix = kHiddenAdapterPrefix;
    // The prefix is recognised in either case, removed for the project lookup and put back
    // afterwards. An unknown source leaves subName as it came.
    const bool prefixed = subName.size() >= prefix.size() && SameText(subName.substr(0, prefix.size()), prefix);
    const AnsiString source = prefixed ? subName.substr(prefix.size()) : subName;
    if (FindDataSourceNode(source)) {
      TXmlDataSourceRecord rec;
      ReadDataSourceByName(source, rec);
      subName = (prefixed ? prefix : AnsiString()) + rec.SourceInstanceName + ReportList.InstanceIDAt(CurrentIndex);
    }
  }
  return CustomerData;
}

}  // namespace vr

// ---- showing reports, links, URL mode, submission ----

namespace vr {

int TOstraViewerReportImpl::PageCount() const { return 0; }

bool TOstraViewerReportImpl::HasSubmitData() { return false; }

void TOstraViewerReportImpl::BeforeExportPrepared(const AnsiString& reportName, bool& canExport,
                                                  AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                                                  AnsiString& optionString) {
  TOstraReportImplBase::BeforeExportPrepared(reportName, canExport, exportFileName, exportIndex, showDialog,
                                             optionString);
  // Read after the base call, which may change exportIndex. An index of -1 cancels the export, and
  // this result replaces whatever the base class put in canExport.
  canExport = exportIndex != -1;
}

void TOstraViewerReportImpl::AfterExportPrepared(const AnsiString&, bool) {}

bool TOstraViewerReportImpl::ExportToFile(const AnsiString&, bool, const AnsiString&) { return false; }

bool TOstraViewerReportImpl::CheckSnapshot(const AnsiString&, AnsiString&, const AnsiString&) { return false; }

void TOstraViewerReportImpl::SaveSnapshot(const AnsiString&, const AnsiString&, const AnsiString&) {}

// The choice decides which instance id CurrentInstanceID returns, and with it which copy of a
// source ApplyWhere and ReopenDataSource work on.
void TOstraReports::SelectReport(int index) { CurrentIndex = index; }

void TOstraReports::FollowLink(const TOstraReportLink&) {}

void TOstraReports::ShowLoadProgress(int) {}

AnsiString TOstraReports::FetchLinkPackage(const AnsiString&) { return AnsiString(); }

void TOstraReports::RunLinkRequest(TfProgressForm&) {}

AnsiString TOstraReports::LoadFromServerUrl() { return AnsiString(); }

AnsiString TOstraReports::FetchUrlPackage(const AnsiString&) { return AnsiString(); }

void TOstraReports::RunUrlRequest(TfProgressForm&) {}

void TOstraReports::SubmitData() {}

AnsiString TOstraReports::WebLinkUrl(const TOstraReportLink&) { return AnsiString(); }

AnsiString TOstraReports::ReportLinkQuery(const TOstraReportLink&) const { return AnsiString(); }

void TOstraReports::BindHostEvents(TOstraReportImplBase&) {}

}  // namespace vr
