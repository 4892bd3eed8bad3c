// Control helpers over Qt widgets.
#include "platform/ui/ControlHelpers.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace vr {

// Enables or greys a group of widgets together, and finds the innermost child widget under a point
// by going down through containers.
void EnableControls(std::initializer_list<QWidget*> controls, bool enabled) {
  for (QWidget* w : controls) {
    if (!w) continue;
    w->setEnabled(enabled);
    QPalette pal = w->palette();
    if (qobject_cast<QLabel*>(w)) {
      pal.setColor(QPalette::WindowText, enabled ? pal.color(QPalette::Active, QPalette::WindowText)
                                                 : pal.color(QPalette::Disabled, QPalette::WindowText));
    } else {
      pal.setColor(QPalette::Base, enabled ? pal.color(QPalette::Active, QPalette::Base)
                                           : pal.color(QPalette::Active, QPalette::Button));
    }
    w->setPalette(pal);
  }
}

QWidget* FindControlAtPoint(QWidget* parent, const QPoint& point) {
  if (!parent) return nullptr;
  const QObjectList& kids = parent->children();
  // Later children are drawn over earlier ones, so going backwards meets the topmost first.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    if (!w || w->isWindow() || w->isHidden()) continue;
    const QRect r = w->geometry();
    // The right and bottom ends are outside: a child at 10 with width 5 takes x from 10 to 14.
    if (point.x() < r.left() || point.y() < r.top() || point.x() >= r.left() + r.width() ||
        point.y() >= r.top() + r.height())
      continue;
    bool container = false;
    for (QObject* c : w->children())
      if (auto* cw = qobject_cast<QWidget*>(c); cw && !cw->isWindow()) container = true;
    if (!container) return w;
    // The point is made relative to the container; when nothing inside is hit, the search goes on
    // with the siblings below.
    if (QWidget* inner = FindControlAtPoint(w, point - r.topLeft())) return inner;
  }
  return nullptr;
}

}  // namespace vr
