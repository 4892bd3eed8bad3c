// TvrOLEExcelSet: the options dialog of the workbook export, its members
// named after the dialog's components: the quality check boxes with the
// Better and Faster presets, the page range and the page scales in percent.
#pragma once

#include <QDialog>

#include "output/forms/ExportDialogParts.h"

class QCheckBox;
class QPushButton;

namespace vr {

class TvrOLEExcelExport;

class TvrOLEExcelSet : public QDialog {
 public:
  explicit TvrOLEExcelSet(QWidget* parent = nullptr);

  QPushButton* OK;
  QPushButton* Cancel;
  QGroupBox* QualityGroup;
  QCheckBox* CB_Merged;
  QCheckBox* CB_Borders;
  QCheckBox* CB_WrapWords;
  QCheckBox* CB_HQ;
  QCheckBox* CB_OpenExcel;
  QPushButton* Better;
  QPushButton* Faster;
  TExportRangeGroup Range;  // E_Range, Pages, Descr
  QGroupBox* PageGroup;
  QLabel* ScX;
  QLabel* ScY;
  QSpinBox* E_ScaleX;  // percent
  QSpinBox* E_ScaleY;

  void BetterClick();
  void FasterClick();
  void FillFrom(const TvrOLEExcelExport& filter);
  void TakeInto(TvrOLEExcelExport& filter) const;
};

// Runs the dialog over a filter: the values go back into the filter
// whichever button closes it; 1 on OK, 2 on Cancel.
int ShowOLEExcelSet(TvrOLEExcelExport& filter);

}  // namespace vr
