// TvrPDFExprSet: the PDF export's options dialog, laid out at the fixed
// positions of its design (client area 346 x 317).
#include "output/forms/TvrPDFExprSet.h"

#include <pwd.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/TOstraLocalize.h"
#include "output/TOstraFrPDFExport.h"
#include "output/forms/ExportDialogParts.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// Edits the settings of a PDF export in a window of fixed pixel positions. The constructor places
// the widgets and then calls FormCreate, which loads their texts from the locale and sizes the
// labels. FillFrom and TakeInto copy between filter and widgets and must pair the same fields,
// which the widget names don't always suggest: edSubject holds Creator, edAuthor holds Title.
// CheckBox1 switches the whole protection group on and off.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

// Looks up the password entry of the real user id with the reentrant call, which keeps its strings
// in buf; the name is therefore copied out before the function returns. An id without an entry
// gives success with a null result, and an entry too big for buf gives an error; both leave the
// name empty. The cut to 256 is made on the QString, before conversion, so it counts UTF-16 units
// and not bytes.
AnsiString SignedInUserName() {
  std::string name;
  char buf[4096];
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) name = found->pw_name;
  return FromQString(QString::fromStdString(name).left(256));
}

TvrPDFExprSet::TvrPDFExprSet(QWidget* parent) : QDialog(parent) {
  setObjectName("vrPDFExprSet");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(346, 317);
  // Set before the children are made, which inherit it. The size is in pixels, not points, so the
  // text keeps its proportion to the pixel positions below.
  QFont font(QString::fromStdString(SubstituteFontFamily(Utf8ToCp936("宋体"))));
  font.setPixelSize(12);
  setFont(font);

  OK = Placed(new QPushButton(this), "OK", 172, 287, 75, 25);
  Cancel = Placed(new QPushButton(this), "Cancel", 256, 287, 75, 25);
  OK->setDefault(true);
  gbExportOptions = Placed(new QGroupBox(this), "gbExportOptions", 8, 4, 329, 277);
  chkExportFrames = Placed(new QCheckBox(gbExportOptions), "chkExportFrames", 12, 12, 105, 17);
  chkExportImages = Placed(new QCheckBox(gbExportOptions), "chkExportImages", 12, 29, 125, 17);
  // The protection box sits on the frame of the group it enables.
  CheckBox1 = Placed(new QCheckBox(gbExportOptions), "CheckBox1", 12, 50, 133, 17);
  gbExportImages = Placed(new QGroupBox(gbExportOptions), "gbExportImages", 8, 55, 313, 116);
  // The group box was created later and would lie above the check box where they overlap (the box
  // covers y 50 to 67, the group starts at 55), so the check box is brought to the front.
  CheckBox1->raise();
  // Labels are placed with no size of their own; adjustSize in FormCreate fits them to their
  // texts.
  lblExportImageFormat = Placed(new QLabel(gbExportImages), "lblExportImageFormat", 8, 16, 0, 0);
  Edit1 = Placed(new QLineEdit(gbExportImages), "Edit1", 133, 13, 172, 20);
  lblJPEGQuality = Placed(new QLabel(gbExportImages), "lblJPEGQuality", 8, 41, 0, 0);
  Edituserp = Placed(new QLineEdit(gbExportImages), "Edituserp", 133, 37, 172, 21);
  Label1 = Placed(new QLabel(gbExportImages), "Label1", 8, 67, 0, 0);
  ComboBox1 = Placed(new QComboBox(gbExportImages), "ComboBox1", 133, 63, 172, 20);
  CheckBox2 = Placed(new QCheckBox(gbExportImages), "CheckBox2", 8, 90, 75, 17);
  CheckBox3 = Placed(new QCheckBox(gbExportImages), "CheckBox3", 98, 90, 72, 17);
  CheckBox4 = Placed(new QCheckBox(gbExportImages), "CheckBox4", 188, 90, 118, 17);
  lblSubject = Placed(new QLabel(gbExportOptions), "lblSubject", 7, 181, 0, 0);
  edSubject = Placed(new QLineEdit(gbExportOptions), "edSubject", 46, 177, 107, 20);
  lblAuthor = Placed(new QLabel(gbExportOptions), "lblAuthor", 184, 179, 0, 0);
  // A child of the dialog, unlike its neighbours, so its position counts from the window's corner.
  // Within gbExportOptions, which starts at 8, 4, the same spot would be 214, 175.
  Edit2 = Placed(new QLineEdit(this), "Edit2", 222, 179, 107, 20);
  Label2 = Placed(new QLabel(gbExportOptions), "Label2", 9, 206, 0, 0);
  edAuthor = Placed(new QLineEdit(gbExportOptions), "edAuthor", 46, 202, 275, 20);
  Label3 = Placed(new QLabel(gbExportOptions), "Label3", 9, 230, 0, 0);
  Edit3 = Placed(new QLineEdit(gbExportOptions), "Edit3", 46, 226, 275, 20);
  lblKeyword = Placed(new QLabel(gbExportOptions), "lblKeyword", 8, 255, 0, 0);
  edKeyWord = Placed(new QLineEdit(gbExportOptions), "edKeyWord", 46, 251, 275, 20);
  // Passwords show as dots and are never offered to the clipboard.
  for (QLineEdit* e : {Edit1, Edituserp}) {
    e->setEchoMode(QLineEdit::Password);
    e->setContextMenuPolicy(Qt::NoContextMenu);
  }

  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  // Comes last because it writes to nearly all the widgets made above.
  FormCreate();
}

