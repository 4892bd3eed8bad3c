// TvrExportFilterThread: the hand-over of finished pages and the export
// thread that walks them.
#include "engine/TvrExportFilterThread.h"

#include <sched.h>

#include <algorithm>

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrExportPagesApart.h"
#include "engine/TvrPageReaders.h"
#include "engine/TvrReport.h"
#include "platform/rtl/ThreadPriority.h"

namespace vr {

namespace {

// Smaller bytes are not kept as spares: the allocator serves them well.
constexpr size_t kLeastSpareBytes = 1024;

}  // namespace

// One page as a reader made it ready: its paper for the export thread's
// list, the size of its bytes, and the record of its export (or the error
// its reading raised, after the calls recorded before it).
struct TvrExportFilterThread::TReadPage {
  int Reader = 0;
  TvrPageCopy Paper;
  size_t Size = 0;
  TvrRecordedExport Record;
  std::exception_ptr Error;
};

// The pages as the export thread's walk sees them: each is taken, read, in
// page order when the walk asks for it, its paper appended to the thread's
// own list, and played into the filters.
class TvrExportFilterThread::TStreamedPages : public TvrExportSource {
 public:
  TStreamedPages(TvrExportFilterThread& owner, TvrReport& report) : owner_(owner), report_(report) {}
  ~TStreamedPages() override { Let(); }
  int BeginExportRun() override { return 0; }  // not known before the build ends
  // It gives no copies, so its pages go through the filter itself; the
  // filter still makes its workers first, as for any source.
  bool ExportPagesApart(TvrExportFilter& filter, int pageCount, const std::function<void(int pageIndex)>& pageDone,
                        bool& cancelled) override {
    return vr::ExportPagesApart(filter, *this, pageCount, pageDone, cancelled);
  }
  bool HasPage(int index, int) override {
    if (owner_.readers_.empty()) return TakeCopy();
    Let();
    {
      std::unique_lock<std::mutex> lock(owner_.lock_);
      owner_.WaitForExport(lock, [&] {
        return owner_.read_.count(index) || owner_.stopped_ || (owner_.readersLeft_ == 0 && owner_.ended_);
      });
      if (owner_.stopped_) {
        // The walk ends as a cancelled one: no success, no file.
        report_.Terminated = true;
        return true;
      }
      auto it = owner_.read_.find(index);
      if (it == owner_.read_.end()) return false;
      page_ = std::move(it->second);
      owner_.read_.erase(it);
    }
    ++owner_.walked_;
    report_.EMFPages->AddCopy(std::move(page_->Paper));
    return true;
  }
  void ExportPage(int index, TvrExportFilter& filter) override {
    report_.CurrentFilter = &filter;
    filter.PageBounds = PreparedPageBounds(report_.EMFPages->Pages(index));
    if (owner_.readers_.empty()) {
      report_.EMFPages->ExportPage(index);
      return;
    }
    if (!page_) return;  // a stopped walk
    PlayRecordedExport(page_->Record, page_->Error, filter);
  }
  void PageDone(int index) override {
    std::string bytes = report_.EMFPages->DropPageStream(index);
    if (bytes.capacity() >= kLeastSpareBytes) {
      std::lock_guard<std::mutex> lock(owner_.lock_);
      owner_.KeepSpare(bytes);
    }
    Let();  // what was not kept is freed outside the lock
  }
  TvrReport* Report() const override { return &report_; }

 private:
  // Without readers: the next page's copy itself, read here as it is
  // exported.
  bool TakeCopy() {
    TvrPageCopy copy;
    {
      std::unique_lock<std::mutex> lock(owner_.lock_);
      owner_.WaitForExport(lock, [&] { return !owner_.queue_.empty() || owner_.ended_ || owner_.stopped_; });
      if (owner_.stopped_) {
        report_.Terminated = true;
        return true;
      }
      if (owner_.queue_.empty()) return false;
      copy = std::move(owner_.queue_.front());
      owner_.queue_.pop_front();
      owner_.queueBytes_ -= copy.Bytes.size();
    }
    owner_.forBuild_.NotifyOne();  // room for the build
    ++owner_.walked_;
    report_.EMFPages->AddCopy(std::move(copy));
    return true;
  }
  // The page played goes to its reader, which frees its objects (and so
  // makes room for its next read).
  void Let() {
    if (!page_) return;
    {
      std::lock_guard<std::mutex> lock(owner_.lock_);
      const auto reader = static_cast<size_t>(page_->Reader);
      owner_.played_[reader].push_back(std::move(page_));
    }
    owner_.forReaders_.NotifyAll();
  }

  TvrExportFilterThread& owner_;
  TvrReport& report_;
  std::unique_ptr<TReadPage> page_;
};

template <class Ready>
void TvrExportFilterThread::WaitForExport(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    // The filters' own work first, while they have some.
    lock.unlock();
    bool worked = false;
    for (TvrExportFilter* filter : filters_) worked = filter->WorkWhileWaiting() || worked;
    lock.lock();
    if (!worked) {
      forExport_.Wait(lock, ready);
      return;
    }
  }
}

