// Report names in expressions and scripts.
#include <gtest/gtest.h>

#include <map>

#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/TvrBuildContext.h"
#include "engine/TvrReport.h"
#include "platform/rtl/VariantOps.h"

using namespace vr;

namespace {

// Stands in for a report object, with its properties in a map. Keys are matched exactly, so they
// have to be seeded in upper case: an expression that says Font.Name arrives here as FONT.NAME.
class TFakeView : public TvrView {
 public:
  std::map<AnsiString, Variant> props;
  Variant GetPropertyValue(const AnsiString& n) override {
    auto it = props.find(n);
    return it == props.end() ? Variant::Null() : it->second;
  }
  void SetPropertyValue(const AnsiString& n, const Variant& v) override {
    // A name that was not seeded is dropped without an error, so a test must put a property in the
    // map before a script can change it.
    if (props.count(n)) props[n] = v;
  }
  Variant CallMethod(const AnsiString& m, const Variant& a, const Variant& b, const Variant&) override {
    // The answer spells out both arguments, which lets a test see what was passed:
    // GETARRAY(Memo1.Lines, 2) comes back as "LINES[2]".
    if (m == "GETINDEXPROPERTY") return Variant(a.AsString() + "[" + b.AsString() + "]");
    if (m == "HELLO") return Variant("hi");
    return Variant::Null();
  }
};

class TFakeReport : public TvrReport {
 public:
  std::map<AnsiString, Variant> dictionary;
  TFakeView memo1, page2;
  TFakeReport() {
    memo1.Name = "Memo1";
    memo1.props["FONT.NAME"] = Variant("Arial");
    memo1.props["VISIBLE"] = Variant(true);
    page2.props["VISIBLE"] = Variant(false);
  }
  // The name is folded to upper case but the keys are not, so entries must be added as "TOTAL" to
  // be found as Total. False leaves v untouched and tells the caller that the name is not a
  // dictionary entry.
  bool GetDictionaryValue(const AnsiString& n, Variant& v) override {
    auto it = dictionary.find(UpperCase(n));
    if (it == dictionary.end()) return false;
    v = it->second;
    return true;
  }
  // Updates existing entries and never creates one. That is why x := 5 ends up among the script
  // variables while Total := Total + 1 changes the dictionary.
  bool SetDictionaryValue(const AnsiString& n, const Variant& v) override {
    auto it = dictionary.find(UpperCase(n));
    if (it == dictionary.end()) return false;
    it->second = v;
    return true;
  }
  TvrObject* FindObject(const AnsiString& n) override { return SameText(n, "Memo1") ? &memo1 : nullptr; }
  TvrObject* PageObject(int n) override { return n == 2 ? &page2 : nullptr; }
};

class TFakeBuild : public TvrBuildContext {
 public:
  int page = 3;
  Variant modalResult;
  std::vector<AnsiString> procs;
  bool dialogPage = false;
  bool GetBuildValue(const AnsiString& n, Variant& v) override {
    // The comparison is case-sensitive, so Page# is refused here and succeeds only when it is
    // asked for again in upper case.
    if (n == "PAGE#") {
      v = Variant(page);
      return true;
    }
    return false;
  }
  bool SetBuildValue(const AnsiString& n, const Variant& v) override {
    // The value is dropped unless dialogPage is set, yet the call still reports success.
    if (n == "MODALRESULT" && dialogPage) modalResult = v;
    return true;
  }
  bool CallBuildProcedure(const AnsiString& n, const AnsiString& p1) override {
    procs.push_back(n + "(" + p1 + ")");
    return true;
  }
};

// Points the global engine state at this fixture's own parser, interpreter, report and build
// context, so Eval and Run go through the real name lookup with fakes behind it.
struct NamesFixture : ::testing::Test {
  TvrParser parser;
  TInterpretator interp;
  TFakeReport report;
  TFakeBuild build;
  void SetUp() override {
    auto& st = Engine();
    st.GlobalParser = &parser;
    st.GlobalInterpreter = &interp;
    st.CurReport = &report;
    st.MasterReport = &report;
    report.BuildContext = &build;
    report.BindGlobalParser();
  }
  // The engine state holds pointers to members of this fixture, so it is reset before they are
  // destroyed and the next test starts from defaults.
  void TearDown() override { Engine() = TvrEngineState{}; }
  Variant Eval(const AnsiString& e) { return parser.Calculate(e); }
  // Runs the statements as one begin ... end block.
  void Run(std::initializer_list<const char*> statements) {
    TStringList src, compiled, errors;
    src.Add("begin");
    size_t k = 0;
    // Semicolons separate statements and none follows the last one: two statements give "begin",
    // "a;", "b", "end".
    for (const char* l : statements) src.Add(AnsiString(l) + (++k < statements.size() ? ";" : ""));
    src.Add("end");
    interp.PrepareScript(src, compiled, errors);
    // A failed assertion returns from Run only. The script is then not executed, but the calling
    // test goes on.
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    interp.DoScript(compiled);
  }
};

}  // namespace

