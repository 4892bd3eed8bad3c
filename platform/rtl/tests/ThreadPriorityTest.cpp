// A worker giving way (LowerThisThreadPriority): the calling thread alone
// goes down by the steps asked, never up, and the thread that started it
// keeps its priority.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/rtl/ThreadPriority.h"

using namespace vr;

namespace {

int OwnNiceness() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }

TEST(ThreadPriority, LowersTheCallingThreadAloneByTheStepsAsked) {
  struct Case {
    int Steps, Expected;  // Expected: the niceness gained
  };
  const Case cases[] = {{kWorkerPriorityDrop, kWorkerPriorityDrop}, {1, 1}, {0, 0}, {-3, 0}};
  const int starter = OwnNiceness();
  for (const Case& c : cases) {
    int before = 0, after = 0;
    std::thread worker([&] {
      before = OwnNiceness();
      LowerThisThreadPriority(c.Steps);
      after = OwnNiceness();
    });
    worker.join();
    // At the top of the range (19) a step is refused, which is no error.
    if (before + c.Expected > 19) continue;
    EXPECT_EQ(after - before, c.Expected) << c.Steps << " steps";
    EXPECT_EQ(OwnNiceness(), starter) << "the starting thread changed with " << c.Steps << " steps";
  }
}

}  // namespace
