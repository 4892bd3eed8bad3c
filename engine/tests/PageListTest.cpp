// Page lists of print requests.
#include <gtest/gtest.h>

#include "engine/PageList.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

TEST(PageList, Cases) {
  struct Case {
    const char* text;
    std::vector<int> pages;
  } cases[] = {
      {"1, 3-5", {1, 3, 4, 5}}, {"2-", {2, 3, 4, 5, 6}}, {"5-3", {}}, {"", {}},
      {"6,1", {6, 1}},          {"1,", {1}},              {"4-99", {4, 5, 6}}, {"9", {}},
      {"1-1000000000", {1, 2, 3, 4, 5, 6}},
  };
  // The second argument is the page count. With 6 pages, "2-" runs up to 6, "4-99" stops at 6 and
  // "9" gives an empty list. Pages keep the order typed, so "6,1" yields 6 before 1.
  for (const auto& c : cases) EXPECT_EQ(ParsePageList(c.text, 6), c.pages) << c.text;
  for (const char* bad : {"x", "1-x", "1,2a", "-"}) EXPECT_THROW(ParsePageList(bad, 6), EConvertError) << bad;
  EXPECT_TRUE(PageInList({}, 3));  // an empty list prints every page
  EXPECT_FALSE(PageInList({1, 2}, 3));
}
