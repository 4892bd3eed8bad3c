// The query builder's row lists.
#include "design-forms/builder/TOstraQBListViews.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>

#include "design-forms/builder/TOstraQBArea.h"
#include "design-forms/builder/TOstraSQL.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

QString T(int id) { return ToQString(LoadLocaleStr(id)); }

// Reads a drop-down list's current text or a line edit's text. Another kind of widget, or null,
// gives an empty string.
QString EditorText(const QWidget* editor) {
  if (auto* c = qobject_cast<const QComboBox*>(editor)) return c->currentText();
  if (auto* e = qobject_cast<const QLineEdit*>(editor)) return e->text();
  return {};
}

// A drop-down list that does not hold the text shows none.
void SetEditorText(QWidget* editor, const QString& text) {
  if (auto* c = qobject_cast<QComboBox*>(editor)) {
    // An editable list takes text it has no entry for. A fixed list is searched with findText,
    // which minds case and gives -1 when nothing matches, and index -1 clears the choice.
    if (c->isEditable()) c->setCurrentText(text);
    else c->setCurrentIndex(c->findText(text));
  } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    e->setText(text);
  }
}

void SetColumns(QTreeWidget& view, const std::vector<std::pair<int, int>>& captionsAndWidths) {
  // The count comes first because a width set for a column that does not exist yet is ignored.
  view.setColumnCount(static_cast<int>(captionsAndWidths.size()));
  QStringList labels;
  for (size_t i = 0; i < captionsAndWidths.size(); ++i) {
    labels << T(captionsAndWidths[i].first);
    view.setColumnWidth(static_cast<int>(i), captionsAndWidths[i].second);
  }
  view.setHeaderLabels(labels);
}

bool IsExpressionFunction(const QString& function) {
  return function.compare(kAggregateNames[kExpressionAggregate], Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- the editors of a view -----------------------------------------------------------

void TQBCellEditors::Add(QWidget* editor, int column) {
  // Editors stay hidden until Place puts them over a row, and Store ignores a hidden one.
  editor->hide();
  cells_.push_back({editor, column, QString()});
}

void TQBCellEditors::Show(bool visible) {
  for (const TCell& c : cells_) c.Editor->setVisible(visible);
}

// Ties the editors to item's row and loads them from its cells; a null item unties and hides them.
// Loading overwrites what the editors hold, so a pending edit must go through Store first.
void TQBCellEditors::Place(TOstraQBListView& view, QTreeWidgetItem* item, const QWidget* skip) {
  if (!item) {
    // Cleared before hiding: an editor that loses the focus by being hidden can still signal
    // editingFinished, and Store must then find no row to write to.
    loaded_ = QPersistentModelIndex();
    Show(false);
    return;
  }
  // A persistent index follows its row when others are inserted or removed, and turns invalid when
  // the row itself goes, which Store checks.
  loaded_ = QPersistentModelIndex(view.indexFromItem(item));
  for (TCell& c : cells_) {
    SetEditorText(c.Editor, item->text(c.Column));
    // Read back from the editor, not copied from the cell. If a cell holds "abc" and its fixed
    // list does not, both the editor and Loaded are empty, so Store sees no change and "abc"
    // stays.
    c.Loaded = EditorText(c.Editor);
    if (c.Editor == skip) c.Editor->hide();
    else view.PlaceEditor(c.Editor, item, c.Column);
  }
}

void TQBCellEditors::Store(TOstraQBListView& view, QWidget* editor) {
  if (!loaded_.isValid() || editor->isHidden()) return;
  QTreeWidgetItem* item = view.itemFromIndex(loaded_);
  for (TCell& c : cells_) {
    // Only what was changed in the editor: a list that does not hold the
    // cell's text shows none, and that is no change of the cell.
    if (c.Editor != editor || !item || EditorText(editor) == c.Loaded) continue;
    // Updated before the cell, so a second signal for the same edit, such as Enter and then the
    // loss of focus, finds nothing new to write.
    c.Loaded = EditorText(editor);
    item->setText(c.Column, c.Loaded);
  }
}

void TQBCellEditors::StoreAll(TOstraQBListView& view) {
  for (const TCell& c : cells_) Store(view, c.Editor);
}

// ---- the views' shared part ----------------------------------------------------------

void TOstraQBRowsView::DeleteSelected() {
  // A DeleteRow handler, when set, replaces the base class's removal entirely.
  if (DeleteRow) DeleteRow();
  else TOstraQBListView::DeleteSelected();
}

void TOstraQBRowsView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (itemAt(event->position().toPoint())) TOstraQBListView::mouseDoubleClickEvent(event);
}

QLineEdit* TOstraQBRowsView::AddEdit(const char* name, int column) {
  // The editor is a child of the view's parent, so it is the view's sibling and that parent frees
  // it.
  auto* e = new QLineEdit(parentWidget());
  e->setObjectName(name);
  connect(e, &QLineEdit::editingFinished, this, [this, e] { Editors.Store(*this, e); });
  Editors.Add(e, column);
  return e;
}

QComboBox* TOstraQBRowsView::AddCombo(const char* name, int column, bool editable, const char* const* entries,
                                      int count) {
  auto* c = new QComboBox(parentWidget());
  c->setObjectName(name);
  c->setEditable(editable);
  for (int i = 0; i < count; ++i) c->addItem(entries[i]);
  // activated comes only from a user's choice, not from Place setting the index, so loading a row
  // writes nothing back.
  connect(c, &QComboBox::activated, this, [this, c] { Editors.Store(*this, c); });
  // Typed text need not match an entry, so the inner line edit reports it as well.
  if (editable) connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] { Editors.Store(*this, c); });
  Editors.Add(c, column);
  return c;
}

