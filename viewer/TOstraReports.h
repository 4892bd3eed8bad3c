// TOstraReports: the viewer's report engine. It takes report packages apart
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
#pragma once

#include <functional>
#include <memory>

#include "platform/data/TDataSource.h"
#include "viewer/Ostra_CommUtil.h"
#include "viewer/TOstraReportList.h"
#include "viewer/TReportsBase.h"
#include "viewer/TViewerPackage.h"
#include "viewer/TVessaServerCommand.h"

namespace vr {

class TOstraReports;
class TOstraReportImplBase;
class TvrPreview;

// The query over a data packet or over the parents of a derived source.
// Opening binds the project parameters to the SQL's ":name" markers (never
// spliced into the text); closing restores the text it had.
class TOstraViewXQuery : public TOstraxQueryBase {
 public:
  VR_CLASS_NAME(TOstraViewXQuery)
  explicit TOstraViewXQuery(TComponent* owner = nullptr);
  ~TOstraViewXQuery() override;

  TOstraReports* Engine = nullptr;
  AnsiString SourceName;
  AnsiString SavedSql;
  bool ReopenOnError = false;
  AnsiString BaseSQL;

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
};

// The viewer's report host: its data comes from the packages, so it creates
// no data sets of its own; a source it asks for is the engine's client data
// set of that source in the host's package.
class TOstraViewerReportImpl : public TOstraReportImplBase {
 public:
  VR_CLASS_NAME(TOstraViewerReportImpl)
  TOstraViewerReportImpl(TOstraXMLNode2* node, TOstraReports* engine);
  AnsiString TabCaption;
  bool CanDelete = false;
  TOstraReports* Engine;
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord& rec) override;
  // Templates name their data sets by the bare source name, which the
  // engine looks up among the report owner's components: one engine data
  // set per used source, owned by the host, over the package's client data
  // set of that source.
  void CreateReportDataSets(TOstraXMLNode2* node) override;
  void FreeDataSets() override {}
};

class TOstraReports : public TReportsBase {
 public:
  VR_CLASS_NAME(TOstraReports)
  explicit TOstraReports(TComponent* owner = nullptr);
  ~TOstraReports() override;

  bool LinkLoading = false;
  AnsiString LinkQuery;
  AnsiString PackageUrl;
  TOstraReportList ReportList;
  int32_t PreviousIndex = -1;
  int32_t CurrentIndex = -1;
  TVessaServerCommand ServerCommand;
  AnsiString InstanceID;
  AnsiString HosAddress;
  int32_t Port = 80;
  AnsiString ContextPath;
  AnsiString TempFolder;  // private, with its trailing separator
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
  // temporary folder. False (reason on stderr) when it cannot be read.
  bool LoadCommands(const AnsiString& text = AnsiString());
  void ClearAll();
  void ResetProject();

  void LoadAllDataSources();
  void LoadDataSource(const TXmlDataSourceRecord& rec);
  void CreatePacketDataSource(const TXmlDataSourceRecord& rec, TStream& stream);
  TDataSet* CreateDerivedDataSource(const TXmlDataSourceRecord& rec);
  TOstraViewerReportImpl* CreateReportHost(TStream* stream, const TXmlReportInfo& info);
  void LinkMasterDataSource(const TXmlDataSourceRecord& rec) override;
  void EditParamValues(TParameters& params, const AnsiString& title) override;

  // The filter of a user control: dataSetRef is "<module>.<data set>", where
  // the condition text and sort text chosen (each may be empty).
  bool ApplyWhere(const AnsiString& dataSetRef, const AnsiString& where, const AnsiString& sort);
  void RefreshDependents(const AnsiString& sourceName);
  void ReopenDataSource(const TXmlDataSourceRecord& rec);
  // The component lookup of report objects: "CustomerData" with a sub-name
  // "vessa_<source>" reaches the data of the current report's package.
  TComponent* FindComponentHook(const AnsiString& name, AnsiString& subName);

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

 private:
  void LoadMergedReport(const TXmlReportInfo& info, bool& exists, bool before);
  void RefreshMergedDataSource(const TXmlDataSourceRecord& rec, bool& exists, bool before);
  void Fail(const AnsiString& why);
  void FreeDataComponents();
  TComponent* FindData(const AnsiString& name) const;
  std::unique_ptr<TComponent> OwnedData_;
};

}  // namespace vr
