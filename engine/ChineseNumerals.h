// The digit-by-digit Chinese numerals of the value formatting.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

// Text ids of the numerals.
inline constexpr int kTextMinus = 4320;    // "负"; 4321..4329 are the digits 1 to 9
inline constexpr int kTextZero = 4330;     // "零"
inline constexpr int kTextPoint = 4331;    // "点"

// Each digit of the number's decimal text as a Chinese numeral, "点" for the
// point and "负" before a negative number: -120.5 gives 负壹贰零点伍. The
// text is written without exponent and with '.' whatever the locale.
AnsiString NumberToChineseDigits(double value);

}  // namespace vr
