// The connection-string builder.
#include "designer-app/TConnStringBuilder.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "designer/dialogs/ConnectionTest.h"
#include "designer/dialogs/DataEditorTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/OdbcDirectory.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Splits a connection string into fields and puts it together again. Execute makes the whole trip:
// SetConnectionString parses the text, the dialog runs, and ConnectionString assembles the result.
// The kKeyFields table serves both directions, and others_ carries the keys it does not know from
// parsing to assembly. While filling_ is raised, changes to the fields do not refresh the string
// shown, so half-filled states stay out of it.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
// Its labels are the data-link chooser's builder's (DataEditorTexts.h).
constexpr int kOkText = 1471, kCancelText = 1472;

// The fields' keys; the first of each row is the one written.
struct TKeyField {
  std::vector<const char*> Keys;
  // A pointer to member, so that one static table serves any builder; it is applied with this->*.
  QLineEdit* TConnStringBuilder::*Field;
};
// Row order is also the order in the built string. Reading accepts every spelling but writing
// normalizes it: "Initial Catalog=Sales" comes back as "Database=Sales".
const TKeyField kKeyFields[] = {
    {{"Server", "Servername", "Data Source"}, &TConnStringBuilder::ServerE},
    {{"Port"}, &TConnStringBuilder::PortE},
    {{"Database", "Initial Catalog"}, &TConnStringBuilder::DatabaseE},
    {{"UID", "User ID", "User", "Username"}, &TConnStringBuilder::UserE},
    {{"PWD", "Password"}, &TConnStringBuilder::PasswordE},
};

bool IsKey(const AnsiString& key, const std::vector<const char*>& keys) {
  for (const char* k : keys)
    if (SameText(key, k)) return true;
  return false;
}

}  // namespace

