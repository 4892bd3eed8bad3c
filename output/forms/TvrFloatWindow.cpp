// The float window of a torn-off tool bar.
#include "output/forms/TvrFloatWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include "output/forms/TvrToolBar.h"
#include "platform/rtl/Cp936.h"

namespace vr {

TvrFloatWindow::TvrFloatWindow(QWidget* form, TvrToolBar* toolBar)
    : QWidget(form, Qt::Tool | Qt::FramelessWindowHint), toolBar_(toolBar), client_(new QWidget(this)) {
  client_->move(1, kFloatCaptionHeight + 1);
}

TvrFloatWindow::~TvrFloatWindow() {
  if (QWidget::mouseGrabber() == this) releaseMouse();
  // The tool bar goes with the window (it is our child); it must not
  // free the window again.
  if (toolBar_) toolBar_->FloatWindowGone();
}

void TvrFloatWindow::SetClientSize(int width, int height) {
  client_->resize(width, height);
  resize(width + 2, height + kFloatCaptionHeight + 2);
}

void TvrFloatWindow::SetCaption(const AnsiString& caption) {
  caption_ = caption;
  setWindowTitle(QString::fromStdString(Cp936ToUtf8Lossy(caption)));
  update();
}

void TvrFloatWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A thin frame and a caption strip in the active caption's colours.
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect caption(1, 1, width() - 2, kFloatCaptionHeight);
  p.fillRect(caption, palette().color(QPalette::Highlight));
  QFont f = font();
  f.setPixelSize(kFloatCaptionHeight - 3);
  p.setFont(f);
  p.setPen(palette().color(QPalette::HighlightedText));
  p.drawText(caption.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
}

void TvrFloatWindow::ShowFrame() {
  if (!frame_) frame_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
  frame_->setGeometry(dragRect_);
  frame_->show();
}

void TvrFloatWindow::BeginDrag(QPoint screen) {
  dragRect_ = QRect(screen, size());
  ShowFrame();
  dragging_ = true;
}

void TvrFloatWindow::DragTo(QPoint screen) {
  if (!dragging_) return;
  dragRect_.moveTopLeft(screen);
  QWidget* form = Form();
  TvrToolBar* bar = toolBar_;
  if (form && bar && bar->DockAtPoint(form, form->mapFromGlobal(screen))) {
    // Docked: the tool bar carries the drag on, and this window goes.
    if (frame_) frame_->hide();
    dragging_ = false;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    return;
  }
  ShowFrame();
}

void TvrFloatWindow::EndDrag() {
  if (frame_) frame_->hide();
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (!dragging_) return;
  move(dragRect_.topLeft());
  show();
  dragging_ = false;
}

void TvrFloatWindow::mousePressEvent(QMouseEvent* e) { BeginDrag(e->globalPosition().toPoint()); }
void TvrFloatWindow::mouseMoveEvent(QMouseEvent* e) { DragTo(e->globalPosition().toPoint()); }
void TvrFloatWindow::mouseReleaseEvent(QMouseEvent*) { EndDrag(); }

}  // namespace vr
