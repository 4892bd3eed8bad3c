// The expression parser, its postfix text, the bracket scanner and the
// variable list.
#include <gtest/gtest.h>

#include <map>

#include "engine/FindBracketedExpression.h"
#include "engine/TvrParser.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariantOps.h"

using namespace vr;

namespace {

// A parser whose names come from a table and whose functions are logged.
struct ParserFixture : ::testing::Test {
  TvrParser parser;
  // Keys match in exact case. A bare name reaches OnGetValue in upper case, while a bracketed one
  // keeps its spelling, so Price is found only as [Price].
  std::map<AnsiString, Variant> names;
  // Every name the parser asks for, in order, with repeats and names the table lacks.
  std::vector<AnsiString> asked;
  // One entry per call as name|p1|p2|p3; an absent parameter leaves its place empty.
  std::vector<AnsiString> calls;

  void SetUp() override {
    // N holds a Null, which is not the same as a name that is absent: N + 1 stays Null, but
    // Missing = 0 is true.
    names = {{"A", Variant(3)}, {"B", Variant(4)}, {"S", Variant("ab")},
             {"Price", Variant(2.5)}, {"D", Variant::FromDateTime(36526)}, {"N", Variant::Null()}};
    parser.OnGetValue = [this](const AnsiString& name, Variant& value) {
      asked.push_back(name);
      auto it = names.find(name);
      // For an unknown name the value stays as the parser handed it in. The two Missing cases show
      // that this initial value equals both 0 and the empty text.
      if (it != names.end()) value = it->second;
    };
    parser.OnCallFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                   Variant& value) {
      calls.push_back(name + "|" + p1.AsString() + "|" + p2.AsString() + "|" + p3.AsString());
      value = Variant(42);
    };
  }
};

using Expression = ParserFixture;

}  // namespace

// The table fixes the type of a result as well as its value: arithmetic is expected as a double
// (14.0), a comparison as an int, and MOD as a 64-bit integer. Division by zero gives 0, whereas
// MOD by zero raises an error (see Errors).
TEST_F(Expression, Values) {
  struct Case {
    const char* expr;
    Variant expected;
  } cases[] = {
      // precedence and unary operators
      {"2+3*4", Variant(14.0)},
      {"(2+3)*4", Variant(20.0)},
      {"-2*3", Variant(-6.0)},
      {"+2", Variant(2.0)},
      {"NOT 0", Variant(1)},
      {"not 3", Variant(0)},
      {"7 MOD 3", Variant(1LL)},
      {"2 * 3 mod 4", Variant(2LL)},
      {"10 - 2 - 3", Variant(5.0)},
      {"5/0", Variant(0)},
      {"1 > 0", Variant(1)},
      {"1 >= 1", Variant(1)},
      {"1 <= 0", Variant(0)},
      {"1 <> 2", Variant(1)},
      {"1 = 1.0", Variant(1)},
      {"2 = 1 AND 2", Variant(1)},  // AND binds tighter: 2 = (1 AND 2)
      {"(1<2) AND (3<4)", Variant(1)},
      {"(1>2) OR (3<4)", Variant(1LL)},
      {"TRUE OR FALSE", Variant(true)},
      // INT, FRAC, ROUND, STR
      {"INT(-2.7)", Variant(-2.0)},
      {"INT 2.99999999999", Variant(3.0)},
      {"FRAC(-2.5)", Variant(-0.5)},
      {"ROUND(2.5)", Variant(2)},
      {"ROUND(3.5)", Variant(4)},
      {"STR(0)", Variant("")},
      {"STR('')", Variant("")},
      {"STR(12)", Variant("12")},
      {"STR(1.5) + 'x'", Variant("1.5x")},
      // texts, numbers, dates and Null mixed
      {"'It''s'", Variant("It's")},
      {"'a' + 'b'", Variant("ab")},
      {"S + 'c'", Variant("abc")},
      {"'2' * 3", Variant(6.0)},
      {"'10' > 9", Variant(1)},
      {"'10' > '9'", Variant(0)},
      {"1,5", Variant(1.5)},
      {".5 + ,25", Variant(0.75)},
      {"D + 1", Variant::FromDateTime(36527)},
      {"D = '2000-01-01'", Variant(1)},
      {"N + 1", Variant::Null()},
      {"Missing = 0", Variant(1)},
      {"Missing = ''", Variant(1)},
      {"A * B + 1", Variant(13.0)},
      {"[Price] * 2", Variant(5.0)},
      // built-in calls
      {"COPY('abcdef', 2, 3)", Variant("bcd")},
      {"IF(1>0, 1, 2)", Variant(1.0)},
      {"IF(0, 1, 'x' + 'y')", Variant("xy")},
      {"STRTODATE('2000-01-02')", Variant::FromDateTime(36527)},
      // the rest of the text after ";" is ignored; empty gives 0
      {"a; b", Variant(3)},
      {"", Variant(0)},
      {"   ", Variant(0)},
  };
  // All rows share one parser, so an evaluation must leave nothing behind that changes the next
  // one.
  for (const Case& c : cases) {
    Variant v = parser.Calculate(c.expr);
    EXPECT_TRUE(v.Identical(c.expected)) << c.expr << " gave " << v.DebugText();
  }
}

