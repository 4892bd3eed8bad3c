// The money grid object: its cell geometry, the characters a value puts
// into the cells, what it draws (lines in their colours, digits, the
// currency sign, title captions), the cell counts that leave only the
// background and frame, its properties and its template record at the
// current and at an older version.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineStart.h"
#include "engine/StreamRecords.h"
#include "engine/TvrPage.h"
#include "engine/XmlReportDocument.h"
#include "engine/XmlReportForm.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraMoneyView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using testing::TRecordingCanvas;

const AnsiString kYuan = Utf8ToCp936("￥");

class MoneyView : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallObjectKinds();
    StartEngine();
    Engine().DocMode = dmPrinting;
  }
  // A grid of the default settings across (10, 20) to (131, 40).
  static std::unique_ptr<TOstraMoneyView> Grid(const AnsiString& text, int width = 121) {
    auto m = std::make_unique<TOstraMoneyView>();
    m->SetBounds(10, 20, width, 20);
    m->Memo.SetText(text);
    return m;
  }
  // The texts drawn, each with the cell its middle falls in (the sign may
  // be wider than its cell).
  static std::vector<std::pair<int, AnsiString>> CellTexts(const TOstraMoneyView& m, const TRecordingCanvas& c) {
    std::vector<std::pair<int, AnsiString>> out;
    TRecordingCanvas measure;
    for (const auto& t : c.Texts) {
      measure.Font = t.Font;
      const int offset = t.X + measure.TextWidth(t.Text) / 2 - m.Left - m.Remainder;
      out.emplace_back(offset / (m.CellWidth + m.GridLineWidth), t.Text);
    }
    return out;
  }
  testing::TEngineGuard guard;
};

TEST_F(MoneyView, CellGeometry) {
  struct Case {
    int32_t width, digits, line, cell, remainder;
  } cases[] = {
      {121, 12, 1, 9, 2},   // 121 - 11 = 110 = 12 * 9 + 2
      {100, 10, 2, 8, 2},
      {12, 12, 0, 1, 0},
      {5, 12, 1, 0, -6},    // narrower than its lines: no room in the cells
      {121, 0, 1, 0, 0},    // no cells at all
      {121, -3, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const TOstraMoneyGeometry g = MoneyGridGeometry(c.width, c.digits, c.line);
    EXPECT_EQ(g.CellWidth, c.cell) << c.width << " " << c.digits;
    EXPECT_EQ(g.Remainder, c.remainder) << c.width << " " << c.digits;
  }
}

TEST_F(MoneyView, ValueCells) {
  struct Case {
    const char* text;
    int32_t digits, decimals;
    bool symbol;
    const char* cells;
  } cases[] = {
      {"1234.5", 12, 2, true, "123450"},
      {"1.2345", 12, 2, true, "123"},          // cut, not rounded
      {"7", 12, 2, true, "700"},
      {"99.9", 12, 0, true, "99"},             // no decimals: the fraction is cut off
      {"12abc", 12, 0, true, "12"},            // the number a text starts with
      {"abc", 12, 0, true, "0"},
      {"-1234.5", 12, 2, true, "-123450"},
      {"123456789012", 12, 2, true, "***********"},  // 14 characters do not fit
      {"1234567890.12", 12, 2, true, "***********"},  // 12 characters and the sign
      {"1234567890.12", 12, 2, false, "123456789012"},
      {"12345678901.5", 12, 2, false, "************"},
      {"5.5", 3, 3, false, "***"},             // all decimals
  };
  for (const auto& c : cases)
    EXPECT_EQ(MoneyGridCells(c.text, c.digits, c.decimals, c.symbol), c.cells) << c.text;
}

TEST_F(MoneyView, DrawsDigitsSignAndColouredLines) {
  auto m = Grid("1234.5");
  m->FrameTyp = frAll;
  TRecordingCanvas c;
  m->Draw(c);
  EXPECT_EQ(m->CellWidth, 9);
  EXPECT_EQ(m->Remainder, 2);
  using Cells = std::vector<std::pair<int, AnsiString>>;
  EXPECT_EQ(CellTexts(*m, c), (Cells{{6, "1"}, {7, "2"}, {8, "3"}, {9, "4"}, {10, "5"}, {11, "0"}, {5, kYuan}}));
  // The eleven lines, drawn before and after the text, after the frame's four.
  std::vector<std::pair<int, TColor>> lines;
  for (const auto& l : c.Lines)
    if (l.A.X == l.B.X && l.A.Y == 20 && l.B.Y == 40 && l.A.X > 10 && l.A.X < 131) lines.emplace_back(l.A.X, l.Pen.Color);
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 1; i <= 11; ++i) {
    const TColor want = i == 10 ? clRed : (i == 1 || i == 4 || i == 7) ? clBlack : clSilver;
    EXPECT_EQ(lines[static_cast<size_t>(i - 1)], std::make_pair(10 + 10 * i - 1 + 2, want)) << i;
    EXPECT_EQ(lines[static_cast<size_t>(i + 10)], lines[static_cast<size_t>(i - 1)]);
  }
}

