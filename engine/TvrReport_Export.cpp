// Exporting prepared pages.
#include "engine/ReportExport.h"

#include <sys/stat.h>

#include <functional>

#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Files.h"

namespace vr {

void TvrReport::ExportData(TvrView* view) {
  if (CurrentFilter && view) CurrentFilter->ExportObject(view->GetLeft(), view->GetTop(), view);
}

void TvrReport::ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                               TvrView* view) {
  if (CurrentFilter) CurrentFilter->ExportTextLine(drawRect, x, y, text, frameTyp, view);
}

namespace {

class PagesSource : public TvrExportSource {
 public:
  PagesSource(TvrReport& report, TvrEMFPages& pages) : report_(report), pages_(pages) {}
  int BeginExportRun() override { return pages_.Count(); }
  void ExportPage(int index, TvrExportFilter& filter) override {
    report_.CurrentFilter = &filter;
    pages_.ExportPage(index);
  }
  void PageDone(int index) override {
    if (report_.OnProgress) report_.OnProgress(index + 1);
  }
  bool ShowProgress() const override { return report_.ShowProgress; }
  AnsiString ReportTitle() const override { return report_.Title; }
  TvrReport* Report() const override { return &report_; }

 private:
  TvrReport& report_;
  TvrEMFPages& pages_;
};

}  // namespace

bool ExportPreparedPages(TvrReport& report, TvrEMFPages& pages, TvrExportFilter& filter, AnsiString& fileName,
                         TvrProgressForm* progress) {
  auto& st = Engine();
  TvrExportFilter* savedFilter = report.CurrentFilter;
  uint8_t savedMode = st.DocMode;
  TvrReport* savedReport = st.CurReport;
  struct Restore {
    std::function<void()> f;
    ~Restore() { f(); }
  } restore{[&] {
    report.CurrentFilter = savedFilter;
    st.DocMode = savedMode;
    st.CurReport = savedReport;
  }};
  st.DocMode = dmPrinting;
  st.CurReport = &report;
  report.CurrentFilter = &filter;
  PagesSource source(report, pages);
  AnsiString target = fileName;
  struct stat before {};
  bool existed = ::stat(DiskPath(target).c_str(), &before) == 0;
  // Remove what this export wrote; a file it never touched stays.
  auto removeWritten = [&] {
    for (const AnsiString& name : {target, fileName}) {
      struct stat now {};
      if (name.empty() || ::stat(DiskPath(name).c_str(), &now) != 0) continue;
      bool touched = !existed || name != target || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                     now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_size != before.st_size;
      if (touched) DeleteFile(name);
    }
  };
  bool ok;
  try {
    ok = filter.Export(fileName, source, progress);
  } catch (...) {
    removeWritten();
    throw;
  }
  if (!ok) removeWritten();  // a filter that reported a failure leaves no partial file
  return ok;
}

}  // namespace vr
