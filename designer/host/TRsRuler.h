// TRsRuler and TRsRulerCorner: the designer's rulers beside the page
// surface. A ruler shows the page's scale in the designer's display units,
// starting at Offset (the scroll position, in those units), and a hair line
// at HairLinePos (the mouse position, in surface pixels) when HairLine is on.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

#include "designer/host/TRulerLook.h"

namespace vr {

// The ruler's unit values (as the designer window sets them).
inline constexpr int kRulerMillimetres = 3, kRulerInches = 4, kRulerPixels = 5;

class TRsRuler : public QWidget {
 public:
  TRsRuler(QWidget* parent, bool horizontal);
  bool Horizontal;
  bool HairLine = false;
  int HairLineStyle = 0;
  int UnitsValue = kRulerPixels;
  double Offset = 0;    // in the ruler's units
  int HairLinePos = -1; // in pixels; -1: none
  void SetOffset(double value);
  void SetHairLinePos(int value);
  void SetUnits(int value);
  // Pixels per ruler unit.
  double PixelsPerUnit() const;
  // How the ruler looks (its hair-line style is HairLineStyle's).
  TRulerLook Look;
  void SetLook(const TRulerLook& look);
  std::function<void()> OnDblClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
};

class TRsRulerCorner : public QWidget {
 public:
  explicit TRsRulerCorner(QWidget* parent);
  int UnitsValue = kRulerPixels;
  void SetUnits(int value) { UnitsValue = value; update(); }
  TRulerLook Look;
  void SetLook(const TRulerLook& look) { Look = look; update(); }

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace vr
