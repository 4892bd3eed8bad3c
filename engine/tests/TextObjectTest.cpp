// The text object: its record at every version gate, wrapping of CP936
// text, heights, drawing positions and printing with repeated values.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/DesignerHooks.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrParser.h"
#include "engine/ValueFormatting.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using testing::TEngineGuard;
using testing::TRecordingCanvas;
using testing::TTestReport;

std::string SaveBytes(TvrView& v) {
  TMemoryStream ms;
  v.SaveToStream(ms);
  return ms.Bytes();
}

const char* const kChinese4 = "\xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB";  // 中文字符
const char* const kChar = "\xD6\xD0";                             // 中

TEST(TextObject, Defaults) {
  TvrMemoView m;
  EXPECT_EQ(m.ObjectType, gtMemo);
  EXPECT_EQ(m.BaseName, "Memo");
  EXPECT_EQ(m.Flags, 3);
  EXPECT_EQ(m.Font.Size, 9);
  EXPECT_EQ(m.Font.Name, "\xCB\xCE\xCC\xE5");
  EXPECT_EQ(m.LineSpacing, 2);
  EXPECT_EQ(m.CalcMinHeight(), 18);
  EXPECT_EQ(m.LineHeight, 14);
  m.Height = 50;
  EXPECT_EQ(m.CalcSlackHeight(), 8);
  m.LineSpacing = -12;  // lines of no height: no slack, no division by zero
  EXPECT_EQ(m.CalcSlackHeight(), 0);
  m.LineSpacing = -20;
  EXPECT_EQ(m.CalcSlackHeight(), 0);
}

void FillMemo(TvrMemoView& m) {
  m.Name = "Memo3";
  m.SetBounds(10, 10, 200, 40);
  m.Memo.SetText("[Price]");
  m.Font.Name = "Arial";
  m.Font.Size = 11;
  m.Font.Style = fsBold | fsItalic;
  m.Font.Color = 0x0000FF;
  m.Alignment = alCenter | alMiddle;
  m.Highlight = {4, 255, 0xFFFF00};
  m.HighlightStr = "Price 10 >";
  m.LineSpacing = 5;
  m.CharSpacing = 1;
  m.ReportLink.Enabled = 1;
  m.ReportLink.Kind = lkReport;
  m.ReportLink.Condition = "1";
  m.ReportLink.Target = "Tab";
  m.ReportLink.Argument = "'Detail'";
  m.ReportLink.Params = {{"id", "[No]"}, {"y", "2024"}};
  m.Flags |= mfSuppress;
  m.MergeRepValues = true;
  m.SubmitInfo = {1, "[Price]", "Memo3", ""};
  m.OnlineWrite.Enabled = 1;
  m.OnlineWrite.DataType = owChoice;
  m.OnlineWrite.Bound = 1;
  m.OnlineWrite.DataSource = "Orders";
  m.OnlineWrite.DisplayField = "Name";
  m.OnlineWrite.ValueField = "Id";
  m.OnlineWrite.Items = {{"1", "One"}, {"2", "Two"}};
}

TEST(TextObjectRecord, RoundTripAtCurrentVersion) {
  TEngineGuard guard;
  TvrMemoView a;
  FillMemo(a);
  const std::string bytes = SaveBytes(a);
  TvrMemoView b;
  TMemoryStream in(bytes);
  b.LoadFromStream(in);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(SaveBytes(b), bytes);
  EXPECT_EQ(b.Font, a.Font);
  EXPECT_EQ(b.ReportLink, a.ReportLink);
  EXPECT_EQ(b.SubmitInfo, a.SubmitInfo);
  EXPECT_EQ(b.OnlineWrite, a.OnlineWrite);
  EXPECT_TRUE(b.MergeRepValues);
  EXPECT_EQ(b.Highlight.FillColor, 0xFFFF00);
}

// The text object's fields up to the highlight condition, as older writers
// laid them (legacy zero-ended texts before version 23).
void WriteMemoHead(TStream& s, bool legacy) {
  if (legacy) s.WriteBytes(std::string("Arial\0", 6));
  else WriteString(s, "Arial");
  WriteInteger(s, 10);
  WriteWord(s, 2);  // bold
  WriteInteger(s, 0);
  WriteInteger(s, alRight);
  WriteWord(s, 0);  // charset
  WriteWord(s, 2);
  WriteInteger(s, 0);
  WriteInteger(s, 0xFFFFFF);
  if (legacy) s.WriteBytes(std::string("\0", 1));
  else WriteString(s, "");
}

