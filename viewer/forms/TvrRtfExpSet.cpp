// The options dialog of the RTF table export.
#include "viewer/forms/TvrRtfExpSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"
#include "hosts/TvrRtfAdvExport.h"

namespace vr {

namespace {
QString T(int id) { return ToQString(LoadLocaleStr(id)); }
// Writes a margin with FloatToStr, the counterpart of the StrToFloat that Store reads it back
// with.
QString Number(double v) { return ToQString(FloatToStr(v)); }
}  // namespace

TvrRtfExpSet::TvrRtfExpSet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kRtfAdvFormCaption));
  OK = new QPushButton(T(kTextOk), this);
  Cancel = new QPushButton(T(kTextCancel), this);
  GroupPageSettings = new QGroupBox(T(kRtfExpSetPageSettings), this);
  GroupPageRange = new QGroupBox(T(kRtfExpSetPageRange), this);
  LeftM = new QLabel(T(kRtfExpSetLeftMargin), GroupPageSettings);
  Pages = new QLabel(T(kRtfExpSetPages), GroupPageRange);
  E_Range = new QLineEdit(GroupPageRange);
  // Ties the label to the edit, so that a shortcut key in the label's text moves the focus there.
  Pages->setBuddy(E_Range);
  Descr = new QLabel(T(kRtfExpSetDescr), GroupPageRange);
  Descr->setWordWrap(true);
  E_LMargin = new QLineEdit(GroupPageSettings);
  TopM = new QLabel(T(kRtfExpSetTopMargin), GroupPageSettings);
  E_TMargin = new QLineEdit(GroupPageSettings);
  ScX = new QLabel(T(kRtfExpSetScaleX), GroupPageSettings);
  E_ScaleX = new QLineEdit(GroupPageSettings);
  Label2 = new QLabel("%", GroupPageSettings);
  ScY = new QLabel(T(kRtfExpSetScaleY), GroupPageSettings);
  E_ScaleY = new QLineEdit(GroupPageSettings);
  Label9 = new QLabel("%", GroupPageSettings);
  GroupCellProp = new QGroupBox(T(kRtfExpSetCellProp), this);
  CB_PageBreaks = new QCheckBox(T(kRtfExpSetPageBreaks), GroupCellProp);
  CB_Pictures = new QCheckBox(T(kRtfExpSetPictures), GroupCellProp);

  auto* range = new QGridLayout(GroupPageRange);
  range->addWidget(Pages, 0, 0);
  range->addWidget(E_Range, 0, 1);
  // The description takes a row of its own across both columns, below the label and its edit.
  range->addWidget(Descr, 1, 0, 1, 2);
  auto* page = new QGridLayout(GroupPageSettings);
  page->addWidget(TopM, 0, 0);
  page->addWidget(E_TMargin, 0, 1);
  page->addWidget(LeftM, 1, 0);
  page->addWidget(E_LMargin, 1, 1);
  page->addWidget(ScX, 2, 0);
  page->addWidget(E_ScaleX, 2, 1);
  page->addWidget(Label2, 2, 2);
  page->addWidget(ScY, 3, 0);
  page->addWidget(E_ScaleY, 3, 1);
  page->addWidget(Label9, 3, 2);
  auto* cells = new QVBoxLayout(GroupCellProp);
  cells->addWidget(CB_PageBreaks);
  cells->addWidget(CB_Pictures);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OK);
  buttons->addWidget(Cancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(GroupPageRange);
  all->addWidget(GroupPageSettings);
  all->addWidget(GroupCellProp);
  all->addLayout(buttons);
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(320, 380);
}

void TvrRtfExpSet::Load(const TvrRtfAdvExport& filter) {
  E_Range->setText(ToQString(filter.PageRange));
  // The filter holds a factor, the edit a whole percentage: 1.256 becomes 125.6 and is shown as
  // 125. Store turns that into 1.25, so digits beyond the second decimal don't survive the round
  // trip.
  E_ScaleX->setText(QString::number(static_cast<long long>(std::trunc(filter.ScaleX * 100))));
  E_ScaleY->setText(QString::number(static_cast<long long>(std::trunc(filter.ScaleY * 100))));
  E_TMargin->setText(Number(filter.TopMargin));
  E_LMargin->setText(Number(filter.LeftMargin));
  CB_PageBreaks->setChecked(filter.PageBreaks);
  CB_Pictures->setChecked(filter.ExportPictures);
}

void TvrRtfExpSet::Store(TvrRtfAdvExport& filter) const {
  // All four conversions run before the first assignment. Any of them may throw, and the filter
  // then keeps its old values as a whole; a new field that needs parsing belongs in this block
  // too.
  const int scaleX = StrToInt(FromQString(E_ScaleX->text()));
  const int scaleY = StrToInt(FromQString(E_ScaleY->text()));
  const double top = StrToFloat(FromQString(E_TMargin->text()));
  const double left = StrToFloat(FromQString(E_LMargin->text()));
  // The divisor must be a double: 125 / 100.0 gives 1.25, while an integer division would give 1.
  filter.ScaleX = scaleX / 100.0;
  filter.ScaleY = scaleY / 100.0;
  filter.TopMargin = top;
  filter.LeftMargin = left;
  filter.PageBreaks = CB_PageBreaks->isChecked();
  filter.ExportPictures = CB_Pictures->isChecked();
  // The range is copied as typed, with no check here of its form, so "2,4-5" reaches the filter
  // unchanged.
  filter.PageRange = FromQString(E_Range->text());
}

// Runs the dialog modally from load to store. An entry that Store can't convert raises its
// exception through this function, so the caller then gets no result.
int ShowRtfExpSet(TvrRtfAdvExport& filter) {
  TvrRtfExpSet dialog;
  dialog.Load(filter);
  // Translates Qt's dialog code into the modal result the export expects; anything but Accepted,
  // such as closing the window, counts as cancel.
  const int result = dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
  dialog.Store(filter);
  return result;
}

// Hands the export a plain function pointer, so this has to run before the export is asked for its
// options if this dialog is to appear.
void InstallViewerExportDialogs() { InstallRtfAdvExportDialog(&ShowRtfExpSet); }

}  // namespace vr
