// TvrFloatWindow: the small tool window a torn-off tool bar floats in. It
// is dragged by a press anywhere on it (its caption strip included); while
// it moves, a rubber-band frame shows where it would go, and when the
// cursor comes over a dock of its form that takes the tool bar, the tool
// bar docks there and the drag goes on as a drag in that dock. The window
// belongs to the tool bar's form and goes with it.
#pragma once

#include <QRect>
#include <QWidget>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrToolBar;

// Height of the caption strip above the tool bar.
constexpr int kFloatCaptionHeight = 13;

class TvrFloatWindow : public QWidget {
 public:
  TvrFloatWindow(QWidget* form, TvrToolBar* toolBar);
  ~TvrFloatWindow() override;

  TvrToolBar* ToolBar() const { return toolBar_; }
  QWidget* Form() const { return parentWidget(); }
  QWidget* Client() const { return client_; }
  // The client area's size (the caption strip comes on top of it).
  void SetClientSize(int width, int height);
  void SetCaption(const AnsiString& caption);

  bool Dragging() const { return dragging_; }
  // Where the window would go if the drag ended now (screen coordinates).
  QRect DragRect() const { return dragRect_; }
  // The rubber band of the drag; none outside a drag.
  QRubberBand* DragFrame() const { return frame_.get(); }

  // A drag as the window's mouse events make it; `screen` is the cursor's
  // screen position.
  void BeginDrag(QPoint screen);
  void DragTo(QPoint screen);
  void EndDrag();
  // The tool bar leaves the window (it was docked or it goes).
  void ReleaseToolBar() { toolBar_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void ShowFrame();

  TvrToolBar* toolBar_;
  QWidget* client_;  // owned child holding the tool bar
  AnsiString caption_;
  QRect dragRect_;
  bool dragging_ = false;
  std::unique_ptr<QRubberBand> frame_;  // a window of its own, shown while dragging
};

}  // namespace vr
