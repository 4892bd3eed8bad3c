// The dock and its rows.
#include "output/forms/TvrDock.h"

#include <QEvent>
#include <QPainter>
#include <vector>

namespace vr {

TvrDock::TvrDock(QWidget* owner, TvrAlign align) : QWidget(owner), align_(align) {
  resize(Horizontal() ? 185 : 41, Horizontal() ? 41 : 185);
  if (owner) {
    owner->installEventFilter(this);
    show();
  }
}

void TvrDock::SetAlign(TvrAlign value) {
  align_ = value;
  AlignDocks(parentWidget());
}

void TvrDock::AdjustBounds() {
  const QList<QWidget*> all = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  if (all.isEmpty()) {
    if (Horizontal()) resize(width(), 1);
    else resize(1, height());
    AlignDocks(parentWidget());
    return;
  }
  QList<QWidget*> shown;
  for (QWidget* c : all)
    if (!c->isHidden()) shown.push_back(c);
  const bool top = align_ == TvrAlign::Top, bottom = align_ == TvrAlign::Bottom;
  const bool left = align_ == TvrAlign::Left, right = align_ == TvrAlign::Right;
  const int size = Horizontal() ? height() : width();
  int rows = size / RowSize;
  int result = RowSize * rows + 1;
  int p = 0, step = RowSize;
  if (bottom) p = height(), step = -RowSize;
  if (right) p = width(), step = -RowSize;
  // Whether a child stands in the row at p (on it, or across it).
  auto inRow = [&](const QWidget* c) {
    const int lo = Horizontal() ? c->y() : c->x();
    const int hi = lo + (Horizontal() ? c->height() : c->width());
    const int edge = (top || left) ? lo : hi;
    return edge == p || (lo < p && p < hi);
  };
  for (int i = 0; i < rows;) {
    bool used = false;
    for (QWidget* c : shown) used = used || inRow(c);
    if (used) {
      ++i;
      p += step;
      continue;
    }
    // The row is empty: the rows beyond it move into it.
    for (QWidget* c : shown) {
      if (top && c->y() > p) c->move(c->x(), c->y() - RowSize);
      if (bottom && c->y() + c->height() > p) c->move(c->x(), c->y() - RowSize);
      if (left && c->x() > p) c->move(c->x() - RowSize, c->y());
      if (right && c->x() + c->width() > p) c->move(c->x() - RowSize, c->y());
    }
    result -= RowSize;
    --rows;
    if (bottom || right) p += step;
  }
  // A child past the dock's edges makes room for itself.
  for (QWidget* c : shown) {
    int delta = 0;
    if (right && c->x() < 0) delta = 1 - c->x();
    else if (bottom && c->y() < 0) delta = 1 - c->y();
    else if (top && c->y() + c->height() > result) result = c->y() + c->height() + 1;
    else if (left && c->x() + c->width() > result) result = c->x() + c->width() + 1;
    else continue;
    if (delta) {
      result += delta;
      for (QWidget* s : shown) {
        if (right) s->move(s->x() + delta, s->y());
        else s->move(s->x(), s->y() + delta);
      }
    }
    break;
  }
  if (bottom || right) {
    for (QWidget* c : shown) result = std::max(result, right ? c->x() + c->width() : c->y() + c->height());
  }
  // A bottom or right dock grows and shrinks at its inner edge.
  if (top) resize(width(), result);
  else if (left) resize(result, height());
  else if (bottom) setGeometry(x(), y() + height() - result, width(), result);
  else if (right) setGeometry(x() + width() - result, y(), result, height());
  AlignDocks(parentWidget());
}

void TvrDock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
}

bool TvrDock::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget() && e->type() == QEvent::Resize) AlignDocks(parentWidget());
  return QWidget::eventFilter(watched, e);
}

void AlignDocks(QWidget* form) {
  if (!form) return;
  // The dock class has no meta-object of its own, so the children are
  // sorted out by their type, not by Qt's lookup (which would take any
  // widget for a dock).
  std::vector<TvrDock*> docks;
  for (QObject* o : form->children())
    if (auto* d = dynamic_cast<TvrDock*>(o)) docks.push_back(d);
  int top = 0, bottom = form->height();
  for (TvrDock* d : docks)
    if (d->Align() == TvrAlign::Top) {
      d->setGeometry(0, top, form->width(), d->height());
      top += d->height();
    }
  for (TvrDock* d : docks)
    if (d->Align() == TvrAlign::Bottom) {
      bottom -= d->height();
      d->setGeometry(0, bottom, form->width(), d->height());
    }
  int left = 0, right = form->width();
  for (TvrDock* d : docks)
    if (d->Align() == TvrAlign::Left) {
      d->setGeometry(left, top, d->width(), std::max(bottom - top, 0));
      left += d->width();
    }
  for (TvrDock* d : docks)
    if (d->Align() == TvrAlign::Right) {
      right -= d->width();
      d->setGeometry(right, top, d->width(), std::max(bottom - top, 0));
    }
}

}  // namespace vr
