// The globals base: its life with and without the designer's interpreter.
#include <gtest/gtest.h>

#include "engine/TvrInterpretator.h"
#include "foundation/TVessaGlobalsBaseUtil.h"

using namespace vr;

namespace {

int g_destroyed = 0;

const TGlobalsInterpreterMaker kEngineInterpreter = {
    []() -> TOstraInterpretator* { return new TvrInterpretator(); },
    [](TOstraInterpretator* p) {
      ++g_destroyed;
      delete p;
    },
};

// A descendant as a program derives it: settings loaded at start and saved
// at the end.
struct TTestGlobals : TVessaGlobalsBaseUtil {
  void LoadGlobals() override { Loaded = true; }
  void SaveGlobals() override { Saved = true; }
  bool Loaded = false, Saved = false;
};

}  // namespace

TEST(GlobalsBase, RunTimeBuildHasNoInterpreter) {
  auto globals = std::make_unique<TTestGlobals>();
  EXPECT_EQ(globals->Interpreter(), nullptr);
  EXPECT_EQ(globals->UserObject, nullptr);
  EXPECT_EQ(globals->DataBaseTools, nullptr);
  TVessaGlobalsBaseUtil& base = *globals;
  base.LoadGlobals();
  base.SaveGlobals();
  EXPECT_TRUE(globals->Loaded && globals->Saved);
}

TEST(GlobalsBase, DesignerBuildOwnsAnInterpreterThatCompilesScripts) {
  const TGlobalsInterpreterMaker* previous = SetGlobalsInterpreterMaker(&kEngineInterpreter);
  g_destroyed = 0;
  {
    TTestGlobals globals;
    ASSERT_NE(globals.Interpreter(), nullptr);
    TStringList source, compiled, errors;
    source.Add("a := 1;");
    globals.Interpreter()->PrepareScript(source, compiled, errors);
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_GT(compiled.Count(), 0);
    source.Clear();
    source.Add("if then");
    globals.Interpreter()->PrepareScript(source, compiled, errors);
    EXPECT_GT(errors.Count(), 0);
  }
  EXPECT_EQ(g_destroyed, 1);  // destroyed with its globals object
  SetGlobalsInterpreterMaker(previous);
}
