// The title-bar buttons and the caption strip they sit on.
#include "design-forms/builder/TqoCaptionBarButtons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>
#include <qdrawutil.h>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// The built-in pictures: drawn on a green ground, which (as the top-left
// pixel's colour) is transparent when the button draws them.
QImage BuiltInGlyph(TqoButtonGlyph g) {
  QImage img(12, 10, QImage::Format_ARGB32);
  // The green ground must stay visible at pixel (0, 0), which Transparent samples. The shapes
  // below all start at x or y 1 or further in for that reason.
  img.fill(QColor(0, 255, 0));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  switch (g) {
    case TqoButtonGlyph::bgRollUp:  // a bar with a triangle pointing up
      p.drawRect(1, 1, 10, 2);
      p.drawPolygon(QPolygon({QPoint(6, 3), QPoint(11, 9), QPoint(1, 9)}));
      break;
    case TqoButtonGlyph::bgRollDown:  // a triangle pointing down onto a bar
      p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(11, 1), QPoint(6, 6)}));
      p.drawRect(1, 7, 10, 2);
      break;
    case TqoButtonGlyph::bgStayOn:  // a pin standing
      p.drawRect(4, 1, 4, 5);
      p.drawRect(2, 6, 8, 1);
      p.drawRect(5, 7, 2, 3);
      break;
    case TqoButtonGlyph::bgStayOff:  // a pin lying
      p.drawRect(1, 3, 5, 4);
      p.drawRect(6, 1, 1, 8);
      p.drawRect(7, 4, 4, 2);
      break;
    default:
      // Any other glyph leaves the plain green ground, which becomes fully transparent, so nothing
      // is seen.
      break;
  }
  return img;
}

// A bitmap with its top-left pixel's colour made transparent.
QPixmap Transparent(const QImage& img) {
  // A null image has no pixel to sample. The null pixmap returned instead draws nothing, as for a
  // button whose Glyph was not set.
  if (img.isNull()) return {};
  QPixmap pm = QPixmap::fromImage(img);
  pm.setMask(QBitmap::fromImage(img.createMaskFromColor(img.pixel(0, 0), Qt::MaskInColor)));
  return pm;
}

QStyle::StandardPixmap SystemImage(TqoButtonGlyph g) {
  switch (g) {
    case TqoButtonGlyph::bgClose: return QStyle::SP_TitleBarCloseButton;
    case TqoButtonGlyph::bgHelp: return QStyle::SP_TitleBarContextHelpButton;
    case TqoButtonGlyph::bgMaximize: return QStyle::SP_TitleBarMaxButton;
    case TqoButtonGlyph::bgMinimize: return QStyle::SP_TitleBarMinButton;
    // Stands for bgRestore; Paint asks for a system image only after IsSystemImage has accepted
    // the glyph.
    default: return QStyle::SP_TitleBarNormalButton;
  }
}

// Must list the same glyphs as SystemImage handles. One missing here would be drawn as a built-in
// picture, and one missing there would show the restore icon.
bool IsSystemImage(TqoButtonGlyph g) {
  return g == TqoButtonGlyph::bgClose || g == TqoButtonGlyph::bgHelp || g == TqoButtonGlyph::bgMaximize ||
         g == TqoButtonGlyph::bgMinimize || g == TqoButtonGlyph::bgRestore;
}

}  // namespace

// --- TqoCaptionButton ---

void TqoCaptionButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  // Hands the new setting to the rest of the group; false leaves their down states alone.
  GroupChanged(false);
}

void TqoCaptionButton::SetButtonType(TqoButtonTypes t) {
  type_ = t;
  rolledUp_ = false;
  stayOnTop_ = false;
  owner_->Redraw();
}

void TqoCaptionButton::SetName(const AnsiString& name) {
  for (int i = 0; i < owner_->Buttons.Count(); ++i) {
    TqoCaptionButton* other = owner_->Buttons.Items(i);
    // Thrown before the assignment, so the old name survives a clash. The button itself is
    // skipped, which allows a change of case only, as the comparison ignores case.
    if (other != this && SameText(other->name_, name)) throw EComponentError(kDuplicatedButtonName);
  }
  name_ = name;
}

void TqoCaptionButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;  // an ungrouped button cannot be down
  if (v == down_) return;
  // This refusal applies to callers of SetDown. GroupChanged raises the other buttons by writing
  // their down_ directly, and so gets past it.
  if (down_ && !allowAllUp_) return;  // raised only by another button of the group
  down_ = v;
  // Called after down_ is set, because GroupChanged tests it before raising the others.
  if (v) GroupChanged(true);
  owner_->Redraw();
}

void TqoCaptionButton::SetGroupIndex(int v) {
  groupIndex_ = v;
  if (v == 0) {
    allowAllUp_ = false;
    down_ = false;
  }
  // The members of the group joined take over this button's AllowAllUp, not the other way round.
  // For index 0 the call returns at once.
  GroupChanged(false);
  owner_->Redraw();
}

void TqoCaptionButton::GroupChanged(bool downChanged) {
  if (groupIndex_ == 0) return;
  for (int i = 0; i < owner_->Buttons.Count(); ++i) {
    TqoCaptionButton* o = owner_->Buttons.Items(i);
    if (o == this || o->groupIndex_ != groupIndex_) continue;
    // Keeps at most this button down when it has just been pressed in; the setting in the next
    // line is copied on every call.
    if (downChanged && down_) o->down_ = false;
    o->allowAllUp_ = allowAllUp_;
  }
}

void TqoCaptionButton::SetEnabled(bool v) {
  enabled_ = v;
  owner_->Redraw();
}

void TqoCaptionButton::SetVisible(bool v) {
  visible_ = v;
  owner_->Redraw();
}

// SetRolledUp divides by the speed, so the lower limit has to stay above zero.
void TqoCaptionButton::SetSpeed(int v) { speed_ = std::clamp(v, kMinSpeed, kMaxSpeed); }

void TqoCaptionButton::SetRolledUp(bool v) {
  if (type_ != TqoButtonTypes::btRoller || v == rolledUp_) return;
  QWidget* w = owner_->Window();
  const int rolled = owner_->RolledUpHeight();
  if (v) {
    // Remembered before the first resize, since rolling down returns to exactly this height.
    heightBeforeRollUp_ = w->height();
    if (Animate) {
      // The loop covers all but the last stretch and the resize after it sets the exact height.
      // With 100 pixels above kCaptionHeight and speed 10 there are 100 / 10 - 1 = 9 steps, or 90
      // pixels. A window barely taller than the caption gives zero or fewer steps and is resized
      // at once.
      const int steps = (heightBeforeRollUp_ - kCaptionHeight) / speed_ - 1;
      for (int i = 1; i <= steps; ++i) {
        w->resize(w->width(), heightBeforeRollUp_ - i * speed_);
        // repaint draws immediately; update would wait for the event loop, which does not run
        // during this loop, and the steps would not be seen.
        w->repaint();
      }
    }
    w->resize(w->width(), rolled);
  } else {
    if (Animate) {
      const int steps = (heightBeforeRollUp_ - kCaptionHeight) / speed_ - 1;
      for (int i = 1; i <= steps; ++i) {
        w->resize(w->width(), rolled + i * speed_);
        w->repaint();
      }
    }
    w->resize(w->width(), heightBeforeRollUp_);
  }
  // Set only after the last resize, so the button keeps its former picture while the window moves.
  rolledUp_ = v;
  owner_->Redraw();
}

void TqoCaptionButton::SetStayOnTop(bool v) {
  if (type_ != TqoButtonTypes::btStayOnTop || v == stayOnTop_) return;
  stayOnTop_ = v;
  QWidget* w = owner_->Window();
  if (w->isWindow()) {
    // Read before the flag changes, because Qt hides a visible window when its window flags are
    // set; it is then shown again only if it was visible.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, v);
    if (shown) w->show();
  } else if (v) {
    // A child widget has no stay-on-top flag, so it is brought to the front once. Switching off
    // leaves the stacking order as it is.
    w->raise();
  }
  owner_->Redraw();
}

// --- TqoCaptionButtons ---