TEST_F(MoneyView, EmptyNullAndNegativeValues) {
  {
    // An empty value (what a Null field prints) draws the grid only.
    auto m = Grid("");
    TRecordingCanvas c;
    m->Draw(c);
    EXPECT_TRUE(c.Texts.empty());
    EXPECT_EQ(c.Lines.size(), 22u);
  }
  {
    auto m = Grid("  -12.3 ");
    TRecordingCanvas c;
    m->Draw(c);
    using Cells = std::vector<std::pair<int, AnsiString>>;
    EXPECT_EQ(CellTexts(*m, c), (Cells{{7, "-"}, {8, "1"}, {9, "2"}, {10, "3"}, {11, "0"}, {6, kYuan}}));
  }
  {
    // No symbol: nothing left of the digits; a value of all twelve cells.
    auto m = Grid("1234567890.12");
    m->CurrencySymbol.clear();
    TRecordingCanvas c;
    m->Draw(c);
    ASSERT_EQ(c.Texts.size(), 12u);
    EXPECT_EQ(CellTexts(*m, c).front(), std::make_pair(0, AnsiString("1")));
  }
}

TEST_F(MoneyView, TitleModeCaptions) {
  auto captions = [](TOstraMoneyView& m) {
    TRecordingCanvas c;
    m.Draw(c);
    std::vector<AnsiString> out;
    for (const auto& t : c.Texts) out.push_back(Cp936ToUtf8(t.Text));
    return out;
  };
  auto m = Grid("1234.5");
  m->IsTitle = true;
  EXPECT_EQ(captions(*m), (std::vector<AnsiString>{"十", "亿", "千", "百", "十", "万", "千", "百", "十", "元", "角",
                                                   "分"}));
  // Sixteen integer cells: the one above the fifteen place names stays empty.
  m->SetWidth(190);
  m->DigitalNumber = 18;
  const auto wide = captions(*m);
  ASSERT_EQ(wide.size(), 17u);
  EXPECT_EQ(wide.front(), "十");  // cell 1: the highest place name
  // From 20 cells, or 6 decimals, no captions at all.
  m->DigitalNumber = 20;
  EXPECT_TRUE(captions(*m).empty());
  m->DigitalNumber = 12;
  m->DecimalNumber = 6;
  EXPECT_TRUE(captions(*m).empty());
}

