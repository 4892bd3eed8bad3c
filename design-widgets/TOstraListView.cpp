// TOstraListView and TOstraQBListView.
#include "design-widgets/TOstraListView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

namespace vr {

// Turns the signals of Qt's header and scroll bars into virtual Do methods, which call the
// matching hook if one is set. TOstraQBListView takes two of these hooks in its constructor: a
// resized column selects the row anew, so that subclasses place their editors again, and scrolling
// hides the editors. Assigning OnColumnResize or OnScroll on such a view therefore replaces that
// behaviour.
TOstraListView::TOstraListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  // Lets a column be dragged down to nothing; PlaceEditor hides an editor whose cell gets too
  // narrow.
  header()->setMinimumSectionSize(0);
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) { DoColumnResize(column); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    DoVScroll();
    DoScroll();
  });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    DoHScroll();
    DoScroll();
  });
}

QTreeWidgetItem* TOstraListView::AddRow(const QString& caption, const QStringList& subItems) {
  auto* item = new QTreeWidgetItem(this);
  item->setSizeHint(0, QSize(0, 24));  // room for the in-place editors
  item->setText(0, caption);
  for (int i = 0; i < subItems.size(); ++i) item->setText(i + 1, subItems[i]);
  return item;
}

QString TOstraListView::SubItem(const QTreeWidgetItem* item, int i) { return item ? item->text(i + 1) : QString(); }

void TOstraListView::SetSubItem(QTreeWidgetItem* item, int i, const QString& text) {
  if (item) item->setText(i + 1, text);
}

void TOstraListView::DoColumnResize(int column) {
  if (OnColumnResize) OnColumnResize(*this, column);
}
void TOstraListView::DoVScroll() {
  if (OnVScroll) OnVScroll(*this);
}
void TOstraListView::DoHScroll() {
  if (OnHScroll) OnHScroll(*this);
}
void TOstraListView::DoScroll() {
  if (OnScroll) OnScroll(*this);
}

// ---- with in-place editors ---------------------------------------------------

TOstraQBListView::TOstraQBListView(QWidget* parent) : TOstraListView(parent) {
  header()->setSectionsClickable(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Passes true even when no row is current, so an ItemSelected override must be ready for a null
  // item here.
  OnColumnResize = [this](TOstraListView&, int) { ItemSelected(Selected(), true); };
  OnScroll = [this](TOstraListView&) { ShowEditors(false); };
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    // When the selection goes away, the old row is reported as unselected first and then a null
    // item follows. Moving from row to row reports only the new one.
    if (before && !now) ItemSelected(before, false);
    ItemSelected(now, now != nullptr);
  });
}

QTreeWidgetItem* TOstraQBListView::Selected() const { return currentItem(); }

void TOstraQBListView::DeleteSelected() {
  if (QTreeWidgetItem* item = Selected()) delete item;  // the view selects the next row, or none
}

void TOstraQBListView::mousePressEvent(QMouseEvent* event) {
  // A click anywhere in a row, also beside its text, selects it.
  if (QTreeWidgetItem* item = itemAt(QPoint(2, event->position().toPoint().y()))) setCurrentItem(item);
  QTreeWidget::mousePressEvent(event);
}

void TOstraQBListView::mouseDoubleClickEvent(QMouseEvent* event) {
  (void)event;
  // The press that came before has already made the clicked row current, so that is the row
  // deleted.
  DeleteSelected();
}

void TOstraQBListView::PlaceEditor(QWidget* editor, QTreeWidgetItem* item, int column) {
  // Without a parent there are no coordinates to place the editor in.
  if (!item || !editor->parentWidget()) {
    editor->hide();
    return;
  }
  QWidget* host = editor->parentWidget();
  const QRect row = visualItemRect(item);
  // The widths of the columns left of this one, less the horizontal scroll.
  const QPoint origin = viewport()->mapTo(host, QPoint(header()->sectionViewportPosition(column), row.top()));
  const int left = origin.x();
  int width = header()->sectionSize(column);
  // Clipped at the view's right edge, 2 pixels inside.
  const int viewRight = viewport()->mapTo(host, QPoint(viewport()->width(), 0)).x();
  // With left 150, width 100 and the view ending at 200, 52 is taken off; the remaining 48 end at
  // 198.
  if (left + width > viewRight) width -= left + width - viewRight + 2;
  // Also catches a column that lies beyond the right edge, where the clipped width is negative.
  if (width < 12) {
    editor->hide();
    return;
  }
  const int top = origin.y();
  const int height = row.height();
  // Check boxes sit two pixels lower, and combo and line edits fill the row's height. Other
  // widgets, such as buttons, get at least 15 pixels even in a lower row.
  if (qobject_cast<QCheckBox*>(editor)) editor->setGeometry(left + 1, top + 2, width - 3, height - 2);
  else if (qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor))
    editor->setGeometry(left + 1, top, width - 2, height);
  else editor->setGeometry(left + 1, top, width, std::max(15, height));
  editor->show();
  // The editor is a sibling of the view, not its child, and could otherwise lie behind it.
  editor->raise();
}

}  // namespace vr
