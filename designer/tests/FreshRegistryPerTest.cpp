// Every test of the designer's test program gets a registry of its own: the
// registry stand-in's file under a fresh XDG_CONFIG_HOME, made as the test
// starts and removed as it ends. A designer window reads its settings when a
// design run starts and writes them when it goes, so no test may see what
// another left there, nor touch the settings of the person running the
// tests.
#include <gtest/gtest.h>

#include <optional>

#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing {
namespace {

class TFreshRegistryPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { registry_.emplace("/tmp/vessa-designer-registry-XXXXXX"); }
  void OnTestEnd(const ::testing::TestInfo&) override { registry_.reset(); }

 private:
  std::optional<TFreshRegistry> registry_;
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshRegistryPerTest);
  return true;
}();

}  // namespace
}  // namespace vr::testing
