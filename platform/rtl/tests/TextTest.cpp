// CP936 text routines, the converter and the shared text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TextKeys.h"
#include "platform/rtl/TextHelpers.h"

using namespace vr;

TEST(AnsiString, OneBasedRoutines) {
  EXPECT_EQ(Pos("b", "abcb"), 2u);
  EXPECT_EQ(Pos("", "abc"), 0u);
  EXPECT_EQ(Pos("x", "abc"), 0u);
  EXPECT_EQ(PosEx("b", "abcb", 3), 4u);
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abc", 0, 2), "ab");   // index below 1 is taken as 1
  EXPECT_EQ(Copy("abc", 3, 100), "c");
  EXPECT_EQ(Copy("abc", 4, 1), "");
  EXPECT_EQ(Copy("abc", 2, -1), "");
  AnsiString s = "abc";
  Insert("XY", s, 2);
  EXPECT_EQ(s, "aXYbc");
  Insert("!", s, 99);
  EXPECT_EQ(s, "aXYbc!");
  Delete(s, 2, 2);
  EXPECT_EQ(s, "abc!");
  Delete(s, 10, 1);
  EXPECT_EQ(s, "abc!");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(AnsiString, CaseFoldingTouchesAsciiOnly) {
  // "中a" in CP936: D6 D0 61. The bytes of the double-byte character stay.
  const AnsiString s = "\xD6\xD0" "a";
  EXPECT_EQ(UpperCase(s), "\xD6\xD0" "A");
  EXPECT_EQ(LowerCase("ABC\xB0\xA1"), "abc\xB0\xA1");
  EXPECT_TRUE(SameText("Memo1", "MEMO1"));
  EXPECT_LT(CompareText("a", "B"), 0);
  EXPECT_GT(CompareStr("a", "B"), 0);  // byte-wise: 'a' > 'B'
}

TEST(AnsiString, LeadAndTrailBytes) {
  EXPECT_TRUE(IsLeadByte('\x81'));
  EXPECT_TRUE(IsLeadByte('\xFE'));
  EXPECT_FALSE(IsLeadByte('\x80'));
  EXPECT_FALSE(IsLeadByte('\xFF'));
  // "a中\" : the '\' (0x5C) after a lead byte is a trail byte.
  const AnsiString s = "a\x81\x5C\x5C";
  EXPECT_FALSE(IsTrailByteAt(s, 1));
  EXPECT_TRUE(IsTrailByteAt(s, 2));
  EXPECT_FALSE(IsTrailByteAt(s, 3));
  // Inside a four-byte character (U+1F600) every byte after the first is.
  const AnsiString e = "/\x94\x39\xFC\x36/";
  EXPECT_FALSE(IsTrailByteAt(e, 1));
  for (size_t i : {2, 3, 4}) EXPECT_TRUE(IsTrailByteAt(e, i)) << i;
  EXPECT_FALSE(IsTrailByteAt(e, 5));
}

// Mixed text of one-, two- and four-byte characters: "a", 中 (D6 D0),
// U+1F600 (94 39 FC 36), "b", U+00E3 (81 30 8A 30), 文 (CE C4).
const AnsiString kMixed = "a\xD6\xD0\x94\x39\xFC\x36" "b\x81\x30\x8A\x30\xCE\xC4";

TEST(AnsiString, CharacterLengths) {
  struct Case {
    AnsiString text;
    size_t at, length;
  } cases[] = {
      {kMixed, 0, 1}, {kMixed, 1, 2}, {kMixed, 3, 4}, {kMixed, 7, 1}, {kMixed, 8, 4}, {kMixed, 12, 2},
      {"\x80", 0, 1},                  // CP936's euro sign is one byte
      {"\xFF\x30", 0, 1},              // 0xFF starts no character
      {"\xD6", 0, 1},                  // a lead byte at the end stands alone
      {"\x81\x30", 0, 2},              // a four-byte start cut off after two bytes
      {"\x81\x30\x81", 0, 2},          // ... or after three
      {"\x81\x30\x41\x30", 0, 2},      // the third byte is no lead byte
      {"\x81\x30\x81\x41", 0, 2},      // the fourth byte is no digit
      {"\xFE\x39\xFE\x39", 0, 4},      // the highest four-byte form
      {"ab", 5, 1},                    // past the end
  };
  for (const Case& c : cases) EXPECT_EQ(CharLength(c.text, c.at), c.length) << c.at << " of " << c.text.size();
  // Cuts at a character boundary: the longest prefix within the limit.
  const size_t fit[] = {0, 1, 1, 3, 3, 3, 3, 7, 8, 8, 8, 8, 12, 12, 14, 14};
  for (size_t limit = 0; limit < std::size(fit); ++limit)
    EXPECT_EQ(CharBoundaryLength(kMixed, limit), fit[limit]) << limit;
}

TEST(AnsiString, CopyAndCaseKeepWholeCharacters) {
  struct Case {
    long long index, count;
    AnsiString expected;
  } cases[] = {
      {1, 1, "a"},
      {1, 2, "a"},                                  // 中 would be cut
      {1, 3, "a\xD6\xD0"},
      {1, 5, "a\xD6\xD0"},                          // the emoji would be cut
      {1, 7, "a\xD6\xD0\x94\x39\xFC\x36"},
      {4, 4, "\x94\x39\xFC\x36"},
      {4, 6, "\x94\x39\xFC\x36" "b"},
      {9, 100, "\x81\x30\x8A\x30\xCE\xC4"},
      {9, 5, "\x81\x30\x8A\x30"},
  };
  for (const Case& c : cases) EXPECT_EQ(Copy(kMixed, c.index, c.count), c.expected) << c.index << "," << c.count;
  // The digits of four-byte forms and letter-like trail bytes never change;
  // only the single-byte letters do.
  const AnsiString letters = "x\x94\x39\xFC\x36y\x81\x61z\x81\x30\x81\x39";
  EXPECT_EQ(UpperCase(letters), "X\x94\x39\xFC\x36Y\x81\x61Z\x81\x30\x81\x39");
  EXPECT_EQ(LowerCase("A\x81\x41" "B"), "a\x81\x41" "b");
  EXPECT_TRUE(SameText(letters, UpperCase(letters)));
  EXPECT_FALSE(SameText("\x81\x61", "\x81\x41"));  // two different characters
  EXPECT_EQ(UpperCase(kMixed), "A\xD6\xD0\x94\x39\xFC\x36" "B\x81\x30\x8A\x30\xCE\xC4");
}

TEST(AnsiString, TextsThatAreSameTextHashAlikeAndFindEachOther) {
  const AnsiString letters = "x\x94\x39\xFC\x36y\x81\x61z\x81\x30\x81\x39";
  EXPECT_EQ(TextHash(letters), TextHash(UpperCase(letters)));
  EXPECT_EQ(TextHash("Memo1"), TextHash("mEMO1"));
  // The trail bytes of one character are no letters: these differ.
  EXPECT_NE(TextHash("\x81\x61"), TextHash("\x81\x41"));
  std::unordered_map<AnsiString, int, SameTextHash, SameTextEqual> names;
  names.emplace("Designer", 1);
  names.emplace("\xD6\xD0" "a", 2);
  EXPECT_EQ(names.count(std::string_view("DESIGNER")), 1u);
  EXPECT_EQ(names.find(std::string_view("\xD6\xD0" "A"))->second, 2);
  EXPECT_FALSE(names.emplace("designer", 3).second);
  EXPECT_EQ(names.count(std::string_view("Designer ")), 0u);
}

TEST(AnsiString, Numbers) {
  EXPECT_EQ(StrToInt(" 42"), 42);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  for (const char* bad : {"", "12a", "2147483648", "--1", "1.5"}) EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(-3), "-3");
  EXPECT_EQ(FloatToStr(1e20), "1E+20");
  EXPECT_DOUBLE_EQ(StrToFloat(" 2.25 "), 2.25);
  EXPECT_THROW(StrToFloat("2,25"), EConvertError);
  EXPECT_EQ(IntToHex(255, 4), "00FF");
}

