// The viewer's report engine. See TViewerReports.h.
#include "viewer/TViewerReports.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/Ostra_ConstUnit.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrTextExport.h"
#include "platform/data/TParameters.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"
#include "hosts/TLocalReportManager.h"
#include "hosts/TOstraReportBase.h"
#include "viewer/TViewerPage.h"
#include "hosts/TvrRtfAdvExport.h"
#include "viewer/TVessaSubmitXml.h"
#include "viewer/TVessaViewerGlobals.h"

namespace vr {

namespace {

// String-table texts of the errors the engine reports.
constexpr int kTextNoReason = 2073;       // 无法获取错误原因！
constexpr int kTextServerFailed = 2074;   // 服务器处理出错
constexpr int kTextServerError = 2075;    // 服务器错误信息：
constexpr int kTextMaybe = 2076;          // 若无法判断原因，可能是原因有：...
constexpr int kTextNoReports = 2077;      // 没有可以处理的报表，报表个数为0！
constexpr int kTextDataFailed = 2078;     // 数据处理出错
constexpr int kTextDataError = 2082;      // 数据导入错误！...
constexpr int kTextNoSource = 2083;       // 无法查找到数据源
constexpr int kTextErrorLabel = 2215;          // 错误：
constexpr int kTextSourceError = 2218;    // 数据源错误

// Text 2082 with what went wrong after its first line ("数据导入错误！"), and,
// with advice, the rest of the text (what to check) after that.
AnsiString DataImportError(const AnsiString& what, bool advice) {
  const AnsiString text = LoadLocaleStr(kTextDataError);
  const size_t lineEnd = text.find('\n');
  AnsiString out = text.substr(0, lineEnd) + "\n" + what;
  if (advice && lineEnd != AnsiString::npos) out += "\n" + text.substr(lineEnd);
  return out;
}

std::vector<AnsiString> SplitList(const AnsiString& text, char sep) {
  std::vector<AnsiString> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == AnsiString::npos ? AnsiString::npos : at - from));
    if (at == AnsiString::npos) break;
    from = at + 1;
  }
  return parts;
}

bool ListHolds(const AnsiString& list, const AnsiString& name) {
  for (const auto& part : SplitList(list, ','))
    if (SameText(part, name)) return true;
  return false;
}

}  // namespace


// ---- the engine ----

TViewerReports::TViewerReports(TComponent* owner) : TOstraReports(owner) {
  StartViewerEngineUnit();
  OwnedData_ = std::make_unique<TComponent>(nullptr);
  OwnedData_->SetName("CustomerData");
  CustomerData = OwnedData_.get();
  // The hosts take the package's data sets themselves and export through
  // this engine, which sends exports to the server.
  HostBehaviour.HostsBindDataSets = true;
  HostBehaviour.ExportHook = this;
  // A host shows its build's progress, previews in the control's panel and
  // follows its links through this engine; a report link's host may close.
  HostBehaviour.ShowProgress = true;
  HostBehaviour.OnHostMade = [this](TOstraViewerReportImpl& host) {
    host.CanDelete = LinkLoading;
    host.SetOstraPreview(Preview);
    BindHostEvents(host);
  };
  PackageReader = &package_;
  ServerCommand.ProgressForm = ProgressForm;
  OnMergeReport = [this](const TXmlReportInfo& info, bool& exists, bool before) {
    LoadMergedReport(info, exists, before);
  };
  TempFolder = GetPackageTempFolder();
  StartPackageEngine();
}

TViewerReports::~TViewerReports() {
  HostBehaviour.ExportHook = nullptr;
  HostBehaviour.OnHostMade = nullptr;
  PackageReader = nullptr;
  // The preview gives the pages it shows back to their report and shows
  // none, before the reports go.
  if (Preview) {
    Preview->GiveBack();
    Preview->ClearPages();
  }
  if (TOstraProFunctionLibrary* library = TOstraProFunctionLibrary::Instance(); library && library->Project == this)
    library->Project = nullptr;
  RemoveComponentHook();
  ReportList.Clear();
  OnMergeReport = nullptr;
  OnMergeDataSource = nullptr;
  ReportHost = nullptr;
  FreeDataComponents();
  CustomerData = nullptr;
  OwnedData_.reset();
}

void TViewerReports::FreeDataComponents() {
  // Engine data sets first, then the queries let go of their sources, then
  // each client data set frees its own provider and data source.
  std::vector<TvrDBDataSet*> adapters;
  std::vector<TOstraClientDataSet*> clients;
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
  CustomerData->DestroyComponents();
}

