// ThreadPriority: the niceness of the calling thread.
#include "platform/rtl/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vr {

void LowerThisThreadPriority(int steps) {
  if (steps <= 0) return;
  // PRIO_PROCESS with a thread's id sets that thread alone.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, tid);
  if (now == -1 && errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, tid, now + steps);
}

}  // namespace vr
