// Chinese money text and digit-by-digit numerals.
#include <gtest/gtest.h>

#include "engine/ChineseNumerals.h"
#include "engine/TCustomMoneyConvert.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

static std::string Money(const char* v) { return Cp936ToUtf8(NumberToMoneyText(v)); }

TEST(MoneyText, AmountsAsAnAccountantWritesThem) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
      {"100", "壹佰元整"},
      {"1001", "壹仟零壹元整"},
      {"1010", "壹仟零壹拾元整"},
      {"100000", "壹拾万元整"},
      {"0", "零元整"},
      {"0.5", "伍角整"},
      {"0.05", "伍分"},
      {"10", "壹拾元整"},
      {"12.5", "壹拾贰元伍角整"},
      {"12.05", "壹拾贰元伍分"},
      {"12.0", "壹拾贰元"},
      {"12.", "壹拾贰元"},
      {"007", "柒元整"},
      {"  12  ", "壹拾贰元整"},
      {"-5", "?伍元整"},
      {"-12.5", "?壹拾贰元伍角整"},
      {"", ""},
      {"10001", "壹万零壹元整"},
      {"10010", "壹万零壹拾元整"},
      {"10100000", "壹仟零壹拾万元整"},
      {"10000001", "壹仟万零壹元整"},
      {"99999999", "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
      // Nine digits and more: 万 and 亿 for each section that holds a digit.
      {"100000001", "壹亿零壹元整"},
      {"110000000", "壹亿壹仟万元整"},
      {"1000000000", "壹拾亿元整"},
      {"1234567890.12", "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元壹角贰分"},
      {"100010000", "壹亿零壹万元整"},
      {"101000000", "壹亿零壹佰万元整"},
      {"1000000000000", "壹万亿元整"},
      {"1000100000000", "壹万零壹亿元整"},
      {"1000000000001", "壹万亿零壹元整"},
      {"-100000001", "?壹亿零壹元整"},  // the sign is not a digit
      // The sign leaves the places and sections of the amount as they are.
      {"-110000000", "?壹亿壹仟万元整"},
      {"-1000000000", "?壹拾亿元整"},
      {"-10000000", "?壹仟万元整"},
      {"-0.5", "?伍角整"},
      {"--5", "??伍元整"},
  };
  for (const auto& c : cases) EXPECT_EQ(Money(c.value), c.text) << c.value;
}

TEST(MoneyText, ConverterKeepsTheValue) {
  TCustomMoneyConvert c(" 12 ");
  EXPECT_EQ(c.MoneyValue(), "12");
  c.SetMoneyValue(" 1");
  EXPECT_EQ(c.MoneyValue(), " 1");
}

TEST(ChineseDigits, DigitByDigit) {
  EXPECT_EQ(Cp936ToUtf8(NumberToChineseDigits(-120.5)), "负壹贰零点伍");
  EXPECT_EQ(Cp936ToUtf8(NumberToChineseDigits(0)), "零");
  EXPECT_EQ(Cp936ToUtf8(NumberToChineseDigits(7)), "柒");
  // From 10^15 on the digits are still written out, never an exponent.
  EXPECT_EQ(Cp936ToUtf8(NumberToChineseDigits(1e15)), "壹零零零零零零零零零零零零零零零");
}

// Whole characters throughout: a value's character outside the digits is one
// "?" and one place, whatever its length in bytes.
TEST(MoneyText, ACharacterOfSeveralBytesInTheValueIsOneUnknownPlace) {
  struct Case {
    const char* value;  // UTF-8
    const char* text;
  } cases[] = {
      {"1２", "壹拾?整"},
      {"1𠀀3", "壹佰?叁元整"},
      {"12.𠀀5", "壹拾贰元?伍角"},
      {"１", "?整"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp936ToUtf8(NumberToMoneyText(Utf8ToCp936(c.value))), c.text) << c.value;
}
