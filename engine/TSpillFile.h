// TSpillFile: bytes a long job writes aside until it needs them again (the
// prepared pages beyond their memory budget, the body of a document whose
// header can only be written once the body is known). The file is made in
// the engine's private temporary folder and unlinked at once, so nobody
// else can open it and it goes away with the process.
//
// Bytes can also be written behind the caller, on a thread of the file's
// own (AppendLater): a build that puts its pages aside then goes on while
// they are written. The file is used from one thread; the writer is its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vr {

class TSpillFile {
 public:
  // `what` names the bytes in the messages of its errors ("the prepared
  // pages"); `prefix` starts the file's name. Raises EWriteError when the
  // file cannot be made.
  TSpillFile(std::string what, const std::string& prefix);
  // Ends the writer behind: what it has not written yet goes with the file.
  ~TSpillFile();
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Appends the bytes; their offset. Raises EWriteError. The bytes of two
  // appends in a row lie one after the other.
  int64_t Append(std::string_view bytes);
  // Appends the pieces one after the other, in one write; the first one's
  // offset.
  int64_t Append(std::initializer_list<std::string_view> pieces);
  // Appends the bytes later, behind the caller; their offset. A write that
  // failed is raised (EWriteError) by the next Append, AppendLater, Read or
  // Wait (the bytes are taken only when none has). Waits while the bytes
  // not yet written pass kMostBehind. Without writing behind
  // (SetWriteBehind), the bytes are appended at once.
  int64_t AppendLater(std::string&& bytes);
  // Waits until every byte appended is written; raises a write that failed.
  void Wait();
  // `size` bytes from offset `at`, once what was appended is written.
  // Raises EReadError (EWriteError for a failed write behind). `room`:
  // memory the caller has let go (the bytes of the piece read before), in
  // which the bytes are read when it holds them without much to spare: its
  // old bytes are read over as they are, where new memory would first be
  // filled.
  std::string Read(int64_t at, int64_t size, std::string room = {});
  // Bytes appended so far.
  int64_t Size() const { return end_; }

  // Bytes written behind at most while the caller goes on.
  static constexpr size_t kMostBehind = size_t{4} << 20;
  // Whether AppendLater writes behind the caller, for every spill file of
  // the process (each decides at its first AppendLater): 0 (the default)
  // when the process may use more than one core, 1 never (it appends at
  // once, as Append), 2 always.
  static void SetWriteBehind(int mode);

 private:
  // Writes the pieces one after the other from an offset; false and errno
  // on a failure.
  bool WriteAt(std::initializer_list<std::string_view> pieces, int64_t at);
  void WriteBehind();
  void RaiseFailed();

  std::string what_;
  int fd_ = -1;
  int64_t end_ = 0;
  int writesBehind_ = -1;  // decided at the first AppendLater

  // The writer behind and what it is given, under lock_.
  std::thread writer_;
  std::mutex lock_;
  std::condition_variable forWriter_;  // bytes to write, or the end
  std::condition_variable forCaller_;  // bytes written
  std::deque<std::pair<int64_t, std::string>> behind_;
  size_t behindBytes_ = 0;  // queued or being written
  std::vector<std::string> written_;  // written, to be freed by the caller
  bool ending_ = false;
  int failed_ = 0;          // errno of a write behind that failed
};

}  // namespace vr
