// TRulerLook: how a designer ruler looks — flat or raised, the font of its
// numbers (name, size, bold, italic, colour), the hair line's style, the
// colours of its ticks, its background and its scale strip, and the scale's
// direction. The designer window keeps one per ruler; the settings store the
// top ruler's, and the ruler settings dialog edits a copy on its samples.
#pragma once

#include "platform/graphics/Graphics.h"

namespace vr {

// Hair-line styles and scale directions of a ruler.
inline constexpr int kHairLineLine = 0, kHairLineBlock = 1;
inline constexpr int kScaleNormal = 0, kScaleReversed = 1;

struct TRulerLook {
  bool Flat = true;
  AnsiString FontName = "Arial";
  int FontSize = 10;
  bool Bold = false;
  bool Italic = false;
  TColor FontColor = clBlack;
  int HairLineStyle = kHairLineLine;
  TColor TickColor = clBlack;
  TColor Color = clActiveBorder;
  TColor ScaleColor = clWhite;
  int ScaleDir = kScaleNormal;
  bool operator==(const TRulerLook&) const = default;
};

}  // namespace vr
