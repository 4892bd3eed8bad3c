// The connection editor.
#include "designer-app/TConnEditForm.h"

#include <cstring>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "designer-app/TConnStringBuilder.h"
#include "designer-app/TFSelectCataLog.h"
#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "engine/TOstraLocalize.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

// Lets the user edit one connection record in a modal dialog. EditConnection builds the form,
// gives it the duplicate check and the main window, fills it through ShowInfo and, once the dialog
// is accepted, copies the fields back through ReadInfo. The connection is either a data-link file
// or a plain string, and the checked radio button decides which of the two ChosenConnectionString
// returns. The fill methods raise showing_ while they work, so that the change handlers, which
// empty the catalogue field after an edit, leave a freshly loaded record alone.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
constexpr int kGroupText = 1473, kFileRadioText = 1474, kBrowseText = 1475, kStringRadioText = 1476,
              kSetText = 1477, kLinkText = 1478, kCatalogNoteText = 1479, kNameText = 1482, kDisplayText = 1483,
              kServerGroupText = 4390, kUrlText = 4393, kOkText = 1471, kCancelText = 1472,
              kPickFileTitleText = 56472, kDataLinkFilesText = 56473;
// Starts with a slash because it is appended straight to the config folder, and ends without one
// because ShownFile compares the result with a path whose trailing delimiter has been removed.
constexpr const char* kDataLinkFolderName = "/VessaReports/DataLinks";

// The second test looks at the normalized form, so a separator that becomes '/' only there counts
// as well. A bare "sales.udl" fails both tests.
bool HasPath(const AnsiString& file) {
  return file.find('/') != AnsiString::npos || NormalizeSlashes(file).find('/') != AnsiString::npos;
}

// The file as the drop-down shows it: bare when it lies in the data-link
// folder, else with its path.
AnsiString ShownFile(const AnsiString& file) {
  // The normalized form serves the comparison and the bare name; a file from elsewhere is returned
  // exactly as it was passed in. With the folder in front, ".../DataLinks/sales.udl" gives
  // "sales.udl", while "/tmp/sales.udl" stays whole.
  const AnsiString normal = NormalizeSlashes(file);
  if (HasPath(file) && ExcludeTrailingPathDelimiter(ExtractFilePath(normal)) == DataLinkFolder())
    return ExtractFileName(normal);
  return file;
}

}  // namespace

AnsiString DataLinkFolder() { return FromDiskPath(UserConfigFolder()) + kDataLinkFolderName; }

std::vector<AnsiString> DataLinkFiles() {
  std::vector<AnsiString> files;
  // SameText ignores case, so "Sales.UDL" is listed too.
  for (const AnsiString& name : ListFolder(DataLinkFolder()))
    if (SameText(ExtractFileExt(name), ".udl")) files.push_back(name);
  return files;  // ListFolder gives them sorted
}

