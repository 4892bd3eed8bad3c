/*
 * Runs the reports of a package file without a window and leaves each one's prepared pages as an
 * .lhp file beside the package. RunReportPackage sets up the UI service and the engine, then has
 * TBatchReports unpack the archive into entries_ and merge ReportCommands.xml, which creates the
 * hosts and fills order_. RunBatch then walks order_ and records one outcome per report, so
 * merging has to come first. A package error stops the run before RunBatch, while trouble with one
 * source or report waits in failedSources_, skipped_ or unloaded_ until that report's turn.
 */
#include "tool/batch/TBatchReports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "engine/TvrExportFilter.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrPrintTable.h"
#include "output/TvrTextExport.h"
#include "hosts/TvrRtfAdvExport.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TOstraXMLParser2.h"
#include "objects/ObjectKinds.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"

namespace vr::batch {

namespace {

constexpr const char* kCommandsEntry = "ReportCommands.xml";

// Makes the keys of entries_, oversized_ and failedSources_, for storing and for finding. skipped_
// and unloaded_ keep the name as written, which is why they are searched with SameName.
AnsiString Lower(const AnsiString& s) { return LowerCase(s); }

bool SameName(const AnsiString& a, const AnsiString& b) { return LowerCase(a) == LowerCase(b); }

// Readable text of a message for the log (the system's texts are CP936).
AnsiString OneLine(const AnsiString& text) {
  // Working bytewise is right for CP936, whose second bytes start at 0x40 and so are never a line
  // break or a space. "a\r\n b " first becomes "a", three spaces, "b", space, and ends as "a b".
  AnsiString out;
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
  while (out.find("  ") != AnsiString::npos) out.replace(out.find("  "), 2, " ");
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

}  // namespace

bool TBatchResult::AnyFailed() const {
  // Skipped reports and plain messages do not count as failures.
  if (!PackageError.empty() || !DataErrors.empty()) return true;
  for (const auto& r : Reports)
    if (r.State == TBatchOutcome::Failed) return true;
  return false;
}

// ---- the project ----

TBatchReports::TBatchReports() : TOstraReports(nullptr), Data(new TDataModule(nullptr)) {
  // The module was created without an owner, so the destructor deletes it.
  Data->SetName("CustomerData");
  CustomerData = Data;
  ShowErrorDialog = false;
  // No dialog: the run's log stands in for it, and the error event follows.
  ErrorSink = &log_;
  // The reader, the sink and the handlers are set before a package is loaded, because merging and
  // loading call them.
  PackageReader = &package_;
  // A data source that does not load is reported and the others still
  // load: the reports that need it fail on their own, the rest run.
  OnDataSourceFailed = [this](const TXmlDataSourceRecord& rec, const std::exception& e) {
    const AnsiString why = "data source " + rec.SourceName + ": " + OneLine(e.what());
    Result.DataErrors.push_back(why);
    // Reports name their sources either way.
    failedSources_.emplace(Lower(rec.SourceName), why);
    // emplace keeps a reason that is already there, so the more exact text PacketLoadError may
    // have stored stands. When both names are equal this line changes nothing.
    failedSources_.emplace(Lower(rec.SourceInstanceName), why);
  };
  // No window: an automatic table report prepares without one, and the
  // engine binds the hosts' data sets (BindBareNames).
  HostBehaviour.PrepareWithoutWindow = true;
  // A template that does not load fails its report (it is never prepared
  // into blank pages), and no host shows progress.
  HostBehaviour.RefuseDamagedTemplates = true;
  OnMergeReport = [this](const TXmlReportInfo& rec, bool&, bool before) { DoMergeReport(rec, before); };
  // Comes last, with the handlers and settings in place.
  StartPackageEngine();
}

TBatchReports::~TBatchReports() {
  // The function library is shared and can outlive this project, so its pointer is cleared, but
  // not when another project has taken it over.
  if (auto* lib = TOstraProFunctionLibrary::Instance(); lib && lib->Project == this) lib->Project = nullptr;
  CurrentHost = nullptr;
  ReportHost = nullptr;
  // The hosts go while Data still exists. The sink, reader and handlers below are cleared because
  // log_ and package_ are destroyed before the base class destructor runs, which must not reach
  // them.
  ReportList.Engine = nullptr;
  ReportList.Clear();
  RemoveComponentHook();
  ErrorSink = nullptr;
  PackageReader = nullptr;
  OnDataSourceFailed = nullptr;
  OnMergeReport = nullptr;
  OnMergeDataSource = nullptr;
  CustomerData = nullptr;
  delete Data;
}

void TBatchReports::TBatchLog::ReportError(const AnsiString& caption, const AnsiString& message,
                                          const AnsiString&, bool) {
  Messages.push_back(caption.empty() ? OneLine(message) : OneLine(caption) + ": " + OneLine(message));
}

void TBatchReports::ResetProject() {
  CurrentHost = nullptr;
  TOstraReports::ResetProject();
}

void TBatchReports::LoadPackageFile(const AnsiString& fileName) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (const std::exception& e) {
    Result.PackageError = "cannot read the package: " + AnsiString(e.what());
    return;
  }
  LoadPackage(bytes);
}

namespace {

// A zip archive starts with a local file header, or with the end record
// when it holds no entry; anything else is taken for the package text that
// the report server and vessa-run --package write around the archive.
bool StartsLikeZip(const std::string& bytes) {
  // The length test comes first so that bytes 2 and 3 exist; a shorter text is taken for package
  // text.
  return bytes.size() >= 4 && bytes.compare(0, 2, "PK") == 0 &&
         ((bytes[2] == '\x03' && bytes[3] == '\x04') || (bytes[2] == '\x05' && bytes[3] == '\x06'));
}

}  // namespace

void TBatchReports::LoadPackage(const std::string& package) {
  std::vector<TZipEntry> entries;
  const bool zip = StartsLikeZip(package);
  try {
    // A data packet beyond the budget stays packed: it is refused by name
    // when a source asks for it, without coming into memory first.
    const uint64_t budget = static_cast<uint64_t>(DataPacketBudget());
    // False leaves the entry packed: it comes back marked Skipped, with its size and no data.
    // Entries that are not data packets pass whatever their size.
    const auto check = [budget](const AnsiString& name, uint64_t size) {
      return size <= budget || !IsDataPacketEntry(name);
    };
    entries = zip ? ReadZipArchive(package, check) : ReadPackageArchive(package, check);
  } catch (const std::exception& e) {
    Result.PackageError = AnsiString("the package does not read: ") + e.what();
    return;
  }
  // The old entries are dropped after the new archive has been read, so a package that does not
  // read leaves them as they were.
  entries_.clear();
  oversized_.clear();
  for (auto& e : entries) {
    if (!IsPlainFileName(e.Name)) {
      Result.Messages.push_back("entry refused, its name is no plain file name: " + OneLine(e.Name));
      continue;
    }
    // Names that differ in case share one key and the first entry stands: after "A.xml", an
    // "a.XML" is not added. For an oversized packet the size is kept, for TakeDataPacket to
    // report.
    if (e.Skipped) oversized_.emplace(Lower(e.Name), e.Size);
    else entries_.emplace(Lower(e.Name), std::move(e.Data));
  }
  std::string commands;
  if (!TakeEntry(kCommandsEntry, commands)) {
    Result.PackageError = "the package holds no ReportCommands.xml";
    return;
  }
  LoadPackageCommands(commands);
}

bool TBatchReports::TakeEntry(const AnsiString& fileName, std::string& data) {
  if (!IsPlainFileName(fileName)) return false;
  auto it = entries_.find(Lower(fileName));
  if (it == entries_.end()) return false;
  // The bytes are moved out and the entry is erased, so each can be taken once and its memory is
  // not held twice. On false, `data` is left as it was.
  data = std::move(it->second);
  entries_.erase(it);
  return true;
}

void TBatchReports::LoadPackageCommands(const std::string& text) {
  TOstraXMLParser2 doc;
  try {
    LoadCommandsDocument(doc, text);
  } catch (const std::exception& e) {
    Result.PackageError = "ReportCommands.xml does not read: " + AnsiString(e.what());
    return;
  }
  // Read before the merges, as it is part of the names by which BindBareNames finds the data sets.
  InstanceID = doc.GetAttribute("InstanceID");
  // The server can send an error in place of reports. Its text is Base64; without one, a general
  // text from the locale stands in.
  if (ReadXmlBoolean(doc.GetAttribute("ServerError"), false)) {
    AnsiString message = doc.GetNodeText("ErrorMessage");
    message = message.empty() ? LoadLocaleStr(2073) : AnsiString(DecodeBase64(message));
    Result.PackageError = OneLine(LoadLocaleStr(2074) + ": " + LoadLocaleStr(2075) + " " + message);
    return;
  }
  try {
    MergeDataSources(doc);
    // Calls DoMergeReport for the reports, which creates the hosts and leaves the last one created
    // in CurrentHost.
    MergeReports(doc);
    MergeParams(doc);
    MergeFunctions(doc);
    // The functions are added through the host created last; without a host there is nothing to
    // add them to.
    if (CurrentHost && XmlFunsRoot)
      for (const auto& node : XmlFunsRoot->Children) {
        TXmlFunctionsInfo info;
        ReadFunctionNode(node.get(), info);
        CurrentHost->AddProjectFunction(info);
      }
    LoadAllDataSources();
    // A package whose reports were all refused still has names in order_ and goes on, so that each
    // gets its outcome. The error is for one that lists none.
    if (ReportList.Count() == 0 && order_.empty()) throw Exception(LoadLocaleStr(2077));
  } catch (const std::exception& e) {
    // PackageError stays empty here, so RunBatch still runs the reports merged so far.
    ShowReportError(LoadLocaleStr(2078), LoadLocaleStr(2215) + " " + e.what(), AnsiString(), false);
  }
}

void TBatchReports::DoMergeReport(const TXmlReportInfo& rec, bool before) {
  // The event comes before and after the merge; the work is done once, on the second call.
  if (before) return;
  for (const auto& n : order_)
    if (SameName(n, rec.Name)) return;  // a repeated name: its first entry stands
  // Listed before the checks below, so a refused report still appears in the results.
  order_.push_back(rec.Name);
  if (!IsPlainFileName(rec.Name)) {
    skipped_[rec.Name] = "refused: the report name is no plain file name";
    return;
  }
  if (rec.Type == kDesignedReport) {
    const AnsiString file = ReportFileName(rec);
    std::string data;
    if (!PackageReader->TakeReportFile(rec, data)) {
      // A missing template goes to skipped_ and the report ends as Skipped; one that is there but
      // does not load goes to unloaded_ and ends as Failed.
      skipped_[rec.Name] = "the package holds no " + file;
      return;
    }
    try {
      TMemoryStream stream{std::move(data)};
      if (auto* host = CreateReportHost(&stream, rec)) CurrentHost = host;
    } catch (const std::exception& e) {
      unloaded_[rec.Name] = "the package's " + file + " does not load: " + OneLine(e.what());
    }
  } else if (rec.Type == kAutomaticReport) {
    // An automatic report has no template in the package, hence the null stream.
    if (auto* host = CreateReportHost(nullptr, rec)) CurrentHost = host;
  } else {
    skipped_[rec.Name] = "report type " + IntToStr(rec.Type) + " is not run in batch";
  }
}

bool TBatchReports::TBatchPackage::TakeReportFile(const TXmlReportInfo& info, std::string& bytes) {
  return Engine.TakeEntry(ReportFileName(info), bytes);
}

bool TBatchReports::TBatchPackage::TakeDataPacket(const TXmlDataSourceRecord& rec, std::string& bytes,
                                                 uint64_t& statedSize) {
  // There are two kinds of true: the bytes of the packet, or no bytes but a stated size for a
  // packet over the budget. False means that the package has neither.
  if (Engine.TakeEntry(rec.SourceName + ".xml", bytes)) return true;
  auto it = Engine.oversized_.find(Lower(rec.SourceName + ".xml"));
  if (it == Engine.oversized_.end()) return false;
  statedSize = it->second;
  Engine.oversized_.erase(it);
  return true;
}

AnsiString TBatchReports::TBatchPackage::PacketLoadError(const TXmlDataSourceRecord& rec, const AnsiString& why) {
  const AnsiString message = "the data packet " + rec.SourceName + ".xml does not load: " + OneLine(why);
  // Stored under the source name so that ReadyHost can give this reason for every report that uses
  // the source.
  Engine.failedSources_.emplace(Lower(rec.SourceName), "data source " + rec.SourceName + ": " + message);
  return message;
}

// Templates that name their data set bare ("Orders") look it up among the
// components of their report's owner, the host: each host gets one adapter
// per data set of the package under the data source's instance name.
void TBatchReports::BindBareNames(TOstraReportImplBase& host) {
  if (!XmlDataSourcesRoot) return;
  for (const auto& node : XmlDataSourcesRoot->Children) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node.get(), rec);
    // The hidden data set is named by instance name and InstanceID together: "Orders" with an
    // InstanceID of "17" is looked up as "Orders17".
    auto* client = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceInstanceName + InstanceID, hkClientDataSet));
    // A component that already has the name is left alone, so a second call for the same host adds
    // no second adapter.
    if (!client || host.FindComponent(rec.SourceInstanceName)) continue;
    try {
      auto* adapter = new TvrDBDataSet(&host);
      try {
        adapter->SetName(rec.SourceInstanceName);
      } catch (...) {
        // An adapter that cannot take the name would never be found by a template, so it is
        // removed and the next source is tried.
        delete adapter;
        continue;
      }
      adapter->SetDataSet(client);
    } catch (...) {
    }
  }
}

