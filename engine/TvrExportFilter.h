// TvrExportFilter: the base component of every export filter, the order in
// which an export calls it (TvrExportFilter::Export); with it TvrCompressor
// (TvrCompressor.h).
//
// A filter overrides ClearLines, ShowOptionsDialog, BeginExport, EndExport,
// BeginPage, EndPage, ExportObject and ExportTextLine, writes to Stream and
// may read OptionString as name=value pairs separated by ";". Text-based
// filters chain TvrTextRec records (their own descendants) in Lines.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/TvrCompressor.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"

namespace vr {

class TvrView;
class TvrReport;
class TvrProgressForm;
struct TvrPageCopy;

// What a worker of the pages apart made of one page for its filter to take
// in page order (TvrExportFilter::TakePagePiece): a filter's own kind.
struct TvrPagePiece {
  virtual ~TvrPagePiece() = default;
};

// Texts of the export progress window.
inline constexpr int kExportProgressCaptionText = 55203;  // "正在准备报表"
inline constexpr int kExportProgressLineText = 55205;     // "正在处理页:"
inline constexpr int kExportProgressOfText = 55199;       // "从"

// An item of a chain in TvrExportFilter::Lines: the link to the next record
// and a text; filters derive their records with more fields.
struct TvrTextRec {
  virtual ~TvrTextRec();  // frees the rest of the chain without recursion
  std::unique_ptr<TvrTextRec> Next;
  AnsiString Text;
};

// What an export walks: the prepared pages of a report. The report's export
// supplies it; ExportPage reads a page's objects back and gives each its
// export operation (which calls ExportObject and ExportTextLine).
class TvrExportSource {
 public:
  virtual ~TvrExportSource() = default;
  // Step 4 of an export: the report becomes current and master report and
  // takes the page count; answers the number of prepared pages.
  virtual int BeginExportRun() = 0;
  // Whether there is a page `pageIndex`, pageCount being what
  // BeginExportRun answered. A source whose pages are still being built
  // waits here until the page is there or the build has ended.
  virtual bool HasPage(int pageIndex, int pageCount) { return pageIndex < pageCount; }
  virtual void ExportPage(int pageIndex, class TvrExportFilter& filter) = 0;
  // After each page: progress and waiting messages.
  virtual void PageDone(int pageIndex) {}
  virtual bool ShowProgress() const { return false; }
  virtual AnsiString ReportTitle() const { return {}; }
  virtual TvrReport* Report() const { return nullptr; }
  // A copy of page `pageIndex` for the list of another thread, with the
  // value formats of the source after the first `formatsKnown` (which then
  // counts them all); false when the source gives no copies, its pages
  // then going through the export's thread alone.
  virtual bool CopyPage(int pageIndex, size_t& formatsKnown, TvrPageCopy& copy) { return false; }
  // Exports the pages on several threads at once when the source can
  // (ExportPagesApart, TvrExportPagesApart.h, over its CopyPage); false,
  // having done nothing, when they are to go through the filter itself.
  virtual bool ExportPagesApart(TvrExportFilter& filter, int pageCount,
                                const std::function<void(int pageIndex)>& pageDone, bool& cancelled) {
    return false;
  }
};

class TvrExportFilter : public TComponent {
 public:
  VR_CLASS_NAME(TvrExportFilter)
  using TBeforeExportEvent = std::function<void(AnsiString& fileName, bool& bContinue)>;
  using TAfterExportEvent = std::function<void(const AnsiString& fileName)>;

  explicit TvrExportFilter(TComponent* owner = nullptr);
  ~TvrExportFilter() override;

  AnsiString FileName;
  AnsiString OptionString;  // filter options, name=value pairs separated by ";"
  TStream* Stream = nullptr;  // the output file during one export (not owned by the filter)
  std::vector<std::unique_ptr<TvrTextRec>> Lines;  // first records of the chains
  bool ShowDialog = true;
  bool ExportSucess = true;  // the name is spelled so in stored forms
  // The page being exported, in page pixels, set before each page; empty
  // when the source knows no page. Layouts cut what lies beyond it.
  TRect PageBounds;
  bool Default = false;
  TBeforeExportEvent OnBeforeExport;
  TAfterExportEvent OnAfterExport;

