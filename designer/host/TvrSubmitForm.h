// TvrSubmitForm and TvrBindsForm: the submit and online-editing settings of
// a text object (its SubmitInfo and OnlineWrite records).
//
// TvrSubmitForm edits whether the printed value may be submitted to the
// server (with its key expression and name) and whether, and as what type,
// it may be changed in the viewer. Execute fills the dialog from View, runs
// it modally and writes it back on OK only; the caller marks the report
// modified when it answers true.
//
// For a choice, "数据绑定" opens TvrBindsForm: the list comes from a data set
// of the report (the data set, the field of the item values and the field of
// the item texts) or is typed in as rows of texts and values. Its OK writes
// the binding straight into the object, whatever the submit dialog's own
// result is afterwards; so that this change is never lost, it is recorded
// as an undo step of the designer first and the report is marked modified.
#pragma once

#include <QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrMemoView;

class TvrBindsForm : public QDialog {
 public:
  explicit TvrBindsForm(QWidget* owner);

  QRadioButton* RadioButton1 = nullptr;  // a data set of the report (checked at first)
  QRadioButton* RadioButton2 = nullptr;  // a typed-in list
  QGroupBox* GroupBox1 = nullptr;        // shown while RadioButton1 is checked
  QLabel* Label4 = nullptr;
  QComboBox* ComboBox2 = nullptr;  // the data sets, sorted
  QLabel* Label5 = nullptr;
  QComboBox* ComboBox3 = nullptr;  // the field of the item values
  QLabel* Label6 = nullptr;
  QComboBox* ComboBox4 = nullptr;  // the field of the item texts
  QGroupBox* GroupBox2 = nullptr;  // shown while RadioButton2 is checked
  QPushButton* SpeedButton1 = nullptr;       // appends an empty row
  QPushButton* SpeedButton2 = nullptr;       // deletes the current row
  QTableWidget* ValueListEditor1 = nullptr;  // item text -> item value
  QPushButton* Button3 = nullptr;            // OK
  QPushButton* Button4 = nullptr;            // Cancel

  // Shows the group of the checked radio button.
  void RadioButtonClick();
  // Lists the fields of the chosen data set in ComboBox3 and ComboBox4.
  void ComboBox2Change();
  void SpeedButton1Click();
  void SpeedButton2Click();
  // OK, unless the data-set kind is chosen without a data set, field and
  // display field: then the message, and the dialog stays open.
  void Button3Click();
};

class TvrSubmitForm : public QDialog {
 public:
  explicit TvrSubmitForm(QWidget* parent = nullptr);

  TvrMemoView* View = nullptr;  // the object edited; set before Execute

  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* ComboBox1 = nullptr;  // the value type: text, number, date, choice
  QPushButton* BitBtn1 = nullptr;  // the binding, enabled for a choice
  QCheckBox* CheckBox2 = nullptr;  // the value may be changed in the viewer
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label1 = nullptr;
  TvrComboEdit* Edit1 = nullptr;  // the key expression
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;      // the value's name
  QCheckBox* CheckBox1 = nullptr;  // the value may be submitted
  QPushButton* Button3 = nullptr;  // OK
  QPushButton* Button4 = nullptr;  // Cancel

  // True only after OK, when the dialog has been written into View.
  bool Execute();
  void ComboBox1Change();
  // The expression builder on the key; OK puts the expression back.
  void Edit1ButtonClick();
  // The binding dialog on View's record; its OK writes into View at once.
  void BitBtn1Click();
};

}  // namespace vr
