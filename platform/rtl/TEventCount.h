// TEventCount: what a thread waits on for a condition over state kept under
// a mutex, as with a condition variable, except that a notifying thread
// never waits for the threads it wakes.
//
// A condition variable's notify may block its caller until threads woken
// before have been given a core and left their wait; on a busy machine that
// is a scheduling delay on the notifier, and when the notifier is the one
// thread everything else waits for (the page build handing pages over), the
// delay is the whole run's. Here a notify is one counter step and one wake
// of the threads sleeping on it, never a wait.
//
// The rule is a condition variable's: the state the condition reads is
// changed under the mutex, and Notify is called after it (the mutex held or
// not). A waiter reads the count under the mutex before it lets go of it, so
// a change made after its test steps the count past what it read and its
// sleep ends at once: no wake is lost. A wait may end with the condition
// still false (another waiter took what was notified); Wait tests it again.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vr {

class TEventCount {
 public:
  // Under `lock`, until `ready()`: the mutex is let go while asleep, and
  // held again whenever `ready` is tested and on return.
  template <class Ready>
  void Wait(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
      const uint32_t seen = count_.load(std::memory_order_acquire);
      lock.unlock();
      count_.wait(seen, std::memory_order_acquire);
      lock.lock();
    }
  }
  // Wakes one waiter (at least one, when any is asleep).
  void NotifyOne() {
    count_.fetch_add(1, std::memory_order_acq_rel);
    count_.notify_one();
  }
  void NotifyAll() {
    count_.fetch_add(1, std::memory_order_acq_rel);
    count_.notify_all();
  }

 private:
  std::atomic<uint32_t> count_{0};
};

}  // namespace vr
