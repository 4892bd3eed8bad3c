// TFSQLLinkOptions: the join options dialog of the SQL query builder: one
// join line's comparison operator and whether, and how, it is an outer
// join. The dialog has no operation of its own: the design area fills its
// controls, runs it and reads them back on OK.
#pragma once

#include <QtWidgets/QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TFSQLLinkOptions : public QDialog {
 public:
  explicit TFSQLLinkOptions(QWidget* parent = nullptr);

  QLineEdit* txtTable1;
  QLineEdit* txtTable2;
  QComboBox* LinkOpt;
  QCheckBox* UseOutCheck;
  QGroupBox* GroupBox2;
  QRadioButton* RadioLinkType3;  // "(+)"
  QRadioButton* RadioLinkType2;  // SQL-92
  QRadioButton* RadioLeft;
  QRadioButton* RadioRight;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel

  // Enables the four radio buttons while UseOutCheck is checked; runs on
  // every change of its state, also one made by program.
  void UseOutCheckClick();
};

}  // namespace vr