TqoCaptionButton* TqoCaptionButtons::Add() {
  auto b = std::make_unique<TqoCaptionButton>(owner_);
  // Takes the lowest free number: with the names for 1 and 3 in use, the new button gets the one
  // for 2.
  for (int n = 1;; ++n) {
    AnsiString name = Format(kCaptionButtonNameFormat, n);
    bool taken = false;
    for (const auto& o : items_) taken = taken || SameText(o->Name(), name);
    if (!taken) {
      b->name_ = name;
      break;
    }
  }
  items_.push_back(std::move(b));
  owner_->Redraw();
  return items_.back().get();
}

void TqoCaptionButtons::Delete(int i) {
  // The index must lie between 0 and Count() - 1. The list owns its buttons, so pointers to this
  // one are invalid afterwards.
  items_.erase(items_.begin() + i);
  owner_->Redraw();
}

// --- TqoCaptionBarButtons ---

TqoCaptionBarButtons::TqoCaptionBarButtons(TqoCaptionBar* bar) : bar_(bar) { bar_->Buttons = this; }

TqoCaptionBarButtons::~TqoCaptionBarButtons() {
  // Detaches only if the bar still points here; another object may have registered itself with the
  // bar since.
  if (bar_ && bar_->Buttons == this) bar_->Buttons = nullptr;
}

AnsiString TqoCaptionBarButtons::Version() const {
  // The high part is the major number and the low byte the minor one, both printed in decimal:
  // 0x010A would read "1.10".
  return Format("%d.%d", kCaptionButtonsVersion >> 8, kCaptionButtonsVersion & 0xFF);
}

TqoCaptionButton* TqoCaptionBarButtons::ButtonByIndex(int i) const {
  return i >= 0 && i < Buttons.Count() ? Buttons.Items(i) : nullptr;
}

QWidget* TqoCaptionBarButtons::Window() const { return bar_->parentWidget(); }

void TqoCaptionBarButtons::Redraw() {
  // Positions are worked out before the repaint, since a change of width, visibility or number
  // moves the buttons further left too.
  Layout();
  bar_->update();
}

void TqoCaptionBarButtons::Layout() {
  const TqoBorderStyle style = bar_->BorderStyle;
  const bool shows = style != TqoBorderStyle::bsNone && style != TqoBorderStyle::bsToolWindow &&
                     style != TqoBorderStyle::bsSizeToolWin;
  // Space used so far, counted from the right: the window's own buttons first, then each button
  // with its separator.
  int taken = bar_->OwnButtonsSpace();
  const int width = Window()->width();
  const int reach = bar_->fontMetrics().horizontalAdvance(ToQString(bar_->Caption)) + kCaptionIconSpace;
  bool stopped = !shows;
  for (int i = 0; i < Buttons.Count(); ++i) {
    TqoCaptionButton& b = *Buttons.Items(i);
    // An empty rectangle is the mark of a button that is not shown: Paint skips it and no point
    // hits it.
    b.rect_ = QRect();
    if (!b.Visible() || stopped) continue;
    taken += b.Separator;
    const int w = b.Width > 0 ? b.Width : kCaptionButtonWidth;
    // In a window 400 wide with 54 taken, Separator 2 and Width 16 make taken 56 and left 400 - 16
    // - 1 - 56 = 327, less the edge and frame. taken then grows to 72, so a next button of the
    // same width without separator starts 16 further left.
    const int left = width - w - 1 - kCaptionEdge - kCaptionFrame - taken;
    taken += w;
    if (reach > left) {
      // Once a button would cover the caption, the ones after it are left out too, even narrower
      // ones. The loop goes on only to clear their old rectangles.
      stopped = true;
      continue;
    }
    // In window coordinates, as are the mouse points passed to this class; Paint converts to the
    // bar's own.
    b.rect_ = QRect(left, kCaptionEdge + kCaptionFrame, w, kCaptionButtonHeight);
  }
}

