// A private folder of one fuzz run, for the targets whose reader takes a
// file: made in memory (/dev/shm, so the files a target writes and reads
// again for every input cost no disk), removed with all it holds when the
// run ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

struct TScratchFolder {
  // `stem` names the folder ("/dev/shm/vessa-fuzz-<stem>-XXXXXX").
  explicit TScratchFolder(const char* stem) {
    std::string name = std::string("/dev/shm/vessa-fuzz-") + stem + "-XXXXXX";
    if (!::mkdtemp(name.data())) std::abort();
    Folder = name;
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  std::string Folder;
};

// The input as the whole of a file, with plain calls (a stream object
// costs more than the target's own reading of a small file).
inline void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace fuzzing
