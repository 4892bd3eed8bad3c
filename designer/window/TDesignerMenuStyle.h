// The style of the designer window's menus, over the application's own: the
// fixed metrics (items 19 pixels high, separators 10); a checked item shows
// the tick glyph ("VR_CHECK"), or the dot ("VR_RADIO") in an exclusive
// group, where other items show their paired buttons' glyphs, instead of
// the style's check mark; disabled items that are not highlighted are drawn
// embossed: once one pixel down and right in the highlight colour, then in
// the shadow colour.
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QProxyStyle>

namespace vr {

// Menu metrics of the designer's menus.
inline constexpr int kMenuItemHeight = 19, kMenuSeparatorHeight = 10;

class TDesignerMenuStyle : public QProxyStyle {
 public:
  TDesignerMenuStyle() = default;

  // The glyph of a checked item, 16 x 16 on a transparent ground.
  static const QPixmap& CheckGlyph(bool radio);
  // One style for every designer window's menus.
  static QStyle* Shared();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

}  // namespace vr
