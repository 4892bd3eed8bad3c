// TvrCrossForm, its entry lists and schematic, and the dictionary dialog.
#include "objects/forms/TvrCrossForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "engine/CaptionTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "objects/TvrCross.h"
#include "objects/TvrCrossView.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the dialog.
constexpr int kCaption = 53754, kViewGroup = 53750, kDataGroup = 53751, kSubtotals = 53752, kFunction = 53753;
// What a drag between the lists carries: the source list's name and row.
constexpr const char* kEntryMime = "application/x-vessa-cross-entry";
// Functions of the function list, by item.
constexpr const char* kFunctionSuffix[] = {"", "+", "+min", "+max", "+avg", "+count"};
// The bound for the index in FunctionChosen. It has to equal the number of suffixes above and of
// the items in ComboBox2, which stand in the same order: None, Sum, Min, Max, Average, Count.
constexpr int kFunctionCount = 6;
// Fills of the schematic's total boxes.
const QColor kSubtotalFill(0xF5, 0xF5, 0xF5), kGrandTotalFill(0xC0, 0xC0, 0xC0);

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// A null item gives an empty text, so callers can pass currentItem() without checking it.
AnsiString EntryText(const QListWidgetItem* item) { return item ? FromQString(item->text()) : AnsiString(); }

// Compares the whole entry with its mark, so "City" does not find "City+". Gives the first
// matching row, or -1.
int FindEntry(const QListWidget& list, const AnsiString& text) {
  for (int i = 0; i < list.count(); ++i)
    if (EntryText(list.item(i)) == text) return i;
  return -1;
}

// Returns copies in list order, which stay valid while the caller changes the list.
std::vector<AnsiString> Entries(const QListWidget& list) {
  std::vector<AnsiString> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(EntryText(list.item(i)));
  return out;
}

// Replaces the whole content of the list; the old items are deleted by clear.
void SetEntries(QListWidget& list, const std::vector<AnsiString>& entries) {
  list.clear();
  for (const AnsiString& e : entries) list.addItem(ToQString(e));
}

// The entries of a settings line ("a;b+;").
std::vector<AnsiString> SplitEntries(const AnsiString& line) {
  TStringList parts;
  SplitSemicolonText(line, parts);
  std::vector<AnsiString> out;
  // Empty parts are dropped, so "a;b+;" gives "a" and "b+" and a trailing semicolon adds no blank
  // entry.
  for (int i = 0; i < parts.Count(); ++i)
    if (!parts[i].empty()) out.push_back(parts[i]);
  return out;
}

// Draws an entry: its name at the left and its mark at the right.
class TEntryDelegate : public QStyledItemDelegate {
 public:
  // cellList decides which word a bare plus is displayed as; see CrossEntryParts.
  TEntryDelegate(bool cellList, QObject* parent) : QStyledItemDelegate(parent), cellList_(cellList) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto [left, right] = CrossEntryParts(FromQString(index.data().toString()), cellList_);
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    // With the text removed, the style paints only the background, selection and focus. The two
    // halves of the entry are then drawn on top, which the standard item drawing could not place
    // separately.
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    p->save();
    // The style no longer draws the text, so the colour for a selected row has to be chosen here.
    p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                    : option.palette.text().color());
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, ToQString(left));
    if (!right.empty()) p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, ToQString(right));
    p->restore();
  }

 private:
  bool cellList_;
};

}  // namespace

// Splits at the first plus: "Amount+max" gives "Amount" and "max", and "City" gives an empty mark.
// A bare plus, as in "City+", is displayed as "sum" in the cell list and as "total" in the row and
// column lists.
std::pair<AnsiString, AnsiString> CrossEntryParts(const AnsiString& entry, bool cellList) {
  const size_t plus = entry.find('+');
  if (plus == AnsiString::npos) return {entry, {}};
  AnsiString right = entry.substr(plus + 1);
  if (right.empty()) right = cellList ? "sum" : "total";
  return {entry.substr(0, plus), right};
}

// ---- the entry lists ------------------------------------------------------------

