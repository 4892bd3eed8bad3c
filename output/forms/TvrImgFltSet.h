// TvrImgFltSet: the options dialog of the page picture exports, its members
// named after the dialog's components: the page range and the picture
// settings (JPEG quality, cropping, one colour, one MHT archive).
#pragma once

#include <QDialog>

#include "output/forms/ExportDialogParts.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrImgFltExport;

class TvrImgFltSet : public QDialog {
 public:
  explicit TvrImgFltSet(QWidget* parent = nullptr);

  QPushButton* OK;
  QPushButton* Cancel;
  TExportRangeGroup Range;  // E_Range, Label7 (Pages), Label1 (Descr)
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QSpinBox* Quality;  // 1..100, enabled for the JPEG filter only
  QCheckBox* CropPage;
  QCheckBox* Mono;
  QCheckBox* CB_ExpMht;

  void FillFrom(const TvrImgFltExport& filter);
  void TakeInto(TvrImgFltExport& filter) const;
};

// The dialog over a filter (RunOptionDialog).
int ShowImgFltSet(TvrImgFltExport& filter);

}  // namespace vr
