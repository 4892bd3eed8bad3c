// The editors of the report's database objects (tables and queries on a
// dialog page), each working directly on the object it is given:
//
// - TvrDBFieldsEditorForm: the persistent fields, with TvrDBFieldsListForm
//   (the columns that are no field yet) and TvrDBLookupFieldForm (a new
//   lookup field);
// - TvrADOFieldsLinkForm: a table's master/detail link (its MasterFields);
// - TvrDBSQLEditorForm: a query's SQL text, in a syntax memo;
// - TvrADOParamsForm: a query's parameters: data type, and whether the value
//   comes from a report expression (which one) or from the master data set.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "platform/data/TField.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {
class TSyntaxMemo;
}

namespace vr {

class TDataSet;
class TvrADODataset;
class TvrADOQuery;
class TvrADOTable;

// The field names of a data set: its fields while open; a closed one is
// opened for them and closed again when `askClosed`, else (or when it cannot
// be opened) the columns it had when last open.
QStringList DataSetFieldNames(TDataSet* dataSet, bool askClosed);

class TvrDBFieldsEditorForm : public QDialog {
 public:
  explicit TvrDBFieldsEditorForm(TvrADODataset& dataSet, QWidget* parent = nullptr);
  QListWidget* FieldsL = nullptr;
  QPushButton* AddFieldsB = nullptr;
  QPushButton* AddLookupB = nullptr;
  QPushButton* SelAllB = nullptr;
  QPushButton* DeleteB = nullptr;
  QPushButton* ExitB = nullptr;
  bool Changed = false;  // a field was added or deleted

  void Refill();
  void AddFieldsClick();
  void AddLookupClick();
  void SelectAll();
  void DeleteSelected();

 private:
  TvrADODataset& dataSet_;
};

class TvrDBFieldsListForm : public QDialog {
 public:
  // Lists the columns for which the data set has no field of that name
  // (compared without regard to case), all selected.
  TvrDBFieldsListForm(const std::vector<TFieldDef>& defs, const std::vector<AnsiString>& fields,
                      QWidget* parent = nullptr);
  QListWidget* FieldsL = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  std::vector<TFieldDef> Offered;  // in list order
  std::vector<TFieldDef> Chosen() const;
};

class TvrDBLookupFieldForm : public QDialog {
 public:
  explicit TvrDBLookupFieldForm(TvrADODataset& dataSet, QWidget* parent = nullptr);
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* NameE = nullptr;
  QComboBox* TypeCB = nullptr;
  QLineEdit* SizeE = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QComboBox* lFieldCB = nullptr;
  QComboBox* lDatasetCB = nullptr;
  QComboBox* lKeyCB = nullptr;
  QComboBox* lResultCB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;
  TDataSet* ChosenDataSet = nullptr;

  void DataSetChanged();
  // Adds the field to the data set; false (the dialog stays) when the name
  // is empty or already a field.
  bool AddField();
  void accept() override;

 private:
  TvrADODataset& dataSet_;
};

class TvrADOFieldsLinkForm : public QDialog {
 public:
  TvrADOFieldsLinkForm(TvrADOTable& detail, TDataSet& master, QWidget* parent = nullptr);
  QListWidget* DetailL = nullptr;
  QListWidget* MasterL = nullptr;
  QListWidget* JoinL = nullptr;
  QPushButton* AddB = nullptr;
  QPushButton* ClearB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;
  AnsiString OldMasterFields, WorkMasterFields;
  QStringList MasterFieldNames, DetailFieldNames;

  void RefreshLists();
  void UpdateAdd();
  void AddClick();
  void ClearClick();
  // The link the dialog leaves: the work link after OK, else the old one.
  void done(int result) override;

 private:
  TvrADOTable& detail_;
};

class TvrDBSQLEditorForm : public QDialog {
 public:
  explicit TvrDBSQLEditorForm(QWidget* parent = nullptr);
  QWidget* MemoPanel = nullptr;
  TSyntaxMemo* Memo = nullptr;
  QToolButton* OkBtn = nullptr;
  QToolButton* CancelBtn = nullptr;
  QToolButton* OpenBtn = nullptr;
  QToolButton* SaveBtn = nullptr;
  QToolButton* CutBtn = nullptr;
  QToolButton* CopyBtn = nullptr;
  QToolButton* PasteBtn = nullptr;
  QToolButton* SQLBtn = nullptr;  // hidden

  AnsiString SqlText() const;  // lines separated by CR LF
  void SetSqlText(const AnsiString& text);
  // Loads or saves the memo's lines (UTF-8 on disk); false with a message
  // when the file cannot be read or written.
  bool LoadFile(const QString& path);
  bool SaveFile(const QString& path);
};

class TvrADOParamsForm : public QDialog {
 public:
  explicit TvrADOParamsForm(TvrADOQuery& query, QWidget* parent = nullptr);
  QGroupBox* GroupBox1 = nullptr;
  QListWidget* ParamsLB = nullptr;
  QComboBox* TypeCB = nullptr;
  QRadioButton* ValueRB = nullptr;
  QRadioButton* AssignRB = nullptr;
  QLineEdit* ValueE = nullptr;
  QToolButton* ValueButton = nullptr;  // the expression builder
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  bool Busy = false;

  void SelectParam(int row);
  void TypeChanged(int index);
  void StoreExpression();
  void ValueChecked();
  void AssignChecked();
  void InsertExpression();
  void done(int result) override;

 private:
  int ParamIndex() const;  // the parameter of the selected name, or -1
  TvrADOQuery& query_;
};

}  // namespace vr
