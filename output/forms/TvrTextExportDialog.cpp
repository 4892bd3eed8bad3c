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
    if (!std::isnan(ScaleFromText(e->text(), std::nan("")))) continue;
    UiService().MessageBox(LoadLocaleStr(kTextScaleNotANumber), LoadLocaleStr(kTextExportScale), MB_OK | MB_ICONERROR);
    e->setFocus();
    e->selectAll();
    return false;
  }
  return true;
}

QGridLayout* MakeScaleEdits(QDialog& dialog, QLabel*& caption, QLabel*& xLabel, QLabel*& yLabel, QLineEdit*& x,
                            QLineEdit*& y) {
  caption = new QLabel(ExportText(kTextExportScale), &dialog);
  xLabel = new QLabel("X", &dialog);
  yLabel = new QLabel("Y", &dialog);
  x = new QLineEdit(&dialog);
  y = new QLineEdit(&dialog);
  auto* grid = new QGridLayout;
  grid->addWidget(caption, 0, 0, 1, 4);
  grid->addWidget(xLabel, 1, 0);
  grid->addWidget(x, 1, 1);
  grid->addWidget(yLabel, 1, 2);
  grid->addWidget(y, 1, 3);
  return grid;
}

void LayOutScaledDialog(QDialog& dialog, std::initializer_list<QCheckBox*> checks, QGridLayout* edits,
                        QHBoxLayout* buttons, QPushButton* ok, QLineEdit* x, QLineEdit* y) {
  auto* main = new QVBoxLayout(&dialog);
  for (QCheckBox* cb : checks) main->addWidget(cb);
  main->addLayout(edits);
  main->addSpacing(6);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, x, y] {
    if (ScalesRead(x, y)) dialog.accept();
  });
}

TvrTXTExportForm::TvrTXTExportForm(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrTXTExportForm", kTextExportFormCaption);
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kTextExportConvertToOEM), this);
  CB3 = new QCheckBox(ExportText(kTextExportFrames), this);
  CB4 = new QCheckBox(ExportText(kTextExportPseudographic), this);
  CB5 = new QCheckBox(ExportText(kTextExportPageBreaks), this);
  QGridLayout* scales = MakeScaleEdits(*this, Label1, Label2, Label3, E1, E2);
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  CB1->setObjectName("CB1");
  CB2->setObjectName("CB2");
  CB3->setObjectName("CB3");
  CB4->setObjectName("CB4");
  CB5->setObjectName("CB5");
  E1->setObjectName("E1");
  E2->setObjectName("E2");
  Button1->setObjectName("Button1");
  Button2->setObjectName("Button2");

  LayOutScaledDialog(*this, {CB1, CB2, CB3, CB4, CB5}, scales, buttons, Button1, E1, E2);
  connect(CB3, &QCheckBox::toggled, CB4, &QWidget::setEnabled);
}

void TvrTXTExportForm::FillFrom(const TvrTextExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ConvertToOEM);
  CB3->setChecked(f.ExportFrames);
  CB4->setChecked(f.UsePseudographic);
  CB5->setChecked(f.PageBreaks);
  E1->setText(ScaleText(f.ScaleX));
  E2->setText(ScaleText(f.ScaleY));
  CB4->setEnabled(CB3->isChecked());
}

void TvrTXTExportForm::TakeInto(TvrTextExport& f) const {
  f.ScaleX = ScaleFromText(E1->text(), f.ScaleX);
  f.ScaleY = ScaleFromText(E2->text(), f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ConvertToOEM = CB2->isChecked();
  f.ExportFrames = CB3->isChecked();
  f.UsePseudographic = CB4->isChecked();
  f.PageBreaks = CB5->isChecked();
}

int ShowTXTExportDialog(TvrTextExport& filter) { return RunOptionDialog<TvrTXTExportForm>(filter); }

}  // namespace vr
