// Graphics: colour resolution, rectangles and regions, canvas helpers.
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TGraphic.h"
#include "platform/graphics/TTextMetrics.h"

namespace vr {
namespace {

// The classic desktop colour table, indexed by system colour number.
constexpr TColor kSystemColors[] = {
    0xC8C8C8,  // scroll bar
    0xA56E3A,  // desktop background
    0x6A240A,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application work space
    0x6A240A,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x404040,  // 3D dark shadow
    0xC0C0C0,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
};

}  // namespace

TColor ColorToRGB(TColor c) {
  if (c == clNone) return clWhite;
  if (c == clDefault) return clBlack;
  if (c & kSystemColorFlag) {
    unsigned index = static_cast<unsigned>(c) & 0xFF;
    return index < std::size(kSystemColors) ? kSystemColors[index] : clBlack;
  }
  return c & 0xFFFFFF;
}

AnsiString ColorToHtmlColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%.2X%.2X%.2X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return buf;
}

TRect IntersectRects(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

bool TRegion::Contains(TPoint p) const {
  return std::any_of(Rects.begin(), Rects.end(), [&](const TRect& r) { return r.Contains(p); });
}

TRect TRegion::BoundsRect() const {
  if (Rects.empty()) return {};
  TRect b = Rects[0];
  for (const TRect& r : Rects) {
    b.Left = std::min(b.Left, r.Left);
    b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

int TCanvas::TextWidth(const AnsiString& text) const {
  if (PixelsPerInch == kScreenPixelsPerInch) return TTextMetrics::Instance().TextWidth(Font, text);
  return RoundToInt(TTextMetrics::Instance().Layout(Font, text).Width * FontScale());
}

int TCanvas::TextHeight(const AnsiString& text) const {
  const int h = TTextMetrics::Instance().TextHeight(Font);
  if (PixelsPerInch == kScreenPixelsPerInch) return h;
  return RoundToInt(h * FontScale());
}

void TCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
  FillRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
}

TRect TCanvas::ClipBounds() const {
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return {lo, lo, hi, hi};
}

int BoundCoordinate(double v, bool up) {
  v = up ? std::ceil(v) : std::floor(v);
  if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) {
  if (!graphic.Empty() && !r.IsEmpty()) graphic.DrawOn(*this, r);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

TFont CreateRotatedFont(const TFont& font) {
  TFont f = font;
  f.Orientation = 900;
  return f;
}

}  // namespace vr
