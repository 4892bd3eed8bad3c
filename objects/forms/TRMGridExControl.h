// TRMGridExControl: the window control that shows a grid's cell model
// (TRMGridEx) and lets the user work with it: painting of cells, merged
// ranges, title cells and grid lines; the current cell and the range
// selection (always over whole merged ranges); clicks on title cells;
// resizing of columns and rows with the mouse; keyboard navigation and
// the scroll bars. The grid stays owned by its caller and must outlive the
// control.
#pragma once

#include <QAbstractScrollArea>

#include "objects/TRMGridEx.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TCanvas;

// States of the control while a mouse button is down.
enum TRMGridState : int {
  gsNormal = 0,
  gsSelecting = 1,
  gsRowSizing = 2,
  gsColSizing = 3,
  gsRowHeaderDblClick = 6,
};

class TRMGridExControl : public QAbstractScrollArea {
 public:
  explicit TRMGridExControl(TRMGridEx& grid, QWidget* parent = nullptr);
  ~TRMGridExControl() override;

  TRMGridEx& Grid;
  TRMGridState GridState() const { return state_; }

  // Paints the grid onto a canvas of the client size (what paintEvent shows).
  void PaintGrid(TCanvas& canvas, bool focused);
  // The sizable border under a point: gsRowSizing or gsColSizing with the
  // index, or gsNormal.
  TRMGridState CalcSizingState(int x, int y, int32_t& index, int32_t& linePos) const;
  // Brings the scroll bars in line with the grid. Each bar's thumb runs
  // over 0..127 for the first shown column (row); a line step moves one
  // column (row), a page step the columns (rows) shown. The view follows
  // the thumb while it is dragged only with rmgoThumbTracking, else when it
  // is let go. A grid of a single column scrolls sideways by pixels: line
  // steps of the width of "0", page steps of the client's width.
  void UpdateScrollBars();
  // Ends a resize with the mouse (its line erased, the grid state back to
  // normal): what the platform's cancel mode and the loss of the mouse
  // capture do. Nothing happens outside a resize.
  void CancelMode();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void DrawLines(TCanvas& canvas);
  void DrawCells(TCanvas& canvas, const TRect& area, int32_t c1, int32_t c2, int32_t r1, int32_t r2, bool fixed,
                 TColor defaultColor, bool focused, const TRect& selection);
  void DrawCell(TCanvas& canvas, int32_t col, int32_t row, bool selected, const TRect& rect);
  void CancelSizing();
  void ScrollAction(Qt::Orientation orientation, int action);
  void MouseMoveTo(const QPoint& point);
  bool PixelScrolling() const;

  TRMGridState state_ = gsNormal;
  int32_t sizingIndex_ = -1, sizingPos_ = 0, sizingOffset_ = 0;
  bool pressed_ = false;
  int32_t pressedCol_ = -1, pressedRow_ = -1;
  bool updatingBars_ = false;
  TRect area_;  // the area DrawCells is painting
};

}  // namespace vr