void TBatchReports::SelectReport(int index) {
  CurrentIndex = index;
  // A negative index records that nothing is selected and leaves CurrentHost as it is.
  if (index < 0) return;
  CurrentHost = ReportList.Find(index);
  if (CurrentHost) CurrentHost->PrepareReport();
}

TOstraReportImplBase* TBatchReports::ReadyHost(const AnsiString& name, AnsiString& why, bool& failed) {
  // Starts as true so that the early returns count as failures. A null host with `failed` false
  // means the report is skipped, and `why` is filled in both cases.
  failed = true;
  if (!IsPlainFileName(name)) {
    why = skipped_.count(name) ? skipped_[name] : AnsiString("refused: the report name is no plain file name");
    return nullptr;
  }
  const int index = ReportList.IndexOfName(name);
  if (index < 0) {
    for (const auto& [report, reason] : unloaded_)
      if (SameName(report, name)) {
        why = reason;
        return nullptr;
      }
    // From here on the report never had a host: it is skipped, with the reason DoMergeReport noted
    // if there is one.
    failed = false;
    why = "no report host";
    for (const auto& [report, reason] : skipped_)
      if (SameName(report, name)) why = reason;
    return nullptr;
  }
  TOstraReportImplBase* host = ReportList.Find(index);
  BindBareNames(*host);
  // A report may use a source by its own or its instance name; OnDataSourceFailed stores both. The
  // first failed source decides, before time goes into preparing.
  for (const AnsiString& source : host->ReportXmlInfo().UseSources)
    if (auto bad = failedSources_.find(Lower(source)); bad != failedSources_.end()) {
      why = bad->second;
      return nullptr;
    }
  CurrentIndex = index;
  CurrentHost = host;
  return host;
}

