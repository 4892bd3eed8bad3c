// Arithmetic and comparison of Variant values, and the operators of the
// expression evaluator built on them.
//
// The rules, shared by expressions, scripts and every caller that combines
// two values:
//   - Null in arithmetic gives Null; an array in arithmetic or comparison
//     raises EVariantError.
//   - '+' of two texts joins them (the empty value counts as the empty text
//     beside a text); otherwise texts are converted to numbers (EVariantError
//     when they are not numbers or dates).
//   - The empty value counts as the integer 0 and a Boolean as -1 (true) or 0.
//   - Integer op integer stays integer for '+', '-', '*'; a result that does
//     not fit in 64 bits becomes floating point. '/' always gives floating
//     point. A date-time plus or minus a number stays a date-time; the
//     difference of two date-times is floating point.
//   - MOD and bitwise OR work on 64-bit integers (floating point rounded to
//     nearest, ties to even); a divisor of 0, the minimum integer MOD -1 and
//     values outside the 64-bit range raise ECalcError.
//   - Comparison: two texts byte by byte; a text and a number as numbers; a
//     text and a Boolean as Booleans; the empty value as 0, the empty text or
//     false, whatever the other side is; Null equals Null and the empty value
//     and is less than everything else; two Booleans with false < true.
#pragma once

#include "platform/rtl/Variant.h"

namespace vr {

enum class TVarCompare { Less, Equal, Greater, Unordered /* NaN on one side */ };

Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
Variant VarDiv(const Variant& a, const Variant& b);  // ECalcError on a divisor of 0
Variant VarMod(const Variant& a, const Variant& b);
Variant VarOr(const Variant& a, const Variant& b);   // logical for two Booleans, else bitwise
Variant VarNeg(const Variant& a);

TVarCompare VarCompare(const Variant& a, const Variant& b);
inline bool VarEquals(const Variant& a, const Variant& b) { return VarCompare(a, b) == TVarCompare::Equal; }

// The evaluator's unary operators.
// NOT: the integer 1 when the value equals 0, else 0.
Variant VarNot(const Variant& a);
// INT: floating point; the nearest integer when the value lies within 1e-10
// of it, else the value cut toward zero.
Variant VarIntPart(const Variant& a);
// FRAC: the fraction with its sign, after the same 1e-10 snap.
Variant VarFracPart(const Variant& a);
// ROUND: the nearest 32-bit integer, halves to the even neighbour;
// ECalcError outside the 32-bit range.
Variant VarRound(const Variant& a);
// STR: the value's text; the empty text for any value equal to the empty
// value (0, the empty text, false, Null).
Variant VarStr(const Variant& a);

inline Variant operator+(const Variant& a, const Variant& b) { return VarAdd(a, b); }
inline Variant operator-(const Variant& a, const Variant& b) { return VarSub(a, b); }
inline Variant operator*(const Variant& a, const Variant& b) { return VarMul(a, b); }
inline Variant operator/(const Variant& a, const Variant& b) { return VarDiv(a, b); }
inline Variant operator%(const Variant& a, const Variant& b) { return VarMod(a, b); }
inline Variant operator|(const Variant& a, const Variant& b) { return VarOr(a, b); }
inline Variant operator-(const Variant& a) { return VarNeg(a); }
inline bool operator==(const Variant& a, const Variant& b) { return VarEquals(a, b); }
inline bool operator!=(const Variant& a, const Variant& b) { return !VarEquals(a, b); }
inline bool operator<(const Variant& a, const Variant& b) { return VarCompare(a, b) == TVarCompare::Less; }
inline bool operator>(const Variant& a, const Variant& b) { return VarCompare(a, b) == TVarCompare::Greater; }
inline bool operator<=(const Variant& a, const Variant& b) {
  TVarCompare c = VarCompare(a, b);
  return c == TVarCompare::Less || c == TVarCompare::Equal;
}
inline bool operator>=(const Variant& a, const Variant& b) {
  TVarCompare c = VarCompare(a, b);
  return c == TVarCompare::Greater || c == TVarCompare::Equal;
}

}  // namespace vr