int TqoCaptionBarButtons::FittingWidth() const {
  // Layout's rule turned round: the last button's left edge is the window
  // width less 1, the edge and frame, and the space taken up to and with it;
  // the caption reaches to its text width plus the icon space.
  int taken = bar_->OwnButtonsSpace();
  for (int i = 0; i < Buttons.Count(); ++i) {
    const TqoCaptionButton& b = *Buttons.Items(i);
    if (!b.Visible()) continue;
    taken += b.Separator + (b.Width > 0 ? b.Width : kCaptionButtonWidth);
  }
  const int reach = bar_->fontMetrics().horizontalAdvance(ToQString(bar_->Caption)) + kCaptionIconSpace;
  // At this width the last button's left edge equals reach, which Layout still accepts. With reach
  // 100 and taken 72 the result is 173 plus edge and frame, and Layout computes 173 - 1 - 72 =
  // 100.
  return reach + taken + 1 + kCaptionEdge + kCaptionFrame;
}

void TqoCaptionBarButtons::Paint(QPainter& p) {
  const QPalette pal = QApplication::palette();
  for (int i = 0; i < Buttons.Count(); ++i) {
    TqoCaptionButton& b = *Buttons.Items(i);
    if (b.rect_.isEmpty()) continue;
    const QRect r = b.rect_.translated(-bar_->pos());
    // A held button looks raised again while the pointer is off it, matching MouseRelease, which
    // then does nothing; a button that is down stays sunken regardless.
    const bool sunken = (b.pressed_ && b.hot_) || b.down_;
    TqoButtonGlyph glyph = b.ButtonGlyph;
    // Roller and stay-on-top buttons ignore ButtonGlyph; their picture follows their state.
    if (b.type_ == TqoButtonTypes::btRoller) glyph = b.rolledUp_ ? TqoButtonGlyph::bgRollDown : TqoButtonGlyph::bgRollUp;
    else if (b.type_ == TqoButtonTypes::btStayOnTop)
      glyph = b.stayOnTop_ ? TqoButtonGlyph::bgStayOff : TqoButtonGlyph::bgStayOn;
    if (IsSystemImage(glyph)) {
      QIcon icon = QApplication::style()->standardIcon(SystemImage(glyph));
      p.fillRect(r, pal.button());
      qDrawShadePanel(&p, r, pal, sunken, 1);
      icon.paint(&p, r.adjusted(2, 2, -2, -2), Qt::AlignCenter, b.enabled_ ? QIcon::Normal : QIcon::Disabled,
                 sunken ? QIcon::On : QIcon::Off);
      continue;
    }
    p.fillRect(r, pal.button());
    qDrawShadePanel(&p, r, pal, sunken, 1);
    // The contents move with the sunken panel by 2 and 1 pixels, which gives the pressed look.
    const QRect inner = r.adjusted(2, 2, -2, -2).translated(sunken ? QPoint(2, 1) : QPoint(0, 0));
    if (glyph == TqoButtonGlyph::bgCaption) {
      p.setFont(b.Font);
      const QString text = ToQString(b.Caption);
      if (!b.enabled_) {
        p.setPen(pal.color(QPalette::Light));
        // Disabled text is drawn twice, a light copy one pixel down and right under a dark one,
        // for an engraved look.
        p.drawText(inner.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text);
        p.setPen(pal.color(QPalette::Dark));
      } else {
        p.setPen(pal.color(QPalette::ButtonText));
      }
      p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else if (glyph == TqoButtonGlyph::bgOwnerDraw) {
      unsigned state = (b.hot_ ? odsFocused : 0) | (b.enabled_ ? 0 : odsDisabled) | (b.pressed_ ? odsSelected : 0);
      // The handler gets the whole button rectangle in the bar's coordinates, with the ground and
      // panel already drawn.
      if (b.OnDrawButton) b.OnDrawButton(Window(), p, r, state);
    } else {
      QImage img = glyph == TqoButtonGlyph::bgOtherBitMap ? b.Glyph : BuiltInGlyph(glyph);
      p.drawPixmap(inner.topLeft(), Transparent(img));
    }
  }
}

TqoCaptionButton* TqoCaptionBarButtons::ButtonAt(const QPoint& pt) const {
  for (int i = 0; i < Buttons.Count(); ++i) {
    TqoCaptionButton* b = Buttons.Items(i);
    // A disabled or hidden button is not hit, so a press on it falls through to the bar, which can
    // start a drag.
    if (b->visible_ && b->enabled_ && b->rect_.contains(pt)) return b;
  }
  return nullptr;
}

bool TqoCaptionBarButtons::MouseMove(const QPoint& pt) {
  TqoCaptionButton* over = nullptr;
  for (int i = 0; i < Buttons.Count(); ++i) {
    TqoCaptionButton* b = Buttons.Items(i);
    // Every button is visited, not just the one under the pointer, so that the one just left loses
    // its hot state and hint.
    const bool hot = b->visible_ && b->enabled_ && b->rect_.contains(pt);
    if (hot) over = b;
    if (hot != b->hot_) {
      b->hot_ = hot;
      bar_->update();
    }
    // hintShown_ makes the hint appear once per visit; it is reset when the pointer leaves.
    if (hot && !b->hintShown_ && !Trim(b->Hint).empty()) {
      b->hintShown_ = true;
      QToolTip::showText(Window()->mapToGlobal(pt + QPoint(0, 20)), ToQString(b->Hint), bar_);
    } else if (!hot && b->hintShown_) {
      b->hintShown_ = false;
      QToolTip::hideText();
    }
  }
  // Also true while a button is held, so the bar does not treat the movement as its own.
  return over != nullptr || pressed_ != nullptr;
}

// A point outside the window hits no button, so this one call clears every hot state and hint.
void TqoCaptionBarButtons::MouseLeave() { MouseMove(QPoint(-1, -1)); }

bool TqoCaptionBarButtons::MousePress(const QPoint& pt, Qt::MouseButton button, const QPoint& global) {
  TqoCaptionButton* b = ButtonAt(pt);
  if (!b) return false;
  if (button == Qt::LeftButton) {
    pressed_ = b;
    b->pressed_ = true;
    // Set here as well, so the button is drawn sunken even if no move event came before the press.
    b->hot_ = true;
    bar_->update();
  } else if (button == Qt::RightButton && b->PopupMenu) {
    b->PopupMenu->popup(global);
  }
  return true;
}

bool TqoCaptionBarButtons::MouseRelease(const QPoint& pt, Qt::MouseButton button) {
  if (button != Qt::LeftButton || !pressed_) return ButtonAt(pt) != nullptr;
  TqoCaptionButton* b = pressed_;
  // Cleared before Act, so handlers and menus run with no button recorded as held.
  pressed_ = nullptr;
  b->pressed_ = false;
  bar_->update();
  // Releasing away from the button cancels the click, but the event still counts as handled.
  if (!b->rect_.contains(pt)) return true;
  bool acts = true;
  if (b->groupIndex_ != 0) {
    // With AllowAllUp a click toggles the button; without it a click can only put it down. SetDown
    // raises the rest of the group.
    b->SetDown(b->allowAllUp_ ? !b->down_ : true);
    acts = !b->down_;
  }
  if (acts) Act(*b);
  return true;
}

void TqoCaptionBarButtons::Act(TqoCaptionButton& b) {
  switch (b.type_) {
    case TqoButtonTypes::btCustom:
      // popup does not wait for a choice, so OnClick runs while the menu is open.
      if (b.DropDownMenu) b.DropDownMenu->popup(Window()->mapToGlobal(b.rect_.bottomLeft()));
      if (b.OnClick) b.OnClick(Window());
      break;
    case TqoButtonTypes::btRoller:
      b.SetRolledUp(!b.rolledUp_);
      break;
    case TqoButtonTypes::btStayOnTop:
      b.SetStayOnTop(!b.stayOnTop_);
      break;
  }
}

// --- TqoCaptionBar ---

TqoCaptionBar::TqoCaptionBar(QWidget* window) : QWidget(window) {
  // Without tracking, Qt sends move events only while a mouse button is held, and neither hot
  // states nor hints would work.
  setMouseTracking(true);
  // The bar has to hear of the window's size changes to follow its width; eventFilter receives
  // them.
  window->installEventFilter(this);
  Place();
}

int TqoCaptionBar::OwnButtonsSpace() const {
  if (!(BorderIcons & biSystemMenu)) return 0;
  const bool min = BorderIcons & biMinimize, max = BorderIcons & biMaximize, help = BorderIcons & biHelp;
  int n = 1;  // the close box
  if (BorderStyle == TqoBorderStyle::bsDialog) {
    n += help ? 1 : 0;
  } else {
    // Minimize and maximize take two places together even when only one is set. Help adds a place
    // only if one of them is absent: system menu, minimize and help make 1 + 2 + 1 = 4 widths,
    // while all four icons make 3.
    if (min || max) n += 2;
    if (help && (!min || !max)) n += 1;
  }
  return n * kCaptionButtonWidth;
}

QRect TqoCaptionBar::CloseBoxRect() const {
  if (!(BorderIcons & biSystemMenu) || BorderStyle == TqoBorderStyle::bsNone) return {};
  const int w = parentWidget()->width();
  // Layout's formula with nothing taken yet, so the close box sits at the far right, again in
  // window coordinates.
  return QRect(w - kCaptionButtonWidth - 1 - kCaptionEdge - kCaptionFrame, kCaptionEdge + kCaptionFrame,
               kCaptionButtonWidth, kCaptionButtonHeight);
}

void TqoCaptionBar::Place() {
  QWidget* w = parentWidget();
  setGeometry(kCaptionFrame, kCaptionFrame, std::max(0, w->width() - 2 * kCaptionFrame), kCaptionHeight - kCaptionFrame);
  // The buttons are positioned from the window's right edge, so each change of its width needs a
  // new layout.
  if (Buttons) Buttons->Layout();
}

void TqoCaptionBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, width(), 0);
  g.setColorAt(0, ActiveColor);
  g.setColorAt(1, ActiveColor.lighter(160));
  p.fillRect(rect(), g);
  p.setPen(Qt::white);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(4, 0, width() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             ToQString(Caption));
  const QRect close = CloseBoxRect().translated(-pos());
  if (!close.isEmpty()) {
    const QPalette pal = QApplication::palette();
    p.fillRect(close, pal.button());
    qDrawShadePanel(&p, close, pal, closePressed_, 1);
    p.setPen(QPen(pal.color(QPalette::ButtonText), 1.5));
    const QRect x = close.adjusted(5, 4, -5, -4);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
  }
  if (Buttons) Buttons->Paint(p);
}

