// Routines of the added function library.
#include <gtest/gtest.h>

#include "engine/vrFuncRoutines.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

// Positions count from 1, and 0 means not found. Leading, trailing and repeated delimiters produce
// no empty words, so the second word of this text starts at 7.
TEST(FuncRoutines, Words) {
  const AnsiString s = ",,ab,,cd,";
  EXPECT_EQ(WordCount(s, ","), 2);
  EXPECT_EQ(WordPosition(2, s, ","), 7);
  EXPECT_EQ(WordPosition(3, s, ","), 0);
  EXPECT_EQ(ExtractWord(1, s, ","), "ab");
  EXPECT_EQ(ExtractWord(3, s, ","), "");
  // The delimiter argument is a set of characters, each of which separates words by itself.
  EXPECT_EQ(WordCount("a b;c", " ;"), 3);
  EXPECT_TRUE(IsWordPresent("cd", s, ","));
  EXPECT_FALSE(IsWordPresent("CD", s, ","));
  EXPECT_FALSE(IsWordPresent("c", s, ","));
}

TEST(FuncRoutines, Positions) {
  EXPECT_EQ(NPos("aa", "aaa", 2), 2);  // occurrences overlap
  EXPECT_EQ(NPos("aa", "aaa", 3), 0);
  EXPECT_EQ(NPos("a", "aaa", 0), 0);
  // EndPos returns where the last occurrence starts, not where it ends.
  EXPECT_EQ(EndPos("abcab", "ab"), 4);
  EXPECT_EQ(EndPos("a", "ab"), 0);
  EXPECT_EQ(CompareStrPos("abc", "abc"), 0);
  // The result is the first position that differs; when one text is a prefix of the other, that is
  // one past the shorter text.
  EXPECT_EQ(CompareStrPos("abc", "abcd"), 4);
  EXPECT_EQ(CompareStrPos("abc", "axc"), 2);
}

TEST(FuncRoutines, Editing) {
  EXPECT_EQ(ReplaceStr("aaa", "a", "aa"), "aaaaaa");  // inserted text is not rescanned
  EXPECT_EQ(ReplaceStr("abc", "", "x"), "abc");
  EXPECT_EQ(Replicate("ab", 3), "ababab");
  EXPECT_EQ(Replicate("ab", 0), "");
  // The text is trimmed before it is padded, so " 7 " counts as one character and gets two zeros.
  EXPECT_EQ(PadLeft(" 7 ", 3, "0"), "007");
  EXPECT_EQ(PadRight("ab", 4, "*"), "ab**");
  EXPECT_EQ(PadLeft("abcd", 2, "*"), "abcd");
  EXPECT_EQ(PadCenter("ab", 6, "*"), "**ab**");
  // With an odd number of fill characters the extra one goes to the right: three stars split into
  // one and two.
  EXPECT_EQ(PadCenter("ab", 5, "*"), "*ab**");
  EXPECT_EQ(LeftCopy("abc", 10), "abc");
  // Asking for more than the length gives an empty text here, while LeftCopy returns the whole
  // text.
  EXPECT_EQ(RightCopy("abc", 10), "");
  EXPECT_EQ(RightCopy("abc", 2), "bc");
  EXPECT_EQ(DeleteStr("abcdef", 2, 3), "aef");
  EXPECT_EQ(DeleteStr("abc", 9, 1), "abc");
  // Positions outside the text are moved to its nearest end.
  EXPECT_EQ(InsertStr("X", "abc", 0), "Xabc");
  EXPECT_EQ(InsertStr("X", "abc", 99), "abcX");
}

TEST(FuncRoutines, Validation) {
  EXPECT_TRUE(ValidInt("-12"));
  EXPECT_FALSE(ValidInt("1.5"));
  EXPECT_TRUE(ValidFloat("1.5"));
  EXPECT_FALSE(ValidFloat("x"));
  EXPECT_TRUE(ValidDate("2004-02-29"));
  EXPECT_FALSE(ValidDate("2003-02-29"));
  EXPECT_EQ(StrToFloatDef("x", 2.5), 2.5);
  EXPECT_EQ(StrToDateDef("nope", 7), 7);
}

