// The flat combo box.
#include "output/forms/TvrComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace vr {

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// A one-pixel edge: `first` along the top and left, `second` along the
// bottom and right.
void Edge(QPainter& p, const QRect& r, const QColor& first, const QColor& second) {
  p.setPen(first);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  // Drawn after the first pair, so the bottom left and top right corner pixels take `second`.
  p.setPen(second);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void Ring(QPainter& p, const QRect& r, const QColor& c) { Edge(p, r, c, c); }

}  // namespace

TvrCustomComboBox::TvrCustomComboBox(QWidget* owner) : QComboBox(owner) {
  // Has to come first: QComboBox has no line edit until it is editable.
  setEditable(true);
  lineEdit()->setFrame(false);
  // Lets eventFilter see the edit's focus changes, which the combo box itself is not sent.
  lineEdit()->installEventFilter(this);
  resize(100, fontMetrics().height() + 8);
  PlaceEdit();
}

void TvrCustomComboBox::SetEditIndent(int value) {
  editIndent_ = value;
  PlaceEdit();
  update();
}

int TvrCustomComboBox::ItemHeight() const { return fontMetrics().height(); }

bool TvrCustomComboBox::Hot() const {
  return listOpen_ || mouseInControl_ || (lineEdit() && lineEdit()->hasFocus());
}

// At width 100, button width 11 and no indent the edit covers columns 3 to 84, leaving 85 for the
// inner ring, 86 for the separator and 87 to 97 for the button. An indent of 20 moves the left
// edge to 23 and keeps the right one.
QRect TvrCustomComboBox::EditRect() const {
  return QRect(editIndent_ + 3, 3, width() - ButtonWidth - 7 - editIndent_, height() - 6);
}

QRect TvrCustomComboBox::PictureRect() const { return QRect(3, 3, editIndent_, height() - 6); }

QRect TvrCustomComboBox::ButtonRect() const { return QRect(width() - ButtonWidth - 2, 2, ButtonWidth, height() - 4); }

QPoint TvrCustomComboBox::ArrowOrigin(bool pressed) const {
  // At 100 by 24 with a button of 11, 5.5 rounds to 6 and the origin is (91, 11); pressed, it
  // shifts to (92, 12).
  QPoint at(width() - ButtonWidth - 4 + RoundEven(ButtonWidth / 2.0), RoundEven((height() - 4) / 2.0) + 1);
  return pressed ? at + QPoint(1, 1) : at;
}

int TvrCustomComboBox::ListHeight() const {
  // Twenty items at a row height of 15 show 8 rows: 8 * 15 + 4 = 124. An empty list still gets the
  // height of one row.
  if (DropDownCount > 0 && count() > 0) return ItemHeight() * std::min(count(), DropDownCount) + kComboListFrame;
  return ItemHeight() + kComboListFrame;
}

QRect TvrCustomComboBox::PlaceList(const QRect& control, int screenHeight) {
  const int h = ListHeight();
  // With the control at 700, rows of 15 and a list of 124, the sum is 845; on a screen 800 high
  // the list goes above, at 700 - 124 - 2 = 574.
  listAbove_ = control.top() + ItemHeight() + h + kComboListGap > screenHeight;
  const int top = listAbove_ ? control.top() - h - 2 : control.bottom() + 1;
  return QRect(control.left(), top, control.width() - 1, h);
}