TEST_F(NamesFixture, SystemVariablesAndTheLookupOrder) {
  EXPECT_EQ(Eval("[PAGE#]").AsInteger(), 3);
  EXPECT_EQ(Eval("[Page#]").AsInteger(), 3);  // reaches the evaluation step, which asks for PAGE# again
  // An unknown name gives an empty value instead of raising, and STR turns that into empty text.
  EXPECT_TRUE(Eval("[NoSuchName]").IsEmpty());
  EXPECT_EQ(Eval("STR([NoSuchName])").AsString(), "");
  report.OnGetValue = [](const AnsiString& n, Variant& v) {
    if (n == "PAGE#") v = Variant(99);
  };
  // The report's event takes precedence over the build context, which would still answer 3.
  EXPECT_EQ(Eval("[PAGE#]").AsInteger(), 99);
  report.OnGetValue = nullptr;
  report.dictionary["TOTAL"] = Variant(10);
  EXPECT_EQ(Eval("[Total] + 1").AsInteger(), 11);
  report.ReportName = "Orders";
  EXPECT_EQ(Eval("REPORTNAME").AsString(), "Orders");
  EXPECT_EQ(Eval("clRed").AsInteger(), 255);
  EXPECT_EQ(Eval("CLRED").AsInteger(), 255);
  // -16777216 is 0xFF000000 as a signed 32-bit number. System colours carry that high byte above
  // their index, here 15, so the value is negative.
  EXPECT_EQ(Eval("clBtnFace").AsInteger(), -16777216 + 15);
  EXPECT_EQ(Eval("CRLF").AsString(), "\r\n");
  EXPECT_EQ(Eval("Memo1.Font.Name").AsString(), "Arial");
  report.FinalPass = true;
  EXPECT_TRUE(Eval("FINALPASS").AsBoolean());
}

TEST_F(NamesFixture, SplitObjectPropertyCases) {
  TvrObject* o;
  AnsiString p;
  // Memo1 is found by name, but Page2 is resolved by its number through PageObject(2).
  SplitObjectProperty("Page2.Visible", o, p);
  EXPECT_EQ(o, &report.page2);
  EXPECT_EQ(p, "Visible");
  // The object name ends at the first dot; later dots stay in the property name.
  SplitObjectProperty("Memo1.Font.Name", o, p);
  EXPECT_EQ(o, &report.memo1);
  EXPECT_EQ(p, "Font.Name");
  TFakeView cur;
  cur.props["FONT"] = Variant("f");
  Engine().CurView = &cur;
  // Font names no object, so nothing is split off and the whole text is taken as a property of the
  // current view.
  SplitObjectProperty("Font.Name", o, p);
  EXPECT_EQ(o, &cur);
  EXPECT_EQ(p, "Font.Name");
  SplitObjectProperty("Visible", o, p);
  EXPECT_EQ(o, &cur);
}

TEST_F(NamesFixture, ScriptsAssignVariablesDictionaryAndObjects) {
  report.dictionary["TOTAL"] = Variant(1);
  // Each statement lands somewhere else: a script variable, the dictionary, an object property,
  // and, since Undeclared is no object, a script variable under the full dotted name.
  Run({"x := 5", "Total := Total + 1", "Memo1.Visible := False", "Undeclared.Prop := 2"});
  EXPECT_EQ(Eval("[x]").AsInteger(), 5);  // found again in a later evaluation
  EXPECT_EQ(report.dictionary["TOTAL"].AsInteger(), 2);
  EXPECT_FALSE(report.memo1.props["VISIBLE"].AsBoolean());
  EXPECT_EQ(NameState().ScriptVariables.GetVariable("Undeclared.Prop").AsInteger(), 2);
  // INC has to receive the name and not just the value, because it writes the sum back: 2 becomes
  // 3 in the dictionary.
  Run({"INC(Total)"});
  EXPECT_EQ(report.dictionary["TOTAL"].AsInteger(), 3);
}