TCrossEntryList::TCrossEntryList(TvrCrossForm& form, const char* name, QWidget* parent)
    : QListWidget(parent), form_(form) {
  // More than a label: a drag carries this name, and dropEvent finds the source list by it, so it
  // must be unique within the form.
  setObjectName(name);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QMimeData* TCrossEntryList::MimeFor(int row) const {
  auto* mime = new QMimeData;
  // The payload is the list name and the row separated by a line break, for example "ListBox2" and
  // "3". dropEvent takes it apart again.
  mime->setData(kEntryMime, (objectName() + "\n" + QString::number(row)).toUtf8());
  return mime;
}

QMimeData* TCrossEntryList::mimeData(const QList<QListWidgetItem*>& items) const {
  // Selection is single, so the first item is the only one that matters.
  return items.isEmpty() ? nullptr : MimeFor(row(items.first()));
}

QStringList TCrossEntryList::mimeTypes() const { return {kEntryMime}; }

// Accepts only drags in the entry format, so text or files dragged in from elsewhere are ignored.
// dragMoveEvent has to apply the same test, as Qt asks again while the pointer moves.
void TCrossEntryList::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kEntryMime)) event->acceptProposedAction();
  else event->ignore();
}

void TCrossEntryList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(kEntryMime)) event->acceptProposedAction();
  else event->ignore();
}