TEST(FuncRoutines, Dates) {
  // The increments are days, months, years. A day the target month lacks becomes that month's last
  // day, so 31 January plus one month is 29 February in 2004 and 28 February in 2003.
  EXPECT_EQ(IncDate(EncodeDate(2004, 1, 31), 0, 1, 0), EncodeDate(2004, 2, 29));
  EXPECT_EQ(IncDate(EncodeDate(2003, 1, 31), 0, 1, 0), EncodeDate(2003, 2, 28));
  EXPECT_EQ(IncDate(EncodeDate(2004, 1, 15), 0, -1, 0), EncodeDate(2003, 12, 15));
  EXPECT_EQ(IncDate(EncodeDate(2004, 3, 15), 0, -14, 0), EncodeDate(2003, 1, 15));
  EXPECT_EQ(IncDate(EncodeDate(2004, 2, 29), 0, 0, 1), EncodeDate(2005, 2, 28));
  // The text holds days;months;years, and the time of day, here half a day, is carried over.
  EXPECT_EQ(IncDateText(EncodeDate(2004, 1, 1) + 0.5, "1;1;1"), EncodeDate(2005, 2, 2) + 0.5);
  EXPECT_THROW(IncDateText(0, "1;x;1"), EConvertError);
  EXPECT_THROW(IncDateText(0, "1;1"), EConvertError);
  // 25 hours carry into one day and 1/24; the sum of fractions is compared with a rounding
  // tolerance.
  EXPECT_DOUBLE_EQ(IncTimeText(EncodeDate(2004, 1, 1), "25;0;0;0"), EncodeDate(2004, 1, 2) + 1.0 / 24);
  EXPECT_EQ(FirstDayOfNextMonth(EncodeDate(2004, 12, 9) + 0.3), EncodeDate(2005, 1, 1));
  EXPECT_EQ(FirstDayOfPrevMonth(EncodeDate(2004, 1, 9)), EncodeDate(2003, 12, 1));
  EXPECT_EQ(LastDayOfPrevMonth(EncodeDate(2004, 3, 9)), EncodeDate(2004, 2, 29));
  EXPECT_EQ(DaysPerMonth(2000, 2), 29);
  EXPECT_EQ(DaysPerMonth(1900, 2), 28);
  // The result reads days;months;years. One month from 31 January is 29 February and one more day
  // is 1 March. Swapping the dates gives the same text, without a sign.
  EXPECT_EQ(DateDiffText(EncodeDate(2004, 1, 31), EncodeDate(2004, 3, 1)), "1;1;0");
  EXPECT_EQ(DateDiffText(EncodeDate(2004, 3, 1), EncodeDate(2004, 1, 31)), "1;1;0");
  EXPECT_EQ(DateDiffText(EncodeDate(2003, 5, 10), EncodeDate(2004, 5, 10)), "0;0;1");
}

TEST(FuncRoutines, SqlTexts) {
  EXPECT_EQ(CreateStr("O'Brien"), "'O''Brien'");
  EXPECT_EQ(CreateStr("   "), "null");
  EXPECT_EQ(CreateNum("1.5"), "1.5");
  EXPECT_EQ(CreateNum(" "), "null");
  // CreateNum returns the text without quotes, so one that is not entirely a number becomes null.
  EXPECT_EQ(CreateNum("1;drop"), "null");
  EXPECT_EQ(CreateDate("2004-01-31", ""), "'2004-01-31'");
  EXPECT_EQ(CreateDate("2004-01-31", "yyyy/mm/dd"), "'2004-01-31'");
  EXPECT_EQ(CreateDate("x", ""), "null");
  EXPECT_EQ(FormatDateTimeText("yyyy'年'mm'月'dd'日' hh:nn:ss", EncodeDate(2004, 1, 2) + EncodeTime(3, 4, 5, 0)),
            "2004年01月02日 03:04:05");
  // Directly after the hour, mm means minutes; elsewhere m is the month.
  EXPECT_EQ(FormatDateTimeText("d.m.yy h:mm", EncodeDate(2004, 1, 2) + EncodeTime(3, 4, 5, 0)), "2.1.04 3:04");
}