// FloatToStr's digits are printf's %.15g (then the exponent spelled E+NN):
// edge values and a sweep of bit patterns, subnormals and amounts included.
TEST(AnsiString, FloatToStrDigitsArePrintfs) {
  auto printfDigits = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::string(buf);
  };
  std::vector<double> values{0.0,    -0.0,   1.25,   999.999999999999, 0.1 + 0.2, 123456789012345.0,
                             1e15,   1e-5,   1e-4,   5e-324,           1.7976931348623157e308, -2.5e-310,
                             0.5e-4, 9.5e14, 1e100, 4.35,             2.675};
  uint64_t bits = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    bits ^= bits << 13;
    bits ^= bits >> 7;
    bits ^= bits << 17;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(static_cast<double>(bits % 100000) * 1.25 / static_cast<double>(1 + bits % 977));
    // Amounts: whole numbers of tenths to millionths, over every magnitude
    // up to 15 digits, of both signs; the short way and the general way meet
    // at four decimals, at 1e-4 and at 1e15.
    const int decimals = static_cast<int>(bits % 7);
    const double whole = static_cast<double>(bits % 1000000000000000ull >> (bits % 50));
    values.push_back((bits & 1 ? -whole : whole) / std::pow(10.0, decimals));
  }
  for (double v : {999999999999999.0, 99999999999999.9, 99999999999.9999, 0.0001, -0.0001, 0.00015, 0.0009999,
                   1e15 - 0.5, 0.30000000000000004, 1.0000000000000002, 4503599627370495.5, 2.5, 1e14})
    values.push_back(v);
  for (double v : values) {
    std::string expect = printfDigits(v);
    const size_t e = expect.find('e');
    if (e != std::string::npos) {
      const int ex = std::atoi(expect.c_str() + e + 1);
      expect = expect.substr(0, e) + (ex < 0 ? "E-" : "E+") + (std::abs(ex) < 10 ? "0" : "") + std::to_string(std::abs(ex));
    }
    ASSERT_EQ(FloatToStr(v), expect) << expect;
  }
}