TEST_F(MoneyView, CellCountsWithoutCellsDrawOnlyBackgroundAndFrame) {
  struct Case {
    int32_t digits, decimals, lineWidth;
    bool title;
  } cases[] = {{0, 2, 1, false}, {-4, 2, 1, false}, {0, 0, 1, true}};
  for (const auto& k : cases) {
    auto m = Grid("1234.5");
    m->FrameTyp = frAll;
    m->FillColor = clYellow;
    m->DigitalNumber = k.digits;
    m->DecimalNumber = k.decimals;
    m->GridLineWidth = k.lineWidth;
    m->IsTitle = k.title;
    TRecordingCanvas c;
    m->Draw(c);
    EXPECT_EQ(c.Fills.size(), 1u) << k.digits;
    EXPECT_EQ(c.Lines.size(), 4u) << k.digits;  // the frame
    EXPECT_TRUE(c.Texts.empty()) << k.digits;
  }
  {
    // Decimals beyond the cell count are held to it: all cells are decimals.
    auto m = Grid("1.5");
    m->DecimalNumber = 40;
    TRecordingCanvas c;
    m->Draw(c);
    EXPECT_EQ(c.Texts.size(), 12u);  // asterisks: no cell left for the sign and the ones
    m->DecimalNumber = -3;
    TRecordingCanvas c2;
    m->Draw(c2);
    using Cells = std::vector<std::pair<int, AnsiString>>;
    EXPECT_EQ(CellTexts(*m, c2), (Cells{{11, "1"}, {10, kYuan}}));
  }
  {
    // A digit count far beyond the width draws only the lines inside the object.
    auto m = Grid("1");
    m->DigitalNumber = 2000000000;
    TRecordingCanvas c;
    m->Draw(c);
    EXPECT_LE(c.Lines.size(), 2u * 122);
    // So does a line width far beyond it.
    m->DigitalNumber = 1 << 30;
    m->GridLineWidth = 1 << 30;
    TRecordingCanvas c2;
    m->Draw(c2);
    EXPECT_LE(c2.Lines.size(), 2u * 122);
    // And a value of more cells than pixels (or than any form holds) is left out.
    for (int32_t digits : {122, 1001}) {
      auto wide = Grid("1.5", 2000);
      wide->SetWidth(digits == 122 ? 121 : 2000);
      wide->DigitalNumber = digits;
      wide->DecimalNumber = digits - 1;
      TRecordingCanvas c3;
      wide->Draw(c3);
      EXPECT_TRUE(c3.Texts.empty()) << digits;
    }
  }
}

TEST_F(MoneyView, PropertiesByName) {
  TOstraMoneyView m;
  m.SetPropertyValue("CurrencySymbol", Variant(AnsiString("$")));
  m.SetPropertyValue("istitle", Variant(true));
  m.SetPropertyValue("DigitalNumber", Variant(8));
  m.SetPropertyValue("DECIMALNUMBER", Variant(1));
  m.SetPropertyValue("GridLineWidth", Variant(2));
  m.SetPropertyValue("DecimalSeparatorColor", Variant(int(clBlue)));
  m.SetPropertyValue("KilobitSeparatorColor", Variant(int(clGreen)));
  m.SetPropertyValue("GridLineColor", Variant(int(clNone)));
  m.SetPropertyValue("Font.Name", Variant(AnsiString("Courier New")));
  EXPECT_EQ(m.CurrencySymbol, "$");
  EXPECT_TRUE(m.IsTitle);
  EXPECT_EQ(m.GetPropertyValue("DIGITALNUMBER").AsInteger(), 8);
  EXPECT_EQ(m.GetPropertyValue("DecimalNumber").AsInteger(), 1);
  EXPECT_EQ(m.GetPropertyValue("GridLineWidth").AsInteger(), 2);
  EXPECT_EQ(m.GetPropertyValue("DecimalSeparatorColor").AsInteger(), clBlue);
  EXPECT_EQ(m.GetPropertyValue("KilobitSeparatorColor").AsInteger(), clGreen);
  EXPECT_EQ(m.GetPropertyValue("GridLineColor").AsInteger(), clNone);
  EXPECT_EQ(m.GetPropertyValue("Font.Name").AsString(), "Courier New");
  EXPECT_TRUE(m.GetPropertyValue("NoSuchName").IsNull());
  m.ListProperties();
  for (const char* p : {"CurrencySymbol", "IsTitle", "DigitalNumber", "GridLineColor", "Font"})
    EXPECT_TRUE(m.FindProperty(p)) << p;
  EXPECT_EQ(m.GetPlaceholderText(), "[MoneyView]");
}

TEST_F(MoneyView, XmlReportFormElement) {
  // The grid writes the text object's element: every value escaped, one Color.
  TvrReport r(nullptr);
  TvrPage& page = r.Pages.Add();
  auto* m = Grid("[Orders.\"amount\"]").release();
  m->Name = "MoneyMemo1";
  m->Font.Name = "A&B";
  page.AddObject(std::unique_ptr<TvrView>(m));
  TMemoryStream s;
  WriteLr3Document(r, s);
  const std::string x = s.Bytes();
  const size_t at = x.find("<TOstraMoneyView Name=\"MoneyMemo1\"");
  ASSERT_NE(at, std::string::npos) << x;
  const std::string element = x.substr(at, x.find("/>", at) - at);
  EXPECT_NE(element.find(" Memo.text=\"[Orders.&#34;amount&#34;]&#13;&#10;\""), std::string::npos) << element;
  EXPECT_NE(element.find(" Font.Name=\"A&#38;B\""), std::string::npos) << element;
  EXPECT_EQ(element.find(" Color="), element.rfind(" Color="));
}

