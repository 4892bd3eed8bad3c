// The catalogue selection of a connection.
#include "designer-app/TFSelectCataLog.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "platform/data/OdbcDirectory.h"
#include "platform/data/TADOConnection.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

// Lets the user tick further catalogues of a connection. SelectCatalogs reads the catalogue names
// and the current one, closes the connection, and then runs the dialog, where Fill makes the rows
// and TickedNames joins the ticked ones with ";". DefaultIndex links the two: Fill records the
// current catalogue's row there, and TickedNames makes sure it is part of the result.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
constexpr int kGroupText = 4173, kNoteText = 4174, kOkText = 4171, kCancelText = 4172;

// Empty parts are skipped: "a;;b" gives "a" and "b", and an empty text gives no names.
std::vector<AnsiString> SplitNames(const AnsiString& text) {
  std::vector<AnsiString> out;
  size_t start = 0;
  while (start <= text.size()) {
    // find returns npos after the last separator; the cap turns that into the end of the text, and
    // the next start then lies past it and ends the loop.
    const size_t end = std::min(text.find(';', start), text.size());
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

// True for names such as "C:\data\a" or "/data/a", which Fill leaves out of the list.
bool IsCatalogFilePath(const AnsiString& name) {
  return name.find(":\\") != AnsiString::npos || (!name.empty() && name.front() == '/');
}

TFSelectCataLog::TFSelectCataLog(QWidget* parent) : TVessaBaseForm(parent) {
  setObjectName("FSelectCataLog");
  setWindowTitle(Text(kSelectCatalogCaptionText));
  auto* main = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(Text(kGroupText), this);
  auto* group = new QVBoxLayout(GroupBox1);
  CheckListBox1 = new QListWidget(GroupBox1);
  CheckListBox1->setObjectName("CheckListBox1");
  group->addWidget(CheckListBox1);
  main->addWidget(GroupBox1, 1);
  Label1 = new QLabel(Text(kNoteText), this);
  main->addWidget(Label1);
  auto* buttons = new QHBoxLayout;
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *this, Text(kOkText), Text(kCancelText));
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  main->addLayout(buttons);
  resize(400, 340);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { ListDblClick(item); });
}

void TFSelectCataLog::Fill(const std::vector<AnsiString>& names, const AnsiString& defaultName,
                           const AnsiString& chosen) {
  CheckListBox1->clear();
  DefaultIndex = -1;
  // Chosen names only set ticks. One that is not among the listed names gets no row, and so is
  // absent from the result.
  const std::vector<AnsiString> wanted = SplitNames(chosen);
  for (const AnsiString& name : names) {
    if (IsCatalogFilePath(name)) continue;
    auto* item = new QListWidgetItem(ToQString(name), CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The first exact match alone becomes the default.
    const bool isDefault = DefaultIndex < 0 && !defaultName.empty() && name == defaultName;
    // The item's constructor has already appended it, so the last row is its own. Counting rows
    // rather than names stays right when file paths were skipped.
    if (isDefault) DefaultIndex = CheckListBox1->count() - 1;
    const bool was = std::find(wanted.begin(), wanted.end(), name) != wanted.end();
    item->setCheckState(isDefault || was ? Qt::Checked : Qt::Unchecked);
  }
}

AnsiString TFSelectCataLog::TickedNames() {
  // The user may have unticked the default row, so it is ticked again. With no default the index
  // is -1, item returns null and nothing happens.
  if (QListWidgetItem* item = CheckListBox1->item(DefaultIndex)) item->setCheckState(Qt::Checked);
  AnsiString out;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    if (item->checkState() != Qt::Checked) continue;
    if (!out.empty()) out += ";";
    out += FromQString(item->text());
  }
  return out;
}

void TFSelectCataLog::ListDblClick(QListWidgetItem* item) {
  if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool SelectCatalogs(const AnsiString& connectionString, AnsiString& names, QWidget* parent) {
  std::vector<AnsiString> catalogs;
  AnsiString current;
  {
    // The inner block ends the connection's life before the dialog opens, so none is held while
    // the user decides.
    TADOConnection connection;
    connection.LoginPrompt = false;
    connection.ExistingDatabaseOnly = true;  // reading the catalogues makes no database
    connection.SetConnectionString(connectionString);
    // A failure here throws to the caller before any dialog appears, with names unchanged.
    connection.Open();
    catalogs = CatalogNames(connection);
    current = CurrentCatalog(connection);
    connection.Close();
  }
  TFSelectCataLog dialog(parent);
  dialog.Fill(catalogs, current, names);
  if (dialog.exec() != QDialog::Accepted) return false;
  names = dialog.TickedNames();
  return true;
}

}  // namespace vr
