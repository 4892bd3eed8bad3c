// TvrDictForm: the data dictionary window, the designer's editor of the
// report's variables: named values grouped in categories, each a data field
// (DataSet."Field" by the real names), a system variable or an expression.
//
// The window works on copies of the dictionary's three lists, made when it
// is shown and freed when it is hidden; OK assigns them back, Cancel leaves
// the dictionary untouched. In the variable list a category is an entry
// whose name is a blank and the category's name; its variables are the
// entries that follow it up to the next category (entries before the first
// category are not shown). A tree node stands for the entry at its place:
// the r-th category node for the r-th category entry, child k of a category
// for the k-th entry after it.
//
// The caller sets Report, runs the window modally and, on OK, refreshes its
// field list and marks the report modified.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrReport;
class TvrVariables;

class TvrDictForm : public QDialog {
 public:
  explicit TvrDictForm(QWidget* parent = nullptr);
  ~TvrDictForm() override;

  TvrReport* Report = nullptr;  // the report whose dictionary is edited
  // The copies, present while the window is shown.
  std::unique_ptr<TvrVariables> Variables, FieldAliases, DataSourceAliases;
  QTreeWidgetItem* ExprNode = nullptr;  // the node ExprEdit is editing
  bool Updating = false;                // the window is changing its own controls

  // The variable list editor behind EditListBtn: edits the list in place,
  // true on OK. Set by whoever provides that editor; none: the button does
  // nothing.
  static std::function<bool(TvrVariables& variables)>& VariableListEditor();

  QLabel* Label3 = nullptr;
  QTreeWidget* VarTree = nullptr;
  QPushButton* NewCategoryBtn = nullptr;
  QPushButton* NewVarBtn = nullptr;
  QPushButton* EditBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* EditListBtn = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* ValCombo = nullptr;  // the data sets, then the system variables
  QListWidget* ValList = nullptr;  // "[无]", then fields or system variables
  QCheckBox* ExprCB = nullptr;
  TvrComboEdit* ExprEdit = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  // The page control with the field aliases and the band data sources,
  // which the window carries but never shows: each page lists its copy
  // (name, alias) as it was when the window was shown, and OK writes the
  // copies back unchanged.
  QTabWidget* PageControl1 = nullptr;
  QWidget* FieldAliasesSheet = nullptr;
  QWidget* DataSourcesSheet = nullptr;
  QTableWidget* FieldAliasesGrid = nullptr;
  QTableWidget* DataSourcesGrid = nullptr;

  // The node kinds.
  enum TNodeKind { nkPlaceholder = 0, nkCategory = 1, nkVariable = 2 };
  static TNodeKind NodeKind(const QTreeWidgetItem* node);
  // The node's name (a category's without the blank).
  static AnsiString NodeName(const QTreeWidgetItem* node);
  // The position in Variables of the entry the node stands for; -1 for the
  // placeholder or none.
  int EntryIndex(const QTreeWidgetItem* node) const;

  // The tree from Variables; the first node selected.
  void BuildTree();
  void NewCategoryBtnClick();
  void NewVarBtnClick();
  // In-place editing of the selected node.
  void EditBtnClick();
  // The rename of a node to `text`; false (and the node keeps its name)
  // when the name is empty, or another entry has it, other than in case.
  bool RenameNode(QTreeWidgetItem* node, const AnsiString& text);
  void DelBtnClick();
  void EditListBtnClick();
  // The value of the selected node shown in the value controls.
  void VarTreeChange();
  // The source chosen in ValCombo lists its entries in ValList.
  void ValComboChange();
  // The entry chosen in ValList becomes the selected variable's value.
  void ValListClick();
  void ExprCBClick();
  void ExprEditEnter();
  void ExprEditExit();
  void ExprEditButtonClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillAliasPages();
  void ShowPlaceholder();
  void RemovePlaceholder();
  void SelectValListRow(int row);
  // The value text of the selected node's entry.
  AnsiString NodeValue(const QTreeWidgetItem* node) const;
  void SetNodeValue(const QTreeWidgetItem* node, const AnsiString& value);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, TNodeKind kind, const AnsiString& name);
  int sysVarItem_ = -1;  // the position of "系统变量" in ValCombo
};

}  // namespace vr
