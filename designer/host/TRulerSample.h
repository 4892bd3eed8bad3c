// TRulerSample: a ruler drawn from a TRulerLook, in centimetres at full
// scale, as the ruler settings dialog shows it: a top ruler whose scale
// starts one centimetre before its origin (so minus values show), with a
// hair line that follows the mouse, or the corner piece at the rulers'
// meeting point.
#pragma once

#include <QtWidgets/QWidget>

#include "designer/host/TRulerLook.h"

namespace vr {

class TRulerSample : public QWidget {
 public:
  enum TKind { rkRuler, rkCorner };
  TRulerSample(TKind kind, QWidget* parent = nullptr);

  const TKind Kind;
  TRulerLook Look;
  bool HairLine = false;
  int HairLinePos = 60;  // pixels from the left edge; -1: none

  // Sets the look and repaints.
  void SetLook(const TRulerLook& look);
  // The ruler's font as Qt draws it (pixel size from the point size at 96
  // pixels per inch).
  QFont RulerFont() const;

  // Pixels of one centimetre at full scale.
  static constexpr double kPixelsPerCm = 96.0 / 2.54;
  // Where 0 stands, in pixels from the left edge.
  static constexpr int kOrigin = 38;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  void PaintRuler(QPainter& p, QRect scale);
};

}  // namespace vr
