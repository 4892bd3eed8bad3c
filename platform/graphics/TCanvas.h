// TCanvas: the one drawing surface of the system.
//
// Everything that draws (report objects, the preview, exports, the designer)
// draws on a TCanvas. Backends: the Qt painter (screen, printer, raster
// images; qt/QtCanvas.h, for Qt-using code only), the recording canvas of a
// metafile (TMetafile.h) and the measuring canvas that draws nothing
// (TMeasureCanvas.h). This header is free of Qt.
//
// Coordinates are integer logical pixels; the canvas transform maps them to
// the device (replaying a metafile at 2x sets a scale, never rounds the
// coordinates). Font, Pen and Brush are the current drawing tools, read at
// each call, as on the platform's canvas.
//
// Text is the system's (CP936 widened to GB18030). ExtTextOut puts the top-left corner of the text cell at
// (x, y); with a turned font (Font.Orientation) the cell turns about (x, y).
// Character positions come from the text metrics service (TTextMetrics), or
// from the caller's per-character advances (Dx: one entry per character, a
// double-byte or four-byte character counting as one).
#pragma once

#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TGraphic;
class TBitmap;

// Options of ExtTextOut.
inline constexpr unsigned ETO_OPAQUE = 2;   // fill the rectangle with the brush first
inline constexpr unsigned ETO_CLIPPED = 4;  // clip the text to the rectangle
// Right-to-left reading: the paragraph direction of the line is right to
// left (a line in a right-to-left script is drawn in visual order either
// way; TBidi.h).
inline constexpr unsigned ETO_RTLREADING = 0x80;

// device = logical * Scale + Offset.
struct TTransform {
  double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
  bool operator==(const TTransform&) const = default;
  // This transform applied after `inner` (inner first).
  TTransform Compose(const TTransform& inner) const {
    return {ScaleX * inner.ScaleX, ScaleY * inner.ScaleY, OffsetX + ScaleX * inner.OffsetX,
            OffsetY + ScaleY * inner.OffsetY};
  }
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  TFont Font;
  TPen Pen;
  TBrush Brush;
  TPoint PenPos;
  // The resolution the canvas sizes text at. A font's Size in points is
  // Size * PixelsPerInch / 72 pixels here, and the advances the text metrics
  // give at 96 pixels per inch grow by the same factor: a printer canvas
  // takes the printer's resolution, every other canvas keeps the engine's 96.
  // Coordinates and caller's advances (Dx) are the canvas's own either way.
  int PixelsPerInch = kScreenPixelsPerInch;
  // The factor from the engine's 96 pixels per inch to this canvas.
  double FontScale() const { return PixelsPerInch > 0 ? double(PixelsPerInch) / kScreenPixelsPerInch : 1.0; }

  // ---- text ----
  void TextOut(int x, int y, const AnsiString& text) { ExtTextOut(x, y, 0, nullptr, text, nullptr); }
  void TextRect(const TRect& r, int x, int y, const AnsiString& text) {
    ExtTextOut(x, y, ETO_CLIPPED, &r, text, nullptr);
  }
  // Brush.Style bsClear draws the glyphs only; any other brush style fills
  // the text cell with Brush.Color first (the platform's opaque background).
  virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const AnsiString& text,
                          const std::vector<int>* dx) = 0;
  // Measured with the current Font through TTextMetrics (never the device),
  // in this canvas's pixels (see PixelsPerInch).
  int TextWidth(const AnsiString& text) const;
  int TextHeight(const AnsiString& text) const;
  TPoint TextExtent(const AnsiString& text) const { return {TextWidth(text), TextHeight(text)}; }

  // ---- lines and shapes ----
  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y) {
    Polyline({PenPos, TPoint{x, y}});
    PenPos = {x, y};
  }
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  // Outlined with Pen and filled with Brush (alternate fill).
  virtual void Polygon(const std::vector<TPoint>& points) = 0;
  // Outlined with Pen, filled with Brush; Right/Bottom exclusive.
  virtual void Rectangle(const TRect& r) = 0;
  virtual void RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight) = 0;
  virtual void Ellipse(const TRect& r) = 0;
  // Filled with Brush, no outline.
  virtual void FillRect(const TRect& r) = 0;
  // A one-pixel frame in Brush.Color.
  void FrameRect(const TRect& r);
  // Inverts the colours of the destination (designer selection marks).
  virtual void InvertRect(const TRect& r) = 0;

  // ---- pictures ----
  // The graphic drawn stretched into r (bitmaps through DrawBitmap,
  // metafiles replayed).
  void StretchDraw(const TRect& r, const TGraphic& graphic);
  void Draw(int x, int y, const TGraphic& graphic);
  virtual void DrawBitmap(const TRect& r, const TBitmap& bitmap) = 0;

  // ---- clipping and transform ----
  // Clip to a region in logical coordinates (under the current transform);
  // nullptr removes the clip.
  virtual void SetClipRegion(const TRegion* region) = 0;
  void SetClipRect(const TRect& r) {
    TRegion rg(r);
    SetClipRegion(&rg);
  }
  virtual void SetTransform(const TTransform& t) = 0;
  virtual TTransform Transform() const = 0;
  // A logical rectangle (under the current transform) outside which nothing
  // drawn can show: the device and the clip. A canvas that knows no bound
  // (a recording) gives the whole coordinate range. Lets a drawing of many
  // repeated parts skip the ones that cannot be seen.
  virtual TRect ClipBounds() const;
};

// Keeps a canvas's drawing tools (Font, Pen and Brush) for the length of a
// scope and puts them back when the scope ends, however it ends: a drawing
// that changes the tools leaves them as it found them. For one tool alone,
// TRestore (engine/EngineState.h) does the same.
class TCanvasToolsRestore {
 public:
  explicit TCanvasToolsRestore(TCanvas& canvas)
      : canvas_(canvas), font_(canvas.Font), pen_(canvas.Pen), brush_(canvas.Brush) {}
  ~TCanvasToolsRestore() {
    canvas_.Font = font_;
    canvas_.Pen = pen_;
    canvas_.Brush = brush_;
  }
  TCanvasToolsRestore(const TCanvasToolsRestore&) = delete;
  TCanvasToolsRestore& operator=(const TCanvasToolsRestore&) = delete;

 private:
  TCanvas& canvas_;
  TFont font_;
  TPen pen_;
  TBrush brush_;
};

// A coordinate of a ClipBounds answer: rounded outwards (up for a right or
// bottom edge) and held to the int range.
int BoundCoordinate(double v, bool up);

// A font with the attributes of `font`, turned 90 degrees counter-clockwise
// (text reads upwards).
TFont CreateRotatedFont(const TFont& font);

}  // namespace vr
