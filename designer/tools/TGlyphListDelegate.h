// TGlyphListDelegate: the owner-drawn rows of the pickers' lists: an 18 x 16
// glyph (transparent) at the row's left edge and the text 20 pixels from
// that edge (or the list's own distance), 1 pixel down. A row that carries a glyph of its own (an image
// under kRowGlyphRole, which may be null for a row without one) shows that
// one instead of the list's.
#pragma once

#include <QImage>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "platform/rtl/AnsiString.h"

namespace vr {

inline constexpr int kRowGlyphRole = Qt::UserRole + 1;

class TGlyphListDelegate : public QStyledItemDelegate {
 public:
  TGlyphListDelegate(const QImage& glyph, QObject* parent, int textLeft = 20)
      : QStyledItemDelegate(parent), glyph_(glyph), textLeft_(textLeft) {}
  int TextLeft() const { return textLeft_; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QImage glyph_;
  int textLeft_;
};

// The image with every pixel of `transparent` made see-through, as a
// bitmap drawn with a transparent colour shows.
QImage WithTransparentColor(const QImage& image, const QColor& transparent);

// A list of a picker, named `name`, whose rows show `glyph`.
QListWidget* NewGlyphList(QWidget* parent, const char* name, const QImage& glyph);

// A row of a picker's list: shown as Unicode, its system text kept with it
// byte for byte (a name read back is the name that was listed).
QListWidgetItem* AddListItem(QListWidget* list, const AnsiString& text);
AnsiString ListItemText(const QListWidgetItem* item);  // empty for none

}  // namespace vr
