// TOstraViewerReportImpl: the report host of a program that runs the reports
// of report packages (the viewer and the batch tool). Its data come from the
// package, through its engine (hosts/TOstraReports.h); what differs between
// the programs the engine's HostBehaviour gives, set when the program starts:
//
//   - PrepareWithoutWindow: an automatic table report builds its table report
//     over its data set and prepares it with no window (no field chooser, no
//     preview); otherwise the host prepares as the host base does;
//   - HostsBindDataSets: the report reaches the package's client data sets
//     through the host (CreateSourceDataSet, CreateReportDataSets);
//     otherwise the host creates no data sets and the engine binds them;
//   - ExportHook: what an export of prepared pages adds (the viewer sends
//     exports to its server); without one the host base's export steps run.
#pragma once

#include "hosts/TOstraReportBase.h"

namespace vr {

class TOstraReports;
class TOstraViewerReportImpl;
class TvrEMFPages;

// The export steps a program adds to its hosts. BeforeExportPrepared takes
// the place of the host's own step (which it may run through the host's
// BaseBeforeExportPrepared); AfterExportPrepared follows every export.
class THostExportHook {
 public:
  virtual ~THostExportHook() = default;
  virtual void BeforeExportPrepared(TOstraViewerReportImpl& host, const AnsiString& reportName, bool& canExport,
                                    AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                                    AnsiString& optionString) = 0;
  virtual void AfterExportPrepared(TOstraViewerReportImpl& host, const AnsiString& exportFileName, bool success) = 0;
};

class TOstraViewerReportImpl : public TOstraReportImplBase {
 public:
  VR_CLASS_NAME(TOstraViewerReportImpl)
  TOstraViewerReportImpl(TOstraXMLNode2* node, TOstraReports* engine);
  AnsiString TabCaption;
  bool CanDelete = false;
  TOstraReports* Engine;  // not owned

  bool PrepareReport() override;
  // The prepared pages the report shows: the preview's while the report is
  // the engine's current one or the preview holds its pages, else the
  // report's own; none before the report exists.
  TvrEMFPages* ShownPages() const;
  // The number of those pages; 0 without pages or when they cannot be
  // counted.
  int PageCount() const;
  // Whether one of those pages holds a text object that takes part in a
  // submission; false without pages or on any error.
  bool HasSubmitData() override;
  // Exports the report to fileName with the engine's filter of its extension
  // (TOstraReports::FilterOfFileName); any other extension exports nothing.
  // False when nothing was exported.
  bool ExportToFile(const AnsiString& fileName, bool showDialog, const AnsiString& option);

  void BeforeExportPrepared(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                            int& exportIndex, bool& showDialog, AnsiString& optionString) override;
  void AfterExportPrepared(const AnsiString& exportFileName, bool sucess) override;
  // The host base's own step before an export.
  void BaseBeforeExportPrepared(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                                int& exportIndex, bool& showDialog, AnsiString& optionString);

  // With HostsBindDataSets: the package's client data set of the source.
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord& rec) override;
  // With HostsBindDataSets: templates name their data sets by the bare
  // source name, which the engine looks up among the report owner's
  // components: one engine data set per used source, owned by the host, over
  // the package's client data set of that source.
  void CreateReportDataSets(TOstraXMLNode2* node) override;
  void FreeDataSets() override {}
};

}  // namespace vr
