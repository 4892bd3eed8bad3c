// TGraphic: a picture that can draw itself stretched into a rectangle of a
// canvas: bitmaps (TBitmap.h) and recorded metafiles (TMetafile.h).
#pragma once

#include "platform/graphics/Graphics.h"

namespace vr {

class TCanvas;

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // Draws the picture into `dest` of `canvas`, stretched to fill it.
  virtual void DrawOn(TCanvas& canvas, const TRect& dest) const = 0;
};

}  // namespace vr
