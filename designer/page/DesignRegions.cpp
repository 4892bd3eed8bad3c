// Region arithmetic over disjoint rectangles.
#include "designer/page/DesignRegions.h"

#include <algorithm>

namespace vr {
namespace {

// Appends the parts of `a` outside `b` (at most four bands around b).
void CutRect(const TRect& a, const TRect& b, std::vector<TRect>& out) {
  const TRect x = IntersectRects(a, b);
  if (x.IsEmpty()) {
    out.push_back(a);
    return;
  }
  // The top and bottom bands take the full width of a; the side bands only the height of the
  // overlap, so corners are not covered twice. Cutting 3,3,6,6 out of 0,0,10,10 gives 0,0,10,3,
  // then 0,6,10,10, then 0,3,3,6 and 6,3,10,6.
  if (a.Top < x.Top) out.push_back({a.Left, a.Top, a.Right, x.Top});
  if (x.Bottom < a.Bottom) out.push_back({a.Left, x.Bottom, a.Right, a.Bottom});
  if (a.Left < x.Left) out.push_back({a.Left, x.Top, x.Left, x.Bottom});
  if (x.Right < a.Right) out.push_back({x.Right, x.Top, a.Right, x.Bottom});
}

}  // namespace

TRegion SubtractRect(const TRegion& a, const TRect& r) {
  TRegion result;
  if (r.IsEmpty()) return a;
  // A hole inside one rectangle turns it into four, three more than before; further pieces just
  // make the vector grow.
  result.Rects.reserve(a.Rects.size() + 3);
  for (const TRect& p : a.Rects) CutRect(p, r, result.Rects);
  return result;
}

TRegion SubtractRegion(const TRegion& a, const TRegion& b) {
  TRegion result = a;
  for (const TRect& r : b.Rects) {
    // Once nothing is left, further cuts cannot change the result.
    if (result.IsEmpty()) break;
    result = SubtractRect(result, r);
  }
  return result;
}

TRegion IntersectRect(const TRegion& a, const TRect& r) {
  TRegion result;
  for (const TRect& p : a.Rects) result.Add(IntersectRects(p, r));
  return result;
}

TRegion IntersectRegion(const TRegion& a, const TRegion& b) {
  TRegion result;
  for (const TRect& p : a.Rects)
    for (const TRect& q : b.Rects) result.Add(IntersectRects(p, q));
  return result;
}

TRegion UnionRegion(const TRegion& a, const TRegion& b) {
  TRegion result = a;
  // Cutting a out of b first is what keeps the appended rectangles disjoint from those of a.
  TRegion extra = SubtractRegion(b, a);
  result.Rects.insert(result.Rects.end(), extra.Rects.begin(), extra.Rects.end());
  return result;
}

// Any overlap is enough; r need not lie wholly inside the region. An empty region meets nothing.
bool RegionMeetsRect(const TRegion& a, const TRect& r) {
  return std::any_of(a.Rects.begin(), a.Rects.end(), [&](const TRect& p) { return !IntersectRects(p, r).IsEmpty(); });
}

bool RegionsMeet(const TRegion& a, const TRegion& b) {
  return std::any_of(b.Rects.begin(), b.Rects.end(), [&](const TRect& q) { return RegionMeetsRect(a, q); });
}

}  // namespace vr
