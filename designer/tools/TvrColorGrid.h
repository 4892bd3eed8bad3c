// TvrColorGrid: a 4 x 4 grid of the 16 standard colours in which the left
// mouse button marks a foreground cell ("FG") and the right button a
// background cell ("BG"). The colours come from the first 20 entries of the
// system's stock palette: cells 0-7 take entries 0-7, cells 8-15 entries
// 12-19 (entries 8-11 are the palette's four extra shades).
#pragma once

#include <array>
#include <functional>

#include <QtWidgets/QWidget>

#include "platform/graphics/Graphics.h"

namespace vr {

// The system's stock default palette, its first 20 entries (0x00BBGGRR).
inline constexpr std::array<TColor, 20> kStockPalette = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

class TvrColorGrid : public QWidget {
 public:
  static constexpr int kColumns = 4, kRows = 4, kCells = kColumns * kRows;

  explicit TvrColorGrid(QWidget* parent = nullptr);

  // The palette entry a cell shows, and its colour.
  static int PaletteIndex(int cell) { return cell < 8 ? cell : cell + 4; }
  static TColor CellColor(int cell) { return kStockPalette[PaletteIndex(cell)]; }

  int ForegroundIndex() const { return foreground_; }
  int BackgroundIndex() const { return background_; }
  void SetForegroundIndex(int cell);
  void SetBackgroundIndex(int cell);
  TColor ForegroundColor() const { return CellColor(foreground_); }
  TColor BackgroundColor() const { return CellColor(background_); }

  // The cell under a point of the widget; -1 outside the cells.
  int CellAt(QPoint p) const;
  QRect CellRect(int cell) const;

  // After a mouse button is released over the grid: which button it was.
  std::function<void(Qt::MouseButton)> OnChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  int foreground_ = 0;
  int background_ = 15;
  Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace vr