bool TqoCaptionBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget() && e->type() == QEvent::Resize) Place();
  // The event is only observed; the base class result lets the window handle its own resize.
  return QWidget::eventFilter(watched, e);
}

void TqoCaptionBar::mousePressEvent(QMouseEvent* e) {
  const QPoint p = ToWindow(e->position().toPoint());
  // Title-bar buttons come first, then the close box; what is left of the bar drags the window.
  if (Buttons && Buttons->MousePress(p, e->button(), e->globalPosition().toPoint())) return;
  if (e->button() != Qt::LeftButton) return;
  if (CloseBoxRect().contains(p)) {
    closePressed_ = true;
    update();
    return;
  }
  dragging_ = true;
  // Keeps the distance from window to pointer. With the pointer at (500, 300) and the window at
  // (120, 80) it is (380, 220); moving the pointer to (510, 305) puts the window at (130, 85).
  dragStart_ = e->globalPosition().toPoint() - parentWidget()->pos();
  parentWidget()->raise();
}

// Qt delivers the second press of a quick pair as a double click, so without this every other fast
// click on a button would be lost.
void TqoCaptionBar::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TqoCaptionBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = ToWindow(e->position().toPoint());
  if (Buttons && Buttons->MouseMove(p)) return;
  if (dragging_) parentWidget()->move(e->globalPosition().toPoint() - dragStart_);
}

void TqoCaptionBar::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = ToWindow(e->position().toPoint());
  if (Buttons && Buttons->MouseRelease(p, e->button())) return;
  dragging_ = false;
  if (closePressed_) {
    closePressed_ = false;
    update();
    // The close box acts only if the pointer is still on it at release. A set OnCloseBox replaces
    // closing the window, so the handler has to close it if that is wanted.
    if (CloseBoxRect().contains(p)) {
      if (OnCloseBox) OnCloseBox();
      else parentWidget()->close();
    }
  }
}

void TqoCaptionBar::leaveEvent(QEvent*) {
  if (Buttons) Buttons->MouseLeave();
}

}  // namespace vr