// The common record of a version 24..36 template with RecordFormat 2.
void WriteCommon(TStream& s, uint8_t version) {
  WriteString(s, "M1");
  WriteByte(s, 2);
  WriteByte(s, 0);
  testing::WriteOldObjectPlace(s, 1, 2, 100, 20, 1);  // Flags: Stretched only
  WriteString(s, "");
  WriteMemo(s, TStringList());
  WriteMemo(s, TStringList());
  WriteWord(s, 0xFFFF);
  WriteWord(s, 0);
  WriteString(s, "");
  WriteInteger(s, 2);
  WriteInteger(s, 1);
  WriteByte(s, 0);     // BandAlign
  WriteInteger(s, 5);  // ObjectID
  WriteInteger(s, 0);
  WriteInteger(s, -1);
  WriteString(s, "");
  WriteString(s, "");
  WriteBool(s, true);
  WriteBool(s, true);
  WriteBool(s, false);
  ASSERT_LT(version, kVersionFrameAngle);
}

TEST(TextObjectRecord, OlderVersionsReadWithDefaults) {
  TEngineGuard guard;
  {
    // Version 21: legacy texts, no name, no spacing; WordWrap is set.
    Engine().StreamVersion = 21;
    TMemoryStream s;
    testing::WriteOldObjectPlace(s, 1, 2, 100, 20, 1);
    s.WriteBytes(std::string("\0", 1));         // FormatText
    s.WriteBytes(std::string("Hello\0", 6));    // Memo
    WriteMemoHead(s, true);
    s.SetPosition(0);
    TvrMemoView m;
    m.LineSpacing = 9;
    m.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(m.Name, "Memo1");
    EXPECT_EQ(m.Memo[0], "Hello");
    EXPECT_NE(m.Flags & mfWordWrap, 0);
    EXPECT_EQ(m.Font.Name, "Arial");
    EXPECT_EQ(m.Font.Charset, TvrMemoView().Font.Charset);  // the engine's, not the stored 0
    EXPECT_EQ(m.LineSpacing, 9);
    EXPECT_FALSE(m.MergeRepValues);
  }
  {
    // Version 36: the link record, but no merge, submit or edit fields.
    Engine().StreamVersion = 36;
    TMemoryStream s;
    WriteCommon(s, 36);
    WriteMemoHead(s, false);
    WriteInteger(s, 4);  // LineSpacing
    WriteInteger(s, 0);
    WriteByte(s, 1);
    WriteWord(s, lkWebPage);
    WriteString(s, "", kLinkTextPad);
    WriteString(s, "http://h/p", kLinkTextPad);
    WriteString(s, "a=1", kLinkTextPad);
    WriteInteger(s, 1);
    WriteString(s, "k", kLinkTextPad);
    WriteString(s, "[v]", kLinkTextPad);
    s.SetPosition(0);
    TvrMemoView m;
    m.MergeRepValues = true;
    m.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(m.Flags & mfWordWrap, 0);
    EXPECT_FALSE(m.MergeRepValues);
    EXPECT_EQ(m.LineSpacing, 4);
    EXPECT_EQ(m.ReportLink.Target, "http://h/p");
    ASSERT_EQ(m.ReportLink.Params.size(), 1u);
    EXPECT_EQ(m.ReportLink.Params[0][1], "[v]");
    EXPECT_EQ(m.SubmitInfo.Enabled, 0);
  }
}

TEST(TextObjectRecord, CountsPastTheLimitsOrTheDataAreCorrupt) {
  TEngineGuard guard;
  for (int32_t bad : {102, -1, 0x7FFFFFFF}) {
    TvrMemoView b;
    FillMemo(b);
    b.ReportLink.Params.clear();
    b.OnlineWrite.Items.clear();
    std::string bytes = SaveBytes(b);
    // The item count is the record's last field.
    std::string items = bytes;
    std::memcpy(&items[items.size() - 4], &bad, 4);
    TMemoryStream in(items);
    TvrMemoView c;
    EXPECT_THROW(c.LoadFromStream(in), EReadError) << bad;
  }
  {
    // A link count of 101 is within the limit but the data has no pairs.
    TvrMemoView b;
    FillMemo(b);
    b.ReportLink.Params.assign(101, {"n", "v"});
    std::string bytes = SaveBytes(b);
    TMemoryStream in(bytes.substr(0, bytes.size() / 2));
    TvrMemoView c;
    EXPECT_THROW(c.LoadFromStream(in), EReadError);
  }
}

// ---- wrapping --------------------------------------------------------------------

class Wrap : public ::testing::Test {
 protected:
  TvrMemoView m;
  void SetUp() override {
    m.Font.Name = "Courier New";
    m.Font.Size = 10;
  }
  int W(const AnsiString& s) { return MeasureMemoText(m.Font, s, 0); }
  std::vector<AnsiString> Lines(const AnsiString& s, int width) {
    TStringList out;
    m.WrapLine(s, width, out);
    return out.ToVector();
  }
};

