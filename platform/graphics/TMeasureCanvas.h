// TMeasureCanvas: a canvas of a given device size that draws nothing. The
// engine lays out and measures text on it (through the text metrics
// service, as on every canvas) in every program, with no drawing backend
// installed. Transform, clip and ClipBounds behave as on a raster canvas of
// the same size, so code that skips what cannot be seen skips the same.
#pragma once

#include "platform/graphics/TCanvas.h"

namespace vr {

class TMeasureCanvas : public TCanvas {
 public:
  TMeasureCanvas(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }

  void ExtTextOut(int, int, unsigned, const TRect*, const AnsiString&, const std::vector<int>*) override {}
  void Polyline(const std::vector<TPoint>&) override {}
  void Polygon(const std::vector<TPoint>&) override {}
  void Rectangle(const TRect&) override {}
  void RoundRect(const TRect&, int, int) override {}
  void Ellipse(const TRect&) override {}
  void FillRect(const TRect&) override {}
  void InvertRect(const TRect&) override {}
  void DrawBitmap(const TRect&, const TBitmap&) override {}
  void SetClipRegion(const TRegion* region) override;
  void SetTransform(const TTransform& t) override { transform_ = t; }
  TTransform Transform() const override { return transform_; }
  TRect ClipBounds() const override;

 private:
  // A rectangle in device coordinates.
  struct TBox {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  int width_, height_;
  TTransform transform_;
  bool clipped_ = false;
  TBox clip_;  // bounding box of the clip in device coordinates
};

}  // namespace vr
