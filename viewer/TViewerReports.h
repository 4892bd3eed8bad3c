// TViewerReports: the viewer's report engine (the shared engine of
// hosts/TOstraReports.h as the viewer runs it). It takes report packages apart
// into its private temporary folder, merges their project sections into one
// project document, turns each data packet into the chain of data-set
// components that reports read ("CustomerData.vessa_<source>"), creates one
// report host per report and keeps the hosts in its report list.
//
// Packages accumulate until ClearAll. Every component name of a package's
// data sources ends in the package's instance id, so two packages that use
// the same source names keep their data apart.
//
// Package names become file names only when they are plain names (see
// viewer/TViewerPackage.h); a package that does not unpack or whose
// commands do not load is left unloaded, with the reason on stderr.
//
// Once loaded, the engine shows one report at a time in the control's
// preview panel (SelectReport), follows the links a user clicks in it (a
// web page opened by the page the control sits on, or another report
// fetched from the server into a tab of its own), fetches the first
// package in URL mode, and sends the cells a user edited back to the
// server (SubmitData). A host exports by file name and, when the project
// asks for it, sends each export to the server as a zipped snapshot of its
// own folder below TempFolder + "Export/", which it empties first.
#pragma once

#include <functional>
#include <memory>

#include "platform/data/TDataSource.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReports.h"
#include "hosts/TOstraViewXQuery.h"
#include "hosts/TOstraViewerReportImpl.h"
#include "viewer/TViewerPackage.h"
#include "viewer/TVessaServerCommand.h"

namespace vr {

class TViewerReports;
class TOstraReportImplBase;
class TvrPreview;
class TvrExportFilter;
class TViewerPageWindow;
class TViewerPageDocument;
class TLocalReportManager;
class TvrEMFPages;
class TVessaSubmitXml;

// The viewer's engine: the shared engine as the viewer runs it. Its hosts
// are the shared hosts (hosts/TOstraViewerReportImpl.h) over the package's
// client data sets, and their exports go through the engine, which sends an
// export to the server when the project asks for it.
class TViewerReports : public TOstraReports, public THostExportHook {
 public:
  VR_CLASS_NAME(TViewerReports)
  explicit TViewerReports(TComponent* owner = nullptr);
  ~TViewerReports() override;

  bool LinkLoading = false;
  AnsiString LinkQuery;
  AnsiString PackageUrl;
  int32_t PreviousIndex = -1;
  TVessaServerCommand ServerCommand;
  AnsiString HosAddress;
  int32_t Port = 80;
  AnsiString ContextPath;
  // The user's private temporary folder, with its trailing separator: the
  // print settings and the exports to the server live here. A package is
  // unpacked into a folder of its own below it (PackageFolder), as several
  // viewers of one user run side by side and their packages hold entries
  // of the same names.
  AnsiString TempFolder;
  uint8_t PageType = 0;
  TvrPreview* Preview = nullptr;  // not owned
  // (name, path, doDelete): redirects where templates and packets are read.
  std::function<void(const AnsiString& name, AnsiString& path, bool& doDelete)> OnResolvePath;

  TOstraReportBase* GetReportHost() override { return ReportHost; }
  TOstraReportBase* CurrentReport() { return ReportHost; }
  void SetCurrentReport(TOstraReportBase* host) { ReportHost = host; }
  int ReportCount() const { return ReportList.Count(); }

  // Loads one package text; false (reason on stderr) when it does not unpack.
  bool LoadPackage(std::string_view text);
  // Loads the commands document from text, or, when empty, from the
  // temporary folder. False (reason on stderr and in LastFailure) when it
  // cannot be read or its data sources do not load.
  bool LoadCommands(const AnsiString& text = AnsiString());
  void ClearAll();


  // The filter of a user control: dataSetRef is "<module>.<data set>", where
  // the condition text and sort text chosen (each may be empty).
  bool ApplyWhere(const AnsiString& dataSetRef, const AnsiString& where, const AnsiString& sort);
  void RefreshDependents(const AnsiString& sourceName);
  void ReopenDataSource(const TXmlDataSourceRecord& rec);

  // Server addresses from the package header. The base is "http://" host,
  // ":" port unless it is 80, then the context path.
  AnsiString ServerBaseUrl() const;
  AnsiString SubmitDataUrl() const;                              // base + "/reportsubmitdata"
  AnsiString SnapshotUrl(const AnsiString& serviceName) const;   // base + "/" + service
  // The report engine page of the server's kind (PageType 1 ".asp",
  // 2 ".aspx", else ".jsp") with the link's query.
  AnsiString ReportLinkUrl(const AnsiString& query) const;
  // A package request: an empty POST whose reply body is a package text.
  // False, with the reason in error, when the request fails.
  static bool RequestPackage(const AnsiString& url, std::string& reply, AnsiString& error);

  // The instance id of the current report (the newest package's while
  // loading).
  AnsiString CurrentInstanceID() const;

