// The sorted integer-keyed tables: order, replacement, bounds, growth.
#include <gtest/gtest.h>

#include "output/THashInt.h"
#include "output/THashStr.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// Each TYPED_TEST below runs once per table class in the list, so both must behave alike apart
// from their value type.
template <typename T>
class SortedTable : public ::testing::Test {};
using Tables = ::testing::Types<THashInt, THashStr>;
TYPED_TEST_SUITE(SortedTable, Tables);

// Turns a number into the table's value type: 7 stays 7 for THashInt and becomes "7" for THashStr.
// The branch must be `if constexpr`, since the deduced return types differ.
template <typename T>
auto V(int n) {
  if constexpr (std::is_same_v<T, THashInt>) return n;
  else return std::to_string(n);
}

TYPED_TEST(SortedTable, EmptyTable) {
  TypeParam t;
  if constexpr (std::is_same_v<TypeParam, THashInt>) EXPECT_EQ(t.GetValue(5), 0);
  else EXPECT_EQ(t.GetValue(5), "");
  EXPECT_EQ(t.IndexOf(5), -1);
  EXPECT_EQ(t.Capacity(), 0);
  // Starts at 99 so that the 0 below proves a failed Find still writes the insertion position.
  int index = 99;
  EXPECT_FALSE(t.Find(5, index));
  EXPECT_EQ(index, 0);
  // Caught by hand because the message is checked as well as the throw.
  try {
    t.Keys(0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds");
  }
}

TYPED_TEST(SortedTable, DescendingAndNegativeKeysComeOutAscending) {
  TypeParam t;
  for (int k : {7, 3, 0, -1, -100, 5}) t.SetValue(k, V<TypeParam>(k * 10));
  std::vector<int> keys;
  for (int i = 0; i < t.Count(); ++i) keys.push_back(t.Keys(i));
  EXPECT_EQ(keys, (std::vector<int>{-100, -1, 0, 3, 5, 7}));
  EXPECT_THROW(t.Keys(-1), Exception);
  EXPECT_THROW(t.Keys(6), Exception);
  int index;
  EXPECT_FALSE(t.Find(4, index));
  // Four keys (-100, -1, 0, 3) lie below 4.
  EXPECT_EQ(index, 4);  // where 4 would go
  // Replacing keeps count and order.
  t.SetValue(3, V<TypeParam>(1));
  EXPECT_EQ(t.Count(), 6);
  EXPECT_EQ(t.GetValue(3), V<TypeParam>(1));
  EXPECT_EQ(t.IndexOf(3), 3);
}

TYPED_TEST(SortedTable, GrowsBy128AndKeepsCapacityAcrossClear) {
  TypeParam t;
  for (int k = 0; k < 128; ++k) t.SetValue(k, V<TypeParam>(k));
  EXPECT_EQ(t.Capacity(), 128);
  // The 129th key no longer fits the first block of 128, so a second is added.
  t.SetValue(1000, V<TypeParam>(1));
  EXPECT_EQ(t.Capacity(), 256);
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.IndexOf(1000), -1);
  // Exactly 256 keys, inserted in descending order, fill the kept capacity without another growth.
  for (int k = 256; k > 0; --k) t.SetValue(k, V<TypeParam>(k));
  EXPECT_EQ(t.Capacity(), 256);
  EXPECT_EQ(t.Keys(255), 256);
  EXPECT_EQ(t.GetValue(200), V<TypeParam>(200));
}

TEST(SortedTable, ReserveRoundsToWholeBlocks) {
  THashInt t;
  t.Reserve(129);
  EXPECT_EQ(t.Capacity(), 256);
  // A smaller request never shrinks the table.
  t.Reserve(10);
  EXPECT_EQ(t.Capacity(), 256);
  for (int k = 300; k > 0; k -= 3) t.SetValue(k, k);  // descending: inserted at the front
  t.SetValue(1000, 1);                                 // ascending: appended
  EXPECT_EQ(t.Keys(0), 3);
  EXPECT_EQ(t.Keys(t.Count() - 1), 1000);
  EXPECT_EQ(t.GetValue(150), 150);
}

TEST(SortedTable, StoredZeroLooksAbsentExceptThroughIndexOf) {
  THashInt t;
  // GetValue answers 0 for a stored zero and for a missing key alike; only IndexOf tells them
  // apart.
  t.SetValue(4, 0);
  EXPECT_EQ(t.GetValue(4), 0);
  EXPECT_EQ(t.GetValue(5), 0);
  EXPECT_EQ(t.IndexOf(4), 0);
  EXPECT_EQ(t.IndexOf(5), -1);
  THashStr s;
  s.SetValue(4, "");
  EXPECT_EQ(s.IndexOf(4), 0);
  EXPECT_EQ(s.GetValue(9), "");
}

}  // namespace
}  // namespace vr
