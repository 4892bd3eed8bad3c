// Small free routines of the engine that other parts call: the digit-by-digit
// Chinese numerals of the value formatting, the prefix test and the null test
// of a data field.
#pragma once

#include "engine/Ostra_ConstUnit.h"  // StartsWithText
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

// Whether the data field named by a "dataset.field" path holds Null: true
// when no data set results; a data set without that field raises its
// "field not found" error.
bool IsFieldNull(const AnsiString& path);

}  // namespace vr
