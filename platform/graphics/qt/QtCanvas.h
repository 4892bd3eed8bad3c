// TQtCanvas: the canvas backend over a Qt painter (screen widgets, printers,
// raster images). For Qt-using code only; the engine sees TCanvas.
//
// Text is drawn as the glyph outlines of the text metrics service at its
// positions, so what Qt shows matches what the engine measured.
#pragma once

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <memory>

#include "platform/graphics/TCanvas.h"

namespace vr {

class TQtCanvas : public TCanvas {
 public:
  // The painter stays owned by the caller and must outlive the canvas; its
  // transform at this moment is the device base the canvas transform
  // applies on top of.
  explicit TQtCanvas(QPainter* painter);

  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const AnsiString& text,
                  const std::vector<int>* dx) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& r) override;
  void RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight) override;
  void Ellipse(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawBitmap(const TRect& r, const TBitmap& bitmap) override;
  void SetClipRegion(const TRegion* region) override;
  void SetTransform(const TTransform& t) override;
  TTransform Transform() const override { return transform_; }
  TRect ClipBounds() const override;

  QPainter* Painter() const { return painter_; }

  // Upright glyphs under a plain translation are drawn from coverage
  // pictures kept for the process, at positions rounded to a quarter pixel,
  // instead of filling each outline again. Off by default: the outputs draw
  // outlines exactly; the designer's page surface, which redraws the same
  // texts again and again, turns it on.
  bool CacheGlyphs = false;

 private:
  void ApplyPen();
  void ApplyBrush();
  void ApplyMode(TPenMode mode);
  double PenWidth() const;
  // Sets the pen, the brush and smoothing for a rounded shape within `r`;
  // the rectangle its outline follows, half a pen inside `r`.
  QRectF ShapeOutline(const TRect& r);
  QPainter* painter_;
  QTransform base_;
  QPainterPath baseClip_;  // the painter's clip when the canvas was made
  bool hasBaseClip_ = false;
  TTransform transform_;
};

QColor ToQColor(TColor c);

// The raster canvas of a bitmap: a Qt painter drawing straight into its pixels.
std::unique_ptr<TCanvas> CreateQtBitmapCanvas(TBitmap& bitmap);

}  // namespace vr
