// TvrRTFExportForm: the options dialog of the RTF export, its members named
// after the dialog's components.
#pragma once

#include "output/forms/TvrTextExportDialog.h"

namespace vr {

class TvrRTFExport;

class TvrRTFExportForm : public TScaledExportForm {
 public:
  explicit TvrRTFExportForm(QWidget* parent = nullptr);

  QCheckBox* CB1;  // KillEmptyLines
  QCheckBox* CB2;  // ExportBitmaps
  QCheckBox* CB3;  // ConvertToTable
  QCheckBox* CB5;  // PageBreaks

  void FillFrom(const TvrRTFExport& filter);
  void TakeInto(TvrRTFExport& filter) const;
};

// Runs the dialog over a filter, as the text export's dialog does.
int ShowRTFExportForm(TvrRTFExport& filter);

}  // namespace vr
