// A private folder of one fuzz run, for the targets whose reader takes a
// file: made in memory (/dev/shm, so the files a target writes and reads
// again for every input cost no disk), removed with all it holds when the
// run ends.
#pragma once

#include <stdlib.h>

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

}  // namespace fuzzing
