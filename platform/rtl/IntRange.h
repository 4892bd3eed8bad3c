// IntRange: sums and products of coordinates, sizes and font sizes that come
// from stored records. A damaged or hostile record may hold any 32-bit value;
// the arithmetic on such values is done in 64 bits and the result held to the
// int range, so extreme values draw far off the page instead of wrapping
// around (and overflowing signed ints, which C++ leaves undefined).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vr {

// v held to [INT_MIN, INT_MAX].
inline constexpr int ClampToInt(int64_t v) {
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// The farthest a stored coordinate or size is taken to lie: 2^24 pixels,
// about 170 km at 96 pixels an inch, past any page, and small enough that
// the sums and differences drawing makes of a few such values stay inside
// the int range.
inline constexpr int kMaxStoredExtent = 1 << 24;

// A coordinate or size read from a stored record, held to
// [-kMaxStoredExtent, kMaxStoredExtent].
inline constexpr int HeldExtent(int v) {
  return v < -kMaxStoredExtent ? -kMaxStoredExtent : v > kMaxStoredExtent ? kMaxStoredExtent : v;
}

// v rounded to the nearest int (halves away from zero) and held to the int
// range; NaN gives 0.
inline int RoundToInt(double v) {
  if (!(v == v)) return 0;
  const double r = std::round(v);
  if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

}  // namespace vr