TConnStringBuilder::TConnStringBuilder(QWidget* parent) : TVessaBaseForm(parent) {
  setObjectName("ConnStringBuilder");
  setWindowTitle(Text(kTextConnectionStringCaption));
  KindCB = new QComboBox(this);
  KindCB->setObjectName("KindCB");
  // The order of the kinds in the text matters, since the code tells them apart by index, with 1
  // for the data source.
  KindCB->addItems(Text(kBuilderKindsText).split(','));
  DriverCB = new QComboBox(this);
  DriverCB->setObjectName("DriverCB");
  DriverCB->setEditable(true);
  ServerE = new QLineEdit(this);
  PortE = new QLineEdit(this);
  DatabaseE = new QLineEdit(this);
  UserE = new QLineEdit(this);
  PasswordE = new QLineEdit(this);
  PasswordE->setEchoMode(QLineEdit::Password);
  StringE = new QLineEdit(this);
  StringE->setReadOnly(true);
  TestB = new QPushButton(Text(kTextTestConnection), this);
  OkB = new QPushButton(Text(kOkText), this);
  OkB->setDefault(true);
  CancelB = new QPushButton(Text(kCancelText), this);
  auto* rows = new QFormLayout;
  rows->addRow(Text(kTextConnectionKind), KindCB);
  rows->addRow(Text(kTextDriver), DriverCB);
  rows->addRow(Text(kTextServer), ServerE);
  rows->addRow(Text(kBuilderPortText), PortE);
  rows->addRow(Text(kTextDatabase), DatabaseE);
  rows->addRow(Text(kTextUserName), UserE);
  rows->addRow(Text(kTextPassword), PasswordE);
  rows->addRow(Text(kTextConnectionString), StringE);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TestB);
  buttons->addStretch();
  buttons->addWidget(OkB);
  buttons->addWidget(CancelB);
  auto* main = new QVBoxLayout(this);
  main->addLayout(rows);
  main->addLayout(buttons);
  resize(480, 300);
  FillNames();

  for (QLineEdit* e : {ServerE, PortE, DatabaseE, UserE, PasswordE})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateString(); });
  connect(DriverCB, &QComboBox::currentTextChanged, this, [this] { UpdateString(); });
  // SetConnectionString switches the kind itself and reloads the names on its own, hence the early
  // return while filling.
  connect(KindCB, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    FillNames();
    UpdateString();
  });
  connect(TestB, &QPushButton::clicked, this, [this] { TestConnection(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  UpdateString();
}

void TConnStringBuilder::FillNames() {
  // Restored at the end instead of cleared, because SetConnectionString calls this in the middle
  // of its own fill.
  const bool wasFilling = filling_;
  filling_ = true;
  // Clearing an editable combo box also wipes its text, so it is saved first.
  const QString typed = DriverCB->currentText();
  DriverCB->clear();
  const std::vector<AnsiString> names = KindCB->currentIndex() == 1 ? OdbcDataSourceNames() : OdbcDriverNames();
  for (const AnsiString& n : names) DriverCB->addItem(ToQString(n));
  // The old name survives only if the new list has it. Otherwise the box keeps the first entry,
  // which Qt selects on its own; a driver's name thus does not linger as a data source.
  if (!typed.isEmpty() && DriverCB->findText(typed) >= 0) DriverCB->setCurrentText(typed);
  filling_ = wasFilling;
}

void TConnStringBuilder::SetConnectionString(const AnsiString& text) {
  filling_ = true;
  others_.clear();
  for (QLineEdit* e : {ServerE, PortE, DatabaseE, UserE, PasswordE}) e->clear();
  const std::vector<TConnectionItem> items = ParseConnectionString(text);
  const AnsiString dsn = ConnectionValue(items, "DSN");
  // A DSN counts only when no Driver is given: "DSN=Sales;UID=ann" selects the data source, while
  // a string with both selects the driver.
  KindCB->setCurrentIndex(!dsn.empty() && ConnectionValue(items, "Driver").empty() ? 1 : 0);
  FillNames();
  // Has to follow FillNames, which resets the box. A name missing from the list still shows, as
  // the box is editable.
  DriverCB->setCurrentText(ToQString(KindCB->currentIndex() == 1 ? dsn : ConnectionValue(items, "Driver")));
  for (const TConnectionItem& item : items) {
    // Both keys are already covered by the kind and name boxes.
    if (SameText(item.Key, "Driver") || SameText(item.Key, "DSN")) continue;
    bool placed = false;
    // When two spellings of one key occur, the later wins: "UID=a;User ID=b" leaves "b" in the
    // user field.
    for (const TKeyField& f : kKeyFields)
      if (IsKey(item.Key, f.Keys)) {
        (this->*f.Field)->setText(ToQString(item.Value));
        placed = true;
      }
    if (!placed && !item.Key.empty()) others_.push_back(item);
  }
  // Must be lowered before UpdateString, which returns at once while it is raised.
  filling_ = false;
  UpdateString();
}

// Writes the driver or data source first, then the filled fields in table order, then the kept
// keys. Empty fields are left out, so a blank port adds no "Port" item.
AnsiString TConnStringBuilder::ConnectionString() const {
  std::vector<TConnectionItem> items;
  const AnsiString name = FromQString(DriverCB->currentText().trimmed());
  if (!name.empty()) items.push_back({KindCB->currentIndex() == 1 ? "DSN" : "Driver", name});
  for (const TKeyField& f : kKeyFields) {
    const QLineEdit* e = this->*f.Field;
    // Blanks may be part of a password, so it alone is not trimmed.
    const AnsiString value = FromQString(e == PasswordE ? e->text() : e->text().trimmed());
    if (!value.empty()) items.push_back({f.Keys.front(), value});
  }
  for (const TConnectionItem& item : others_) items.push_back(item);
  return BuildConnectionString(items);
}

// Masking affects the display alone; testing and Execute call ConnectionString and get the real
// password.
void TConnStringBuilder::UpdateString() {
  if (filling_) return;
  StringE->setText(ToQString(MaskConnectionString(ConnectionString())));
}

bool TConnStringBuilder::TestConnection() { return TestConnectionString(ConnectionString()); }

// The caller's text is replaced only on OK.
bool TConnStringBuilder::Execute(AnsiString& text, QWidget* parent) {
  TConnStringBuilder builder(parent);
  builder.SetConnectionString(text);
  if (builder.exec() != QDialog::Accepted) return false;
  text = builder.ConnectionString();
  return true;
}

}  // namespace vr
