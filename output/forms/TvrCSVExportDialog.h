// TvrCSVExportForm: the options dialog of the CSV export, its members named
// after the dialog's components.
#pragma once

#include "output/forms/TvrTextExportDialog.h"

namespace vr {

class TvrCSVExport;

class TvrCSVExportForm : public TScaledExportForm {
 public:
  explicit TvrCSVExportForm(QWidget* parent = nullptr);

  QCheckBox* CB1;  // KillEmptyLines
  QCheckBox* CB2;  // ConvertToOEM
  QLabel* Label4;  // its accelerator focuses E3
  QLineEdit* E3;   // Delimiter

  void FillFrom(const TvrCSVExport& filter);
  // An empty E3 keeps the filter's delimiter.
  void TakeInto(TvrCSVExport& filter) const;
};

// Runs the dialog over a filter, as the text export's dialog does.
int ShowCSVExportDialog(TvrCSVExport& filter);

}  // namespace vr
