// The dockable tool bar, its drag box and its children.
#include "output/forms/TvrToolBar.h"

#include <QChildEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "output/forms/FormPlacement.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrFloatWindow.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// Moves a tool bar between docks and a floating window and lays out its children. The bar's parent
// decides where it stands: a TvrDock, or the client of its float window while isFloat_ is set. A
// drag runs from BeginDrag through DragTo to MoveInDock, which shifts the bar along its dock or
// tears it off; DockAtPoint brings it back. After a change of parent, ArrangeControls turns the
// bar and its children to the new direction and AlignControls places them. The aligning_ and
// relayingOut_ flags keep the events these steps raise from starting them again.
constexpr const char* kAlignProperty = "Align";

// Process-wide: windows of the window thread.
std::vector<TvrToolBar*>& FloatingList() {
  static std::vector<TvrToolBar*> list;
  return list;
}

// Tells along which axis aligned widgets stack, not how a bar runs: Top and Bottom stack down y. A
// bar in a top or bottom dock therefore passes IsVertical although its children stand side by
// side.
bool IsVertical(TvrAlign a) { return a == TvrAlign::Top || a == TvrAlign::Bottom; }
bool IsHorizontal(TvrAlign a) { return a == TvrAlign::Left || a == TvrAlign::Right; }

// A one-pixel raised frame: light top and left, dark bottom and right.
void RaisedFrame(QPainter& p, const QRect& r, const QPalette& pal) {
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// A new child of a tool bar is aligned left, shown with it and goes after
// the children it already has; on a tool bar that stands in a dock it takes
// the dock's direction: top in a left or right dock, else left.
void AlignOnToolBar(QWidget* child) {
  SetAlignOf(child, TvrAlign::Left);
  QWidget* owner = child->parentWidget();
  if (!owner) return;
  // The layout orders children by position, so a start at the owner's far corner puts the new one
  // behind those already placed.
  child->move(owner->width(), owner->height());
  child->show();
  auto* bar = dynamic_cast<TvrToolBar*>(owner);
  if (!bar || !bar->parentWidget()) return;
  SetAlignOf(child, bar->Vertical() ? TvrAlign::Top : TvrAlign::Left);
}

}  // namespace

TvrAlign AlignOf(const QWidget* w) {
  // A widget never given the property reads as None; AlignControls places no such child, but
  // ArrangeControls gives a visible one an alignment first.
  const QVariant v = w->property(kAlignProperty);
  return v.isValid() ? static_cast<TvrAlign>(v.toInt()) : TvrAlign::None;
}

void SetAlignOf(QWidget* w, TvrAlign align) { w->setProperty(kAlignProperty, static_cast<int>(align)); }

// ---- the drag box ------------------------------------------------------------------

TvrDragBox::TvrDragBox(TvrToolBar* bar) : QWidget(bar), bar_(bar) {
  resize(kDragBoxSize, kDragBoxSize);
  SetAlignOf(this, TvrAlign::Left);
}

void TvrDragBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  // Two raised bars along the tool bar's direction.
  for (int from : {2, 5}) {
    if (bar_->Horizontal()) RaisedFrame(p, QRect(from, 0, 3, height()), palette());
    else if (bar_->Vertical()) RaisedFrame(p, QRect(0, from, width(), 3), palette());
  }
}

// Screen coordinates are passed on because the bar moves under the mouse during the drag, which
// would shift positions relative to the box.
void TvrDragBox::mousePressEvent(QMouseEvent* e) { bar_->BeginDrag(e->globalPosition().toPoint()); }
void TvrDragBox::mouseMoveEvent(QMouseEvent* e) { bar_->DragTo(e->globalPosition().toPoint()); }
void TvrDragBox::mouseReleaseEvent(QMouseEvent*) { bar_->EndDrag(); }

// ---- the tool bar ------------------------------------------------------------------

TvrToolBar::TvrToolBar(QWidget* owner) : QWidget(owner) {
  // Made first, since resizeEvent and AlignControls use the box without a null test.
  dragBox_ = new TvrDragBox(this);
  resize(185, kToolBarHeight);
  // Without an owner, showing the bar would open it as a window of its own.
  if (owner) show();
}