TEST_F(Wrap, TableOfCases) {
  const AnsiString P(1, kParagraphMark);
  const AnsiString zh4 = kChinese4, zh = kChar;
  struct Case {
    AnsiString Text;
    AnsiString FitsButNotMore;  // the widest text that fits
    std::vector<AnsiString> Expected;
  } cases[] = {
      {"ab cd", "ab c", {"ab", "cd" + P}},
      {"a,b", "a,", {"a", ",b" + P}},
      {"abcdef", "abc", {"abc", "def" + P}},
      {"short", "short", {"short" + P}},
      {zh4, zh4.substr(0, 6), {zh4.substr(0, 6), zh4.substr(6) + P}},
      {"ab c" + zh, "ab c", {"ab c", zh + P}},
      {zh + "ab", zh + "a", {zh, "ab" + P}},       // break after a double-byte character
      {"one\r\ntwo", "one\r\ntwo", {"one" + P, "two" + P}},
      {"x" + zh, "x", {"x", zh + P}},             // never a lone lead byte
      {zh + zh, "", {zh, zh + P}},                // a character wider than the object stands alone
  };
  for (const auto& c : cases) {
    const int width = c.FitsButNotMore.empty() ? 1 : W(c.FitsButNotMore);
    EXPECT_EQ(Lines(c.Text, width), c.Expected) << Cp936ToUtf8(c.Text);
  }
}

TEST_F(Wrap, FourByteCharactersWrapAsWholeCharacters) {
  // U+00E3 and U+1F600: characters CP936 lacks, four bytes each.
  const AnsiString P(1, kParagraphMark);
  const AnsiString a = "\x81\x30\x8A\x30", e = "\x94\x39\xFC\x36";
  const AnsiString four = a + e + a + e;
  struct Case {
    AnsiString Text;
    AnsiString FitsButNotMore;
    std::vector<AnsiString> Expected;
  } cases[] = {
      {four, four.substr(0, 12), {four.substr(0, 12), e + P}},
      {"ab c" + a, "ab c", {"ab c", a + P}},
      {e + "ab", e + "a", {e, "ab" + P}},          // break after a four-byte character
      {"x" + e, "x", {"x", e + P}},                // never a cut four-byte form
      {a + AnsiString(kChar) + e, a + kChar, {a + kChar, e + P}},
      {e + e, "", {e, e + P}},                     // wider than the object: alone
  };
  for (const auto& c : cases) {
    const int width = c.FitsButNotMore.empty() ? 1 : W(c.FitsButNotMore);
    EXPECT_EQ(Lines(c.Text, width), c.Expected) << Cp936ToUtf8(c.Text);
  }
}

TEST_F(Wrap, NoLineSplitsADoubleByteCharacter) {
  AnsiString mixed = "Total: ";
  const AnsiString pieces[] = {"ab, ", kChar, "\x94\x39\xFC\x36", "S\x81\x30\x8A\x30o"};
  for (int i = 0; i < 12; ++i) mixed += pieces[i % 4];
  for (int width = 1; width < W(mixed); width += 7) {
    AnsiString joined;
    for (AnsiString line : Lines(mixed, width)) {
      if (!line.empty() && line.back() == kParagraphMark) line.pop_back();
      // Every line decodes as whole characters.
      EXPECT_NO_THROW(Cp936ToUtf8(line)) << width;
      ASSERT_EQ(CharBoundaryLength(line, line.size()), line.size()) << width;
      joined += line;
    }
    // Only blanks at the breaks may go.
    AnsiString withoutBlanks;
    for (char c : mixed)
      if (c != ' ') withoutBlanks += c;
    AnsiString joinedWithoutBlanks;
    for (char c : joined)
      if (c != ' ') joinedWithoutBlanks += c;
    EXPECT_EQ(joinedWithoutBlanks, withoutBlanks) << width;
  }
}

TEST_F(Wrap, HyphenationBreaksAWordAtItsBreakPositions) {
  m.Flags |= mfWordBreak;
  // Bytes of code page 1251 vowels make break positions in any word.
  const AnsiString word = "\xC0\xC0\xC0\xC0\xC0\xC0";
  EXPECT_FALSE(FindWordBreaks(word).empty());
  EXPECT_TRUE(FindWordBreaks("abc").empty());
  TStringList out;
  m.WrapLine("x " + AnsiString("bcdfbcdfbcdf"), W("x bcd"), out);
  ASSERT_GE(out.Count(), 2);  // no break positions: the line is cut, nothing loops
}

TEST_F(Wrap, HyphenationInAnObjectNarrowerThanAnyCharacterEnds) {
  m.Flags |= mfWordBreak;
  auto withoutBlanks = [](const AnsiString& t) {
    AnsiString r;
    for (char c : t)
      if (c != ' ') r += c;
    return r;
  };
  const AnsiString texts[] = {AnsiString(kChinese4) + "\xA3\xA3", "x " + AnsiString(kChinese4),
                              "Ming(for ISO10646)7\xC9\xC8\xC8\xBF" "777", "Ming(for ISO10646)7\xC9\xC8\xC8w"};
  for (const AnsiString& text : texts)
    for (int width : {-14106003, -1, 0, 1}) {
      AnsiString joined;
      for (AnsiString line : Lines(text, width)) {
        if (!line.empty() && line.back() == kParagraphMark) line.pop_back();
        if (!line.empty() && line.back() == '-') line.pop_back();
        joined += line;
      }
      // It ends, and only blanks at the breaks go.
      EXPECT_EQ(withoutBlanks(joined), withoutBlanks(text)) << width << " " << Cp936ToUtf8Lossy(text);
    }
}

