// Every test of a test program that links this runs in an engine context of
// its own, made as the test starts (before its fixture) and freed as it
// ends (after its fixture): no test sees what an earlier one left in the
// engine's state, its registries, its hooks or the UI service's answers,
// whatever order the tests run in.
//
// What a test suite or an environment sets up before its tests runs in the
// context the program started with; the engine's kinds and its start are
// the process's, so each fresh context comes with its own services.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineContext.h"

namespace vr {
namespace {

class TFreshContextPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { scope_ = std::make_unique<TEngineContextScope>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { scope_.reset(); }

 private:
  std::unique_ptr<TEngineContextScope> scope_;
};

// Appended before main runs the tests (the listeners own it).
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshContextPerTest);
  return true;
}();

}  // namespace
}  // namespace vr