void TCrossEntryList::dropEvent(QDropEvent* event) {
  // A payload that does not split into exactly two parts is refused.
  const QStringList parts = QString::fromUtf8(event->mimeData()->data(kEntryMime)).split('\n');
  if (parts.size() != 2) return event->ignore();
  // The lookup covers this form's children only, so a name that belongs to none of its lists gives
  // null and the drop is ignored.
  auto* source = form_.findChild<TCrossEntryList*>(parts[0]);
  bool ok = false;
  const int row = parts[1].toInt(&ok);
  if (!source || !ok) return event->ignore();
  // The row is only known to be a number at this point; DropEntry checks it against the source's
  // count.
  form_.DropEntry(*source, row, *this, event->position().toPoint());
  // The form moved the entries itself; the view must not remove anything.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

// ---- the schematic -----------------------------------------------------------------

TDrawPanel::TDrawPanel(TvrCrossForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  // paintEvent fills the whole widget in white itself, so a background painted beforehand would be
  // wasted.
  setAutoFillBackground(false);
}

// Draws a preview of the table from the three lists, read afresh each time. Sizes build up from
// the innermost level outwards: the columns first, which fix RightEdge, then the rows, which fix
// BottomEdge, and last the cells and the closing lines that need both.
void TDrawPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const std::vector<AnsiString> rows = Entries(*form_.ListBox2), cols = Entries(*form_.ListBox3),
                                cells = Entries(*form_.ListBox4);
  // A table needs at least one row, column and cell field; until then the panel stays white.
  if (rows.empty() || cols.empty() || cells.empty()) return;
  const int W = CellWidth, H = CellHeight;
  const int R = static_cast<int>(rows.size()), C = static_cast<int>(cols.size()), V = static_cast<int>(cells.size());
  const QString subtotalOf = Text(kTextCrossSubtotalOf), grand = Text(kTextCrossGrandTotal);
  // The fill comes first and the frame over it. Clipping keeps a long field name inside its own
  // box, and the save and restore pair ends the clipping for the next one.
  auto box = [&p](const QRect& r, const QString& text, const QColor& fill = Qt::white) {
    p.fillRect(r, fill);
    p.setPen(Qt::black);
    p.drawRect(r);
    p.save();
    p.setClipRect(r.adjusted(1, 1, 0, 0));
    p.drawText(r.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
  };
  auto name = [](const AnsiString& e) { return ToQString(FieldNameOf(e)); };
  // The corner.
  p.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
  // Covers the space above the row captions and left of the column captions: one cell width per
  // row field, one cell height per column field.
  p.drawRect(QRect(10, 10, R * W, C * H));
  // Column captions, deepest level first, each higher one spanning what is
  // built so far; a level with a subtotal (and the top for the grand total)
  // adds a box to the right that reaches down to the data.
  const int left = R * W + 10, top = 10;
  int span = W;
  for (int level = C - 1; level >= 0; --level) {
    const int y = top + level * H;
    box(QRect(left, y, span, H), name(cols[static_cast<size_t>(level)]));
    // The deepest level has no subtotal box even if it is marked, because its subtotal would only
    // repeat the single values.
    const bool subtotal = level < C - 1 && HasFunction(cols[static_cast<size_t>(level)]);
    if (subtotal || level == 0) {
      // Starts right of what is built so far and is as high as the levels from here down. With two
      // column fields and level 0 it is two cells high and ends where the data begins.
      const QRect r(left + span, y, W, (C - level) * H);
      if (subtotal) box(r, subtotalOf + name(cols[static_cast<size_t>(level)]), kSubtotalFill);
      // When the top level has a subtotal too, the grand total moves one cell further right to
      // make room for it.
      if (level == 0) box(subtotal ? r.translated(W, 0) : r, grand, kGrandTotalFill);
      // Grows by one width per added box. With two column fields and a subtotal on the first, span
      // goes from W to 3W at level 0: the data, the subtotal and the grand total.
      span += subtotal && level == 0 ? 2 * W : W;
    }
  }
  RightEdge = left + span;
  // Row captions mirror them: one column per row field, the value lines of
  // a row high, subtotal and grand-total rows below.
  const int rowTop = C * H + 10;
  // A data row is as high as the number of cell fields, since they are stacked. With two cell
  // fields and one row field depth starts at 2H, and the grand total makes it 4H.
  int depth = V * H;
  for (int level = R - 1; level >= 0; --level) {
    const int x = 10 + level * W;
    box(QRect(x, rowTop, W, depth), name(rows[static_cast<size_t>(level)]));
    const bool subtotal = level < R - 1 && HasFunction(rows[static_cast<size_t>(level)]);
    if (subtotal || level == 0) {
      // Lies below what is built so far and reaches from this level's column to the start of the
      // data, so outer levels get wider boxes.
      const QRect r(x, rowTop + depth, (R - level) * W, V * H);
      if (subtotal) box(r, subtotalOf + name(rows[static_cast<size_t>(level)]), kSubtotalFill);
      if (level == 0) box(subtotal ? r.translated(0, V * H) : r, grand, kGrandTotalFill);
      depth += (subtotal && level == 0 ? 2 : 1) * V * H;
    }
  }
  BottomEdge = rowTop + depth;
  // The cells, one box per cell field.
  for (int i = 0; i < V; ++i) box(QRect(left, rowTop + i * H, W, H), name(cells[static_cast<size_t>(i)]));
  // The dash-dotted lines close the table on the right and at the bottom, around the data area
  // that is left empty.
  p.setPen(QPen(Qt::black, 1, Qt::DashDotLine));
  p.drawLine(RightEdge, rowTop, RightEdge, BottomEdge);
  p.drawLine(left, BottomEdge, RightEdge, BottomEdge);
}

// ---- the form -----------------------------------------------------------------------

TvrCrossForm::TvrCrossForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(kCaption));
  // Positions are fixed and relative to each parent, so the size is fixed as well and no layout is
  // involved.
  setFixedSize(479, 453);
  auto* panel = new QWidget(this);
  panel->setGeometry(0, 0, 479, 232);
  auto* data = new QGroupBox(Text(kDataGroup), panel);
  data->setGeometry(4, 4, 150, 190);
  DatasetsLB = new QComboBox(data);
  DatasetsLB->setGeometry(6, 20, 138, 22);
  FieldsLB = new TCrossEntryList(*this, "FieldsLB", data);
  FieldsLB->setGeometry(6, 46, 138, 138);
  auto* view = new QGroupBox(Text(kViewGroup), panel);
  view->setGeometry(158, 4, 317, 190);
  ListBox3 = new TCrossEntryList(*this, "ListBox3", view);
  ListBox3->setGeometry(112, 18, 198, 64);
  ListBox2 = new TCrossEntryList(*this, "ListBox2", view);
  ListBox2->setGeometry(6, 88, 100, 96);
  ListBox4 = new TCrossEntryList(*this, "ListBox4", view);
  ListBox4->setGeometry(112, 88, 198, 96);
  // setItemDelegate does not take ownership, so each delegate gets its list as parent and is freed
  // with it.
  ListBox2->setItemDelegate(new TEntryDelegate(false, ListBox2));
  ListBox3->setItemDelegate(new TEntryDelegate(false, ListBox3));
  ListBox4->setItemDelegate(new TEntryDelegate(true, ListBox4));
  // The two thin lines that divide the group into a cross.
  auto* across = new QFrame(view);
  across->setFrameShape(QFrame::HLine);
  across->setGeometry(6, 84, 304, 2);
  auto* down = new QFrame(view);
  down->setFrameShape(QFrame::VLine);
  down->setGeometry(108, 18, 2, 166);
  SpeedButton1 = new QToolButton(view);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setText(QString::fromUtf8("\u21c4"));
  SpeedButton1->setGeometry(40, 36, 28, 28);
  CheckBox1 = new QCheckBox(Text(kSubtotals), panel);
  CheckBox1->setGeometry(8, 200, 110, 24);
  // Stays disabled until ListClicked knows which entry it would apply to; the same holds for the
  // function box.
  CheckBox1->setEnabled(false);
  Label1 = new QLabel(Text(kFunction), panel);
  Label1->setGeometry(160, 200, 50, 24);
  ComboBox2 = new QComboBox(panel);
  // The item index selects the suffix in kFunctionSuffix, so the two must be kept in the same
  // order.
  ComboBox2->addItems({"None", "Sum", "Min", "Max", "Average", "Count"});
  ComboBox2->setGeometry(214, 200, 100, 24);
  ComboBox2->setEnabled(false);
  Button1 = new QPushButton(Text(kTextOk), panel);
  Button1->setGeometry(318, 200, 76, 26);
  Button1->setDefault(true);
  Button2 = new QPushButton(Text(kTextCancel), panel);
  Button2->setGeometry(398, 200, 76, 26);
  DrawPanel = new TDrawPanel(*this, this);
  DrawPanel->setGeometry(2, 234, 475, 217);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // activated reports only choices made by the user, so code that sets the index, as FillFrom
  // does, has to call DatasetsLBClick itself.
  connect(DatasetsLB, &QComboBox::activated, this, [this](int) { DatasetsLBClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SwapRowsAndColumns(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBoxClicked(); });
  connect(ComboBox2, &QComboBox::activated, this, [this](int i) { FunctionChosen(i); });
  for (TCrossEntryList* list : {ListBox2, ListBox3, ListBox4}) {
    // A click on a row that is already current changes no row, and the arrow keys cause no click,
    // so both signals are needed.
    connect(list, &QListWidget::itemClicked, this, [this, list] { ListClicked(list); });
    connect(list, &QListWidget::currentRowChanged, this, [this, list] { ListClicked(list); });
  }
  for (TCrossEntryList* list : {ListBox2, ListBox3})
    connect(list, &QListWidget::itemDoubleClicked, this, [this] {
      // setChecked does not emit clicked, so the handler is called by hand. It works from the
      // entry's text and not from the box's state.
      CheckBox1->setChecked(!CheckBox1->isChecked());
      CheckBoxClicked();
    });
}

