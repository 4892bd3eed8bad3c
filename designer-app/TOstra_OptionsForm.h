// TOstra_OptionsForm: the designer's options dialog, three pages of the
// settings of TOstraVessaDesignerGlobals. The options command fills it from
// the settings (FillOptions), runs it modally and, on OK, stores it back
// (StoreOptions); each check box shows its setting as it is, and the row
// limit that is not a number stores 0. A changed embedding option takes
// effect at the next start.
#pragma once

#include <QtWidgets/QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TOstraVessaDesignerGlobals;

class TOstra_OptionsForm : public QDialog {
 public:
  explicit TOstra_OptionsForm(QWidget* parent = nullptr);

  void FillOptions(const TOstraVessaDesignerGlobals& settings);
  void StoreOptions(TOstraVessaDesignerGlobals& settings) const;

  QTabWidget* PageControl1 = nullptr;
  QCheckBox* CB3 = nullptr;   // MainFormParams
  QCheckBox* CB4 = nullptr;   // CanEditAfterNew
  QCheckBox* CB5 = nullptr;   // LinkDataBase
  QCheckBox* CB7 = nullptr;   // LoadProjectFile
  QCheckBox* CB8 = nullptr;   // SQL_DesignFormParams
  QCheckBox* Cb9 = nullptr;   // SQL_Use_AS
  QComboBox* Com1 = nullptr;  // SQL_Case_Type (item index)
  QCheckBox* CB10 = nullptr;  // SQL_CanUseBCD
  QCheckBox* CB15 = nullptr;  // SQL_NoneDataBaseName
  QLineEdit* Ed1 = nullptr;   // SQL_Data_MaxLine (decimal)
  QCheckBox* CB11 = nullptr;  // SQL_ParentForm
  QCheckBox* CB12 = nullptr;  // Designer_ParentForm
};

// The options command: the dialog over the settings; true when stored.
bool RunOptionsDialog(QWidget* parent, TOstraVessaDesignerGlobals& settings);

}  // namespace vr
