// TvrTXTExportForm: the text export's options dialog.
#include "output/forms/TvrTextExportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "output/TvrTextExport.h"
#include "output/forms/ExportDialogParts.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

// Builds the text export's options dialog and moves the option values between its controls and a
// filter. The base form owns the two scale edits and the OK button, whose click closes the dialog
// only after ScalesRead has parsed both edits; the text form adds the check boxes. FillFrom loads
// the controls from a filter, and TakeInto writes them back, keeping the filter's present scale
// wherever an edit can't be parsed.
constexpr int kTextScaleNotANumber = 58302;  // the scale dialogs' message on a scale that is no number

QString ScaleText(double v) { return QString::fromStdString(FloatToStr(v)); }

}  // namespace

double ScaleFromText(const QString& text, double previous) {
  try {
    return StrToFloatAnySeparator(Utf8ToCp936Lossy(text.toStdString()));
  } catch (const Exception&) {
    return previous;
  }
}

bool ScalesRead(QLineEdit* x, QLineEdit* y) {
  for (QLineEdit* e : {x, y}) {
    // NaN as the fallback marks a failed parse, which an ordinary fallback such as 1 would hide.
    // The edits are tried in order, so with both wrong the user hears about X first and about Y on
    // the next OK.
    if (!std::isnan(ScaleFromText(e->text(), std::nan("")))) continue;
    UiService().MessageBox(LoadLocaleStr(kTextScaleNotANumber), LoadLocaleStr(kTextExportScale), MB_OK | MB_ICONERROR);
    e->setFocus();
    e->selectAll();
    return false;
  }
  return true;
}

TScaledExportForm::TScaledExportForm(QWidget* parent, const char* objectName, int captionId) : QDialog(parent) {
  SetUpOptionDialog(*this, objectName, captionId);
}

QGridLayout* TScaledExportForm::MakeScales() {
  Label1 = new QLabel(ExportText(kTextExportScale), this);
  Label2 = new QLabel("X", this);
  Label3 = new QLabel("Y", this);
  E1 = new QLineEdit(this);
  E2 = new QLineEdit(this);
  E1->setObjectName("E1");
  E2->setObjectName("E2");
  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0, 1, 4);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(E1, 1, 1);
  grid->addWidget(Label3, 1, 2);
  grid->addWidget(E2, 1, 3);
  return grid;
}

void TScaledExportForm::LayOut(std::initializer_list<QCheckBox*> checks, QGridLayout* edits) {
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  Button1->setObjectName("Button1");
  Button2->setObjectName("Button2");
  auto* main = new QVBoxLayout(this);
  for (QCheckBox* cb : checks) main->addWidget(cb);
  main->addLayout(edits);
  main->addSpacing(6);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  // The edits are read at the click, so MakeScales must have set E1 and E2 by then.
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (ScalesRead(E1, E2)) accept();
  });
}

void TScaledExportForm::FillScales(double x, double y) {
  E1->setText(ScaleText(x));
  E2->setText(ScaleText(y));
}

void TScaledExportForm::TakeScales(double& x, double& y) const {
  // Each argument is both fallback and result: with x at 1.5 and "abc" in E1, x stays 1.5.
  x = ScaleFromText(E1->text(), x);
  y = ScaleFromText(E2->text(), y);
}

TvrTXTExportForm::TvrTXTExportForm(QWidget* parent)
    : TScaledExportForm(parent, "TvrTXTExportForm", kTextExportFormCaption) {
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kTextExportConvertToOEM), this);
  CB3 = new QCheckBox(ExportText(kTextExportFrames), this);
  CB4 = new QCheckBox(ExportText(kTextExportPseudographic), this);
  CB5 = new QCheckBox(ExportText(kTextExportPageBreaks), this);
  int n = 0;
  for (QCheckBox* cb : {CB1, CB2, CB3, CB4, CB5}) cb->setObjectName(QStringLiteral("CB%1").arg(++n));
  // MakeScales is evaluated as an argument, so the edits exist before LayOut's body creates the
  // buttons.
  LayOut({CB1, CB2, CB3, CB4, CB5}, MakeScales());
  connect(CB3, &QCheckBox::toggled, CB4, &QWidget::setEnabled);
}

void TvrTXTExportForm::FillFrom(const TvrTextExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ConvertToOEM);
  CB3->setChecked(f.ExportFrames);
  CB4->setChecked(f.UsePseudographic);
  CB5->setChecked(f.PageBreaks);
  FillScales(f.ScaleX, f.ScaleY);
  // The toggled signal comes only with a change: clearing a CB3 that is already clear would leave
  // CB4 enabled, so its state is set here directly.
  CB4->setEnabled(CB3->isChecked());
}

void TvrTXTExportForm::TakeInto(TvrTextExport& f) const {
  TakeScales(f.ScaleX, f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ConvertToOEM = CB2->isChecked();
  f.ExportFrames = CB3->isChecked();
  // The mark of CB4 is stored even while it is disabled, so switching frames off does not lose the
  // choice.
  f.UsePseudographic = CB4->isChecked();
  f.PageBreaks = CB5->isChecked();
}

int ShowTXTExportDialog(TvrTextExport& filter) { return RunOptionDialog<TvrTXTExportForm>(filter); }

}  // namespace vr
