// The fixture of the tests over this library's object kinds: the kinds are
// installed and the engine started once for the suite; each test evaluates
// through the shared parser and interpreter and puts back the engine state
// it changed.
#pragma once

#include <gtest/gtest.h>

#include "engine/EngineStart.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"

namespace vr::testing {

class TObjectKindsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
  void SetUp() override { UseGlobalServices(); }
  TEngineGuard guard;
};

}  // namespace vr::testing