AnsiString TViewerReports::CurrentInstanceID() const {
  if (CurrentIndex >= 0 && CurrentIndex < ReportList.Count()) return ReportList.InstanceIDAt(CurrentIndex);
  return InstanceID;
}

void TViewerReports::Fail(const AnsiString& why) {
  LastFailure = why;
  std::fprintf(stderr, "vessa viewer: %s\n", Cp936ToUtf8Lossy(why).c_str());
}

void TViewerReports::ClearAll() { ResetProject(); }

AnsiString TViewerReports::ServerBaseUrl() const {
  // A host given with its scheme ("http:" or "https:") is taken as it is.
  AnsiString base = (StartsWithText("http:", HosAddress) || StartsWithText("https:", HosAddress) ? "" : "http://") +
                    HosAddress;
  if (Port != 80) base += ":" + IntToStr(Port);
  return base + ContextPath;
}

AnsiString TViewerReports::SubmitDataUrl() const { return ServerBaseUrl() + "/reportsubmitdata"; }

AnsiString TViewerReports::SnapshotUrl(const AnsiString& serviceName) const {
  return ServerBaseUrl() + "/" + serviceName;
}

AnsiString TViewerReports::ReportLinkUrl(const AnsiString& query) const {
  const char* ext = PageType == kAspPages ? ".asp?" : PageType == kAspNetPages ? ".aspx?" : ".jsp?";
  const bool scheme = StartsWithText("http:", HosAddress) || StartsWithText("https:", HosAddress);
  return (scheme ? "" : "http://") + HosAddress + ":" + IntToStr(Port) + ContextPath + "/ostrareport/ReportEngine" +
         ext + query;
}

bool TViewerReports::RequestPackage(const AnsiString& url, std::string& reply, AnsiString& error) {
  return HttpPost(CommandUrl(url), "", reply, error);
}

// The template of the folder a package is unpacked into, below TempFolder.
static constexpr const char* kPackageWorkFolder = "package-XXXXXX";

bool TViewerReports::LoadPackage(std::string_view text) {
  if (TempFolder.empty()) {
    Fail("the package cannot be unpacked: no private temporary folder");
    return false;
  }
  // A folder of this load's own, removed with what is left in it once the
  // package is loaded.
  std::string folder = DiskPathForCreate(TempFolder) + kPackageWorkFolder;
  if (!::mkdtemp(folder.data())) {
    Fail("the package cannot be unpacked: no folder of its own in " + TempFolder);
    return false;
  }
  struct TRemoveFolder {
    TViewerReports& engine;
    std::string disk;
    ~TRemoveFolder() {
      std::error_code ec;
      std::filesystem::remove_all(disk, ec);
      engine.PackageFolder_.clear();
    }
  } remove{*this, folder};
  PackageFolder_ = FromDiskPath(folder) + "/";
  AnsiString why;
  const bool unpacked = UnpackPackage(text, PackageFolder_, why);
  while (!why.empty() && (why.back() == ' ' || why.back() == ';')) why.pop_back();
  if (!why.empty()) Fail(why);
  if (!unpacked) return false;
  return LoadCommands();
}

