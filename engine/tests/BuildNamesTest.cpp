// Names, formats and functions as a report build meets them: real text and
// band objects on a real template page, built by the report component, and
// read back from the prepared pages.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ReportNames.h"
#include "engine/TCustomMoneyConvert.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReportBuild.h"
#include "engine/ValueFormatting.h"
#include "engine/vrFuncRoutines.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

class BuildNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    page = &report.Pages.Add();
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "D") v = Variant::FromDateTime(EncodeDate(2026, 12, 15) + EncodeTime(14, 5, 9, 123));
      else if (name == "ROW") v = Variant(rows.RecNo + 1);
    };
  }
  void TearDown() override { report.OnGetValue = nullptr; }

  TvrBandView* Band(int type, int top, int height, const AnsiString& name = "") {
    auto b = std::make_unique<TvrBandView>();
    b->SetBandType(type);
    b->SetBounds(0, top, 700, height);
    if (!name.empty()) b->Name = name;
    return page->AddObject(std::move(b));
  }
  TvrMemoView* Text(int top, const AnsiString& text, const AnsiString& name = "") {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(10, top, 400, 18);
    m->Memo.Add(text);
    m->Name = name.empty() ? "Memo" + IntToStr(++texts) : name;
    return page->AddObject(std::move(m));
  }
  // A title band holding one text object per line, 20 pixels apart.
  std::vector<TvrMemoView*> TitleTexts(const std::vector<AnsiString>& lines) {
    Band(btReportTitle, 0, 20 * static_cast<int>(lines.size()) + 20);
    std::vector<TvrMemoView*> out;
    for (size_t i = 0; i < lines.size(); ++i) out.push_back(Text(static_cast<int>(i) * 20, lines[i]));
    return out;
  }
  // The printed objects of every prepared page.
  std::vector<std::vector<TvrView*>> Printed() {
    std::vector<std::vector<TvrView*>> out;
    testing::VisitPrintedObjects(pages, [&](int p, TvrView& v) {
      if (static_cast<size_t>(p) >= out.size()) out.resize(static_cast<size_t>(p) + 1);
      out[static_cast<size_t>(p)].push_back(&v);
    });
    return out;
  }
  std::vector<AnsiString> PrintedTexts() {
    std::vector<AnsiString> out;
    for (auto& p : Printed())
      for (TvrView* v : p) out.push_back(testing::PrintedText(*v));
    return out;
  }
  // Builds a title of one text per expression and gives each printed text.
  std::vector<std::string> Evaluate(const std::vector<AnsiString>& expressions, int32_t formatCode = 0) {
    auto objs = TitleTexts(expressions);
    for (TvrMemoView* m : objs) m->FormatCode = formatCode;
    EXPECT_TRUE(PrepareReport(report, pages));
    std::vector<std::string> out;
    for (const AnsiString& t : PrintedTexts()) out.push_back(Cp936ToUtf8(t));
    return out;
  }

  testing::TEngineGuard guard;
  TvrReport report{nullptr};
  TvrPage* page = nullptr;
  TvrEMFPages pages;
  TvrUserDataset rows{nullptr};
  int texts = 0;
};

// An object's own script sets its font, hides itself and reads its own
// CalcHeight; [Font.Name] names the current object's font.
TEST_F(BuildNamesTest, AnObjectsScriptReachesItsOwnPropertiesAndMethods) {
  auto objs = TitleTexts({"[Font.Name]", "hidden", "[OwnHeight1]", "[OwnHeight2]", "two"});
  objs[0]->Script.Add("Font.Color := clRed");
  objs[1]->Script.Add("Hide");
  objs[2]->Script.Add("OwnHeight1 := CalcHeight()");
  objs[3]->Script.Add("OwnHeight2 := CalcHeight()");
  objs[3]->Memo.Add("second line");
  // The build reloads the template: its objects are new ones afterwards.
  const AnsiString fontName = objs[0]->Font.Name;
  ASSERT_TRUE(PrepareReport(report, pages)) << Cp936ToUtf8(Engine().LoadErrorText);
  auto printed = Printed();
  ASSERT_EQ(printed.size(), 1u);
  std::vector<AnsiString> texts;
  for (TvrView* v : printed[0]) texts.push_back(testing::PrintedText(*v));
  ASSERT_EQ(texts.size(), 4u);  // the hidden one is not printed
  EXPECT_EQ(texts[0], fontName);
  EXPECT_EQ(static_cast<TvrMemoView*>(printed[0][0])->Font.Color, clRed);
  EXPECT_EQ(NameState().ScriptVariables.IndexOf("Font.Color"), -1);  // no script variable of that name
  const int one = StrToIntDef(texts[1], -1), two = StrToIntDef(texts[2].substr(0, texts[2].find('\r')), -1);
  EXPECT_GT(one, 0);
  EXPECT_GT(two, one);  // its own two lines measured
  EXPECT_EQ(texts[3], "two");
}

