// The editors of the query-condition object's condition and sort lists and
// of the user control's field list, and the builders they open:
//
// - TfOstraWheresEditorForm: named conditions; "..." on a row opens the
//   condition builder TfUserWheresForm, whose rows (field, operator, value,
//   connector) become the row's " where ..." statement;
// - TfUserOrderByForm: named sorts; "..." opens the sort chooser
//   TfSetOrderByForm, whose fields become the row's "Order By ..." statement;
// - TfUserWhereFieldsForm: the fields a user control offers, each with a
//   caption.
//
// The dialogs know nothing of the objects: the caller sets DataSetName (whose
// fields the report's data dictionary lists), fills the rows, runs the dialog
// and reads the rows back on OK. Every list holds at most kUserListRoom rows.
#pragma once

#include <QDialog>
#include <utility>
#include <vector>

#include "design-widgets/TOstraListView.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The fields of a data set as the report's data dictionary lists them
// (empty without a report or for an unknown name).
QStringList DictionaryFieldList(const AnsiString& dataSetName);

// ---- the condition builder ------------------------------------------------------

class TfUserWheresForm;

// Rows: caption = field; sub-items 0 operator, 1 value, 2 connector.
class TOstraWheresListView : public TOstraQBListView {
 public:
  TOstraWheresListView(TfUserWheresForm& form, QWidget* parent);
  void ShowEditors(bool visible) override;
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

 private:
  TfUserWheresForm& form_;
};

class TfUserWheresForm : public QDialog {
 public:
  explicit TfUserWheresForm(QWidget* parent = nullptr);
  AnsiString DataSetName;
  static inline TfUserWheresForm* Instance = nullptr;  // the open one

  QGroupBox* GroupBox1 = nullptr;
  TOstraWheresListView* ListView1 = nullptr;
  QPushButton* AddB = nullptr;
  QPushButton* DeleteB = nullptr;
  QComboBox* FieldCombo = nullptr;    // the field, from the list
  QComboBox* FiledOpCombo = nullptr;  // the operator, editable
  QLineEdit* WhereCombo = nullptr;    // the value expression
  QComboBox* WhereOpCombo = nullptr;  // the connector, from the list
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  void AddRow();
  void DeleteRow();
  // The in-place editors' texts into the selected row.
  void FieldComboExit();
  void FiledOpComboExit();
  void WhereComboExit();
  void WhereOpComboExit();
  // field + operator + value + " " + connector + " " of every row, in order.
  AnsiString ConditionText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// ---- the sort chooser -----------------------------------------------------------

class TfSetOrderByForm : public QDialog {
 public:
  explicit TfSetOrderByForm(QWidget* parent = nullptr);
  AnsiString DataSetName;

  QRadioButton* RadioButton1 = nullptr;  // ascending
  QRadioButton* RadioButton2 = nullptr;  // descending
  QListWidget* ListBox1 = nullptr;       // the data set's fields, sorted
  QListWidget* ListBox2 = nullptr;       // the chosen fields
  QPushButton* UpB = nullptr;
  QPushButton* DownB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  void AddChosen(const QString& field);  // unless it is there already
  void RemoveChosen(int row);
  void MoveUp();
  void MoveDown();
  // "Order By " + the chosen fields joined with ",", + " Desc" when descending.
  AnsiString SortText() const;

 protected:
  void showEvent(QShowEvent* event) override;
};

// ---- the condition and sort lists -------------------------------------------------

class TfStatementListForm;

// Rows: caption empty; sub-item 0 description, 1 statement.
class TOstraStatementListView : public TOstraQBListView {
 public:
  TOstraStatementListView(TfStatementListForm& form, QWidget* parent);
  void AddItem(const AnsiString& description, const AnsiString& statement);
  void ShowEditors(bool visible) override;
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

 private:
  TfStatementListForm& form_;
};
using TOstraWhereListView = TOstraStatementListView;
using TOstraOrderListView = TOstraStatementListView;

// What the two list editors share; `ids` gives their texts.
class TfStatementListForm : public QDialog {
 public:
  struct Texts {
    int Caption, Ok, Cancel, Add, Delete, Set;
  };
  TfStatementListForm(const Texts& ids, QWidget* parent);
  AnsiString DataSetName;

  TOstraStatementListView* ListView1 = nullptr;
  QPushButton* btSet = nullptr;  // over column 0
  QLineEdit* Edit1 = nullptr;    // the description, over column 1
  QPushButton* AddB = nullptr;
  QPushButton* DeleteB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  void AddRow();
  void DeleteRow();
  void Edit1Exit();
  // The builder of the selected row's statement; nothing on Cancel.
  void SetClicked();
  // (description, statement) of every row, in order.
  std::vector<std::pair<AnsiString, AnsiString>> Rows() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Runs the builder; the statement it made, false on Cancel.
  virtual bool BuildStatement(AnsiString& statement) = 0;
};

class TfOstraWheresEditorForm : public TfStatementListForm {
 public:
  explicit TfOstraWheresEditorForm(QWidget* parent = nullptr);
  static inline TfOstraWheresEditorForm* Instance = nullptr;

 protected:
  bool BuildStatement(AnsiString& statement) override;
};

class TfUserOrderByForm : public TfStatementListForm {
 public:
  explicit TfUserOrderByForm(QWidget* parent = nullptr);
  static inline TfUserOrderByForm* Instance = nullptr;

 protected:
  bool BuildStatement(AnsiString& statement) override;
};

// ---- the user control's fields ---------------------------------------------------

class TfUserWhereFieldsForm : public QDialog {
 public:
  explicit TfUserWhereFieldsForm(QWidget* parent = nullptr);
  AnsiString DataSetName;

  QListWidget* FieldsLB = nullptr;           // the data set's fields, sorted
  QTableWidget* ValueListEditor1 = nullptr;  // field -> caption, keys unique
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  // Inserts a row; false when the field is there already or the list is full.
  bool AddField(const AnsiString& field, const AnsiString& caption);
  // Asks whether to delete the row and deletes it on Yes.
  void AskDeleteRow(int row);
  std::vector<std::pair<AnsiString, AnsiString>> Rows() const;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vr
