// The designer window's menu style.
#include "designer/window/TDesignerMenuStyle.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionMenuItem>

#include <algorithm>

namespace vr {

namespace {

QPixmap DrawCheckGlyph(bool radio) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  if (radio) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The circle runs from 5 to 11 both ways, so its centre is (8, 8), the middle of the 16 x 16
    // pixmap.
    p.drawEllipse(QRectF(5, 5, 6, 6));
  } else {
    p.setPen(Qt::black);
    // Pass 0 draws (4,6)-(6,8) and (7,7)-(11,3); each later pass lies one pixel lower, so the tick
    // fills rows 3 to 10.
    for (int i = 0; i < 3; ++i) {  // a tick three pixels thick
      p.drawLine(4, 6 + i, 6, 8 + i);
      p.drawLine(7, 7 + i, 11, 3 + i);
    }
  }
  return pm;
}

}  // namespace

const QPixmap& TDesignerMenuStyle::CheckGlyph(bool radio) {
  // Both glyphs are drawn on the first call and kept, so the returned reference stays valid. A
  // QPixmap needs the application object, so the first call must come after that exists.
  static const QPixmap check = DrawCheckGlyph(false), dot = DrawCheckGlyph(true);
  return radio ? dot : check;
}

QStyle* TDesignerMenuStyle::Shared() {
  static QPointer<QStyle> style;
  // The QPointer turns null when the style object is destroyed, so the next call makes a new style
  // instead of returning a dangling pointer.
  if (!style) style = new TDesignerMenuStyle;
  return style;
}

QSize TDesignerMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const {
  // The base style's width is kept; only a menu item's height is replaced below.
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  if (type == CT_MenuItem)
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
      s.setHeight(item->menuItemType == QStyleOptionMenuItem::Separator ? kMenuSeparatorHeight : kMenuItemHeight);
  return s;
}

void TDesignerMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
  const auto* given = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || !given || given->menuItemType == QStyleOptionMenuItem::Separator) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // A checked item shows the check or radio glyph where the others show
  // their buttons' glyphs; an unchecked one its own glyph, if any.
  QStyleOptionMenuItem glyphed = *given;
  if (given->checkType != QStyleOptionMenuItem::NotCheckable) {
    if (given->checked)
      glyphed.icon = QIcon(CheckGlyph(given->checkType == QStyleOptionMenuItem::Exclusive));
    // Cleared for unchecked items too, so that the base style draws no check mark or empty box of
    // its own.
    glyphed.checkType = QStyleOptionMenuItem::NotCheckable;
    glyphed.checked = false;
    glyphed.maxIconWidth = std::max(glyphed.maxIconWidth, 16);
  }
  const QStyleOptionMenuItem* item = &glyphed;
  if ((item->state & State_Enabled) || (item->state & State_Selected)) {
    QProxyStyle::drawControl(element, item, painter, widget);
    return;
  }
  // Disabled and not highlighted: everything but the texts as usual, then
  // the caption and the shortcut embossed.
  QStyleOptionMenuItem plain = *item;
  // Only the copy loses its text; `item` still holds it for the embossed drawing below.
  plain.text.clear();
  QProxyStyle::drawControl(element, &plain, painter, widget);
  // "Open\tCtrl+O" splits into "Open" and "Ctrl+O"; a text without a tab leaves the shortcut
  // empty.
  const QString caption = item->text.section('\t', 0, 0);
  const QString shortcut = item->text.section('\t', 1);
  const int left = item->rect.left() + std::max(item->maxIconWidth, 16) + 8;
  // For an item 200 wide at x = 0 with 16-pixel icons, left is 24 and the width 199 - 24 - 8 =
  // 167.
  const QRect textRect(left, item->rect.top(), item->rect.right() - left - 8, item->rect.height());
  const QColor colors[2] = {item->palette.color(QPalette::Light), item->palette.color(QPalette::Dark)};
  // The dark pass must come second, so that it covers the light copy where the two overlap.
  for (int pass = 0; pass < 2; ++pass) {
    painter->setPen(colors[pass]);
    const QRect r = textRect.translated(pass == 0 ? 1 : 0, pass == 0 ? 1 : 0);
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, caption);
    if (!shortcut.isEmpty()) painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight, shortcut);
  }
}

}  // namespace vr