// A method's answer is the result, Null included; a name the current
// object does not know as a method answers Null as well.
TEST_F(BuildNamesTest, AProcedureWithoutObjectIsTheCurrentObjectsMethod) {
  auto out = Evaluate({"[NOSUCHMETHOD(1)]", "[Memo1.LINES.COUNT]", "x[Hide()]y"});
  EXPECT_EQ(out, (std::vector<std::string>{"", "1"}));  // the third object hid itself
}

TEST_F(BuildNamesTest, LayoutNamesDuringABuild) {
  Band(btPageFooter, 1000, 50);
  auto objs = TitleTexts({Utf8ToCp936("A rather wide text 宽的文字"), "[PAGEHEIGHT]", "[PAGEWIDTH]", "[OwnWidth]"});
  TvrMemoView* wide = objs[0];
  wide->Script.Add("OwnWidth := CALCWIDTH");
  const int right = page->RightLimit(), bottom = page->BottomLimit();
  TvrMemoView probe;
  probe.Memo.Add(wide->Memo[0]);
  const int width = probe.CalcTextWidth(probe.Memo);
  ASSERT_TRUE(PrepareReport(report, pages)) << Cp936ToUtf8(Engine().LoadErrorText);
  auto texts = PrintedTexts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[1], IntToStr(bottom - 50));  // the page footer is taken off the bottom limit
  EXPECT_EQ(texts[2], IntToStr(right));
  EXPECT_EQ(texts[3], IntToStr(width));
  EXPECT_GT(width, 100);
}

// Every page of both passes sees the moment the build started.
TEST_F(BuildNamesTest, DateAndTimeAreTheBuildsStartOnEveryPageOfBothPasses) {
  rows.RangeEnd = reCount;
  rows.RangeEndCount = 120;
  report.Dataset = &rows;
  report.DoublePassReport = true;
  Band(btMasterData, 40, 20);
  Text(40, "row [ROW]");
  Band(btPageFooter, 1000, 30);
  Text(1000, "[DATE #Dyyyy-mm-dd] [TIME #Thh:nn:ss.zzz]");
  std::vector<std::string> seen;
  report.OnBeginPage = [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    Variant t;
    report.GetVariableValue("TIME", t);
    seen.push_back(FormatDateTimeText("hh:nn:ss.zzz", t.AsDateTime()));
  };
  const TDateTime before = Now();
  ASSERT_TRUE(PrepareReport(report, pages)) << Cp936ToUtf8(Engine().LoadErrorText);
  ASSERT_GE(pages.Count(), 3);
  ASSERT_EQ(seen.size(), 2u * static_cast<size_t>(pages.Count()));
  for (const auto& s : seen) EXPECT_EQ(s, seen.front());
  auto printed = Printed();
  const AnsiString first = testing::PrintedText(*printed.front().back());
  const AnsiString last = testing::PrintedText(*printed.back().back());
  EXPECT_EQ(first, last);
  EXPECT_EQ(first, FormatDateTimeText("yyyy-mm-dd", before) + " " + seen.front());
}

