// Byte streams: the abstract TStream with memory and file streams.
//
// Numbers are little-endian. ReadBuffer of more bytes than are left raises
// EReadError ("Stream read error") and leaves nothing half-read behind the
// caller's back: a truncated record can never read as if it were whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  VR_CLASS_NAME(TStream)
  // Reads up to count bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t p) { Seek(p, TSeekOrigin::soBeginning); }
  int64_t Size() { return GetSize(); }
  // Bytes between the position and the end (0 when past it).
  int64_t Remaining();

  // Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* buffer, size_t count);
  // Writes exactly count bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, size_t count);
  // Copies count bytes from source (from its start and all of it when 0).
  int64_t CopyFrom(TStream& source, int64_t count);

  // Inline: a memory stream's numbers are copied from its buffer in place
  // (defined after TMemoryStream).
  inline uint8_t ReadU8();
  inline uint16_t ReadU16();
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  inline uint32_t ReadU32();
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  int64_t ReadI64();
  float ReadF32();
  double ReadF64();
  void WriteU8(uint8_t v) { WriteBuffer(&v, 1); }
  void WriteU16(uint16_t v);
  void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
  void WriteU32(uint32_t v);
  void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
  void WriteI64(int64_t v);
  void WriteF32(float v);
  void WriteF64(double v);
  // Reads count bytes as a byte string (EReadError when fewer are left).
  std::string ReadBytes(size_t count);
  void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }

 protected:
  // Set by a memory stream: its reads copy from its buffer without a call
  // through Read (which it does not let a subclass change).
  bool memoryReads_ = false;

 private:
  // The N bytes of a number: from a memory stream's buffer in place, else
  // (another stream, or past the buffer's end, where the error is raised)
  // through ReadBuffer.
  template <size_t N>
  void ReadFixed(unsigned char (&b)[N]);
};

// A stream over a growable byte buffer that it owns.
class TMemoryStream : public TStream {
 public:
  VR_CLASS_NAME(TMemoryStream)
  TMemoryStream() { memoryReads_ = true; }
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) { memoryReads_ = true; }
  size_t Read(void* buffer, size_t count) final;
  // Copies exactly count bytes from the position on; false (nothing read)
  // when fewer are left.
  bool ReadWhole(void* buffer, size_t count) {
    if (!Holds(count)) return false;
    std::memcpy(buffer, data_.data() + pos_, count);
    pos_ += count;
    return true;
  }
  // The same into a string, which takes the bytes' length.
  bool ReadWhole(std::string& into, size_t count) {
    if (!Holds(count)) return false;
    into.assign(data_, pos_, count);
    pos_ += count;
    return true;
  }
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  const char* Memory() const { return data_.data(); }
  const std::string& Bytes() const { return data_; }
  std::string& Bytes() { return data_; }
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s);
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

 private:
  // Whether count bytes are left from the position on.
  bool Holds(size_t count) const { return pos_ <= data_.size() && count <= data_.size() - pos_; }
  std::string data_;
  size_t pos_ = 0;
};

template <size_t N>
inline void TStream::ReadFixed(unsigned char (&b)[N]) {
  if (memoryReads_ && static_cast<TMemoryStream*>(this)->ReadWhole(b, N)) return;
  ReadBuffer(b, N);
}

inline uint8_t TStream::ReadU8() {
  unsigned char b[1];
  ReadFixed(b);
  return b[0];
}

inline uint16_t TStream::ReadU16() {
  unsigned char b[2];
  ReadFixed(b);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t TStream::ReadU32() {
  unsigned char b[4];
  ReadFixed(b);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

// File open modes, as the class library names them.
enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFF00,
  fmShareDenyNone = 0x0040,  // accepted and ignored
  fmShareDenyWrite = 0x0020, // accepted and ignored
};

// A stream over a file. The name is CP936 text and is mapped to the disk's
// UTF-8 name by the file layer (Files.h). Failure to open raises EFOpenError.
class TFileStream : public TStream {
 public:
  VR_CLASS_NAME(TFileStream)
  TFileStream(const AnsiString& fileName, unsigned mode);
  // Over a descriptor already open for reading and writing, which the stream
  // then owns; fileName names it in messages. Such a file is one that is
  // synced when it is committed (a replacement of a saved file): what is
  // written is set out for the disk as it grows, so that the sync at its end
  // finds little left to write.
  TFileStream(const AnsiString& fileName, int fd);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  const AnsiString& FileName() const { return fileName_; }
  // Flushes buffered output and raises EWriteError when the disk refused it.
  void Flush();
  // Flush, then makes the disk hold what was written (fsync).
  void Sync();

 private:
  AnsiString fileName_;
  std::FILE* f_ = nullptr;
  bool writeBehind_ = false;  // set out for the disk as it grows
  size_t unsent_ = 0;         // bytes written since it was last set out
};

// Reads a whole file into bytes, writes bytes to a file (EFOpenError on failure).
std::string ReadFileBytes(const AnsiString& fileName);
void WriteFileBytes(const AnsiString& fileName, std::string_view bytes);

}  // namespace vr
