// MemoTextClip: the rectangle that a text object's straight lines are
// clipped to, inside the rectangle it draws in (DrawRect): one pixel in from
// its left, two from its right and one from its bottom. The screen, the
// printer and the page pictures show that much of a text; the exports that
// place text (PDF) clip it to the same rectangle.
#pragma once

#include <cstdint>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/IntRange.h"

namespace vr {

inline TRect MemoTextClipRect(const TRect& drawRect) {
  return {ClampToInt(int64_t{drawRect.Left} + 1), drawRect.Top, ClampToInt(int64_t{drawRect.Right} - 2),
          ClampToInt(int64_t{drawRect.Bottom} - 1)};
}

}  // namespace vr