TEST(TextObjectHeights, WrappedTextHeight) {
  TEngineGuard guard;
  TvrMemoView m;
  m.SetBounds(0, 0, 400, 100);
  m.EvaluatedText.SetText("one\ntwo\nthree");
  m.WrapMemoLines();
  EXPECT_EQ(MemoWrappedLines().Count(), 3);
  EXPECT_EQ(m.TextHeight, 44);
  EXPECT_EQ(m.LineHeight, 14);
}

TEST(TextObjectHeights, DesignerKeepsAWideFieldLineWhole) {
  TEngineGuard guard;
  Engine().DocMode = dmDesigning;
  TvrMemoView m;
  m.SetBounds(0, 0, 30, 100);
  m.EvaluatedText.SetText("[Customers.\"CompanyName\"]");
  m.WrapMemoLines();
  ASSERT_EQ(MemoWrappedLines().Count(), 1);
  EXPECT_EQ(MemoWrappedLines()[0], "[Customers.\"CompanyName\"]");
}

// ---- properties ----------------------------------------------------------------

TEST(TextObjectProperties, FlagsFontAndMerge) {
  TvrMemoView m;
  m.SetPropertyValue("MergeRepValues", Variant(true));
  EXPECT_FALSE(m.MergeRepValues);  // only while Suppress is set
  m.SetPropertyValue("Suppress", Variant(true));
  m.SetPropertyValue("MergeRepValues", Variant(true));
  EXPECT_TRUE(m.MergeRepValues);
  m.SetPropertyValue("SUPPRESS", Variant(false));
  EXPECT_FALSE(m.MergeRepValues);
  m.SetPropertyValue("FONT.SIZE", Variant(14));
  EXPECT_EQ(m.Font.Size, 14);
  EXPECT_EQ(m.GetPropertyValue("font.style").AsInteger(), 0);
  m.SetPropertyValue("HideZeros", Variant(true));
  EXPECT_TRUE(m.GetPropertyValue("HIDEZEROS").AsBoolean());
  m.Memo.SetText("a\nb");
  EXPECT_EQ(m.GetPropertyValue("LINES.COUNT").AsInteger(), 2);
  m.CallMethod("LINES.CLEAR", Variant(), Variant(), Variant());
  EXPECT_EQ(m.Memo.Count(), 0);
  m.SubmitInfo.Enabled = 1;
  m.Name = "Old";
  m.SubmitInfo.ValueName = "Old";
  m.SetPropertyValue("NAME", Variant("New"));
  EXPECT_EQ(m.SubmitInfo.ValueName, "New");
  m.ListProperties();
  ASSERT_NE(m.FindProperty("ControlSubReport"), nullptr);
  EXPECT_EQ(m.PropList.back()->Name, "SubmitInfo");
}

// ---- formatting of expression values ---------------------------------------------------

TEST(CalcFormattedValue, InlineFormatsAndHideZeros) {
  TEngineGuard guard;
  TTestReport report(nullptr);
  Variant value;
  report.OnGetValue = [&value](const AnsiString& name, Variant& v) {
    if (name == "V") v = value;
  };
  TvrMemoView m;
  Engine().CurView = &m;
  struct Case {
    Variant Value;
    const char* Expression;
    AnsiString Expected;
  } cases[] = {
      {Variant(3.14159), "V #N2.2", "3.14"},
      {Variant(1234.5), "V #N#,##0.00", "1,234.50"},
      {Variant(1234.5), "V #N#.##0,00", FormatFloat("#.##0.00", 1234.5, ',')},
      {Variant(3.7), "V #2", "4"},
      {Variant::FromDateTime(EncodeDate(2024, 3, 5)), "V #Dyyyy-mm-dd", "2024-03-05"},
      {Variant(false), "V #BNo;Yes", "No"},
      {Variant(true), "V #BNo;Yes", "Yes"},
      {Variant(2.5), "V", "2.5"},  // the object's default word is of the text category
      {Variant::Null(), "V #N2.2", ""},
  };
  for (const auto& c : cases) {
    value = c.Value;
    EXPECT_EQ(report.CalcFormattedValue(c.Expression), c.Expected) << c.Expression;
  }
  m.Flags |= mfHideZeros;
  value = Variant(0);
  EXPECT_EQ(report.CalcFormattedValue("V"), "");
  value = Variant("0");
  EXPECT_EQ(report.CalcFormattedValue("V"), "0");
  EXPECT_EQ(NameState().EvaluatingName, "");
}