TvrToolBar::~TvrToolBar() {
  // The list holds plain pointers, so a destroyed bar must not stay in it.
  LeaveFloatingList();
  if (floatWindow_) {
    // Goes on its own; the window is not the one destroying us.
    floatWindow_->ReleaseToolBar();
    floatWindow_->deleteLater();
  }
}

TvrDock* TvrToolBar::Dock() const { return dynamic_cast<TvrDock*>(parentWidget()); }
// Off a dock both Horizontal and Vertical are false, so neither can stand for the negation of the
// other.
bool TvrToolBar::Horizontal() const { return Dock() && Dock()->Horizontal(); }
bool TvrToolBar::Vertical() const { return Dock() && !Dock()->Horizontal(); }

const std::vector<TvrToolBar*>& TvrToolBar::FloatingToolBars() { return FloatingList(); }

void TvrToolBar::LeaveFloatingList() {
  auto& list = FloatingList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// While floating, the window's state counts and not the bar's. isHidden looks at the widget's own
// state, so a bar on a form that is not yet on screen can still count as shown.
bool TvrToolBar::IsShown() const { return isFloat_ && floatWindow_ ? !floatWindow_->isHidden() : !isHidden(); }

void TvrToolBar::SetShown(bool value) {
  if (isFloat_ && floatWindow_) floatWindow_->setVisible(value);
  else setVisible(value);
}

std::vector<QWidget*> TvrToolBar::Children() const {
  std::vector<QWidget*> r;
  // The drag box and hidden children are included; callers filter them. Widgets past
  // kMaxToolBarChildren are left out of the layout.
  for (QObject* o : children())
    if (o->isWidgetType() && r.size() < kMaxToolBarChildren) r.push_back(static_cast<QWidget*>(o));
  return r;
}

void TvrToolBar::AddToDock(TvrDock* dock) {
  switch (dock->Align()) {
    // The bar starts overlapping the dock by a single pixel line. In a bottom dock a bar 26 high
    // gets y = -25 and covers lines -25 to 0; DockTo then has the dock adjust its bounds.
    case TvrAlign::Top: DockTo(dock, 0, dock->height() - 1); break;
    case TvrAlign::Bottom: DockTo(dock, 0, 1 - height()); break;
    case TvrAlign::Left: DockTo(dock, dock->width() - 1, 0); break;
    case TvrAlign::Right: DockTo(dock, 1 - width(), 0); break;
    default: DockTo(dock, 0, 0); break;
  }
}

void TvrToolBar::DockTo(TvrDock* dock, int x, int y) {
  hide();
  if (floatWindow_) {
    TvrFloatWindow* window = floatWindow_;
    window->hide();
    window->ReleaseToolBar();
    floatWindow_ = nullptr;
    // The bar must leave the window before the window is deleted, as a Qt parent deletes its
    // children. The deletion is deferred because this call can come from the window's own drag
    // handling.
    setParent(dock);
    window->deleteLater();
  }
  // For a bar coming from a float window this is already the new dock; only a move between two
  // docks leaves an old one whose bounds need adjusting.
  TvrDock* old = Dock();
  setParent(dock);
  if (old && old != dock) old->AdjustBounds();
  isFloat_ = false;
  dragBox_->show();
  // Needs the new parent in place, because the direction is read from Dock(). The bar is still
  // hidden, so the turning isn't seen.
  ArrangeControls();
  move(x, y);
  show();
  dock->AdjustBounds();
  LeaveFloatingList();
}

void TvrToolBar::FloatAt(int x, int y) {
  isFloat_ = true;
  // A bar that already floats only has its window moved, which also keeps it from entering the
  // floating list twice.
  if (floatWindow_) {
    floatWindow_->move(x, y);
    return;
  }
  // The dock and form are looked up before the bar changes parent, when they can still be reached
  // from it.
  TvrDock* old = Dock();
  QWidget* form = old ? old->window() : parentWidget() ? window() : nullptr;
  hide();
  dragBox_->hide();
  floatWindow_ = new TvrFloatWindow(form, this);  // the form owns it
  floatWindow_->move(x, y);
  floatWindow_->SetCaption(Caption);
  setParent(floatWindow_->Client());
  ArrangeControls();
  if (old) old->AdjustBounds();
  // The bar's width still includes the drag box, now hidden and left out of the layout, so the
  // client is made narrower by that much.
  floatWindow_->SetClientSize(width() - kDragBoxSize, height());
  move(0, 0);
  show();
  FloatingList().push_back(this);
}

void TvrToolBar::FloatAtCursor() {
  isFloat_ = true;
  const QPoint at = QCursor::pos();
  FloatAt(at.x(), at.y());
  dragging_ = false;
  // The drag goes on without a new press: the window takes the mouse and starts from the same
  // cursor point, while the bar's own drag has just been ended.
  floatWindow_->grabMouse();
  floatWindow_->BeginDrag(at);
}

// Returns true when the bar was moved or floats, false when it stays put for want of a place. The
// wanted position is corrected against the dock's ends and the other bars until a pass changes
// nothing, four passes at most.
bool TvrToolBar::MoveInDock(int x, int y) {
  if (isFloat_) return true;
  TvrDock* dock = Dock();
  if (!dock) return false;
  const bool horizontal = dock->Horizontal();
  const int w = width(), h = height();
  bool floating = false, changed = true;
  int passes = 0;
  while (changed && passes < 4 && !floating) {
    changed = false;
    ++passes;
    // Along the row: a for the position along it, b across it.
    int& a = horizontal ? x : y;
    const int b = horizontal ? y : x;
    const int len = horizontal ? w : h, thick = horizontal ? h : w;
    const int room = horizontal ? dock->width() : dock->height();
    // Tested before the clamp to 0, which would wipe out how far the bar was pulled past the
    // start.
    if (a < -kTearOffDistance) floating = true;
    if (a < 0) a = 0, changed = true;
    if (a + len > room) a = room - len, changed = true;
    for (QObject* o : dock->children()) {
      auto* c = o->isWidgetType() ? static_cast<QWidget*>(o) : nullptr;
      if (!c || c == this || c->isHidden()) continue;
      const int cA = horizontal ? c->x() : c->y(), cLen = horizontal ? c->width() : c->height();
      const int cB = horizontal ? c->y() : c->x(), cThick = horizontal ? c->height() : c->width();
      // Skips bars of other rows: the extents across the row must overlap. With a bar 26 thick at
      // 0, b = 10 shares its row and b = 26 does not.
      if (!((cB <= b && b < cB + cThick) || (b <= cB && cB < b + thick))) continue;
      // A start inside the other bar goes to its end, a start before it that reaches into it goes
      // back. Against a bar at 100, 50 long, a bar 40 long wanted at 120 lands at 150, and one
      // wanted at 80 lands at 60.
      if (cA <= a && a < cA + cLen) a = cA + cLen, changed = true;
      if (a < cA && cA < a + len) a = cA - len, changed = true;
    }
  }
  if (!CanFloat) floating = false;
  if (floating) {
    FloatAtCursor();
    return true;
  }
  if (changed) return false;  // needed three or more passes
  // The last pass, which finds nothing to change, is counted too: 1 means the place was free, 2
  // that one round of corrections was enough.
  if (passes > 2) return false;
  // Holds the dock's old thickness when the bar sticks out across the rows. If AdjustBounds leaves
  // that thickness as it was, no row was made for the bar and it floats: with a dock 26 high and y
  // = 26, a new height of 52 keeps the bar docked, while 26 tears it off.
  int edge = 0;
  if (horizontal && (y < 0 || y + h > dock->height())) edge = dock->height();
  if (!horizontal && (x < 0 || x + w > dock->width())) edge = dock->width();
  move(x, y);
  dock->AdjustBounds();
  if (CanFloat && edge == (horizontal ? dock->height() : dock->width())) FloatAtCursor();
  return true;
}

// The point is in the form's coordinates, as only docks that are direct children of the form are
// searched. The first hit wins.
bool TvrToolBar::DockAtPoint(QWidget* form, QPoint p) {
  TvrDock* dock = nullptr;
  for (QObject* o : form->children()) {
    auto* d = dynamic_cast<TvrDock*>(o);
    // Both ends are included, so an empty dock of no height can still be hit on its line.
    if (d && p.x() >= d->x() && p.x() <= d->x() + d->width() && p.y() >= d->y() && p.y() <= d->y() + d->height()) {
      dock = d;
      break;
    }
  }
  if (!dock) return false;
  if (Orientation == toHorzOnly && !dock->Horizontal()) return false;
  if (Orientation == toVertOnly && dock->Horizontal()) return false;
  int x, y;
  if (dock->Horizontal()) {
    x = p.x() - dock->x();
    // Pulls the bar back inside the far end: at point 300 in a dock 400 wide, a bar 185 wide goes
    // to 215. The clamp to 0 comes second, so a bar longer than the dock begins at its start.
    if (x + width() > dock->width()) x = dock->width() - width();
    x = std::max(x, 0);
    y = dock->Align() == TvrAlign::Bottom ? 1 - height() : dock->height() - 1;
  } else {
    y = p.y() - dock->y();
    if (y + height() > dock->height()) y = dock->height() - height();
    y = std::max(y, 0);
    x = dock->Align() == TvrAlign::Right ? 1 - width() : dock->width() - 1;
  }
  DockTo(dock, x, y);
  // Continues the drag on the bar without a new press. It must follow DockTo, which hides and
  // shows the bar, because only a visible widget can grab the mouse.
  grabMouse();
  BeginDrag(QCursor::pos());
  return true;
}

void TvrToolBar::ArrangeControls() {
  // The children are laid out once, at the end.
  aligning_ = true;
  std::vector<QWidget*> kids = Children();
  const TvrAlign parentAlign = Dock() ? Dock()->Align() : TvrAlign::None;
  // True when the bar runs along x, in a top or bottom dock or with no dock at all.
  const bool across = parentAlign == TvrAlign::None || IsVertical(parentAlign);
  const size_t n = kids.size();
  for (size_t pass = 0; pass < n; ++pass)
    for (size_t j = 0; j + 1 < n; ++j) {
      QWidget* a = kids[j];
      QWidget* b = kids[j + 1];
      if (a->isHidden()) continue;
      if (across ? a->x() > b->x()
                 : IsVertical(AlignOf(a)) && IsVertical(AlignOf(b)) && a->y() > b->y())
        std::swap(kids[j], kids[j + 1]);
    }
  if (across) {
    // Swapping the sides lays the longer one along the bar; a bar already lying that way keeps its
    // size, so repeated calls do not turn it back.
    if (width() < height()) resize(height(), width());
    for (QWidget* c : kids) {
      // Children already aligned left or right are left alone. Visible ones without an alignment
      // are not, and end up aligned left.
      if (c->isHidden() || IsHorizontal(AlignOf(c))) continue;
      if (AlignOf(c) == TvrAlign::Bottom) {
        SetAlignOf(c, TvrAlign::Right);
      } else {
        // Swapping the coordinates turns the order down the bar into the order along it: a
        // top-aligned child at (1, 40) goes to (40, 1), and AlignControls then sorts by x.
        c->move(c->y(), c->x());
        SetAlignOf(c, TvrAlign::Left);
      }
    }
  } else if (IsHorizontal(parentAlign)) {
    // The same turn the other way, for a bar in a left or right dock.
    if (height() < width()) resize(height(), width());
    for (QWidget* c : kids) {
      if (c->isHidden() || IsVertical(AlignOf(c))) continue;
      if (AlignOf(c) == TvrAlign::Right) {
        SetAlignOf(c, TvrAlign::Bottom);
      } else {
        c->move(c->y(), c->x());
        SetAlignOf(c, TvrAlign::Top);
      }
    }
  }
  aligning_ = false;
  AlignControls();
}

void TvrToolBar::AdjustSize() {
  // Comes before measuring because it may turn the bar, and the thickness kept below must be the
  // turned one.
  ArrangeControls();
  const TvrAlign parentAlign = Dock() ? Dock()->Align() : TvrAlign::None;
  int sum = 0;
  const bool across = parentAlign == TvrAlign::None || IsVertical(parentAlign);
  for (QWidget* c : Children())
    if (!c->isHidden()) sum += across ? c->width() : c->height();
  if (across) resize(sum + 4, height());
  else resize(width(), sum + 4);
}

// Lays the visible children out one pixel inside the border: top and
// bottom ones across the whole width first, then left and right ones in
// the height that remains, each group in the order of its positions.
void TvrToolBar::AlignControls() {
  // Stops calls from events raised by the layout itself, and those that arrive while
  // ArrangeControls has turned only some of the children.
  if (aligning_) return;
  aligning_ = true;
  QRect room = rect().adjusted(1, 1, -1, -1);
  // The drag box is a square at the start, stretched across the bar only.
  dragBox_->resize(kDragBoxSize, kDragBoxSize);
  std::vector<QWidget*> kids = Children();
  kids.erase(std::remove_if(kids.begin(), kids.end(), [](QWidget* c) { return c->isHidden(); }), kids.end());
  auto placed = [&](TvrAlign align, bool byX) {
    std::vector<QWidget*> r;
    for (QWidget* c : kids)
      if (AlignOf(c) == align) r.push_back(c);
    // Equal positions keep the child order, so repeated layouts don't swap such children.
    std::stable_sort(r.begin(), r.end(), [byX](QWidget* a, QWidget* b) { return byX ? a->x() < b->x() : a->y() < b->y(); });
    return r;
  };
  for (QWidget* c : placed(TvrAlign::Top, false)) {
    c->setGeometry(room.left(), room.top(), room.width(), c->height());
    room.setTop(room.top() + c->height());
  }
  std::vector<QWidget*> bottoms = placed(TvrAlign::Bottom, false);
  // Taken from the last back, so the bottommost child lies at the edge and the order is kept.
  // QRect's bottom is inclusive: with room down to 24, a child 8 high leaves room to 16 and covers
  // 17 to 24.
  for (auto it = bottoms.rbegin(); it != bottoms.rend(); ++it) {
    room.setBottom(room.bottom() - (*it)->height());
    (*it)->setGeometry(room.left(), room.bottom() + 1, room.width(), (*it)->height());
  }
  for (QWidget* c : placed(TvrAlign::Left, true)) {
    c->setGeometry(room.left(), room.top(), c->width(), room.height());
    room.setLeft(room.left() + c->width());
  }
  std::vector<QWidget*> rights = placed(TvrAlign::Right, true);
  for (auto it = rights.rbegin(); it != rights.rend(); ++it) {
    room.setRight(room.right() - (*it)->width());
    (*it)->setGeometry(room.right() + 1, room.top(), (*it)->width(), room.height());
  }
  aligning_ = false;
}

void TvrToolBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The drag box goes back to the start, along the tool bar's direction.
  dragBox_->setGeometry(0, 0, kDragBoxSize, kDragBoxSize);
  // The other children start at 1 or later, so the box at 0 sorts first in its group.
  SetAlignOf(dragBox_, Horizontal() ? TvrAlign::Left : TvrAlign::Top);
  AlignControls();
}

