// TWorkedAhead: items 0, 1, 2 ... worked on threads of their own and taken
// by one thread in that order, as a writer takes the pages it writes: the
// work of each item stands apart from the others', only the taking is in
// order.
//
// At most `slots` items (four for each thread) are worked on or wait to be
// taken at once, among them the one taken last, which stays valid until
// the next is taken; an item's room (its strings, its lists) is kept for
// the item that takes its slot next. Threads that caught up sleep until
// half the slots are free again (or the taker waits for an item not
// begun), so that an item does not cost a thread's waking each. With no
// threads each item is worked on by the taker as it takes it. What a work
// raised is raised where its item is taken; the threads end when the
// object goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vr {

template <typename T>
class TWorkedAhead {
 public:
  TWorkedAhead(size_t count, int threads, std::function<void(size_t, T&)> work)
      : count_(count), work_(std::move(work)), slots_(threads > 0 ? 4 * static_cast<size_t>(threads) : 1) {
    for (int k = 0; k < threads; ++k) threads_.emplace_back([this] { Run(); });
  }
  ~TWorkedAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  TWorkedAhead(const TWorkedAhead&) = delete;
  TWorkedAhead& operator=(const TWorkedAhead&) = delete;

  // Item i worked on, i one past the item taken before (0 first).
  T& Take(size_t i) {
    TSlot& slot = slots_[i % slots_.size()];
    if (threads_.empty()) {
      work_(i, slot.Item);
      return slot.Item;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The item taken before is done with: its slot takes the next item.
    taken_ = i;
    if (next_ <= i || taken_ + slots_.size() - next_ >= (slots_.size() + 1) / 2) wake_.notify_all();
    if (slot.Done != i + 1) {
      awaited_ = i;
      done_.wait(lock, [&] { return slot.Done == i + 1; });
      awaited_ = SIZE_MAX;
    }
    if (slot.Error) std::rethrow_exception(std::exchange(slot.Error, nullptr));
    return slot.Item;
  }

 private:
  struct TSlot {
    T Item;
    size_t Done = 0;  // the item it holds, plus one, once worked on
    std::exception_ptr Error;
  };
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (next_ < count_ && next_ < taken_ + slots_.size()); });
      if (stop_) return;
      const size_t i = next_++;
      TSlot& slot = slots_[i % slots_.size()];
      lock.unlock();
      std::exception_ptr error;
      try {
        work_(i, slot.Item);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      slot.Error = error;
      slot.Done = i + 1;
      if (awaited_ == i) done_.notify_one();
    }
  }

  const size_t count_;
  const std::function<void(size_t, T&)> work_;
  std::vector<TSlot> slots_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  size_t taken_ = 0, next_ = 0;  // the item taken last; the next to work on
  size_t awaited_ = SIZE_MAX;    // the item the taker waits for, if it waits
  bool stop_ = false;
  std::vector<std::thread> threads_;  // last: they start once the rest is made
};

}  // namespace vr
