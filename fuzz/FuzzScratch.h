// A private folder of one fuzz run, for the targets whose reader takes a
// file: made in memory (/dev/shm, so the files a target writes and reads
// again for every input cost no disk), removed with all it holds when the
// run ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/tests/ScopedEnvironment.h"

namespace fuzzing {

// The tests' temporary folder, made under /dev/shm; a folder that cannot be
// made ends the run (its exception is not caught).
struct TScratchFolder : vr::testing::TTempFolder {
  // `stem` names the folder ("/dev/shm/vessa-fuzz-<stem>-XXXXXX").
  explicit TScratchFolder(const char* stem)
      : TTempFolder(("/dev/shm/vessa-fuzz-" + std::string(stem) + "-XXXXXX").c_str()), Folder(Path()) {}
  const std::string Folder;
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
