// The script compiler, its compiled form and the runner; the aggregate
// function splitter.
#include <gtest/gtest.h>

#include <map>

#include "engine/TAggregateFunctionsSplitter.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariantOps.h"

using namespace vr;

namespace {

// An interpreter whose variables live in a map and whose calls are logged.
class MapInterpreter : public TvrInterpretator {
 public:
  // Keyed in upper case: SetValue folds the name, while GetValue looks it up as given. Assigning b
  // and reading B therefore meet in one entry.
  std::map<AnsiString, Variant> vars;
  std::vector<AnsiString> log;

  // An unset variable leaves value as the caller prepared it. Scripts rely on this when they start
  // from s := s + i without setting s first.
  void GetValue(const AnsiString& name, Variant& value) override {
    auto it = vars.find(name);
    if (it != vars.end()) value = it->second;
  }
  void SetValue(const AnsiString& name, const Variant& value) override {
    log.push_back("set " + name);
    vars[UpperCase(name)] = value;
  }
  // Only logs the call and leaves value alone. The bars between the parameters keep empty ones
  // visible, as in NEWPAGE(0||).
  void CallFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& value) override {
    log.push_back("call " + name + "(" + p1.AsString() + "|" + p2.AsString() + "|" + p3.AsString() + ")");
  }
};

TStringList Lines(std::initializer_list<const char*> lines) {
  TStringList l;
  for (const char* s : lines) l.Add(s);
  return l;
}

struct Compiled {
  std::vector<AnsiString> lines;
  std::vector<AnsiString> errors;
};

Compiled Compile(TvrInterpretator& in, const TStringList& source) {
  TStringList compiled, errors;
  in.PrepareScript(source, compiled, errors);
  return {compiled.ToVector(), errors.ToVector()};
}

// Builds the expected form of a jump line: the kind byte, the target with its low byte first, then
// the condition. Jump(1, 3, "x 1 >") starts with the bytes 1, 3, 0. The zero is added as a char,
// so it stays in the string.
AnsiString Jump(char kind, int target, const char* rest = "") {
  return AnsiString(1, kind) + static_cast<char>(target & 0xFF) + static_cast<char>(target >> 8) + rest;
}

}  // namespace

TEST(Script, CompiledForm) {
  MapInterpreter in;
  struct Case {
    const char* script;
    std::vector<AnsiString> lines;
  } cases[] = {
      {"begin a := 1; b := a + 1 end", {"a 1 ", "b a 1 +"}},
      {"begin if x > 1 then y := 1 else y := 2 end",
       {Jump(1, 3, "x 1 >"), "y 1 ", Jump(2, 4), "y 2 "}},
      {"begin Arr[2] := 5 end", {"\x03SETARRAY(Arr, 2, 5)"}},
      {"begin NewPage; Show('a') end", {"\x03NewPage(0)", "\x03Show('a')"}},
      {"a := 1; b := 2", {"a 1 "}},  // one statement only
      {"while i < 3 do i := i + 1", {Jump(1, 3, "i 3 <"), "i i 1 +", Jump(2, 0)}},
      {"begin goto 7; 7: x := 1 end", {Jump(2, 1), "x 1 "}},
      {"begin goto 99 end", {Jump(2, kNoScriptTarget)}},
      {"begin {note} a := {more} 1 // rest\r end", {"a 1 "}},
      {"begin\tif(a>1)then b:=2;end", {Jump(1, 2, "a 1 >"), "b 2 "}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Compiled r = Compile(in, Lines({c.script}));
    EXPECT_TRUE(r.errors.empty()) << c.script << ": " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.lines, c.lines) << c.script;
  }
  // Source and Compiled may be one list.
  TStringList list = Lines({"begin", "  a := 2", "end"}), errors;
  in.PrepareScript(list, list, errors);
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"a 2 "}));
}

TEST(Script, Runs) {
  // A for loop leaves its variable one past the limit: i takes 1, 2 and 3, s reaches 6, and i ends
  // at 4. The goto case adds 1 until i is 5, when the condition fails.
  struct Case {
    std::vector<const char*> script;
    const char* variable;
    Variant expected;
  } cases[] = {
      {{"begin for i := 1 to 3 do s := s + i end"}, "S", Variant(6.0)},
      {{"begin for i := 1 to 3 do s := s + i end"}, "I", Variant(4.0)},
      {{"begin repeat i := i + 1 until i >= 5 end"}, "I", Variant(5.0)},
      {{"begin", "10: i := i + 1;", "if i < 5 then goto 10", "end"}, "I", Variant(5.0)},
      {{"begin if 0 then a := 1 else a := 2 end"}, "A", Variant(2.0)},
      {{"begin while n < 3 do begin n := n + 1; t := t + 'x' end end"}, "T", Variant("xxx")},
      {{"begin exit; a := 1 end"}, "A", Variant()},
      {{"begin a := 1; goto 99; a := 2 end"}, "A", Variant(1.0)},  // an undefined label ends the script
  };
  for (const Case& c : cases) {
    // A new interpreter for each case, since scripts count on their variables being unset at the
    // start.
    MapInterpreter in;
    TStringList source;
    for (const char* l : c.script) source.Add(l);
    Compiled r = Compile(in, source);
    ASSERT_TRUE(r.errors.empty()) << c.script[0];
    TStringList compiled;
    for (auto& l : r.lines) compiled.Add(l);
    in.DoScript(compiled);
    // A variable that was never assigned becomes an empty Variant, which is what the exit case
    // expects.
    Variant v = in.vars.count(c.variable) ? in.vars[c.variable] : Variant();
    EXPECT_TRUE(v.Identical(c.expected)) << c.script[0] << ": " << v.DebugText();
  }
}