bool TViewerReports::LoadCommands(const AnsiString& text) {
  auto doc = std::make_unique<TOstraXMLParser2>();
  try {
    AnsiString xml = text;
    if (xml.empty()) {
      std::string bytes;
      if (!TakePackageFile(PackageFolder(), kReportCommandsEntry, "", bytes, true)) {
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
  InstanceID = header.InstanceID;
  HosAddress = header.HosAddress;
  Port = header.Port;
  ContextPath = header.ContextPath;
  PageType = header.PageType;
  if (header.ServerError) {
    const AnsiString message = doc->FindNode("ErrorMessage", false) ? header.ErrorMessage : LoadLocaleStr(kTextNoReason);
    AnsiString text = LoadLocaleStr(kTextServerError);
    text.append("\r\r").append(message).append("\r\r").append(LoadLocaleStr(kTextMaybe));
    ShowReportError(LoadLocaleStr(kTextServerFailed), text, "", true);
    return true;
  }
  try {
    MergeDataSources(*doc);
    MergeReports(*doc);
    MergeParams(*doc);
    MergeFunctions(*doc);
    try {
      LoadAllDataSources();
    } catch (const std::exception& e) {
      ShowReportError(LoadLocaleStr(kTextDataFailed), LoadLocaleStr(kTextErrorLabel) + "\r\r" + e.what() + "\r\r", "",
                      true);
      // The package's data did not load: said on the error stream too, and
      // the load counts as failed.
      AnsiString line = e.what();
      for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
      Fail(Trim(line));
      return false;
    }
    for (int i = 0; i < ReportList.Count(); ++i)
      if (auto* host = dynamic_cast<TOstraViewerReportImpl*>(ReportList.Find(i)); host && host->InstanceID == InstanceID)
        host->CreateReportDataSets(host->ReportXmlData);
    if (ReportList.Count() == 0) throw Exception(LoadLocaleStr(kTextNoReports));
  } catch (const std::exception& e) {
    ShowReportError(LoadLocaleStr(kTextDataFailed), LoadLocaleStr(kTextErrorLabel) + "\r\r" + e.what() + "\r\r", "", true);
    return true;
  }
  CopyProjectVersion(doc.get());
  return true;
}

void TViewerReports::LoadMergedReport(const TXmlReportInfo& info, bool&, bool before) {
  if (before) return;
  if (info.Type == kDesignedReport) {
    std::string bytes;
    const bool read = PackageReader->TakeReportFile(info, bytes);
    if (!read) return;  // no template: no host
    TMemoryStream stream{std::move(bytes)};
    CreateReportHost(&stream, info);
  } else if (info.Type == kAutomaticReport) {
    CreateReportHost(nullptr, info);
  }
}

TComponent* TViewerReports::FindData(const AnsiString& name) const {
  return FindHiddenComponent(name, hkClientDataSet);
}

bool TViewerReports::TFolderPackage::TakeReportFile(const TXmlReportInfo& info, std::string& bytes) {
  const char* ext = info.AutoRunType == kAutoRunPrepared ? ".lhp" : ".lrf";
  AnsiString path = Engine.PackageFolder();
  bool doDelete = true;
  if (!Engine.LinkLoading && Engine.OnResolvePath) Engine.OnResolvePath("VessaReports_ReportsPath", path, doDelete);
  const bool read = TakePackageFile(path, info.Name, ext, bytes, false);
  if (doDelete) RemovePackageFile(Engine.PackageFolder(), info.Name, ext);
  return read;
}

bool TViewerReports::TFolderPackage::TakeDataPacket(const TXmlDataSourceRecord& rec, std::string& bytes,
                                                   uint64_t&) {
  AnsiString path = Engine.PackageFolder();
  bool doDelete = true;
  if (!Engine.LinkLoading && Engine.OnResolvePath) Engine.OnResolvePath("VessaReports_DataSourcesPath", path, doDelete);
  // A packet beyond the budget is refused before it is read into memory.
  struct stat st {};
  if (IsPlainFileName(rec.SourceName + ".xml") && ::lstat((path + rec.SourceName + ".xml").c_str(), &st) == 0 &&
      S_ISREG(st.st_mode)) {
    try {
      CheckDataPacketSize(static_cast<uint64_t>(st.st_size));
    } catch (const std::exception& e) {
      throw Exception(DataImportError(rec.SourceName + ".xml: " + e.what(), false));
    }
  }
  const bool read = TakePackageFile(path, rec.SourceName, ".xml", bytes, false);
  if (doDelete) RemovePackageFile(Engine.PackageFolder(), rec.SourceName, ".xml");
  return read;
}

AnsiString TViewerReports::TFolderPackage::PacketLoadError(const TXmlDataSourceRecord& rec, const AnsiString& why) {
  return DataImportError(rec.SourceName + ".xml: " + why, true);
}

bool TViewerReports::ApplyWhere(const AnsiString& dataSetRef, const AnsiString& where, const AnsiString& sort) {
  const size_t dot = dataSetRef.find('.');
  const AnsiString name = (dot == AnsiString::npos ? AnsiString() : dataSetRef.substr(dot + 1)).substr(0, 255);
  const AnsiString id = CurrentInstanceID();
  if (!FindDataSourceNode(name)) {
    AnsiString title;
    if (auto* host = dynamic_cast<TComponent*>(ReportHost)) title = host->Name();
    ShowReportError(LoadLocaleStr(kTextSourceError), LoadLocaleStr(kTextNoSource) + name, title, false);
    return false;
  }
  TXmlDataSourceRecord rec;
  ReadDataSourceByName(name, rec);
  auto* client = dynamic_cast<TOstraClientDataSet*>(FindData(rec.SourceName + id));
  auto* query = dynamic_cast<TOstraViewXQuery*>(FindHiddenComponent(rec.SourceName + id, hkXQuery));
  auto* raw = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceName + id, hkRawDataSet));
  if (client && query && raw) {
    query->Close();
    client->ReleaseData();
    client->Provider()->DataSet = where.empty() && sort.empty() ? raw : static_cast<TDataSet*>(query);
    query->SQL = query->BaseSQL + " " + where + "  " + sort;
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

void TViewerReports::RefreshDependents(const AnsiString& sourceName) {
  if (!XmlDataSourcesRoot) return;
  for (const auto& child : XmlDataSourcesRoot->Children) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(child.get(), rec);
    if (SameText(rec.MastSource.MastSourceName, sourceName) || ListHolds(rec.ParentSourceName, sourceName))
      ReopenDataSource(rec);
  }
}

void TViewerReports::ReopenDataSource(const TXmlDataSourceRecord& rec) {
  if (auto* raw = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceName + CurrentInstanceID(), hkRawDataSet))) {
    raw->Close();
    raw->Open();
  }
}

}  // namespace vr

