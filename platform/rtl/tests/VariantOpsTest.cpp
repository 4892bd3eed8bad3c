// Arithmetic and comparison of Variant values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariantOps.h"

using namespace vr;

// The kinds of both operands choose the operation: two texts join, while text beside a number is
// added as a number, so "2" + 3 gives the floating 5.0. An empty Variant yields to the other
// operand, but Null makes the result Null. A date plus a number stays a date, and two dates
// subtract to a plain count of days.
TEST(VariantOps, ArithmeticKeepsKinds) {
  struct Case {
    Variant result;
    Variant expected;
  } cases[] = {
      {Variant(2) + Variant(3), Variant(5)},
      {Variant("ab") + Variant("cd"), Variant("abcd")},
      {Variant() + Variant("x"), Variant("x")},
      {Variant("2") + Variant(3), Variant(5.0)},
      {Variant() + Variant(1), Variant(1)},
      {Variant(true) + Variant(1), Variant(0)},  // true counts as -1
      {Variant(7) / Variant(2), Variant(3.5)},
      {Variant(LLONG_MAX) + Variant(1), Variant(9223372036854775808.0)},  // overflow goes to floating point
      {-Variant(LLONG_MIN), Variant(9223372036854775808.0)},
      {Variant::FromDateTime(36526) + Variant(1), Variant::FromDateTime(36527)},
      {Variant::FromDateTime(36527) - Variant::FromDateTime(36526), Variant(1.0)},
      {Variant(7) % Variant(3), Variant(7LL % 3)},
      {Variant(-7) % Variant(3), Variant(-1LL)},  // remainder keeps the sign of the dividend
      {Variant(5) | Variant(2), Variant(7LL)},
      {Variant(true) | Variant(false), Variant(true)},
      {Variant::Null() + Variant(1), Variant::Null()},
  };
  // The operators already ran while the array was built, so an exception from one entry ends the
  // test before this loop compares anything.
  for (const Case& c : cases)
    EXPECT_TRUE(c.result.Identical(c.expected)) << c.result.DebugText() << " vs " << c.expected.DebugText();
}

// LLONG_MIN % -1 needs its own check because the quotient, 2^63, doesn't fit and the C++ operator
// is undefined there. VarRound refuses 3e9 because it lies beyond the 32-bit limit of 2147483647.
TEST(VariantOps, FaultsRaiseInsteadOfCrashing) {
  EXPECT_THROW(Variant(1) % Variant(0), ECalcError);
  EXPECT_THROW(Variant(LLONG_MIN) % Variant(-1), ECalcError);
  EXPECT_THROW(Variant(1e300) % Variant(7), ECalcError);
  EXPECT_THROW(Variant(1) / Variant(0), ECalcError);
  EXPECT_THROW(VarRound(Variant(3e9)), ECalcError);
  EXPECT_THROW(VarRound(Variant(std::nan(""))), ECalcError);
  EXPECT_THROW(Variant("abc") * Variant(2), EVariantError);
  EXPECT_THROW(Variant::Array({}) + Variant(1), EVariantError);
}

// Empty compares as the other side's zero value, so it equals 0, "" and false and is greater than
// -1. Equality therefore doesn't chain: Null equals Empty and Empty equals 0, yet Null is less
// than 0. Day 36526 is 2000-01-01, one day before the date in the text. NaN gives Unordered, a
// fourth outcome callers must expect.
TEST(VariantOps, Comparison) {
  struct Case {
    Variant a, b;
    TVarCompare expected;
  } cases[] = {
      {Variant("B"), Variant("a"), TVarCompare::Less},       // byte by byte: 'B' < 'a'
      {Variant("\xb0\xa1"), Variant("z"), TVarCompare::Greater},  // unsigned bytes
      {Variant("10"), Variant(9), TVarCompare::Greater},     // text and number as numbers
      {Variant("10"), Variant("9"), TVarCompare::Less},      // two texts as texts
      {Variant(), Variant(0), TVarCompare::Equal},
      {Variant(), Variant(""), TVarCompare::Equal},
      {Variant(), Variant(false), TVarCompare::Equal},
      {Variant(), Variant(-1), TVarCompare::Greater},
      {Variant(1), Variant(1.0), TVarCompare::Equal},
      {Variant(false), Variant(true), TVarCompare::Less},
      {Variant("true"), Variant(true), TVarCompare::Equal},
      {Variant::Null(), Variant::Null(), TVarCompare::Equal},
      {Variant::Null(), Variant(), TVarCompare::Equal},
      {Variant::Null(), Variant(0), TVarCompare::Less},
      {Variant::FromDateTime(36526), Variant("2000-01-02"), TVarCompare::Less},
      {Variant(std::nan("")), Variant(1), TVarCompare::Unordered},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VarCompare(c.a, c.b), c.expected) << c.a.DebugText() << " vs " << c.b.DebugText();
  // Text that can't be read as a number raises here instead of giving Unordered.
  EXPECT_THROW(VarCompare(Variant("abc"), Variant(1)), EVariantError);
}

// VarIntPart cuts toward zero, but a value within a tiny distance of a whole number counts as that
// number: 2.99999999999 gives 3, and 3.00000000001 has no fraction. VarRound sends halves to the
// even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST(VariantOps, EvaluatorUnaryOperators) {
  struct Case {
    Variant result;
    Variant expected;
  } cases[] = {
      {VarIntPart(Variant(-2.7)), Variant(-2.0)},
      {VarIntPart(Variant(2.99999999999)), Variant(3.0)},
      {VarIntPart(Variant(-0.5)), Variant(0.0)},
      {VarFracPart(Variant(-2.5)), Variant(-0.5)},
      {VarFracPart(Variant(3.00000000001)), Variant(0.0)},
      {VarRound(Variant(2.5)), Variant(2)},
      {VarRound(Variant(3.5)), Variant(4)},
      {VarRound(Variant(-2.5)), Variant(-2)},
      {VarStr(Variant(0)), Variant("")},
      {VarStr(Variant("")), Variant("")},
      {VarStr(Variant(false)), Variant("")},
      {VarStr(Variant::Null()), Variant("")},
      {VarStr(Variant(12)), Variant("12")},
      {VarNot(Variant(0)), Variant(1)},
      {VarNot(Variant(5)), Variant(0)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(c.result.Identical(c.expected)) << c.result.DebugText() << " vs " << c.expected.DebugText();
}
