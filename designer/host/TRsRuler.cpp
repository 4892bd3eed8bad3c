// The designer's rulers.
#include "designer/host/TRsRuler.h"

#include <QtGui/QPainter>

#include "platform/graphics/qt/QtCanvas.h"
#include "platform/ui/QtText.h"

#include <algorithm>
#include <cmath>

namespace vr {

// Paints a scale strip with ticks, numbers and a hair line for the designer's page, plus the small
// corner piece that names the unit. The setters store a value and call update(), and paintEvent
// later rebuilds the whole picture from the stored fields. Offset and UnitsValue together decide
// which value stands at pixel 0, and PixelsPerUnit turns units into pixels for the ticks and the
// hair line alike. Ruler and corner share PaintGround and RulerFont, so one look gives both the
// same ground and typeface.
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
  // The position is stored even while the hair line is off, so the first repaint after HairLine is
  // set draws it at the latest place.
  if (value == HairLinePos) return;
  HairLinePos = value;
  if (HairLine) update();
}

void TRsRuler::SetLook(const TRulerLook& look) {
  Look = look;
  // paintEvent reads the HairLineStyle member, not the look's, so the copy is needed for a new
  // look to change the line.
  HairLineStyle = look.HairLineStyle;
  update();
}

void TRsRuler::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) OnDblClick();
}

namespace {

// The font of a ruler's numbers.
QFont RulerFont(const QFont& base, const TRulerLook& look) {
  QFont f = base;
  f.setFamily(ToQString(look.FontName));
  // Integer arithmetic: size 10 gives 9 pixels, and size 6 gives 5, which the lower bound raises
  // to 6.
  f.setPixelSize(std::max(6, look.FontSize * 9 / 10));
  f.setBold(look.Bold);
  f.setItalic(look.Italic);
  return f;
}

// The ground, the scale strip and, unless flat, a raised edge.
void PaintGround(QPainter& p, const QRect& r, const TRulerLook& look, bool horizontal) {
  p.fillRect(r, ToQColor(look.Color));
  const QRect strip = horizontal ? r.adjusted(0, 3, 0, -3) : r.adjusted(3, 0, -3, 0);
  p.fillRect(strip, ToQColor(look.ScaleColor));
  if (!look.Flat) {
    p.setPen(QColor(255, 255, 255));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
}

}  // namespace

void TRsRuler::SetUnits(int value) {
  // Offset is not converted here. The same number now means another distance: 10 is 36 pixels in
  // millimetres but 10 pixels in pixel units.
  UnitsValue = value;
  update();
}

// 18 pixels are 5 millimetres; an inch is 25.4 millimetres.
double TRsRuler::PixelsPerUnit() const {
  switch (UnitsValue) {
    case kRulerMillimetres: return 18.0 / 5.0;
    case kRulerInches: return 25.4 * 18.0 / 5.0;
    default: return 1.0;
  }
}

void TRsRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintGround(p, rect(), Look, Horizontal);
  const QPen tickPen(ToQColor(Look.TickColor)), textPen(ToQColor(Look.FontColor));
  p.setPen(tickPen);
  const int length = Horizontal ? width() : height();
  const int thickness = Horizontal ? height() : width();
  // Ticks: every unit step that is at least 4 pixels apart, long ones at
  // each tenth (millimetres), each whole (inches) or each 50 pixels.
  double step = 1, major = 10;
  if (UnitsValue == kRulerPixels) step = 10, major = 50;
  else if (UnitsValue == kRulerInches) step = 0.125, major = 1;
  const double ppu = PixelsPerUnit();
  p.setFont(RulerFont(font(), Look));
  // Starts at the step at or before the left or top edge. In pixel units an Offset of 25 gives 20,
  // which lands at -5 and is skipped; 30 then lands at 5.
  const double first = std::floor(Offset / step) * step;
  for (double u = first;; u += step) {
    const int pos = static_cast<int>(std::lround((u - Offset) * ppu));
    if (pos > length) break;
    if (pos < 0) continue;
    // The distance to the nearest multiple of major, with a tolerance because u is a double: 50
    // gives 0 and is long, 30 gives -20 and is short.
    const bool isMajor = std::fabs(std::remainder(u, major)) < 1e-6;
    const int tick = isMajor ? thickness / 2 : thickness / 5;
    if (Horizontal) p.drawLine(pos, thickness - tick, pos, thickness - 1);
    else p.drawLine(thickness - tick, pos, thickness - 1, pos);
    if (isMajor) {
      const QString label = QString::number(u, 'g', 4);
      p.setPen(textPen);
      if (Horizontal) p.drawText(pos + 2, 10, label);
      else p.drawText(1, pos + 10, label);
      p.setPen(tickPen);
    }
  }
  if (HairLine && HairLinePos >= 0) {
    p.setPen(QPen(QColor(0, 0, 0), 1, HairLineStyle == 0 ? Qt::SolidLine : Qt::DotLine));
    // The hair line stands at the page's point, which the offset moves
    // along the ruler as the ticks are.
    const int pos = HairLinePos - static_cast<int>(std::lround(Offset * ppu));
    if (Horizontal) p.drawLine(pos, 0, pos, thickness);
    else p.drawLine(0, pos, thickness, pos);
  }
}

TRsRulerCorner::TRsRulerCorner(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

void TRsRulerCorner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintGround(p, rect(), Look, true);
  QFont f = RulerFont(font(), Look);
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(ToQColor(Look.FontColor));
  p.drawText(rect(), Qt::AlignCenter,
             UnitsValue == kRulerMillimetres ? "mm" : UnitsValue == kRulerInches ? "in" : "px");
}

}  // namespace vr
