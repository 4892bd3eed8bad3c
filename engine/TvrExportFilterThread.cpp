// TvrExportFilterThread: the hand-over of finished pages and the export
// thread that walks them.
#include "engine/TvrExportFilterThread.h"

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrReport.h"

namespace vr {

// The pages as the export thread's walk sees them: each is taken from the
// queue when the walk asks for it, appended to the thread's own list, and
// let go of once exported.
class TvrExportFilterThread::TStreamedPages : public TvrExportSource {
 public:
  TStreamedPages(TvrExportFilterThread& owner, TvrReport& report) : owner_(owner), report_(report) {}
  int BeginExportRun() override { return 0; }  // not known before the build ends
  bool HasPage(int index, int) override {
    TvrPageCopy copy;
    {
      std::unique_lock<std::mutex> lock(owner_.lock_);
      owner_.changed_.wait(lock, [&] { return !owner_.queue_.empty() || owner_.ended_ || owner_.stopped_; });
      if (owner_.stopped_) {
        // The walk ends as a cancelled one: no success, no file.
        report_.Terminated = true;
        return true;
      }
      if (owner_.queue_.empty()) return false;
      copy = std::move(owner_.queue_.front());
      owner_.queue_.pop_front();
    }
    owner_.changed_.notify_all();  // room for the build
    owner_.sums_.push_back({static_cast<int64_t>(copy.Bytes.size()), TvrEMFPages::HashPageBytes(copy.Bytes)});
    report_.EMFPages->AddCopy(std::move(copy));
    (void)index;
    return true;
  }
  void ExportPage(int index, TvrExportFilter& filter) override {
    report_.CurrentFilter = &filter;
    filter.PageBounds = PreparedPageBounds(report_.EMFPages->Pages(index));
    report_.EMFPages->ExportPage(index);
  }
  void PageDone(int index) override { report_.EMFPages->DropPageStream(index); }
  TvrReport* Report() const override { return &report_; }

 private:
  TvrExportFilterThread& owner_;
  TvrReport& report_;
};

TvrExportFilterThread::TvrExportFilterThread(std::vector<TvrExportFilter*> filters, std::vector<AnsiString> fileNames,
                                             std::function<void()> start, size_t waiting)
    : filters_(std::move(filters)),
      names_(std::move(fileNames)),
      start_(std::move(start)),
      waiting_(waiting < 1 ? 1 : waiting),
      thread_([this] { Run(); }) {}

TvrExportFilterThread::~TvrExportFilterThread() {
  if (!thread_.joinable()) return;
  Stop();
  thread_.join();
}

void TvrExportFilterThread::Run() {
  try {
    TEngineContextScope scope;  // a fresh context, this thread's
    if (start_) start_();
    // The pages' report on this thread: its list takes the copies.
    TvrReport report(nullptr);
    auto& st = Engine();
    st.DocMode = dmPrinting;
    st.CurReport = &report;
    report.CurrentFilter = filters_.size() == 1 ? filters_[0] : nullptr;
    TStreamedPages pages(*this, report);
    results_ = TvrExportFilter::ExportTogether(filters_, names_, pages);
    report.CurrentFilter = nullptr;
  } catch (...) {
    error_ = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    done_ = true;
    queue_.clear();
  }
  changed_.notify_all();
}

void TvrExportFilterThread::HandOver(TvrEMFPages& pages, int finished) {
  if (finished > pages.Count()) finished = pages.Count();
  while (handed_ < finished) {
    {
      std::unique_lock<std::mutex> lock(lock_);
      changed_.wait(lock, [&] { return queue_.size() < waiting_ || done_ || stopped_; });
      if (done_ || stopped_) return;  // the export has ended (Finish tells why)
    }
    TvrPageCopy copy = pages.CopyPage(handed_, formatsHanded_);
    formatsHanded_ = pages.ValueFormatCount();
    {
      std::lock_guard<std::mutex> lock(lock_);
      queue_.push_back(std::move(copy));
    }
    changed_.notify_all();
    ++handed_;
  }
}

std::vector<bool> TvrExportFilterThread::Finish(TvrEMFPages& pages, std::vector<AnsiString>& fileNames) {
  HandOver(pages, pages.Count());
  {
    std::lock_guard<std::mutex> lock(lock_);
    ended_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
  fileNames = names_;
  return results_;
}

bool TvrExportFilterThread::PagesUnchanged(const TvrEMFPages& pages) const {
  if (pages.Count() != handed_ || static_cast<int>(sums_.size()) != handed_) return false;
  for (int i = 0; i < handed_; ++i)
    if (!pages.PageHolds(i, sums_[static_cast<size_t>(i)].Size, sums_[static_cast<size_t>(i)].Hash)) return false;
  return true;
}

void TvrExportFilterThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace vr