void TvrToolBar::childEvent(QChildEvent* e) {
  QWidget::childEvent(e);
  // Each child's showing and hiding is heard (the drag box's is the bar's
  // own doing when it docks or floats).
  if (e->type() == QEvent::ChildAdded && e->child()->isWidgetType() && e->child() != dragBox_)
    e->child()->installEventFilter(this);
  // At ChildAdded the child's constructor is still running, so its size and alignment aren't set;
  // the layout waits for ChildPolished. A removal closes the gap but does not shorten the bar.
  if (e->type() == QEvent::ChildPolished || e->type() == QEvent::ChildRemoved) AlignControls();
}

bool TvrToolBar::eventFilter(QObject* watched, QEvent* e) {
  // These events report a child's own showing or hiding, not that of the whole form. The parent
  // test leaves out a child that has moved elsewhere but still carries the filter.
  if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && watched->parent() == this &&
      watched != dragBox_)
    ChildVisibilityChanged();
  return QWidget::eventFilter(watched, e);
}

void TvrToolBar::ChildVisibilityChanged() {
  // A bar still being filled is laid out when it is docked.
  if (relayingOut_ || aligning_ || (!Dock() && !isFloat_)) return;
  relayingOut_ = true;
  AdjustSize();
  if (TvrDock* dock = Dock()) {
    // Uses the length AdjustSize has just set, and runs before the dock adjusts its bounds to the
    // bars' new places.
    PushRowNeighbours();
    dock->AdjustBounds();
  } else if (floatWindow_) {
    floatWindow_->SetClientSize(width() - kDragBoxSize, height());
  }
  relayingOut_ = false;
}