// ---- showing reports, links, URL mode, submission ----

namespace vr {

namespace {

constexpr int kSelectedReportText = 1994;
constexpr int kLinkConnectText = 2070;
constexpr int kLinkReportText = 2071;
constexpr int kLoadingText = 2072;
constexpr int kConnectServerText = 2081;
constexpr int kLinkFailedCaption = 2086;  // 连接服务器错误

constexpr const char* kSubmitCommand = "VessaReports_SubmitData";
constexpr const char* kCheckSnapshotCommand = "CheckViewerSnapshot";
constexpr const char* kSaveSnapshotCommand = "SaveViewerSnapshot";
// The exports to the server, one folder per viewer process below it.
constexpr const char* kExportFolder = "Export/";
constexpr const char* kServerPrefix = "Server_";

// Whether an address names its scheme: "http:" or "https:" in any letter case.
bool HasWebScheme(const AnsiString& address) {
  return StartsWithText("http:", address) || StartsWithText("https:", address);
}

// A text object's submit record on a prepared page: the key its row
// evaluated to, the field it writes, and the text the user left in it.
TVessaSubmitItem SubmitItemOf(const TvrMemoView& memo) {
  TVessaSubmitItem item;
  item.Enabled = memo.SubmitInfo.Enabled != 0;
  item.KeyValue = memo.SubmitInfo.ValueKey;
  item.FieldName = memo.SubmitInfo.ValueName;
  for (int i = 0; i < memo.Memo.Count(); ++i) {
    if (i > 0) item.FieldValue += "\r\n";
    item.FieldValue += memo.Memo[i];
  }
  return item;
}

bool ParamIsTrue(TViewerReports& engine, const char* name) {
  try {
    return XMLTextIsTrue(engine.GetParamValue(name).AsString());
  } catch (const std::exception&) {
    return false;
  }
}

AnsiString ParamText(TViewerReports& engine, const char* name) {
  try {
    return engine.GetParamValue(name).AsString();
  } catch (const std::exception&) {
    return AnsiString();
  }
}

AnsiString NameWithoutExt(const AnsiString& path) { return ChangeFileExt(ExtractFileName(path), ""); }

AnsiString TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
  return text;
}

// The extension the server is told for an export: ".mht" when an HTML or
// JPEG export is turned into a web archive.
AnsiString SentExtension(const AnsiString& ext, bool htmlToMht, bool jpgToMht) {
  const bool isHtml = SameText(ext, ".html") || SameText(ext, ".htm");
  const bool isJpg = SameText(ext, ".jpg");
  return (isHtml && htmlToMht) || (isJpg && jpgToMht) ? AnsiString(".mht") : ext;
}

// Every file below folder, recursively, with its path relative to folder
// ('/' between parts). Links are neither followed nor stored, so nothing
// outside the folder enters the archive.
void CollectExportFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(st)) {
      it.disable_recursion_pending();
      continue;
    }
    if (fs::is_regular_file(st)) files.push_back(fs::relative(it->path(), folder, ec));
  }
  std::sort(files.begin(), files.end());
}

