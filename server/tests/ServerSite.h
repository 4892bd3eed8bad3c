// A site for the server host program in the host tests: a folder of its own
// holding a copy of the sample server project (without its data folder,
// which the server makes) under project/, and the configuration file
// vessa.conf with the text the test gives. The folder goes when the site
// does.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vr::testing_server {

// The sample server project the build makes (target sample-server-project).
inline const std::filesystem::path kSampleServerProject = VESSA_BINARY_DIR "/samples/server";

class TSampleSite {
 public:
  // `name` makes the folder's name unique among the tests of one process.
  TSampleSite(const std::string& name, const std::string& config) {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("vessa-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(kSampleServerProject, dir_ / "project", fs::copy_options::recursive);
    fs::remove_all(dir_ / "project" / "data");
    std::ofstream(dir_ / "vessa.conf") << config;
  }
  ~TSampleSite() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TSampleSite(const TSampleSite&) = delete;
  TSampleSite& operator=(const TSampleSite&) = delete;

  std::filesystem::path Dir() const { return dir_; }
  std::string Config() const { return (dir_ / "vessa.conf").string(); }
  std::string LogFile(const std::string& name) const { return (dir_ / (name + ".log")).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace vr::testing_server
