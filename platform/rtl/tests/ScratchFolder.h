// A test's own scratch folder under /tmp, made anew with a unique name so
// that tests running side by side never share one, and what a folder holds.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

namespace vr::testing {

// A new folder /tmp/vessa-NAME-XXXXXX; empty when it cannot be made.
inline std::string MakeScratchFolder(const std::string& name) {
  std::string folder = "/tmp/vessa-" + name + "-XXXXXX";
  return ::mkdtemp(folder.data()) ? folder : std::string();
}

// The names of the entries of a folder (files and folders alike).
inline std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace vr::testing
