// TvrCSVExportForm: the CSV export's options dialog.
#include "output/forms/TvrCSVExportDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "output/TvrCSVExport.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrTextExportDialog.h"
#include "platform/rtl/Cp936.h"

namespace vr {

TvrCSVExportForm::TvrCSVExportForm(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrCSVExportForm", kCsvExportFormCaption);
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kTextExportConvertToOEM), this);
  QGridLayout* grid = MakeScaleEdits(*this, Label1, Label2, Label3, E1, E2);
  Label4 = new QLabel(ExportText(kCsvExportDelimiterLabel), this);
  E3 = new QLineEdit(this);
  Label4->setBuddy(E3);
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  CB1->setObjectName("CB1");
  CB2->setObjectName("CB2");
  E1->setObjectName("E1");
  E2->setObjectName("E2");
  E3->setObjectName("E3");
  Button1->setObjectName("Button1");
  Button2->setObjectName("Button2");

  grid->addWidget(Label4, 2, 0, 1, 2);
  grid->addWidget(E3, 2, 2, 1, 2);
  LayOutScaledDialog(*this, {CB1, CB2}, grid, buttons, Button1, E1, E2);
}

void TvrCSVExportForm::FillFrom(const TvrCSVExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ConvertToOEM);
  E1->setText(QString::fromStdString(FloatToStr(f.ScaleX)));
  E2->setText(QString::fromStdString(FloatToStr(f.ScaleY)));
  E3->setText(QString::fromStdString(Cp936ToUtf8Lossy(f.Delimiter)));
}

void TvrCSVExportForm::TakeInto(TvrCSVExport& f) const {
  f.ScaleX = ScaleFromText(E1->text(), f.ScaleX);
  f.ScaleY = ScaleFromText(E2->text(), f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ConvertToOEM = CB2->isChecked();
  const std::string d = Utf8ToCp936Lossy(E3->text().toStdString());
  if (!d.empty()) f.Delimiter = FirstWholeCharacter(d);
}

int ShowCSVExportDialog(TvrCSVExport& filter) { return RunOptionDialog<TvrCSVExportForm>(filter); }

}  // namespace vr
