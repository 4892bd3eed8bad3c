// For the tests of readers that must refuse a FIFO at once: runs a read on
// a thread and waits for it at most a bound; a read that blocks on the FIFO
// is let go after the bound (a writer opens the FIFO and leaves) and the
// wait is reported.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace vr::testing {

template <class F>
bool FinishesWithin(F read, const std::string& fifo, int seconds) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) return true;
  if (!fifo.empty()) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
  return false;
}

}  // namespace vr::testing
