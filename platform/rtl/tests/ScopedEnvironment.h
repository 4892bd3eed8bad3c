// For tests: a variable of the environment set for a while, and a folder of
// the test's own under /tmp. Both put things back as they go.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace vr::testing {

// Sets `name` to `value`; going, puts back the value it had, or unsets it
// when it had none.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// A new empty folder from a mkdtemp pattern ("/tmp/vessa-...-XXXXXX"),
// removed with all it holds as the object goes.
class TTempFolder {
 public:
  explicit TTempFolder(const char* pattern) {
    std::string name = pattern;
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder from " + name);
    path_ = name;
  }
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A registry of the test's own: the registry stand-in's file under a fresh
// XDG_CONFIG_HOME, which goes again with the object.
class TFreshRegistry {
 public:
  explicit TFreshRegistry(const char* pattern) : folder_(pattern), env_("XDG_CONFIG_HOME", folder_.Path()) {}
  const std::string& Path() const { return folder_.Path(); }

 private:
  TTempFolder folder_;
  TScopedEnv env_;
};

}  // namespace vr::testing