TEST_F(BuildNamesTest, ShowBandNamesTheBandWritten) {
  for (const char* script : {"", "ShowBand(Child1)", "ShowBand('Child1')"}) {
    SCOPED_TRACE(script);
    report.Pages.Clear();
    page = &report.Pages.Add();
    TvrBandView* title = Band(btReportTitle, 0, 40);
    Text(0, "title");
    Band(btChild, 200, 30, "Child1");
    Text(200, "child");
    if (*script) title->Script.Add(script);
    ASSERT_TRUE(PrepareReport(report, pages)) << Cp936ToUtf8(Engine().LoadErrorText);
    // The band's script runs before its objects print.
    const std::vector<AnsiString> shown{"child", "title"}, notShown{"title"};
    EXPECT_EQ(PrintedTexts(), *script ? shown : notShown);
  }
}

// Named date and time parts, in the system's own Chinese words, through
// " #D", " #T" and FORMATDATETIME; D is Tuesday 15 December 2026, 14:05:09.
TEST_F(BuildNamesTest, NamedDatePartsInChinese) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"[D #Dddd]", "周二"},
      {"[D #Ddddd]", "星期二"},
      {"[D #Dddddd]", "2026-12-15"},
      {"[D #Ddddddd]", "2026年12月15日"},
      {"[D #Dd mmm]", "15 十二月"},
      {"[D #Dmmmm yyyy]", "十二月 2026"},
      {"[D #Dc]", "2026-12-15 14:05:09"},
      {"[STRTODATE('2026-03-01') #Dc]", "2026-03-01"},  // midnight: no time
      {"[D #Tt]", "14:05"},
      {"[D #Ttt]", "14:05:09"},
      {"[D #Th:nn am/pm]", "2:05 pm"},
      {"[D #Th:nn AM/PM]", "2:05 PM"},
      {"[D #Th a/p]", "2 p"},
      {"[D #Thh:nn ampm]", "02:05 下午"},
      {"[STRTOTIME('00:30') #Th:nn am/pm]", "12:30 am"},
      {"[D #Thh:nn]", "14:05"},  // no mark: the 24-hour clock
      {"[D #Th癶 am/pm]", "2癶 pm"},  // a double-byte character whose second byte is "h"
      {"[FORMATDATETIME('dddd, mmmm d', D)]", "星期二, 十二月 15"},
      {"[FORMATDATETIME('yyyy\"年\"m\"月\"', D)]", "2026年12月"},
  };
  std::vector<AnsiString> expressions;
  for (const auto& c : cases) expressions.push_back(Utf8ToCp936(c.expression));
  auto out = Evaluate(expressions);
  ASSERT_EQ(out.size(), std::size(cases));
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].text) << cases[i].expression;
}

// Fixed and number notation hold 15 significant digits.
TEST_F(BuildNamesTest, FixedAndNumberNotationKeepFifteenDigits) {
  struct Case {
    const char* expression;
    int index, decimals;
    const char* text;
  } cases[] = {
      {"[100000000000000000000]", kNumberFixed, 2, "1E20"},
      {"[0.1 + 0.2]", kNumberFixed, 17, "0.30000000000000000"},
      {"[123456789012345678]", kNumberFixed, 0, "1.23456789012346E17"},
      {"[999999999999999]", kNumberFixed, 2, "999999999999999.00"},
      {"[2.675]", kNumberFixed, 2, "2.68"},
      {"[0 - 0.001]", kNumberFixed, 2, "0.00"},
      {"[0.005]", kNumberFixed, 2, "0.01"},
      {"[9.995]", kNumberFixed, 2, "10.00"},
      {"[1234567.891]", kNumberSeparated, 2, "1,234,567.89"},
      {"[100000000000000000000]", kNumberSeparated, 2, "1E20"},
      {"[0.1 + 0.2]", kNumberSeparated, 17, "0.30000000000000000"},
  };
  std::vector<AnsiString> expressions;
  for (const auto& c : cases) expressions.push_back(c.expression);
  auto objs = TitleTexts(expressions);
  for (size_t i = 0; i < objs.size(); ++i)
    objs[i]->FormatCode = MakeFormatCode(kFormatCategoryNumber, cases[i].index, cases[i].decimals, '.');
  ASSERT_TRUE(PrepareReport(report, pages)) << Cp936ToUtf8(Engine().LoadErrorText);
  auto out = PrintedTexts();
  ASSERT_EQ(out.size(), std::size(cases));
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].text) << cases[i].expression;
}