// Loads the object into the shared form. GetDataSets and GetFields must be set before the call,
// because the data set and field lists come from them; without them those lists stay empty.
void TvrCrossForm::FillFrom(TvrCrossView& view) {
  TStringList names;
  if (GetDataSets) GetDataSets(names);
  DatasetsLB->clear();
  for (int i = 0; i < names.Count(); ++i) DatasetsLB->addItem(ToQString(names[i]));
  ListBox2->clear();
  ListBox3->clear();
  ListBox4->clear();
  storedDataSet_.clear();
  // The memo holds four lines: data set, row fields, column fields and cell fields. With fewer the
  // object has no settings yet, so the first data set is offered with empty lists.
  if (view.Memo.Count() < 4) {
    if (DatasetsLB->count() > 0) DatasetsLB->setCurrentIndex(0);
    DatasetsLBClick();
  } else {
    // findText gives -1 for a name that is not offered, and setting that index leaves the box
    // without a choice, which Settings recognizes.
    const int chosen = DatasetsLB->findText(ToQString(view.Memo[0]));
    DatasetsLB->setCurrentIndex(chosen);
    if (chosen >= 0) {
      DatasetsLBClick();
    } else {
      // A data set the report no longer offers: its name and entries are
      // kept, so OK writes them back unchanged.
      storedDataSet_ = view.Memo[0];
      FieldsLB->clear();
    }
    SetEntries(*ListBox2, SplitEntries(view.Memo[1]));
    SetEntries(*ListBox3, SplitEntries(view.Memo[2]));
    SetEntries(*ListBox4, SplitEntries(view.Memo[3]));
    // A field used as row or column is taken out of the available fields. Cell fields stay there,
    // because one field may serve several cells, for example with different functions.
    for (TCrossEntryList* list : {ListBox2, ListBox3})
      for (const AnsiString& e : Entries(*list))
        if (const int i = FindEntry(*FieldsLB, FieldNameOf(e)); i >= 0) delete FieldsLB->takeItem(i);
  }
  // While this is null, CheckBoxClicked does nothing.
  current_ = nullptr;
  // The form serves every object of the process: nothing is selected yet.
  CheckBox1->setChecked(false);
  CheckBox1->setEnabled(false);
  ComboBox2->setCurrentIndex(0);
  ComboBox2->setEnabled(false);
  DrawPanel->update();
}

