// The batch run of a report package: every report of a package prepared in
// turn and its prepared pages written beside the package as <Name>.lhp.
//
// The package is the report server's package stored as a plain zip archive:
// the command document ReportCommands.xml (the project's data sources,
// reports, parameters and functions), the templates <Name>.lrf, the
// pre-built pages <Name>.lhp of reports that run from them, and the data
// packets <source>.xml.
//
// The entries are read straight from the archive in memory: nothing is
// unpacked to disk, so no entry of an earlier package can stand in for a
// missing one, and no other user can plant a file under an entry's name.
// Entry and report names are file names inside one folder; a name that holds
// a folder separator, a drive colon, a parent step or a NUL names no file.
//
// Each prepared-page file is written under a temporary name in the target
// folder and renamed into place once complete; a report that fails leaves no
// file of its name behind (an older one is removed), so a caller that judges
// by the files never takes a stale file for success.
//
// No window: the project's errors go to the run's log, never to a dialog,
// and then to the project's error event when one is assigned.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/TOstraHackGlobals.h"
#include "platform/rtl/TComponent.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TOstraReports.h"
#include "hosts/TOstraViewXQuery.h"
#include "hosts/TOstraViewerReportImpl.h"

namespace vr::batch {

class TBatchReports;

// What became of one report of the package.
struct TBatchOutcome {
  enum TState { Prepared, Skipped, Failed };
  AnsiString Name;
  TState State = Skipped;
  AnsiString Reason;  // why it was skipped or failed; for a prepared one, how
};

// The outcome of one package: a message when the package itself could not be
// read (then Reports is empty), the reports in package order, and the errors
// the project reported on the way.
struct TBatchResult {
  AnsiString PackageError;
  std::vector<TBatchOutcome> Reports;
  std::vector<AnsiString> Messages;
  // The data sources that did not load, each with its reason: the reports
  // that use one fail, the others run, and the batch counts as failed.
  std::vector<AnsiString> DataErrors;
  bool AnyFailed() const;
};

// The shared report engine (hosts/TOstraReports.h) as the batch runs it.
class TBatchReports : public TOstraReports {
 public:
  VR_CLASS_NAME(TBatchReports)
  TBatchReports();
  ~TBatchReports() override;

  TDataModule* Data;  // "CustomerData": owns every data set of the run
  TOstraReportImplBase* CurrentHost = nullptr;
  TBatchResult Result;

  TOstraReportBase* GetReportHost() override { return CurrentHost; }

  // An empty project, with no report host.
  void ResetProject() override;
  // Reads the package file and merges it; PackageError tells what failed.
  void LoadPackageFile(const AnsiString& fileName);
  // The package's bytes: a plain zip archive, or the package text the
  // report server and vessa-run --package write around one.
  void LoadPackage(const std::string& package);
  // Prepares every report and writes folder + Name + ".lhp".
  void RunBatch(const AnsiString& folder);
  // The host of the package's report `name` (either case), ready to be
  // prepared: its bare data-set names bound and every data source it uses
  // loaded. Null when it is not: `why` says why, and `failed` whether the
  // report counts as failed (a refused name, a template that does not load,
  // a data source that did not) or as skipped (no host of its kind).
  TOstraReportImplBase* ReadyHost(const AnsiString& name, AnsiString& why, bool& failed);
  void SelectReport(int index);

 private:
  void LoadPackageCommands(const std::string& text);
  void DoMergeReport(const TXmlReportInfo& rec, bool before);
  // The package entry of that file name (compared without regard to case),
  // taken out of the package; false when there is none or the name names no
  // file.
  bool TakeEntry(const AnsiString& fileName, std::string& data);
  void BindBareNames(TOstraReportImplBase& host);

  // The run's log: where the project's errors go, one line each.
  struct TBatchLog : TReportErrorSink {
    explicit TBatchLog(std::vector<AnsiString>& messages) : Messages(messages) {}
    void ReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                     bool flag) override;
    std::vector<AnsiString>& Messages;
  };
  TBatchLog log_{Result.Messages};
  // The package's entries in memory, as the engine's package reader.
  struct TBatchPackage : TPackageReader {
    explicit TBatchPackage(TBatchReports& engine) : Engine(engine) {}
    bool TakeReportFile(const TXmlReportInfo& info, std::string& bytes) override;
    // The packet's entry, or, for one left packed, its stated size.
    bool TakeDataPacket(const TXmlDataSourceRecord& rec, std::string& bytes, uint64_t& statedSize) override;
    // The reason, kept for the reports that use the source.
    AnsiString PacketLoadError(const TXmlDataSourceRecord& rec, const AnsiString& why) override;
    TBatchReports& Engine;
  };
  TBatchPackage package_{*this};
  std::map<AnsiString, std::string> entries_;  // lower-cased name -> bytes
  std::map<AnsiString, uint64_t> oversized_;   // packets left packed -> stated size
  std::map<AnsiString, AnsiString> skipped_;   // report name -> why it has no host
  std::map<AnsiString, AnsiString> unloaded_;  // report name -> why its template or pages did not load
  std::vector<AnsiString> order_;              // every report of the package, in order
  std::map<AnsiString, AnsiString> failedSources_;  // lower-cased source name -> why it did not load
};

// The whole run of one package file: what both library entries and the
// vessa-batch program do. Never throws.
TBatchResult RunReportPackage(const std::string& diskPath);

}  // namespace vr::batch
