// The fuzz targets that read their input as a run of fixed-size values
// share this reader, and the check that stops a target on a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzing {

struct TReader {
  const uint8_t* p;
  size_t n;
  // The next value of the input; false once the input runs out.
  template <class T>
  bool Get(T& v) {
    if (n < sizeof v) return false;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    n -= sizeof v;
    return true;
  }
};

// A promise of the code under test that the input broke: the fuzzer's finding.
inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace fuzzing
