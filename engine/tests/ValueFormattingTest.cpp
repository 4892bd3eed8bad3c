// Format words and FormatValue.
#include <gtest/gtest.h>

#include "engine/ValueFormatting.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {
// Pins down the text made from numbers, dates, booleans and blank values. Num packs an index,
// decimal places and a separator into one number format word for FormatValue, whose last argument
// carries a custom pattern. FormatFloat and FloatToStrFixed are also called directly, which
// separates a digit error from one in reading the format word. U turns CP936 results into UTF-8,
// so they can be compared with the Chinese literals here.
int32_t Num(int index, int decimals, char sep = '.') { return MakeFormatCode(kFormatCategoryNumber, index, decimals, sep); }
std::string U(const AnsiString& s) { return Cp936ToUtf8(s); }
}  // namespace

// A pattern may have sections for positive, negative and zero values. With "0.0;(0.0);'zero'",
// -2.25 takes the second section, rounds to 2.3 and shows brackets instead of a minus. A negative
// value that rounds to zero loses its sign, as -0.001 does at two places.
TEST(FormatFloat, Patterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"##0.##", 3.14159, "3.14"}, {"##0.##", 3, "3"},          {"##0.##", 0.5, "0.5"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},                 {"#,##0.00", -0.001, "0.00"},
      {"0000", 42, "0042"},        {"#", 0, ""},                {"0.0;(0.0);'zero'", -2.25, "(2.3)"},
      {"0.0;(0.0);'zero'", 0, "zero"},                           {"'$'#,##0", 1500, "$1,500"},
      {"0.00E+00", 12345, "1.23E+04"},                           {"##0.##", -3.5, "-3.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  // The separator argument replaces just the decimal point; the grouping comma stays, so both
  // marks are commas here.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, ','), "1,234,50");
}

TEST(FormatValue, Numbers) {
  EXPECT_EQ(FormatValue(3.14159, Num(kNumberPattern, 2), ""), "3.14");
  EXPECT_EQ(FormatValue(2.5, Num(kNumberFixed, 2), ""), "2.50");
  EXPECT_EQ(FormatValue(2.5, Num(kNumberFixed, 0), ""), "3");  // displayed halves round away from zero
  // The double nearest 1.005 lies slightly below it, so rounding the exact binary value would give
  // 1.00. The expected 1.01 needs rounding on the decimal digits.
  EXPECT_EQ(FormatValue(1.005, Num(kNumberFixed, 2), ""), "1.01");
  EXPECT_EQ(FormatValue(-0.004, Num(kNumberFixed, 2), ""), "0.00");
  EXPECT_EQ(FormatValue(1234.5, Num(kNumberFixed, 2, ','), ""), "1234,50");
  EXPECT_EQ(FormatValue(1234567.5, Num(kNumberSeparated, 1), ""), "1,234,567.5");
  EXPECT_EQ(FormatValue(1234567.5, Num(kNumberPatternSep, 2), ""), "1,234,567.5");
  // The first '.' of a pattern is the decimal point; the separator is written in its place.
  EXPECT_EQ(FormatValue(1234.5, Num(kFormatIndexCustom, 0, ','), "#,##0.00"), "1,234,50");
  EXPECT_EQ(FormatValue(1234.5, Num(kFormatIndexCustom, 0, ','), "0.00"), "1234,50");
  // Digits are read out one by one: minus, one, two, zero, point, five. The money form below uses
  // place words and currency units instead.
  EXPECT_EQ(U(FormatValue(-120.5, Num(kNumberChineseDigits, 0), "")), "负壹贰零点伍");
  EXPECT_EQ(U(FormatValue(12.5, Num(kNumberMoneyText, 0), "")), "壹拾贰元伍角整");
  EXPECT_EQ(FormatValue(1, Num(7, 0), ""), "");  // no such index
  EXPECT_EQ(FormatValue("12", MakeFormatCode(kFormatCategoryText, 0, 0, 0), ""), "12");
  EXPECT_EQ(FormatValue(1, MakeFormatCode(9, 0, 0, 0), ""), "");
}