TEST_F(MoneyView, RecordRoundTripAndLayout) {
  Engine().StreamVersion = kCurrentStreamVersion;
  TOstraMoneyView m;
  m.Name = "MoneyMemo1";
  m.Memo.Add("[Orders.\"amount\"]");
  m.IsTitle = true;
  m.GridLineWidth = 3;
  m.DigitalNumber = 9;
  m.DecimalNumber = 1;
  m.DecimalSeparatorColor = clBlue;
  m.KilobitSeparatorColor = clGreen;
  m.GridLineColor = clNone;
  m.CurrencySymbol = "$";
  TMemoryStream s;
  m.SaveToStream(s);
  // The grid's fields follow the text object's record.
  TMemoryStream memoOnly;
  static_cast<TvrMemoView&>(m).TvrMemoView::SaveToStream(memoOnly);
  const std::string tail = s.Bytes().substr(memoOnly.Bytes().size());
  EXPECT_EQ(tail, std::string("\0\0", 2) + std::string("\0\0\xFF\0", 4) + std::string("\0\x80\0\0", 4) +
                      std::string("\xFF\xFF\xFF\x1F", 4) + "\x01" + std::string("\3\0\0\0\x09\0\0\0\x01\0\0\0", 12) +
                      [] {
                        TMemoryStream t;
                        WriteString(t, "$");
                        return t.Bytes();
                      }());
  s.SetPosition(0);
  TOstraMoneyView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(back.Memo[0], m.Memo[0]);
  EXPECT_TRUE(back.IsTitle);
  EXPECT_EQ(back.GridLineWidth, 3);
  EXPECT_EQ(back.DigitalNumber, 9);
  EXPECT_EQ(back.DecimalNumber, 1);
  EXPECT_EQ(back.DecimalSeparatorColor, clBlue);
  EXPECT_EQ(back.KilobitSeparatorColor, clGreen);
  EXPECT_EQ(back.GridLineColor, clNone);
  EXPECT_EQ(back.CurrencySymbol, "$");
  // A record cut short raises and never reads as whole.
  TMemoryStream cut(s.Bytes().substr(0, s.Bytes().size() - 3));
  TOstraMoneyView broken;
  EXPECT_THROW(broken.LoadFromStream(cut), Exception);
}

TEST_F(MoneyView, OlderRecordReadsWithDefaults) {
  // Version 21, written by hand: no name, legacy texts, no spacing; the
  // text object's later fields keep their defaults, the grid's are read.
  Engine().StreamVersion = 21;
  TMemoryStream s;
  testing::WriteOldObjectPlace(s, 1, 2, 121, 20, 1);
  s.WriteBytes(std::string("\0", 1));         // FormatText
  s.WriteBytes(std::string("88.5\0", 5));     // Memo
  s.WriteBytes(std::string("Arial\0", 6));    // font name
  WriteInteger(s, 10);
  WriteWord(s, 0);
  WriteInteger(s, 0);
  WriteInteger(s, 0);     // Alignment
  WriteWord(s, 0);        // charset
  WriteWord(s, 2);        // highlight
  WriteInteger(s, 0);
  WriteInteger(s, 0xFFFFFF);
  s.WriteBytes(std::string("\0", 1));
  // The grid's own fields, in every version.
  WriteWord(s, 0);
  WriteInteger(s, clRed);
  WriteInteger(s, clBlack);
  WriteInteger(s, clSilver);
  WriteBool(s, false);
  WriteInteger(s, 1);
  WriteInteger(s, 10);
  WriteInteger(s, 2);
  s.WriteBytes(kYuan + std::string("\0", 1));
  s.SetPosition(0);
  TOstraMoneyView m;
  m.LoadFromStream(s);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(m.Name.substr(0, 9), "MoneyMemo");
  EXPECT_EQ(m.Memo[0], "88.5");
  EXPECT_EQ(m.LineSpacing, 2);
  EXPECT_EQ(m.DigitalNumber, 10);
  EXPECT_EQ(m.CurrencySymbol, kYuan);
  TRecordingCanvas c;
  m.Draw(c);
  EXPECT_EQ(c.Texts.size(), 5u);  // 8 8 5 0 and the sign
}

}  // namespace
}  // namespace vr