TEST(Script, AssignmentsAndCallsReachTheOverrides) {
  MapInterpreter in;
  TStringList compiled, errors;
  in.PrepareScript(Lines({"begin a := 1; b := a + 1; Arr[a] := b; NewPage end"}), compiled, errors);
  in.DoScript(compiled);
  // Assignment targets arrive as written, procedure names in upper case. Arr[a] := b turns into a
  // SETARRAY call whose arguments are still source text, spaces included, so the receiver has to
  // evaluate a and b itself.
  EXPECT_EQ(in.log, (std::vector<AnsiString>{"set a", "set b", "call SETARRAY(Arr| a| b)", "call NEWPAGE(0||)"}));
  EXPECT_TRUE(in.vars["B"].Identical(Variant(2.0)));
  // Run-time errors are not caught.
  in.PrepareScript(Lines({"x := 1 mod 0"}), compiled, errors);
  // The division by zero compiles, and raises only when the line is run.
  EXPECT_THROW(in.DoScript(compiled), ECalcError);
}

TEST(Script, CompilerMessages) {
  MapInterpreter in;
  // Positions are line/column, both from 1, and count the original text with its comments: in the
  // third script b is at column 22 after {comment}. An unexpected token is reported where it
  // starts, a missing ")" one past the end of the text, and an unclosed quote or leading "[" where
  // it was opened.
  struct Case {
    std::vector<const char*> script;
    const char* error;
  } cases[] = {
      {{"begin a := 1 b := 2 end"}, "Line 1/14: Need \";\" or \"end\" here"},
      {{"begin if a b := 1 end"}, "Line 1/12: Need \"then\" here"},
      {{"begin {comment} if a b := 1 end"}, "Line 1/22: Need \"then\" here"},
      {{"begin", "  // note", "  {x}{y} while a b"}, "Line 3/18: Need \"do\" here"},
      {{"for i = 1 to 2 do"}, "Line 1/7: Need \":=\" here"},
      {{"for i := 1 do x := 1"}, "Line 1/12: Need \"to\" here"},
      {{"for i := 1 to 3 x := 1"}, "Line 1/17: Need \"do\" here"},
      {{"repeat a := 1 b"}, "Line 1/15: Need \";\" or \"until\" here"},
      {{"goto x"}, "Line 1/6: \"goto\" label must be a number"},
      {{"x := (1 + 2"}, "Line 1/12: Need \")\" here"},
      {{"x := a[1"}, "Line 1/9: Need \"]\" here"},
      {{"x := [a"}, "Line 1/6: Need \"]\" here"},
      {{"x := f(1 2)"}, "Line 1/10: Need \",\" or \")\" here"},
      {{"x := 'abc"}, "Line 1/6: Need \"'\" here"},
      {{"x := * 2"}, "Line 1/6: Need an expression here"},
      {{"begin a := 1;", "", "  b :="}, "Line 3/7: Need an expression here"},
      {{"1234567890123456: x := 1"}, "Line 1/1: Label name is too long"},
  };
  for (const Case& c : cases) {
    TStringList source;
    for (const char* l : c.script) source.Add(l);
    Compiled r = Compile(in, source);
    // Compiling stops at the first error, so there is never a second message.
    ASSERT_EQ(r.errors.size(), 1u) << c.script[0];
    EXPECT_EQ(r.errors[0], c.error) << c.script[0];
  }
  // What was compiled before the error stays.
  Compiled r = Compile(in, Lines({"begin a := 1; if a b := 1 end"}));
  // The conditional jump was already written when "then" turned out to be missing. Its target is
  // still 0 because it is filled in only once the end of the branch is known.
  EXPECT_EQ(r.lines, (std::vector<AnsiString>{"a 1 ", Jump(1, 0, "a ")}));
}

