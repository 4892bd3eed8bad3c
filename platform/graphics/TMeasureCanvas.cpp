// TMeasureCanvas: the clip kept as a device box, bounds mapped back through
// the current transform.
#include "platform/graphics/TMeasureCanvas.h"

#include <algorithm>

namespace vr {

// Reduces a clip region to one bounding box in device units, worked out under the transform
// current when the clip is set. Asking for the bounds cuts that box to the canvas size and maps it
// back through the transform current by then. A change of transform in between moves the reported
// bounds but not the box.
void TMeasureCanvas::SetClipRegion(const TRegion* region) {
  clipped_ = region != nullptr;
  clip_ = {};
  // An empty region is still a clip: clipped_ stays true over a zero box, unlike a null region,
  // which lifts the clip.
  if (!region || region->Rects.empty()) return;
  bool first = true;
  for (const TRect& r : region->Rects) {
    double x1 = r.Left * transform_.ScaleX + transform_.OffsetX, x2 = r.Right * transform_.ScaleX + transform_.OffsetX;
    double y1 = r.Top * transform_.ScaleY + transform_.OffsetY, y2 = r.Bottom * transform_.ScaleY + transform_.OffsetY;
    TBox b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (first) clip_ = b;
    else clip_ = {std::min(clip_.Left, b.Left), std::min(clip_.Top, b.Top), std::max(clip_.Right, b.Right),
                  std::max(clip_.Bottom, b.Bottom)};
    first = false;
  }
}

TRect TMeasureCanvas::ClipBounds() const {
  const TTransform& t = transform_;
  // A zero scale has no inverse, so the base class answers.
  if (t.ScaleX == 0 || t.ScaleY == 0) return TCanvas::ClipBounds();
  TBox device{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
  if (clipped_) {
    device = {std::max(device.Left, clip_.Left), std::max(device.Top, clip_.Top),
              std::min(device.Right, clip_.Right), std::min(device.Bottom, clip_.Bottom)};
    if (device.Left >= device.Right || device.Top >= device.Bottom) device = {};
  }
  TBox r{0, 0, 0, 0};
  if (device.Right > device.Left || !clipped_) {
    // With ScaleX 2 and OffsetX 10, device 10 to 110 becomes 0 to 50.
    const double x1 = (device.Left - t.OffsetX) / t.ScaleX, x2 = (device.Right - t.OffsetX) / t.ScaleX;
    const double y1 = (device.Top - t.OffsetY) / t.ScaleY, y2 = (device.Bottom - t.OffsetY) / t.ScaleY;
    r = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  // One pixel more on each side, as for antialiased edges on a raster.
  return {BoundCoordinate(r.Left - 1, false), BoundCoordinate(r.Top - 1, false), BoundCoordinate(r.Right + 1, true),
          BoundCoordinate(r.Bottom + 1, true)};
}

}  // namespace vr
