// TvrInsertFieldsForm: the insert-fields dialog. The user picks a data set
// (shown under its dictionary alias when it has one), several of its
// fields and a placement; on OK the designer lays out text objects for them
// from DataSet, the selected lines of FieldsL, HorzRB, HeaderCB and BandCB.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TComponent;

class TvrInsertFieldsForm : public QDialog {
 public:
  explicit TvrInsertFieldsForm(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QComboBox* DatasetCB = nullptr;  // sorted
  QListWidget* FieldsL = nullptr;  // several lines may be selected
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* HorzRB = nullptr;  // checked at first
  QRadioButton* VertRB = nullptr;
  QCheckBox* HeaderCB = nullptr;   // checked at first
  QCheckBox* BandCB = nullptr;     // checked at first
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel

  // The chosen data set's component (an alias resolved), or nullptr.
  TComponent* DataSet = nullptr;
  // The selected field lines, in list order.
  std::vector<AnsiString> SelectedFields() const;

  // Choosing a data set.
  void DatasetChosen();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace vr