// Fixed notation held to fewer significant digits, as the designer's status
// box writes millimetres: one rounding, places past the precision zeros,
// scientific past the precision's integer digits.
TEST(FloatToStrFixed, Precision) {
  struct Case {
    double value;
    int digits, precision;
    const char* text;
  } cases[] = {
      {10, 2, 4, "10.00"},         {1250.2777, 2, 4, "1250.00"}, {123.456, 2, 4, "123.50"},
      {1.23456, 2, 4, "1.23"},     {99.996, 2, 4, "100.00"},     {9999.4, 2, 4, "9999.00"},
      {9999.6, 2, 4, "1E4"},       {12500, 2, 4, "1.25E4"},      {-12345, 2, 4, "-1.235E4"},
      {0.004, 2, 4, "0.00"},       {0.005, 2, 4, "0.01"},        {-0.0001, 2, 4, "0.00"},
      {0.19685, 2, 4, "0.20"},     {0.096, 2, 4, "0.10"},        {-2.5, 0, 4, "-3"},
      {2.5, 0, 15, "3"},           {1.005, 2, 15, "1.01"},       {999999999999999, 2, 15, "999999999999999.00"},
      {1e20, 2, 15, "1E20"},       {0.1 + 0.2, 17, 15, "0.30000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrFixed(c.value, c.digits, '.', c.precision), c.text) << c.value << " " << c.precision;
  EXPECT_EQ(FloatToStrFixed(1250.2777, 2, ',', 4), "1250,00");
  // The chosen separator also applies to the mantissa in scientific form.
  EXPECT_EQ(FloatToStrFixed(12500, 2, ',', 4), "1,25E4");
}

// Blankness is decided before the category matters: null, unassigned and text made of blanks or
// control characters give "" even where a number or date is expected.
TEST(FormatValue, EmptyValuesGiveEmptyTextInEveryCategory) {
  for (int cat = 0; cat <= 4; ++cat)
    for (const Variant& v : {Variant(), Variant::Null(), Variant("   "), Variant(" \t\r\n\x01")})
      EXPECT_EQ(FormatValue(v, MakeFormatCode(cat, 0, 2, '.'), ""), "") << cat << v.DebugText();
  // Text with anything but blanks in it is shown as it is: a double-byte
  // character's bytes are not blanks.
  for (const char* text : {" x ", " \xD6\xD0 ", "\x81\x30\x81\x30", "\t!"})
    EXPECT_EQ(FormatValue(Variant(text), MakeFormatCode(kFormatCategoryText, 0, 0, 0), ""), text) << text;
}

TEST(FormatValue, DatesTimesAndBooleans) {
  TDateTime d = EncodeDate(2004, 1, 2) + EncodeTime(3, 4, 5, 0);
  // Index 4 takes the pattern from the last argument for dates, times and booleans alike. The
  // lower indexes tested here pick built-in forms, whose meaning depends on the category.
  EXPECT_EQ(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryDate, 4, 0, 0), "yyyy-mm-dd"),
            "2004-01-02");
  EXPECT_EQ(U(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryDate, kDateLong, 0, 0), "")),
            "2004年1月2日");
  EXPECT_EQ(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryDate, 1, 0, 0), ""), "2004.01.02");
  EXPECT_EQ(U(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryDate, 2, 0, 0), "")),
            "2004年01月02日");
  EXPECT_EQ(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryTime, 1, 0, 0), ""), "3:04:05");
  EXPECT_EQ(FormatValue(Variant::FromDateTime(d), MakeFormatCode(kFormatCategoryTime, 4, 0, 0), "hh.nn"), "03.04");
  // The false text comes first in the pair, the true text second.
  EXPECT_EQ(FormatValue(true, MakeFormatCode(kFormatCategoryBoolean, 4, 0, 0), "No;Yes"), "Yes");
  EXPECT_EQ(FormatValue(false, MakeFormatCode(kFormatCategoryBoolean, 4, 0, 0), "No;Yes"), "No");
  EXPECT_EQ(U(FormatValue(true, MakeFormatCode(kFormatCategoryBoolean, 1, 0, 0), "")), "是");
  // Indexes past the tables give the empty text.
  for (int cat : {kFormatCategoryDate, kFormatCategoryTime, kFormatCategoryBoolean})
    for (int index : {5, 9, 255})
      EXPECT_EQ(FormatValue(Variant::FromDateTime(d), MakeFormatCode(cat, index, 0, 0), ""), "") << cat << index;
}
