// TvrPageReaders: pages read into records on threads of their own.
#include "engine/TvrPageReaders.h"

#include <algorithm>

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// Spreads the reading of an export's pages over reader threads while the filter's calls stay on
// the export's thread. Play frees the page played before, hands copies of the next pages to a
// queue, waits for its own page and replays that page's recorded calls into the filter. A reader
// takes a copy from the queue, records it through a recording filter into its own report, and
// files the result by page index. One lock guards the queue, the read pages, the value formats and
// the stop and failure flags. Pages are to be played once, in rising order, because handing out
// only moves forward and playing takes the record out of the map.
void TvrRecordingFilter::ExportObject(int left, int top, TvrView* view) {
  TvrRecordedExport::TCall call;
  call.Kind = TvrRecordedExport::rkObject;
  call.Left = left;
  call.Top = top;
  // A text object's own object call names its copy as it was read.
  call.View = view && view == Record->Drawing && Record->Standing ? Record->Standing : view;
  Record->Calls.push_back(std::move(call));
}

void TvrRecordingFilter::ExportTextLine(const TRect& rect, int left, int top, const AnsiString& text, int style,
                                        TvrView* view) {
  TvrRecordedExport::TCall call;
  call.Kind = TvrRecordedExport::rkTextLine;
  call.Left = left;
  call.Top = top;
  call.Rect = rect;
  call.Style = style;
  call.Text = text;
  call.View = view;
  // The width the object measured the line at, which the filter may check
  // the line by: told again when the call is played, not measured again.
  if (const TvrMemoView* memo = AsMemoView(view)) call.Width = memo->ExportedLineWidth();
  Record->Calls.push_back(std::move(call));
}

void PlayRecordedExport(const TvrRecordedExport& record, const std::exception_ptr& error, TvrExportFilter& filter) {
  // How far ahead of the call played, and over how many cache lines of its
  // object, the memory is asked for: the objects were made on a reader's
  // core, and what the filters read of an object a few calls on is asked
  // for now, so that it is here when they come to it.
  constexpr size_t kCallsAhead = 4;
  constexpr size_t kObjectLines = 16;
  TRestore<uint8_t> version(Engine().StreamVersion, record.StreamVersion);
  const std::vector<TvrRecordedExport::TCall>& calls = record.Calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    // The last four calls have nothing ahead of them. With 10 calls, call 5 asks for call 9, and
    // from call 6 on nothing is asked for.
    if (i + kCallsAhead < calls.size()) {
      const char* ahead = reinterpret_cast<const char*>(calls[i + kCallsAhead].View);
      // Sixteen lines of 64 bytes cover 1024 bytes, which may reach past the object; a prefetch
      // does not fault on such an address. A call without a view is skipped.
      for (size_t line = 0; ahead && line < kObjectLines; ++line) __builtin_prefetch(ahead + 64 * line);
      __builtin_prefetch(calls[i + kCallsAhead].Text.data());
    }
    const TvrRecordedExport::TCall& c = calls[i];
    switch (c.Kind) {
      case TvrRecordedExport::rkObject:
        filter.ExportObject(c.Left, c.Top, c.View);
        break;
      case TvrRecordedExport::rkTextLine:
        // A negative width means none was recorded. Otherwise the memo holds the width just for
        // this call, and the guard sets it back to -1 even when the filter throws.
        if (TvrMemoView* memo = c.Width >= 0 ? AsMemoView(c.View) : nullptr) {
          struct TWidthTold {
            TvrMemoView& Memo;
            ~TWidthTold() { Memo.SetExportedLineWidth(-1); }
          } told{*memo};
          memo->SetExportedLineWidth(c.Width);
          filter.ExportTextLine(c.Rect, c.Left, c.Top, c.Text, c.Style, c.View);
        } else {
          filter.ExportTextLine(c.Rect, c.Left, c.Top, c.Text, c.Style, c.View);
        }
        break;
      // A live object exports itself at this point of the order, on the playing thread, so its
      // view must not be null.
      case TvrRecordedExport::rkLive:
        c.View->ExportData();
        break;
    }
  }
  if (error) std::rethrow_exception(error);
}

std::string RecordPageCopy(TvrEMFPages& pages, TvrRecordingFilter& recorder, TvrPageCopy copy,
                           TvrRecordedExport& record, std::exception_ptr& error) {
  pages.AddCopy(std::move(copy));
  const int at = pages.Count() - 1;
  recorder.Record = &record;
  record.Calls.reserve(recorder.CallsBefore);
  record.Objects.reserve(recorder.ObjectsBefore);
  recorder.PageBounds = PreparedPageBounds(pages.Pages(at));
  // An exception is kept rather than passed on, so the page is still deleted below and the calls
  // recorded before it remain playable.
  try {
    pages.RecordPage(at, record);
  } catch (...) {
    error = std::current_exception();
  }
  recorder.Record = nullptr;
  recorder.CallsBefore = record.Calls.size();
  recorder.ObjectsBefore = record.Objects.size();
  std::string bytes = pages.DropPageStream(at);
  pages.Delete(at);
  return bytes;
}

