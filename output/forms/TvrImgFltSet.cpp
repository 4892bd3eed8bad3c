// TvrImgFltSet: the page picture export's options dialog.
#include "output/forms/TvrImgFltSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "output/TvrImgFltExport.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// Carries the settings of a picture export between a filter and a set of widgets. The constructor
// builds the controls and their layout, FillFrom copies the filter's values into them, and
// TakeInto copies them back, so a new option needs a line in both. ShowImgFltSet hands the filter
// to RunOptionDialog with this class.
constexpr int kImgFormCaption = 54878;   // "导出图片"
constexpr int kImgGroupText = 54879;     // "图片设置"
constexpr int kImgQualityText = 54880;   // "品质(JPEG品质)"
constexpr int kImgCropText = 54881;      // "Crop pages"
constexpr int kImgMonoText = 54882;      // "单色"
// The spin box clamps to these limits: a filter holding 0 shows 1, and TakeInto then stores 1.
constexpr int kMinQuality = 1, kMaxQuality = 100;
}  // namespace

TvrImgFltSet::TvrImgFltSet(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrImgFltSet", kImgFormCaption);
  Range = MakeExportRangeGroup(this);
  GroupBox1 = new QGroupBox(ExportText(kImgGroupText), this);
  Label2 = new QLabel(ExportText(kImgQualityText), GroupBox1);
  Quality = new QSpinBox(GroupBox1);
  Quality->setRange(kMinQuality, kMaxQuality);
  Quality->setObjectName("Quality");
  Label2->setBuddy(Quality);
  CropPage = new QCheckBox(ExportText(kImgCropText), GroupBox1);
  Mono = new QCheckBox(ExportText(kImgMonoText), GroupBox1);
  CB_ExpMht = new QCheckBox(ExportText(kExportMhtText), GroupBox1);
  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(Label2, 0, 0);
  grid->addWidget(Quality, 0, 1);
  grid->addWidget(CropPage, 1, 0, 1, 2);
  grid->addWidget(Mono, 2, 0, 1, 2);
  grid->addWidget(CB_ExpMht, 3, 0, 1, 2);

  QHBoxLayout* buttons = MakeRangeOkCancelRow(*this, OK, Cancel, Range);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Range.Box);
  main->addWidget(GroupBox1);
  main->addLayout(buttons);
  // The dialog keeps its layout's size hint, so longer captions widen it and the user can't resize
  // it.
  main->setSizeConstraint(QLayout::SetFixedSize);
}

void TvrImgFltSet::FillFrom(const TvrImgFltExport& f) {
  Quality->setValue(f.Quality);
  // The cast gives null for a filter that is no TvrJPEGExport, which greys the field. TakeInto
  // still reads the value of a greyed field.
  Quality->setEnabled(dynamic_cast<const TvrJPEGExport*>(&f) != nullptr);
  CropPage->setChecked(f.CropImages);
  Mono->setChecked(f.Monochrome);
  CB_ExpMht->setChecked(f.Mhtpage);
  Range.Show(f.PageRange);
}

void TvrImgFltSet::TakeInto(TvrImgFltExport& f) const {
  f.Quality = Quality->value();
  f.CropImages = CropPage->isChecked();
  Range.TakeInto(f.PageRange);
  f.Monochrome = Mono->isChecked();
  f.Mhtpage = CB_ExpMht->isChecked();
}

int ShowImgFltSet(TvrImgFltExport& filter) { return RunOptionDialog<TvrImgFltSet>(filter); }

}  // namespace vr