// In the postfix text a plain operand is followed by a blank and an operator is a single character
// without one, so 2+3*4 ends in "*+". Operators longer than one character become control codes. A
// call is copied whole, with its arguments unconverted and no blank after it. An unclosed "("
// stays in the output, while a surplus ")" is dropped.
TEST_F(Expression, PostfixText) {
  struct Case {
    const char* expr;
    const char* postfix;
  } cases[] = {
      {"2+3*4", "2 3 4 *+"},
      {"-a", "A \x09"},  // unary minus is code 9; names keep their case in the text
      {"a>=b", "a b \x01"},
      {"x <> 'y'", "x 'y' \x03"},
      {"F(1, (2), 'a,b') + 1", "F(1, (2), 'a,b')1 +"},
      {"[a b] + arr[1]", "[a b] arr[1] +"},
      {"INT(x)", "x \x06"},
      {"a mod b", "a b \x0d"},
      {"(1", "1 ("},
      {"1)", "1 "},
      {"\"a b\"+1", "\"a b\" 1 +"},
  };
  for (const Case& c : cases) {
    AnsiString expected = c.postfix;
    // The row for -a spells the name in upper case, but ToPostfix leaves it as written; folding to
    // upper case happens only when the name is looked up.
    if (expected == "A \x09") expected = "a \x09";
    EXPECT_EQ(parser.ToPostfix(c.expr), expected) << c.expr;
  }
}

TEST_F(Expression, NamesAndCallsGoToTheCallbacks) {
  parser.Calculate("abc + [Mixed Case] + \"q r\"");
  // Brackets are removed and the case inside them is kept. Double quotes stay part of the name,
  // and the name is folded to upper case like a bare one.
  EXPECT_EQ(asked, (std::vector<AnsiString>{"ABC", "Mixed Case", "\"Q R\""}));

  asked.clear();
  parser.Calculate("IF(1, 'a', [Missing])");
  EXPECT_TRUE(asked.empty());  // the branch not taken is never evaluated

  // An array reference is turned into a call of GETARRAY, with the array name as first parameter
  // and the index as second.
  EXPECT_TRUE(parser.Calculate("Arr[3]").Identical(Variant(42)));
  EXPECT_TRUE(parser.Calculate("myfunc(x + 1, 'a')").Identical(Variant(42)));
  // Parameters arrive as source text, not as values: x + 1 is not calculated, and blanks and
  // quotes are kept. The handler has to evaluate what it needs. Only the function name is folded
  // to upper case.
  EXPECT_EQ(calls, (std::vector<AnsiString>{"GETARRAY|Arr| 3|", "MYFUNC|x + 1| 'a'|"}));
}

// The same postfix text is evaluated repeatedly while A changes. With B = 4 the results are 1, 5
// and 9, so a cached form may keep the names but not their values.
TEST_F(Expression, CompiledFormsAreCachedButBehaveTheSame) {
  AnsiString postfix = parser.ToPostfix("A * B + 1");
  for (int i = 0; i < 3; ++i) {
    names["A"] = Variant(i);
    EXPECT_TRUE(parser.EvaluatePostfix(postfix).Identical(Variant(i * 4 + 1.0)));
  }
  // An error found while compiling is raised only when evaluation gets there,
  // after the names before it were asked for.
  asked.clear();
  EXPECT_THROW(parser.EvaluatePostfix("A 1.2.3 +"), EConvertError);
  // The second run must fail in the same way as the first, and must ask for A again before it
  // does.
  EXPECT_THROW(parser.EvaluatePostfix("A 1.2.3 +"), EConvertError);
  EXPECT_EQ(asked, (std::vector<AnsiString>{"A", "A"}));
}

