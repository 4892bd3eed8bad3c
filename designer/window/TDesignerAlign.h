// The arithmetic of the designer's alignment commands and arrow-key walk,
// apart from the window so that it can be checked on plain numbers.
#pragma once

#include <vector>

#include "platform/graphics/Graphics.h"

namespace vr {

// No neighbour lies at this distance or beyond.
inline constexpr int kNoNeighbour = 10000;

// Indexes of `coordinates` in ascending order of value; equal values keep
// their order.
std::vector<int> OrderByCoordinate(const std::vector<int>& coordinates);

// Spreading over sorted coordinates: the first and the last stay; each one
// between goes one step (the span divided by count - 1, truncated) past the
// one before it as already placed, unless it is fixed.
std::vector<int> SpreadPositions(const std::vector<int>& sorted, const std::vector<bool>& fixed);

// The neighbour an arrow key walks to from `s` among `others` (the objects
// neither selected nor bands): the one at the smallest distance below
// kNoNeighbour in the direction (dx, dy) (one of them -1 or +1), the earlier
// one on ties; -1 for none. Objects on the wrong side are reached only past
// every object on the right side, the farthest first (the walk wraps).
int NearestNeighbour(const TRect& s, const std::vector<TRect>& others, int dx, int dy);

}  // namespace vr