TEST_F(NamesFixture, ArraysAndProcedures) {
  Run({"SETARRAY(A, 1, 'x')", "SETARRAY(A, 'k', 'y')"});
  // Array elements are ordinary script variables whose names join the array and the index, so A
  // with index 1 is Arr_A_1.
  EXPECT_EQ(NameState().ScriptVariables.GetVariable("Arr_A_1").AsString(), "x");
  // The index 1.0 must give the same text as 1, or the element stored above would not be found.
  EXPECT_EQ(Eval("GETARRAY(A, 1.0)").AsString(), "x");
  EXPECT_EQ(Eval("GETARRAY(A, 'k')").AsString(), "y");
  EXPECT_TRUE(Eval("GETARRAY(A, 7)").IsEmpty());
  EXPECT_EQ(Eval("GETARRAY(Memo1.Lines, 2)").AsString(), "LINES[2]");
  Run({"NEWPAGE", "SHOWBAND('Band1')"});
  // Arguments arrive evaluated: 'Band1' has lost its quotes, and NEWPAGE, written without
  // arguments, passes empty text.
  EXPECT_EQ(build.procs, (std::vector<AnsiString>{"NEWPAGE()", "SHOWBAND(Band1)"}));
  EXPECT_EQ(Eval("Memo1.Hello(1)").AsString(), "hi");
  // An unknown function gives 0 and does not raise.
  EXPECT_EQ(Eval("NOSUCHFUNCTION(1)").AsString(), "0");
  report.OnUserFunction = [](const AnsiString& n, const Variant&, const Variant&, const Variant&, Variant& v) {
    if (n == "MYFUNC") v = Variant(7);
  };
  EXPECT_EQ(Eval("MYFUNC(1)").AsInteger(), 7);
  Run({"STOPREPORT"});
  EXPECT_TRUE(report.Terminated);
}

TEST_F(NamesFixture, ModalResultOnlyOnDialogPages) {
  Run({"MODALRESULT := mrOk"});
  EXPECT_TRUE(build.modalResult.IsEmpty());
  build.dialogPage = true;
  Run({"MODALRESULT := mrOk"});
  // mrOk is 1.
  EXPECT_EQ(build.modalResult.AsInteger(), 1);
}

#include "engine/TAddFunctionLibrary.h"

TEST_F(NamesFixture, SwapAndDateDiffAssignReportVariables) {
  TAddFunctionLibrary lib;
  // The handler is copied before it is replaced; the new one passes on what the library does not
  // handle, and calling parser.OnCallFunction there would recurse into itself.
  auto route = parser.OnCallFunction;
  parser.OnCallFunction = [&](const AnsiString& n, const Variant& a, const Variant& b, const Variant& c, Variant& v) {
    if (!lib.OnFunction(n, a, b, c, v)) route(n, a, b, c, v);
  };
  // The entry must exist beforehand, as the dictionary refuses new names and the result would not
  // be stored in it.
  report.dictionary["DIFF"] = Variant("");
  Run({"p := 1", "q := 2", "SWAP(p, q)", "DATEDIFF(STRTODATE('2004-01-31'), STRTODATE('2004-03-01'), Diff)"});
  EXPECT_EQ(Eval("[p]").AsInteger(), 2);
  EXPECT_EQ(Eval("[q]").AsInteger(), 1);
  EXPECT_EQ(Eval("[MTV2FR]").AsInteger(), 1);
  // 31 January plus one month, held to 29 February in the leap year 2004, plus one day is 1 March:
  // one month, one day and no years.
  EXPECT_EQ(report.dictionary["DIFF"].AsString(), "1;1;0");
  // The registry outlives this test, so the library's entry is taken out before lib goes out of
  // scope.
  Registries().InstalledFunctions.RemoveLibrary(lib.ClassName());
}
