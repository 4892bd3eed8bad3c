// The object inspector: rows, their conversions, painting and editing.
#include "designer/tools/TInspForm.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <cmath>

#include "designer/host/DesignerTexts.h"
#include "designer/tools/Guarded.h"
#include "designer/tools/TColorSelector.h"
#include "designer/tools/TvrPopupListBox.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/ui/QtScreenMap.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Shows an object's properties as rows of name and value and edits them through a single line edit
// laid over the current row. Rows come in through AddProperty and appear once ItemsChanged has
// laid out the panel and chosen a row. Typed, stepped and picked values are committed through
// SetItemValue, which stores the text and calls OnModify. That handler may refill the rows, so
// indexes are checked again after callbacks and applying_ holds off SetItemIndex meanwhile. busy_
// suppresses painting and the commit on deactivation while the controls are being changed.
constexpr int kTextCaption = 53059;     // "对象查看器"
constexpr int kTextDescOpen = 53065;    // "【"
constexpr int kTextDescClose = 53066;   // "】"
constexpr int kComboItemHeight = 15;
constexpr int kDescPanelHeight = 61;
constexpr int kLayoutGap = 7;           // between the combo, the grid and the description
constexpr uint16_t kListTypes = ptBoolean | ptColor | ptEnum;  // rows with a value list
constexpr const char* kNameProperty = "Name";

// The process's clock for the double-click rule (a tick count in ms).
qint64 TickCount() {
  // The clock starts at the first call, so a single reading means nothing; the difference between
  // two does. Readings are never negative, which leaves -1 free to mean "no click" in
  // lastClickTick_.
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.elapsed();
}

QFont InspectorFont() {
  QFont f("MS Sans Serif");
  f.setPixelSize(11);
  return f;
}

// Fixed-point text with exactly two decimals of a number rounded to four
// significant digits and at most two decimals, halves away from zero (12.5
// is 12.50, 1234.5 is 1235.00); exponent form past four integer digits.
AnsiString FloatDisplayText(double v) {
  // Zero has no logarithm, so it must leave before the digit count.
  if (v == 0) return "0.00";
  // 123.456 has three integer digits, which leaves one decimal: it is rounded to 123.5 and shown
  // as 123.50. Numbers below 1 give a count of zero or less, and the cap holds them at two
  // decimals.
  const int intDigits = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
  if (intDigits > 4) return Format("%.3E", v);
  const int decimals = std::min(4 - intDigits, 2);
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(v * scale) / scale;
  AnsiString s = Format("%.2f", rounded);
  // A small negative such as -0.001 rounds to negative zero, and its sign would otherwise be
  // shown.
  if (s == "-0.00") s = "0.00";
  return s;
}

AnsiString BoolText(bool b) { return b ? "True" : "False"; }

// Enum values may be held as numbers, booleans or numeric text; a value of another kind, or text
// that is no integer, matches nothing.
bool VariantEqualsInt(const Variant& v, long long n) {
  if (v.IsNumeric() || v.Type() == VarType::Boolean) return v.AsInt64() == n;
  long long m = 0;
  if (v.IsString()) {
    int i = 0;
    if (TryStrToInt(v.RawString(), i)) m = i;
    else return false;
    return m == n;
  }
  return false;
}

}  // namespace

// ---- TProp ------------------------------------------------------------------

TProp::TProp(uint16_t propType, TvrPropEditor editor, const TStringList* enumNames, Variant enumValues,
             uint8_t readOnly)
    : PropType(propType), Editor(std::move(editor)), EnumNames(enumNames), EnumValues(std::move(enumValues)),
      ReadOnly(readOnly) {}

// Turns a value into the text its row shows, by the first type bit that fits. Null or empty input
// gives an empty text. The text is the row's only copy of the value, so GetValue has to be able to
// read what is written here.
void TProp::SetValue(const Variant& value) {
  Text = value.IsNullOrEmpty() ? AnsiString() : value.AsString();
  if (Text.empty()) return;
  // The display rules convert what they can read; a text they cannot read
  // is shown as it is (the error comes when the value is read back).
  if (PropType & ptFloat) {
    double d = 0;
    if (TryStrToFloat(Text, d)) Text = FloatDisplayText(d);
  } else if (PropType & ptBoolean) {
    if (SameText(Text, "True")) Text = "True";
    else if (SameText(Text, "False")) Text = "False";
    else if (int n = 0; TryStrToInt(Text, n)) Text = BoolText(n != 0);
  } else if (PropType & ptColor) {
    if (int n = 0; TryStrToInt(Text, n)) {
      const int i = ColorTableIndexOfValue(n);
      // 255 becomes clRed; 1193046 is not in the table and becomes $123456.
      Text = i >= 0 ? AnsiString(kColorTable[i].Name) : "$" + IntToHex(static_cast<uint32_t>(n), 6);
    }
  } else if ((PropType & ptEnum) && EnumValues.IsArray()) {
    if (int n = 0; TryStrToInt(Text, n)) {
      // EnumValues and EnumNames are parallel, paired by index; a value whose index has no name
      // keeps its number as text.
      for (int i = 0; i < EnumValues.ArrayCount(); ++i)  // the last match wins
        if (VariantEqualsInt(EnumValues.Item(i), n) && EnumNames && i < EnumNames->Count())
          Text = EnumNames->Strings(i);
    }
  }
}

