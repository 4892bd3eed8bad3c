// ExportPagesApart: the pages of an export exported on several threads.
#include "engine/TvrExportPagesApart.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrPageReaders.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

std::atomic<int> gPageThreads{0};

// Page bytes handed over and not yet taken by a worker, at most; one page
// waits whatever its size.
constexpr size_t kMostBytesWaiting = size_t{1} << 20;
// Workers at most, whatever the cores: each holds a page's picture.
constexpr int kMostWorkers = 16;
// Pages handed over and not yet reported done at most, for each worker: a
// page slower than the others holds back no more than these (and their
// pieces) behind it.
constexpr int kMostPagesAheadEach = 4;

int ThreadsToUse() {
  const int n = gPageThreads.load();
  if (n > 0) return n;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

// What the export's thread and the workers share, under Lock.
struct TShared {
  struct TJob {
    int Index = 0;
    TvrPageCopy Copy;
  };
  std::mutex Lock;
  std::condition_variable ForWorkers;  // a page to take, or the end
  std::condition_variable ForExport;   // a page taken or done, or a worker stopped
  std::deque<TJob> Queue;
  size_t QueueBytes = 0;
  bool Ended = false;    // no more pages come
  bool Stopped = false;  // a page raised, or a worker could not go on
  // The pages done and not yet reported, each with what it raised (none)
  // and what its filter is to take of it (none).
  struct TDone {
    std::exception_ptr Error;
    std::unique_ptr<TvrPagePiece> Piece;
  };
  std::map<int, TDone> Done;
  std::exception_ptr WorkerError;  // a worker that could not go on
  // The value formats of the pages taken, in order: a worker gets those
  // its own list lacks with each page.
  std::vector<std::pair<int32_t, AnsiString>> Formats;
};

void Work(TShared& shared, TvrExportFilter& worker, const TOstraHackGlobals::TWarningHook& warnings) {
  try {
    TEngineContextScope scope;  // a fresh context, this thread's
    OstraHackGlobals().WarningHook = warnings;
    TvrReport report(nullptr);
    auto& st = Engine();
    st.DocMode = dmPrinting;
    st.CurReport = &report;
    report.CurrentFilter = &worker;
    TvrEMFPages& pages = *report.EMFPages;
    size_t formatsKnown = 0;
    for (;;) {
      TShared::TJob job;
      {
        std::unique_lock<std::mutex> lock(shared.Lock);
        shared.ForWorkers.wait(lock, [&] { return !shared.Queue.empty() || shared.Ended || shared.Stopped; });
        if (shared.Stopped || shared.Queue.empty()) break;
        job = std::move(shared.Queue.front());
        shared.Queue.pop_front();
        shared.QueueBytes -= job.Copy.Bytes.size();
        for (auto& f : job.Copy.NewFormats) shared.Formats.push_back(std::move(f));
        job.Copy.NewFormats.assign(shared.Formats.begin() + static_cast<std::ptrdiff_t>(formatsKnown),
                                   shared.Formats.end());
        formatsKnown = shared.Formats.size();
      }
      shared.ForExport.notify_one();  // room for the next page
      std::exception_ptr error;
      std::unique_ptr<TvrPagePiece> piece;
      try {
        pages.AddCopy(std::move(job.Copy));
        const int at = pages.Count() - 1;
        worker.BeginPageAt(job.Index);
        worker.PageBounds = PreparedPageBounds(pages.Pages(at));
        pages.ExportPage(at);
        worker.EndPage();
        piece = worker.TakePagePiece();
        // The page is this worker's no longer: the list does not grow.
        pages.Delete(at);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(shared.Lock);
        shared.Done.emplace(job.Index, TShared::TDone{error, std::move(piece)});
        if (error) shared.Stopped = true;
      }
      shared.ForExport.notify_one();
      if (error) {
        shared.ForWorkers.notify_all();
        break;
      }
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(shared.Lock);
    if (!shared.WorkerError) shared.WorkerError = std::current_exception();
    shared.Stopped = true;
  }
  shared.ForExport.notify_one();
  shared.ForWorkers.notify_all();
}

}  // namespace

void TvrExportFilter::SetPageThreads(int threads) { gPageThreads = threads < 0 ? 0 : threads; }
int TvrExportFilter::PageThreads() { return ThreadsToUse(); }

bool ExportPagesApart(TvrExportFilter& filter, TvrExportSource& source, int pageCount,
                      const std::function<void(int pageIndex)>& pageDone, bool& cancelled) {
  const int threads = std::min({ThreadsToUse(), pageCount, kMostWorkers});
  if (threads < 2) return false;
  std::vector<std::unique_ptr<TvrExportFilter>> workers;
  for (int k = 0; k < threads; ++k) {
    std::unique_ptr<TvrExportFilter> worker = filter.MakePageWorker();
    if (!worker) return false;
    worker->ExportSucess = true;
    workers.push_back(std::move(worker));
  }
  size_t formatsKnown = 0;
  TvrPageCopy first;
  if (!source.CopyPage(0, formatsKnown, first)) return false;

  // Raised before the workers are adopted, the filter drops what they left
  // it; it runs after the workers' threads have ended (declared before them).
  struct TDropOnError {
    TvrExportFilter& Filter;
    bool Adopted = false;
    ~TDropOnError() {
      if (!Adopted) Filter.DropPageWorkers();
    }
  } drop{filter};
  TShared shared;
  // What the objects carry on past while they export is told as here, one
  // message at a time.
  const TOstraHackGlobals::TWarningHook warnings = WarningsFromThreads();
  std::vector<std::thread> running;
  // However the loop ends, the workers end before the export goes on.
  struct TJoin {
    TShared& Shared;
    std::vector<std::thread>& Threads;
    ~TJoin() {
      {
        std::lock_guard<std::mutex> lock(Shared.Lock);
        Shared.Ended = true;
      }
      Shared.ForWorkers.notify_all();
      for (std::thread& t : Threads) t.join();
      Threads.clear();
    }
  } join{shared, running};
  {
    std::lock_guard<std::mutex> lock(shared.Lock);
    shared.QueueBytes += first.Bytes.size();
    shared.Queue.push_back({0, std::move(first)});
  }
  for (auto& worker : workers)
    running.emplace_back([&shared, w = worker.get(), &warnings] { Work(shared, *w, warnings); });

  TvrReport* report = source.Report();
  int handed = 1, reported = 0;
  bool stop = false;  // no more pages are handed over
  std::unique_lock<std::mutex> lock(shared.Lock);
  for (;;) {
    // The pages done, reported in order.
    for (auto it = shared.Done.find(reported); it != shared.Done.end() && !it->second.Error;
         it = shared.Done.find(reported)) {
      std::unique_ptr<TvrPagePiece> piece = std::move(it->second.Piece);
      shared.Done.erase(it);
      lock.unlock();
      if (piece) filter.AdoptPagePiece(reported, *piece);
      piece.reset();
      pageDone(reported);
      lock.lock();
      ++reported;
      if (reported < pageCount && report && report->Terminated) {
        // Cancelled before the next page: no page more is told, and those
        // not yet taken are not exported.
        cancelled = true;
        shared.Queue.clear();
        shared.QueueBytes = 0;
        break;
      }
    }
    if (cancelled || shared.Stopped || reported == pageCount || (stop && reported == handed)) break;
    if (!stop && handed < pageCount && handed - reported < kMostPagesAheadEach * threads &&
        (shared.Queue.empty() || shared.QueueBytes < kMostBytesWaiting)) {
      lock.unlock();
      TvrPageCopy copy;
      if (report && report->Terminated) {
        cancelled = true;
        stop = true;
        lock.lock();
        shared.Queue.clear();
        shared.QueueBytes = 0;
        break;
      }
      if (!source.HasPage(handed, pageCount)) {
        stop = true;
      } else if (!source.CopyPage(handed, formatsKnown, copy)) {
        throw EListError("the page " + IntToStr(handed + 1) + " of the export could not be copied");
      }
      lock.lock();
      if (stop) continue;
      shared.QueueBytes += copy.Bytes.size();
      shared.Queue.push_back({handed++, std::move(copy)});
      shared.ForWorkers.notify_one();
      continue;
    }
    shared.ForExport.wait(lock);
  }
  lock.unlock();
  {
    // The pages taken are finished before the first error is raised.
    TJoin ending{shared, running};
  }
  if (shared.WorkerError) std::rethrow_exception(shared.WorkerError);
  for (const auto& [index, done] : shared.Done)
    if (done.Error) std::rethrow_exception(done.Error);
  drop.Adopted = true;
  for (auto& worker : workers) {
    if (!worker->ExportSucess) filter.ExportSucess = false;
    filter.AdoptPageWorker(*worker);
  }
  return true;
}

}  // namespace vr
