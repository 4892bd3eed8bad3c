// Drawing a ruler from its look.
#include "designer/host/TRulerSample.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/graphics/qt/QtCanvas.h"
#include "platform/ui/QtText.h"

namespace vr {

// Draws a sample ruler or corner piece straight from a TRulerLook, so that a changed look shows at
// once. SetLook stores the look and asks for a repaint; paintEvent lays down ground, edge and
// scale strip, then finishes the corner itself or passes the strip to PaintRuler. Mouse moves feed
// HairLinePos, which PaintRuler reads on the next repaint.
TRulerSample::TRulerSample(TKind kind, QWidget* parent) : QWidget(parent), Kind(kind) {
  setMouseTracking(kind == rkRuler);
  setObjectName(kind == rkRuler ? "RsRuler1" : "RsRulerCorner1");
}

void TRulerSample::SetLook(const TRulerLook& look) {
  Look = look;
  update();
}

QFont TRulerSample::RulerFont() const {
  QFont f(ToQString(Look.FontName));
  // Adding 36, half of 72, rounds to the nearest pixel: size 10 gives 996 / 72 = 13. Qt refuses
  // pixel sizes of 0 or less, hence the lower bound of 1.
  f.setPixelSize(std::max(1, (Look.FontSize * 96 + 36) / 72));
  f.setBold(Look.Bold);
  f.setItalic(Look.Italic);
  return f;
}

void TRulerSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect all = rect();
  p.fillRect(all, ToQColor(Look.Color));
  if (!Look.Flat) {
    // A raised edge: light above and left, dark below and right.
    p.setPen(QColor(255, 255, 255));
    p.drawLine(all.topLeft(), all.topRight());
    p.drawLine(all.topLeft(), all.bottomLeft());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(all.bottomLeft(), all.bottomRight());
    p.drawLine(all.topRight(), all.bottomRight());
  }
  const QRect scale = all.adjusted(3, 4, -3, -4);
  p.fillRect(scale, ToQColor(Look.ScaleColor));
  if (Kind == rkCorner) {
    p.setFont(RulerFont());
    p.setPen(ToQColor(Look.FontColor));
    p.drawText(scale, Qt::AlignCenter, "cm");
    p.setPen(ToQColor(Look.TickColor));
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's right and bottom, so it
    // is shrunk to keep the frame on the strip.
    p.drawRect(scale.adjusted(0, 0, -1, -1));
    return;
  }
  PaintRuler(p, scale);
}

void TRulerSample::PaintRuler(QPainter& p, QRect scale) {
  const bool reversed = Look.ScaleDir == kScaleReversed;
  // Ticks grow from the scale's top edge, or from its bottom when reversed;
  // the numbers stand at the other side.
  const int edge = reversed ? scale.bottom() : scale.top();
  const int sign = reversed ? -1 : 1;
  const double mm = kPixelsPerCm / 10;
  p.setFont(RulerFont());
  // Floor and ceil take in one tick too many rather than too few; the test on x drops the surplus.
  // Here -38 / 3.78 gives -11, which lands at x = -4 and is skipped.
  const int firstMm = static_cast<int>(std::floor(-kOrigin / mm));
  const int lastMm = static_cast<int>(std::ceil((width() - kOrigin) / mm));
  for (int m = firstMm; m <= lastMm; ++m) {
    const int x = kOrigin + static_cast<int>(std::lround(m * mm));
    if (x < scale.left() || x > scale.right()) continue;
    // A strip 30 pixels high gets ticks of 10, 7 and 5 pixels for whole centimetres, halves and
    // millimetres. The remainder tests also hold for negative m.
    const int len = m % 10 == 0 ? scale.height() / 3 : m % 5 == 0 ? scale.height() / 4 : scale.height() / 6;
    p.setPen(ToQColor(Look.TickColor));
    p.drawLine(x, edge, x, edge + sign * len);
    if (m % 10 == 0) {
      p.setPen(ToQColor(Look.FontColor));
      const QRect box(x - 20, scale.top(), 40, scale.height());
      const int align = Qt::AlignHCenter | (reversed ? Qt::AlignTop : Qt::AlignBottom);
      p.drawText(box, align, QString::number(m / 10));
    }
  }
  if (HairLine && HairLinePos >= 0) {
    p.setPen(ToQColor(Look.TickColor));
    if (Look.HairLineStyle == kHairLineBlock) {
      QColor c = ToQColor(Look.TickColor);
      // Drawn last and half transparent, so the ticks and numbers under the block stay readable. A
      // position left of the strip gives width 0 instead of a negative one.
      c.setAlpha(90);
      p.fillRect(QRect(scale.left(), scale.top(), std::max(0, HairLinePos - scale.left()), scale.height()), c);
    } else {
      p.drawLine(HairLinePos, scale.top(), HairLinePos, scale.bottom());
    }
  }
}

void TRulerSample::mouseMoveEvent(QMouseEvent* e) {
  // Without mouse tracking, as on the corner, moves arrive only while a button is held. A drag
  // past the left edge can make this negative, and PaintRuler then draws no hair line.
  HairLinePos = e->position().toPoint().x();
  update();
}

}  // namespace vr