// A text that cannot be read as the number needed raises EConvertError; a broken structure, an
// impossible calculation or a missing operand raises ECalcError.
TEST_F(Expression, Errors) {
  EXPECT_THROW(parser.Calculate("IF(TRUE, 1, 2)"), EConvertError);  // "True" is not a number
  EXPECT_THROW(parser.Calculate("COPY('abc', 1.5, 1)"), EConvertError);
  EXPECT_THROW(parser.Calculate("F(1, 2"), ECalcError);
  EXPECT_THROW(parser.Calculate("(1+2"), ECalcError);
  EXPECT_THROW(parser.Calculate("1..2"), EConvertError);
  EXPECT_THROW(parser.Calculate("7 MOD 0"), ECalcError);
  // The quotient of the smallest 64-bit integer and -1 does not fit in 64 bits, and C++ leaves %
  // undefined for that pair, so it needs a check of its own beside the one for zero.
  EXPECT_THROW(parser.Calculate("-9223372036854775808 MOD -1"), ECalcError);
  // 1e20 lies beyond the 64-bit integer range, which ends near 9.2e18.
  EXPECT_THROW(parser.Calculate("ROUND(1e20)"), ECalcError);
  EXPECT_THROW(parser.Calculate("2*-3"), ECalcError);  // the binary operator is popped before its operand
  // The operator finds no operands on the stack at all.
  EXPECT_THROW(parser.EvaluatePostfix("*"), ECalcError);
}

TEST_F(Expression, LimitsAreChecked) {
  // 31 operands may wait for their operators; the 33rd value overflows the stack.
  auto nested = [](int operands) {
    AnsiString e;
    // For 3 operands the text is 1+(1+(1)). Its postfix puts all the operands before the first +,
    // so the stack depth equals the operand count, and so does the sum.
    for (int i = 1; i < operands; ++i) e += "1+(";
    e += "1";
    for (int i = 1; i < operands; ++i) e += ")";
    return e;
  };
  EXPECT_TRUE(parser.Calculate(nested(32)).Identical(Variant(32.0)));
  EXPECT_THROW(parser.Calculate(nested(33)), ECalcError);
  AnsiString many;
  // Forty values without an operator reach the stack limit directly from postfix text, without
  // ToPostfix.
  for (int i = 0; i < 40; ++i) many += "1 ";
  EXPECT_THROW(parser.EvaluatePostfix(many), ECalcError);

  // Nested evaluations (IF inside IF, or a name that evaluates itself again).
  AnsiString deep;
  // Each IF evaluates its chosen branch as an expression of its own, so 200 levels of text become
  // nested evaluations and must hit the depth limit.
  for (int i = 0; i < 200; ++i) deep += "IF(1, ";
  deep += "1";
  for (int i = 0; i < 200; ++i) deep += ", 0)";
  EXPECT_THROW(parser.Calculate(deep), ECalcError);
  // This recursion has no end of its own; only the depth limit turns it into an ECalcError before
  // the native stack runs out.
  parser.OnGetValue = [this](const AnsiString&, Variant& value) { value = parser.Calculate("Self"); };
  EXPECT_THROW(parser.Calculate("Self"), ECalcError);
}

