// Arithmetic and comparison of Variant values (rules in VariantOps.h).
#include "platform/rtl/VariantOps.h"

#include <cmath>
#include <cstdint>

#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// The numeric view of an operand: an integer, a floating-point number or a
// date-time (stored as floating point).
struct Num {
  // Tells which field holds the value: i for Int, d for Float and Date.
  enum Kind { Int, Float, Date } kind;
  long long i = 0;
  double d = 0;
  double AsDouble() const { return kind == Int ? static_cast<double>(i) : d; }
};

[[noreturn]] void InvalidOperation() { throw EVariantError("Invalid variant operation"); }

// Texts become Float even when they hold whole numbers or dates, so "3" + 1 is the floating-point
// 4. Null and arrays raise here; callers that give Null a result of its own test for it first.
Num ToNum(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: return {Num::Int, 0, 0};
    case VarType::Integer: return {Num::Int, v.RawInt(), 0};
    case VarType::Boolean: return {Num::Int, v.RawBool() ? -1 : 0, 0};
    case VarType::Float: return {Num::Float, 0, v.RawFloat()};
    case VarType::DateTime: return {Num::Date, 0, v.RawFloat()};
    case VarType::String: return {Num::Float, 0, v.AsFloat()};
    default: InvalidOperation();
  }
}

bool AnyNull(const Variant& a, const Variant& b) { return a.IsNull() || b.IsNull(); }

Variant FromDouble(double d, bool date) { return date ? Variant::FromDateTime(d) : Variant(d); }

// '+', '-' and '*' with the integer, float and date-time rules.
enum class Arith { Add, Sub, Mul };

// Null is tested before anything is converted, so Null times a text that is no number gives Null
// and does not raise.
Variant Arithmetic(const Variant& a, const Variant& b, Arith op) {
  if (AnyNull(a, b)) return Variant::Null();
  if (a.IsArray() || b.IsArray()) InvalidOperation();
  Num x = ToNum(a), y = ToNum(b);
  if (x.kind == Num::Int && y.kind == Num::Int) {
    long long r;
    // The builtins report a wrapped result. It is then dropped and the sum, difference or product
    // is done again in floating point: the largest integer plus 1 gives 9223372036854775808.0.
    bool overflow = op == Arith::Add   ? __builtin_add_overflow(x.i, y.i, &r)
                    : op == Arith::Sub ? __builtin_sub_overflow(x.i, y.i, &r)
                                       : __builtin_mul_overflow(x.i, y.i, &r);
    if (!overflow) return Variant(r);
  }
  double p = x.AsDouble(), q = y.AsDouble();
  switch (op) {
    case Arith::Add: return FromDouble(p + q, x.kind == Num::Date || y.kind == Num::Date);
    case Arith::Sub:
      // date - number stays a date; date - date is a number of days.
      return FromDouble(p - q, (x.kind == Num::Date) != (y.kind == Num::Date));
    case Arith::Mul: return Variant(p * q);
  }
  return {};
}

// A 64-bit integer operand of MOD and OR.
long long ToInt64(const Variant& v) {
  // Goes through ToNum, not AsInt64, so that a value out of range raises ECalcError, the
  // evaluator's own error.
  Num n = ToNum(v);
  if (n.kind == Num::Int) return n.i;
  double r = std::nearbyint(n.d);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ECalcError("Integer overflow");
  return static_cast<long long>(r);
}

TVarCompare CompareValues(double p, double q) {
  if (p < q) return TVarCompare::Less;
  if (p > q) return TVarCompare::Greater;
  if (p == q) return TVarCompare::Equal;
  // Reached only with a NaN, which fails all three tests; then ==, <= and >= are false and != is
  // true.
  return TVarCompare::Unordered;
}

template <typename T>
TVarCompare CompareOrdered(T p, T q) {
  return p < q ? TVarCompare::Less : p > q ? TVarCompare::Greater : TVarCompare::Equal;
}

// Snaps a value to the nearest integer when it lies within 1e-10 of it.
double Snap(double d) {
  // Absorbs binary rounding noise: (0.1 + 0.7) * 10 is stored just under 8, and without the snap
  // INT would cut it to 7.
  double r = std::nearbyint(d);
  return std::fabs(d - r) < 1e-10 ? r : d;
}

}  // namespace

Variant VarAdd(const Variant& a, const Variant& b) {
  // At least one side must be a text, so two empty values add up to the integer 0. "12" + "3" is
  // "123", but "12" + 3 is 15.
  if ((a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty()) && (a.IsString() || b.IsString()))
    return Variant(a.AsString() + b.AsString());
  return Arithmetic(a, b, Arith::Add);
}

Variant VarSub(const Variant& a, const Variant& b) { return Arithmetic(a, b, Arith::Sub); }
Variant VarMul(const Variant& a, const Variant& b) { return Arithmetic(a, b, Arith::Mul); }

Variant VarDiv(const Variant& a, const Variant& b) {
  if (AnyNull(a, b)) return Variant::Null();
  if (a.IsArray() || b.IsArray()) InvalidOperation();
  double q = ToNum(b).AsDouble();
  // The divisor is checked before the dividend is converted, so this error comes first when both
  // are bad.
  if (q == 0) throw ECalcError("Division by zero");
  return Variant(ToNum(a).AsDouble() / q);
}

