// The data-link file chooser and the connection-string builder.
#include "designer/dialogs/TvrDataLinkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/dialogs/ConnectionTest.h"
#include "designer/dialogs/DataEditorTexts.h"
#include "designer/host/DesignerTexts.h"
#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

// ---- the builder --------------------------------------------------------------

TvrConnectionStringForm::TvrConnectionStringForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrConnectionStringForm");
  setWindowTitle(Text(kTextConnectionStringCaption));
  KindCB = new QComboBox(this);
  // The position of each name in the comma-separated text is its meaning: ConnectionString and
  // UpdateString test the index, so a translation must keep the order driver, data source, SQL
  // Server.
  KindCB->addItems(Text(kTextConnectionKinds).split(','));
  DriverE = new QLineEdit(this);
  ServerE = new QLineEdit(this);
  DatabaseE = new QLineEdit(this);
  UserE = new QLineEdit(this);
  PasswordE = new QLineEdit(this);
  PasswordE->setEchoMode(QLineEdit::Password);
  SavePasswordCB = new QCheckBox(Text(kTextAllowSavingPassword), this);
  StringE = new QLineEdit(this);
  StringE->setReadOnly(true);
  TestB = new QPushButton(Text(kTextTestConnection), this);
  OkB = new QPushButton(Text(kTextOk), this);
  CancelB = new QPushButton(Text(kTextCancel), this);
  auto* rows = new QFormLayout;
  rows->addRow(Text(kTextConnectionKind), KindCB);
  rows->addRow(Text(kTextDriver), DriverE);
  rows->addRow(Text(kTextServer), ServerE);
  rows->addRow(Text(kTextDatabase), DatabaseE);
  rows->addRow(Text(kTextUserName), UserE);
  rows->addRow(Text(kTextPassword), PasswordE);
  rows->addRow({}, SavePasswordCB);
  rows->addRow(Text(kTextConnectionString), StringE);
  auto* main = new QVBoxLayout(this);
  main->addLayout(rows);
  main->addLayout(OkCancelButtonRow(OkB, CancelB, {TestB}));
  resize(460, 300);
  // The default is set before the signals are connected, so it triggers no rebuild; the
  // UpdateString call at the end of the constructor fills StringE once.
  DriverE->setText("SQLite3");
  // SavePasswordCB is left out because the string on display does not depend on it; it is read
  // only when NewClick writes the file.
  for (QLineEdit* e : {DriverE, ServerE, DatabaseE, UserE, PasswordE})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateString(); });
  connect(KindCB, &QComboBox::currentIndexChanged, this, [this] { UpdateString(); });
  connect(TestB, &QPushButton::clicked, this, [this] { TestConnection(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  UpdateString();
}

AnsiString TvrConnectionStringForm::ConnectionString(bool withPassword) const {
  auto field = [](const QLineEdit* e) { return FromQString(e->text().trimmed()); };
  std::vector<TConnectionItem> items;
  auto add = [&](const char* key, const AnsiString& value) {
    // Empty fields leave out their key altogether: with only "SQLite3" as driver and "a.db" as
    // database, the items are Driver and Database, with no empty Server or UID.
    if (!value.empty()) items.push_back({key, value});
  };
  // Unlike the other fields the password is not trimmed, since leading or trailing spaces may
  // belong to it.
  const AnsiString password = FromQString(PasswordE->text());
  switch (KindCB->currentIndex()) {
    case 1:  // an ODBC data source
      // For this kind DriverE holds the data source's name, and ServerE is not read.
      add("DSN", field(DriverE));
      add("Database", field(DatabaseE));
      add("UID", field(UserE));
      if (withPassword) add("PWD", password);
      break;
    case 2:  // SQL Server
      // The provider is fixed, so DriverE plays no part here; UpdateString disables that field for
      // this kind.
      items.push_back({"Provider", "SQLOLEDB.1"});
      add("Data Source", field(ServerE));
      add("Initial Catalog", field(DatabaseE));
      add("User ID", field(UserE));
      if (withPassword) add("Password", password);
      break;
    // The default also covers index -1, a combo box without a choice, so a string is built in
    // every case.
    default:  // an ODBC driver
      add("Driver", field(DriverE));
      add("Server", field(ServerE));
      add("Database", field(DatabaseE));
      add("UID", field(UserE));
      if (withPassword) add("PWD", password);
      break;
  }
  return BuildConnectionString(items);
}

void TvrConnectionStringForm::UpdateString() {
  const bool sqlServer = KindCB->currentIndex() == 2;
  DriverE->setEnabled(!sqlServer);
  // The string is built with the password and then masked, so StringE shows that one is present
  // without showing it. StringE is for display only; testing and saving call ConnectionString
  // again.
  StringE->setText(ToQString(MaskConnectionString(ConnectionString(true))));
}

// The test uses the password even when saving it is not allowed, since that check box concerns
// only the file.
bool TvrConnectionStringForm::TestConnection() { return TestConnectionString(ConnectionString(true)); }

// ---- the chooser --------------------------------------------------------------

TvrDataLinkForm::TvrDataLinkForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrDataLinkForm");
  setWindowTitle(Text(kTextDataLinkCaption));
  auto* label = new QLabel(Text(kTextDataLinkFile), this);
  FileE = new QLineEdit(this);
  label->setBuddy(FileE);
  BrowseB = new QPushButton(Text(kTextBrowse), this);
  NewB = new QPushButton(Text(kTextNewDataLink), this);
  OkB = new QPushButton(Text(kTextOk), this);
  CancelB = new QPushButton(Text(kTextCancel), this);
  auto* file = new QHBoxLayout;
  file->addWidget(FileE, 1);
  file->addWidget(BrowseB);
  auto* main = new QVBoxLayout(this);
  main->addWidget(label);
  main->addLayout(file);
  main->addLayout(OkCancelButtonRow(OkB, CancelB, {NewB}));
  resize(460, 120);
  // The filter is a local of the constructor, so the click handler below captures it by value to
  // have it later.
  const QString filter = Text(kTextDataLinkFilter) + " (*.udl);;" + Text(kTextAllFilesFilter) + " (*)";
  connect(BrowseB, &QPushButton::clicked, this, [this, filter] {
    const QString path = QFileDialog::getOpenFileName(this, Text(kTextDataLinkCaption), FileE->text(), filter);
    // A cancelled file dialog returns an empty string, and the path already typed must survive
    // that.
    if (!path.isEmpty()) FileE->setText(path);
  });
  connect(NewB, &QPushButton::clicked, this, [this] { NewClick(); });
  connect(OkB, &QPushButton::clicked, this, &TvrDataLinkForm::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

AnsiString TvrDataLinkForm::FileName() const { return FromQString(FileE->text().trimmed()); }

bool TvrDataLinkForm::WriteDataLinkFile(const AnsiString& path, const AnsiString& connectionString) {
  try {
    // The text is produced inside the try block too, so an Exception raised while building it ends
    // in the same message as a failed write.
    const std::string bytes = WriteUdlText(connectionString);
    SaveFileAtomically(path, [&](TStream& s) { s.WriteBuffer(bytes.data(), bytes.size()); });
  } catch (const Exception& e) {
    // The reason from the exception is appended to the localized text, and the false result keeps
    // NewClick from taking over the path.
    UiService().ShowError(LoadLocaleStr(kTextErrorCaption), LoadLocaleStr(kTextDataLinkWriteFailed) + e.Message());
    return false;
  }
  return true;
}

void TvrDataLinkForm::NewClick() {
  TvrConnectionStringForm builder(this);
  // Cancelling either the builder or the save dialog ends here or below with nothing written and
  // FileE unchanged.
  if (builder.exec() != QDialog::Accepted) return;
  QString path = QFileDialog::getSaveFileName(this, Text(kTextDataLinkCaption), FileE->text(),
                                              Text(kTextDataLinkFilter) + " (*.udl)");
  if (path.isEmpty()) return;
  // The check ignores case: "sales" becomes "sales.udl", while "sales.UDL" stays as it is.
  if (!path.endsWith(".udl", Qt::CaseInsensitive)) path += ".udl";
  // The password goes into the file only if its box is checked. FileE receives the path after a
  // successful write, and the chooser stays open, so the user still has to confirm it with OK.
  if (WriteDataLinkFile(FromQString(path), builder.ConnectionString(builder.SavePasswordCB->isChecked())))
    FileE->setText(path);
}

void TvrDataLinkForm::accept() {
  // A blank or all-space name keeps the dialog open instead of returning an empty path. Only
  // blankness is tested, not whether the file exists.
  if (FileName().empty()) return;
  QDialog::accept();
}

bool ChooseDataLinkFile(AnsiString& path) {
  TvrDataLinkForm form;
  // On Cancel the caller's path keeps its value.
  if (form.exec() != QDialog::Accepted) return false;
  path = form.FileName();
  return true;
}

}  // namespace vr
