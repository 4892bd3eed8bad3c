// TSpillFile: an unlinked private file, written and read at offsets.
#include "engine/TSpillFile.h"

#include <sched.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {
// The writer behind is woken once this much waits, or when the caller waits
// for it: a wake for every page would cost more than writing it.
constexpr size_t kWakeWriterAt = size_t{1} << 20;
// Pieces one call of the system writes at most (Linux takes 1024).
constexpr size_t kMostPieces = 1024;

std::atomic<int> gWriteBehind{0};

bool WritesBehind() {
  const int mode = gWriteBehind.load();
  if (mode != 0) return mode == 2;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return ::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1;
}
}  // namespace

void TSpillFile::SetWriteBehind(int mode) { gWriteBehind = mode; }

TSpillFile::TSpillFile(std::string what, const std::string& prefix) : what_(std::move(what)) {
  const AnsiString folder = GetPackageTempFolder();
  if (folder.empty()) throw EWriteError("cannot keep " + what_ + " on disk: no private temporary folder");
  std::string name = DiskPathForCreate(folder) + prefix + "-XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) throw EWriteError("cannot create the spill file of " + what_ + " in " + folder + ": " + std::strerror(errno));
  ::unlink(name.c_str());
}

TSpillFile::~TSpillFile() {
  if (writer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      ending_ = true;
    }
    forWriter_.notify_one();
    writer_.join();
  }
  ::close(fd_);
}

bool TSpillFile::WriteAt(std::initializer_list<std::string_view> pieces, int64_t at) {
  std::vector<iovec> left;
  for (std::string_view p : pieces)
    if (!p.empty()) left.push_back({const_cast<char*>(p.data()), p.size()});
  for (size_t first = 0; first < left.size();) {
    const int count = static_cast<int>(std::min<size_t>(left.size() - first, kMostPieces));
    const ssize_t n = ::pwritev(fd_, left.data() + first, count, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    // Past what was written: the pieces done, and the written part of the next.
    for (auto done = static_cast<size_t>(n); done > 0;) {
      iovec& v = left[first];
      const size_t step = std::min(done, v.iov_len);
      v.iov_base = static_cast<char*>(v.iov_base) + step;
      v.iov_len -= step;
      done -= step;
      if (v.iov_len == 0) ++first;
    }
  }
  return true;
}

void TSpillFile::RaiseFailed() {
  throw EWriteError("cannot write the spill file of " + what_ + ": " + std::strerror(failed_));
}

int64_t TSpillFile::Append(std::string_view bytes) { return Append({bytes}); }

int64_t TSpillFile::Append(std::initializer_list<std::string_view> pieces) {
  if (writer_.joinable()) Wait();
  const int64_t at = end_;
  if (!WriteAt(pieces, at)) throw EWriteError("cannot write the spill file of " + what_ + ": " + std::strerror(errno));
  for (std::string_view p : pieces) end_ += static_cast<int64_t>(p.size());
  return at;
}

int64_t TSpillFile::AppendLater(std::string&& bytes) {
  if (writesBehind_ < 0) writesBehind_ = WritesBehind() ? 1 : 0;
  if (!writesBehind_) return Append(bytes);
  const int64_t at = end_;
  const size_t size = bytes.size();
  bool wake = false;
  std::vector<std::string> written;  // freed here, after the lock
  {
    std::unique_lock<std::mutex> lock(lock_);
    if (failed_) RaiseFailed();
    if (behindBytes_ + size > kMostBehind && behindBytes_ > 0) {
      forWriter_.notify_one();
      forCaller_.wait(lock, [&] { return failed_ || behindBytes_ + size <= kMostBehind || behindBytes_ == 0; });
      if (failed_) RaiseFailed();
    }
    behind_.emplace_back(at, std::move(bytes));
    behindBytes_ += size;
    wake = behindBytes_ >= kWakeWriterAt;
    written.swap(written_);
  }
  end_ += static_cast<int64_t>(size);
  if (!writer_.joinable()) writer_ = std::thread([this] { WriteBehind(); });
  if (wake) forWriter_.notify_one();
  return at;
}

void TSpillFile::Wait() {
  if (!writer_.joinable()) return;
  std::unique_lock<std::mutex> lock(lock_);
  if (behindBytes_ > 0) {
    forWriter_.notify_one();
    forCaller_.wait(lock, [&] { return failed_ || behindBytes_ == 0; });
  }
  if (failed_) RaiseFailed();
}

void TSpillFile::WriteBehind() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    forWriter_.wait(lock, [&] { return ending_ || failed_ || !behind_.empty(); });
    // At the end nobody reads the file any more: what waits goes unwritten.
    if (ending_ || failed_) return;
    std::deque<std::pair<int64_t, std::string>> batch;
    batch.swap(behind_);
    lock.unlock();
    int error = 0;
    size_t written = 0;
    for (const auto& [at, bytes] : batch) {
      if (!WriteAt({bytes}, at)) {
        error = errno;
        break;
      }
      written += bytes.size();
    }
    lock.lock();
    // Their memory goes back on the caller's thread, which made it.
    for (auto& piece : batch) written_.push_back(std::move(piece.second));
    behindBytes_ -= written;
    if (error) failed_ = error;
    forCaller_.notify_all();
  }
}

std::string TSpillFile::Read(int64_t at, int64_t size, std::string room) {
  Wait();
  const auto wanted = static_cast<size_t>(size);
  std::string bytes;
  if (room.capacity() >= wanted && room.capacity() - wanted <= wanted / 4) {
    bytes = std::move(room);
  } else {
    // New room, a little larger: the next piece, read into it once this
    // one is let go, is most often about as large (the pages of a list).
    bytes.reserve(wanted + wanted / 16);
  }
  // Filled only past what the room held; a read that comes short is an
  // error, never the room's old bytes.
  bytes.resize(wanted);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EReadError("cannot read the spill file of " + what_ + ": " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace vr