// VALIDDATE, STRTODATEDEF and CREATEDATE take a date alone.
TEST_F(BuildNamesTest, DateChecksTakeADateAlone) {
  auto out = Evaluate({
      "[VALIDDATE('2026-12-15') #BNo;Yes]",
      "[VALIDDATE('10:30') #BNo;Yes]",
      "[VALIDDATE('2026-12-15 10:30') #BNo;Yes]",
      "[VALIDDATE('2026-02-30') #BNo;Yes]",
      "[STRTODATEDEF('2026-12-15', STRTODATE('2000-01-01')) #Dyyyy-mm-dd]",
      "[STRTODATEDEF('10:30', STRTODATE('2000-01-01')) #Dyyyy-mm-dd]",
      "[STRTODATEDEF('2026-12-15 10:30', STRTODATE('2000-01-01')) #Dyyyy-mm-dd]",
      "[CREATEDATE('2026-12-15')]",
      "[CREATEDATE('2026-12-15 10:30')]",
      "[CREATEDATE('10:30')]",
  });
  EXPECT_EQ(out, (std::vector<std::string>{"Yes", "No", "No", "No", "2026-12-15", "2000-01-01", "2000-01-01",
                                           "'2026-12-15'", "null", "null"}));
}

// FORMATTEXT: "!" lays the text from the mask's end, "_" writes a blank,
// places the text does not reach are blanks.
TEST_F(BuildNamesTest, FormatTextTakesTheWholeMaskLanguage) {
  auto out = Evaluate({
      "[FORMATTEXT('000-0000', '1234567')]",
      "[FORMATTEXT('!000-0000', '12345')]",
      "[FORMATTEXT('000-0000', '12')]",
      "[FORMATTEXT('>LL-000', 'ab123')]",
      "[FORMATTEXT('0_0', '12')]",
      "[FORMATTEXT('\\(000\\)', '12')]",
  });
  EXPECT_EQ(out, (std::vector<std::string>{"123-4567", "  1-2345", "12 -    ", "AB-123", "1 2", "(12 )"}));
}

// Negative amounts keep the sections of the amount: "?" for the sign.
TEST_F(BuildNamesTest, MoneyTextOfNegativeAmounts) {
  auto out = Evaluate({"[0 - 110000000]", "[0 - 1000000000]", "[0 - 10000000]", "[0 - 12.5]", "[0 - 5]"},
                      MakeFormatCode(kFormatCategoryNumber, kNumberMoneyText, 0, '.'));
  EXPECT_EQ(out, (std::vector<std::string>{"?壹亿壹仟万元整", "?壹拾亿元整", "?壹仟万元整", "?壹拾贰元伍角整",
                                           "?伍元整"}));
}

// Word tables of a language library may hold characters of any length: each
// place takes one whole character, in a real page build with the money
// format.
TEST_F(BuildNamesTest, MoneyTextWithWordTablesOfFourByteAndOneByteCharacters) {
  struct RestoreTranslate {
    ~RestoreTranslate() { OstraLocalize().OnTranslate = nullptr; }
  } restore;
  OstraLocalize().OnTranslate = [](int id, AnsiString& text) {
    if (id == kTextMoneyDigits) text = Utf8ToCp936("〇𠀀二三四五六七八九十");
    if (id == kTextMoneyPlaceUnits) text = Utf8ToCp936("Y拾佰仟𠀋拾佰仟亿拾佰仟万亿");
    if (id == kTextMoneyFractionUnits) text = Utf8ToCp936("j分厘");
    if (id == kTextMoneyExact) text = Utf8ToCp936("𠀀整");
  };
  auto out = Evaluate({"[1234.5]", "[100010]", "[1000000001]", "[0.01]"},
                      MakeFormatCode(kFormatCategoryNumber, kNumberMoneyText, 2, '.'));
  EXPECT_EQ(out, (std::vector<std::string>{"𠀀仟二佰三拾四Y五j𠀀整", "𠀀拾𠀋〇𠀀拾Y𠀀整", "𠀀拾亿〇𠀀Y𠀀整",
                                           "𠀀分"}));
}

}  // namespace
}  // namespace vr