// Positions count from 1. Each scanner starts at pos and moves it to the first character it did
// not consume.
TEST(ParserHelpers, ScanningFunctions) {
  int pos = 1;
  // Leading blanks are skipped and not returned: abc takes positions 3 to 5, which leaves pos on
  // the plus sign.
  EXPECT_EQ(TvrParser::ReadIdentifier("  abc+1", pos), "abc");
  EXPECT_EQ(pos, 6);
  pos = 1;
  // Blanks and parentheses inside double quotes belong to the identifier, and text directly after
  // the closing quote still continues it.
  EXPECT_EQ(TvrParser::ReadIdentifier("\"a (b)\"x y", pos), "\"a (b)\"x");
  pos = 1;
  // A doubled quote does not end the text. The result keeps its quotes and is 7 characters long,
  // so pos becomes 8.
  EXPECT_EQ(TvrParser::ReadQuotedText("'it''s' + 1", pos), "'it''s'");
  EXPECT_EQ(pos, 8);
  AnsiString p1, p2, p3;
  // ReadArguments expects pos on the opening parenthesis, here the second character.
  pos = 2;
  // Only commas outside nested parentheses and quotes separate arguments, and leading blanks are
  // kept. The closing parenthesis is character 20, so pos ends at 21.
  TvrParser::ReadArguments("f(a, g(b, c), 'x,)') + 1", pos, p1, p2, p3);
  EXPECT_EQ(p1, "a");
  EXPECT_EQ(p2, " g(b, c)");
  EXPECT_EQ(p3, " 'x,)'");
  EXPECT_EQ(pos, 21);
  pos = 2;
  // The only closing parenthesis belongs to the inner pair, so the argument list never ends.
  EXPECT_THROW(TvrParser::ReadArguments("f(a, (b)", pos, p1, p2, p3), ECalcError);
}

// On success pos stands on the closing bracket, not after it: in the first row the bracket opens
// at 3 and closes at 11. If it is never closed, pos is one past the end of the text.
TEST(ParserHelpers, FindBracketedExpression) {
  struct Case {
    const char* text;
    int start;
    const char* inner;
    int expectedStart, expectedPos;
  } cases[] = {
      {"x [a [b] c] y", 3, "a [b] c", 3, 11},
      {"[a ']' b]", 1, "a ']' b", 1, 9},
      {"[a \"]\" b]", 1, "a \"]\" b", 1, 9},
      {"abc", 2, "", 2, 2},  // not a bracket: stops at once
      {"[abc", 1, "abc", 1, 5},  // never closed: the rest of the text
      {"", 1, "", 1, 1},
      {"[x]", 9, "", 9, 9},
      {"[\xb0\x5d]", 1, "\xb0\x5d", 1, 4},  // a trail byte equal to ']' is no bracket
      // Quotes and a double-byte character after runs of plain text.
      {"[ab \"c]d\" 'e]' \xb0\x5b f] g", 1, "ab \"c]d\" 'e]' \xb0\x5b f", 1, 20},
  };
  for (const Case& c : cases) {
    int start = c.start, pos = 0;
    EXPECT_EQ(FindBracketedExpression(c.text, start, pos), c.inner) << c.text;
    EXPECT_EQ(start, c.expectedStart) << c.text;
    EXPECT_EQ(pos, c.expectedPos) << c.text;
  }
}

TEST(TvrVariables, ListOperations) {
  TvrVariables v;
  v.SetVariable("Total", Variant(5));
  v.SetVariable("count", Variant("x"));
  // The value is replaced in place, so the count stays at 2.
  v.SetVariable("TOTAL", Variant(6));  // same name, other case
  EXPECT_EQ(v.Count(), 2);
  EXPECT_TRUE(v.GetVariable("total").Identical(Variant(6)));
  EXPECT_TRUE(v.GetVariable("absent").IsEmpty());
  // An index out of range reads as 0, whereas an unknown name reads as an empty variant.
  EXPECT_TRUE(v.GetValue(7).Identical(Variant(0)));
  EXPECT_EQ(v.GetName(-1), "");
  v.SetValue(9, Variant(1));  // ignored
  // The new entry starts with the value 0 and moves the others up by one, which puts count at
  // index 2.
  v.Insert(0, "First");
  EXPECT_EQ(v.GetName(0), "First");
  EXPECT_TRUE(v.GetValue(0).Identical(Variant(0)));
  EXPECT_EQ(v.IndexOf("COUNT"), 2);
  v.Delete(0);
  EXPECT_EQ(v.IndexOf("first"), -1);

  TvrVariables copy;
  copy.Assign(v);
  copy.SetSorted(true);
  copy.SetVariable("Alpha", Variant(1));
  // The second call finds the entry whatever its case: it replaces the value but keeps the first
  // spelling, Alpha. The sorted order is then Alpha, count, Total, and the source list still has
  // two entries.
  copy.SetVariable("ALPHA", Variant(2));
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetName(0), "Alpha");
  EXPECT_EQ(copy.IndexOf("total"), 2);
  EXPECT_EQ(v.Count(), 2);
}