void TBatchReports::RunBatch(const AnsiString& folder) {
  namespace fs = std::filesystem;
  for (const AnsiString& name : order_) {
    TBatchOutcome out;
    out.Name = name;
    if (!IsPlainFileName(name)) {
      out.State = TBatchOutcome::Failed;
      // DoMergeReport stored the reason under this same spelling.
      out.Reason = skipped_[name];
      Result.Reports.push_back(out);
      continue;
    }
    // The folder is put in front as it is, so it must end with its separator: "/srv/p/" and
    // "Sales" give "/srv/p/Sales.lhp".
    const AnsiString target = folder + name + ".lhp";
    const std::string disk = DiskPathForCreate(target);
    // An .lhp left from an earlier run would pass for this run's result, so skipped and failed
    // reports remove it. The note is added when a file really went.
    auto removeOld = [&] {
      std::error_code ec;
      if (fs::remove(disk, ec)) out.Reason += " (the older " + name + ".lhp was removed)";
    };
    // Marks where this report's messages begin, so that a message from an earlier report is not
    // given as its reason.
    const size_t before = Result.Messages.size();
    // Kept in the target's folder so that the final rename stays within one file system.
    std::string temp = disk + ".XXXXXX";
    try {
      AnsiString why;
      bool failed = false;
      TOstraReportImplBase* host = ReadyHost(name, why, failed);
      if (!host && !failed) {
        out.State = TBatchOutcome::Skipped;
        out.Reason = why;
        removeOld();
        Result.Reports.push_back(out);
        continue;
      }
      if (!host) throw Exception(why);
      const TXmlReportInfo info = host->ReportXmlInfo();
      bool ok = true;
      // Pages that came ready-made are not prepared again but are saved like the others.
      if (info.AutoRunType == kAutoRunPrepared) {
        out.Reason = "pre-built pages, not run";
      } else {
        ok = host->PrepareReport();
      }
      if (!ok) {
        AnsiString why = "the report did not prepare";
        if (Result.Messages.size() > before) why += ": " + Result.Messages.back();
        throw Exception(why);
      }
      const int fd = mkstemp(temp.data());
      if (fd < 0) throw Exception("cannot create a file in " + folder);
      // The finished file gets the mode any new file of the user gets.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0666 & ~mask);
      ::close(fd);
      host->SavePreparedFile(FromDiskPath(temp));
      std::error_code ec;
      // When the size cannot be read, file_size returns a huge number and not 0, so the error code
      // is tested too.
      if (fs::file_size(temp, ec) == 0 || ec) throw Exception("the prepared pages were not written");
      // Replaces an older file in one step, so a reader never meets half-written pages. A failed
      // rename throws and ends in the handler below.
      fs::rename(temp, disk);
      out.State = TBatchOutcome::Prepared;
      if (auto* v = dynamic_cast<TOstraViewerReportImpl*>(host)) {
        const int pages = v->PageCount();
        AnsiString how = IntToStr(pages) + (pages == 1 ? " page" : " pages");
        // Gives "1 page", or "3 pages, pre-built pages, not run" when a reason was already set.
        out.Reason = out.Reason.empty() ? how : how + ", " + out.Reason;
      }
    } catch (const std::exception& e) {
      std::error_code ec;
      fs::remove(temp, ec);
      out.State = TBatchOutcome::Failed;
      // Set before removeOld, which appends its note to this text.
      out.Reason = OneLine(e.what());
      removeOld();
    }
    Result.Reports.push_back(out);
  }
  CurrentIndex = -1;
}