// The widgets are filled and the pickers set before the signals are connected, so no handler runs
// during construction. The pickers are ordinary members, which a caller may replace once the form
// exists. Qt's parent links own the widgets, so nothing here is deleted by hand.
TConnEditForm::TConnEditForm(bool serverMode, QWidget* parent) : TVessaBaseForm(parent), ServerMode(serverMode) {
  setObjectName("ConnEditForm");
  setWindowTitle(Text(kNewConnectionCaptionText));
  auto* main = new QVBoxLayout(this);

  GroupBox1 = new QGroupBox(Text(kGroupText), this);
  auto* link = new QGridLayout(GroupBox1);
  FileRadio = new QRadioButton(Text(kFileRadioText), GroupBox1);
  FileRadio->setObjectName("FileRadio");
  FileCombo = new QComboBox(GroupBox1);
  FileCombo->setObjectName("FileCombo");
  FileCombo->setEditable(true);
  // Pressing Enter on a typed path would otherwise add it to the list, which is meant to mirror
  // the data-link folder.
  FileCombo->setInsertPolicy(QComboBox::NoInsert);
  BrowseButton = new QPushButton(Text(kBrowseText), GroupBox1);
  StringRadio = new QRadioButton(Text(kStringRadioText), GroupBox1);
  StringRadio->setObjectName("StringRadio");
  StringEdit = new QLineEdit(GroupBox1);
  StringEdit->setObjectName("StringEdit");
  BuildButton = new QPushButton(Text(kSetText), GroupBox1);
  CatalogEdit = new QLineEdit(GroupBox1);
  CatalogEdit->setObjectName("CatalogEdit");
  CatalogEdit->setReadOnly(true);
  CatalogButton = new QPushButton(Text(kSetText), GroupBox1);
  link->addWidget(FileRadio, 0, 0, 1, 2);
  link->addWidget(FileCombo, 1, 0);
  link->addWidget(BrowseButton, 1, 1);
  link->addWidget(StringRadio, 2, 0, 1, 2);
  link->addWidget(StringEdit, 3, 0);
  link->addWidget(BuildButton, 3, 1);
  link->addWidget(new QLabel(Text(kCatalogNoteText), GroupBox1), 4, 0, 1, 2);
  link->addWidget(CatalogEdit, 5, 0);
  link->addWidget(CatalogButton, 5, 1);
  link->setColumnMinimumWidth(0, 320);
  main->addWidget(GroupBox1);

  ServerGroup = new QGroupBox(Text(kServerGroupText), this);
  auto* server = new QHBoxLayout(ServerGroup);
  ServerEdit = new QLineEdit(ServerGroup);
  ServerEdit->setObjectName("ServerEdit");
  server->addWidget(new QLabel(Text(kUrlText), ServerGroup));
  server->addWidget(ServerEdit, 1);
  main->addWidget(ServerGroup);

  auto* names = new QGridLayout;
  NameLabel = new QLabel(Text(kNameText), this);
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  DisplayEdit = new QLineEdit(this);
  DisplayEdit->setObjectName("DisplayEdit");
  names->addWidget(NameLabel, 0, 0);
  names->addWidget(NameEdit, 0, 1);
  names->addWidget(new QLabel(Text(kDisplayText), this), 1, 0);
  names->addWidget(DisplayEdit, 1, 1);
  main->addLayout(names);

  LinkCheck = new QCheckBox(Text(kLinkText), this);
  LinkCheck->setEnabled(false);
  // Without the designer's globals there is no setting to read, and the box shows ticked.
  LinkCheck->setChecked(VessaGlobals() ? VessaGlobals()->Settings().LinkDataBase : true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LinkCheck);
  const TOkCancelButtons okCancel =
      AddOkCancelButtons(*buttons, *this, Text(kOkText), Text(kCancelText), "OkButton", "CancelButton");
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  main->addLayout(buttons);

  ServerGroup->setVisible(ServerMode);
  for (const AnsiString& file : DataLinkFiles()) FileCombo->addItem(ToQString(file));
  // QComboBox makes the first item added to an empty list current, so the selection has to be
  // taken back after the loop.
  FileCombo->setCurrentIndex(-1);  // no file until one is shown or chosen
  StringRadio->setChecked(true);
  RadioClick();

  // Picks where the file dialog opens: a bare name is looked up in the data-link folder, an empty
  // one opens the folder itself, and a name with a path is used as it is. Cancelling leaves the
  // caller's file unchanged.
  ChooseDataLinkFile = [this](AnsiString& file) {
    AnsiString start = file;
    if (!start.empty() && !HasPath(start)) start = DataLinkFolder() + "/" + start;
    if (start.empty()) start = DataLinkFolder();
    const QString picked = QFileDialog::getOpenFileName(this, Text(kPickFileTitleText), ToQString(start),
                                                        Text(kDataLinkFilesText) + " (*.udl)");
    if (picked.isEmpty()) return false;
    file = FromQString(picked);
    return true;
  };
  BuildConnectionString = [this](AnsiString& text) { return TConnStringBuilder::Execute(text, this); };
  ChooseCatalogs = [this](const AnsiString& text, AnsiString& names) { return SelectCatalogs(text, names, this); };

  // The clicked signal comes from the user and not from setChecked, which is why code that
  // switches the radio buttons calls RadioClick itself.
  connect(FileRadio, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(StringRadio, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(BuildButton, &QPushButton::clicked, this, [this] { BuildClick(); });
  connect(CatalogButton, &QPushButton::clicked, this, [this] { CatalogClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // textChanged also fires for setText, so a string from the builder empties the catalogues just
  // as typing does; showing_ exempts the fill methods.
  connect(StringEdit, &QLineEdit::textChanged, this, [this] {
    if (!showing_) CatalogEdit->clear();
  });
  // Another data-link file is another database too.
  connect(FileCombo, &QComboBox::currentTextChanged, this, [this] {
    if (!showing_) CatalogEdit->clear();
  });
}

// ---- the record ----

void TConnEditForm::ShowInfo(const TDataBaseXmlInfo& info) {
  // Stays raised until the catalogue text is in place, as the string and file set below would
  // otherwise count as edits.
  showing_ = true;
  // A record with a name is an existing connection. OkClick relies on the flag later to decide on
  // the duplicate check.
  Editing = !info.DataBaseName.empty();
  // In server mode the caller names an existing connection; a new one needs
  // its name typed, so its field stays.
  const bool nameShown = !ServerMode || !Editing;
  // Hidden in one case of four: server mode with an existing connection.
  NameLabel->setVisible(nameShown);
  NameEdit->setVisible(nameShown);
  DisplayEdit->setReadOnly(ServerMode && Editing);
  // A record without a name leaves the name, display and server fields as they are; its string and
  // catalogues are still shown below.
  if (Editing) {
    setWindowTitle(Text(kModifyConnectionCaptionText));
    NameEdit->setText(ToQString(info.DataBaseName));
    NameEdit->setReadOnly(true);
    DisplayEdit->setText(ToQString(info.DisplayName));
    if (ServerMode) ServerEdit->setText(ToQString(info.DataBaseServer.ServerURL));
  }
  ShowConnectionString(info.ConnectionStr);
  CatalogEdit->setText(ToQString(info.CataLogNames));
  showing_ = false;
  // Hiding the name row or the server group changes the height needed, so the size is worked out
  // again.
  adjustSize();
}

// The hidden name field of server mode still holds the text ShowInfo put there, so an existing
// connection keeps its name. The server address is written in server mode alone.
void TConnEditForm::ReadInfo(TDataBaseXmlInfo& info) const {
  info.ConnectionStr = ChosenConnectionString();
  info.CataLogNames = FromQString(CatalogEdit->text());
  info.DataBaseName = FromQString(NameEdit->text());
  info.DisplayName = FromQString(DisplayEdit->text());
  if (ServerMode) info.DataBaseServer.ServerURL = FromQString(ServerEdit->text());
}

// ---- the connection string ----

void TConnEditForm::ShowConnectionString(const AnsiString& text) {
  // ShowInfo calls this with the flag already raised, so the old value is restored rather than set
  // to false; otherwise the flag would drop before the catalogue text is set.
  const bool wasShowing = showing_;
  showing_ = true;
  // The prefix is matched without regard to case. Text shorter than the prefix, the empty string
  // included, does not match and is shown as a plain string.
  if (SameText(text.substr(0, std::strlen(kFileNamePrefix)), kFileNamePrefix)) {
    const AnsiString file = text.substr(std::strlen(kFileNamePrefix), kMaxDataLinkPath);
    FileRadio->setChecked(true);
    FileCombo->setCurrentText(ToQString(ShownFile(file)));
    StringEdit->clear();
  } else {
    StringRadio->setChecked(true);
    StringEdit->setText(ToQString(text));
  }
  // setChecked does not send clicked, so the enabled states are brought into line here.
  RadioClick();
  showing_ = wasShowing;
}

// Reverses ShowConnectionString. A plain string goes back untrimmed; a file is trimmed, and a
// blank one gives an empty string rather than the prefix alone. "sales.udl" becomes "FILE NAME=",
// the data-link folder and "/sales.udl", while a name with a path just gets the prefix.
AnsiString TConnEditForm::ChosenConnectionString() const {
  if (StringRadio->isChecked()) return FromQString(StringEdit->text());
  const AnsiString file = FromQString(FileCombo->currentText().trimmed());
  if (file.empty()) return {};
  if (HasPath(file)) return kFileNamePrefix + file;
  return kFileNamePrefix + DataLinkFolder() + "/" + file;
}

// Needs no path handling of its own, since ChosenConnectionString has already put the folder
// before a bare file name.
AnsiString TConnEditForm::CatalogConnectionString() const { return ChosenConnectionString(); }

// Enables the controls of the chosen kind and moves the focus to its field. The catalogue controls
// serve both kinds and are left alone. The cast gives the two branches of the conditional one
// common pointer type.
void TConnEditForm::RadioClick() {
  const bool file = FileRadio->isChecked();
  FileCombo->setEnabled(file);
  BrowseButton->setEnabled(file);
  StringEdit->setEnabled(!file);
  BuildButton->setEnabled(!file);
  (file ? static_cast<QWidget*>(FileCombo) : StringEdit)->setFocus();
}

// A newly picked file changes the combo text, and through the change handler that empties the
// catalogues. A cancelled picker changes nothing.
void TConnEditForm::BrowseClick() {
  AnsiString file = FromQString(FileCombo->currentText().trimmed());
  if (ChooseDataLinkFile && ChooseDataLinkFile(file)) FileCombo->setCurrentText(ToQString(ShownFile(file)));
}

// QLineEdit reports a change only when the text differs, so accepting the builder with the same
// string keeps the catalogues.
void TConnEditForm::BuildClick() {
  AnsiString text = FromQString(StringEdit->text());
  if (BuildConnectionString && BuildConnectionString(text)) StringEdit->setText(ToQString(text));
}

// The present names go in so that the dialog can tick them again; the field is rewritten only when
// the picker answers true.
void TConnEditForm::CatalogClick() {
  AnsiString names = FromQString(CatalogEdit->text());
  try {
    if (ChooseCatalogs && ChooseCatalogs(CatalogConnectionString(), names)) CatalogEdit->setText(ToQString(names));
  } catch (const Exception& e) {
    // The connection could not be opened: say why, and keep the editor.
    UiService().ShowError(LoadLocaleStr(kSelectCatalogCaptionText), e.Message());
  }
}

void TConnEditForm::OkClick() {
  // False just for an existing connection in server mode, whose name field is hidden. The two mode
  // tests keep the rule right even while the form is not on screen, when isVisible is false for
  // its fields.
  const bool nameNeeded = NameEdit->isVisible() || !ServerMode || !Editing;
  if ((nameNeeded && NameEdit->text().isEmpty()) || DisplayEdit->text().isEmpty() ||
      (ServerMode && ServerEdit->text().isEmpty())) {
    UiService().MessageBox(LoadLocaleStr(kFillEveryFieldText), FromQString(windowTitle()), MB_OK | MB_ICONWARNING);
    return;
  }
  // An existing connection is not checked, since its own name would be found in the list. Names
  // cannot clash through editing, as ShowInfo makes the field read-only.
  if (!Editing && ConnectionExists && ConnectionExists(FromQString(NameEdit->text()))) {
    const AnsiString message = LoadLocaleStr(kConnectionWordText) + LoadLocaleStr(kAlreadyExistsText);
    const AnsiString caption = LoadLocaleStr(kConnectionExistsCaptionText);
    if (MainWindow)
      MainWindow->ShowReportError(caption, message, {}, true);
    else
      UiService().ShowError(caption, message);
    return;
  }
  accept();
}

// Puts the cursor in the first empty field of name and display name, else in the connection field
// in use. It runs at show time because a field's visibility is not known earlier, and it overrides
// the focus RadioClick set.
void TConnEditForm::showEvent(QShowEvent* event) {
  TVessaBaseForm::showEvent(event);
  if (NameEdit->isVisible() && NameEdit->text().isEmpty())
    NameEdit->setFocus();
  else if (DisplayEdit->text().isEmpty())
    DisplayEdit->setFocus();
  else
    (FileRadio->isChecked() ? static_cast<QWidget*>(FileCombo) : StringEdit)->setFocus();
}

// Until OK is pressed info is only read, so a cancelled dialog leaves the record as it was.
// mainWindow doubles as the dialog's parent.
bool EditConnection(TDataBaseXmlInfo& info, bool serverMode,
                    const std::function<bool(const AnsiString& name)>& connectionExists,
                    TReportsFormBase* mainWindow) {
  TConnEditForm editor(serverMode, mainWindow);
  editor.ConnectionExists = connectionExists;
  editor.MainWindow = mainWindow;
  editor.ShowInfo(info);
  if (editor.exec() != QDialog::Accepted) return false;
  editor.ReadInfo(info);
  return true;
}

}  // namespace vr