// The export folders below `exports` of viewer processes that have ended
// (one that stopped mid-export leaves its folder behind): removed. A
// process that may still run keeps its folder.
void RemoveFoldersOfEndedViewers(const AnsiString& exports) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(DiskPath(exports), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t owner = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code removing;
    fs::remove_all(it->path(), removing);  // a link itself, never what it leads to
  }
}

}  // namespace

// ---- the host: pages, submission, export ----

void TViewerReports::CollectSubmitData(TOstraViewerReportImpl& host, TVessaSubmitXml& xml,
                                       const std::function<void()>& step) {
  TvrEMFPages* pages = host.ShownPages();
  if (!pages) return;
  for (int i = 0; i < pages->Count(); ++i) {
    TvrEMFPage& entry = pages->Pages(i);
    const bool wasBuilt = entry.Page != nullptr;
    pages->BuildPage(i);
    if (!entry.Page) continue;
    for (const auto& view : entry.Page->Objects) {
      if (auto* memo = dynamic_cast<const TvrMemoView*>(view.get())) xml.Add(SubmitItemOf(*memo));
      if (step) step();
    }
    if (!wasBuilt) entry.Page.reset();
  }
}

void TViewerReports::BeforeExportPrepared(TOstraViewerReportImpl& host, const AnsiString& reportName,
                                          bool& canExport, AnsiString& exportFileName, int& exportIndex,
                                          bool& showDialog, AnsiString& optionString) {
  const bool toServer = ParamIsTrue(*this, "Report_Control_ExportToServer");
  const AnsiString projectName = ParamText(*this, "Report_Control_ProjectName");
  if (toServer) exportFileName = kServerPrefix + projectName + "_" + reportName + "_" + TimeStamp();
  host.BaseBeforeExportPrepared(reportName, canExport, exportFileName, exportIndex, showDialog, optionString);
  canExport = exportIndex != -1;
  if (!toServer || !canExport) return;

  const bool htmlToMht = ParamIsTrue(*this, "Report_Control_ExportHtmlToMHT");
  const bool jpgToMht = ParamIsTrue(*this, "Report_Control_ExportJPGToMHT");
  const AnsiString ext = ExtractFileExt(exportFileName);
  const bool isHtml = SameText(ext, ".html") || SameText(ext, ".htm");
  const bool isJpg = SameText(ext, ".jpg");
  AnsiString base = NameWithoutExt(exportFileName);
  canExport = CheckSnapshot(projectName, base, SentExtension(ext, htmlToMht, jpgToMht));
  if (!canExport) return;
  // The export goes to this process's folder in the private temporary
  // folder, emptied first, so that the snapshot holds this export only.
  const AnsiString folder = ExportFolder();
  if (folder.empty() || !IsPlainFileName(base) || !ForceDirectories(folder) || !DeleteFolderContents(folder) ||
      !ForceDirectories(folder + base + "/")) {
    canExport = false;
    return;
  }
  RemoveFoldersOfEndedViewers(IncludeTrailingPathDelimiter(TempFolder) + kExportFolder);
  showDialog = false;
  exportFileName = folder + base + "/" + base + ext;
  if (isHtml) {
    optionString = "Html_Navigator=False;Html_PicsSame=True;Html_PageBreaks=False;Html_Multipage=False";
    if (htmlToMht) optionString += ";Html_Mhtpage=True";
  } else if (isJpg) {
    optionString = jpgToMht ? "Img_Mhtpage=True" : "";
  }
}

bool TViewerReports::CheckSnapshot(const AnsiString& projectName, AnsiString& base, const AnsiString& ext) {
  for (;;) {
    // The name becomes the server's file name: a plain one only.
    if (!IsPlainFileName(base + ext)) return false;
    TVessaServerCommand command;
    command.ProgressForm = ProgressForm;
    command.Command.NewCommand();
    command.Clear();
    command.Command.SetCommand(kCheckSnapshotCommand);
    command.Command.SetParam("UserName", ParamText(*this, "Report_Control_HingeUserName"));
    command.Command.SetParam("SessionID", ParamText(*this, "Report_Control_SessionID"));
    command.Command.SetParam("ProjectName", NameWithoutExt(projectName));
    command.Command.SetParam("ReportName", base + ext);
    if (PageType != kJspPages) return false;
    command.Execute(SnapshotUrl(ParamText(*this, "Report_Control_ExportServicesName")));
    if (command.Command.GetCommandResult()) return true;
    if (command.Command.GetParam("NeedReLogin").AsBoolean()) return false;
    const Variant because = command.Command.GetParam("Because");
    if (because.IsEmpty() || because.AsInteger() != 1) return false;
    const int answer = OnAskNewName ? OnAskNewName(base) : 0;
    if (answer == 1) return true;
    if (answer != 2) return false;
  }
}

