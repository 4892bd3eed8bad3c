// The chooser of the report to print.
#include "viewer/forms/TfselectPrintForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
QString T(int id) { return ToQString(LoadLocaleStr(id)); }
}  // namespace

TfselectPrintForm::TfselectPrintForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kSelectPrintCaption));
  Label1 = new QLabel(T(kSelectPrintLabel), this);
  ReportsComboBox1 = new QComboBox(this);
  BitBtn1 = new QPushButton(T(kSelectPrintExit), this);
  BitBtn2 = new QPushButton(T(kSelectPrintPrint), this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(ReportsComboBox1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(row);
  all->addLayout(buttons);
  resize(340, 100);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // Print goes to its own handler and not to accept, which is what leaves the dialog open.
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

// Replaces the former list. Items must stay in tab order, because BitBtn2Click passes the combo
// box position on as the report index.
void TfselectPrintForm::SetReports(const TStringList& captions) {
  ReportsComboBox1->clear();
  for (int i = 0; i < captions.Count(); ++i) ReportsComboBox1->addItem(ToQString(captions[i]));
  if (captions.Count() > 0) ReportsComboBox1->setCurrentIndex(0);
}

void TfselectPrintForm::BitBtn2Click() {
  const int index = ReportsComboBox1->currentIndex();
  // With no target set, or with an empty list (index -1), Print does nothing.
  if (!Engine || index < 0) return;
  // The report must be made current first, since PrintCurrentReport takes no index and prints
  // whichever one is current.
  Engine->SetCurrentReport(index);
  Engine->PrintCurrentReport();
}

}  // namespace vr