// Refills the available fields for the chosen data set and leaves the row, column and cell lists
// alone. Without a choice or a provider the list is simply empty.
void TvrCrossForm::DatasetsLBClick() {
  FieldsLB->clear();
  TStringList fields;
  if (DatasetsLB->currentIndex() >= 0 && GetFields) GetFields(FromQString(DatasetsLB->currentText()), fields);
  for (int i = 0; i < fields.Count(); ++i) FieldsLB->addItem(ToQString(fields[i]));
}

// Produces the four memo lines that FillFrom reads, in the same order. With no data set chosen,
// the name stored by FillFrom is used.
TStringList TvrCrossForm::Settings() const {
  TStringList lines;
  lines.Add(DatasetsLB->currentIndex() >= 0 ? FromQString(DatasetsLB->currentText()) : storedDataSet_);
  for (const TCrossEntryList* list : {ListBox2, ListBox3, ListBox4}) {
    AnsiString line;
    // Each entry is closed by a semicolon, as in "a;b+;". An empty list still adds its empty line,
    // so the count stays at four.
    for (const AnsiString& e : Entries(*list)) line += e + ";";
    lines.Add(line);
  }
  return lines;
}

// Compares field names without their functions, so "Amount+max" answers true for "Amount".
bool TvrCrossForm::IsCellField(const AnsiString& field) const {
  for (const AnsiString& e : Entries(*ListBox4))
    if (FieldNameOf(e) == field) return true;
  return false;
}

void TvrCrossForm::ListClicked(TCrossEntryList* list) {
  // Bars CheckBoxClicked and FunctionChosen from editing an entry while the controls are merely
  // being set to show it.
  busy_ = true;
  if (list != ListBox4) {
    // Remembers whether the row or the column list was used last, since CheckBoxClicked serves
    // both.
    current_ = list;
    CheckBox1->setChecked(EntryText(list->currentItem()).find('+') != AnsiString::npos);
  } else if (QListWidgetItem* item = list->currentItem()) {
    const AnsiString e = EntryText(item);
    if (!HasFunction(e)) ComboBox2->setCurrentIndex(0);
    else {
      const AnsiString f = FunctionOf(e);
      // Translates the stored function to its item in ComboBox2. An unknown one gives -1 and
      // leaves the box as it is.
      const int index = f == "sum" ? 1 : f == "min" ? 2 : f == "max" ? 3 : f == "avg" ? 4 : f == "count" ? 5 : -1;
      if (index >= 0) ComboBox2->setCurrentIndex(index);
    }
  }
  for (TCrossEntryList* other : {ListBox2, ListBox3, ListBox4})
    if (other != list) {
      // Clearing the current row would emit currentRowChanged and run this method again for the
      // other list, which would in turn clear the one just clicked.
      other->blockSignals(true);
      other->clearSelection();
      other->setCurrentRow(-1);
      other->blockSignals(false);
    }
  // Totals belong to rows and columns and functions to cells, so only one of the two controls is
  // enabled at a time.
  CheckBox1->setEnabled(list != ListBox4);
  ComboBox2->setEnabled(list == ListBox4);
  busy_ = false;
}

void TvrCrossForm::CheckBoxClicked() {
  if (busy_ || !current_) return;
  QListWidgetItem* item = current_->currentItem();
  if (!item) return;
  AnsiString e = EntryText(item);
  // Toggles between "City" and "City+". Only one character is removed, which relies on the plus
  // being the last one in a row or column entry.
  if (e.find('+') != AnsiString::npos) e.pop_back();
  else e += "+";
  item->setText(ToQString(e));
  DrawPanel->update();
}

