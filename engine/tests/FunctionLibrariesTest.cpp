// The standard and database function libraries.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrParser.h"
#include "engine/TvrStdFunctionLibrary.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"

using namespace vr;

namespace {
// A parser whose function calls go to the library, as the report routes them.
struct LibraryFixture : ::testing::Test {
  TvrParser parser;
  // Created in SetUp after GlobalParser is set, and deleted in TearDown.
  TvrStdFunctionLibrary* lib = nullptr;
  TDatabaseFunctionLibrary db;
  void SetUp() override {
    // The global points at a member of this fixture, so TearDown has to clear it before the
    // fixture goes away.
    Engine().GlobalParser = &parser;
    lib = new TvrStdFunctionLibrary;
    parser.OnCallFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                   Variant& v) {
      // The database library is asked only when the standard one does not know the name. Its own
      // answer is ignored, so a name unknown to both raises no error here.
      if (!lib->OnFunction(name, p1, p2, p3, v)) db.OnFunction(name, p1, p2, p3, v);
    };
  }
  void TearDown() override {
    // The entry is removed by the library's own class name, so this must come before the delete.
    Registries().InstalledFunctions.RemoveLibrary(lib->ClassName());
    delete lib;
    Engine().GlobalParser = nullptr;
  }
  AnsiString Eval(const AnsiString& e) { return parser.Calculate(e).AsString(); }
};
}  // namespace

// The results are compared as text, so a number such as the position 2 appears as "2". NAMECASE
// capitalises only the first letter of the whole text, and the slash in a date format is replaced
// by the date separator.
TEST_F(LibraryFixture, StringAndNumberFunctions) {
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"NAMECASE('hELLO wORLD')", "Hello world"},
      {"NAMECASE('')", ""},
      {"POS('b', 'abc')", "2"},
      {"POS('x', 'abc')", "0"},
      {"LENGTH('abc')", "3"},
      {"UPPERCASE('abc')", "ABC"},
      {"LOWERCASE('ABC')", "abc"},
      {"TRIM('  a  ')", "a"},
      {"MAXNUM(3, 2)", "3"},
      {"MINNUM('a', 'b')", "a"},
      {"FORMATFLOAT('0.00', 3.14159)", "3.14"},
      {"FORMATTEXT('000-0000', '1234567')", "123-4567"},
      {"DAYOF(STRTODATE('2004-02-29'))", "29"},
      {"MONTHOF(STRTODATE('2004-02-29'))", "2"},
      {"YEAROF(STRTODATE('2004-02-29'))", "2004"},
      {"FORMATDATETIME('yyyy/mm', STRTODATE('2004-02-29'))", "2004-02"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  // MAXNUM(2, 2) gives the second value: equal values are not "greater".
  Variant p1("2"), p2("2.0"), v;
  lib->DoFunction(10, p1, p2, Variant(), v);
  EXPECT_EQ(v.AsString(), "2");
  EXPECT_TRUE(lib->OnFunction("sum", Variant("1"), Variant(), Variant(), v));  // any case
  EXPECT_FALSE(lib->OnFunction("NOSUCH", Variant(), Variant(), Variant(), v));
}

TEST_F(LibraryFixture, DialogsGoThroughTheUiService) {
  auto* ui = new TScriptedUiService;
  // The installed pointer owns the service; ui is only a borrowed view for queuing answers and
  // reading the log. The previous service is kept so that it can be put back.
  auto old = InstallUiService(std::unique_ptr<TUiService>(ui));
  EXPECT_EQ(Eval("INPUT('Name?')"), "0");  // headless: the absent default evaluates to 0
  // Each queued answer serves one dialog: OK returns the typed text, while Cancel returns the
  // default from the second parameter.
  ui->Answers.push_back({IDOK, "Li"});
  EXPECT_EQ(Eval("INPUT('Name?', 'x')"), "Li");
  ui->Answers.push_back({IDCANCEL, ""});
  EXPECT_EQ(Eval("INPUT('Name?', 'x')"), "x");
  ui->Answers.push_back({IDNO, ""});
  EXPECT_EQ(Eval("MESSAGEBOX('Go?', 'T', 4)"), IntToStr(IDNO));
  // The third MESSAGEBOX parameter reaches the service as its flags.
  EXPECT_EQ(ui->Asked.back().Flags, 4);
  // This hands ownership back, and ui must not be used afterwards.
  InstallUiService(std::move(old));
}

