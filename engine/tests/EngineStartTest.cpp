// Engine start: the shared services are made once and bound together.
#include <gtest/gtest.h>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"

using namespace vr;

TEST(EngineStart, MakesTheSharedServicesOnce) {
  size_t libs = Registries().FunctionLibraries.size();
  StartEngine();
  TvrParser* p = Engine().GlobalParser;
  ASSERT_NE(p, nullptr);
  ASSERT_NE(Engine().GlobalInterpreter, nullptr);
  EXPECT_EQ(EngineGlobals().GlobalParser, p);
  EXPECT_EQ(Registries().FunctionLibraries.size(), libs + 3);
  Engine().GlobalParser = nullptr;  // a caller put back an earlier state
  StartEngine();
  EXPECT_EQ(Engine().GlobalParser, p);
  EXPECT_EQ(Registries().FunctionLibraries.size(), libs + 3);
  EXPECT_NE(Registries().InstalledFunctions.Find("FIELDISNULL"), nullptr);
  EXPECT_NE(Registries().InstalledFunctions.Find("PADLEFT"), nullptr);
  StopEngine();
  EXPECT_EQ(Engine().GlobalParser, nullptr);
  EXPECT_EQ(Registries().FunctionLibraries.size(), libs);
  EXPECT_EQ(Registries().InstalledFunctions.Find("PADLEFT"), nullptr);
}
