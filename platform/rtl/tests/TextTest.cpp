// CP936 text routines and the converter.
#include <gtest/gtest.h>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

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
  // 0xC1 0x61 ("量"-like pair whose trail byte is 'a'): the trail byte is
  // still folded by a byte-wise fold; what matters is lead bytes never change.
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

TEST(Cp936, RoundTripsChineseAndLatin) {
  const std::string utf8 = "计算时发生错误 abc";
  std::string cp = Utf8ToCp936(utf8);
  EXPECT_EQ(cp.substr(0, 2), "\xBC\xC6");  // 计
  EXPECT_EQ(cp.size(), 7 * 2 + 4u);
  EXPECT_EQ(Cp936ToUtf8(cp), utf8);
  EXPECT_EQ(Cp936ToUtf16(cp).size(), 11u);
  EXPECT_EQ(Utf16ToCp936(Cp936ToUtf16(cp)), cp);
}

TEST(Cp936, StrictFormsFailClearly) {
  EXPECT_THROW(Cp936ToUtf8("ab\xFF"), EEncodingError);       // not a CP936 byte
  EXPECT_THROW(Cp936ToUtf8("ab\xD6"), EEncodingError);       // lead byte without trail
  EXPECT_THROW(Utf8ToCp936("\xC3"), EEncodingError);         // truncated UTF-8
  EXPECT_THROW(Utf8ToCp936("\xF0\x9F\x98\x80"), EEncodingError);  // an emoji has no CP936 form
}

TEST(Cp936, LossyFormsReplaceWithQuestionMark) {
  EXPECT_EQ(Utf8ToCp936Lossy("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(Utf8ToCp936Lossy("中"), "\xD6\xD0");
  EXPECT_EQ(Utf16ToCp936Lossy(u"x\U0001F600y"), "x??y");  // one '?' per UTF-16 unit
}
