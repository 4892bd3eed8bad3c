// TvrRTFExportForm: the RTF export's options dialog.
#include "output/forms/TvrRTFExportForm.h"

#include <QCheckBox>

#include "output/TvrRTFExport.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrTextExportDialog.h"
#include "platform/rtl/ModalResult.h"

namespace vr {
namespace {
// Builds the RTF export's option boxes on the shared scaled dialog and copies their state from the
// filter to the boxes and back.
constexpr int kRtfExportBitmapsText = 54821;   // "导出图片(&p)"
constexpr int kRtfConvertToTableText = 54822;  // "转换表格(&t)"
}  // namespace

TvrRTFExportForm::TvrRTFExportForm(QWidget* parent)
    : TScaledExportForm(parent, "TvrRTFExportForm", kRtfExportFormCaption) {
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kRtfExportBitmapsText), this);
  CB3 = new QCheckBox(ExportText(kRtfConvertToTableText), this);
  CB5 = new QCheckBox(ExportText(kTextExportPageBreaks), this);
  // There is no CB4, so the list goes from CB3 to CB5.
  LayOut({CB1, CB2, CB3, CB5}, MakeScales());
}

void TvrRTFExportForm::FillFrom(const TvrRTFExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ExportBitmaps);
  CB3->setChecked(f.ConvertToTable);
  CB5->setChecked(f.PageBreaks);
  FillScales(f.ScaleX, f.ScaleY);
}

// Mirrors FillFrom box by box. A new option needs a line in both methods and a place in the
// constructor's LayOut list, or its setting is lost on one of the ways.
void TvrRTFExportForm::TakeInto(TvrRTFExport& f) const {
  TakeScales(f.ScaleX, f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ExportBitmaps = CB2->isChecked();
  f.ConvertToTable = CB3->isChecked();
  f.PageBreaks = CB5->isChecked();
}

int ShowRTFExportForm(TvrRTFExport& filter) { return RunOptionDialog<TvrRTFExportForm>(filter); }

}  // namespace vr