Variant VarMod(const Variant& a, const Variant& b) {
  if (AnyNull(a, b)) return Variant::Null();
  if (a.IsArray() || b.IsArray()) InvalidOperation();
  // Both sides are rounded before the test for zero, so a divisor of 0.4 counts as 0. The result
  // takes the sign of the dividend: -7 MOD 3 is -1.
  long long x = ToInt64(a), y = ToInt64(b);
  if (y == 0) throw ECalcError("Division by zero");
  // The quotient would be 2^63, which does not fit, and C++ leaves % undefined then.
  if (y == -1 && x == INT64_MIN) throw ECalcError("Integer overflow");
  return Variant(x % y);
}

Variant VarOr(const Variant& a, const Variant& b) {
  if (AnyNull(a, b)) return Variant::Null();
  if (a.IsArray() || b.IsArray()) InvalidOperation();
  // Only a pair of Booleans stays Boolean. Beside a number, true is -1, so true OR 4 gives -1.
  if (a.Type() == VarType::Boolean && b.Type() == VarType::Boolean) return Variant(a.RawBool() || b.RawBool());
  return Variant(ToInt64(a) | ToInt64(b));
}

Variant VarNeg(const Variant& a) {
  if (a.IsNull()) return Variant::Null();
  if (a.IsArray()) InvalidOperation();
  Num n = ToNum(a);
  if (n.kind == Num::Int) {
    // The minimum integer has no positive counterpart in 64 bits, so it is converted to double
    // before the sign changes.
    if (n.i == INT64_MIN) return Variant(-static_cast<double>(n.i));
    return Variant(-n.i);
  }
  return FromDouble(-n.d, n.kind == Num::Date);
}

// The order of the tests carries the rules: arrays raise even beside Null, then Null, texts and
// Booleans are settled, and only the rest is compared as numbers.
TVarCompare VarCompare(const Variant& a, const Variant& b) {
  VarType ta = a.Type(), tb = b.Type();
  if (ta == VarType::Array || tb == VarType::Array) InvalidOperation();
  if (ta == VarType::Null || tb == VarType::Null) {
    if (ta == tb || ta == VarType::Empty || tb == VarType::Empty) return TVarCompare::Equal;
    return ta == VarType::Null ? TVarCompare::Less : TVarCompare::Greater;
  }
  if (ta == VarType::Empty && tb == VarType::Empty) return TVarCompare::Equal;
  // Texts, and the empty value beside a text.
  if ((ta == VarType::String || ta == VarType::Empty) && (tb == VarType::String || tb == VarType::Empty)) {
    int c = CompareStr(a.IsString() ? std::string_view(a.RawString()) : std::string_view(),
                       b.IsString() ? std::string_view(b.RawString()) : std::string_view());
    return CompareOrdered(c, 0);
  }
  // Booleans, and a Boolean beside a text or the empty value.
  bool boolA = ta == VarType::Boolean, boolB = tb == VarType::Boolean;
  // AsBoolean gives 0 and 1, which puts false before true; the numeric -1 would reverse them. A
  // Boolean beside a number goes on to ToNum, so true equals -1 and not 1.
  if ((boolA && (boolB || tb == VarType::String || tb == VarType::Empty)) ||
      (boolB && (ta == VarType::String || ta == VarType::Empty)))
    return CompareOrdered(static_cast<int>(a.AsBoolean()), static_cast<int>(b.AsBoolean()));
  Num x = ToNum(a), y = ToNum(b);
  // Integers are compared as they are, because neighbours beyond 2^53 can become the same double.
  if (x.kind == Num::Int && y.kind == Num::Int) return CompareOrdered(x.i, y.i);
  return CompareValues(x.AsDouble(), y.AsDouble());
}

// Null is less than 0, not equal to it, so NOT Null is 0, while the empty value and false give 1.
Variant VarNot(const Variant& a) { return Variant(VarEquals(a, Variant(0)) ? 1 : 0); }

Variant VarIntPart(const Variant& a) {
  double d = Snap(a.AsFloat());
  return Variant(std::trunc(d) + 0.0);  // + 0.0 turns -0 into 0
}

// Uses the same snap as VarIntPart so the two parts agree: -2.7 splits into -2 and about -0.7.
// Null raises in AsFloat.
Variant VarFracPart(const Variant& a) {
  double d = Snap(a.AsFloat());
  return Variant(d - std::trunc(d) + 0.0);
}

Variant VarRound(const Variant& a) {
  double r = std::nearbyint(a.AsFloat());
  // Written negated so that NaN is refused before the cast to int.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) throw ECalcError("Value out of range for ROUND");
  return Variant(static_cast<int>(r));
}

Variant VarStr(const Variant& a) {
  // Null equals the empty value, so it leaves here before AsString could raise. The text "0" is
  // compared as a text and stays "0".
  if (VarEquals(a, Variant())) return Variant(AnsiString());
  return Variant(a.AsString());
}

}  // namespace vr