TEST(Cp936, RoundTripsChineseAndLatin) {
  const std::string utf8 = "计算时发生错误 abc";
  std::string cp = Utf8ToCp936(utf8);
  EXPECT_EQ(cp.substr(0, 2), "\xBC\xC6");  // 计
  EXPECT_EQ(cp.size(), 7 * 2 + 4u);
  EXPECT_EQ(Cp936ToUtf8(cp), utf8);
  EXPECT_EQ(Cp936ToUtf16(cp).size(), 11u);
  EXPECT_EQ(Utf16ToCp936(Cp936ToUtf16(cp)), cp);
  // A Chinese character anywhere in a Latin text (within or after its
  // first eight-byte groups) is converted, not taken for ASCII.
  for (size_t at = 0; at <= 19; ++at) {
    std::string text(19, 'a');
    text.insert(at, "\xE8\xAE\xA1");  // 计
    EXPECT_EQ(Cp936ToUtf8(Utf8ToCp936(text)), text) << at;
    EXPECT_EQ(Utf8ToCp936(text).size(), 21u) << at;
  }
}

TEST(Cp936, StrictFormsFailClearly) {
  EXPECT_THROW(Cp936ToUtf8("ab\xFF"), EEncodingError);       // not a CP936 byte
  EXPECT_THROW(Cp936ToUtf8("ab\xD6"), EEncodingError);       // lead byte without trail
  EXPECT_THROW(Cp936ToUtf8("\x81\x30\x81"), EEncodingError);  // a cut four-byte form
  EXPECT_THROW(Utf8ToCp936("\xC3"), EEncodingError);         // truncated UTF-8
  EXPECT_THROW(Utf16ToCp936(u"a\xD83D"), EEncodingError);    // a lone surrogate
}