void TvrToolBar::PushRowNeighbours() {
  TvrDock* dock = Dock();
  if (!dock) return;
  const bool horizontal = dock->Horizontal();
  // The bars of the row, in their order along it.
  std::vector<QWidget*> row;
  const int across = horizontal ? y() : x();
  for (QObject* o : dock->children()) {
    auto* c = o->isWidgetType() ? static_cast<QWidget*>(o) : nullptr;
    // A row is the visible widgets with exactly the same start across the dock.
    if (c && !c->isHidden() && (horizontal ? c->y() : c->x()) == across) row.push_back(c);
  }
  std::sort(row.begin(), row.end(),
            [horizontal](QWidget* a, QWidget* b) { return horizontal ? a->x() < b->x() : a->y() < b->y(); });
  auto start = [horizontal](QWidget* c) { return horizontal ? c->x() : c->y(); };
  auto end = [horizontal](QWidget* c) { return horizontal ? c->x() + c->width() : c->y() + c->height(); };
  auto it = std::find(row.begin(), row.end(), static_cast<QWidget*>(this));
  if (it == row.end()) return;
  for (auto prev = it, next = it + 1; next != row.end(); prev = next++) {
    // The push ends at the first bar that is not overlapped. If this bar now ends at 120, a
    // neighbour at 100, 50 long, moves to 120; one at 150 then moves to 170, but one at 200 would
    // stay. Bars in front are not moved.
    if (start(*next) >= end(*prev)) break;
    if (horizontal) (*next)->move(end(*prev), (*next)->y());
    else (*next)->move((*next)->x(), end(*prev));
  }
}

void TvrToolBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  if (!isFloat_) RaisedFrame(p, rect(), palette());
}

void TvrToolBar::BeginDrag(QPoint screen) {
  startX_ = screen.x();
  startY_ = screen.y();
  dragging_ = true;
}

void TvrToolBar::DragTo(QPoint screen) {
  // The float window handles its own drag, so a late move message only ends the bar's.
  if (isFloat_) {
    unsetCursor();
    dragging_ = false;
    return;
  }
  TvrDock* dock = Dock();
  if (!dragging_ || !dock) return;
  // Across rows a whole row at a time, along a row pixel by pixel.
  const int stepX = dock->Horizontal() ? 1 : dock->RowSize;
  const int stepY = dock->Horizontal() ? dock->RowSize : 1;
  // Division drops the part short of a full step, in either direction: with rows of 26, a distance
  // of 25 gives 0, 30 gives 26 and -30 gives -26.
  const int dx = (screen.x() - startX_) / stepX * stepX;
  const int dy = (screen.y() - startY_) / stepY * stepY;
  if ((dx || dy) && MoveInDock(x() + dx, y() + dy)) {
    // Only an axis that moved gets a new start, so small movements across the rows add up to a
    // full step. After a refused move both starts stay, and the next one tries the whole distance
    // again.
    if (dx) startX_ = screen.x();
    if (dy) startY_ = screen.y();
  }
}

