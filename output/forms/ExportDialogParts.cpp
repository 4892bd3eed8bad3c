// The parts the export option dialogs share.
#include "output/forms/ExportDialogParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <exception>

#include "engine/TOstraLocalize.h"
#include "output/TvrIEMatrix.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// The percent edits' range.
constexpr int kMinPercent = 1, kMaxPercent = 10000;
}  // namespace

QString ExportText(int id) { return ToQString(LoadLocaleStr(id)); }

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
  grid->addWidget(g.Descr, 1, 0, 1, 2);
  return g;
}

QSpinBox* MakePercentEdit(QWidget* parent) {
  auto* e = new QSpinBox(parent);
  e->setRange(kMinPercent, kMaxPercent);
  e->setSuffix(" %");
  return e;
}

int WholePercent(double scale) {
  const double p = std::trunc(scale * 100);
  if (!(p >= kMinPercent)) return kMinPercent;
  return p > kMaxPercent ? kMaxPercent : static_cast<int>(p);
}

bool PageRangeParses(const QString& text) {
  try {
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
  range->setFocus();
  range->selectAll();
  return false;
}

}  // namespace vr
