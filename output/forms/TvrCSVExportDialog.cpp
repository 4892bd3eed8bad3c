// TvrCSVExportForm: the CSV export's options dialog.
#include "output/forms/TvrCSVExportDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "output/TvrCSVExport.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrTextExportDialog.h"
#include "platform/rtl/Cp936.h"

namespace vr {

TvrCSVExportForm::TvrCSVExportForm(QWidget* parent)
    : TScaledExportForm(parent, "TvrCSVExportForm", kCsvExportFormCaption) {
  CB1 = new QCheckBox(ExportText(kTextExportKillEmptyLines), this);
  CB2 = new QCheckBox(ExportText(kTextExportConvertToOEM), this);
  CB1->setObjectName("CB1");
  CB2->setObjectName("CB2");
  // The base class makes the grid with the scale fields; the delimiter goes into its row 2, the
  // label over columns 0 and 1 and the edit over 2 and 3.
  QGridLayout* grid = MakeScales();
  Label4 = new QLabel(ExportText(kCsvExportDelimiterLabel), this);
  E3 = new QLineEdit(this);
  E3->setObjectName("E3");
  Label4->setBuddy(E3);
  grid->addWidget(Label4, 2, 0, 1, 2);
  grid->addWidget(E3, 2, 2, 1, 2);
  // Comes last, as it is handed the finished grid together with the check boxes.
  LayOut({CB1, CB2}, grid);
}

void TvrCSVExportForm::FillFrom(const TvrCSVExport& f) {
  CB1->setChecked(f.KillEmptyLines);
  CB2->setChecked(f.ConvertToOEM);
  FillScales(f.ScaleX, f.ScaleY);
  // The filter holds the delimiter in code page 936, while fromStdString reads UTF-8, hence the
  // conversion; TakeInto makes the reverse one.
  E3->setText(QString::fromStdString(Cp936ToUtf8Lossy(f.Delimiter)));
}

void TvrCSVExportForm::TakeInto(TvrCSVExport& f) const {
  TakeScales(f.ScaleX, f.ScaleY);
  f.KillEmptyLines = CB1->isChecked();
  f.ConvertToOEM = CB2->isChecked();
  const std::string d = Utf8ToCp936Lossy(E3->text().toStdString());
  // Only the first character typed is kept, so ";," gives ";". It is taken whole because a
  // character of this code page may be two bytes long.
  if (!d.empty()) f.Delimiter = FirstWholeCharacter(d);
}

int ShowCSVExportDialog(TvrCSVExport& filter) { return RunOptionDialog<TvrCSVExportForm>(filter); }

}  // namespace vr