void TViewerReports::AfterExportPrepared(TOstraViewerReportImpl&, const AnsiString& exportFileName, bool success) {
  if (!success || !ParamIsTrue(*this, "Report_Control_ExportToServer")) return;
  // Saved under the name that was checked: an HTML or JPEG export turned
  // into a web archive goes to the server as ".mht".
  const AnsiString ext = SentExtension(ExtractFileExt(exportFileName),
                                       ParamIsTrue(*this, "Report_Control_ExportHtmlToMHT"),
                                       ParamIsTrue(*this, "Report_Control_ExportJPGToMHT"));
  SaveSnapshot(ParamText(*this, "Report_Control_ProjectName"), NameWithoutExt(exportFileName), ext);
}

void TViewerReports::SaveSnapshot(const AnsiString& projectName, const AnsiString& base, const AnsiString& ext) {
  if (!IsPlainFileName(base) || !IsPlainFileName(base + ext)) return;
  TVessaServerCommand command;
  command.ProgressForm = ProgressForm;
  command.Command.NewCommand();
  command.Clear();
  command.Command.SetCommand(kSaveSnapshotCommand);
  command.Command.SetParam("UserName", ParamText(*this, "Report_Control_HingeUserName"));
  command.Command.SetParam("SessionID", ParamText(*this, "Report_Control_SessionID"));
  command.Command.SetParam("ProjectName", projectName);
  command.Command.SetParam("ReportName", base + ext);
  const AnsiString folder = ExportFolder();
  if (!folder.empty()) {
    try {
      namespace fs = std::filesystem;
      const fs::path root = DiskPath(folder + base);
      std::vector<fs::path> files;
      CollectExportFiles(root, files);
      TZipWriter zip;
      for (const fs::path& file : files)
        zip.Add(FromDiskPath(file.generic_string()), ReadFileBytes(FromDiskPath((root / file).string())));
      const AnsiString archive = folder + base + ".zip";
      WriteFileBytes(archive, zip.Bytes());
      command.AddDataBlock("ExportData", archive, true);
      DeleteFile(archive);
    } catch (const std::exception&) {
      // The request goes without the archive; the server refuses it.
    }
  }
  if (PageType == kJspPages)
    command.Execute(SnapshotUrl(ParamText(*this, "Report_Control_ExportServicesName")));
}

// ---- the engine: selecting, links, URL mode, submission ----

AnsiString TViewerReports::ExportFolder() const {
  if (TempFolder.empty()) return AnsiString();
  // The temporary folder is the user's, shared by every viewer process of
  // the user (two pages each have a host of their own, and may export at
  // the same moment): each process has a folder of its own, which only it
  // empties.
  const AnsiString exports = IncludeTrailingPathDelimiter(TempFolder) + kExportFolder;
  const AnsiString folder = exports + IntToStr(static_cast<int>(::getpid())) + "/";
  // Never a link planted in place of either: the folder is emptied before
  // each export.
  std::error_code ec;
  for (const AnsiString& f : {exports, folder})
    if (std::filesystem::is_symlink(DiskPath(ExcludeTrailingPathDelimiter(f)), ec)) return AnsiString();
  return folder;
}

void TViewerReports::BindHostEvents(TOstraReportImplBase& host) {
  host.OnHostClickReportLink = [this](const TOstraReportLink& link, uint8_t) { FollowLink(link); };
  host.OnHostProgress = [this](int n, int) { ShowLoadProgress(n); };
}