// Reads the value back from the text, not from what SetValue was given, so edits are included. The
// order of the tests decides for rows with several type bits: ptString comes first and returns the
// text unconverted, and an enum stored by name returns the name. Text that cannot be read as a
// number fails here.
Variant TProp::GetValue() const {
  if (PropType & ptString) return Variant(Text);
  if ((PropType & ptEnum) && NamedEnum()) return Variant(Text);
  if (PropType & ptInteger) return Variant(StrToInt(Text));
  if (PropType & ptFloat) return Variant(StrToFloatAnySeparator(Text));
  if (PropType & ptBoolean) {
    const AnsiString u = UpperCase(Text);
    if (u == "TRUE") return Variant(true);
    if (u == "FALSE") return Variant(false);
    // Other text counts as true unless it is empty or "0", so "5" reads as true.
    return Variant(!u.empty() && u != "0");
  }
  if (PropType & ptColor) {
    const int i = ColorTableIndexOfName(Text);
    return i >= 0 ? Variant(kColorTable[i].Value) : Variant(StrToInt(Text));
  }
  if (PropType & ptEnum) {
    const int i = EnumNames ? EnumNames->IndexOf(Text) : -1;
    // A name that has no value at its index is treated like typed text and read as an integer.
    if (i >= 0 && i < EnumValues.ArrayCount()) return EnumValues.Item(i);
    return Variant(StrToInt(Text));
  }
  return Variant();
}

// Finds the text that follows the current one, for a double click on the row. Booleans flip and
// enums go round to the first name after the last. An empty result means there is nothing to step
// to, and Edit1DblClick then leaves the row alone.
AnsiString TProp::NextValueText() const {
  if (PropType & ptBoolean) return BoolText(!GetValue().AsBoolean());
  if (!(PropType & ptEnum) || !EnumNames || EnumNames->Count() == 0) return {};
  if (NamedEnum()) {
    const int i = EnumNames->IndexOf(Text);
    // With three names, index 2 goes back to 0; text that is not in the list gives -1 and also
    // starts at the first name.
    return EnumNames->Strings(i < 0 || i + 1 >= EnumNames->Count() ? 0 : i + 1);
  }
  // Stepping stays within the indexes that have both a name and a value.
  const int count = std::min(EnumValues.ArrayCount(), EnumNames->Count());
  if (count == 0) return {};
  int at = -1;
  const int i = EnumNames->IndexOf(Text);
  if (i >= 0 && i < count) at = i;
  else if (int n = 0; TryStrToInt(Text, n))
    for (int k = 0; k < count; ++k)
      if (VariantEqualsInt(EnumValues.Item(k), n)) at = k;
  return EnumNames->Strings(at < 0 || at + 1 >= count ? 0 : at + 1);
}

// ---- the inspector's controls -------------------------------------------------

// The object combo: fills itself from the designer as it drops down.
class TInspObjectCombo : public QComboBox {
 public:
  TInspObjectCombo(TInspForm& form, QWidget* parent) : QComboBox(parent), form_(form) {}
  void showPopup() override {
    // The items must be in place before the base class opens and sizes the list.
    form_.ObjectDropDown();
    QComboBox::showPopup();
  }

 private:
  TInspForm& form_;
};

namespace {

// The combo's items: plain text at (left + 2, top + 1), 15 pixels high.
class TComboItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return {QStyledItemDelegate::sizeHint(o, i).width(), kComboItemHeight};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const bool selected = o.state & QStyle::State_Selected;
    p->fillRect(o.rect, o.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    p->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->setFont(o.font);
    p->drawText(o.rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, i.data().toString());
  }
};

}  // namespace

