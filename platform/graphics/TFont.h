// TFont: a font description (face, size, style, colour, character set).
//
// Colours are 32-bit platform values (0x00BBGGRR or a system colour). Size is
// in points; Height is the platform's pixel height (negative: character
// height without internal leading) and follows Size at 96 pixels per inch.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/IntRange.h"

namespace vr {

using TColor = int32_t;

enum TFontStyleBit : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;  // set of TFontStyleBit

inline constexpr int kScreenPixelsPerInch = 96;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t GB2312_CHARSET = 134;

class TFont {
 public:
  AnsiString Name = "Arial";
  int Size = 10;
  TFontStyles Style = 0;
  TColor Color = 0;
  uint8_t Charset = DEFAULT_CHARSET;
  // Turn of the text baseline in tenths of a degree, counter-clockwise
  // (escapement and orientation together); 0 for horizontal text.
  int Orientation = 0;

  // Sizes read from records may be extreme: the height is worked out in 64
  // bits and held to +-INT_MAX, so that its negation is an int as well.
  int Height() const {
    const int64_t h = -(int64_t{Size} * kScreenPixelsPerInch + 36) / 72;
    return ClampToInt(h < -std::numeric_limits<int>::max() ? -std::numeric_limits<int>::max() : h);
  }
  void SetHeight(int h) {
    Size = ClampToInt(-(int64_t{h} * 72 - (h < 0 ? 48 : -48)) / kScreenPixelsPerInch);
  }
  bool operator==(const TFont& o) const {
    return Name == o.Name && Size == o.Size && Style == o.Style && Color == o.Color && Charset == o.Charset &&
           Orientation == o.Orientation;
  }
};

}  // namespace vr