  // The text of an error the engine reports on stderr (last one).
  AnsiString LastFailure;

  // ---- showing reports, links, URL mode, submission ----

  // The page the control sits on; either may be absent. Not owned.
  TViewerPageWindow* Window = nullptr;
  TViewerPageDocument* Document = nullptr;
  // The local project manager whose page address and query URL mode reads.
  // Not owned.
  TLocalReportManager* LocalManager = nullptr;
  // The status text of the report shown last.
  AnsiString StatusText;
  // After a report link's package was loaded (also when nothing loaded).
  std::function<void()> OnLinkLoaded;
  // After SelectReport showed a report.
  std::function<void()> OnReportSelected;
  // The rename question of an export to the server whose name the server
  // already holds: 1 keep the name and replace the server's item, 2 the
  // name was changed, anything else gives up. None: the export gives up.
  // A program with windows installs TFChangeName::AskNewName.
  std::function<int(AnsiString& name)> OnAskNewName;

  // Makes the report at index the current one and shows it; a negative
  // index, or one without a report, shows nothing.
  void SelectReport(int index);
  // The report-link event of every host.
  void FollowLink(const TOstraReportLink& link);
  // The progress event of every host: the count in the status bar.
  void ShowLoadProgress(int n);
  // The package a report link asks for; the empty project on any error.
  AnsiString FetchLinkPackage(const AnsiString& query);
  void RunLinkRequest(TfProgressForm& sender);
  // URL mode: the first package, fetched from the local manager's page
  // address and query inside the progress window; empty when cancelled.
  AnsiString LoadFromServerUrl();
  AnsiString FetchUrlPackage(const AnsiString& url);
  void RunUrlRequest(TfProgressForm& sender);
  // Sends the current report's edited values and, when the server answers
  // with a refreshed package, shows it in the report's place.
  void SubmitData();
  // The address of a link to a web page (see FollowLink); ContextPath gets
  // its leading "/" here.
  AnsiString WebLinkUrl(const TOstraReportLink& link);
  // The query of a link to another report.
  AnsiString ReportLinkQuery(const TOstraReportLink& link) const;
  // Wires a host's link and progress events to the engine.
  void BindHostEvents(TOstraReportImplBase& host);
  // The preview's save action of a host. For an export to the server the
  // file name and the options are the snapshot's, and the server is asked
  // first whether it takes the snapshot under that name.
  void BeforeExportPrepared(TOstraViewerReportImpl& host, const AnsiString& reportName, bool& canExport,
                            AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                            AnsiString& optionString) override;
  // After a host's successful export to the server: uploads the snapshot.
  void AfterExportPrepared(TOstraViewerReportImpl& host, const AnsiString& exportFileName, bool success) override;
  // The snapshot requests: whether the server takes base + ext (the rename
  // dialog may change base), and the upload of the export folder.
  bool CheckSnapshot(const AnsiString& projectName, AnsiString& base, const AnsiString& ext);
  void SaveSnapshot(const AnsiString& projectName, const AnsiString& base, const AnsiString& ext);
  // Adds every text object of every prepared page the host shows, in order,
  // to the submission document (the ones without a submit record add
  // nothing); step runs after each object.
  static void CollectSubmitData(TOstraViewerReportImpl& host, TVessaSubmitXml& xml, const std::function<void()>& step);
  // The folder exports to the server are written to, this process's own
  // inside the private temporary folder; empty without one.
  AnsiString ExportFolder() const;

 private:
  void LoadMergedReport(const TXmlReportInfo& info, bool& exists, bool before);
  void Fail(const AnsiString& why);
  void FreeDataComponents();
  TComponent* FindData(const AnsiString& name) const;
  // Where the package being loaded was unpacked; TempFolder otherwise.
  AnsiString PackageFolder() const { return PackageFolder_.empty() ? TempFolder : PackageFolder_; }
  // The package's files in its folder (or, in local mode, where the page
  // says), as the engine's package reader.
  struct TFolderPackage : TPackageReader {
    explicit TFolderPackage(TViewerReports& engine) : Engine(engine) {}
    // The report's file; OnResolvePath may name another folder for it.
    bool TakeReportFile(const TXmlReportInfo& info, std::string& bytes) override;
    // The packet's file, refused before it is read when beyond the budget.
    bool TakeDataPacket(const TXmlDataSourceRecord& rec, std::string& bytes, uint64_t& statedSize) override;
    // The data import error, with what to check.
    AnsiString PacketLoadError(const TXmlDataSourceRecord& rec, const AnsiString& why) override;
    TViewerReports& Engine;
  };
  TFolderPackage package_{*this};
  std::unique_ptr<TComponent> OwnedData_;
  AnsiString PackageFolder_;  // while LoadPackage runs: its own folder below TempFolder
  bool LinkLoaded_ = false;  // the last report link's reply loaded as a package
};

}  // namespace vr
