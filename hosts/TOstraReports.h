// TOstraReports: the report engine of a program that runs the reports of
// report packages. The web viewer (viewer/TViewerReports.h) and the batch
// tool (tool/batch/TBatchReports.h) each make the one that fits them when
// they start; what both do with a package is written once here:
//
//   - the report hosts in tab order (ReportList), the package's instance id
//     appended to every data-set name and report key, the selected report;
//   - one export filter of each kind, made with the engine and freed with
//     it, so that the engine offers every format while a package runs;
//   - the empty project document a package is merged into (ResetProject);
//   - the values of a data set's parameters taken from the project's
//     parameters by their data type (EditParamValues);
//   - the master/detail link of one data source (LinkMasterDataSource);
//   - the component-name hook through which report objects reach the data
//     of the current report's package (FindComponentHook);
//   - the refusal of a derived source that is among its own parents, at any
//     depth (TDerivedSourceBuild), which would otherwise be built without end.
//
// The query a package's data sources run through (hosts/TOstraViewXQuery.h)
// and the report host of every report (hosts/TOstraViewerReportImpl.h) are
// shared too; what the hosts do differently in each program the program
// chooses through HostBehaviour when its engine starts.
//
// Where the engine's errors go is chosen at start too: the error dialog by
// default, or the program's own sink (ErrorSink; the batch writes its log).
//
// How the files of a package are read is the program's package reader
// (PackageReader, hosts/TPackageReader.h); what becomes of a data packet is
// written once here (LoadDataSource, CreatePacketDataSource).
//
// Where the programs differ further (what a data source that does not load
// stops, what selecting a report does) the derived engine decides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "engine/TOstraHackGlobals.h"
#include "hosts/TOstraReportList.h"
#include "hosts/TPackageReader.h"
#include "hosts/TReportsBase.h"

namespace vr {

class TvrExportFilter;
class TOstraClientDataSet;
class TDataSet;
class THostExportHook;
class TOstraViewerReportImpl;

// What the report hosts of an engine (hosts/TOstraViewerReportImpl.h) do
// where the programs differ; a program sets it when it starts.
struct THostBehaviour {
  // An automatic table report builds and prepares with no window.
  bool PrepareWithoutWindow = false;
  // The hosts give their report the package's client data sets; otherwise
  // the engine binds them.
  bool HostsBindDataSets = false;
  // What an export of prepared pages adds; not owned.
  THostExportHook* ExportHook = nullptr;
  // A host's report shows the progress of its build.
  bool ShowProgress = false;
  // A template or prepared pages that do not load refuse the report: the
  // host is not listed and CreateReportHost raises. Otherwise the host is
  // listed first and its report reads what it can.
  bool RefuseDamagedTemplates = false;
  // Runs on each host the engine makes, before it is listed (the viewer
  // gives it its preview and its link and progress events).
  std::function<void(TOstraViewerReportImpl& host)> OnHostMade;
};

// Where a program without a window sends the engine's errors in place of
// the error dialog; the project's error event follows as it would after the
// dialog.
class TReportErrorSink {
 public:
  virtual ~TReportErrorSink() = default;
  virtual void ReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                           bool flag) = 0;
};

// The project document every package is merged into at first: the four
// sections and nothing in them.
inline constexpr const char* kEmptyReportsProject =
    "<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports Ostraversion=\"21\"><Reports></Reports>"
    "<DataSourceSets></DataSourceSets><Params></Params><Functions></Functions></OstraReports>";

class TOstraReports : public TReportsBase {
 public:
  VR_CLASS_NAME(TOstraReports)
  explicit TOstraReports(TComponent* owner = nullptr);
  ~TOstraReports() override;

  TOstraReportList ReportList;
  AnsiString InstanceID;
  int32_t CurrentIndex = -1;
  // The export filters, one of each, owned (made by CreateExportFilters).
  std::unique_ptr<TvrExportFilter> HtmlExport, ExcelExport, JpegExport, RtfExport, CsvExport, TextExport, PdfExport;
  THostBehaviour HostBehaviour;
  // Where errors go; none: the error dialog (when ShowErrorDialog). Not
  // owned; set when the program starts.
  TReportErrorSink* ErrorSink = nullptr;
  // What a data source that does not load stops: none, the whole load
  // (LoadAllDataSources raises); set, the error goes here and the other
  // sources still load (the batch: the reports that use it fail on their
  // own). Set when the program starts.
  std::function<void(const TXmlDataSourceRecord& rec, const std::exception& error)> OnDataSourceFailed;
  // Where the package's files come from; none: the engine reads no packet.
  // Not owned; set when the program starts.
  TPackageReader* PackageReader = nullptr;