TEST_F(LibraryFixture, AggregatesGoToTheBandEngine) {
  EXPECT_EQ(Eval("SUM([Price])"), "0");  // no build running
  std::vector<TvrAggregateCall> calls;
  // The hook is global and captures the local list by reference, so it has to be cleared before
  // the test returns.
  AggregateHook() = [&](const TvrAggregateCall& c, Variant& v) {
    calls.push_back(c);
    v = Variant(42);
  };
  EXPECT_EQ(Eval("SUM([Price], 'MasterData1', 1)"), "42");
  // COUNT takes the band name as its first parameter, so the recorded call has an empty
  // expression.
  EXPECT_EQ(Eval("COUNT('MasterData1')"), "42");
  AggregateHook() = nullptr;
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Code, kAggSum);
  // The expression is passed on as source text, brackets included, while the band name arrives
  // without its quotes.
  EXPECT_EQ(calls[0].Expression, "[Price]");
  EXPECT_EQ(calls[0].BandName, "MasterData1");
  EXPECT_EQ(calls[0].Flag, "1");
  EXPECT_EQ(calls[1].Code, kAggCount);
  EXPECT_EQ(calls[1].Expression, "");
  // Each part of the key is followed by a \x01 byte, and the aggregate code is a single character.
  // The literal is split because the digit 1 would otherwise be read as part of the hex escape.
  EXPECT_EQ(AggregateKey("B", kAggSum, "[x]", "1"), "B\x01\x0B\x01[x]\x01" "1\x01");
}

TEST_F(LibraryFixture, FieldIsNull) {
  // Without a hook, a table that cannot be found counts as null.
  EXPECT_EQ(Eval("FIELDISNULL('NoSuchTable.Field')"), "True");
  TDatabaseFunctionLibrary::FieldIsNullHook() = [](const AnsiString& path) { return path != "Orders.Id"; };
  EXPECT_EQ(Eval("FIELDISNULL('Orders.Id')"), "False");
  // The hook is static and would otherwise stay in force for later tests.
  TDatabaseFunctionLibrary::FieldIsNullHook() = nullptr;
}

TEST_F(LibraryFixture, DescriptionsByCategory) {
  auto& f = Registries().InstalledFunctions;
  // Descriptions are stored in code page 936, so they are converted before the comparison; the
  // lookup ignores case.
  EXPECT_EQ(Cp936ToUtf8(f.GetDescription("namecase")).substr(0, 8), "NAMECASE");
  TStringList names;
  f.GetFunctions(LoadLocaleStr(55622), names);
  // This count is exact and changes when a function is added to the category; the next one is only
  // a lower bound.
  EXPECT_EQ(names.Count(), 9);
  f.GetFunctions(LoadLocaleStr(55348), names, LoadLocaleStr(55348));
  EXPECT_GE(names.Count(), 66);
  int at;
  EXPECT_TRUE(names.Find("YEAROF", at));
}

// The fields after the mask: literals stored or not, and the blank.
TEST(FormatMaskText, FieldsAfterTheMask) {
  struct Case {
    const char* mask;
    const char* text;
    const char* result;
  } cases[] = {
      {"000;0;*", "1", "1**"},         // the blank the last field names
      {"000", "1", "1__"},             // no fields: "_" and literals stored
      {"!000;0;*", "1", "**1"},        // from the mask's end
      {"000-000;1;_", "123-45", "123-45_"},  // the text holds the literal
      {"000-000;0;_", "12345", "123-45_"},   // the text holds data only
      {"00;0; ", "1234", "1234"},      // characters beyond the mask are kept
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.text), c.result) << c.mask;
}

#include "engine/DataSetHelpers.h"
#include "engine/TvrReport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"

TEST(IsFieldNull, ReadsTheCurrentRecord) {
  auto* form = new TDataModule();
  form->SetName("Form1");
  // The form owns the data set, so deleting the form at the end frees it too.
  auto* orders = new TClientDataSet(form);
  orders->SetName("Orders");
  // The first record has an Id and the second has Null, so moving between them changes the answer
  // for the same path.
  orders->SetData({{"Id", ftInteger}, {"Name", ftString, 10}},
                  {{Variant(1), Variant("a")}, {Variant::Null(), Variant("b")}});
  orders->Open();
  Engine().CurReport = new TvrReport(form);  // owned by the form
  EXPECT_FALSE(IsFieldNull("Orders.Id"));
  orders->Next();
  EXPECT_TRUE(IsFieldNull("Orders.Id"));
  EXPECT_TRUE(IsFieldNull("NoSuchTable.Field"));
  // Called directly, an unknown field raises an exception, although an unknown table merely counts
  // as null.
  EXPECT_THROW(IsFieldNull("Orders.NoSuchField"), Exception);

  TvrParser parser;
  Engine().GlobalParser = &parser;
  TDatabaseFunctionLibrary db;
  parser.OnCallFunction = [&](const AnsiString& n, const Variant& a, const Variant& b, const Variant& c, Variant& v) {
    db.OnFunction(n, a, b, c, v);
  };
  // Through the library the same unknown field gives True instead of an exception.
  EXPECT_TRUE(parser.Calculate("FIELDISNULL('Orders.NoSuchField')").AsBoolean());
  orders->First();
  EXPECT_FALSE(parser.Calculate("FIELDISNULL('Orders.Id')").AsBoolean());
  // The engine state still points at the local parser and at the report owned by the form, so it
  // is reset before either is destroyed.
  Engine() = TvrEngineState{};
  delete form;
}
