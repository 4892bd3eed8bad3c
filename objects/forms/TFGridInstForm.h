// TFGridInstForm: the grid table's insert dialog. It asks whether rows or
// columns are inserted, above or below (left or right of) the current cell,
// and how many (1 to 1000).
#pragma once

#include <QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TFGridInstForm : public QDialog {
 public:
  explicit TFGridInstForm(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;  // rows
  QRadioButton* RadioButton2;  // columns
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QRadioButton* RadioButton3;  // above, or left
  QRadioButton* RadioButton4;  // below, or right
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

 private:
  // The captions of the place and count for rows or columns.
  void ShowCaptions();
};

}  // namespace vr