namespace {

// The batch asks nobody: every question gets its default answer at once, and
// what was asked or shown goes to the run's messages.
class TBatchUiService : public THeadlessUiService {
 public:
  explicit TBatchUiService(std::vector<AnsiString>& log) : log_(log) {}
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags) override {
    // The question is logged first; the headless base class then supplies the answer.
    log_.push_back(OneLine(caption.empty() ? text : caption + ": " + text));
    return THeadlessUiService::MessageBox(text, caption, flags);
  }
  void ShowError(const AnsiString& caption, const AnsiString& message) override {
    // Logged and not passed on to the base class.
    log_.push_back(OneLine(caption.empty() ? message : caption + ": " + message));
  }

 private:
  // A reference, so the list must outlive the installed service.
  std::vector<AnsiString>& log_;
};

// Puts the previous service back on every path.
struct TUiScope {
  std::unique_ptr<TUiService> previous;
  explicit TUiScope(std::vector<AnsiString>& log)
      : previous(InstallUiService(std::make_unique<TBatchUiService>(log))) {}
  ~TUiScope() { InstallUiService(std::move(previous)); }
};

}  // namespace

TBatchResult RunReportPackage(const std::string& diskPath) {
  TBatchResult result;
  // Declared outside the try block, so it outlives the service that writes to it and is still
  // there after an exception.
  std::vector<AnsiString> asked;
  try {
    // Built before the project and so destroyed after it: what the project says while closing
    // still reaches `asked`.
    TUiScope ui(asked);
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
    if (diskPath.empty()) {
      result.PackageError = "no package named";
      return result;
    }
    const AnsiString path = FromDiskPath(diskPath);
    TBatchReports project;
    project.LoadPackageFile(path);
    // The results go into the package's own folder.
    if (project.Result.PackageError.empty()) project.RunBatch(ExtractFilePath(path));
    result = std::move(project.Result);
  } catch (const std::exception& e) {
    // An exception that gets this far skipped the move above, so the result holds this error and
    // no report outcomes.
    result.PackageError = OneLine(e.what());
  } catch (...) {
    result.PackageError = "the batch stopped on an unknown error";
  }
  // What was asked or shown follows the run's own messages, also after an exception.
  result.Messages.insert(result.Messages.end(), asked.begin(), asked.end());
  return result;
}

}  // namespace vr::batch
