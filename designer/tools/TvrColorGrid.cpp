// The foreground and background colour grid.
#include "designer/tools/TvrColorGrid.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/graphics/qt/QtCanvas.h"

namespace vr {

// Draws sixteen colour cells and lets the left and right buttons move two marks among them. A
// press finds the cell and sets the index for that button; the setters refuse indexes outside the
// grid and repaint only on a change. The matching release then reports through OnChange, so a
// listener reads the new colours after the click is complete.
TvrColorGrid::TvrColorGrid(QWidget* parent) : QWidget(parent) { resize(100, 100); }

void TvrColorGrid::SetForegroundIndex(int cell) {
  if (cell < 0 || cell >= kCells || cell == foreground_) return;
  foreground_ = cell;
  update();
}

void TvrColorGrid::SetBackgroundIndex(int cell) {
  if (cell < 0 || cell >= kCells || cell == background_) return;
  background_ = cell;
  update();
}

QRect TvrColorGrid::CellRect(int cell) const {
  const int w = width() / kColumns, h = height() / kRows;
  return QRect((cell % kColumns) * w, (cell / kColumns) * h, w, h);
}

// Cells have whole-pixel sizes, so a remainder at the right and bottom edges belongs to no cell:
// at width 103 a cell is 25 wide, and x = 101 gives column 4, hence -1. The test for w and h
// prevents a division by zero in a tiny widget.
int TvrColorGrid::CellAt(QPoint p) const {
  const int w = width() / kColumns, h = height() / kRows;
  if (w <= 0 || h <= 0 || p.x() < 0 || p.y() < 0) return -1;
  const int col = p.x() / w, row = p.y() / h;
  if (col >= kColumns || row >= kRows) return -1;
  return row * kColumns + col;
}

void TvrColorGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QFont f = font();
  f.setPixelSize(std::max(8, height() / kRows / 3));
  p.setFont(f);
  for (int cell = 0; cell < kCells; ++cell) {
    const QRect r = CellRect(cell);
    const QColor c = ToQColor(CellColor(cell));
    p.fillRect(r.adjusted(1, 1, -1, -1), c);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    QString mark;
    if (cell == foreground_) mark += "FG";
    if (cell == background_) mark += mark.isEmpty() ? "BG" : "/BG";
    if (mark.isEmpty()) continue;
    // The mark in the cell's contrast colour.
    p.setPen(c.lightness() < 128 ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, mark);
  }
}

void TvrColorGrid::mousePressEvent(QMouseEvent* e) {
  const int cell = CellAt(e->position().toPoint());
  if (cell < 0) return;
  if (e->button() == Qt::LeftButton) SetForegroundIndex(cell);
  else if (e->button() == Qt::RightButton) SetBackgroundIndex(cell);
  else return;
  pressed_ = e->button();
}

void TvrColorGrid::mouseReleaseEvent(QMouseEvent* e) {
  // pressed_ is set only by a press that hit a cell, so other releases report nothing.
  if (e->button() != pressed_) return;
  pressed_ = Qt::NoButton;
  if (OnChange) OnChange(e->button());
}

}  // namespace vr
