// The designer's options dialog.
#include "designer-app/TOstra_OptionsForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Builds the options dialog in code and copies the settings into its controls and back. The
// constructor makes three tab pages through Page and Box, with captions looked up by text number.
// RunOptionsDialog sets the order: fill the controls, run the dialog, and store only after it was
// accepted. The settings object is changed in memory only; writing it to the registry is left to
// the caller.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

QCheckBox* Box(QWidget* page, QVBoxLayout* layout, const char* name, int caption, int hint) {
  auto* box = new QCheckBox(Text(caption), page);
  box->setObjectName(name);
  // A hint number of 0 means no tool tip, as for the two boxes of the last page.
  if (hint) box->setToolTip(Text(hint));
  layout->addWidget(box);
  return box;
}

// One page with its group of controls.
QVBoxLayout* Page(QTabWidget* tabs, int title, int group) {
  auto* page = new QWidget(tabs);
  auto* outer = new QVBoxLayout(page);
  auto* box = new QGroupBox(Text(group), page);
  auto* inner = new QVBoxLayout(box);
  outer->addWidget(box);
  // The stretch takes the spare height, so the group stays at the top of its page.
  outer->addStretch();
  tabs->addTab(page, Text(title));
  // The caller gets the layout inside the group box; its parentWidget() is that box, which the
  // constructor uses as parent for the page's controls.
  return inner;
}

}  // namespace

TOstra_OptionsForm::TOstra_OptionsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("Ostra_OptionsForm");
  setWindowTitle(Text(2030));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  layout->addWidget(PageControl1);

  QVBoxLayout* project = Page(PageControl1, 2031, 2032);
  QWidget* p1 = project->parentWidget();
  CB3 = Box(p1, project, "CB3", 2033, 2050);
  CB4 = Box(p1, project, "CB4", 2034, 2051);
  CB5 = Box(p1, project, "CB5", 2035, 2052);
  CB7 = Box(p1, project, "CB7", 2036, 2053);

  QVBoxLayout* sources = Page(PageControl1, 2039, 2040);
  QWidget* p2 = sources->parentWidget();
  CB8 = Box(p2, sources, "CB8", 2041, 2054);
  Cb9 = Box(p2, sources, "Cb9", 2042, 2055);
  CB10 = Box(p2, sources, "CB10", 2043, 2056);
  auto* form = new QFormLayout;
  Com1 = new QComboBox(p2);
  Com1->setObjectName("Com1");
  // The order matters: the item index is itself the stored SQL_Case_Type, 0 to 2, so moving an
  // item changes the meaning of saved settings.
  Com1->addItems({Text(1442), Text(1443), Text(1444)});
  Com1->setCurrentIndex(0);
  Com1->setToolTip(Text(2057));
  form->addRow(Text(2045), Com1);
  Ed1 = new QLineEdit("0", p2);
  Ed1->setObjectName("Ed1");
  Ed1->setToolTip(Text(2058));
  form->addRow(Text(2046), Ed1);
  // Added between the boxes on purpose, since the layout shows its entries in the order of adding:
  // the labelled rows come after CB10 and before CB15.
  sources->addLayout(form);
  CB15 = Box(p2, sources, "CB15", 2060, 2061);

  QVBoxLayout* designer = Page(PageControl1, 2047, 2032);
  QWidget* p3 = designer->parentWidget();
  CB11 = Box(p3, designer, "CB11", 2048, 0);
  CB12 = Box(p3, designer, "CB12", 2049, 0);
  designer->addWidget(new QLabel(Text(2059), p3));

  layout->addWidget(new QLabel(Text(2044), this));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(Text(2037), QDialogButtonBox::AcceptRole);
  buttons->addButton(Text(2038), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TOstra_OptionsForm::FillOptions(const TOstraVessaDesignerGlobals& s) {
  CB3->setChecked(s.MainFormParams);
  CB4->setChecked(s.CanEditAfterNew);
  CB5->setChecked(s.LinkDataBase);
  CB7->setChecked(s.LoadProjectFile);
  CB8->setChecked(s.SQL_DesignFormParams);
  Cb9->setChecked(s.SQL_Use_AS);
  // A stored value outside the list shows the first item: 3 with three items becomes 0, and OK
  // then stores that 0.
  Com1->setCurrentIndex(s.SQL_Case_Type >= 0 && s.SQL_Case_Type < Com1->count() ? s.SQL_Case_Type : 0);
  CB10->setChecked(s.SQL_CanUseBCD);
  CB15->setChecked(s.SQL_NoneDataBaseName);
  Ed1->setText(QString::number(s.SQL_Data_MaxLine));
  CB11->setChecked(s.SQL_ParentForm);
  CB12->setChecked(s.Designer_ParentForm);
}

// Writes only the fields that have a control here; window positions and column widths in the same
// object keep their values.
void TOstra_OptionsForm::StoreOptions(TOstraVessaDesignerGlobals& s) const {
  s.MainFormParams = CB3->isChecked();
  s.CanEditAfterNew = CB4->isChecked();
  s.LinkDataBase = CB5->isChecked();
  s.LoadProjectFile = CB7->isChecked();
  s.SQL_DesignFormParams = CB8->isChecked();
  s.SQL_Use_AS = Cb9->isChecked();
  // A combo box without a selection reports -1, which is stored as 0.
  s.SQL_Case_Type = Com1->currentIndex() < 0 ? 0 : Com1->currentIndex();
  s.SQL_CanUseBCD = CB10->isChecked();
  s.SQL_NoneDataBaseName = CB15->isChecked();
  bool number = false;
  // Blanks around the number are ignored, so " 250 " gives 250; text that is no number or exceeds
  // the int range clears the flag and 0 is stored. A minus sign is accepted, so -5 is stored as it
  // is.
  const int rows = Ed1->text().trimmed().toInt(&number);
  s.SQL_Data_MaxLine = number ? rows : 0;
  s.SQL_ParentForm = CB11->isChecked();
  s.Designer_ParentForm = CB12->isChecked();
}

bool RunOptionsDialog(QWidget* parent, TOstraVessaDesignerGlobals& settings) {
  TOstra_OptionsForm form(parent);
  form.FillOptions(settings);
  // Leaving by the reject button or closing the window returns before StoreOptions, so the
  // caller's settings stay as they were.
  if (form.exec() != QDialog::Accepted) return false;
  form.StoreOptions(settings);
  return true;
}

}  // namespace vr
