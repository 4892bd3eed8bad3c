// The added function library through the parser.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TAddFunctionLibrary.h"
#include "engine/TvrParser.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

namespace {
// Joins a parser and a function library through the parser's callback, so an expression takes the
// whole path from text to result. Statements that the library wants run are recorded, not
// executed.
struct AddedFixture : ::testing::Test {
  TvrParser parser;
  std::unique_ptr<TAddFunctionLibrary> lib;
  std::vector<AnsiString> statements;
  void SetUp() override {
    Engine().GlobalParser = &parser;
    lib = std::make_unique<TAddFunctionLibrary>();
    parser.OnCallFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                   Variant& v) { lib->OnFunction(name, p1, p2, p3, v); };
    TAddFunctionLibrary::ScriptRunner() = [this](const AnsiString& s) { statements.push_back(s); };
  }
  // The runner and the engine's parser pointer refer to this fixture, so both are cleared while it
  // still exists. The library is still alive here too, as its class name is needed to remove its
  // functions.
  void TearDown() override {
    TAddFunctionLibrary::ScriptRunner() = nullptr;
    Registries().InstalledFunctions.RemoveLibrary(lib->ClassName());
    Engine().GlobalParser = nullptr;
  }
  AnsiString Eval(const AnsiString& e) { return parser.Calculate(e).AsString(); }
};
}  // namespace

// Results are compared as text. Positions count from 1 and runs of delimiters count as one, so the
// second word of ',,ab,,cd,' starts at 7. COMPARESTR gives the first differing position, or 0 for
// equal texts; NPOS finds overlapping matches; CHR(321) wraps to 321 - 256 = 65, "A".
TEST_F(AddedFixture, Functions) {
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"WORDCOUNT(',,ab,,cd,', ',')", "2"},
      {"WORDPOSITION(2, ',,ab,,cd,', ',')", "7"},
      {"EXTRACTWORD(5, 'a b', ' ')", ""},
      {"NPOS('aa', 'aaa', 2)", "2"},
      {"COMPARESTR('abc', 'abcd')", "4"},
      {"COMPARESTR('abc', 'abc')", "0"},
      {"RIGHTCOPY('abc', 5)", ""},
      {"LEFTCOPY('abc', 5)", "abc"},
      {"CREATESTR('O''Brien')", "'O''Brien'"},
      {"CREATESTR('   ')", "null"},
      {"ISRANGENUM(1, 5, 5)", "True"},
      {"ISRANGENUM(5, 1, 3)", "False"},
      {"ABS(-2.5)", "2.5"},
      {"CHR(321)", "A"},
      {"PADLEFT('7', 3, '0')", "007"},
      {"STRTOINTDEF('x', 9)", "9"},
      {"VALIDINT('12')", "True"},
      {"INCMONTH(STRTODATE('2004-01-31'), 1)", "2004-02-29"},
      {"DAYSPERMONTH(2004, 2)", "29"},
      {"ISLEAPYEAR(1900)", "False"},
      {"CREATEDATE('2004-01-31')", "'2004-01-31'"},
      {"CREATENUM('x')", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  EXPECT_THROW(Eval("STRTOINT('x')"), EConvertError);
  Variant v;
  // Functions are numbered from 0, so with 47 in the list, 47 is the first number past it.
  lib->DoFunction(47, Variant(), Variant(), Variant(), v);
  EXPECT_EQ(v.AsInteger(), 0);  // a number past the list returns 0
  EXPECT_EQ(lib->List.Count(), 47);
}

// Both functions return 0 and work through the statements they issue. From 31 January 2004 one
// month leads to 29 February and one day more to 1 March, hence '1;1;0'. SWAP needs a third
// variable to hold A while it is overwritten.
TEST_F(AddedFixture, StatementsOfDateDiffAndSwap) {
  EXPECT_EQ(Eval("DATEDIFF(STRTODATE('2004-01-31'), STRTODATE('2004-03-01'), Diff)"), "0");
  EXPECT_EQ(Eval("SWAP(A, B)"), "0");
  EXPECT_EQ(statements, (std::vector<AnsiString>{"Diff:='1;1;0'", "MTV2FR := A", "A := B", "B := MTV2FR"}));
}

TEST_F(AddedFixture, FormatDateComponent) {
  {
    TvrAddFunctionLibrary c;
    // Set through an object but read back from the class: the format is shared, which is why
    // creating a second component affects it.
    c.SetFormatDate("yyyy/mm/dd");
    EXPECT_EQ(TAddFunctionLibrary::FormatDate(), "yyyy/mm/dd");
    TvrAddFunctionLibrary fresh;  // creating the component clears the format
    EXPECT_EQ(TAddFunctionLibrary::FormatDate(), "");
  }
  // The entry comes from the fixture's library, registered in SetUp.
  EXPECT_EQ(Registries().InstalledFunctions.Find("CREATEDATE")->Category, "SQL");
}