void TViewerReports::SelectReport(int index) {
  CurrentIndex = index;
  if (index < 0) return;
  // The current report only while the list still holds it: a closed tab's
  // host is gone.
  TOstraReportImplBase* current = nullptr;
  for (int i = 0; i < ReportList.Count() && !current; ++i)
    if (ReportList.Find(i) == ReportHost) current = ReportList.Find(i);
  if (current) {
    if (current->OstraPreview) current->OstraPreview->HideCellEditors();
    if (Preview) {
      TPoint pos;
      Preview->GetScrollPos(pos);
      current->SavedScrollPos = TScrollPos{pos.X, pos.Y};
    }
  }
  auto* host = dynamic_cast<TOstraViewerReportImpl*>(ReportList.Find(index));
  ReportHost = host;
  if (!host) return;
  if ((PreviousIndex != -1 && PreviousIndex != CurrentIndex) || host->CanDelete) host->DisconnectPreview();
  if (!host->Prepared) {
    host->SavedScrollPos = TScrollPos{};
    host->PrepareReport();
  }
  if (host->OstraPreview) host->ShowPreparedReport();
  if (OnReportSelected) OnReportSelected();
  if (Preview && CurrentIndex > 0) {
    try {
      Preview->FocusPages();
    } catch (...) {
    }
  }
  StatusText = LoadLocaleStr(kSelectedReportText) + host->ReportXmlInfo().DisplayName;
  if (Window) Window->SetStatusText(StatusText);
  if (Document) Document->SetTitle(StatusText);
  PreviousIndex = CurrentIndex;
}

void TViewerReports::ShowLoadProgress(int n) {
  if (Window) Window->SetStatusText(LoadLocaleStr(kLoadingText) + IntToStr(n));
}

AnsiString TViewerReports::WebLinkUrl(const TOstraReportLink& link) {
  AnsiString address;
  if (HasWebScheme(link.Target)) {
    address = link.Target;
  } else {
    // A host given with its scheme (a server behind an https proxy) keeps it.
    const bool scheme = StartsWithText("http:", HosAddress) || StartsWithText("https:", HosAddress);
    address = (scheme ? AnsiString() : AnsiString("Http:\\\\")) + HosAddress;
    if (Port != 80) address += ":" + IntToStr(Port);
    if (!ContextPath.empty() && ContextPath[0] != '\\' && ContextPath[0] != '/') ContextPath = "/" + ContextPath;
    AnsiString target = link.Target;
    if (target.empty() || (target[0] != '\\' && target[0] != '/')) target = "/" + target;
    address += ContextPath + target;
  }
  AnsiString query;
  for (size_t i = 0; i < link.Params.size(); ++i) {
    if (i > 0) query += "&";
    query += link.Params[i][0] + "=" + link.Params[i][1];
  }
  address += address.find('?') != AnsiString::npos ? "&" : "?";
  return address + query;
}

AnsiString TViewerReports::ReportLinkQuery(const TOstraReportLink& link) const {
  AnsiString project;
  if (ReportHost) project = ReportHost->ReportXmlInfo().ProjectName;
  AnsiString query = "ProjectName=" + project + "&ReportName=" + link.Target;
  for (const auto& [name, value] : link.Params) query += "&" + name + "=" + UrlEncode(value, false);
  return query;
}

void TViewerReports::FollowLink(const TOstraReportLink& clicked) {
  // A copy: the record lives in an object of a prepared page, which a
  // repaint while the request runs may free.
  const TOstraReportLink link = clicked;
  const bool web = (link.Kind & lkWebPage) != 0;
  const bool report = (link.Kind & lkReport) != 0;
  if (web && report) return;
  if (web) {
    const AnsiString address = WebLinkUrl(link);
    if (Window) {
      try {
        Window->Open(address, "_blank", link.Argument, false);
      } catch (...) {
      }
    }
    return;
  }
  try {
    LinkQuery = ReportLinkQuery(link);
    const AnsiString before = InstanceID;
    LinkLoaded_ = false;
    std::unique_ptr<TfProgressForm> own;
    TfProgressForm* form = ProgressForm;
    if (!form) {
      own = CreateTfProgressForm();
      form = own.get();
    }
    form->Label1 = LoadLocaleStr(kLinkConnectText) + link.Argument + LoadLocaleStr(kLinkReportText);
    form->SetWorkProc([this](TfProgressForm& sender) { RunLinkRequest(sender); });
    const int result = form->Execute();
    if (result != mrCancel && !LinkLoaded_) {
      // The connecting window is closed; the failure is shown under a
      // caption of its own that names the link (not the connecting text,
      // which would look as if that window stayed), with the reason, and
      // ends itself.
      std::unique_ptr<TfOstraReportErrorForm> error = CreateTfOstraReportErrorForm();
      error->AutoCloseSeconds = 10;
      error->ShowError(LoadLocaleStr(kLinkFailedCaption) + " " + link.Argument, LastFailure);
    }
    if (result != mrCancel) {
      // Only a package that loaded brings a host of the linked report.
      if (LinkLoaded_ && InstanceID != before)
        if (auto* host = dynamic_cast<TOstraViewerReportImpl*>(ReportList.Find(link.Target + InstanceID)))
          host->TabCaption = link.Argument;
      if (OnLinkLoaded) OnLinkLoaded();
    }
  } catch (...) {
    LinkLoading = false;
  }
}