// Replaces whatever function the entry had: index 3 turns "Amount+min" into "Amount+max", and
// index 0 leaves plain "Amount".
void TvrCrossForm::FunctionChosen(int index) {
  if (busy_ || index < 0 || index >= kFunctionCount) return;
  QListWidgetItem* item = ListBox4->currentItem();
  if (!item) return;
  item->setText(ToQString(FieldNameOf(EntryText(item)) + kFunctionSuffix[index]));
  DrawPanel->update();
}

void TvrCrossForm::SwapRowsAndColumns() {
  // Both lists are copied before either is written, because SetEntries clears its target. The
  // marks move along with the entries.
  const std::vector<AnsiString> rows = Entries(*ListBox2), cols = Entries(*ListBox3);
  SetEntries(*ListBox2, cols);
  SetEntries(*ListBox3, rows);
  DrawPanel->update();
}

// Applies the rules for moving a field between the four lists. A field is available, used on an
// axis, or used in cells while remaining available; the steps below add to the target, adjust the
// other lists and finally remove from the source, in that order.
void TvrCrossForm::DropEntry(TCrossEntryList& source, int sourceRow, TCrossEntryList& target, const QPoint& at) {
  if (source.count() == 0 || sourceRow < 0 || sourceRow >= source.count()) return;
  if (&source == &target) {
    // The available fields keep the order of the data dictionary, so rearranging them is ignored.
    if (&target == FieldsLB) return;
    QListWidgetItem* under = target.itemAt(at);
    // Dropping below the last entry counts as dropping on the last one.
    const int to = under ? target.row(under) : target.count() - 1;
    if (to == sourceRow) return;
    // The two entries trade places instead of shifting those between: in a, b, c, dragging a onto
    // c gives c, b, a.
    const QString a = target.item(sourceRow)->text(), b = target.item(to)->text();
    target.item(sourceRow)->setText(b);
    target.item(to)->setText(a);
    target.setCurrentRow(to);
    DrawPanel->update();
    return;
  }
  // The text is copied now because the item may be deleted before the end of the method.
  const AnsiString dragged = EntryText(source.item(sourceRow));
  const AnsiString field = FieldNameOf(dragged);
  const bool fromFields = &source == FieldsLB;
  const bool toAxis = &target == ListBox2 || &target == ListBox3;
  const bool cellField = IsCellField(field);
  // Two moves add nothing to the target: a cell field returned to the available fields, where it
  // normally still stands, and an available field put on an axis while cells use it. The first
  // still removes the cell; the second changes nothing.
  const bool refused = (&source == ListBox4 && &target == FieldsLB) || (fromFields && toAxis && cellField);
  // A field fresh from the available list starts with a plus, which means a sum in the cells and a
  // total on an axis. From other lists only the bare name arrives, so a mark or function is lost
  // in the move.
  if (!refused) target.addItem(ToQString(fromFields ? field + "+" : field));
  if (&source == ListBox4 && toAxis) {
    // A cell field that becomes a row or column is no longer available, and its other cells go
    // too, so that the field is not in both roles.
    if (const int i = FindEntry(*FieldsLB, field); i >= 0) {
      delete FieldsLB->takeItem(i);
      // Runs backwards because taking an item moves up the ones after it.
      for (int k = ListBox4->count() - 1; k >= 0; --k)
        if (FieldNameOf(EntryText(ListBox4->item(k))) == field) delete ListBox4->takeItem(k);
    }
  }
  // The reverse case: a field that leaves an axis for the cells becomes available again, as cell
  // fields are. The search avoids a second copy.
  if ((&source == ListBox2 || &source == ListBox3) && &target == ListBox4 && FindEntry(*FieldsLB, field) < 0)
    FieldsLB->addItem(ToQString(field));
  // The source keeps its entry when an available field goes to the cells, or when the field is
  // already used there, which includes the refused move to an axis.
  const bool keep = (fromFields && &target == ListBox4) || (fromFields && cellField);
  if (!keep) {
    // The entry may have moved when the lists above changed.
    const int i = FindEntry(source, dragged);
    // The entry is searched by its text, and -1 means that the clean-up above has already removed
    // it, as happens when a cell moves to an axis.
    if (i >= 0 && dragged.compare(0, field.size(), field) == 0) delete source.takeItem(i);
  }
  DrawPanel->update();
}

