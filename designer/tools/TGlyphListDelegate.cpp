// Rows with a glyph, as the pickers draw them.
#include "designer/tools/TGlyphListDelegate.h"

#include <QApplication>
#include <QPainter>

#include "platform/ui/QtText.h"

namespace vr {

// Draws picker rows and keeps their text in two forms. paint() fills the background, centres the
// glyph vertically and writes the display text from textLeft_ on, while sizeHint() reserves room
// for both. AddListItem stores the original bytes beside the Unicode text, and ListItemText reads
// those bytes back, so a name never has to survive a conversion in both directions.
void TGlyphListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  const QVariant own = index.data(kRowGlyphRole);
  // isValid() tells a row without the role from one holding a null image: the first takes the
  // list's glyph, the second draws none.
  const QImage glyph = own.isValid() ? own.value<QImage>() : glyph_;
  if (!glyph.isNull()) painter->drawImage(r.left(), r.top() + (r.height() - glyph.height()) / 2, glyph);
  painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(QRect(r.left() + textLeft_, r.top() + 1, r.width() - textLeft_, r.height() - 1),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
}

QSize TGlyphListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // Height counts the list's glyph plus two pixels; a row's own glyph does not enter into it.
  return QSize(s.width() + textLeft_, std::max(s.height(), glyph_.height() + 2));
}

QImage WithTransparentColor(const QImage& image, const QColor& transparent) {
  // The 32-bit format with alpha gives a matching pixel somewhere to store zero opacity.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = transparent.rgb();
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // Both sides get full alpha before the comparison, so the match is on red, green and blue
    // alone and must be exact.
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] | 0xFF000000u) == (key | 0xFF000000u)) line[x] = 0;
  }
  return out;
}

QListWidget* NewGlyphList(QWidget* parent, const char* name, const QImage& glyph) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  // The view does not take ownership of a delegate, so the list is made its parent to free it.
  list->setItemDelegate(new TGlyphListDelegate(glyph, list));
  return list;
}

QListWidgetItem* AddListItem(QListWidget* list, const AnsiString& text) {
  // Passing the list to the constructor appends the row and makes the list its owner.
  auto* item = new QListWidgetItem(ToQString(text), list);
  item->setData(Qt::UserRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return item;
}

AnsiString ListItemText(const QListWidgetItem* item) {
  if (!item) return {};
  const QByteArray bytes = item->data(Qt::UserRole).toByteArray();
  return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace vr
