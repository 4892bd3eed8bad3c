// TvrRoundRectView: a text object drawn on a shape of its own: a rectangle
// or rounded rectangle with a drop shadow, or (gradient mode, ShadowWidth
// -99) a rectangle filled with a two-colour gradient in one of six styles.
// Text, font, expressions, stretching, printing and export are the text
// object's. Its record adds 14 bytes after the text object's, in every
// template version.
#pragma once

#include <cstdint>

#include "engine/TvrMemoView.h"

namespace vr {

class TCanvas;

// The ShadowWidth that switches the object to gradient mode.
inline constexpr int32_t kRoundRectGradientMode = -99;
// Gradient styles (RoundSize holds the style in gradient mode).
enum TvrGradientStyle : int32_t {
  gsHorizontal = 0,   // columns, the colour changing from left to right
  gsVertical = 1,     // rows, from top to bottom
  gsElliptic = 2,     // concentric ellipses towards the centre
  gsRectangle = 3,    // concentric rectangles towards the centre
  gsVertCenter = 4,   // rows from the top and bottom edges to the middle
  gsHorizCenter = 5,  // columns from the left and right edges to the middle
};
inline constexpr int kGradientStyleCount = 6;

// Fills (x1, y1, x2, y2) with the gradient from `start` to `end` in a style;
// nothing without a canvas or for a style beyond the last. Only the brush
// fills; the pen, the brush and the clip are put back afterwards.
void DrawGradient(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor start, TColor end, int style);

class TvrRoundRectView : public TvrMemoView {
 public:
  VR_CLASS_NAME(TvrRoundRectView)
  TvrRoundRectView();

  TColor ShadowColor = clGray;   // in gradient mode the colour at the far end
  int32_t ShadowWidth = 6;       // pixels; kRoundRectGradientMode: gradient mode
  bool AllSidesFramed = true;    // set at every drawing from FrameTyp; stored
  bool RoundRect = true;         // rounded corners
  int32_t RoundSize = 10;        // corner size; in gradient mode the style

  bool IsGradient() const { return ShadowWidth == kRoundRectGradientMode; }

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void DrawBackground() override;
  void DrawFrame() override;
  void BeginDraw() override;
  void EndDraw() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void ShowEditor() override;

 private:
  int32_t savedGapX_ = 0, savedGapY_ = 0;  // kept by BeginDraw for EndDraw
};

}  // namespace vr