TEST(FormatValueCategories, NullUnassignedAndBlankGiveNothing) {
  const Variant empties[] = {Variant::Null(), Variant(), Variant("   ")};
  for (int category = 0; category <= 5; ++category)
    for (int index : {0, 1, 4})
      for (const Variant& v : empties)
        EXPECT_EQ(FormatValue(v, MakeFormatCode(category, index, 2, '.'), "0.00"), "")
            << category << "/" << index;
  // Table indexes outside 0..3 give nothing in the date, time and Boolean tables.
  const Variant day = Variant::FromDateTime(EncodeDate(2024, 1, 2));
  for (int category : {kFormatCategoryDate, kFormatCategoryTime, kFormatCategoryBoolean})
    EXPECT_EQ(FormatValue(category == kFormatCategoryBoolean ? Variant(true) : day,
                          MakeFormatCode(category, 9, 0, 0), ""),
              "");
}

// ---- printing ------------------------------------------------------------------------

class TextPrinting : public ::testing::Test {
 protected:
  TEngineGuard guard;
  TTestReport report{nullptr};
  TvrMemoView m;
  TMemoryStream page;
  void SetUp() override {
    Engine().DocMode = dmPrinting;
    Engine().CurReport = &report;
    Engine().PreparedPageNo = 1;
    m.SetBounds(10, 10, 100, 20);
    m.Memo.SetText("Same");
    m.Flags |= mfSuppress;
  }
  // Reads the records of the page stream: heights and tags.
  std::vector<std::pair<int, AnsiString>> Records(std::string* rest = nullptr) {
    std::vector<std::pair<int, AnsiString>> r;
    TMemoryStream in(page.Bytes());
    auto& e = Engine();
    while (in.Remaining() > 0) {
      if (static_cast<uint8_t>(in.Bytes()[static_cast<size_t>(in.Position())]) != gtMemo) break;
      in.ReadU8();
      TvrMemoView v;
      v.LoadFromStream(in);
      r.push_back({v.Height, v.Tag});
    }
    (void)e;
    if (rest) *rest = in.Bytes().substr(static_cast<size_t>(in.Position()));
    return r;
  }
};

TEST_F(TextPrinting, SuppressedRepeatsAreWrittenOnce) {
  for (int i = 0; i < 3; ++i) m.PrintToStream(page);
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].first, 20);
  EXPECT_EQ(m.DrawMode, dmPrintWhole);
}

TEST_F(TextPrinting, MergedRepeatsGrowTheFirstCopyAndKeepWhatFollows) {
  m.MergeRepValues = true;
  m.Tag = "a";
  m.PrintToStream(page);
  page.WriteBytes("OTHER");  // another object's record after the first copy
  m.Tag = "a much longer tag";
  m.PrintToStream(page);
  m.Tag = "b";
  m.PrintToStream(page);
  std::string rest;
  auto records = Records(&rest);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].first, 60);  // three rows
  EXPECT_EQ(records[0].second, "b");
  EXPECT_EQ(rest, "OTHER");
  EXPECT_EQ(m.Height, 20);

  Engine().PreparedPageNo = 2;  // a new page starts a new run
  const size_t before = page.Bytes().size();
  m.PrintToStream(page);
  EXPECT_GT(page.Bytes().size(), before);
  EXPECT_EQ(m.MergedSize, 20);
}

