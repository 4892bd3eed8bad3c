// TvrPageReaders: the prepared pages of an export read on threads of their
// own, each page into a record of its export calls (TvrRecordedExport),
// which the export's thread plays into its filters in page order.
//
// Reading a page back (its objects made from their records, the text
// objects drawn into their lines) is the larger part of an export that
// lays its pages out in one thread's order (a table export's grid): the
// readers do it for the pages ahead while the export's thread plays the
// page before, so each filter still gets the very calls, in the very
// order, on the one thread, and writes the very bytes.
//
// TvrRecordingFilter is the filter a reader's report exports into;
// PlayRecordedExport plays a record into a filter (the export beside the
// build plays its readers' records so too).
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"

namespace vr {

// Records the calls of a page's objects (TvrEMFPages::RecordPage).
class TvrRecordingFilter : public TvrExportFilter {
 public:
  TvrRecordedExport* Record = nullptr;
  // The calls and the objects of the page recorded last: the next page's
  // record takes room for as many at once, as the pages of a list are
  // alike, rather than growing into it.
  size_t CallsBefore = 0, ObjectsBefore = 0;
  void ExportObject(int left, int top, TvrView* view) override;
  void ExportTextLine(const TRect& rect, int left, int top, const AnsiString& text, int style,
                      TvrView* view) override;
};

// Records a page copied from another thread's list: `pages` (a list of
// this thread's, whose report exports into `recorder`) takes it, records
// it into `record` and lets it go again, so the list does not grow with
// the pages read. What its reading raised goes into `error`. Answers the
// copy's bytes, whose memory a later copy may take.
std::string RecordPageCopy(TvrEMFPages& pages, TvrRecordingFilter& recorder, TvrPageCopy copy,
                           TvrRecordedExport& record, std::exception_ptr& error);

// The warning hook of this thread's context for threads of an export: it
// tells their messages as here, one at a time (none when there is none).
std::function<void(const AnsiString& message)> WarningsFromThreads();

// Plays a page's record into `filter`, as the page's objects exporting
// there would call it; the record's error, if its reading raised, is
// raised after the calls recorded before it.
void PlayRecordedExport(const TvrRecordedExport& record, const std::exception_ptr& error, TvrExportFilter& filter);

class TvrPageReaders {
 public:
  // Starts `readers` threads over the first `count` pages of `pages`, a
  // list of the export's thread (which alone copies its pages).
  TvrPageReaders(TvrEMFPages& pages, int count, int readers);
  // Stops the readers and waits for them.
  ~TvrPageReaders();
  TvrPageReaders(const TvrPageReaders&) = delete;
  TvrPageReaders& operator=(const TvrPageReaders&) = delete;

  // On the export's thread: plays page `index` (read by then, waited for)
  // into `filter`, and lets the page before it go.
  void Play(int index, TvrExportFilter& filter);
  // The page played last goes (its objects freed).
  void Let();

  // Pages read ahead of the one played, at most, for each reader.
  static constexpr int kPagesAheadEach = 2;

 private:
  struct TRead {
    int Reader = 0;  // which read it
    TvrRecordedExport Record;
    std::exception_ptr Error;
  };
  void Read(int reader);
  // On the export's thread: copies are handed out up to page `upTo`.
  void HandOut(int upTo);

  TvrEMFPages& pages_;
  int count_;
  int ahead_;
  int handed_ = 0;          // pages copied and handed out (the export's thread)
  size_t formatsKnown_ = 0;  // of the list, carried by the copies handed out
  std::unique_ptr<TRead> played_;

  std::mutex lock_;
  std::condition_variable forReaders_, forExport_;
  struct TJob {
    int Index = 0;
    TvrPageCopy Copy;
  };
  std::deque<TJob> queue_;
  std::map<int, std::unique_ptr<TRead>> read_;
  // Pages played, by the reader that read them, which frees them (in the
  // memory it took them from) as soon as it wakes.
  std::vector<std::vector<std::unique_ptr<TRead>>> playedBy_;
  // The value formats of the pages taken, in order: a reader gets those its
  // own list lacks with each page.
  std::vector<std::pair<int32_t, AnsiString>> formats_;
  std::exception_ptr failed_;  // a reader that could not go on
  int running_ = 0;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vr