// The paint box: copies the off-screen rows and passes the mouse on.
class TInspPaintBox : public QWidget {
 public:
  TInspPaintBox(TInspForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("PaintBox1");
    // Without tracking, moves arrive only while a button is held, and the split cursor would not
    // appear on hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The geometry is half changed while busy_ is set, so rows painted now would use an old
    // PaintWidth.
    if (form_.busy_) return;
    form_.PaintRows();
    QPainter(this).drawImage(0, 0, form_.bitmap_);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) Guarded([&] { form_.PaintBoxMouseDown(p.x(), p.y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    Guarded([&] { form_.PaintBoxMouseMove(p.x(), p.y(), e->buttons() & Qt::LeftButton); });
  }
  void mouseReleaseEvent(QMouseEvent*) override { form_.PaintBoxMouseUp(); }

 private:
  TInspForm& form_;
};

namespace {

// The row panel inside the scroll box: paints nothing, so only the paint
// box draws and scrolling does not flicker.
class TInspPanel : public QWidget {
 public:
  explicit TInspPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("InspPanel");
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

// The two button glyphs: three dots; a down-pointing triangle.
QImage EllipsisGlyph() {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(ToQColor(clOlive));
  for (int x : {1, 4, 7 - 1}) {
    img.setPixelColor(x - 1, 5, Qt::black);
    img.setPixelColor(x, 5, Qt::black);
  }
  return img;
}

QImage ArrowGlyph() {
  QImage img(7, 5, QImage::Format_RGB32);
  img.fill(ToQColor(clOlive));
  // The rows are 7, 5, 3 and 1 pixels wide. The fifth stays olive, and so does the bottom-left
  // pixel.
  for (int r = 0; r < 4; ++r)
    for (int x = r; x < 7 - r; ++x) img.setPixelColor(x, r, Qt::black);
  return img;
}

TvrSpeedButton* MakeButton(QWidget* panel, const QImage& glyph, const char* name) {
  auto* b = new TvrSpeedButton(panel);
  b->setObjectName(name);
  b->SetFlat(true);
  b->SetGrayedInactive(false);
  b->SetMargin(1);
  b->SetGlyph(glyph);
  return b;
}

}  // namespace

// ---- TInspForm ----------------------------------------------------------------

TInspForm::TInspForm(QWidget* designer) : TvrToolWindow(designer) {
  setObjectName("InspForm");
  setFont(InspectorFont());
  SetCaption(LoadLocaleStr(kTextCaption));
  // The list owns the TProp objects, so clearing it frees them. A reference from Prop() is invalid
  // after a refill.
  Props.SetOwnsObjects(true);
  // The row pitch follows the font but is at least 16 pixels. Painting, hit testing and edit
  // placement share it, so they must not compute their own.
  RowHeight = QFontMetrics(font()).boundingRect("Wg").height() + 3;
  if (RowHeight < 16) RowHeight = 16;

  QWidget* client = Client();
  CB1 = new TInspObjectCombo(*this, client);
  CB1->setObjectName("CB1");
  CB1->setItemDelegate(new TComboItemDelegate(CB1));
  // activated comes from a choice by the user and not from setCurrentIndex, so updating the combo
  // in code does not select an object again.
  connect(CB1, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Guarded([&] { ObjectChosen(i); }); });

  Box = new QScrollArea(client);
  Box->setObjectName("Box");
  Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area leaves the panel's size alone; LayoutPanel sets it from the row count.
  Box->setWidgetResizable(false);
  Box->setFrameShape(QFrame::StyledPanel);
  Box->verticalScrollBar()->setSingleStep(RowHeight);
  Panel = new TInspPanel(nullptr);
  Box->setWidget(Panel);
  PaintBox1 = new TInspPaintBox(*this, Panel);

  // The edit and the button panels are children of the scrolled panel, so they move with the row
  // they lie on.
  Edit1 = new QLineEdit(Panel);
  Edit1->setObjectName("Edit1");
  Edit1->setFrame(false);
  Edit1->setTextMargins(0, 0, 0, 0);
  Edit1->hide();
  Edit1->installEventFilter(this);

  EditPanel = new QWidget(Panel);
  EditPanel->setObjectName("EditPanel");
  EditBtn = MakeButton(EditPanel, EllipsisGlyph(), "EditBtn");
  EditBtn->OnClick = [this](TvrSpeedButton*) { Guarded([this] { EditBtnClick(); }); };
  EditPanel->hide();
  ComboPanel = new QWidget(Panel);
  ComboPanel->setObjectName("ComboPanel");
  ComboBtn = MakeButton(ComboPanel, ArrowGlyph(), "ComboBtn");
  ComboBtn->OnClick = [this](TvrSpeedButton*) { Guarded([this] { ComboBtnClick(); }); };
  ComboPanel->hide();

  DescPanel = new QFrame(client);
  DescPanel->setObjectName("DescPanel");
  DescPanel->setFrameShape(QFrame::Panel);
  DescPanel->setFrameShadow(QFrame::Sunken);
  DescName = new QLabel(DescPanel);
  DescName->setObjectName("DescName");
  DescValue = new QLabel(DescPanel);
  DescValue->setObjectName("DescValue");
  DescValue->setWordWrap(true);
  DescValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont song(QString::fromUtf8("宋体"));
  song.setPixelSize(12);
  DescValue->setFont(song);
  QPalette blue = DescValue->palette();
  blue.setColor(QPalette::WindowText, ToQColor(clBlue));
  DescValue->setPalette(blue);

  // It has no parent, so the destructor must delete it.
  PopupList = new TvrPopupListBox(nullptr);
  PopupList->ToggleButton = ComboBtn;
  PopupList->hide();
  connect(PopupList->ListBox, &QListWidget::itemClicked, this, [this] { Guarded([this] { PopupListClick(); }); });

  DescOpen = LoadLocaleStr(kTextDescOpen);
  DescClose = LoadLocaleStr(kTextDescClose);
  LoadDescriptions();

  resize(kInspDesignWidth, kInspDesignHeight);
  SavedHeight = height();
}

TInspForm::~TInspForm() {
  busy_ = true;  // no commit and no paint while the rows go
  delete PopupList;
  ClearProperties();
}

// Reads texts of the form name=description from consecutive ids. An empty text ends the scan,
// while one without "=" or without a description is skipped. The split is at the first "=", so
// later ones belong to the description.
void TInspForm::LoadDescriptions() {
  for (int id = kFirstDescriptionId; id <= kLastDescriptionId; ++id) {
    const AnsiString text = LoadLocaleStr(id);
    if (text.empty()) break;
    const size_t eq = text.find('=');
    if (eq == AnsiString::npos || eq + 1 == text.size()) continue;
    AnsiString desc = text.substr(eq + 1);
    desc.resize(CharBoundaryLength(desc, kMaxDescription));
    Descriptions.SetVariable(text.substr(0, eq), Variant(desc));
  }
}

void TInspForm::ClearProperties() { Props.Clear(); }

// The row is converted before it enters the list, and release() hands it over to Props. The enum
// names are held by pointer and not copied, so that list must outlive the row.
void TInspForm::AddProperty(const AnsiString& name, const Variant& value, uint8_t readOnly, TvrPropEditor editor,
                            const Variant& enumValues, const TStringList* enumNames, uint16_t propType) {
  auto prop = std::make_unique<TProp>(propType, std::move(editor), enumNames, enumValues, readOnly);
  prop->SetValue(value);
  Props.AddObject(name, prop.release());
}

Variant TInspForm::GetPropValue(int index) const { return Prop(index).GetValue(); }

// Sizes the panel to its rows, keeping at least one pixel of height when there are none. busy_ is
// cleared before the split is set again, because SetSplitPos moves the edit box only when it is
// not busy.
void TInspForm::LayoutPanel() {
  busy_ = true;
  Panel->resize(Box->viewport()->width(), std::max(1, Props.Count() * RowHeight));
  PaintBox1->setGeometry(0, 0, Panel->width(), Panel->height());
  PaintWidth = PaintBox1->width();
  busy_ = false;
  if (PaintWidth > 0) SetSplitPos(splitPos_);  // the split stays within the paint width
}

// Must run after the rows were replaced. It returns to the row with the name last selected, so
// moving from one object to another stays on the same property where both have it; otherwise the
// first row is taken.
void TInspForm::ItemsChanged() {
  // Without this SetItemIndex would commit text typed for an old row into the new row at that
  // index.
  ItemIndex = -1;
  LayoutPanel();
  const int last = Props.IndexOf(LastPropName);
  SetItemIndex(last >= 0 ? last : 0);
  if (Locked) {
    CB1->setCurrentIndex(-1);
  } else if (CB1->currentIndex() < 0 || FromQString(CB1->currentText()) != ObjectName) {
    FillObjects();
    CB1->setCurrentIndex(CB1->findText(ToQString(ObjectName), Qt::MatchExactly));
  }
  PaintBox1->update();
}

void TInspForm::FillObjects() {
  TStringList items;
  items.SetSorted(true);
  if (OnGetObjects) OnGetObjects(items);
  // Clearing and filling change the combo's current index, and its signals would report that as a
  // selection.
  QSignalBlocker block(CB1);
  CB1->clear();
  for (int i = 0; i < items.Count(); ++i) CB1->addItem(ToQString(items[i]));
}

void TInspForm::ObjectDropDown() {
  // FillObjects empties the combo, so the text is saved and looked up again; an object that is
  // gone leaves nothing selected.
  const QString remembered = CB1->currentText();
  FillObjects();
  CB1->setCurrentIndex(CB1->findText(remembered, Qt::MatchExactly));
}

void TInspForm::ObjectChosen(int index) {
  if (index < 0) return;
  if (OnSelectObject) OnSelectObject(FromQString(CB1->itemText(index)));
  Edit1->setFocus();
}

// The upper limit is applied first, so in a very narrow grid kMinSplitPos wins over the room for
// the value. Setting the current row again moves the edit box to the new split, and commits its
// text if that was modified.
void TInspForm::SetSplitPos(int x) {
  if (PaintWidth > 0) x = std::min(x, PaintWidth - kSplitValueRoom);
  splitPos_ = std::max(x, kMinSplitPos);
  if (ItemIndex >= 0 && !busy_) SetItemIndex(ItemIndex);
  PaintBox1->update();
}

// Makes a row current: commits the row being left, then places the edit box and buttons, shows the
// description and scrolls the row into view. The index is clamped, so -1 or one past the end is
// accepted. Calling it with the current index lays the row out again.
void TInspForm::SetItemIndex(int index) {
  // A commit is running, and its handler may get here through ItemsChanged; SetItemValue selects
  // the row itself when it ends.
  if (applying_) return;
  const int count = Props.Count();
  if (index > count - 1) index = count - 1;
  Edit1->setVisible(count > 0 && !Locked);
  if (count == 0) {
    EditPanel->hide();
    ComboPanel->hide();
    return;
  }
  if (index < 0) index = 0;
  // Must come before ItemIndex changes, because SetItemValue writes to the row that ItemIndex
  // names.
  if (ItemIndex >= 0 && ItemIndex < count && Edit1->isModified()) SetItemValue(FromQString(Edit1->text()));
  if (applying_) return;
  if (index > Props.Count() - 1) index = Props.Count() - 1;  // the commit may have refilled the list
  if (index < 0) return;
  ItemIndex = index;
  const TProp& p = Prop(index);
  EditPanel->setVisible(p.Editor && !Locked);
  ComboPanel->setVisible((p.PropType & kListTypes) && !Locked);
  PopupList->hide();
  // A row with an editor but no ptString bit takes no typing whatever its flag says; its value
  // changes through the editor.
  Edit1->setReadOnly((p.PropType & ptEditor) && !(p.PropType & ptString) ? true : p.ReadOnly != 0);

  const int y = index * RowHeight + 1;
  int editWidth = PaintWidth - splitPos_ - 2;
  for (QWidget* panel : {EditPanel, ComboPanel}) {
    // isHidden() reports an explicit hide, so the layout is also right while the window itself is
    // not yet shown.
    if (panel->isHidden()) continue;
    panel->setGeometry(PaintWidth - kInspButtonSize, y, kInspButtonSize, RowHeight - 2);
    panel->findChild<TvrSpeedButton*>()->setGeometry(0, 0, kInspButtonSize, RowHeight - 2);
    panel->raise();
    editWidth -= kInspButtonSize + 1;
  }
  Edit1->setGeometry(splitPos_ + 2, y, std::max(0, editWidth), RowHeight - 2);
  Edit1->setText(ToQString(p.Text));
  Edit1->selectAll();
  Edit1->setModified(false);

  const AnsiString& name = Props[index];
  DescName->setText(ToQString(name));
  const Variant desc = Descriptions.GetVariable(name);
  const AnsiString descText = desc.IsNullOrEmpty() || desc.AsString().empty() ? name : desc.AsString();
  DescValue->setText(ToQString("\r\n" + DescOpen + descText + DescClose));

  QScrollBar* bar = Box->verticalScrollBar();
  const int visible = Box->viewport()->height();
  // Scrolls no further than needed. With 16-pixel rows, a 160-pixel view at 0 and row 12, y is 193
  // and the bar goes to 49, which puts the row at the lower edge. A row above the view is brought
  // to the top.
  if (y + RowHeight > bar->value() + visible) bar->setValue(y + RowHeight - visible);
  else if (y < bar->value()) bar->setValue(y - 1);
  LastPropName = name;
  PaintBox1->update();
}

// Stores the text in the current row, reports it through OnModify, then selects the row again so
// that the edit box shows what the row holds after the handler. Without a current row, or while
// locked, nothing happens.
void TInspForm::SetItemValue(const AnsiString& text) {
  if (Locked || ItemIndex < 0 || ItemIndex >= Props.Count()) return;
  // An empty Name is not stored; the row keeps its old text, and the edit box gets it back when
  // the row is selected again.
  if (!(Props[ItemIndex] == kNameProperty && text.empty())) Prop(ItemIndex).Text = text;
  const int index = ItemIndex;
  applying_ = true;
  // A destructor does this so that applying_ is also cleared when OnModify throws. If the refilled
  // list is shorter than the old index, row 0 is taken.
  struct TClear {
    TInspForm& f;
    int index;
    ~TClear() {
      f.applying_ = false;
      f.SetItemIndex(index < f.Props.Count() ? index : 0);
    }
  } clear{*this, index};
  // This must happen before the destructor above selects the row, or SetItemIndex would see
  // modified text and commit again, without end.
  Edit1->setModified(false);  // the text is the row's now
  if (OnModify) OnModify(index);
}

// Redraws the rows into bitmap_, which the paint box then copies to the screen. While locked the
// bitmap is plain face colour.
void TInspForm::PaintRows() {
  if (busy_) return;
  const QSize size = PaintBox1->size();
  if (bitmap_.size() != size) bitmap_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  bitmap_.fill(ToQColor(clBtnFace));
  if (Locked) return;
  QPainter p(&bitmap_);
  p.setFont(InspectorFont());
  const QColor shadow = ToQColor(clBtnShadow), light = ToQColor(clBtnHighlight);
  const bool localized = OstraLocalize().LocalizedPropNames;
  auto name = [&](int i) {
    const Variant d = Descriptions.GetVariable(Props[i]);
    return localized && !d.IsNullOrEmpty() && !d.AsString().empty() ? d.AsString() : Props[i];
  };
  auto drawName = [&](int i, int y) {
    // The names of read-only rows are drawn in red.
    p.setPen(Prop(i).ReadOnly ? ToQColor(clRed) : QColor(Qt::black));
    const QRect clip(5, y + 1, splitPos_ - 2 - 5, RowHeight - 2);
    p.save();
    p.setClipRect(clip);
    p.drawText(clip, Qt::AlignLeft | Qt::AlignTop, ToQString(name(i)));
    p.restore();
  };
  for (int i = 0; i < Props.Count(); ++i) {
    // The current row is drawn last, because its frame starts two pixels above it and would be
    // painted over by the row before.
    if (i == ItemIndex) continue;
    const int y = i * RowHeight;
    p.setPen(shadow);
    p.drawLine(0, y + RowHeight - 1, PaintWidth, y + RowHeight - 1);
    p.drawLine(splitPos_ - 1, y, splitPos_ - 1, y + RowHeight - 1);
    p.setPen(light);
    p.drawLine(splitPos_, y, splitPos_, y + RowHeight - 1);
    drawName(i, y);
    p.setPen(ToQColor(clNavy));
    p.drawText(QRect(splitPos_ + 2, y + 1, std::max(0, PaintWidth - splitPos_ - 2), RowHeight - 2),
               Qt::AlignLeft | Qt::AlignTop, ToQString(Prop(i).Text));
  }
  if (ItemIndex >= 0 && ItemIndex < Props.Count()) {
    const int y = ItemIndex * RowHeight;
    p.setPen(shadow);
    p.drawLine(0, y - 2, PaintWidth, y - 2);
    p.drawLine(splitPos_ - 1, y - 1, splitPos_ - 1, y + RowHeight);
    p.setPen(Qt::black);
    p.drawLine(0, y - 1, PaintWidth, y - 1);
    p.drawLine(0, y - 1, 0, y + RowHeight);
    p.setPen(light);
    p.drawLine(1, y + RowHeight - 1, PaintWidth, y + RowHeight - 1);
    p.drawLine(splitPos_ + 2, y, splitPos_ + 2 + Edit1->width(), y);
    p.drawLine(splitPos_, y, splitPos_, y + RowHeight - 1);
    p.drawLine(splitPos_ + 1, y, splitPos_ + 1, y + RowHeight - 1);
    drawName(ItemIndex, y);
  }
  if (ScreenMapOn()) {
    // Each row by its property's own name (the value is the edit box's on
    // the current row).
    std::vector<TScreenMapItem> rows;
    for (int i = 0; i < Props.Count(); ++i)
      rows.push_back({QRect(0, i * RowHeight, PaintWidth, RowHeight), i == ItemIndex ? "row,current" : "row",
                      ToQString(Props[i]) + "=" + ToQString(Prop(i).Text)});
    SetScreenMapItems(*PaintBox1, rows);
  }
}

bool TInspForm::Modifiable(uint16_t bits) const {
  return ItemIndex >= 0 && ItemIndex < Props.Count() && (Prop(ItemIndex).PropType & bits);
}

void TInspForm::Edit1KeyDown(int key) {
  if (Locked || ItemIndex < 0) return;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On a row with an editor, Enter opens the editor and does not commit what was typed.
      if (Modifiable(ptEditor)) EditBtnClick();
      else if (Edit1->isModified()) SetItemValue(FromQString(Edit1->text()));
      Edit1->selectAll();
      break;
    case Qt::Key_Escape:
      // The row's text is untouched until a commit, so copying it back undoes the typing.
      Edit1->setText(ToQString(Prop(ItemIndex).Text));
      Edit1->setModified(false);
      Edit1->selectAll();
      break;
    case Qt::Key_Up:
      // Moving goes through SetItemIndex, which commits modified text first. Up and Down stop at
      // the ends of the list.
      if (ItemIndex > 0) SetItemIndex(ItemIndex - 1);
      break;
    case Qt::Key_Down:
      if (ItemIndex + 1 < Props.Count()) SetItemIndex(ItemIndex + 1);
      break;
    default:
      break;
  }
}

// What happens depends on the type: an editor opens, a colour row shows the dialog, booleans and
// enums step to the next value, and other rows do nothing.
void TInspForm::Edit1DblClick() {
  if (Locked || ItemIndex < 0 || ItemIndex >= Props.Count()) return;
  TProp& p = Prop(ItemIndex);
  if (p.PropType & ptEditor) {
    EditBtnClick();
    return;
  }
  AnsiString text;
  if (p.PropType & ptColor) {
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    int value = 0;
    if (int i = ColorTableIndexOfName(p.Text); i >= 0) value = kColorTable[i].Value;
    else TryStrToInt(p.Text, value);
    // System colours are negative and clTransparent lies above 0xFFFFFF, so for these the dialog
    // keeps its own starting colour.
    if (value >= 0 && value <= 0xFFFFFF) dialog.setCurrentColor(ToQColor(static_cast<TColor>(value)));
    if (dialog.exec() != QDialog::Accepted) return;
    const QColor c = dialog.currentColor();
    // A temporary row is used just for its display rule, so that a chosen 255 is written as clRed,
    // as if it had been loaded.
    TProp shown(ptColor, {}, nullptr, {}, 0);
    shown.SetValue(Variant(static_cast<int>(RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                                  static_cast<uint8_t>(c.blue())))));
    text = shown.Text;
  } else if (p.PropType & (ptBoolean | ptEnum)) {
    text = p.NextValueText();
    if (text.empty()) return;
  } else {
    return;
  }
  Edit1->setText(ToQString(text));
  SetItemValue(text);
  Edit1->selectAll();
}

