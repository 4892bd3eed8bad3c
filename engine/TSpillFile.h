// TSpillFile: bytes a long job writes aside until it needs them again (the
// prepared pages beyond their memory budget, the body of a document whose
// header can only be written once the body is known). The file is made in
// the engine's private temporary folder and unlinked at once, so nobody
// else can open it and it goes away with the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vr {

class TSpillFile {
 public:
  // `what` names the bytes in the messages of its errors ("the prepared
  // pages"); `prefix` starts the file's name. Raises EWriteError when the
  // file cannot be made.
  TSpillFile(std::string what, const std::string& prefix);
  ~TSpillFile();
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Appends the bytes; their offset. Raises EWriteError. The bytes of two
  // appends in a row lie one after the other.
  int64_t Append(std::string_view bytes);
  // `size` bytes from offset `at`. Raises EReadError.
  std::string Read(int64_t at, int64_t size);
  // Bytes appended so far.
  int64_t Size() const { return end_; }

 private:
  std::string what_;
  int fd_ = -1;
  int64_t end_ = 0;
};

}  // namespace vr