// What a print sets on the object's link, submit and editing records (here a
// before-print handler: a script or an expression could as well) goes back
// once the record is written: to the template's own records, and to none
// where the template had none.
TEST_F(TextPrinting, LinkSubmitAndEditingRecordsGoBackAfterThePrint) {
  TOstraReportLink ownLink;
  ownLink.Enabled = 1;
  ownLink.Kind = lkWebPage;
  ownLink.Target = "http://localhost/own";
  ownLink.Params = {{"id", "1"}};
  TOstraSubmitInfo ownSubmit;
  ownSubmit.Enabled = 1;
  ownSubmit.ValueName = "own";
  TOnlineWriteInfo ownEdit;
  ownEdit.Enabled = 1;
  ownEdit.DataSource = "Own";
  ownEdit.Items = {{"v", "shown"}};
  struct Case {
    const char* What;
    bool Own;      // the template has records of its own
    bool Touched;  // the print changes them
  } cases[] = {{"none, set by the print", false, true},
               {"its own, changed by the print", true, true},
               {"its own, left alone", true, false},
               {"none, left alone", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TvrMemoView v;
    v.SetBounds(10, 10, 100, 20);
    v.Memo.SetText("x");
    if (c.Own) {
      v.ReportLink = ownLink;
      v.SubmitInfo = ownSubmit;
      v.OnlineWrite = ownEdit;
    }
    const TOstraReportLink link = v.ReportLink;
    const TOstraSubmitInfo submit = v.SubmitInfo;
    const TOnlineWriteInfo edit = v.OnlineWrite;
    report.OnBeforePrint = [&](TStringList&, TvrView* printed) {
      if (!c.Touched) return;
      auto* m = static_cast<TvrMemoView*>(printed);
      m->ReportLink.Enabled = 1;
      m->ReportLink.Target = "http://localhost/set";
      m->ReportLink.Params.push_back({"p", "2"});
      m->SubmitInfo.Enabled = 1;
      m->SubmitInfo.ValueKey = "k";
      m->OnlineWrite.Enabled = 1;
      m->OnlineWrite.Items.push_back({"w", ""});
    };
    TMemoryStream out;
    v.PrintToStream(out);
    report.OnBeforePrint = nullptr;
    EXPECT_EQ(v.ReportLink, link);
    EXPECT_EQ(v.SubmitInfo, submit);
    EXPECT_EQ(v.OnlineWrite, edit);
    // The record written carries what the print set.
    TMemoryStream in(out.Bytes());
    in.ReadU8();
    TvrMemoView written;
    written.LoadFromStream(in);
    EXPECT_EQ(Trim(written.ReportLink.Target), c.Touched ? "http://localhost/set" : Trim(link.Target));
    EXPECT_EQ(written.OnlineWrite.Items.size(), edit.Items.size() + (c.Touched ? 1 : 0));
  }
}

TEST_F(TextPrinting, CutOverPagesKeepsTheRestForTheNextPart) {
  m.Flags &= static_cast<uint16_t>(~mfSuppress);
  m.SetBounds(10, 10, 300, 32);  // room for two lines of 14
  m.Memo.SetText("l1\nl2\nl3\nl4\nl5");
  m.CalcHeight();
  EXPECT_EQ(m.EvaluatedText.Count(), 5);
  m.DrawMode = dmCutOverPages;
  m.PreparedMode = true;  // as the prepared pages write it
  m.PrintToStream(page);
  EXPECT_EQ(m.EvaluatedText.Count(), 3);
  EXPECT_EQ(m.DrawMode, dmPrintWhole);
  TMemoryStream in(page.Bytes());
  in.ReadU8();
  TvrMemoView printed;
  printed.PreparedMode = true;
  printed.LoadFromStream(in);
  EXPECT_EQ(printed.Memo.Count(), 2);
  EXPECT_EQ(printed.Memo[0], "l1\x01");
}

// ---- drawing -------------------------------------------------------------------------

TEST(TextDrawing, AlignmentPlacesLines) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  struct Case {
    int32_t Alignment;
    int ExpectedX;  // -1: centred, computed below
  };
  TvrMemoView m;
  m.SetBounds(10, 20, 200, 60);
  m.Memo.SetText("Hi");
  const int w = MeasureMemoText(m.Font, "Hi", 0);
  // The same line asked again at a printer's size is measured at that size,
  // not answered from the last question.
  EXPECT_NEAR(MeasureMemoText(m.Font, "Hi", 0, 12.5), w * 12.5, 13);
  const int D = 201;  // DrawRect without frame sides: Width + 1
  for (const Case& c : {Case{alLeft, 12}, Case{alRight, 10 + D - 1 - 2 - w},
                        Case{alCenter, 10 + 2 + (D - 4 - w) / 2}}) {
    TRecordingCanvas canvas;
    m.Alignment = c.Alignment;
    m.Draw(canvas);
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].X, c.ExpectedX) << c.Alignment;
    EXPECT_EQ(canvas.Texts[0].Y, 21);
  }
  // Bottom alignment moves the text block down to the rectangle's bottom.
  TRecordingCanvas canvas;
  m.Alignment = alBottom;
  m.Draw(canvas);
  EXPECT_EQ(canvas.Texts[0].Y, 20 + 61 - 16 - 1 + 1);
  // Turned text with alignment 4 starts at the bottom and runs upwards.
  TRecordingCanvas turned;
  m.Alignment = alTurned;
  m.Draw(turned);
  ASSERT_EQ(turned.Texts.size(), 1u);
  EXPECT_EQ(turned.Texts[0].Y, 81 - 1);
  EXPECT_EQ(turned.Texts[0].Font.Orientation, 900);
}