  void SetOptionString(const AnsiString& value) { OptionString = value; }

  virtual void ClearLines();
  // 1 (OK) goes on; anything else ends the export.
  virtual int ShowOptionsDialog() { return 1; }
  virtual void BeginExport() {}
  virtual void EndExport() {}
  virtual void BeginPage() {}
  virtual void EndPage() {}
  virtual void ExportObject(int left, int top, TvrView* view) {}
  // For each text line of a text object: its drawing rectangle, the line's
  // position in device pixels, its text, the frame sides that apply to it
  // (0 for turned text) and the object.
  virtual void ExportTextLine(const TRect& rect, int left, int top, const AnsiString& text, int style,
                              TvrView* view) {}
  // Work of the filter's own that an export beside the build gives it while
  // the walk waits for its next page; answers whether it did some (it is
  // asked again while the page is not there and it answers true).
  virtual bool WorkWhileWaiting() { return false; }

  // Pages apart: an export that writes each page by itself (a picture of
  // each) may give workers, filters of its own options, each exporting
  // whole pages on a thread of its own (BeginPageAt, the page's objects,
  // EndPage) in an engine context of its own, so that several pages are
  // exported at once. They are made after BeginExport, on the export's
  // thread, and handed back there once every page is done, before
  // EndExport (AdoptPageWorker: the filter takes what its worker did).
  // None (the default): the pages go through the filter itself, in order.
  virtual std::unique_ptr<TvrExportFilter> MakePageWorker() { return nullptr; }
  virtual void AdoptPageWorker(TvrExportFilter& worker) {}
  // The pages apart raised: the workers have ended, none is adopted, and
  // the filter ends what they left to it (files still being written)
  // before the error reaches the caller.
  virtual void DropPageWorkers() {}
  // A worker's page begins: the page at `pageIndex` of the export (0 the
  // first).
  virtual void BeginPageAt(int pageIndex) { BeginPage(); }
  // A worker's page has ended (EndPage): what its filter is to take of it,
  // or none. The filter takes the pieces on the export's thread, one page
  // after the other in page order, each before its page is reported done
  // (AdoptPagePiece), so that a document written in page order is written
  // by the filter while the workers make the pages after it.
  virtual std::unique_ptr<TvrPagePiece> TakePagePiece() { return nullptr; }
  virtual void AdoptPagePiece(int pageIndex, TvrPagePiece& piece) {}
  // The threads that export pages apart: 1 none (every page on the
  // export's thread), 0 (the default) one for each core the process may
  // use. Process-wide, set at start-up.
  static void SetPageThreads(int threads);
  static int PageThreads();

  // Runs one export into fileName (which OnBeforeExport may change; the name
  // used is handed back). Answers ExportSucess; false also when the export
  // was cancelled. ExportSucess is set true before BeginExport, so a filter
  // that sets it false reports its failure. The progress form, when given
  // and the source shows progress, runs the page loop.
  bool Export(AnsiString& fileName, TvrExportSource& source, TvrProgressForm* progress = nullptr);

  // Several exports over one walk of the pages: every page is read once and
  // each of its objects hands its data and text lines to every filter in
  // turn, so a filter gets the very calls, in the very order, of an Export
  // of its own. Each filter keeps its own steps (OnBeforeExport, options,
  // file, success, OnAfterExport); one that is refused or cancelled drops
  // out and the others go on. `fileNames` pairs with `filters` and gets the
  // names used; the answer holds each filter's result. An error raised by
  // a filter while the pages are walked ends them all and leaves none of
  // their files.
  static std::vector<bool> ExportTogether(const std::vector<TvrExportFilter*>& filters,
                                          std::vector<AnsiString>& fileNames, TvrExportSource& source,
                                          TvrProgressForm* progress = nullptr);
};


}  // namespace vr