AnsiString TViewerReports::FetchLinkPackage(const AnsiString& query) {
  std::string reply;
  AnsiString error;
  if (!RequestPackage(ReportLinkUrl(query), reply, error)) {
    Fail("the report link's request failed: " + error);
    return kEmptyReportsProject;
  }
  return reply;
}

void TViewerReports::RunLinkRequest(TfProgressForm& sender) {
  // The progress window closes whatever happens here; the reason of a
  // failure is shown once it is gone.
  LastFailure.clear();
  try {
    sender.ProcessMessages();
    const AnsiString reply = FetchLinkPackage(LinkQuery);
    LinkQuery = reply;
    LinkLoading = true;
    LinkLoaded_ = reply != kEmptyReportsProject && LoadPackage(reply);
  } catch (const std::exception& e) {
    Fail(AnsiString("the linked report cannot be loaded: ") + e.what());
  } catch (...) {
    Fail("the linked report cannot be loaded");
  }
  LinkLoading = false;
  if (!LinkLoaded_ && LastFailure.empty()) LastFailure = "the linked report cannot be loaded";
  sender.ProcessMessages();
  sender.SetModalResult(mrOk);
}

AnsiString TViewerReports::LoadFromServerUrl() {
  OnResolvePath = nullptr;
  PackageUrl = LocalManager ? LocalManager->PageUrl + "?" + LocalManager->QueryText : AnsiString("?");
  std::unique_ptr<TfProgressForm> own;
  TfProgressForm* form = ProgressForm;
  if (!form) {
    own = CreateTfProgressForm();
    form = own.get();
  }
  form->Label1 = LoadLocaleStr(kConnectServerText);
  form->SetWorkProc([this](TfProgressForm& sender) { RunUrlRequest(sender); });
  if (form->Execute() == mrCancel) return AnsiString();
  return PackageUrl;
}

AnsiString TViewerReports::FetchUrlPackage(const AnsiString& url) {
  std::string reply;
  AnsiString error;
  if (!RequestPackage(url, reply, error)) {
    Fail("the report server's package request failed: " + error);
    return kEmptyReportsProject;
  }
  return reply;
}

void TViewerReports::RunUrlRequest(TfProgressForm& sender) {
  sender.ProcessMessages();
  PackageUrl = FetchUrlPackage(PackageUrl);
  sender.ProcessMessages();
  sender.SetModalResult(mrOk);
}

void TViewerReports::SubmitData() {
  if (ProgressForm) ProgressForm->ProcessMessages();
  auto* host = dynamic_cast<TOstraViewerReportImpl*>(ReportHost);
  if (!host) return;
  const AnsiString reportName = host->ReportXmlInfo().Name;
  TVessaSubmitXml xml(reportName);
  CollectSubmitData(*host, xml, [this] {
    if (ProgressForm) ProgressForm->ProcessMessages();
  });
  if (PageType != kJspPages) return;
  ServerCommand.ProgressForm = ProgressForm;
  ServerCommand.Command.NewCommand();
  ServerCommand.Clear();
  ServerCommand.Command.SetCommand(kSubmitCommand);
  ServerCommand.Command.SetParam("ReportName", reportName);
  ServerCommand.AddDataBlock("SubmitData", xml.GetText(), false);
  ServerCommand.Execute(SubmitDataUrl());
  if (!ServerCommand.Command.GetCommandResult() ||
      !ServerCommand.Command.GetParam("Report_Control_RefshReport").AsBoolean())
    return;
  TMemoryStream block;
  ServerCommand.GetDataBlock("Report_Control_SubmitRefshData", block);
  const std::string package = block.Bytes();
  if (!package.empty()) {
    // The old host's pages go back to it before the list frees it.
    host->DisconnectPreview();
    ReportList.InsertKey = reportName;
    try {
      LoadPackage(package);
    } catch (...) {
      ReportList.InsertKey.clear();
      throw;
    }
    ReportList.InsertKey.clear();
  }
  if (ReportHost) ReportHost->Prepared = false;
  SelectReport(CurrentIndex);
}

}  // namespace vr