TEST(Cp936, EveryCharacterHasAForm) {
  // Characters CP936 lacks become GB18030's four-byte forms, in both
  // directions and through both Unicode forms.
  struct Case {
    const char* utf8;
    AnsiString system;
  } cases[] = {
      {"S\xC3\xA3o Paulo", "S\x81\x30\x8A\x30o Paulo"},
      {"\xC3\x98rsted", "\x81\x30\x89\x31rsted"},
      {"\xC4\x90\xE1\xBA\xB7ng", "\x81\x30\x8D\x33\x81\x36\x82\x37ng"},
      {"\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
      {"\xE4\xB8\xAD", "\xD6\xD0"},        // 中 keeps its CP936 bytes
      {"\xE2\x82\xAC", "\x80"},            // the euro sign keeps CP936's single byte
      {"1\xE2\x82\xAC\xE2\x82\xAC" "2", "1\x80\x80" "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp936(c.utf8), c.system) << c.utf8;
    EXPECT_EQ(Cp936ToUtf8(c.system), c.utf8) << c.utf8;
    EXPECT_EQ(Utf16ToCp936(Cp936ToUtf16(c.system)), c.system) << c.utf8;
    EXPECT_EQ(Utf8ToCp936Lossy(c.utf8), c.system) << c.utf8;
  }
  EXPECT_EQ(Cp936ToUtf16("\x94\x39\xFC\x36"), u"\U0001F600");
  EXPECT_EQ(Cp936ToUtf8("\xA2\xE3"), "\xE2\x82\xAC");  // GB18030's own euro form reads too
  // A UTF-16 text whose euro sign sits at an odd byte offset of another unit
  // is cut at whole units only: U+AC20 U+0020 holds the bytes 20 AC 20 00.
  EXPECT_EQ(Cp936ToUtf16(Utf16ToCp936(u"\uAC20 ")), u"\uAC20 ");
}

TEST(Cp936, LossyFormsChangeOnlyWhatIsNoText) {
  EXPECT_EQ(Utf8ToCp936Lossy("a\xF0\x9F\x98\x80" "b"), "a\x94\x39\xFC\x36" "b");
  EXPECT_EQ(Utf8ToCp936Lossy("a\xFF" "b"), "a?b");               // not UTF-8
  EXPECT_EQ(Utf16ToCp936Lossy(u"x\U0001F600y"), "x\x94\x39\xFC\x36y");
  EXPECT_EQ(Utf16ToCp936Lossy(u"x\xDE00y"), "x?y");              // a lone surrogate
  // A character without a system form is one '?' in either form, however
  // many bytes it takes.
  EXPECT_EQ(Utf8ToCp936Lossy("x\xEE\x9E\x8Dy"), "x?y");
  EXPECT_EQ(Utf16ToCp936Lossy(u"x\uE78Dy"), "x?y");
  EXPECT_EQ(Utf8ToCp936Lossy("x\xEE\x9Ey"), "x??y");           // cut short: two stray bytes
  EXPECT_EQ(Cp936ToUtf8Lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Cp936ToUtf16Lossy("\x80\xFF\xD6\xD0"), u"\u20AC\uFFFD\u4E2D");
}

TEST(TextHelpers, HexText) {
  EXPECT_EQ(StrToHex(std::string("\x01\xAB\xFF", 3)), "01ABFF");
  EXPECT_EQ(HexToStr("01abFF"), std::string("\x01\xAB\xFF", 3));
  EXPECT_EQ(HexToStr("414"), "A");  // an odd last character is ignored
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(HexToStr(StrToHex(all)), all);
}

TEST(TextHelpers, SmallTextHelpers) {
  EXPECT_EQ(StripQuotes("\"\""), "\"\"");
  EXPECT_EQ(StripQuotes("\"a\""), "a");
  EXPECT_EQ(StripQuotes("\"a"), "\"a");
  TStringList l;
  SplitSemicolonText("a;;b;", l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"a", "", "b"}));
  SplitSemicolonText("", l);
  EXPECT_EQ(l.Count(), 0);
  SplitSemicolonText(";", l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{""}));
  size_t pos = 3;
  EXPECT_EQ(NextSemicolonItem("a;bc;d", pos), "bc");
  EXPECT_EQ(pos, 6u);
  EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(" 1,5 "), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("2.25"), 2.25);
  EXPECT_THROW(StrToFloatAnySeparator("x"), EConvertError);
}

TEST(TextHelpers, PlainNumberText) {
  EXPECT_EQ(FloatToPlainText(1e20), "100000000000000000000");
  EXPECT_EQ(FloatToPlainText(0.00015), "0.00015");
  EXPECT_EQ(FloatToPlainText(123.456), "123.456");
  EXPECT_EQ(FloatToPlainText(-2.5), "-2.5");
  EXPECT_EQ(FloatToPlainText(0.1 + 0.2), "0.3");  // 15 significant digits
}