void TInspForm::EditBtnClick() {
  if (Locked || ItemIndex < 0 || ItemIndex >= Props.Count()) return;
  if (TvrPropEditor editor = Prop(ItemIndex).Editor) editor();  // a copy: the editor's refill frees the row
  // The editor may have refilled or emptied the list, so the index is checked again.
  if (ItemIndex >= 0 && ItemIndex < Props.Count()) Edit1->selectAll();
}

// Opens the value list below the edit box, or closes it if it is open. The list is rebuilt from
// the row's type at each opening; without values no popup appears.
void TInspForm::ComboBtnClick() {
  if (Locked || ItemIndex < 0 || ItemIndex >= Props.Count()) return;
  if (PopupList->isVisible()) {
    PopupList->hide();
    Edit1->setFocus();
    return;
  }
  const TProp& p = Prop(ItemIndex);
  QListWidget* list = PopupList->ListBox;
  busy_ = true;
  list->clear();
  list->setSortingEnabled(false);
  if (p.PropType & ptBoolean) {
    list->addItems({"False", "True"});
  } else if (p.PropType & ptColor) {
    for (const auto& c : kColorTable) list->addItem(c.Name);
  } else if ((p.PropType & ptEnum) && p.EnumNames) {
    for (int i = 0; i < p.EnumNames->Count(); ++i) list->addItem(ToQString(p.EnumNames->Strings(i)));
  }
  busy_ = false;
  if (list->count() == 0) return;
  const auto same = list->findItems(ToQString(p.Text), Qt::MatchExactly);
  // Text that is not in the list, such as a hexadecimal colour, leaves no item marked.
  list->setCurrentItem(same.isEmpty() ? nullptr : same.first());
  const QFontMetrics fm(list->font());
  int w = 0;
  for (int i = 0; i < list->count(); ++i) w = std::max(w, fm.horizontalAdvance(list->item(i)->text()));
  w += 8;
  const int visible = std::min(list->count(), kMaxPopupItems);
  if (list->count() > kMaxPopupItems) w += kPopupScrollRoom;
  int x, width;
  // Both cases end at PaintWidth + 2. With a paint width of 200 and the split at 80, a needed
  // width of 90 fits and the popup runs from 81 for 121 pixels; a needed width of 150 does not
  // fit, so it starts at 52.
  if (PaintWidth - splitPos_ > w) {
    x = splitPos_ + 1;
    width = PaintWidth - splitPos_ + 1;
  } else {
    x = PaintWidth + 2 - w;
    width = w;
  }
  const int height = PopupList->IntegralHeight((kPopupItemHeight + 1) * visible + 2);
  const QPoint top = Edit1->mapToGlobal(QPoint(0, Edit1->height()));
  const int screenX = std::max(0, PaintBox1->mapToGlobal(QPoint(x, 0)).x());
  PopupList->setGeometry(screenX, top.y(), width, height);
  PopupList->show();
  if (list->currentItem()) list->scrollToItem(list->currentItem());
}

