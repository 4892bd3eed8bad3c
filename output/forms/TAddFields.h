// TAddFields: the field chooser of the automatic table report. Lists every
// field of the data set; the fields selected when it closes with OK are the
// ones the table shows.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrCustomPrintDataSet;

// Texts of the field chooser.
inline constexpr int kTextAddFieldsCaption = 1780, kTextAddFieldsGroup = 1781, kTextAddFieldsOk = 1782,
                     kTextAddFieldsCancel = 1783;

class TAddFields : public QDialog {
 public:
  explicit TAddFields(QWidget* parent = nullptr);
  QGroupBox* GroupBox1;
  QListWidget* FieldsList;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
};

// Shows the chooser over the names (none selected); false on Cancel.
bool ChooseFieldsDialog(const std::vector<AnsiString>& names, std::vector<bool>& selected);

// Lets a table report ask the user for its fields through this chooser.
void InstallQtFieldChooser(TvrCustomPrintDataSet& table);

}  // namespace vr
