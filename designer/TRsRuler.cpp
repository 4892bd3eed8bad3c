// The designer's rulers.
#include "designer/TRsRuler.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vr {

// Draws a ruler along one edge of the design page, and the corner piece that names the unit. The
// setters store a value and request a repaint; paintEvent then works out all ticks, labels and the
// hairline afresh from the stored state. Offset is counted in ruler units, while HairLinePos is a
// widget pixel.
TRsRuler::TRsRuler(QWidget* parent, bool horizontal) : QWidget(parent), Horizontal(horizontal) {
  if (horizontal) setFixedHeight(20);
  else setFixedWidth(20);
}

void TRsRuler::SetOffset(double value) {
  if (value == Offset) return;
  Offset = value;
  update();
}

void TRsRuler::SetHairLinePos(int value) {
  if (value == HairLinePos) return;
  HairLinePos = value;
  // The position is kept even while the hairline is off, but only a visible one is worth a
  // repaint.
  if (HairLine) update();
}

void TRsRuler::SetUnits(int value) {
  UnitsValue = value;
  update();
}

// 18 pixels are 5 millimetres; an inch is 25.4 millimetres.
double TRsRuler::PixelsPerUnit() const {
  // An inch comes to 25.4 * 3.6 = 91.44 pixels.
  switch (UnitsValue) {
    case kRulerMillimetres: return 18.0 / 5.0;
    case kRulerInches: return 25.4 * 18.0 / 5.0;
    default: return 1.0;
  }
}

void TRsRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(255, 255, 255));
  p.setPen(QColor(128, 128, 128));
  const int length = Horizontal ? width() : height();
  const int thickness = Horizontal ? height() : width();
  // Ticks: every unit step that is at least 4 pixels apart, long ones at
  // each tenth (millimetres), each whole (inches) or each 50 pixels.
  double step = 1, major = 10;
  if (UnitsValue == kRulerPixels) step = 10, major = 50;
  else if (UnitsValue == kRulerInches) step = 0.125, major = 1;
  const double ppu = PixelsPerUnit();
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  // Starting at a multiple of the step keeps ticks on round values while scrolling. With pixels
  // and Offset 13, first is 10, which lands at -3 and is skipped; 20 is then drawn at 7.
  const double first = std::floor(Offset / step) * step;
  for (double u = first;; u += step) {
    const int pos = static_cast<int>(std::lround((u - Offset) * ppu));
    if (pos > length) break;
    if (pos < 0) continue;
    // The remainder is taken to the nearest multiple, so a value just below a major mark also
    // counts as major.
    const bool isMajor = std::fabs(std::remainder(u, major)) < 1e-6;
    const int tick = isMajor ? thickness / 2 : thickness / 5;
    if (Horizontal) p.drawLine(pos, thickness - tick, pos, thickness - 1);
    else p.drawLine(thickness - tick, pos, thickness - 1, pos);
    if (isMajor) {
      const QString label = QString::number(u, 'g', 4);
      if (Horizontal) p.drawText(pos + 2, 10, label);
      else p.drawText(1, pos + 10, label);
    }
  }
  // A negative position hides the hairline.
  if (HairLine && HairLinePos >= 0) {
    p.setPen(QPen(QColor(0, 0, 0), 1, HairLineStyle == 0 ? Qt::SolidLine : Qt::DotLine));
    const int pos = HairLinePos;
    if (Horizontal) p.drawLine(pos, 0, pos, thickness);
    else p.drawLine(0, pos, thickness, pos);
  }
}

TRsRulerCorner::TRsRulerCorner(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

void TRsRulerCorner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(224, 224, 224));
  QFont f = font();
  f.setPixelSize(9);
  p.setFont(f);
  p.drawText(rect(), Qt::AlignCenter,
             UnitsValue == kRulerMillimetres ? "mm" : UnitsValue == kRulerInches ? "in" : "px");
}

}  // namespace vr
