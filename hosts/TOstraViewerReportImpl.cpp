// The report host of the package-running programs. See TOstraViewerReportImpl.h.
#include "hosts/TOstraViewerReportImpl.h"

#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "hosts/TOstraReports.h"
#include "output/TvrPrintTable.h"

namespace vr {

// Engine holds the pointer the base also gets, under the type that has HostBehaviour and
// FilterOfFileName. The methods below read HostBehaviour through it at each call and keep no copy,
// so the engine must outlive its hosts.
TOstraViewerReportImpl::TOstraViewerReportImpl(TOstraXMLNode2* node, TOstraReports* engine)
    : TOstraReportImplBase(node, engine), Engine(engine) {}

// A base step that fails ends the call. A report that isn't automatic, or a program that leaves
// PrepareWithoutWindow off, is finished with the base's work alone.
bool TOstraViewerReportImpl::PrepareReport() {
  if (!TOstraReportImplBase::PrepareReport()) return false;
  if (!Engine->HostBehaviour.PrepareWithoutWindow || ReportType != kAutomaticReport) return true;
  // Set before BuildReport, so that the build runs without the field chooser.
  AutoReport->ShowSelectFields = false;
  AutoReport->BuildReport();
  return AutoReport->InnerReport().PrepareReport();
}

TvrEMFPages* TOstraViewerReportImpl::ShownPages() const {
  TvrReport* report = TypedReport();
  // The shown report's pages are the preview's (an automatic report shows
  // them through a report of its own, not its inner one).
  const bool shown =
      Engine->GetReportHost() == this || (report && OstraPreview && OstraPreview->Report() == report);
  // A preview that has no pages yet falls through to the report's own. A host that is neither
  // current nor in the preview skips the preview's pages, which belong to another report.
  if (OstraPreview && OstraPreview->Pages() && shown) return OstraPreview->Pages();
  return report ? report->EMFPages.get() : nullptr;
}

int TOstraViewerReportImpl::PageCount() const {
  try {
    TvrEMFPages* pages = ShownPages();
    return pages ? pages->Count() : 0;
  } catch (...) {
    return 0;
  }
}

bool TOstraViewerReportImpl::HasSubmitData() {
  try {
    return PagesHaveSubmitData(ShownPages());
  } catch (...) {
    return false;
  }
}

bool TOstraViewerReportImpl::ExportToFile(const AnsiString& fileName, bool showDialog, const AnsiString& option) {
  TvrExportFilter* filter = Engine->FilterOfFileName(fileName);
  TvrReport* report = TypedReport();
  if (!filter || !report) return false;
  // The engine has one filter of each kind for all its hosts, so ShowDialog is put back both after
  // a normal return and before an exception goes on.
  const bool savedShow = filter->ShowDialog;
  filter->ShowDialog = showDialog;
  filter->OptionString = option;
  AnsiString name = fileName;
  bool done = false;
  try {
    done = report->ExportTo(*filter, name);
  } catch (...) {
    filter->ShowDialog = savedShow;
    throw;
  }
  filter->ShowDialog = savedShow;
  return done;
}

void TOstraViewerReportImpl::BeforeExportPrepared(const AnsiString& reportName, bool& canExport,
                                                  AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                                                  AnsiString& optionString) {
  if (THostExportHook* hook = Engine->HostBehaviour.ExportHook)
    hook->BeforeExportPrepared(*this, reportName, canExport, exportFileName, exportIndex, showDialog, optionString);
  else
    BaseBeforeExportPrepared(reportName, canExport, exportFileName, exportIndex, showDialog, optionString);
}

// The qualified call goes past the virtual override. A hook that called BeforeExportPrepared
// instead would be sent back to itself without end.
void TOstraViewerReportImpl::BaseBeforeExportPrepared(const AnsiString& reportName, bool& canExport,
                                                      AnsiString& exportFileName, int& exportIndex, bool& showDialog,
                                                      AnsiString& optionString) {
  TOstraReportImplBase::BeforeExportPrepared(reportName, canExport, exportFileName, exportIndex, showDialog,
                                             optionString);
}

void TOstraViewerReportImpl::AfterExportPrepared(const AnsiString& exportFileName, bool sucess) {
  if (THostExportHook* hook = Engine->HostBehaviour.ExportHook) hook->AfterExportPrepared(*this, exportFileName, sucess);
}

TDataSet* TOstraViewerReportImpl::CreateSourceDataSet(const TXmlDataSourceRecord& rec) {
  if (!Engine->HostBehaviour.HostsBindDataSets) return nullptr;
  // The instance id keeps packages with like-named sources apart: "Orders" with id "_7" looks for
  // "Orders_7". A missing component, or one that is no data set, gives null.
  return dynamic_cast<TDataSet*>(Engine->FindHiddenComponent(rec.SourceName + InstanceID, hkClientDataSet));
}

void TOstraViewerReportImpl::CreateReportDataSets(TOstraXMLNode2*) {
  if (!Engine->HostBehaviour.HostsBindDataSets) return;
  for (const auto& use : ReportXmlInfo().UseSources) {
    // Component names must be unique within one owner, so a name this host already has is passed
    // over.
    if (use.empty() || FindComponent(use)) continue;
    TXmlDataSourceRecord rec;
    // A used name the project doesn't know is skipped before the record is read, and the other
    // sources are still bound.
    if (!Engine->FindDataSourceNode(use)) continue;
    Engine->ReadDataSourceByName(use, rec);
    auto* client = dynamic_cast<TDataSet*>(Engine->FindHiddenComponent(rec.SourceName + InstanceID, hkClientDataSet));
    if (!client) continue;
    auto* adapter = new TvrDBDataSet(this);
    // The name carries no instance id: for "Orders" with id "_7" the client is "Orders_7", but the
    // adapter keeps the bare name a template asks for.
    adapter->SetName(rec.SourceInstanceName.empty() ? use : rec.SourceInstanceName);
    adapter->SetDataSet(client);
  }
}

}  // namespace vr
