// TvrOLEExcelSet: the options dialog of the workbook export, its members
// named after the dialog's components: the quality check boxes with the
// Better and Faster presets, the page range and the page scales in percent.
#pragma once

#include <QDialog>

#include "output/forms/ExportDialogParts.h"
#include "platform/ui/QtForward.h"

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
  TExportRangeGroup Range;    // E_Range, Pages, Descr
  TExportScalesGroup Scales;  // E_ScaleX, E_ScaleY (percent), ScX, ScY

  void BetterClick();
  void FasterClick();
  void FillFrom(const TvrOLEExcelExport& filter);
  void TakeInto(TvrOLEExcelExport& filter) const;
};

// The dialog over a filter (RunOptionDialog).
int ShowOLEExcelSet(TvrOLEExcelExport& filter);

}  // namespace vr
