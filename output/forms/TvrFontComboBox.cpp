// The font chooser with its recently used faces.
#include "output/forms/TvrFontComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyledItemDelegate>

#include "output/forms/TvrFontPreview.h"

#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TRegistry.h"

namespace vr {

namespace {

// Fills a combo box with font faces and keeps a block of recently used ones above the full list.
// PopulateList builds both parts from ListFontFaces and the registry, and mruLast_ marks where the
// block ends, which the delegate, CloseUp and WriteRecent rely on. Opening the list shows the
// preview, painting a selected row changes its face, and closing the list runs CloseUp to reorder
// and save the block. Registry names are AnsiString and item texts QString, so ToQt and FromQt
// convert between them.
QString ToQt(const AnsiString& s) { return QString::fromStdString(Cp936ToUtf8Lossy(s)); }
AnsiString FromQt(const QString& s) { return Utf8ToCp936Lossy(s.toStdString()); }
// Appends a single character, so i has to stay within 0 to 9: "Font" with 3 gives "Font3".
AnsiString Digit(const char* name, int i) { return AnsiString(name) + static_cast<char>('0' + i); }

// Room the TrueType mark takes before a face's name.
constexpr int kFontEditIndent = 16;

// The TrueType mark's picture: a bold "T" on a transparent ground, made
// once (there is no resource bitmap to load).
constexpr int kTrueTypeMarkWidth = 14, kTrueTypeMarkHeight = 12;
const QPixmap& TrueTypeMark() {
  static const QPixmap mark = [] {
    QPixmap pm(kTrueTypeMarkWidth, kTrueTypeMarkHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont font("Liberation Serif");
    font.setPixelSize(kTrueTypeMarkHeight);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, "T");
    return pm;
  }();
  return mark;
}

// The mark drawn transparently at the rectangle's left + `dx`, vertically centred.
void DrawTrueTypeMark(QPainter& p, const QRect& r, int dx) {
  const QPixmap& mark = TrueTypeMark();
  p.drawPixmap(r.left() + dx, r.top() + (r.height() - mark.height()) / 2, mark);
}

// Draws each face in itself, a "T" mark before TrueType faces, and the
// double line that sets the recently used block off from the rest.
class TFontItemDelegate : public QStyledItemDelegate {
 public:
  explicit TFontItemDelegate(TvrFontComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->ItemHeight());
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int row = index.row();
    // Painting drives the preview: the row drawn as selected hands its face over, so the preview
    // follows the highlight.
    if (selected && combo_->Preview()) combo_->Preview()->ShowFace(index.data().toString());
    int indent = 15;
    if (combo_->FontType(row) & kTrueTypeFontType) {
      DrawTrueTypeMark(*p, option.rect, 1);
      indent = TrueTypeMark().width();
    }
    QFont face(index.data().toString());
    face.setPointSize(option.font.pointSize());
    p->setFont(face);
    p->drawText(option.rect.adjusted(indent + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                index.data().toString());
    p->setPen(option.palette.color(QPalette::Dark));
    const int last = combo_->MRULast();
    // With last = 2, row 2 draws a line one pixel above its bottom and row 3 one at its top, which
    // leaves a one-pixel gap between them. An empty block has last = -1, and the second test then
    // keeps row 0 free of a line.
    if (row == last) p->drawLine(option.rect.left(), option.rect.bottom() - 1, option.rect.right(), option.rect.bottom() - 1);
    if (row == last + 1 && last + 1 != 0) p->drawLine(option.rect.left(), option.rect.top(), option.rect.right(), option.rect.top());
  }

