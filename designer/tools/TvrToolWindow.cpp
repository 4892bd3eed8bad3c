// The frameless tool window with a caption strip of our own.
#include "designer/tools/TvrToolWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "designer/host/DesignerTexts.h"
#include "designer/tools/Guarded.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

// Runs a frameless tool window by hand. The window paints its own edge and turns presses on its
// border into resizing, while the strip paints the caption and turns presses into moving, closing
// or the double-click action. Both first ask the platform to take a drag over and follow the mouse
// themselves only when it declines. A press records the start position, later moves are measured
// from it, and the release clears the state. A resize places the strip and the client below it,
// then calls ClientResized. The strip calls the virtual CaptionClose and CaptionDblClick through
// Guarded.
void ShowToolWindowError(const Exception& e) { UiService().ShowError(LoadLocaleStr(kTextErrorCaption), e.Message()); }

TvrToolWindow::TvrToolWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
  // change the cursor as the mouse crosses the border.
  setMouseTracking(true);
  strip_ = new TvrToolCaption(*this);
  client_ = new QWidget(this);
  client_->setObjectName("Client");
}

void TvrToolWindow::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  setWindowTitle(ToQString(caption));
  strip_->update();
}

// A window 120 high has a client of 100, since the strip's 16 and two borders of 2 take 20; a
// shorter window gives 0, not a negative height.
int TvrToolWindow::ClientHeight() const { return std::max(0, height() - kRolledUpHeight); }

void TvrToolWindow::SetClientHeight(int h) { resize(width(), std::max(0, h) + kRolledUpHeight); }

void TvrToolWindow::resizeEvent(QResizeEvent*) {
  strip_->setGeometry(kToolBorder, kToolBorder, width() - 2 * kToolBorder, kToolCaptionHeight);
  client_->setGeometry(kToolBorder, kToolBorder + kToolCaptionHeight, width() - 2 * kToolBorder, ClientHeight());
  // At the rolled-up height the client has no room left, so it is hidden rather than kept as a
  // visible widget of height 0.
  client_->setVisible(ClientHeight() > 0);
  ClientResized();
}

void TvrToolWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  // The shadow lines come after the light ones, so the two corners they share, bottom left and top
  // right, end up dark.
  p.setPen(palette().color(QPalette::Shadow));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

// In a window 200 wide, x 0 and 1 are the left edge and 198 and 199 the right. A corner gives two
// edges at once; a point inside gives none, which the callers take as no resize.
Qt::Edges TvrToolWindow::EdgesAt(const QPoint& p) const {
  Qt::Edges e;
  if (p.x() < kToolBorder) e |= Qt::LeftEdge;
  if (p.x() >= width() - kToolBorder) e |= Qt::RightEdge;
  if (p.y() < kToolBorder) e |= Qt::TopEdge;
  if (p.y() >= height() - kToolBorder) e |= Qt::BottomEdge;
  return e;
}

void TvrToolWindow::mousePressEvent(QMouseEvent* event) {
  const Qt::Edges e = EdgesAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !e) return;
  // When the platform takes the drag, resizing_ stays empty, so mouseMoveEvent does not resize the
  // window a second time.
  if (windowHandle() && windowHandle()->startSystemResize(e)) return;
  resizing_ = e;  // no system resize on this platform: follow the mouse ourselves
  pressGlobal_ = event->globalPosition().toPoint();
  pressGeometry_ = geometry();
}

void TvrToolWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!resizing_) {
    const Qt::Edges e = EdgesAt(p);
    const bool horz = e & (Qt::LeftEdge | Qt::RightEdge), vert = e & (Qt::TopEdge | Qt::BottomEdge);
    setCursor(horz && vert ? Qt::SizeFDiagCursor : horz ? Qt::SizeHorCursor : vert ? Qt::SizeVerCursor
                                                                                  : Qt::ArrowCursor);
    return;
  }
  // The distance is in global coordinates and is applied to the geometry at the press: dragging
  // the left or top edge moves the window's own origin, so local positions would shift under the
  // mouse.
  const QPoint d = event->globalPosition().toPoint() - pressGlobal_;
  QRect g = pressGeometry_;
  if (resizing_ & Qt::LeftEdge) g.setLeft(g.left() + d.x());
  if (resizing_ & Qt::RightEdge) g.setRight(g.right() + d.x());
  if (resizing_ & Qt::TopEdge) g.setTop(g.top() + d.y());
  if (resizing_ & Qt::BottomEdge) g.setBottom(g.bottom() + d.y());
  // A geometry that is too small is dropped whole, not clamped, so the window keeps the last size
  // that fitted.
  if (g.width() >= 40 && g.height() >= kRolledUpHeight) setGeometry(g);
}

void TvrToolWindow::mouseReleaseEvent(QMouseEvent*) { resizing_ = {}; }

TvrToolCaption::TvrToolCaption(TvrToolWindow& window) : QWidget(&window), window_(window) {
  setObjectName("CaptionStrip");
}

// In a strip 100 wide this is a 12 x 12 square at x 86, y 2, leaving 2 pixels free on the right.
QRect TvrToolCaption::CloseRect() const { return {width() - kToolCaptionHeight + 2, 2, kToolCaptionHeight - 4, kToolCaptionHeight - 4}; }

void TvrToolCaption::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool active = window_.isActiveWindow();
  p.fillRect(rect(), palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
  p.setPen(palette().color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(11);
  p.setFont(f);
  p.drawText(rect().adjusted(3, 0, -kToolCaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
             ToQString(window_.Caption()));
  // The close button: a small raised square with a cross.
  const QRect r = CloseRect();
  p.fillRect(r, palette().button());
  p.setPen(palette().color(QPalette::Shadow));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(QPen(palette().color(QPalette::ButtonText), 1.5));
  p.drawLine(r.topLeft() + QPoint(3, 3), r.bottomRight() - QPoint(3, 3));
  p.drawLine(QPoint(r.right() - 3, r.top() + 3), QPoint(r.left() + 3, r.bottom() - 3));
}

void TvrToolCaption::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (CloseRect().contains(event->position().toPoint())) return;  // acted on at release
  window_.raise();
  window_.activateWindow();
  // The move starts once the mouse goes past the drag distance: a window
  // manager's move would take the second press of a double click.
  pressed_ = true;
  pressGlobal_ = event->globalPosition().toPoint();
  // The point at which the window was gripped. Subtracting it on each move keeps that point under
  // the mouse instead of the window's corner.
  pressOffset_ = pressGlobal_ - window_.pos();
}

void TvrToolCaption::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->globalPosition().toPoint();
  if (pressed_ && !moving_ && (at - pressGlobal_).manhattanLength() >= QApplication::startDragDistance()) {
    pressed_ = false;
    if (window_.windowHandle() && window_.windowHandle()->startSystemMove()) return;
    moving_ = true;  // no system move on this platform: follow the mouse ourselves
  }
  if (moving_) window_.move(at - pressOffset_);
}

void TvrToolCaption::mouseReleaseEvent(QMouseEvent* event) {
  moving_ = false;
  pressed_ = false;
  // The release decides: letting go away from the button leaves the window open.
  if (event->button() == Qt::LeftButton && CloseRect().contains(event->position().toPoint()))
    Guarded([this] { window_.CaptionClose(); });
}

void TvrToolCaption::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || CloseRect().contains(event->position().toPoint())) return;
  // The second press is over as far as dragging goes; moves before its release must not carry the
  // window along.
  moving_ = false;
  pressed_ = false;
  Guarded([this] { window_.CaptionDblClick(); });
  // Rolled up or restored, the window stays the topmost of the designer's tool windows.
  window_.raise();
}

}  // namespace vr