namespace {

// Played pages come back to their reader, which frees their objects and
// keeps a few of the pages themselves, emptied, for its next reads: their
// lists of calls and objects keep their room, so that reading a page asks
// the heap for no large block (a request of one makes it merge every small
// block freed since, which the next page's objects would have taken back as
// they were).
constexpr size_t kSparePages = 2;

}  // namespace

void TvrExportFilterThread::KeepForReuse(std::vector<std::unique_ptr<TReadPage>>& played,
                                         std::vector<std::unique_ptr<TReadPage>>& spare) {
  for (std::unique_ptr<TReadPage>& page : played) {
    if (spare.size() >= kSparePages) break;
    page->Record.Objects.clear();
    page->Record.Calls.clear();
    page->Record.Drawing = page->Record.Standing = nullptr;
    page->Error = nullptr;
    page->Paper = TvrPageCopy();
    page->Size = 0;
    spare.push_back(std::move(page));
  }
  played.clear();
}

namespace {

// Readers are used from this many cores on, and then at least this many.
constexpr int kLeastCoresForReaders = 6;
constexpr int kLeastReaders = 3;

// The build, the export thread, and the fetch and the packer together take
// about three cores; the readers share what is left. Reading is the largest
// part of the export (a list of a million rows: some 13 processor-seconds of
// reading against the build's 5 or 6), so with fewer readers than three they
// fall behind the build, which then waits for room in the queue, and they
// become the run's longest thread. Past about half the cores more readers
// only compete with the build for the processor and the memory it works in.
// Reading into records costs more than reading as the export goes (a text
// object is read twice, every call kept): one reader alone is slower than
// none, so a machine of fewer than six cores has none.
int ReadersFor(int asked) {
  if (asked < 0) return 0;
  if (asked > 0) return std::min(asked, TvrExportFilterThread::kMostReaders);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int n = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  if (n < kLeastCoresForReaders) return 0;
  const int readers = std::max(n / 2 - 1, kLeastReaders);
  return std::min(readers, TvrExportFilterThread::kMostReaders);
}

}  // namespace

TvrExportFilterThread::TvrExportFilterThread(std::vector<TvrExportFilter*> filters, std::vector<AnsiString> fileNames,
                                             std::function<void()> start, size_t waiting, int readers)
    : filters_(std::move(filters)),
      names_(std::move(fileNames)),
      start_(std::move(start)),
      waiting_(waiting < 1 ? 1 : waiting) {
  const int n = ReadersFor(readers);
  readersLeft_ = n;
  played_.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) readers_.emplace_back([this, k] { Read(k); });
  thread_ = std::thread([this] { Run(); });
}

TvrExportFilterThread::~TvrExportFilterThread() {
  if (thread_.joinable() || !readers_.empty()) Stop();
  if (thread_.joinable()) thread_.join();
  EndReaders();
}

void TvrExportFilterThread::EndReaders() {
  for (std::thread& t : readers_)
    if (t.joinable()) t.join();
  readers_.clear();
}

void TvrExportFilterThread::Run() {
  try {
    TEngineContextScope scope;  // a fresh context, this thread's
    // The pages' report on this thread: its list takes the papers.
    TvrReport report(nullptr);
    BeginThread(report);
    report.CurrentFilter = filters_.size() == 1 ? filters_[0] : nullptr;
    {
      TStreamedPages pages(*this, report);
      results_ = TvrExportFilter::ExportTogether(filters_, names_, pages);
    }
    report.CurrentFilter = nullptr;
  } catch (...) {
    std::lock_guard<std::mutex> lock(lock_);
    error_ = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    done_ = true;
    queue_.clear();
    queueBytes_ = 0;
  }
  NotifyAll();
}

void TvrExportFilterThread::BeginThread(TvrReport& report) {
  if (start_) start_();
  auto& st = Engine();
  st.DocMode = dmPrinting;
  st.CurReport = &report;
}

void TvrExportFilterThread::NotifyAll() {
  forBuild_.NotifyAll();
  forReaders_.NotifyAll();
  forExport_.NotifyAll();
}

