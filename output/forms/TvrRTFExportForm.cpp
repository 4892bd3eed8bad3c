// TvrRTFExportForm: the RTF export's options dialog.
#include "output/forms/TvrRTFExportForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "output/TvrRTFExport.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrTextExportDialog.h"
#include "platform/rtl/ModalResult.h"

namespace vr {
namespace {
constexpr int kRtfExportBitmapsText = 54821;   // "导出图片(&p)"
constexpr int kRtfConvertToTableText = 54822;  // "转换表格(&t)"
}  // namespace

TvrRTFExportForm::TvrRTFExportForm(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrRTFExportForm", kRtfExportFormCaption);
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kRtfExportBitmapsText), this);
  CB3 = new QCheckBox(ExportText(kRtfConvertToTableText), this);
  CB5 = new QCheckBox(ExportText(kTextExportPageBreaks), this);
  QGridLayout* grid = MakeScaleEdits(*this, Label1, Label2, Label3, E1, E2);
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  LayOutScaledDialog(*this, {CB1, CB2, CB3, CB5}, grid, buttons, Button1, E1, E2);
}

void TvrRTFExportForm::FillFrom(const TvrRTFExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ExportBitmaps);
  CB3->setChecked(f.ConvertToTable);
  CB5->setChecked(f.PageBreaks);
  E1->setText(QString::fromStdString(FloatToStr(f.ScaleX)));
  E2->setText(QString::fromStdString(FloatToStr(f.ScaleY)));
}

void TvrRTFExportForm::TakeInto(TvrRTFExport& f) const {
  f.ScaleX = ScaleFromText(E1->text(), f.ScaleX);
  f.ScaleY = ScaleFromText(E2->text(), f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ExportBitmaps = CB2->isChecked();
  f.ConvertToTable = CB3->isChecked();
  f.PageBreaks = CB5->isChecked();
}

int ShowRTFExportForm(TvrRTFExport& filter) { return RunOptionDialog<TvrRTFExportForm>(filter); }

}  // namespace vr
