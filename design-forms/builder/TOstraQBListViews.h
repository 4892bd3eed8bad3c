// The query builder's three row lists over the list view with in-place
// editors (TOstraQBListView): the field rows, the calculated rows and the
// condition rows. Each view shows rows of the builder's TQueryRows (the
// builder fills it); selecting a row lays the view's editors over its cells
// and loads them from it. An editor writes its cell when Enter is pressed in
// it or it loses the focus, a drop-down list when a choice is made; the
// view's itemChanged then tells the builder. The editors are children of the
// view's parent. A double click on a row, and the delete buttons, go to
// DeleteRow, which the builder sets (the row leaves the builder's rows).
#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <functional>
#include <vector>

#include "design-widgets/TOstraListView.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraQBArea;

// The lists' column captions, by text number.
inline constexpr int kOutputNameText = 1424;    // "字段别名"
inline constexpr int kSourceColumnText = 1425;  // "字段(表别名.字段)"
inline constexpr int kColumnText = 1426;        // "字段"
inline constexpr int kFunctionText = 1427;      // "函数"
inline constexpr int kExpressionText = 1428;    // "表达式"
inline constexpr int kOperatorText = 1429;      // "操作符"
inline constexpr int kConnectorText = 1430;     // "操作"

// The in-place editors of one view and the columns they edit.
class TQBCellEditors {
 public:
  void Add(QWidget* editor, int column);  // hidden until a row is selected
  void Show(bool visible);
  // Over `item` (loaded from it), or hidden when there is none; `skip`
  // (an editor of the row that stays hidden) may be given.
  void Place(TOstraQBListView& view, QTreeWidgetItem* item, const QWidget* skip = nullptr);
  // Every shown editor's text into the row it was loaded from.
  void StoreAll(TOstraQBListView& view);
  // One editor's text into that row, when the row still exists and the
  // text was changed in the editor.
  void Store(TOstraQBListView& view, QWidget* editor);

 private:
  struct TCell {
    QWidget* Editor;
    int Column;
    QString Loaded;  // the editor's text as loaded from the row (or last stored)
  };
  std::vector<TCell> cells_;
  QPersistentModelIndex loaded_;  // the row the editors were loaded from
};

// Base of the three: the editors, the delete hook and the double click
// (on a row only: a double click below the rows deletes nothing).
class TOstraQBRowsView : public TOstraQBListView {
 public:
  explicit TOstraQBRowsView(QWidget* parent) : TOstraQBListView(parent) {}
  void ShowEditors(bool visible) override { Editors.Show(visible); }
  void DeleteSelected() override;
  // Writes every open editor's text into its cell.
  void StoreEditors() { Editors.StoreAll(*this); }

  std::function<void()> DeleteRow;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A new line edit or combo box over `column`; it writes its cell back.
  QLineEdit* AddEdit(const char* name, int column);
  QComboBox* AddCombo(const char* name, int column, bool editable, const char* const* entries, int count);
  TQBCellEditors Editors;
};

// The field rows: "字段别名" (the row caption: the output name) and
// "字段(表别名.字段)" (the source). EdtSelectFiled edits the output name.
// A column dragged from a table window is checked, which adds its row.
class TOstraQBFieldListView : public TOstraQBRowsView {
 public:
  TOstraQBFieldListView(TOstraQBArea* area, QWidget* parent);
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;
  // Public: the drop's handler, for callers that hold a drop event.
  void dropEvent(QDropEvent* e) override;

  QLineEdit* EdtSelectFiled;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;

 private:
  TOstraQBArea* area_;
};

// The calculated rows: "字段" (the column), "字段别名" (output name), "函数"
// (function) and "表达式" (expression). CalcSelectField edits the column,
// EdtCalcField the output name, cmbCalc (a drop-down list of the aggregate
// names) the function and edtExpr the expression, shown only while the
// function is "EXPRESSION".
class TOstraQBCalcListView : public TOstraQBRowsView {
 public:
  explicit TOstraQBCalcListView(QWidget* parent);
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

  QLineEdit* CalcSelectField;
  QLineEdit* EdtCalcField;
  QComboBox* cmbCalc;
  QLineEdit* edtExpr;
};

// The condition rows: "字段" (field or expression), "操作符" (operator),
// "表达式" (value) and "操作" (connector). FieldCombo edits the field,
// FiledOpCombo (an editable list of the condition operators) the operator,
// WhereCombo the value and WhereOpCombo (a drop-down list of the
// connectors) the connector.
class TOstraQBWhereListView : public TOstraQBRowsView {
 public:
  explicit TOstraQBWhereListView(QWidget* parent);
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

  QLineEdit* FieldCombo;
  QComboBox* FiledOpCombo;
  QLineEdit* WhereCombo;
  QComboBox* WhereOpCombo;
};

// The condition operators and connectors the condition rows offer.
inline constexpr const char* kConditionOperators[] = {"=", ">", "<", ">=", "<=", "<>", "LIKE", "IN", "NOT IN",
                                                     "NOT LIKE", "IS NULL", "IS NOT NULL", "BETWEEN", "NOT BETWEEN",
                                                     "(+)="};
inline constexpr const char* kConditionConnectors[] = {"AND", "OR", " "};

}  // namespace vr
