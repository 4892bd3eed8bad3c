// Region arithmetic for the designer's page surface. A region (TRegion) is a
// value: a list of rectangles. The operations here keep the rectangles of
// their results disjoint when those of their inputs are, so an area is
// never counted twice and a clip never overlaps itself.
#pragma once

#include "platform/graphics/Graphics.h"

namespace vr {

// a without b.
TRegion SubtractRegion(const TRegion& a, const TRegion& b);
TRegion SubtractRect(const TRegion& a, const TRect& r);
// The part of a inside b.
TRegion IntersectRegion(const TRegion& a, const TRegion& b);
TRegion IntersectRect(const TRegion& a, const TRect& r);
// a and b together (b's part outside a is added).
TRegion UnionRegion(const TRegion& a, const TRegion& b);
// Whether the two share a pixel.
bool RegionsMeet(const TRegion& a, const TRegion& b);
// Whether the region covers the pixel rectangle r.
bool RegionMeetsRect(const TRegion& a, const TRect& r);

}  // namespace vr
