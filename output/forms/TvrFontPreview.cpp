// The font preview window.
#include "output/forms/TvrFontPreview.h"

#include <QLabel>

namespace vr {

// Shows a font's name, written in that font, on a framed label that fills a small tooltip window.
// ShowFace sets the label's font and text together, and Face reads the text back, so the label is
// the only place the current face is kept. PlaceBeside only computes a position; moving and
// showing the window is left to the caller.
TvrFontPreview::TvrFontPreview(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), panel_(new QLabel(this)) {
  resize(kFontPreviewWidth, kFontPreviewHeight);
  panel_->setGeometry(rect());
  panel_->setAlignment(Qt::AlignCenter);
  panel_->setFrameShape(QFrame::Box);
  panel_->setLineWidth(1);
  panel_->setAutoFillBackground(true);
  QPalette pal = panel_->palette();
  // The label fills its ground with the Window role, so the list colours are copied into the roles
  // it paints with.
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
  panel_->setPalette(pal);
  QFont f = panel_->font();
  f.setPointSize(kFontPreviewPointSize);
  panel_->setFont(f);
  hide();
}

void TvrFontPreview::ShowFace(const QString& face) {
  QFont f(face);
  f.setPointSize(kFontPreviewPointSize);
  panel_->setFont(f);
  panel_->setText(face);
}

QString TvrFontPreview::Face() const { return panel_->text(); }

QPoint TvrFontPreview::PlaceBeside(const QRect& control, QSize size, int screenWidth, bool listAbove) {
  const int right = control.x() + control.width(), bottom = control.y() + control.height();
  QPoint at(right, bottom);
  // On a screen 1920 wide, a control at x 1700 and 150 wide would put a 200 wide preview at 1850
  // to 2050, so it moves to 1700 - 1 - 200 = 1499. Touching the edge exactly still counts as
  // fitting.
  if (at.x() + size.width() > screenWidth) at.setX(control.x() - 1 - size.width());
  if (listAbove) at.setY(control.y() - size.height());
  return at;
}

}  // namespace vr
