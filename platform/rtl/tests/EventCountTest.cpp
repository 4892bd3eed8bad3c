// Waiting on state under a mutex (TEventCount): no wake is lost when the
// state changes between a waiter's test and its sleep, with one waiter
// handed a token back and forth and with a bounded queue between one
// producer and several takers (the shape of the page hand-over), where a
// notify of one must wake one that sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/TEventCount.h"

using namespace vr;

namespace {

// A run that should end well within this; a lost wake stops it for good.
constexpr auto kBound = std::chrono::seconds(120);

TEST(EventCount, TokenPassedBackAndForthIsNeverLost) {
  constexpr int kRounds = 20000;
  std::mutex lock;
  TEventCount changed;
  int turn = 0;  // under lock: even, the first thread's; odd, the second's
  bool giveUp = false;
  auto play = [&](int parity) {
    for (;;) {
      std::unique_lock<std::mutex> held(lock);
      changed.Wait(held, [&] { return giveUp || turn >= kRounds || turn % 2 == parity; });
      if (giveUp || turn >= kRounds) return;
      ++turn;
      held.unlock();
      changed.NotifyOne();  // after the mutex is let go, as the hand-over does
    }
  };
  auto done = std::async(std::launch::async, [&] {
    std::thread second(play, 1);
    play(0);
    second.join();
  });
  const bool ended = done.wait_for(kBound) == std::future_status::ready;
  int reached = 0;
  {
    std::lock_guard<std::mutex> held(lock);
    reached = turn;
    giveUp = true;
  }
  changed.NotifyAll();  // frees threads stuck on a lost wake
  done.wait();
  EXPECT_TRUE(ended) << "a wake was lost: the token stopped at round " << reached << " of " << kRounds
                     << " within " << kBound.count() << " s";
  EXPECT_EQ(reached, kRounds);
}

TEST(EventCount, BoundedQueueBetweenOneProducerAndSeveralTakers) {
  constexpr int kItems = 20000, kTakers = 3;
  constexpr size_t kRoom = 4;
  std::mutex lock;
  TEventCount forTakers, forProducer;
  std::deque<int> queue;  // under lock, as the rest
  bool ended = false, giveUp = false;
  std::vector<int> seen(kItems, 0);
  int taken = 0;
  auto take = [&] {
    for (;;) {
      int item = 0;
      {
        std::unique_lock<std::mutex> held(lock);
        forTakers.Wait(held, [&] { return giveUp || !queue.empty() || ended; });
        if (giveUp || queue.empty()) return;
        item = queue.front();
        queue.pop_front();
        ++seen[static_cast<size_t>(item)];
        ++taken;
      }
      forProducer.NotifyOne();
    }
  };
  auto done = std::async(std::launch::async, [&] {
    std::vector<std::thread> takers;
    for (int k = 0; k < kTakers; ++k) takers.emplace_back(take);
    for (int i = 0; i < kItems; ++i) {
      {
        std::unique_lock<std::mutex> held(lock);
        forProducer.Wait(held, [&] { return giveUp || queue.size() < kRoom; });
        if (giveUp) break;
        queue.push_back(i);
      }
      forTakers.NotifyOne();  // one taker for one item
    }
    {
      std::lock_guard<std::mutex> held(lock);
      ended = true;
    }
    forTakers.NotifyAll();
    for (std::thread& t : takers) t.join();
  });
  const bool finished = done.wait_for(kBound) == std::future_status::ready;
  int reached = 0;
  {
    std::lock_guard<std::mutex> held(lock);
    reached = taken;
    giveUp = true;
  }
  forTakers.NotifyAll();
  forProducer.NotifyAll();
  done.wait();
  ASSERT_TRUE(finished) << "a wake was lost: " << reached << " of " << kItems << " items taken within "
                        << kBound.count() << " s";
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << "item " << i;
}

}  // namespace
