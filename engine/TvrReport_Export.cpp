// Exporting prepared pages.
#include "engine/ReportExport.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrExportPagesApart.h"
#include "engine/TvrPageReaders.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/IntRange.h"

namespace vr {

void TvrReport::ExportData(TvrView* view) {
  if (CurrentFilter && view) CurrentFilter->ExportObject(view->GetLeft(), view->GetTop(), view);
}

void TvrReport::ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                               TvrView* view) {
  if (CurrentFilter) CurrentFilter->ExportTextLine(drawRect, x, y, text, frameTyp, view);
}

TRect PreparedPageBounds(const TvrEMFPage& page) {
  auto pixels = [](int32_t tenths) { return ClampToInt(std::llround(tenths * kDesignPixelsPerInch / 254)); };
  const int most = pixels(kMaxStoredPaperSide);
  int w = page.PrnInfo.PageWidth, h = page.PrnInfo.PageHeight;
  if (w <= 0 || h <= 0) {
    w = pixels(page.pgWidth);
    h = pixels(page.pgHeight);
  }
  return TRect{0, 0, w > 0 && w < most ? w : most, h > 0 && h < most ? h : most};
}

namespace {

// Pages fewer than these are read on the export's thread alone: readers
// of their own would cost more than they save.
constexpr int kLeastPagesForReaders = 16;

// Readers for the pages of an export whose filters take them one after
// the other: one for each core the process may use but the export's own,
// at most TvrPageReaders' own bound; none below two.
int ReadersToUse(int pageCount) {
  constexpr int kMostReaders = 6;
  const int threads = TvrExportFilter::PageThreads();
  if (threads < 3 || pageCount < kLeastPagesForReaders) return 0;
  return std::min(threads - 1, kMostReaders);
}

class PagesSource : public TvrExportSource {
 public:
  PagesSource(TvrReport& report, TvrEMFPages& pages) : report_(report), pages_(pages) {}
  int BeginExportRun() override { return pages_.Count(); }
  void ExportPage(int index, TvrExportFilter& filter) override {
    report_.CurrentFilter = &filter;
    filter.PageBounds = PreparedPageBounds(pages_.Pages(index));
    // The pages go to the filters in order (no workers of their own took
    // them apart): they are read ahead on threads of their own, and each
    // played here as it comes.
    if (!asked_) {
      asked_ = true;
      if (const int n = ReadersToUse(pages_.Count()))
        readers_ = std::make_unique<TvrPageReaders>(pages_, pages_.Count(), n);
    }
    if (readers_)
      readers_->Play(index, filter);
    else
      pages_.ExportPage(index);
  }
  void PageDone(int index) override {
    if (readers_) readers_->Let();
    if (report_.OnProgress) report_.OnProgress(index + 1);
  }
  bool ShowProgress() const override { return report_.ShowProgress; }
  AnsiString ReportTitle() const override { return report_.Title; }
  TvrReport* Report() const override { return &report_; }
  bool CopyPage(int index, size_t& formatsKnown, TvrPageCopy& copy) override {
    copy = pages_.CopyPage(index, formatsKnown);
    formatsKnown = pages_.ValueFormatCount();
    return true;
  }
  bool ExportPagesApart(TvrExportFilter& filter, int pageCount, const std::function<void(int pageIndex)>& pageDone,
                        bool& cancelled) override {
    return vr::ExportPagesApart(filter, *this, pageCount, pageDone, cancelled);
  }

 private:
  TvrReport& report_;
  TvrEMFPages& pages_;
  bool asked_ = false;  // whether readers were asked for
  std::unique_ptr<TvrPageReaders> readers_;
};

}  // namespace

std::vector<bool> ExportPreparedPages(TvrReport& report, TvrEMFPages& pages,
                                      const std::vector<TvrExportFilter*>& filters,
                                      std::vector<AnsiString>& fileNames, TvrProgressForm* progress) {
  auto& st = Engine();
  TRestore<uint8_t> mode(st.DocMode, dmPrinting);
  TRestore<TvrReport*> current(st.CurReport, &report);
  TRestore<TvrExportFilter*> filter(report.CurrentFilter, filters.size() == 1 ? filters[0] : nullptr);
  // A cancel of an earlier build or print does not stop this export.
  report.Terminated = false;
  PagesSource source(report, pages);
  // Each filter writes beside its file and replaces it only on success, so a
  // failed or cancelled export leaves nothing of its own behind.
  return TvrExportFilter::ExportTogether(filters, fileNames, source, progress);
}

bool ExportPreparedPages(TvrReport& report, TvrEMFPages& pages, TvrExportFilter& filter, AnsiString& fileName,
                         TvrProgressForm* progress) {
  std::vector<AnsiString> names{fileName};
  const bool ok = ExportPreparedPages(report, pages, {&filter}, names, progress)[0];
  fileName = names[0];
  return ok;
}

}  // namespace vr
