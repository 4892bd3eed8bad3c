// What the window tests read from a picture of a window: how much of it is
// ink (a page's text and lines), whatever the shades of the paper.
#pragma once

#include <QImage>

namespace vr::testing {

// The pixels of the picture darker than `threshold` (grey level 0..255).
inline int DarkPixels(const QImage& image, int threshold) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < threshold) ++dark;
  return dark;
}

}  // namespace vr::testing