void TvrCustomComboBox::showPopup() {
  listOpen_ = true;
  // The base opens the list first with its own placement, which the geometry set below then
  // replaces.
  QComboBox::showPopup();
  if (QWidget* list = view() ? view()->window() : nullptr) {
    const QRect control(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* s = screen();
    // Without a screen the height is taken as 1048576, so in practice the list opens below.
    list->setGeometry(PlaceList(control, s ? s->geometry().height() : 1 << 20));
    // The style's popup frame gives way to a raised edge, outer and inner.
    if (auto* frame = qobject_cast<QFrame*>(list)) {
      frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
      frame->setLineWidth(2);
    }
    // The list opens at its first row unless the selection lies past the
    // rows it shows at once.
    if (!ListMayScroll()) view()->scrollToTop();
  }
  update();
}

void TvrCustomComboBox::hidePopup() {
  QComboBox::hidePopup();
  // Hot() and the pressed button both depend on this flag, so the control would stay drawn as open
  // if it were not cleared before the repaint.
  listOpen_ = false;
  update();
}

void TvrCustomComboBox::PlaceEdit() {
  if (lineEdit()) lineEdit()->setGeometry(EditRect());
}

void TvrCustomComboBox::resizeEvent(QResizeEvent* e) {
  // The base lays the edit out by the style's rules, so PlaceEdit has to follow it.
  QComboBox::resizeEvent(e);
  PlaceEdit();
}

void TvrCustomComboBox::DrawImage(QPainter& p, int, const QRect& r) {
  if (editIndent_ > 0) p.fillRect(r, palette().color(QPalette::Base));
}

// Draws the whole control without calling the base. Disabled, it is a plain face with one ring;
// otherwise Hot() chooses between flat and raised parts. The arrow is drawn last in either case,
// over the button's face.
void TvrCustomComboBox::paintEvent(QPaintEvent*) {
  PlaceEdit();  // the style may have laid the edit out again
  QPainter p(this);
  const QColor face = palette().color(QPalette::Button), window = palette().color(QPalette::Base);
  const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
  const QRect all = rect();
  const QRect button = ButtonRect();
  bool pressed = false;
  if (!isEnabled()) {
    p.fillRect(all, face);
    Ring(p, all.adjusted(2, 2, -2, -2), window);
  } else {
    DrawImage(p, currentIndex(), PictureRect());
    // The rings around the edit area.
    const bool hot = Hot();
    // Dark at the top left and light at the bottom right looks sunken; the button below uses the
    // opposite order until it is pressed.
    if (hot) Edge(p, all, dark, light);
    else Ring(p, all, face);
    Ring(p, all.adjusted(1, 1, -1, -1), face);
    // The right inset stops this ring one column past the edit: column 85 at width 100 and button
    // width 11.
    Ring(p, all.adjusted(2, 2, -(ButtonWidth + 3), -2), window);
    p.fillRect(button, face);
    const int sepX = width() - ButtonWidth - 3;
    if (!hot) {
      Ring(p, button, window);
      p.setPen(window);
      p.drawLine(sepX, 2, sepX, height() - 2);
    } else {
      pressed = listOpen_;
      if (pressed) Edge(p, button, dark, light);
      else Edge(p, button, light, dark);
      p.setPen(face);
      p.drawLine(sepX, 1, sepX, height() - 1);
    }
  }
  const QPoint a = ArrowOrigin(pressed);
  p.setPen(Qt::black);
  p.drawLine(a.x(), a.y(), a.x() + 4, a.y());
  p.drawLine(a.x() + 1, a.y() + 1, a.x() + 3, a.y() + 1);
  p.drawPoint(a.x() + 2, a.y() + 2);
}

void TvrCustomComboBox::enterEvent(QEnterEvent* e) {
  QComboBox::enterEvent(e);
  // Recorded even when no repaint follows, so Hot() is right once the control is enabled or the
  // list closes.
  mouseInControl_ = true;
  if (isEnabled() && !listOpen_) update();
}

void TvrCustomComboBox::leaveEvent(QEvent* e) {
  QComboBox::leaveEvent(e);
  mouseInControl_ = false;
  update();
}

void TvrCustomComboBox::changeEvent(QEvent* e) {
  QComboBox::changeEvent(e);
  if (e->type() == QEvent::EnabledChange) update();
  if (e->type() == QEvent::FontChange) PlaceEdit();
}

bool TvrCustomComboBox::eventFilter(QObject* watched, QEvent* e) {
  // The edit's focus makes the control hot or flat.
  if (watched == lineEdit() && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
  // The filter only watches; the edit still gets its focus events unless the base class holds them
  // back.
  return QComboBox::eventFilter(watched, e);
}

TvrComboBox::TvrComboBox(QWidget* owner) : TvrCustomComboBox(owner) {}

// Only typing in the edit part is affected; the list is left as it is.
void TvrComboBox::SetReadOnly(bool value) {
  readOnly_ = value;
  if (lineEdit()) lineEdit()->setReadOnly(value);
}

}  // namespace vr