void TvrToolBar::EndDrag() {
  dragging_ = false;
  // DockAtPoint grabs the mouse explicitly and that grab has to be given back; after an ordinary
  // press there is none.
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

void TvrToolBar::mousePressEvent(QMouseEvent* e) { BeginDrag(e->globalPosition().toPoint()); }
void TvrToolBar::mouseMoveEvent(QMouseEvent* e) { DragTo(e->globalPosition().toPoint()); }
void TvrToolBar::mouseReleaseEvent(QMouseEvent*) { EndDrag(); }

// ---- saved state -------------------------------------------------------------------

void TvrToolBar::SaveState() {
  TPlacementKey key("ToolBar\\" + ComponentName(*this), true);
  key.WriteBool("isFloat", isFloat_);
  key.WriteBool("isVisible", IsShown());
  // A floating bar saves its window's place, a docked one its position inside the dock.
  const QPoint at = isFloat_ && floatWindow_ ? FramePlace(*floatWindow_) : pos();
  key.WriteInt("XPosition", at.x());
  key.WriteInt("YPosition", at.y());
  key.WriteInt("Width", width());
  key.WriteInt("Height", height());
  if (TvrDock* dock = Dock()) key.WriteText("DockName", ComponentName(*dock));
}

void TvrToolBar::RestoreState() {
  TPlacementKey key("ToolBar\\" + ComponentName(*this), false);
  SetShown(false);
  // A missing value falls back to the bar's present one.
  const int x = key.ReadInt("XPosition", this->x()), y = key.ReadInt("YPosition", this->y());
  // Done before docking, because DockTo may turn the bar and swap these sides.
  resize(key.ReadInt("Width", width()), key.ReadInt("Height", height()));
  if (!key.ReadBool("isFloat", false)) {
    move(x, y);
    const AnsiString current = parentWidget() ? ComponentName(*parentWidget()) : AnsiString();
    const AnsiString name = key.ReadText("DockName", current);
    // The docks are the form's: the window the tool bar floats over, or the
    // one its dock is on.
    QWidget* form = floatWindow_ ? floatWindow_->Form() : Dock() ? Dock()->window() : nullptr;
    if (form) {
      TvrDock* dock = nullptr;
      // Other widgets may bear the same name, so the search goes on until one is a dock; otherwise
      // dock ends null and the bar stays where it is.
      for (QWidget* w : form->findChildren<QWidget*>(QString::fromStdString(Cp936ToUtf8Lossy(name))))
        if ((dock = dynamic_cast<TvrDock*>(w))) break;
      if (dock && dock != parentWidget()) DockTo(dock, x, y);
    }
    AdjustSize();
  } else {
    FloatAt(x, y);
  }
  // Comes last, since docking and floating both show the bar, and only now is it settled whether
  // the bar or its window has to be shown or hidden.
  SetShown(key.ReadBool("isVisible", true));
}

// ---- children ----------------------------------------------------------------------

TvrTBButton::TvrTBButton(QWidget* owner) : TvrSpeedButton(owner) {
  SetFlat(true);
  AlignOnToolBar(this);
}

TvrTBSeparator::TvrTBSeparator(QWidget* owner) : QWidget(owner) {
  // Set before AlignOnToolBar, whose show makes a placed bar measure the child at once. The side
  // across the bar is later stretched, so 8 remains as the length along it.
  resize(8, 8);
  AlignOnToolBar(this);
}

void TvrTBSeparator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  if (!DrawBevel) return;
  const int w = width(), h = height();
  // A groove across the middle: shadow, then highlight.
  if (IsVertical(AlignOf(this))) {
    // In a bar that runs down, the groove lies level; at a height of 8 the dark line is at 3 and
    // the light one at 4.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(2, h / 2 - 1, w - 2, h / 2 - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(2, h / 2, w - 2, h / 2);
  } else {
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(w / 2 - 1, 2, w / 2 - 1, h - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(w / 2, 2, w / 2, h - 2);
  }
}

TvrTBPanel::TvrTBPanel(QWidget* owner) : QWidget(owner) {
  resize(8, 8);
  // Goes through the same steps as a separator, but paints only the button colour.
  AlignOnToolBar(this);
}

void TvrTBPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
}

}  // namespace vr
