// TvrFieldsForm: the field picker. The data sets the current report's data
// dictionary offers, and the fields of the selected one; a double click on
// a data set opens it first, so that a closed data set shows its fields. On
// closing, the chosen field becomes SelectedField, written
// DataSet."Field", and the data set is remembered for the next picker of
// the process.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrFieldsForm : public QDialog {
 public:
  explicit TvrFieldsForm(QWidget* parent = nullptr);

  QSplitter* Splitter1 = nullptr;
  QListWidget* DatasetsLB = nullptr;
  QListWidget* FieldsLB = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel
  AnsiString SelectedField;        // after closing: DataSet."Field", or empty

  // The data set chosen last in any field picker of the process.
  static AnsiString& LastDataSet();

  // Lists the fields of the selected data set, opening it first when asked.
  void ListFields(bool openFirst);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vr