void TInspForm::PopupListClick() {
  QListWidgetItem* item = PopupList->ListBox->currentItem();
  if (!item) return;
  const QString text = item->text();
  Edit1->setText(text);
  PopupList->hide();
  Edit1->setFocus();
  // setText does not mark the edit as modified, so a later row change would not commit this text;
  // it has to be done here.
  SetItemValue(FromQString(text));
}

void TInspForm::PaintBoxMouseDown(int x, int y) {
  if (Locked) return;
  // The three pixels around the split start a drag and are tested before the row, so a press there
  // selects nothing.
  if (x >= splitPos_ - 1 && x <= splitPos_ + 1) {
    splitDragging_ = true;
    return;
  }
  // With 16-pixel rows y = 40 is row 2. Space below the last row gives an index past the end and
  // is ignored.
  const int row = y / RowHeight;
  if (row < 0 || row >= Props.Count()) return;
  SetItemIndex(row);
  Edit1->setFocus();
  // Selecting the row has put the edit box under the mouse, so the second press of a double click
  // lands there. Edit1MouseDown measures the gap from this tick.
  lastClickTick_ = TickCount();
}

void TInspForm::PaintBoxMouseMove(int x, int, bool buttonDown) {
  if (splitDragging_ && buttonDown) {
    // Positions left of the minimum are ignored, so the split stays put until the mouse comes
    // back.
    if (x > kMinSplitPos - 1) SetSplitPos(x);
    return;
  }
  PaintBox1->setCursor(x >= splitPos_ - 1 && x <= splitPos_ + 1 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TInspForm::PaintBoxMouseUp() { splitDragging_ = false; }

void TInspForm::Edit1MouseDown() {
  if (lastClickTick_ < 0) return;
  const qint64 since = TickCount() - lastClickTick_;
  // The tick is used up by one press, so a later click in the edit box just places the caret. With
  // an interval of 400 ms, presses at 1000 and 1300 count as a double click.
  lastClickTick_ = -1;
  if (since <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) Edit1DblClick();
}

// Leaving the window commits modified text on plain rows. Rows with a value list or an editor keep
// theirs in the edit box, uncommitted.
void TInspForm::Deactivated() {
  if (busy_) return;
  PopupList->hide();
  if (ItemIndex >= 0 && ItemIndex < Props.Count() && Edit1->isModified() &&
      !(Prop(ItemIndex).PropType & (kListTypes | ptEditor)))
    SetItemValue(FromQString(Edit1->text()));
}

// Stacks the combo, the grid and the description panel. With a client height of 400 and a combo of
// 20, the grid runs from 27 for 305 pixels to 332, and the description starts 7 below at 339.
// Selecting the row again fits the edit box to the new width.
void TInspForm::ClientResized() {
  QWidget* client = Client();
  const int w = client->width();
  CB1->setGeometry(0, 0, w, CB1->sizeHint().height());
  DescPanel->setGeometry(0, std::max(0, ClientHeight() - kDescPanelHeight), w, kDescPanelHeight);
  DescName->setGeometry(3, 2, w - 6, DescName->sizeHint().height());
  DescValue->setGeometry(3, 2 + DescName->height(), w - 6, kDescPanelHeight - 4 - DescName->height());
  const int boxHeight = ClientHeight() - CB1->height() - kDescPanelHeight - 2 * kLayoutGap;
  Box->setGeometry(0, CB1->height() + kLayoutGap, w, std::max(0, boxHeight));
  LayoutPanel();
  if (ItemIndex >= 0) SetItemIndex(ItemIndex);
}

// SavedHeight has to be taken before the client height goes to 0. Unrolling restores the size
// first, so that ItemsChanged lays out the rows in the final space.
void TInspForm::RollUp(bool up) {
  if (up) {
    SavedHeight = height();  // unrolling gives back the height the user had
    CB1->hide();
    DescPanel->hide();
    SetClientHeight(0);
  } else {
    resize(width(), SavedHeight);
    CB1->show();
    DescPanel->show();
    ItemsChanged();
    if (ItemIndex >= 0 && ItemIndex < Props.Count()) Edit1->setText(ToQString(Prop(ItemIndex).Text));
    Edit1->setModified(false);
  }
  if (OnHeightChanged) OnHeightChanged(this);
}

void TInspForm::CaptionDblClick() { RollUp(height() >= kRollUpHeight); }

void TInspForm::ShowInspector() {
  show();
  raise();
  if (ClientHeight() < kRolledClientHeight) {
    // A saved height this small would unroll to a window that still counts as rolled up, so the
    // design height replaces it.
    if (SavedHeight < kRollUpHeight) SavedHeight = kInspDesignHeight;
    RollUp(false);
  }
}

void TInspForm::showEvent(QShowEvent* event) {
  TvrToolWindow::showEvent(event);
  // A window shown while rolled up must keep these hidden, since there is no client area for them.
  if (ClientHeight() < kRolledClientHeight) {
    CB1->hide();
    DescPanel->hide();
  }
}

void TInspForm::changeEvent(QEvent* event) {
  TvrToolWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    if (Edit1->isVisible() && Edit1->isEnabled()) Edit1->setFocus();
  } else if (QApplication::activePopupWidget() != PopupList) {
    Guarded([this] { Deactivated(); });
  }
}

// Watches the edit box. Returning true keeps an event from the line edit: the five keys handled by
// Edit1KeyDown, other keys while locked, and double clicks, which would otherwise select a word.
bool TInspForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1) return TvrToolWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up ||
          key == Qt::Key_Down) {
        Guarded([&] { Edit1KeyDown(key); });
        return true;  // swallowed
      }
      return Locked;  // no typing while locked
    }
    case QEvent::MouseButtonPress:
      Guarded([this] { Edit1MouseDown(); });
      // The press goes on to the line edit, which still has to place its caret.
      return false;
    case QEvent::MouseButtonDblClick:
      Guarded([this] { Edit1DblClick(); });
      return true;
    default:
      return false;
  }
}

}  // namespace vr
