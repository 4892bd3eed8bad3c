// TOstraFieldsForm: the picker of a data-set field or a project parameter,
// as the report-link editor's parameter box asks for one.
//
// The left list holds the data sets of the database-tools object that the
// design forms keep in the globals (when data sets are asked for) and, last,
// the entry of the project's parameters (when parameters are asked for);
// the right list the fields of the chosen data set or the parameters'
// names. SelectField answers "DataSet.Field", ":" + a parameter's name, or
// "" when nothing was chosen or the picker was cancelled. The data set
// chosen last is chosen again by the next picker of the process.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraFieldsForm : public QDialog {
 public:
  explicit TOstraFieldsForm(QWidget* parent = nullptr);

  QListWidget* lstDatasets = nullptr;
  QListWidget* lstFields = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  // Shows the picker modally; the chosen text, empty when cancelled.
  AnsiString SelectField(bool showDataSets, bool showParams);

  // Fills the two lists as the picker shows them.
  void FillLists(bool showDataSets, bool showParams);
  // Lists the fields of the chosen data set or the project's parameters.
  void ListFields();
  // What OK answers for the current choice.
  AnsiString Choice() const;

  // The data set chosen last in any picker of the process.
  static AnsiString& LastDataSet();

 private:
  int dataSetCount_ = 0;  // data-set entries before the parameters' entry
};

}  // namespace vr
