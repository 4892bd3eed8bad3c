// TCustomMoneyConvert: the Chinese upper-case money text of an amount given
// as decimal text (1234.56 -> 壹仟贰佰叁拾肆元伍角陆分), as cheques and
// invoices write it. Digits and units come from the string table, so a
// language library can replace them (one character per place, of any length).
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// Text ids of the money words.
inline constexpr int kTextMoneyFractionUnits = 4332;  // "角分厘"
inline constexpr int kTextMoneyDigits = 4333;         // "零壹贰叁肆伍陆柒捌玖拾"
inline constexpr int kTextMoneyPlaceUnits = 4334;     // "元拾佰仟万拾佰仟亿拾佰仟万亿"
inline constexpr int kTextMoneyExact = 4335;          // "整"

class TCustomMoneyConvert {
 public:
  // Stores the value with leading and trailing blanks removed.
  explicit TCustomMoneyConvert(const AnsiString& value);
  const AnsiString& MoneyValue() const { return value_; }
  void SetMoneyValue(const AnsiString& v) { value_ = v; }
  // The money text; never raises: characters that are not digits give "?".
  AnsiString ChineseText();

 private:
  void Split();
  int pointPos_ = 0;   // 1-based character position of the first '.', 0 when none
  int intLength_ = 0;  // characters before the point
  int length_ = 0;     // characters of the value (bytes, for a value of digits)
  AnsiString value_;
};

// The whole characters of a text (one, two or four bytes each), so that no
// character is ever split: the word tables may hold characters of any
// length, and a value may hold any character.
std::vector<AnsiString> WholeChars(const AnsiString& text);

// The money text of a number text, through a converter made for the call.
AnsiString NumberToMoneyText(const AnsiString& numberText);

}  // namespace vr