void TvrPDFExprSet::FormCreate() {
  setWindowTitle(Text(4221));
  OK->setText(Text(4222));
  Cancel->setText(Text(4223));
  chkExportFrames->setText(Text(4228));
  chkExportImages->setText(Text(4229));
  CheckBox1->setText(Text(4231));
  lblExportImageFormat->setText(Text(4232));
  lblJPEGQuality->setText(Text(4233));
  Label1->setText(Text(4234));
  CheckBox2->setText(Text(4235));
  CheckBox3->setText(Text(4236));
  CheckBox4->setText(Text(4237));
  lblSubject->setText(Text(4227));
  lblAuthor->setText(Text(4224));
  Label2->setText(Text(4238));
  Label3->setText(Text(4239));
  lblKeyword->setText(Text(4225));
  for (QLabel* l : {lblExportImageFormat, lblJPEGQuality, Label1, lblSubject, lblAuthor, Label2, Label3, lblKeyword})
    l->adjustSize();
  // Emptied first, so that a second call doesn't double the entries. Their order matters: the
  // index is stored as SecurityLevel, 0 to 2.
  ComboBox1->clear();
  ComboBox1->addItems({Text(4240), Text(4241), Text(4242)});
  ComboBox1->setCurrentIndex(0);
  CheckBox1Click();
}

// Disabling the group disables the fields inside it but keeps their contents, and TakeInto reads
// them either way.
void TvrPDFExprSet::CheckBox1Click() { gbExportImages->setEnabled(CheckBox1->isChecked()); }

void TvrPDFExprSet::FillFrom(const TOstraFrPDFExport& f) {
  chkExportFrames->setChecked(f.ExportFrames);
  chkExportImages->setChecked(f.ExportImages);
  CheckBox1->setChecked(f.UseSecurity);
  CheckBox1Click();  // also when the box does not change
  CheckBox2->setChecked(f.AllowPrint);
  CheckBox3->setChecked(f.AllowModify);
  CheckBox4->setChecked(f.AllowCopy);
  Edit1->setText(ToQString(f.OwnerPassword));
  Edituserp->setText(ToQString(f.UserPassword));
  edSubject->setText(ToQString(f.Creator));
  // The substituted name is ordinary text in the field, so TakeInto stores it as the filter's
  // Author unless the user changes it.
  Edit2->setText(ToQString(f.Author.empty() ? SignedInUserName() : f.Author));
  edAuthor->setText(ToQString(f.Title));
  Edit3->setText(ToQString(f.Subject));
  edKeyWord->setText(ToQString(f.Keywords));
  // With three entries, levels 0 to 2 are selected as they are; -1 or 3 falls back to entry 0,
  // which TakeInto then stores.
  ComboBox1->setCurrentIndex(f.SecurityLevel >= 0 && f.SecurityLevel < ComboBox1->count() ? f.SecurityLevel : 0);
}

void TvrPDFExprSet::TakeInto(TOstraFrPDFExport& f) const {
  f.ExportFrames = chkExportFrames->isChecked();
  f.ExportImages = chkExportImages->isChecked();
  f.UseSecurity = CheckBox1->isChecked();
  f.AllowPrint = CheckBox2->isChecked();
  f.AllowModify = CheckBox3->isChecked();
  f.AllowCopy = CheckBox4->isChecked();
  f.OwnerPassword = FromQString(Edit1->text());
  f.UserPassword = FromQString(Edituserp->text());
  f.Creator = FromQString(edSubject->text());
  f.Author = FromQString(Edit2->text());
  f.Title = FromQString(edAuthor->text());
  f.Subject = FromQString(Edit3->text());
  f.Keywords = FromQString(edKeyWord->text());
  f.SecurityLevel = ComboBox1->currentIndex();
}

int ShowPDFExportDialog(TOstraFrPDFExport& filter) { return RunOptionDialog<TvrPDFExprSet>(filter); }

}  // namespace vr
