// Engine start: the shared services are made once and bound together.
#include <gtest/gtest.h>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"
#include "engine/TvrView.h"

using namespace vr;

TEST(EngineStart, MakesTheSharedServicesOnce) {
  StopEngine();  // whatever an earlier test of the process started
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
  StartEngine();  // the other tests of the process find it running
}

// Every built-in kind is known once the engine has started, and the kinds of
// the libraries above come through their one installed registration, once
// per process: it runs at once when the kinds are registered already.
TEST(EngineStart, RegistersEveryBuiltInKindOnce) {
  static int moreKinds = 0;
  moreKinds = 0;
  StartEngine();
  InstallKindRegistration([] { ++moreKinds; });
  EXPECT_EQ(moreKinds, 1);  // the kinds were registered: at once
  struct Kind {
    uint8_t Code;
    const char* ClassName;
    const char* BaseName;
  } kinds[] = {{gtMemo, "TvrMemoView", "Memo"},
               {gtPicture, "TvrPictureView", "Picture"},
               {gtBand, "TvrBandView", "Band"},
               {gtSubReport, "TvrSubReportView", "SubReport"},
               {gtLine, "TvrLineView", "Line"}};
  for (const Kind& k : kinds) {
    auto v = CreateViewByType(k.Code, "");
    ASSERT_NE(v, nullptr) << int(k.Code);
    EXPECT_STREQ(v->ClassName(), k.ClassName);
    EXPECT_EQ(v->BaseName, k.BaseName);
    EXPECT_EQ(v->ObjectType, k.Code);
  }
  StopEngine();
  StartEngine();  // the kinds are the process's: nothing registers twice
  EXPECT_EQ(moreKinds, 1);
  InstallKindRegistration(nullptr);
}
