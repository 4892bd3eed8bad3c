// TvrOLEExcelSet: the workbook export's options dialog.
#include "output/forms/TvrOLEExcelSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "output/TvrOLEExcelExport.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// Offers the options of a workbook export, with two buttons that set several check boxes at once.
// The buttons touch only the widgets; the filter changes when TakeInto copies the widget states
// into it. FillFrom is its mirror image, so an option added to one belongs in the other too.
// ShowOLEExcelSet starts the dialog through RunOptionDialog.
constexpr int kExcelFormCaption = 54844;   // "导出到Excel"
constexpr int kExcelMergedText = 54851;    // "合并"
constexpr int kExcelWrapText = 54855;      // "Words wrap"
constexpr int kExcelBetterText = 54861;    // "优质导出"
constexpr int kExcelFasterText = 54862;    // "快速导出"
constexpr int kExcelOpenText = 54864;      // "导出完毕后打开Execl"
}  // namespace

TvrOLEExcelSet::TvrOLEExcelSet(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrOLEExcelSet", kExcelFormCaption);
  QualityGroup = new QGroupBox(ExportText(kExportQualityGroupText), this);
  CB_Merged = new QCheckBox(ExportText(kExcelMergedText), QualityGroup);
  CB_Borders = new QCheckBox(ExportText(kExportBordersText), QualityGroup);
  CB_WrapWords = new QCheckBox(ExportText(kExcelWrapText), QualityGroup);
  CB_HQ = new QCheckBox(ExportText(kExportStylesText), QualityGroup);
  CB_OpenExcel = new QCheckBox(ExportText(kExcelOpenText), QualityGroup);
  Better = new QPushButton(ExportText(kExcelBetterText), QualityGroup);
  Faster = new QPushButton(ExportText(kExcelFasterText), QualityGroup);
  auto* quality = new QGridLayout(QualityGroup);
  quality->addWidget(CB_Merged, 0, 0);
  quality->addWidget(CB_Borders, 0, 1);
  quality->addWidget(CB_WrapWords, 1, 0);
  quality->addWidget(CB_HQ, 1, 1);
  quality->addWidget(CB_OpenExcel, 2, 0, 1, 2);
  quality->addWidget(Better, 3, 0);
  quality->addWidget(Faster, 3, 1);

  Range = MakeExportRangeGroup(this);
  Scales = MakeExportScalesGroup(this);
  // Range is passed in here, so it has to be made before the button row.
  QHBoxLayout* buttons = MakeRangeOkCancelRow(*this, OK, Cancel, Range);
  auto* main = new QVBoxLayout(this);
  main->addWidget(QualityGroup);
  main->addWidget(Range.Box);
  main->addWidget(Scales.Box);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);

  // Connected to clicked, so a preset is applied at each press and isn't remembered: the user can
  // change single boxes afterwards.
  connect(Better, &QPushButton::clicked, this, [this] { BetterClick(); });
  connect(Faster, &QPushButton::clicked, this, [this] { FasterClick(); });
}

void TvrOLEExcelSet::BetterClick() {
  // CB_OpenExcel stays as the user left it, since it is not among the four boxes of the preset.
  for (QCheckBox* c : {CB_Merged, CB_WrapWords, CB_HQ, CB_Borders}) c->setChecked(true);
}

// Differs from BetterClick in two boxes: merging and wrapping stay on, while styles and borders go
// off. All four are set outright, so the result doesn't depend on what was ticked before.
void TvrOLEExcelSet::FasterClick() {
  CB_Merged->setChecked(true);
  CB_WrapWords->setChecked(true);
  CB_HQ->setChecked(false);
  CB_Borders->setChecked(false);
}

void TvrOLEExcelSet::FillFrom(const TvrOLEExcelExport& f) {
  CB_Merged->setChecked(f.CellsMerged);
  CB_Borders->setChecked(f.CellsBorders);
  CB_WrapWords->setChecked(f.CellsWrapWords);
  CB_HQ->setChecked(f.HighQuality);
  CB_OpenExcel->setChecked(f.OpenExcelAfterExport);
  Scales.Show(f.ScaleX, f.ScaleY);
  Range.Show(f.PageRange);
}

void TvrOLEExcelSet::TakeInto(TvrOLEExcelExport& f) const {
  Range.TakeInto(f.PageRange);
  f.CellsMerged = CB_Merged->isChecked();
  f.CellsBorders = CB_Borders->isChecked();
  f.CellsWrapWords = CB_WrapWords->isChecked();
  f.HighQuality = CB_HQ->isChecked();
  f.OpenExcelAfterExport = CB_OpenExcel->isChecked();
  // The scales are handed over as two separate fields, in the same order as in FillFrom; swapping
  // them in one place would exchange width and height scaling.
  Scales.TakeInto(f.ScaleX, f.ScaleY);
}

int ShowOLEExcelSet(TvrOLEExcelExport& filter) { return RunOptionDialog<TvrOLEExcelSet>(filter); }

}  // namespace vr