void TvrExportFilterThread::Read(int reader) {
  // The build is the thread everything waits for; a reader ahead of the
  // export waits anyway.
  LowerThisThreadPriority(kWorkerPriorityDrop);
  try {
    TEngineContextScope scope;  // a fresh context, this thread's
    TvrReport report(nullptr);
    BeginThread(report);
    TvrRecordingFilter recorder;
    report.CurrentFilter = &recorder;
    size_t formatsKnown = 0;
    std::vector<std::unique_ptr<TReadPage>>& mine = played_[static_cast<size_t>(reader)];
    std::vector<std::unique_ptr<TReadPage>> played, sparePages;
    for (;;) {
      TvrPageCopy copy;
      int index = 0;
      {
        std::unique_lock<std::mutex> lock(lock_);
        forReaders_.Wait(lock, [&] {
          return done_ || stopped_ || !mine.empty() || (!queue_.empty() && RoomToRead()) ||
                 (queue_.empty() && ended_);
        });
        // The pages played are freed (outside the lock) and their room is
        // given back now.
        played.swap(mine);
        bool freed = false;
        for (const auto& p : played) {
          readBytes_ -= p->Size;
          --reading_;
          freed = true;
        }
        if (done_ || stopped_ || (queue_.empty() && ended_)) break;
        if (queue_.empty() || !RoomToRead()) {
          lock.unlock();
          if (freed) forReaders_.NotifyAll();  // room for the others
          KeepForReuse(played, sparePages);
          continue;
        }
        copy = std::move(queue_.front());
        queue_.pop_front();
        queueBytes_ -= copy.Bytes.size();
        readBytes_ += copy.Bytes.size();
        ++reading_;
        index = taken_++;
        for (auto& f : copy.NewFormats) formats_.push_back(std::move(f));
        copy.NewFormats.assign(formats_.begin() + static_cast<std::ptrdiff_t>(formatsKnown), formats_.end());
        formatsKnown = formats_.size();
      }
      forBuild_.NotifyOne();  // room in the queue
      KeepForReuse(played, sparePages);  // outside the lock
      std::unique_ptr<TReadPage> page;
      if (sparePages.empty()) {
        page = std::make_unique<TReadPage>();
      } else {
        page = std::move(sparePages.back());
        sparePages.pop_back();
      }
      page->Reader = reader;
      page->Size = copy.Bytes.size();
      // The export thread's list takes the paper and the formats; this
      // reader's list the page itself.
      CopyPaper(copy.Paper, page->Paper.Paper);
      page->Paper.NewFormats = copy.NewFormats;
      std::string bytes = RecordPageCopy(*report.EMFPages, recorder, std::move(copy), page->Record, page->Error);
      {
        std::lock_guard<std::mutex> lock(lock_);
        read_.emplace(index, std::move(page));
        KeepSpare(bytes);  // else freed outside the lock
      }
      forExport_.NotifyOne();
    }
  } catch (...) {
    // A reader that cannot go on (no context, no memory) ends the export.
    std::lock_guard<std::mutex> lock(lock_);
    if (!error_) error_ = std::current_exception();
    stopped_ = true;
  }
  {
    std::lock_guard<std::mutex> lock(lock_);
    --readersLeft_;
  }
  NotifyAll();
}

void TvrExportFilterThread::KeepSpare(std::string& bytes) {
  const size_t room = bytes.capacity();
  if (room < kLeastSpareBytes || spareBytes_ + room > kMostSpareBytes) return;
  spareBytes_ += room;
  spare_.push_back(std::move(bytes));
}

void TvrExportFilterThread::HandOver(TvrEMFPages& pages, int finished) {
  if (finished > pages.Count()) finished = pages.Count();
  while (handed_ < finished) {
    std::string room;
    {
      std::unique_lock<std::mutex> lock(lock_);
      forBuild_.Wait(lock, [&] { return queue_.empty() || queueBytes_ < waiting_ || done_ || stopped_; });
      if (done_ || stopped_) return;  // the export has ended (Finish tells why)
      if (!spare_.empty()) {
        room = std::move(spare_.back());
        spare_.pop_back();
        spareBytes_ -= room.capacity();
      }
    }
    TvrPageCopy copy = pages.CopyPage(handed_, formatsHanded_, std::move(room));
    formatsHanded_ = pages.ValueFormatCount();
    handedCopies_.push_back({copy.Mark, static_cast<int64_t>(copy.Bytes.size())});
    {
      std::lock_guard<std::mutex> lock(lock_);
      queueBytes_ += copy.Bytes.size();
      queue_.push_back(std::move(copy));
    }
    if (readers_.empty())
      forExport_.NotifyOne();
    else
      forReaders_.NotifyOne();
    ++handed_;
  }
}

std::vector<bool> TvrExportFilterThread::Finish(TvrEMFPages& pages, std::vector<AnsiString>& fileNames) {
  HandOver(pages, pages.Count());
  {
    std::lock_guard<std::mutex> lock(lock_);
    ended_ = true;
  }
  NotifyAll();
  if (thread_.joinable()) thread_.join();
  EndReaders();
  if (error_) std::rethrow_exception(error_);
  fileNames = names_;
  return results_;
}

bool TvrExportFilterThread::PagesUnchanged(const TvrEMFPages& pages) const {
  if (pages.Count() != handed_ || walked_ != handed_) return false;
  for (int i = 0; i < handed_; ++i) {
    const THandedCopy& copy = handedCopies_[static_cast<size_t>(i)];
    if (!pages.PageKeepsCopy(i, copy.Mark, copy.Size)) return false;
  }
  return true;
}

void TvrExportFilterThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopped_ = true;
  }
  NotifyAll();
}

}  // namespace vr
