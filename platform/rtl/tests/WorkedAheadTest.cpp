// Items worked on ahead on threads and taken in order (TWorkedAhead): on no
// thread, one and several, each item comes whole and in its order, no more
// are begun than the window holds, an item's error comes where it is taken,
// and the threads end when the taker stops early.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/rtl/TWorkedAhead.h"

using namespace vr;

namespace {

// Items finish out of order: some work longer than others.
void Busy(size_t i) {
  for (size_t k = 0; k < (i * 7) % 5 * 200; ++k) std::this_thread::yield();
}

class WorkedAhead : public ::testing::TestWithParam<int> {};

TEST_P(WorkedAhead, TakesEachItemWholeInOrderWithinItsWindow) {
  const int threads = GetParam();
  constexpr size_t kItems = 300;
  // The window: four slots a thread, or the one item taken.
  const size_t window = threads > 0 ? 4 * static_cast<size_t>(threads) : 1;
  std::atomic<size_t> worked{0}, begun{0}, taken{0}, furthest{0};
  {
    TWorkedAhead<std::vector<size_t>> ahead(kItems, threads, [&](size_t i, std::vector<size_t>& item) {
      begun.fetch_add(1);
      // Items begun past the one taken: the window bounds them.
      const size_t past = i - taken.load();
      size_t seen = furthest.load();
      while (past > seen && !furthest.compare_exchange_weak(seen, past)) {
      }
      item.assign(i % 7 + 1, i);  // its room is reused by later items
      Busy(i);
      worked.fetch_add(1);
    });
    for (size_t i = 0; i < kItems; ++i) {
      taken.store(i);
      const std::vector<size_t>& item = ahead.Take(i);
      // Now and then the taker is the slow one, and the threads run ahead
      // as far as the window lets them while it holds the item (the wait
      // ends early should they begin one more than it holds).
      if (i % 50 == 0)
        for (int k = 0; k < 20000 && begun.load() <= std::min(kItems - 1, i + window); ++k) std::this_thread::yield();
      ASSERT_EQ(item, std::vector<size_t>(i % 7 + 1, i)) << "item " << i << " on " << threads << " threads";
    }
  }
  EXPECT_EQ(worked.load(), kItems);
  EXPECT_EQ(begun.load(), kItems);
  EXPECT_LT(furthest.load(), window) << threads << " threads";
}

TEST_P(WorkedAhead, RaisesAnItemsErrorWhereItIsTakenAndStopsEarly) {
  const int threads = GetParam();
  constexpr size_t kItems = 1000, kFailing = 5;
  std::atomic<size_t> begun{0};
  {
    TWorkedAhead<size_t> ahead(kItems, threads, [&](size_t i, size_t& item) {
      begun.fetch_add(1);
      Busy(i);
      if (i == kFailing) throw std::runtime_error("item 5 failed");
      item = i;
    });
    for (size_t i = 0; i < kFailing; ++i) EXPECT_EQ(ahead.Take(i), i);
    EXPECT_THROW(ahead.Take(kFailing), std::runtime_error);
    // The taker stops here: the threads end with the object, the items
    // past the window never begun.
  }
  EXPECT_LE(begun.load(), kFailing + 1 + (threads > 0 ? 4 * static_cast<size_t>(threads) : 0));
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkedAhead, ::testing::Values(0, 1, 3));

}  // namespace
