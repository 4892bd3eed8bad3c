// Every test of the designer's test program gets a registry of its own: the
// registry stand-in's file under a fresh XDG_CONFIG_HOME, made as the test
// starts and removed as it ends. A designer window reads its settings when a
// design run starts and writes them when it goes, so no test may see what
// another left there, nor touch the settings of the person running the
// tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vr::testing {
namespace {

class TFreshRegistryPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    saved_.reset();
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    char pattern[] = "/tmp/vessa-designer-registry-XXXXXX";
    if (const char* made = mkdtemp(pattern)) {
      dir_ = made;
      setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }

 private:
  std::optional<std::string> saved_;
  std::string dir_;
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshRegistryPerTest);
  return true;
}();

}  // namespace
}  // namespace vr::testing
