// Byte streams.
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

int64_t TStream::GetSize() {
  int64_t p = Seek(0, TSeekOrigin::soCurrent);
  int64_t s = Seek(0, TSeekOrigin::soEnd);
  Seek(p, TSeekOrigin::soBeginning);
  return s;
}

int64_t TStream::Remaining() {
  int64_t r = Size() - Position();
  return r > 0 ? r : 0;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  if (memoryReads_ && static_cast<TMemoryStream*>(this)->ReadWhole(buffer, count)) return;
  if (Read(buffer, count) != count) throw EReadError(kSReadError);
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count == 0) return;
  if (Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t total = count;
  char buf[65536];
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(count, sizeof buf));
    source.ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    count -= static_cast<int64_t>(n);
  }
  return total;
}

int64_t TStream::ReadI64() {
  uint64_t lo = ReadU32();
  uint64_t hi = ReadU32();
  return static_cast<int64_t>(lo | (hi << 32));
}

float TStream::ReadF32() {
  uint32_t u = ReadU32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double TStream::ReadF64() {
  uint64_t u = static_cast<uint64_t>(ReadI64());
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

void TStream::WriteU16(uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  WriteBuffer(b, 4);
}

void TStream::WriteI64(int64_t v) {
  WriteU32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
  WriteU32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}

void TStream::WriteF32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  WriteU32(u);
}

void TStream::WriteF64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  WriteI64(static_cast<int64_t>(u));
}

std::string TStream::ReadBytes(size_t count) {
  std::string r;
  if (memoryReads_) {
    if (!static_cast<TMemoryStream*>(this)->ReadWhole(r, count)) throw EReadError(kSReadError);
    return r;
  }
  if (static_cast<int64_t>(count) > Remaining()) throw EReadError(kSReadError);
  r.assign(count, '\0');
  ReadBuffer(r.data(), count);
  return r;
}

// --- TMemoryStream ---

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (pos_ >= data_.size()) return 0;
  size_t n = std::min(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  // Records are written field by field: grow by whole blocks (at least
  // doubling) so that a small record costs one allocation, not one per size
  // step, and append at the end without clearing the room first.
  constexpr size_t kMinRoom = 256;
  const size_t end = pos_ + count;
  if (end > data_.capacity()) data_.reserve(std::max({end, data_.capacity() * 2, kMinRoom}));
  const char* bytes = static_cast<const char*>(buffer);
  if (pos_ == data_.size()) {
    data_.append(bytes, count);
  } else {
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + pos_, bytes, count);
  }
  pos_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(pos_)
                                                    : static_cast<int64_t>(data_.size());
  int64_t p = base + offset;
  if (p < 0) p = 0;
  pos_ = static_cast<size_t>(p);
  return p;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(size < 0 ? 0 : size));
  if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  data_.assign(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(data_.data(), data_.size());
  pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& s) { s.WriteBuffer(data_.data(), data_.size()); }

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
  data_ = ReadFileBytes(fileName);
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const AnsiString& fileName) { WriteFileBytes(fileName, data_); }

// --- TFileStream ---

namespace {
// A file that writes behind starts its writing to the disk each time this
// many bytes more have been written.
constexpr size_t kWriteBackPiece = size_t{1} << 20;
}  // namespace

TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : fileName_(fileName) {
  const bool writing = (mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite;
  if ((mode & 0xFF00) == fmCreate || writing) {
    // Written where the caller points (a device such as /dev/full included).
    const bool create = (mode & 0xFF00) == fmCreate;
    f_ = std::fopen((create ? DiskPathForCreate(fileName) : DiskPath(fileName)).c_str(), create ? "w+b" : "r+b");
    if (!f_)
      throw EFOpenError((create ? "Cannot create file \"" : "Cannot open file \"") + fileName + "\". " +
                        std::strerror(errno));
    struct stat st {};
    if (::fstat(fileno(f_), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(f_);
      f_ = nullptr;
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(EISDIR));
    }
    return;
  }
  // A file read must be a plain file: a FIFO, a device or a folder is
  // refused at once, with the reason, and never waited on.
  std::string why;
  const int fd = OpenPlainFile(DiskPath(fileName), why, O_RDONLY);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + why);
  f_ = ::fdopen(fd, "rb");
  if (!f_) {
    const int err = errno;
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(err));
  }
}

TFileStream::TFileStream(const AnsiString& fileName, int fd) : fileName_(fileName), writeBehind_(true) {
  f_ = ::fdopen(fd, "w+b");
  if (!f_) {
    int err = errno;
    ::close(fd);
    throw EFOpenError("Cannot create file \"" + fileName + "\". " + std::strerror(err));
  }
}

TFileStream::~TFileStream() {
  if (f_) std::fclose(f_);
}

size_t TFileStream::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, f_); }

size_t TFileStream::Write(const void* buffer, size_t count) {
  size_t n = std::fwrite(buffer, 1, count, f_);
  // Name the file and the reason (a full disk, say) rather than a bare
  // "Stream write error".
  if (n != count) throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
  // Each piece sets out for the disk once written, without waiting for it,
  // so that the sync that ends the saving of a large document finds little
  // left to write (a document of gigabytes would otherwise wait at its end
  // for all of it). A file that cannot be synced in ranges (a pipe, a
  // device) is written as before.
  if (writeBehind_ && (unsent_ += count) >= kWriteBackPiece) {
    unsent_ = 0;
    if (std::fflush(f_) != 0) throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
    ::sync_file_range(fileno(f_), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  return n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(f_, offset, whence) != 0) return ftello(f_);
  return ftello(f_);
}

void TFileStream::SetSize(int64_t size) {
  std::fflush(f_);
  if (ftruncate(fileno(f_), size) != 0) throw EWriteError("Cannot set the size of \"" + fileName_ + "\"");
}

void TFileStream::Flush() {
  if (std::fflush(f_) != 0) throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
}

void TFileStream::Sync() {
  Flush();
  if (::fsync(fileno(f_)) != 0) throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
}

std::string ReadFileBytes(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead);
  std::string r(static_cast<size_t>(f.Size()), '\0');
  f.ReadBuffer(r.data(), r.size());
  return r;
}

void WriteFileBytes(const AnsiString& fileName, std::string_view bytes) {
  SaveFileAtomically(fileName, [&](TStream& s) { s.WriteBytes(bytes); });
}

}  // namespace vr
