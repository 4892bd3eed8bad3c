// TvrExportFilterThread: exports that run beside the build of their report.
//
// The build hands over each page once it is finished (HandOver, called on
// the build's thread when the build starts a new page of its final pass): a
// copy of the page's bytes, its paper and its typed values. A thread with an
// engine context of its own keeps a list of prepared pages of its own (the
// pages' report on that thread, current there), appends each copy to it and
// runs TvrExportFilter::ExportTogether over the pages as they come, so each
// filter gets the very calls, in the very order, of an export after the
// build, and writes the very bytes. A page exported lets go of its bytes:
// the export's memory stays that of the pages waiting, at most `waiting`
// of them (the build waits while that many do).
//
// Prepared pages are read-only once finished; the build's own list keeps
// them (for the prepared-pages file and the exports after the build). After
// Finish, PagesUnchanged tells whether every page handed over is still the
// page the build ended with; a caller that finds it false exports again
// after the build, which is always right.
//
// Threads: the constructor, HandOver, Finish, PagesUnchanged and the
// destructor are called on one thread (the build's). The filters are made
// there and freed there after Finish; between the two only the export
// thread touches them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/TvrEMFPages.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrExportFilter;

class TvrExportFilterThread {
 public:
  // Starts the export thread. `start` runs first on it, in its fresh engine
  // context (to install what the caller's context has, a warning hook).
  TvrExportFilterThread(std::vector<TvrExportFilter*> filters, std::vector<AnsiString> fileNames,
                        std::function<void()> start = {}, size_t waiting = 64);
  // A thread still running is stopped (Stop) and waited for.
  ~TvrExportFilterThread();
  TvrExportFilterThread(const TvrExportFilterThread&) = delete;
  TvrExportFilterThread& operator=(const TvrExportFilterThread&) = delete;

  // Hands over the pages of `pages` before index `finished` that are not
  // handed over yet. Waits while `waiting` pages wait for the export.
  void HandOver(TvrEMFPages& pages, int finished);
  // The build has ended: the rest of `pages` is handed over, and the export
  // is waited for. Answers each filter's result and sets the names used, as
  // ExportTogether does; an error the export raised is raised again here.
  std::vector<bool> Finish(TvrEMFPages& pages, std::vector<AnsiString>& fileNames);
  // After Finish: whether `pages` holds exactly the pages handed over, each
  // with the bytes it had then.
  bool PagesUnchanged(const TvrEMFPages& pages) const;
  // Ends the export early: it stops at its next page, reports no success
  // and leaves none of its files.
  void Stop();
  // Pages handed over so far.
  int Handed() const { return handed_; }

 private:
  class TStreamedPages;
  void Run();

  std::vector<TvrExportFilter*> filters_;
  std::vector<AnsiString> names_;
  std::function<void()> start_;
  size_t waiting_;

  // Shared by the two threads, under lock_.
  std::mutex lock_;
  std::condition_variable changed_;  // a page came or went, the build ended, the export ended
  std::deque<TvrPageCopy> queue_;    // handed over, not yet taken by the export
  bool ended_ = false;               // no more pages come
  bool stopped_ = false;             // Stop was called
  bool done_ = false;                // the export thread has returned

  // The build's thread only.
  int handed_ = 0;
  size_t formatsHanded_ = 0;  // the build's value formats the copies carried
  // Written by the export thread, read after it has ended.
  struct TPageSum {
    int64_t Size;
    size_t Hash;
  };
  std::vector<TPageSum> sums_;  // of each page taken, by index
  std::vector<bool> results_;
  std::exception_ptr error_;

  std::thread thread_;  // last: started once everything above is made
};

}  // namespace vr