TEST(Script, LimitsGiveCompileErrors) {
  MapInterpreter in;
  // Longer than the 32000-byte buffer.
  TStringList big;
  big.Add("begin");
  // 4500 lines of 8 bytes make 36000, well over the limit.
  for (int i = 0; i < 4500; ++i) big.Add("a := 1;");  // 8 bytes a line
  big.Add("end");
  Compiled r = Compile(in, big);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("32000"), AnsiString::npos);
  // Source that does not fit is refused before anything is compiled, unlike a syntax error, which
  // keeps the earlier lines.
  EXPECT_TRUE(r.lines.empty());

  // 101 labels compile; the 102nd is an error.
  auto labels = [](int count) {
    TStringList s;
    s.Add("begin");
    for (int i = 0; i < count; ++i) s.Add(IntToStr(i) + ": a := 1;");
    s.Add("end");
    return s;
  };
  EXPECT_TRUE(Compile(in, labels(101)).errors.empty());
  r = Compile(in, labels(102));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "Line 103/1: Too many labels");

  // Deep nesting gives an error, not a stack overflow.
  AnsiString deep = "x := " + AnsiString(20000, '(') + "1";
  // At about 20000 bytes the text still fits the buffer, so it is the nesting limit that stops it
  // and not the size limit.
  r = Compile(in, Lines({deep.c_str()}));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("nested too deeply"), AnsiString::npos);
  AnsiString blocks;
  // Blocks nest through statements and not through expressions, so they need a depth check too.
  // 5000 times 6 bytes is 30000, again below the buffer size.
  for (int i = 0; i < 5000; ++i) blocks += "begin ";
  r = Compile(in, Lines({blocks.c_str()}));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("nested too deeply"), AnsiString::npos);
}

TEST(Script, MalformedCompiledLinesEndTheScript) {
  MapInterpreter in;
  TStringList compiled;
  compiled.Add("a 1 ");
  compiled.Add(AnsiString(1, kScriptJump));  // too short to hold a target
  compiled.Add("b 2 ");
  in.DoScript(compiled);
  // The runner stops at the broken line and does not skip it, so b is never set.
  EXPECT_EQ(in.log, (std::vector<AnsiString>{"set a"}));
}

TEST(AggregateSplitter, FindsCallsInTextsAndScripts) {
  TStringList found;
  TvrVariables variables;
  // A variable's text is searched as an expression of its own, so a memo that mentions Total also
  // yields SUM([Amount]).
  variables.SetVariable("Total", Variant("SUM([Amount]) + 1"));
  variables.SetVariable("Loop", Variant("[Loop]"));
  TAggregateFunctionsSplitter splitter(&found, &variables);

  splitter.SplitMemo("Total [SUM([Price])] of [COUNT([Id])]");
  EXPECT_EQ(found.ToVector(), (std::vector<AnsiString>{"SUM([Price])", "COUNT([Id])"}));

  found.Clear();
  splitter.SplitMemo("[Total] and [MAX(avg([x]), 2)] and ['SUM(1)'] and [IF(1, min([y]), 0)]");
  // Inner calls are listed before the call around them, so avg comes before MAX. IF is no
  // aggregate and is left out, but its arguments are searched; the quoted SUM(1) is only text.
  EXPECT_EQ(found.ToVector(),
            (std::vector<AnsiString>{"SUM([Amount])", "avg([x])", "MAX(avg([x]), 2)", "min([y])"}));

  // Text literals anywhere in an expression are stepped over, whatever
  // they hold, and the calls before and after them are all found.
  struct LiteralCase {
    const char* line;
    std::vector<AnsiString> calls;
  };
  // Brackets, parentheses and doubled quotes inside a literal must not end the expression or start
  // a call. A literal that is never closed swallows the rest of the line, so the last case finds
  // nothing.
  for (const LiteralCase& c : std::initializer_list<LiteralCase>{
           {"['Total ' + STR(SUM([A]))]", {"SUM([A])"}},
           {"[STR(SUM([A])) + ' in all']", {"SUM([A])"}},
           {"['a(' + STR(MIN([A])) + ' [x] ''q'' ' + STR(MAX([B]))]", {"MIN([A])", "MAX([B])"}},
           {"['SUM([A])' + 'never closed]", {}},
       }) {
    found.Clear();
    splitter.SplitMemo(c.line);
    EXPECT_EQ(found.ToVector(), c.calls) << c.line;
  }

  found.Clear();
  MapInterpreter in;
  TStringList compiled, errors;
  in.PrepareScript(Lines({"begin if [a] > SUM([b]) then t := [c] + Total end"}), compiled, errors);
  // Works on compiled lines: SUM([b]) comes from the condition stored in a jump line,
  // SUM([Amount]) from Total in the assignment. The plain fields [a] and [c] add nothing.
  splitter.SplitScript(compiled);
  EXPECT_EQ(found.ToVector(), (std::vector<AnsiString>{"SUM([b])", "SUM([Amount])"}));

  // A variable that names itself raises instead of recursing without end.
  EXPECT_THROW(splitter.SplitMemo("[Loop]"), ECalcError);
}