  // The error goes to ErrorSink when there is one and then to the project's
  // error event; without a sink, as any project reports it.
  void ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                       bool flag) override;

  // The filter an export by file name uses for the name's extension
  // (".html"/".htm", ".xls", ".jpg", ".rtf", ".csv", ".txt", ".pdf", letter
  // case included); none for any other, or before the filters are made.
  TvrExportFilter* FilterOfFileName(const AnsiString& fileName) const;

  // The empty project: no report host is listed or selected, and the
  // document holds the four empty sections.
  virtual void ResetProject();
  // For each parameter, the text of the like-named project parameter as its
  // data type takes it: a text type the text; a whole-number type the text
  // as a number (64 bits for a big integer), 0 when it is none; a
  // floating-point or decimal type the text as a number, 0 when it is none;
  // a date the text as a date, today when it is none; a parameter of any
  // type (array) or of a type not yet known the text as it is. Parameters of
  // the other types keep their values. The title is not used.
  void EditParamValues(TParameters& params, const AnsiString& title) override;
  // Links the client data set of rec to its master source's, loading the
  // master first when it has not loaded yet.
  void LinkMasterDataSource(const TXmlDataSourceRecord& rec) override;
  // Builds the components of one data source: over its data packet when
  // the package reader has one, else a derived source (type 3) over its
  // parents; a source of another type without a packet gets nothing.
  void LoadDataSource(const TXmlDataSourceRecord& rec);
  // Loads every data source of the project in document order; a source
  // that does not load goes as OnDataSourceFailed says.
  void LoadAllDataSources();
  // The data components over one data packet (see CreateSourceComponents),
  // loaded and opened, unless the source's raw data set exists already. A
  // packet beyond the data-packet budget (its size, or statedSize when
  // larger) or one that does not load raises the package reader's
  // PacketLoadError, its components left in place.
  void CreatePacketDataSource(const TXmlDataSourceRecord& rec, const std::string& packet, uint64_t statedSize = 0);
  // The client data set of a derived source (type 3, SQL over the sources
  // its ParentSourceName lists, separated by "," with spaces around a name
  // ignored), built when it does not exist yet: a parent not built yet is
  // loaded first. Nil, with nothing built, for a source of another type, a
  // source whose raw data set exists without a client, a source among its
  // own parents, or a parent that cannot be found (the error "Can not find
  // DataSource:<name>,you must include this datasource in report." goes to
  // ShowReportError with caption "DataSource" and Flag True).
  TDataSet* CreateDerivedDataSource(const TXmlDataSourceRecord& rec);
  // The component-name hook of report objects. The data module's name (in
  // any letter case) answers the data module; a sub-name that names a data
  // source of the project, bare or after "vessa_" (in any letter case),
  // becomes that source's instance name followed by the instance id of the
  // current report, with "vessa_" in front again when it was there, so a
  // template always reaches the data of its own package. Any other name is
  // the global component of that name.
  TComponent* FindComponentHook(const AnsiString& name, AnsiString& subName);
  // The report host of one report of the project, listed in ReportList and
  // made the engine's ReportHost, its report read from stream (a template,
  // or prepared pages for a report that runs from them; none for an
  // automatic report) as HostBehaviour says. Nil when the project has no
  // such report or the list refuses the host.
  TOstraViewerReportImpl* CreateReportHost(TStream* stream, const TXmlReportInfo& info);

 protected:
  // The data components over the raw data set of one source, owned by
  // CustomerData and named by its instance name and InstanceID: the query
  // over the raw data set, the client data set reading it through its
  // provider, and the adapter reports reach the client through. Returns the
  // client, closed.
  TOstraClientDataSet* CreateSourceComponents(const TXmlDataSourceRecord& rec, TDataSet* raw);

  // What every program's engine does when it starts, once its data module
  // and its choices are set: a derived source that arrives again in a
  // package takes the new one's definition, parameters and functions merge
  // as they come, the component-name hook goes in, the project function
  // library works on this project, the project is emptied and the export
  // filters are made.
  void StartPackageEngine();
  // Makes the seven export filters (StartPackageEngine calls it).
  void CreateExportFilters();
  // Makes FindComponentHook the engine context's component-name hook,
  // keeping the one it replaces.
  void InstallComponentHook();
  // Takes this engine's hook out: the replaced hook comes back when this
  // engine's is in place, and an engine made later and still alive keeps its
  // own, putting back what this engine replaced when it goes. Does nothing
  // once done. A derived engine calls it before it frees its data.
  void RemoveComponentHook();

  // Held while one derived source is built (its key: the instance name and
  // instance id). When the key is being built already, the source is among
  // its own parents: Refused() is true and the error "DataSource <name> is
  // built from itself." has gone to ShowReportError (with flag), so the
  // caller builds nothing.
  class TDerivedSourceBuild {
   public:
    TDerivedSourceBuild(TOstraReports& engine, const AnsiString& key, const AnsiString& instanceName, bool flag);
    ~TDerivedSourceBuild();
    TDerivedSourceBuild(const TDerivedSourceBuild&) = delete;
    TDerivedSourceBuild& operator=(const TDerivedSourceBuild&) = delete;
    bool Refused() const { return refused_; }

   private:
    TOstraReports& engine_;
    AnsiString key_;  // lower case
    bool refused_;
  };

 private:
  // The hook this engine installs, told apart from any other by its engine.
  struct TEngineHook {
    TOstraReports* Engine;
    TComponent* operator()(const AnsiString& name, AnsiString& subName) const {
      return Engine->FindComponentHook(name, subName);
    }
  };
  TOstraHackGlobals::TFindComponentHook previousHook_;
  bool hookInstalled_ = false;
  std::set<AnsiString> buildingSources_;  // keys of the derived sources being built, lower case
};

}  // namespace vr