// ---- the field rows -------------------------------------------------------------------

TOstraQBFieldListView::TOstraQBFieldListView(TOstraQBArea* area, QWidget* parent)
    : TOstraQBRowsView(parent), area_(area) {
  SetColumns(*this, {{kOutputNameText, 100}, {kSourceColumnText, 200}});
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  EdtSelectFiled = AddEdit("EdtSelectFiled", 0);
}

void TOstraQBFieldListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  Editors.Place(*this, selected ? item : nullptr);
}

void TOstraQBFieldListView::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasFormat(kColumnDragType)) return;
  // The drag data is the source window's address as a decimal number. It is only compared with the
  // area's present windows, so a number that matches none does nothing.
  const quintptr id = e->mimeData()->data(kColumnDragType).toULongLong();
  for (TOstraQBTable* t : area_->Tables())
    if (reinterpret_cast<quintptr>(t) == id) {
      e->accept();
      // No row is added here: the drop checks the window's current column, as a click on its box
      // would.
      t->Columns->SetChecked(t->Columns->currentRow(), true);
    }
}

void TOstraQBFieldListView::dragEnterEvent(QDragEnterEvent* e) {
  // The base view would accept only its own model's drag types, so both enter and move answer for
  // the column type.
  if (e->mimeData()->hasFormat(kColumnDragType)) e->acceptProposedAction();
}

void TOstraQBFieldListView::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(kColumnDragType)) e->acceptProposedAction();
}

// ---- the calculated rows --------------------------------------------------------------

TOstraQBCalcListView::TOstraQBCalcListView(QWidget* parent) : TOstraQBRowsView(parent) {
  SetColumns(*this, {{kColumnText, 180}, {kOutputNameText, 100}, {kFunctionText, 100}, {kExpressionText, 120}});
  CalcSelectField = AddEdit("CalcSelectField", 0);
  EdtCalcField = AddEdit("EdtCalcField", 1);
  // AddCombo connects Store before the connection below is made, and Qt calls slots in that order.
  // The cell thus already holds the new function when ItemSelected reads it; the other way round,
  // Place would load the old one back.
  cmbCalc = AddCombo("cmbCalc", 2, false, kAggregateNames, static_cast<int>(std::size(kAggregateNames)));
  edtExpr = AddEdit("edtExpr", 3);
  // A new function shows or hides the expression's editor at once.
  connect(cmbCalc, &QComboBox::activated, this, [this] { ItemSelected(Selected(), true); });
}

void TOstraQBCalcListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  if (!selected) item = nullptr;
  // The expression editor appears only when column 2 names the expression function, in any case;
  // an empty function hides it too.
  Editors.Place(*this, item, item && !IsExpressionFunction(item->text(2)) ? edtExpr : nullptr);
}

// ---- the condition rows ---------------------------------------------------------------

TOstraQBWhereListView::TOstraQBWhereListView(QWidget* parent) : TOstraQBRowsView(parent) {
  SetColumns(*this, {{kColumnText, 200}, {kOperatorText, 80}, {kExpressionText, 200}, {kConnectorText, 80}});
  FieldCombo = AddEdit("FieldCombo", 0);
  // Editable, so an operator outside the list can be shown and typed; the connector list below is
  // fixed.
  FiledOpCombo = AddCombo("FiledOpCombo", 1, true, kConditionOperators,
                          static_cast<int>(std::size(kConditionOperators)));
  WhereCombo = AddEdit("WhereCombo", 2);
  WhereOpCombo = AddCombo("WhereOpCombo", 3, false, kConditionConnectors,
                          static_cast<int>(std::size(kConditionConnectors)));
}

void TOstraQBWhereListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  Editors.Place(*this, selected ? item : nullptr);
}

}  // namespace vr
