// Variant storage and conversions.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

using namespace vr;

// Checks what a Variant gives for each kind of conversion, and that a copied array keeps its own
// items once either copy is written.
TEST(Variant, ConversionsOfEachKind) {
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_THROW(Variant::Null().AsString(), EVariantError);
  EXPECT_EQ(Variant(12).AsString(), "12");
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // ties to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant("12.5").AsFloat(), 12.5);
  EXPECT_THROW(Variant("abc").AsFloat(), EVariantError);
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_TRUE(Variant("true").AsBoolean());
  // 1e12 is above 2147483647, the largest 32-bit integer, and must raise rather than wrap.
  EXPECT_THROW(Variant(1e12).AsInteger(), EVariantError);
  // Dates count days from 1899-12-30, which puts 2000-01-01 at 36526.
  EXPECT_EQ(Variant::FromDateTime(36526).AsString(), "2000-01-01");
  EXPECT_EQ(Variant("2000-01-01").AsDateTime(), 36526);
}

TEST(Variant, ArraysCopyOnWrite) {
  Variant a = Variant::Array({Variant(1), Variant("x")});
  Variant b = a;
  b.Item(0) = Variant(2);
  EXPECT_EQ(a.Item(0).AsInteger(), 1);
  EXPECT_EQ(b.Item(0).AsInteger(), 2);
  EXPECT_EQ(a.ArrayCount(), 2);
  // Two items take indexes 0 and 1, so 2 is the first one refused.
  EXPECT_THROW(a.Item(2), EVariantError);
  EXPECT_TRUE(a.Identical(Variant::Array({Variant(1), Variant("x")})));
}
