// TvrExportFilterThread: exports that run beside the build of their report.
//
// The build hands over each page once it is finished (HandOver, called on
// the build's thread when the build starts a new page of its final pass): a
// copy of the page's bytes, its paper and its typed values. A thread with an
// engine context of its own keeps a list of prepared pages of its own (the
// pages' report on that thread, current there), appends each copy to it and
// runs TvrExportFilter::ExportTogether over the pages as they come, so each
// filter gets the very calls, in the very order, of an export after the
// build, and writes the very bytes. A page exported lets go of its bytes
// (their memory goes back to the build for its next copies, a megabyte of
// it at most): the export's memory stays that of the pages waiting, at most
// `waiting` bytes of them (the build waits while that many wait), whatever
// the number of cores.
//
// The reading of the pages, and the drawing of their text objects, is the
// larger part of an export: on a machine of enough cores `readers` threads
// of their own do it for the export thread, each page on one of them, each into a record of the
// page's export calls (TvrRecordedExport), which the export thread plays
// into the filters in page order. The filters so still get the very calls
// in the very order, on the one export thread.
//
// Prepared pages are read-only once finished; the build's own list keeps
// them (for the prepared-pages file and the exports after the build). After
// Finish, PagesUnchanged tells whether every page handed over is still the
// page the build ended with; a caller that finds it false exports again
// after the build, which is always right. It reads no page the build has not
// written since it was handed over (TvrEMFPages::PageKeepsCopy).
//
// Threads: the constructor, HandOver, Finish, PagesUnchanged and the
// destructor are called on one thread (the build's). The filters are made
// there and freed there after Finish; between the two only the export
// thread touches them.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/TvrEMFPages.h"
#include "platform/rtl/TEventCount.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrExportFilter;
class TvrReport;

class TvrExportFilterThread {
 public:
  // Starts the export thread. `start` runs first on it, in its fresh engine
  // context (to install what the caller's context has, a warning hook).
  // `readers` 0: from six cores the process may use on, half of them less
  // one but three at least (at most kMostReaders); none below six.
  // Negative: none, the export thread reads each page itself as it exports
  // it.
  TvrExportFilterThread(std::vector<TvrExportFilter*> filters, std::vector<AnsiString> fileNames,
                        std::function<void()> start = {}, size_t waiting = kMostBytesWaiting, int readers = 0);
  static constexpr int kMostReaders = 6;
  // Page bytes handed over and waiting for the export (or its readers) at
  // most, by default; one page waits whatever its size.
  static constexpr size_t kMostBytesWaiting = size_t{2} << 20;
  // Page bytes taken by the readers and not yet freed at most, whatever the
  // number of readers (a page's objects take several times its bytes); one
  // page is read whatever its size.
  static constexpr size_t kMostReadBytes = size_t{256} << 10;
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
  struct TReadPage;
  void Run();
  void Read(int reader);
  // A reader's pages played: a few kept, emptied, in `spare`; `played` left empty.
  static void KeepForReuse(std::vector<std::unique_ptr<TReadPage>>& played,
                           std::vector<std::unique_ptr<TReadPage>>& spare);
  void NotifyAll();
  // On a thread of the export, in its fresh context: the caller's start,
  // then `report` current, printing.
  void BeginThread(TvrReport& report);
  void EndReaders();
  // On the export thread, under `lock`: until `ready`, the filters do work
  // of their own while they have some, then it is waited for.
  template <class Ready>
  void WaitForExport(std::unique_lock<std::mutex>& lock, Ready ready);

  std::vector<TvrExportFilter*> filters_;
  std::vector<AnsiString> names_;
  std::function<void()> start_;
  size_t waiting_;

  // Shared by the threads, under lock_.
  std::mutex lock_;
  // Waited on under lock_. Not condition variables: the build notifies the
  // readers with each page, and a condition variable's notify can make it
  // wait until readers woken before have been given a core.
  TEventCount forBuild_;    // room in the queue, or the export ended
  TEventCount forReaders_;  // a page to read, room for one more read, or the end
  TEventCount forExport_;   // a page read, or the end
  std::deque<TvrPageCopy> queue_;    // handed over, not yet taken by a reader
  size_t queueBytes_ = 0;            // the bytes of the pages in queue_
  bool ended_ = false;               // no more pages come
  bool stopped_ = false;             // Stop was called
  bool done_ = false;                // the export thread has returned
  int taken_ = 0;                    // pages taken by the readers
  // The value formats of the pages taken, in order: a reader gets those
  // its own list lacks with each page.
  std::vector<std::pair<int32_t, AnsiString>> formats_;
  std::map<int, std::unique_ptr<TReadPage>> read_;  // read, waiting for the export, by index
  // Pages exported, by the reader that read them, which frees them (in the
  // memory it took them from) as soon as it wakes.
  std::vector<std::vector<std::unique_ptr<TReadPage>>> played_;
  int readersLeft_ = 0;                             // readers still running
  // The bytes of the pages the readers have taken and not yet freed (being
  // read, read and waiting, being played or played), and how many.
  size_t readBytes_ = 0;
  int reading_ = 0;
  // Whether a reader may take the next page: some room is left, or no
  // page is being read at all.
  bool RoomToRead() const { return reading_ == 0 || readBytes_ < kMostReadBytes; }
  // The bytes of copies read and let go, whose memory the build's next
  // copies take (rather than the build allocating each copy anew and
  // another thread freeing it), at most kMostSpareBytes of them.
  std::vector<std::string> spare_;
  size_t spareBytes_ = 0;  // their capacities
  static constexpr size_t kMostSpareBytes = size_t{1} << 20;
  // Under lock_: takes `bytes` as a spare, or leaves them to the caller to
  // free (outside the lock) when they are small or there is no room.
  void KeepSpare(std::string& bytes);

  // The build's thread only.
  int handed_ = 0;
  size_t formatsHanded_ = 0;  // the build's value formats the copies carried
  // Each copy handed over, by index: its mark and its size.
  struct THandedCopy {
    uint64_t Mark;
    int64_t Size;
  };
  std::vector<THandedCopy> handedCopies_;
  // Written by the export thread, read after it has ended.
  int walked_ = 0;  // pages taken by the walk
  std::vector<bool> results_;
  std::exception_ptr error_;

  // Last: started once everything above is made.
  std::vector<std::thread> readers_;
  std::thread thread_;
};

}  // namespace vr
