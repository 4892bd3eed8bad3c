// TOstraListView and TOstraQBListView: the report-style list views of the
// row editors of the designer and the design forms (conditions, sorts, link
// parameters, the query builder's rows, custom structure fields, ...).
//
// TOstraListView announces column resizing and scrolling. TOstraQBListView
// adds in-place editors: edit boxes, combo boxes, check boxes or buttons
// that lie over the cells of the selected row, children of the view's
// parent, placed by PlaceEditor. They follow a resized column, scrolling
// hides them until a row is selected again, a click anywhere in a row
// selects it and a double click deletes it. Subclasses decide which editors
// exist and what they write back.
#pragma once

#include <QTreeWidget>
#include <functional>

namespace vr {

class TOstraListView : public QTreeWidget {
 public:
  explicit TOstraListView(QWidget* parent = nullptr);

  std::function<void(TOstraListView& sender, int column)> OnColumnResize;
  std::function<void(TOstraListView& sender)> OnVScroll;
  std::function<void(TOstraListView& sender)> OnHScroll;
  std::function<void(TOstraListView& sender)> OnScroll;  // after the direction's own

  // A row with the caption and sub-item texts (columns 1, 2, ...).
  QTreeWidgetItem* AddRow(const QString& caption, const QStringList& subItems);
  // Sub-item i of a row (column i + 1), "" when it has none.
  static QString SubItem(const QTreeWidgetItem* item, int i);
  static void SetSubItem(QTreeWidgetItem* item, int i, const QString& text);

 protected:
  virtual void DoColumnResize(int column);
  virtual void DoVScroll();
  virtual void DoHScroll();
  virtual void DoScroll();
};

class TOstraQBListView : public TOstraListView {
 public:
  explicit TOstraQBListView(QWidget* parent = nullptr);

  // Shows or hides every in-place editor.
  virtual void ShowEditors(bool visible) {}
  // A row was selected (or none is): subclasses place and load their
  // editors over `item`, or hide them when it is none or not selected.
  virtual void ItemSelected(QTreeWidgetItem* item, bool selected) {}
  // Deletes the selected row when there is one.
  virtual void DeleteSelected();
  // Lays `editor` over the cell of `item` in `column`; hides it when there
  // is no item or the cell is narrower than 12 pixels.
  void PlaceEditor(QWidget* editor, QTreeWidgetItem* item, int column);
  QTreeWidgetItem* Selected() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace vr