// Each line placed by its own width: lines that fit whole, one after the
// other, one that wraps, and the same object drawn again with another text
// and at a zoom (where the font is scaled and the lines measured anew).
TEST(TextDrawing, RightAlignedLinesTakeTheirOwnWidths) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TvrMemoView m;
  m.SetBounds(10, 20, 200, 200);
  m.Alignment = alRight;
  const int right = 10 + 201 - 1 - 2;  // DrawRect's right end less the gap
  for (const AnsiString& text : {AnsiString("WWWW\r\nii\r\nMiddle line"), AnsiString("ii\r\nWWWW"),
                                 AnsiString("one two three four five six seven eight nine ten eleven\r\nW")}) {
    m.Memo.SetText(text);
    TRecordingCanvas canvas;
    m.Draw(canvas);
    ASSERT_GE(canvas.Texts.size(), 2u) << text;
    for (const auto& t : canvas.Texts) EXPECT_EQ(t.X, right - MeasureMemoText(m.Font, t.Text, 0)) << t.Text;
  }
  m.Memo.SetText("WWWW\r\nii");
  m.ScaleX = m.ScaleY = 2;
  TRecordingCanvas zoomed;
  m.Draw(zoomed);
  ASSERT_EQ(zoomed.Texts.size(), 2u);
  for (const auto& t : zoomed.Texts)
    EXPECT_EQ(t.X, 20 + 401 - 1 - 5 - MeasureMemoText(t.Font, t.Text, 0)) << t.Text;  // the gap: 2 * 2 and half the frame
  EXPECT_NE(zoomed.Texts[0].X - zoomed.Texts[1].X, 0);
}

TEST(TextDrawing, JustificationSpreadsTheFreeWidthOverBlanks) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TvrMemoView m;
  m.SetBounds(0, 0, 300, 60);
  m.Alignment = alJustify;
  m.Memo.SetText("aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo");
  TRecordingCanvas canvas;
  m.Draw(canvas);
  ASSERT_GE(canvas.Texts.size(), 2u);
  const auto& first = canvas.Texts[0];
  ASSERT_FALSE(first.Dx.empty());
  int total = 0;
  for (int d : first.Dx) total += d;
  EXPECT_EQ(total, 301 - 4);  // the whole width inside the gaps
  EXPECT_TRUE(canvas.Texts.back().Dx.empty());  // the paragraph's last line is not justified
}

TEST(TextDrawing, UnderlinesAndExportedLines) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  struct TExportReport : TTestReport {
    using TTestReport::TTestReport;
    std::vector<std::pair<AnsiString, int>> Lines;
    std::vector<TPoint> Places;
    void ExportTextLine(const TRect&, int x, int y, const AnsiString& text, int sides, TvrView*) override {
      Lines.push_back({text, sides});
      Places.push_back({x, y});
    }
  } report(nullptr);
  Engine().CurReport = &report;
  TvrMemoView m;
  m.SetBounds(0, 0, 300, 60);
  m.FrameTyp = frAll;
  m.Memo.SetText("one\ntwo\nthree");
  m.Flags |= mfUnderlines;
  TRecordingCanvas canvas;
  m.Draw(canvas);
  EXPECT_EQ(canvas.Lines.size(), 4u + 60 / 14);  // four sides and the ruled lines
  m.ExportData();
  ASSERT_EQ(report.Lines.size(), 3u);
  EXPECT_EQ(report.Lines[0], (std::pair<AnsiString, int>{"one", frAll & ~frBottom}));
  EXPECT_EQ(report.Lines[1].second, frLeft | frRight);
  EXPECT_EQ(report.Lines[2].second, frAll & ~frTop);
  // Turned lines go out without frame sides, where they are drawn: each at
  // the bottom, one line step to the right of the one before.
  report.Lines.clear();
  report.Places.clear();
  m.Alignment = alTurned;
  m.Flags &= static_cast<uint16_t>(~mfUnderlines);
  TRecordingCanvas turned;
  m.Draw(turned);
  m.ExportData();
  ASSERT_EQ(report.Lines.size(), 3u);
  ASSERT_EQ(turned.Texts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report.Lines[i].second, 0) << i;
    EXPECT_EQ(report.Places[i], (TPoint{turned.Texts[i].X, turned.Texts[i].Y})) << i;
    EXPECT_EQ(report.Places[i].Y, report.Places[0].Y) << i;
  }
  EXPECT_GT(report.Places[1].X, report.Places[0].X);
  EXPECT_EQ(report.Places[2].X - report.Places[1].X, report.Places[1].X - report.Places[0].X);
}

// A recording canvas with the bounds of a 400 x 300 device.
class TBoundedCanvas : public TRecordingCanvas {
 public:
  TRect ClipBounds() const override { return Rect(0, 0, 400, 300); }
};