// ---- showing -----------------------------------------------------------------------

namespace {

// The one editor of the process, made the first time it is needed (a form
// needs the application) and freed as the application ends.
QPointer<TvrCrossForm>& EditorForm() {
  // A QPointer turns null when the form is deleted, so a stale address is not handed out.
  static QPointer<TvrCrossForm> form;
  return form;
}

// Deleting a null pointer does nothing, so this also works when the form is already gone.
void FreeEditorForm() { delete EditorForm().data(); }

}  // namespace

TvrCrossForm& CrossEditorForm() {
  QPointer<TvrCrossForm>& form = EditorForm();
  // Creates the form on first use and registers its release, which Qt runs while the application
  // object is being destroyed.
  if (!form) {
    form = new TvrCrossForm;
    qAddPostRoutine(FreeEditorForm);
  }
  return *form;
}

bool ShowCrossEditor(TvrCrossView& view) {
  // Checked before the shared form is touched, so a protected object does not open the editor.
  if (view.Restrictions & vrNoModify) return false;
  TvrCrossForm& form = CrossEditorForm();
  if (form.isVisible()) return false;  // already editing an object
  // The lists are the data dictionary's, asked as for the object's report.
  TvrReport* report = view.Report;
  // The provider holds a plain pointer to the report, so it may be used only while the report
  // lives. An object without a report gets an empty list.
  form.GetDataSets = [report](TStringList& names) {
    names.Clear();
    if (!report) return;
    TRestore<TvrReport*> current(Engine().CurReport, report);
    report->Dictionary.GetDataSetList(names);
  };
  form.GetFields = [report](const AnsiString& name, TStringList& fields) {
    fields.Clear();
    if (!report) return;
    TRestore<TvrReport*> current(Engine().CurReport, report);
    report->Dictionary.GetFieldList(name, fields, false);
  };
  // Must follow the two assignments above, since it calls both providers.
  form.FillFrom(view);
  const bool ok = form.exec() == QDialog::Accepted;
  // The form outlives this call, so the providers are dropped on OK and Cancel alike before their
  // report pointer can go stale.
  form.GetDataSets = nullptr;
  form.GetFields = nullptr;
  if (!ok) return false;
  // Settings is read after the dialog has closed, which works because the form and its lists still
  // exist. The memo is replaced as a whole.
  ChangeUnderDesigner([&] { view.Memo = form.Settings(); });
  return true;
}

TDictionaryForm::TDictionaryForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setWindowTitle(QString::fromUtf8("表头编辑"));
  setFixedSize(198, 128);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(0, 0, 198, 89);
  Button1 = new QPushButton(QString::fromUtf8("确定"), this);
  Button1->setGeometry(24, 96, 72, 26);
  Button1->setDefault(true);
  Button2 = new QPushButton(QString::fromUtf8("取消"), this);
  Button2->setGeometry(104, 96, 72, 26);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool ShowCrossDictionaryEditor(TvrCrossView& view) {
  if (view.Restrictions & vrNoModify) return false;
  // Works on a copy, so Cancel leaves the object's dictionary as it was, even when the lines below
  // were filled in.
  TStringList lines = view.Dictionary;
  // An empty dictionary is proposed from the cross settings, one "name=" line per entry, ready for
  // a text after the equals sign. Row and column entries lose their mark, so "City+" gives
  // "City="; cell entries keep theirs, so "Amount+max" gives "Amount+max=".
  if (lines.Count() == 0 && view.Memo.Count() >= 4) {
    for (int k = 1; k <= 2; ++k)
      for (const AnsiString& e : SplitEntries(view.Memo[k])) lines.Add(FieldNameOf(e) + "=");
    for (const AnsiString& e : SplitEntries(view.Memo[3])) lines.Add(e + "=");
  }
  TDictionaryForm form;
  form.Memo1->setPlainText(ToQString(lines.Text()));
  if (form.exec() != QDialog::Accepted) return false;
  view.Dictionary.SetText(FromQString(form.Memo1->toPlainText()));
  // Marks the report as modified when a designer is running; without one only the object changes.
  if (TvrReportDesigner* d = Engine().CurDesigner) d->SetModified(true);
  return true;
}

}  // namespace vr
