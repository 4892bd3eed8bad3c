/*
 * Spells a number by mapping each character of its plain decimal text to a string-table numeral,
 * cut to two bytes.
 */
#include "engine/ChineseNumerals.h"

#include <cmath>

#include "engine/TOstraLocalize.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

AnsiString NumberToChineseDigits(double value) {
  AnsiString sign = value < 0 ? LoadLocaleStr(kTextMinus).substr(0, 2) : AnsiString();
  AnsiString s = FloatToPlainText(std::fabs(value));
  AnsiString r;
  // Digits 1 to 9 follow the minus text: 5 loads 4325.
  for (char c : s) {
    if (c == '.') r += LoadLocaleStr(kTextPoint).substr(0, 2);
    else if (c == '0') r += LoadLocaleStr(kTextZero).substr(0, 2);
    else r += LoadLocaleStr(kTextMinus + (c - '0')).substr(0, 2);
  }
  return sign + r;
}

}  // namespace vr