TEST(TextDrawing, RuledLinesOfAHugeObjectAreThoseOnTheCanvas) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  auto ruledYs = [](int top, int height, TCanvas& canvas, const std::vector<TRecordingCanvas::TLine>& lines) {
    TvrMemoView m;
    m.SetBounds(0, top, 300, height);
    m.Flags |= mfUnderlines;
    m.FrameTyp = 0;
    m.Draw(canvas);
    std::vector<int> ys;
    for (const auto& l : lines) {
      EXPECT_EQ(l.A.Y, l.B.Y);
      ys.push_back(l.A.Y);
    }
    return ys;
  };
  // An object as tall as the canvas, drawn where every line is recorded.
  TRecordingCanvas all;
  const std::vector<int> expected = ruledYs(0, 300, all, all.Lines);
  ASSERT_EQ(expected.size(), 300u / 14);
  // The same object two thousand million pixels tall draws the same lines.
  TBoundedCanvas bounded;
  EXPECT_EQ(ruledYs(0, 2000000000, bounded, bounded.Lines), expected);
  // Starting far above the canvas: the lines that cross it, 14 apart.
  TBoundedCanvas above;
  const std::vector<int> ys = ruledYs(-1400000000, 2100000000, above, above.Lines);
  ASSERT_EQ(ys.size(), 22u);
  EXPECT_EQ(ys.front(), 1);
  for (size_t k = 1; k < ys.size(); ++k) EXPECT_EQ(ys[k] - ys[k - 1], 14);
}

TEST(TextDrawing, WideDashedFramesDrawTheirLinesOnTheCanvasOnly) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TvrMemoView m;
  m.SetBounds(50, 50, 100, 100);
  m.FrameTyp = frTop;
  m.FrameStyle = fsDash;
  // Ten pixels wide: ten one-pixel lines, all on the canvas.
  m.FrameWidth = 10;
  TBoundedCanvas narrow;
  m.Draw(narrow);
  ASSERT_EQ(narrow.Lines.size(), 10u);
  EXPECT_EQ(narrow.Lines.front().A.Y, 45);
  EXPECT_EQ(narrow.Lines.back().A.Y, 54);
  // A width of two million pixels: the lines that can reach the canvas.
  m.FrameWidth = 2000000;
  TBoundedCanvas wide;
  m.Draw(wide);
  EXPECT_GE(wide.Lines.size(), 301u);
  EXPECT_LE(wide.Lines.size(), 310u);
  for (const auto& l : wide.Lines) {
    EXPECT_GE(l.A.Y, -2);
    EXPECT_LE(l.A.Y, 302);
  }
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

class TMenuLog : public TvrPopupMenu {
 public:
  std::vector<AnsiString> Captions;
  std::vector<std::function<void(bool)>> Checks;
  void AddSeparator() override { Captions.push_back("-"); }
  void AddCommand(const AnsiString& caption, std::function<void()> onClick) override {
    Captions.push_back(caption);
    onClick();  // with no designer open, nothing happens
  }
  void AddCheck(const AnsiString& caption, bool, bool, std::function<void(bool)> onClick) override {
    Captions.push_back(caption);
    Checks.push_back(std::move(onClick));
  }
};

TEST(TextObjectDesigner, MenuAndEditorsDoNothingWithoutADesigner) {
  testing::TEngineGuard guard;
  TvrMemoView m;
  m.Memo.SetText("kept");
  m.Selected = true;
  TMenuLog menu;
  m.FillPopupMenu(menu);
  ASSERT_EQ(menu.Captions.size(), 11u);  // no text 55193: no hyphenation item
  EXPECT_EQ(Cp936ToUtf8(menu.Captions[0]), "变量格式...");
  EXPECT_EQ(menu.Captions[3], "-");
  EXPECT_EQ(Cp936ToUtf8(menu.Captions[4]), "伸展");
  for (auto& check : menu.Checks) check(false);
  m.ShowEditor();
  EXPECT_EQ(m.Flags, 3);
  EXPECT_EQ(m.Memo[0], "kept");
  EXPECT_EQ(Engine().CurDesigner, nullptr);
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

TEST(TextObjectEvaluations, HighlightAndLinkErrorsAreSwallowed) {
  testing::TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TvrParser parser;
  Engine().GlobalParser = &parser;
  TvrMemoView m;
  m.SetBounds(0, 0, 100, 20);
  m.Memo.SetText("x");
  m.HighlightStr = parser.ToPostfix("1 > 0");
  m.Highlight = {FontStyleToInt(fsBold), 255, 0x00FF00};
  TMemoryStream page;
  m.PrintToStream(page);
  TMemoryStream in(page.Bytes());
  in.ReadU8();
  TvrMemoView printed;
  printed.LoadFromStream(in);
  EXPECT_EQ(printed.Font.Style, fsBold);
  EXPECT_EQ(printed.FillColor, 0x00FF00);
  EXPECT_EQ(m.Font.Style, 0);  // the template keeps its own font
  EXPECT_EQ(m.FillColor, clNone);

  m.HighlightStr = parser.ToPostfix("1 / ");  // a broken condition
  m.ReportLink.Enabled = 1;
  m.ReportLink.Condition = "(((";
  EXPECT_NO_THROW(m.CalcHeight());
  EXPECT_EQ(m.ReportLink.Enabled, 1);
  EXPECT_EQ(m.FillColor, clNone);
}

}  // namespace
}  // namespace vr
