// TfNewDataSource: creates a data source of the project or changes the
// definition of one (name, display name, kind, connection, auxiliary class,
// parent sources of SQL over other sources, the visual-SQL flag); for a
// custom structure it opens the structure editor. The SQL itself is edited
// elsewhere (the SQL builder, the stored-procedure editor).
//
// The form works on a copy of the caller's record (Record): Run fills the
// controls from it, and only an OK writes the controls back into the copy
// and the copy into the caller's record. Edit mode (the record named a
// source on entry) keeps the name read-only and skips the duplicate test.
//
// Rows shown by kind: the parent row for type 3 only (hiding it empties
// the parent field), the structure row for type 2, the visual-SQL box for
// type 0, the connection row for types 0 and 1. On OK the parent field is
// taken only while its row is shown, and a shown structure row clears
// ParentSourceName; so switching 3 -> 0 leaves the stored parents alone.
#pragma once

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;

class TfNewDataSource : public TVessaBaseForm {
 public:
  explicit TfNewDataSource(TReportsFormBase& mainWindow);
  ~TfNewDataSource() override;

  TXmlDataSourceRecord Record;  // the form's copy
  bool EditMode = false;

  QComboBox* DataSourceTypeBox = nullptr;  // position = data-source type
  QLineEdit* SourceNameEdit = nullptr;
  QLineEdit* DisplayNameEdit = nullptr;
  QLineEdit* ExpandClassEdit = nullptr;
  QWidget* ParentRow = nullptr;
  QLineEdit* ParentSourceEdit = nullptr;  // read-only
  QPushButton* ParentSourceButton = nullptr;
  QWidget* StructureRow = nullptr;
  QPushButton* StructureButton = nullptr;
  QCheckBox* VisibleSQLBox = nullptr;
  QWidget* ConnectionRow = nullptr;
  QComboBox* ConnectionBox = nullptr;
  QCheckBox* ActiveBox = nullptr;  // always ticked, disabled
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // Copies rec into the form and fills the controls (before exec).
  void LoadRecord(const TXmlDataSourceRecord& rec);
  // The kind changed: the rows of that kind shown, the others hidden.
  void ApplyKind();
  // The "..." of the parent row: the parent selection on the copy.
  void ParentSourceButtonClick();
  // "定义数据源的数据结构": the structure editor for the name typed.
  void StructureButtonClick();
  // Validates; closes with OK when every check passes.
  void OkButtonClick();
  // The controls into the copy (after OK).
  void SaveRecord();

  // The whole export: true when the dialog ended with OK, rec then edited.
  static bool Execute(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec);

 private:
  // Names of the connections the list shows, by list position.
  std::vector<AnsiString> ConnectionNames_;
  TReportsFormBase& MainWindow_;
};

}  // namespace vr