// The hook is taken from the calling thread's context, so call this before the threads start.
// Copies of the function share one mutex, which lives as long as the last copy.
std::function<void(const AnsiString& message)> WarningsFromThreads() {
  auto told = std::make_shared<std::mutex>();
  std::function<void(const AnsiString& message)> warnings;
  if (auto hook = OstraHackGlobals().WarningHook)
    warnings = [told, hook](const AnsiString& message) {
      std::lock_guard<std::mutex> g(*told);
      hook(message);
    };
  return warnings;
}

TvrPageReaders::TvrPageReaders(TvrEMFPages& pages, int count, int readers)
    : pages_(pages), count_(count), ahead_(std::max(1, readers) * kPagesAheadEach) {
  // What the objects carry on past while they are read is told as on the
  // export's thread.
  auto warnings = WarningsFromThreads();
  // Set before the first thread starts, since a finishing reader counts it down and Play takes
  // zero to mean that no page will come.
  running_ = readers;
  // Sized once, before the threads start: Read keeps a reference to its own element, which a later
  // resize would leave dangling.
  playedBy_.resize(static_cast<size_t>(readers));
  for (int k = 0; k < readers; ++k)
    threads_.emplace_back([this, warnings, k] {
      try {
        TEngineContextScope scope;  // a fresh context, this thread's
        OstraHackGlobals().WarningHook = warnings;
        Read(k);
      } catch (...) {
        std::lock_guard<std::mutex> g(lock_);
        if (!failed_) failed_ = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> g(lock_);
        --running_;
      }
      forExport_.notify_all();
    });
}

// A reader in the middle of a page finishes it first; pages still queued are dropped. The joins
// must end before the members the threads use are destroyed.
TvrPageReaders::~TvrPageReaders() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopped_ = true;
    queue_.clear();
  }
  forReaders_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// With 4 readers the lead is 8 pages, so Play(0) hands out pages 0 to 8 and Play(1) adds just page
// 9. Copying needs no lock, as the list and both counters belong to the export's thread.
void TvrPageReaders::HandOut(int upTo) {
  while (handed_ < count_ && handed_ <= upTo) {
    TvrPageCopy copy = pages_.CopyPage(handed_, formatsKnown_);
    formatsKnown_ = pages_.ValueFormatCount();
    {
      std::lock_guard<std::mutex> g(lock_);
      queue_.push_back({handed_, std::move(copy)});
    }
    forReaders_.notify_one();
    ++handed_;
  }
}

void TvrPageReaders::Play(int index, TvrExportFilter& filter) {
  Let();
  HandOut(index + ahead_);
  {
    std::unique_lock<std::mutex> g(lock_);
    // A failure or the end of the last reader also ends the wait, otherwise the export would hang.
    // A page already read is still played after another reader has failed.
    forExport_.wait(g, [&] { return read_.count(index) || failed_ || running_ == 0; });
    auto it = read_.find(index);
    if (it == read_.end()) {
      if (failed_) std::rethrow_exception(failed_);
      throw EListError("the page " + IntToStr(index + 1) + " of the export was not read");
    }
    // The page is owned here until the next Let, so its objects outlive the filter calls. Playing
    // happens outside the lock and the readers go on meanwhile.
    played_ = std::move(it->second);
    read_.erase(it);
  }
  PlayRecordedExport(played_->Record, played_->Error, filter);
}

void TvrPageReaders::Let() {
  if (!played_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    playedBy_[static_cast<size_t>(played_->Reader)].push_back(std::move(played_));
  }
  // The page must reach the reader that made it, so they are all woken; waking just one might pick
  // another, which would go back to sleep.
  forReaders_.notify_all();
}

void TvrPageReaders::Read(int reader) {
  TvrReport report(nullptr);
  auto& st = Engine();
  st.DocMode = dmPrinting;
  st.CurReport = &report;
  TvrRecordingFilter recorder;
  report.CurrentFilter = &recorder;
  TvrEMFPages& pages = *report.EMFPages;
  size_t formatsKnown = 0;
  std::vector<std::unique_ptr<TRead>>& mine = playedBy_[static_cast<size_t>(reader)];
  std::vector<std::unique_ptr<TRead>> freeing;
  for (;;) {
    TJob job;
    {
      std::unique_lock<std::mutex> g(lock_);
      forReaders_.wait(g, [&] { return stopped_ || !queue_.empty() || !mine.empty(); });
      freeing.swap(mine);
      if (stopped_) return;
      if (queue_.empty()) {
        g.unlock();
        freeing.clear();  // outside the lock
        continue;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      // Taking the job and adding its formats happen under one lock, which keeps the formats in
      // page order. A reader that knows 3 of 5 formats then gets the last two with its page.
      for (auto& f : job.Copy.NewFormats) formats_.push_back(std::move(f));
      job.Copy.NewFormats.assign(formats_.begin() + static_cast<std::ptrdiff_t>(formatsKnown), formats_.end());
      formatsKnown = formats_.size();
    }
    freeing.clear();  // outside the lock
    auto page = std::make_unique<TRead>();
    page->Reader = reader;
    RecordPageCopy(pages, recorder, std::move(job.Copy), page->Record, page->Error);
    {
      std::lock_guard<std::mutex> g(lock_);
      read_.emplace(job.Index, std::move(page));
    }
    forExport_.notify_all();
  }
}

}  // namespace vr
