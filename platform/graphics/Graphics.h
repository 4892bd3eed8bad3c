// Graphics: the value types of drawing: colours, points, rectangles, pens,
// brushes and regions. Light and free of Qt, included by the engine.
//
// Colours are 32-bit platform values: 0x00BBGGRR for plain colours, a system
// colour when the top byte is 0x80 (the low byte is the system colour index),
// and clNone (0x1FFFFFFF) for "transparent / nothing drawn".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/IntRange.h"

namespace vr {

// ---- colours -------------------------------------------------------------
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                        clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                        clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0,
                        clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                        clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;     // 536870911: transparent
inline constexpr TColor clDefault = 0x20000000;  // "the default colour"
inline constexpr TColor kSystemColorFlag = static_cast<TColor>(0x80000000);
// System colours: flag | index of the platform's colour table.
inline constexpr TColor clScrollBar = kSystemColorFlag | 0, clBackground = kSystemColorFlag | 1,
                        clActiveCaption = kSystemColorFlag | 2, clInactiveCaption = kSystemColorFlag | 3,
                        clMenu = kSystemColorFlag | 4, clWindow = kSystemColorFlag | 5,
                        clWindowFrame = kSystemColorFlag | 6, clMenuText = kSystemColorFlag | 7,
                        clWindowText = kSystemColorFlag | 8, clCaptionText = kSystemColorFlag | 9,
                        clActiveBorder = kSystemColorFlag | 10, clInactiveBorder = kSystemColorFlag | 11,
                        clAppWorkSpace = kSystemColorFlag | 12, clHighlight = kSystemColorFlag | 13,
                        clHighlightText = kSystemColorFlag | 14, clBtnFace = kSystemColorFlag | 15,
                        clBtnShadow = kSystemColorFlag | 16, clGrayText = kSystemColorFlag | 17,
                        clBtnText = kSystemColorFlag | 18, clInactiveCaptionText = kSystemColorFlag | 19,
                        clBtnHighlight = kSystemColorFlag | 20, cl3DDkShadow = kSystemColorFlag | 21,
                        cl3DLight = kSystemColorFlag | 22, clInfoText = kSystemColorFlag | 23,
                        clInfoBk = kSystemColorFlag | 24;

// A colour resolved to 0x00BBGGRR: system colours through the fixed table of
// classic desktop colours; clNone and clDefault resolve to white and black.
TColor ColorToRGB(TColor c);
inline constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(c); }
inline constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>(c >> 8); }
inline constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>(c >> 16); }
inline constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
// "#RRGGBB" in upper-case hexadecimal, system colours resolved first.
AnsiString ColorToHtmlColor(TColor c);

// ---- geometry -------------------------------------------------------------
struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Left/Top inclusive, Right/Bottom exclusive, as the platform's rectangles.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Held to the int range for rectangles built from extreme stored values.
  int Width() const { return ClampToInt(int64_t{Right} - Left); }
  int Height() const { return ClampToInt(int64_t{Bottom} - Top); }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) {
  return TRect{l, t, ClampToInt(int64_t{l} + w), ClampToInt(int64_t{t} + h)};
}
TRect IntersectRects(const TRect& a, const TRect& b);  // empty {0,0,0,0} when disjoint

// A region: the union of rectangles (the only kind the system builds).
class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& r) { Add(r); }
  void Add(const TRect& r) { if (!r.IsEmpty()) Rects.push_back(r); }
  bool IsEmpty() const { return Rects.empty(); }
  bool Contains(TPoint p) const;
  TRect BoundsRect() const;
  std::vector<TRect> Rects;
  bool operator==(const TRegion&) const = default;
};

// ---- pens and brushes -------------------------------------------------------
enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operations of a pen: copy, XOR with the destination (rubber bands),
// invert the destination, and not-XOR.
enum class TPenMode : uint8_t { pmCopy, pmXor, pmNot, pmNotXor };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
  bool operator==(const TPen&) const = default;
};

enum class TBrushStyle : uint8_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross,
  bsPattern  // the 8x8 Pattern below, set bits in Color, clear bits in PatternBack
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  std::array<uint8_t, 8> Pattern{};  // rows top to bottom, bit 7 = leftmost pixel
  TColor PatternBack = clWhite;
  bool operator==(const TBrush&) const = default;
};

}  // namespace vr