 private:
  TvrFontComboBox* combo_;
};

}  // namespace

TvrFontComboBox::TvrFontComboBox(QWidget* owner) : TvrCustomComboBox(owner), preview_(new TvrFontPreview(this)) {
  DropDownCount = 12;
  setMaxVisibleItems(12);
  resize(150, height());
  SetEditIndent(kFontEditIndent);
  lineEdit()->setReadOnly(true);  // a face is chosen, not typed
  setItemDelegate(new TFontItemDelegate(this));
  connect(this, &QComboBox::activated, this, [this](int) {
    if (!updating_ && OnClick) OnClick(this);
  });
}

AnsiString TvrFontComboBox::ItemName(int index) const { return FromQt(itemText(index)); }
int TvrFontComboBox::FontType(int index) const { return itemData(index).toInt(); }

void TvrFontComboBox::Loaded() {
  updating_ = true;
  // Saved first because PopulateList clears the items. The search afterwards finds the topmost
  // match, so a face that is also in the recent block is selected there.
  const QString text = currentText();
  PopulateList();
  const int i = findText(text, Qt::MatchExactly);
  setCurrentIndex(i >= 0 ? i : 0);
  updating_ = false;
}

// The mark's height and a pixel when the mark is at least as high as the
// font, else the font's height.
int TvrFontComboBox::ItemHeight() const {
  const int font = TvrCustomComboBox::ItemHeight();
  // The mark is 12 high: a font height of 12 gives 13, and one of 20 stays 20.
  return TrueTypeMark().height() >= font ? TrueTypeMark().height() + 1 : font;
}

void TvrFontComboBox::PopulateList() {
  clear();
  mruLast_ = -1;
  for (const TFontFace& f : ListFontFaces()) addItem(ToQt(f.Name), f.TrueType ? kTrueTypeFontType : 0);
  if (!showMRU_) return;
  TRegistry reg;
  if (!reg.OpenKey(kMRUFontKey, true)) return;
  // Runs from the oldest slot to the newest because each hit is inserted at row 0, which leaves
  // "Font0" on top. The face also keeps its place in the full list below, and mruLast_ ends as the
  // number of hits less one.
  for (int i = kMaxRecentFonts - 1; i >= 0; --i) {
    const AnsiString name = reg.ReadString(Digit("Font", i));
    if (!name.empty() && findText(ToQt(name), Qt::MatchExactly) >= 0) {
      insertItem(0, ToQt(name), reg.ReadInteger(Digit("FontType", i)));
      ++mruLast_;
    } else {
      // A face no longer installed leaves the block.
      reg.WriteString(Digit("Font", i), "");
      reg.WriteInteger(Digit("FontType", i), 0);
    }
  }
}

void TvrFontComboBox::showPopup() {
  TvrCustomComboBox::showPopup();
  const QRect control(mapToGlobal(QPoint(0, 0)), size());
  const QScreen* s = screen();
  preview_->ShowFace(currentText());
  // Without a screen the width is taken as 1 << 20, so the preview stays on the control's right.
  preview_->move(
      TvrFontPreview::PlaceBeside(control, preview_->size(), s ? s->geometry().width() : 1 << 20, ListAbove()));
  preview_->show();
}

void TvrFontComboBox::DrawImage(QPainter& p, int index, const QRect& r) {
  TvrCustomComboBox::DrawImage(p, index, r);
  // The type is looked up by the current text, not by the index passed in; a text that matches no
  // item gets no mark.
  const int item = findText(currentText(), Qt::MatchExactly);
  if (item < 0 || !(FontType(item) & kTrueTypeFontType)) return;
  DrawTrueTypeMark(p, r, 0);
}

void TvrFontComboBox::hidePopup() {
  preview_->hide();
  TvrCustomComboBox::hidePopup();
  CloseUp();
}

void TvrFontComboBox::CloseUp() {
  const int selected = currentIndex();
  // Row 0 is already on top, so there is nothing to move or save.
  if (selected <= 0 || !showMRU_) return;
  updating_ = true;
  const QString name = itemText(selected);
  const int first = findText(name, Qt::MatchExactly);
  // The search meets the recent block first, so a hit beyond mruLast_ means the face is not in the
  // block yet. With A, B in it and C current, the rows become C, A, B and mruLast_ goes from 1 to
  // 2.
  if (first > mruLast_) {
    insertItem(0, name, itemData(selected));
    setCurrentIndex(0);
    // A full block reaches from row 0 to row 5 after the insertion; removing row 5 drops the
    // oldest entry, and mruLast_ stays 4.
    if (mruLast_ == kMaxRecentFonts - 1) removeItem(kMaxRecentFonts);
    else ++mruLast_;
  } else {
    // Read before the removal, which shifts the rows behind it. The block only changes its order
    // here, so mruLast_ stays as it is.
    const QVariant type = itemData(first);
    removeItem(first);
    insertItem(0, name, type);
    setCurrentIndex(0);
  }
  updating_ = false;
  WriteRecent();
}

void TvrFontComboBox::WriteRecent() {
  TRegistry reg;
  if (!reg.OpenKey(kMRUFontKey, true)) return;
  for (int i = 0; i < kMaxRecentFonts; ++i) {
    // All five slots are written each time; those past mruLast_ are blanked so that no earlier
    // name survives in them.
    const bool used = i <= mruLast_;
    reg.WriteString(Digit("Font", i), used ? ItemName(i) : AnsiString());
    reg.WriteInteger(Digit("FontType", i), used ? FontType(i) : 0);
  }
}

}  // namespace vr
