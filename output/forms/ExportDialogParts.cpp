// The parts the export option dialogs share.
#include "output/forms/ExportDialogParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <exception>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "output/TvrIEMatrix.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// The percent edits' range.
constexpr int kMinPercent = 1, kMaxPercent = 10000;
}  // namespace

// Builds the shared widget groups and button rows, and carries values between them and a filter's
// fields. A dialog makes its groups, fills them with Show, runs, and reads them back with
// TakeInto. Page lists go through one parse test both at OK and when taken back, so the two agree
// on what is readable. Scales are whole percents in the edits and factors in the filter.
QString ExportText(int id) { return ToQString(LoadLocaleStr(id)); }

// The struct holds plain pointers: parent owns the box and the box owns the rest, so the group
// must not be used after parent is gone.
TExportRangeGroup MakeExportRangeGroup(QWidget* parent) {
  TExportRangeGroup g;
  g.Box = new QGroupBox(ExportText(kExportRangeGroupText), parent);
  g.Pages = new QLabel(ExportText(kExportRangePagesText), g.Box);
  g.E_Range = new QLineEdit(g.Box);
  g.Descr = new QLabel(ExportText(kExportRangeHintText), g.Box);
  g.Descr->setWordWrap(true);
  g.Pages->setBuddy(g.E_Range);
  g.E_Range->setObjectName("E_Range");
  auto* grid = new QGridLayout(g.Box);
  grid->addWidget(g.Pages, 0, 0);
  grid->addWidget(g.E_Range, 0, 1);
  // The hint takes row 1 across both columns, under the label and the edit.
  grid->addWidget(g.Descr, 1, 0, 1, 2);
  return g;
}

QSpinBox* MakePercentEdit(QWidget* parent) {
  auto* e = new QSpinBox(parent);
  e->setRange(kMinPercent, kMaxPercent);
  e->setSuffix(" %");
  return e;
}

TExportScalesGroup MakeExportScalesGroup(QWidget* parent) {
  TExportScalesGroup g;
  g.Box = new QGroupBox(ExportText(kExportPageGroupText), parent);
  g.ScX = new QLabel(ExportText(kExportScaleXText), g.Box);
  g.ScY = new QLabel(ExportText(kExportScaleYText), g.Box);
  g.E_ScaleX = MakePercentEdit(g.Box);
  g.E_ScaleY = MakePercentEdit(g.Box);
  auto* grid = new QGridLayout(g.Box);
  grid->addWidget(g.ScX, 0, 0);
  grid->addWidget(g.E_ScaleX, 0, 1);
  grid->addWidget(g.ScY, 1, 0);
  grid->addWidget(g.E_ScaleY, 1, 1);
  return g;
}

void SetUpOptionDialog(QDialog& dialog, const char* objectName, int captionId) {
  dialog.setObjectName(objectName);
  // Replaces the whole flag set, so only the title and close button are asked for. Changing flags
  // hides a visible widget, so call this before the dialog is shown.
  dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(ExportText(captionId));
}

// Sets ok and cancel for the caller. The row has no parent yet; the caller has to add it to the
// dialog's layout.
QHBoxLayout* MakeOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(ExportText(kTextOk), &dialog);
  cancel = new QPushButton(ExportText(kTextCancel), &dialog);
  ok->setDefault(true);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

QHBoxLayout* MakeRangeOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                                  const TExportRangeGroup& range) {
  QHBoxLayout* row = MakeOkCancelRow(dialog, ok, cancel);
  // The lambda keeps the edit's pointer, not the range reference, which may be gone by the time OK
  // is clicked.
  QLineEdit* edit = range.E_Range;
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, edit] {
    if (PageRangeRead(edit)) dialog.accept();
  });
  return row;
}

void TExportRangeGroup::Show(const AnsiString& pages) { E_Range->setText(ToQString(pages)); }

void TExportRangeGroup::TakeInto(AnsiString& pages) const {
  // Asks again because Cancel closes the dialog without the check at OK.
  if (PageRangeParses(E_Range->text())) pages = FromQString(E_Range->text());
}

void TExportScalesGroup::Show(double x, double y) {
  E_ScaleX->setValue(WholePercent(x));
  E_ScaleY->setValue(WholePercent(y));
}

void TExportScalesGroup::TakeInto(double& x, double& y) const {
  x = E_ScaleX->value() / 100.0;
  y = E_ScaleY->value() / 100.0;
}

// Cuts off fractions of a percent: 1.239 shows as 123 and comes back as 1.23.
int WholePercent(double scale) {
  const double p = std::trunc(scale * 100);
  // Written as a negation so that NaN, which fails every comparison, also gives the minimum.
  if (!(p >= kMinPercent)) return kMinPercent;
  // The limit is tested before the cast, since converting a double too large for int is undefined;
  // a scale of 200 gives 10000.
  return p > kMaxPercent ? kMaxPercent : static_cast<int>(p);
}

bool PageRangeParses(const QString& text) {
  try {
    // The parsed result is dropped; only whether it throws counts.
    ParsePageRange(FromQString(text));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool PageRangeRead(QLineEdit* range) {
  if (PageRangeParses(range->text())) return true;
  UiService().MessageBox(LoadLocaleStr(kExportBadRangeText), LoadLocaleStr(kExportRangeGroupText),
                         MB_OK | MB_ICONERROR);
  // Done after the message box closes, with the whole list selected so that typing replaces it.
  range->setFocus();
  range->selectAll();
  return false;
}

}  // namespace vr
