// The editors of the report's database objects.
#include "designer/host/DataComponentForms.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/dialogs/DataEditorTexts.h"
#include "designer/host/DesignerTexts.h"
#include "engine/CaptionTexts.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrGlobals.h"
#include "objects/DialogHostParts.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Provides the dialogs that edit a report's database objects: persistent and lookup fields, the
// master/detail link of a table, SQL text and query parameters. They differ in when they write:
// the field and parameter editors change the object while the user works, the link form collects
// joins in a string that done stores, and the SQL form only holds text for its caller. Several
// dialogs need column names, which may mean opening a closed data set for a moment. Failing
// database calls are caught here and either shown or replaced by the names already known.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

void ShowDatabaseError(const std::exception& e) { UiService().ShowError(LoadLocaleStr(kTextErrorCaption), e.what()); }

// The lookup dialog's types, by list position.
constexpr TFieldType kLookupTypes[] = {ftString, ftSmallint, ftInteger, ftWord, ftBoolean,
                                       ftFloat,  ftCurrency, ftDate,    ftTime, ftBlob};

// The names of every data set of the program's forms (the dialog host form's
// without qualification), without `except`.
QStringList DataSetNames(const TComponent* except) {
  TComponent& host = EngineGlobals().DialogHostForm();
  auto isDataSet = [](TComponent* c) { return dynamic_cast<TDataSet*>(c) != nullptr; };
  TStringList names;
  // The first pass collects the names as GetComponentNames forms them; the loop below adds the
  // host's own data sets under their plain names.
  GetComponentNames(&host, isDataSet, names, const_cast<TComponent*>(except));
  QStringList out;
  for (int i = 0; i < names.Count(); ++i) out << ToQString(names[i]);
  // A name the first pass already gave is not added twice, and a component without a name is
  // skipped because it could not be found again by name.
  for (TComponent* c : host.ComponentList())
    if (c != except && isDataSet(c) && !c->Name().empty() && !out.contains(ToQString(c->Name())))
      out << ToQString(c->Name());
  out.sort();
  return out;
}

}  // namespace

// Returns an empty list for a null data set. With askClosed false nothing is opened: an active set
// answers from its fields, a closed one from the field definitions it still holds.
QStringList DataSetFieldNames(TDataSet* ds, bool askClosed) {
  QStringList names;
  if (!ds) return names;
  if (askClosed && !ds->Active()) {
    // Opened for its columns and closed again; a data set that cannot be
    // opened gives the columns it had when last open.
    try {
      ds->Open();
      // The set is open now, so the inner call reads its live fields; passing false keeps it from
      // trying to open anything.
      names = DataSetFieldNames(ds, false);
      ds->Close();
      return names;
    } catch (const std::exception&) {
    }
  }
  if (ds->Active())
    for (int i = 0; i < ds->FieldCount(); ++i) names << ToQString(ds->Fields(i)->FieldName());
  else
    for (const TFieldDef& d : ds->FieldDefs()) names << ToQString(d.Name);
  return names;
}

// ---- fields editor -----------------------------------------------------------

TvrDBFieldsEditorForm::TvrDBFieldsEditorForm(TvrADODataset& dataSet, QWidget* parent)
    : QDialog(parent), dataSet_(dataSet) {
  setObjectName("TvrDBFieldsEditorForm");
  setWindowTitle(Text(kTextFieldsEditorCaption) + " " + ToQString(dataSet.Name));
  FieldsL = new QListWidget(this);
  FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AddFieldsB = new QPushButton(Text(kTextAddFields), this);
  AddLookupB = new QPushButton(Text(kTextAddLookupField), this);
  SelAllB = new QPushButton(Text(kTextSelectAll), this);
  DeleteB = new QPushButton(Text(kTextDeleteFields), this);
  ExitB = new QPushButton(Text(kTextExitFieldsEditor), this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {AddFieldsB, AddLookupB, SelAllB, DeleteB}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(ExitB);
  auto* main = new QHBoxLayout(this);
  main->addWidget(FieldsL, 1);
  main->addLayout(buttons);
  resize(440, 300);
  connect(AddFieldsB, &QPushButton::clicked, this, [this] { AddFieldsClick(); });
  connect(AddLookupB, &QPushButton::clicked, this, [this] { AddLookupClick(); });
  connect(SelAllB, &QPushButton::clicked, this, [this] { SelectAll(); });
  connect(DeleteB, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(ExitB, &QPushButton::clicked, this, &QDialog::accept);
  Refill();
}

// The list is rebuilt from the data set after each change, so it shows what the data set really
// accepted and not what was asked for.
void TvrDBFieldsEditorForm::Refill() {
  FieldsL->clear();
  for (const AnsiString& n : dataSet_.PersistentFieldNames()) FieldsL->addItem(ToQString(n));
}

void TvrDBFieldsEditorForm::AddFieldsClick() {
  // The definitions are fetched before the picker is built. If the database cannot be asked, the
  // error is shown and no picker opens.
  std::vector<TFieldDef> defs;
  try {
    defs = dataSet_.AvailableFieldDefs();
  } catch (const std::exception& e) {
    ShowDatabaseError(e);
    return;
  }
  TvrDBFieldsListForm list(defs, dataSet_.PersistentFieldNames(), this);
  if (list.exec() != QDialog::Accepted) return;
  // The compound assignment evaluates its right side each time, so every chosen field is added
  // even when Changed is already true. A short-circuiting "or" would stop after the first success.
  for (const TFieldDef& d : list.Chosen()) Changed |= dataSet_.AddDataField(d);
  Refill();
}

void TvrDBFieldsEditorForm::AddLookupClick() {
  TvrDBLookupFieldForm lookup(dataSet_, this);
  if (lookup.exec() != QDialog::Accepted) return;
  // The lookup form stores the field itself before it accepts, so an accepted dialog already means
  // a new field and only the list is left to update.
  Changed = true;
  Refill();
}

void TvrDBFieldsEditorForm::SelectAll() { FieldsL->selectAll(); }

void TvrDBFieldsEditorForm::DeleteSelected() {
  // The items stay valid through the loop because the list is refilled only afterwards; Refill
  // clears the widget and deletes them.
  for (QListWidgetItem* item : FieldsL->selectedItems()) Changed |= dataSet_.DeleteField(FromQString(item->text()));
  Refill();
}

// Offers only the columns that are not persistent fields yet. Offered and the list widget are
// filled in step, so row i stands for Offered[i]; Chosen relies on that, and sorting the list
// would break it.
TvrDBFieldsListForm::TvrDBFieldsListForm(const std::vector<TFieldDef>& defs, const std::vector<AnsiString>& fields,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName("TvrDBFieldsListForm");
  setWindowTitle(Text(kTextAvailableFields));
  FieldsL = new QListWidget(this);
  FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Button1 = new QPushButton(Text(kTextOk), this);
  Button2 = new QPushButton(Text(kTextCancel), this);
  for (const TFieldDef& d : defs) {
    bool taken = false;
    // The comparison ignores case, so a persistent field "Name" also hides a column "NAME".
    for (const AnsiString& f : fields) taken |= SameText(f, d.Name);
    if (taken) continue;
    Offered.push_back(d);
    FieldsL->addItem(ToQString(d.Name));
  }
  // Everything starts selected, so OK without further clicks adds all the columns still free.
  FieldsL->selectAll();
  auto* main = new QVBoxLayout(this);
  main->addWidget(FieldsL);
  main->addLayout(OkCancelButtonRow(Button1, Button2));
  resize(260, 300);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Walks the rows from the top, so the result follows the order of the columns and not the order in
// which they were clicked.
std::vector<TFieldDef> TvrDBFieldsListForm::Chosen() const {
  std::vector<TFieldDef> chosen;
  for (int i = 0; i < FieldsL->count(); ++i)
    if (FieldsL->item(i)->isSelected()) chosen.push_back(Offered[static_cast<size_t>(i)]);
  return chosen;
}

// ---- lookup field ------------------------------------------------------------

TvrDBLookupFieldForm::TvrDBLookupFieldForm(TvrADODataset& dataSet, QWidget* parent)
    : QDialog(parent), dataSet_(dataSet) {
  setObjectName("TvrDBLookupFieldForm");
  setWindowTitle(Text(kTextLookupFieldCaption));
  GroupBox1 = new QGroupBox(Text(kTextLookupFieldGroup), this);
  NameE = new QLineEdit(GroupBox1);
  TypeCB = new QComboBox(GroupBox1);
  // The ten texts have consecutive ids and must stay in the order of kLookupTypes, which AddField
  // indexes with the row of this box.
  for (int i = 0; i < 10; ++i) TypeCB->addItem(Text(kTextLookupFieldTypes + i));
  TypeCB->setCurrentIndex(0);
  SizeE = new QLineEdit(GroupBox1);
  auto* fieldRows = new QFormLayout(GroupBox1);
  fieldRows->addRow(Text(kTextLookupFieldName), NameE);
  fieldRows->addRow(Text(kTextLookupFieldType), TypeCB);
  fieldRows->addRow(Text(kTextLookupFieldSize), SizeE);
  GroupBox2 = new QGroupBox(Text(kTextLookupDefinition), this);
  lFieldCB = new QComboBox(GroupBox2);
  lDatasetCB = new QComboBox(GroupBox2);
  lKeyCB = new QComboBox(GroupBox2);
  lResultCB = new QComboBox(GroupBox2);
  // These three also accept typed names, so a lookup can be defined when the columns could not be
  // read. The data set itself has to be picked from its list.
  for (QComboBox* c : {lFieldCB, lKeyCB, lResultCB}) c->setEditable(true);
  auto* lookupRows = new QFormLayout(GroupBox2);
  lookupRows->addRow(Text(kTextLookupKeyFields), lFieldCB);
  lookupRows->addRow(Text(kTextLookupDataSet), lDatasetCB);
  lookupRows->addRow(Text(kTextLookupLookupKeys), lKeyCB);
  lookupRows->addRow(Text(kTextLookupResultField), lResultCB);
  OkB = new QPushButton(Text(kTextOk), this);
  CancelB = new QPushButton(Text(kTextCancel), this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addWidget(GroupBox2);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  // The key fields: the columns the data set gives (its persistent fields
  // when the database cannot be asked).
  QStringList keys;
  try {
    // A failure comes from the call itself, before the loop has added a name, so the two sources
    // never mix.
    for (const TFieldDef& d : dataSet.AvailableFieldDefs()) keys << ToQString(d.Name);
  } catch (const std::exception&) {
    for (const AnsiString& n : dataSet.PersistentFieldNames()) keys << ToQString(n);
  }
  resize(380, sizeHint().height());
  lFieldCB->addItems(keys);
  // Filling the box makes its first item current; the text is cleared so that no key field is
  // proposed by accident.
  lFieldCB->setEditText({});
  // The edited data set is left out, so it is not offered as its own lookup source.
  lDatasetCB->addItems(DataSetNames(&dataSet.DataSet()));
  // No data set is chosen at first. This comes before the connect below, so it does not run
  // DataSetChanged.
  lDatasetCB->setCurrentIndex(-1);
  connect(lDatasetCB, &QComboBox::currentIndexChanged, this, [this] { DataSetChanged(); });
  connect(OkB, &QPushButton::clicked, this, &TvrDBLookupFieldForm::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

// Refreshes the two boxes that depend on the lookup data set. A closed data set may be opened here
// for its columns and closed again; a null one leaves both boxes empty.
void TvrDBLookupFieldForm::DataSetChanged() {
  ChosenDataSet = TvrADODataset::DataSetByName(FromQString(lDatasetCB->currentText()));
  const QStringList fields = DataSetFieldNames(ChosenDataSet, true);
  for (QComboBox* c : {lKeyCB, lResultCB}) {
    c->clear();
    c->addItems(fields);
    // Refilling selects the first column, so the text is blanked again and the user has to choose.
    c->setEditText({});
  }
}

bool TvrDBLookupFieldForm::AddField() {
  // An empty selection has index -1; it is raised to 0, a string field, to keep the table access
  // in range.
  const int type = std::max(0, TypeCB->currentIndex());
  const TFieldType dataType = kLookupTypes[type];
  int size = 0;
  // Only strings have a size, so for other types the entry is ignored. Text that is not a number
  // counts as 0.
  if (dataType == ftString && !TryStrToInt(FromQString(SizeE->text().trimmed()), size)) size = 0;
  const TvrPersistentField f =
      LookupField(dataType, FromQString(NameE->text().trimmed()), static_cast<uint16_t>(std::clamp(size, 0, 0xFFFF)),
                  FromQString(lFieldCB->currentText()), FromQString(lDatasetCB->currentText()),
                  FromQString(lKeyCB->currentText()), FromQString(lResultCB->currentText()));
  return dataSet_.AddLookupField(f);
}

void TvrDBLookupFieldForm::accept() {
  // When the data set refuses the field, the form stays open with its entries so they can be
  // corrected.
  if (AddField()) QDialog::accept();
}

// ---- master/detail link --------------------------------------------------------

TvrADOFieldsLinkForm::TvrADOFieldsLinkForm(TvrADOTable& detail, TDataSet& master, QWidget* parent)
    : QDialog(parent), detail_(detail) {
  setObjectName("TvrADOFieldsLinkForm");
  setWindowTitle(ToQString(detail.Name + " -> " + DialogHostName(&master)));
  DetailL = new QListWidget(this);
  MasterL = new QListWidget(this);
  JoinL = new QListWidget(this);
  AddB = new QPushButton(Text(kTextAddJoin), this);
  ClearB = new QPushButton(Text(kTextClearJoins), this);
  OkB = new QPushButton(Text(kTextOk), this);
  CancelB = new QPushButton(Text(kTextCancel), this);
  auto* Label1 = new QLabel(Text(kTextDetailFields), this);
  auto* Label2 = new QLabel(Text(kTextMasterFields), this);
  auto* Label3 = new QLabel(Text(kTextJoinedFields), this);
  Label1->setBuddy(DetailL);
  Label2->setBuddy(MasterL);
  Label3->setBuddy(JoinL);
  auto* top = new QGridLayout;
  top->addWidget(Label1, 0, 0);
  top->addWidget(Label2, 0, 2);
  top->addWidget(DetailL, 1, 0);
  top->addWidget(AddB, 1, 1, Qt::AlignCenter);
  top->addWidget(MasterL, 1, 2);
  top->addWidget(Label3, 2, 0);
  top->addWidget(JoinL, 3, 0, 1, 3);
  top->addWidget(ClearB, 4, 2, Qt::AlignRight);
  auto* Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::HLine);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(Bevel1);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  resize(420, 360);

  // Two copies are kept: the working one changes with each join, the old one is what done writes
  // back when the dialog is cancelled.
  OldMasterFields = WorkMasterFields = detail.Table().MasterFields();
  MasterFieldNames = DataSetFieldNames(&master, true);
  // If the index fields cannot be read, the error is shown and the form still opens, with the
  // detail names gathered so far.
  try {
    for (const AnsiString& f : detail.DetailIndexFields()) DetailFieldNames << ToQString(f);
  } catch (const std::exception& e) {
    ShowDatabaseError(e);
  }
  RefreshLists();
  // Only the first free detail field can be joined next.
  connect(DetailL, &QListWidget::itemSelectionChanged, this, [this] {
    if (DetailL->count() > 0 && DetailL->currentRow() != 0) DetailL->setCurrentRow(0);
    UpdateAdd();
  });
  connect(MasterL, &QListWidget::itemSelectionChanged, this, [this] { UpdateAdd(); });
  connect(AddB, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(ClearB, &QPushButton::clicked, this, [this] { ClearClick(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

// Rebuilds the three lists from WorkMasterFields, where the position decides the pairing: the
// first master name joins the first detail field, and so on. With details A, B, C, masters X, Y, Z
// and the string "Y", the joins show "A -> Y", the free details are B and C and the free masters X
// and Z.
void TvrADOFieldsLinkForm::RefreshLists() {
  QStringList masters = MasterFieldNames, details = DetailFieldNames;
  JoinL->clear();
  TStringList work;
  SplitSemicolonText(WorkMasterFields, work);
  for (int i = 0; i < work.Count(); ++i) {
    const QString m = ToQString(Trim(work[i]));
    // An empty part, as in "X;;Y", uses up no detail field.
    if (m.isEmpty()) continue;
    // More master names than detail fields leave the left side of the join empty instead of
    // reading past the end.
    const QString d = details.isEmpty() ? QString() : details.takeFirst();
    JoinL->addItem(d + " -> " + m);
    masters.removeOne(m);
  }
  // Clearing and filling would otherwise raise selection signals on half-built lists; the button
  // is updated once at the end instead.
  const QSignalBlocker b1(DetailL), b2(MasterL);
  DetailL->clear();
  DetailL->addItems(details);
  // Starts at 1: the first row is the one that can be joined next, the rows below it are greyed.
  for (int i = 1; i < DetailL->count(); ++i) DetailL->item(i)->setForeground(Qt::gray);
  MasterL->clear();
  MasterL->addItems(masters);
  UpdateAdd();
}

// A join needs a selection on both sides. Refilling the lists drops both selections, so the button
// goes off again after each join.
void TvrADOFieldsLinkForm::UpdateAdd() {
  AddB->setEnabled(!DetailL->selectedItems().isEmpty() && !MasterL->selectedItems().isEmpty());
}

void TvrADOFieldsLinkForm::AddClick() {
  QListWidgetItem* m = MasterL->currentItem();
  if (!m || DetailL->count() == 0) return;
  // Appending at the end pairs the master field with the first free detail field. With "X" stored,
  // picking Y gives "X;Y".
  if (!WorkMasterFields.empty()) WorkMasterFields += ";";
  // The text is copied out before RefreshLists, which deletes the item.
  WorkMasterFields += FromQString(m->text());
  RefreshLists();
}

void TvrADOFieldsLinkForm::ClearClick() {
  WorkMasterFields.clear();
  RefreshLists();
}

// OK, Cancel, Escape and the window's close button all end here, so this one place stores the
// joins or restores the old value.
void TvrADOFieldsLinkForm::done(int result) {
  detail_.SetPropertyValue("MasterFields", Variant(result == QDialog::Accepted ? WorkMasterFields : OldMasterFields));
  QDialog::done(result);
}

// ---- SQL editor ------------------------------------------------------------------

TvrDBSQLEditorForm::TvrDBSQLEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrDBSQLEditorForm");
  setWindowTitle(Text(kTextSqlEditorCaption));
  auto* tools = new QHBoxLayout;
  // Makes one button and appends it to the row, so the order of the calls below is the order on
  // screen.
  auto tool = [&](const char* name, const QString& caption, int hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(Text(hint));
    b->setAutoRaise(true);
    tools->addWidget(b);
    return b;
  };
  OkBtn = tool("OkBtn", Text(kTextOk), kTextOk);
  CancelBtn = tool("CancelBtn", Text(kTextCancel), kTextCancel);
  OpenBtn = tool("OpenBtn", Text(kTextLoadSql), kTextLoadSql);
  SaveBtn = tool("SaveBtn", Text(kTextSaveSql), kTextSaveSql);
  CutBtn = tool("CutBtn", Text(kTextCut), kTextCut);
  CopyBtn = tool("CopyBtn", Text(kTextCopy), kTextCopy);
  PasteBtn = tool("PasteBtn", Text(kTextPaste), kTextPaste);
  SQLBtn = tool("SQLBtn", Text(kTextSqlBuilder), kTextSqlBuilder);
  SQLBtn->hide();
  tools->addStretch();
  MemoPanel = new QWidget(this);
  Memo = new TSyntaxMemo(MemoPanel);
  Memo->setObjectName("Memo");
  Memo->SetSyntax(kSyntaxSql);
  auto* panel = new QVBoxLayout(MemoPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(Memo);
  // The script font of the designer's settings.
  TRegistry reg;
  // These defaults stand when the settings key is missing, and each also when only its own value
  // is.
  AnsiString fontName = "Courier New";
  int fontSize = 10;
  // False opens the key without creating it, so showing the editor leaves no empty key behind.
  if (reg.OpenKey("Software\\VessaReports\\Form\\DesignerForm", false)) {
    if (reg.ValueExists("ScriptFontName")) fontName = reg.ReadString("ScriptFontName");
    fontSize = reg.ReadInteger("ScriptFontSize", 10);
  }
  Memo->SetFontFace(fontName, fontSize);
  auto* main = new QVBoxLayout(this);
  main->addLayout(tools);
  main->addWidget(MemoPanel, 1);
  resize(560, 360);
  connect(OkBtn, &QToolButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QToolButton::clicked, this, &QDialog::reject);
  connect(CutBtn, &QToolButton::clicked, this, [this] { Memo->CutToClipboard(); });
  connect(CopyBtn, &QToolButton::clicked, this, [this] { Memo->CopyToClipboard(); });
  connect(PasteBtn, &QToolButton::clicked, this, [this] { Memo->PasteFromClipboard(); });
  // The handlers below capture the filter by value, since they run after this constructor has
  // returned.
  const QString filter = "SQL (*.sql);;" + Text(kTextAllFilesFilter) + " (*)";
  connect(OpenBtn, &QToolButton::clicked, this, [this, filter] {
    const QString path = QFileDialog::getOpenFileName(this, {}, {}, filter);
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) LoadFile(path);
  });
  connect(SaveBtn, &QToolButton::clicked, this, [this, filter] {
    const QString path = QFileDialog::getSaveFileName(this, {}, {}, filter);
    if (!path.isEmpty()) SaveFile(path);
  });
  // Qt has separate codes for the main and the keypad Enter, so each gets its own shortcut. The
  // window context makes them work while the memo has the focus.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* ok = new QShortcut(keys, this);
    ok->setContext(Qt::WindowShortcut);
    connect(ok, &QShortcut::activated, this, &QDialog::accept);
  }
}

AnsiString TvrDBSQLEditorForm::SqlText() const {
  // The lines, each followed by CR LF; a memo with one empty line is no text.
  const TSyntaxMemoLines& lines = Memo->GetLines();
  // Without this test an empty memo would yield a lone CR LF, which a caller could not tell from
  // real text by checking for empty.
  if (lines.Count() == 1 && lines[0].empty()) return {};
  return lines.Text();
}

void TvrDBSQLEditorForm::SetSqlText(const AnsiString& text) { Memo->GetLines().SetText(text); }

// The file is read completely before the memo is touched, so a failed read leaves the current text
// in place and returns false.
bool TvrDBSQLEditorForm::LoadFile(const QString& path) {
  std::string bytes, why;
  if (!ReadDiskFile(path.toStdString(), bytes, why)) {  // a FIFO or a device is refused, not waited on
    UiService().ShowError(LoadLocaleStr(kTextErrorCaption), FromQString(QString::fromStdString(why) + ": " + path));
    return false;
  }
  AnsiString text;
  FromQStringRefusing(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), text);
  Memo->GetLines().SetText(text);
  return true;
}

bool TvrDBSQLEditorForm::SaveFile(const QString& path) {
  QFile f(path);
  // The text is written as UTF-8, which is how LoadFile reads it. If the open fails, the write is
  // not tried, and the same error string serves both cases.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ToQString(SqlText()).toUtf8()) < 0) {
    UiService().ShowError(LoadLocaleStr(kTextErrorCaption), FromQString(f.errorString() + ": " + path));
    return false;
  }
  return true;
}

// ---- parameters ------------------------------------------------------------------

TvrADOParamsForm::TvrADOParamsForm(TvrADOQuery& query, QWidget* parent) : QDialog(parent), query_(query) {
  setObjectName("TvrADOParamsForm");
  setWindowTitle(Text(kTextParamsCaption) + " " + ToQString(query.Name));
  GroupBox1 = new QGroupBox(Text(kTextQueryParamsGroup), this);
  auto* Label1 = new QLabel(Text(kTextParamName), GroupBox1);
  ParamsLB = new QListWidget(GroupBox1);
  Label1->setBuddy(ParamsLB);
  auto* Label2 = new QLabel(Text(kTextParamDataType), GroupBox1);
  TypeCB = new QComboBox(GroupBox1);
  Label2->setBuddy(TypeCB);
  ValueRB = new QRadioButton(Text(kTextParamValue), GroupBox1);
  AssignRB = new QRadioButton(Text(kTextParamFromMaster), GroupBox1);
  ValueE = new QLineEdit(GroupBox1);
  ValueButton = new QToolButton(GroupBox1);
  ValueButton->setText("...");
  ValueButton->setToolTip(Text(kTextExpressionButton));
  Button1 = new QPushButton(Text(kTextOk), this);
  Button2 = new QPushButton(Text(kTextCancel), this);
  auto* value = new QHBoxLayout;
  value->addWidget(ValueE, 1);
  value->addWidget(ValueButton);
  auto* right = new QVBoxLayout;
  right->addWidget(Label2);
  right->addWidget(TypeCB);
  right->addWidget(ValueRB);
  right->addLayout(value);
  right->addWidget(AssignRB);
  right->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(ParamsLB);
  auto* group = new QHBoxLayout(GroupBox1);
  group->addLayout(left, 1);
  group->addLayout(right, 1);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addLayout(OkCancelButtonRow(Button1, Button2));
  resize(440, 260);

  // The eleven texts must stay in the order of kParamTypes, because the row of this box is used as
  // an index into that table.
  for (int i = 0; i < 11; ++i) TypeCB->addItem(Text(kTextParamDataTypes + i));
  TParameters& params = query.Query().Parameters();
  for (int i = 0; i < params.Count(); ++i) {
    const QString name = ToQString(params.Items(i).Name);
    // A name that occurs several times in the query gets one row. The match ignores case, like the
    // one in ParamIndex, so "id" and "ID" share a row.
    if (ParamsLB->findItems(name, Qt::MatchFixedString).isEmpty()) ParamsLB->addItem(name);
  }
  connect(ParamsLB, &QListWidget::currentRowChanged, this, [this](int row) { SelectParam(row); });
  connect(TypeCB, &QComboBox::currentIndexChanged, this, [this](int i) { TypeChanged(i); });
  // This signal comes when Enter is pressed or the edit loses the focus, so the expression is not
  // stored at each keystroke.
  connect(ValueE, &QLineEdit::editingFinished, this, [this] { StoreExpression(); });
  // Switching between the two radio buttons raises this signal for both; only the one turned on
  // acts.
  connect(ValueRB, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ValueChecked();
  });
  connect(AssignRB, &QRadioButton::toggled, this, [this](bool on) {
    if (on) AssignChecked();
  });
  connect(ValueButton, &QToolButton::clicked, this, [this] { InsertExpression(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // The connections have to exist by now: selecting the first row is what runs SelectParam. An
  // empty list raises no signal, so that case is called directly and disables the group.
  if (ParamsLB->count() > 0) ParamsLB->setCurrentRow(0);
  else SelectParam(-1);
}

// Translates the selected row into an index of the query's parameters. The two can differ because
// repeated names share a row: for id, name, id, city the row of city is 2 but its index is 3. The
// first parameter of that name wins; -1 means nothing is selected or nothing matches.
int TvrADOParamsForm::ParamIndex() const {
  const QListWidgetItem* item = ParamsLB->currentItem();
  if (!item) return -1;
  const AnsiString name = FromQString(item->text());
  TParameters& params = query_.Query().Parameters();
  for (int i = 0; i < params.Count(); ++i)
    if (SameText(params.Items(i).Name, name)) return i;
  return -1;
}

// Loads the selected parameter into the controls. The row passed in is not used, as ParamIndex
// looks at the current item.
void TvrADOParamsForm::SelectParam(int) {
  // The calls below raise the same signals as the user's clicks. Without this flag, checking
  // AssignRB here would already write to the parameter being displayed.
  Busy = true;
  const int p = ParamIndex();
  int type = -1;
  if (p >= 0)
    for (int i = 0; i < 11; ++i)
      if (kParamTypes[i] == query_.Query().Parameters().Items(p).DataType) type = i;
  // A data type that is not in the table leaves -1, which shows an empty box instead of a wrong
  // type.
  TypeCB->setCurrentIndex(type);
  ValueE->clear();
  ValueE->setEnabled(false);
  ValueButton->setEnabled(false);
  if (p >= 0 && query_.IsParamExpression(p)) {
    ValueE->setText(ToQString(query_.GetParamExpression(p)));
    ValueE->setEnabled(true);
    ValueButton->setEnabled(true);
    ValueRB->setChecked(true);
  } else {
    AssignRB->setChecked(true);
  }
  // Without a parameter the whole group is off, so its controls cannot be used with an index of
  // -1.
  GroupBox1->setEnabled(p >= 0);
  Busy = false;
}

void TvrADOParamsForm::TypeChanged(int index) {
  const int p = ParamIndex();
  // Ignores changes made by SelectParam and the empty choice, whose index -1 would read outside
  // the type table.
  if (Busy || p < 0 || index < 0) return;
  query_.Query().Parameters().Items(p).DataType = kParamTypes[index];
  // The type is set first, then the expression text is stored again, so it is applied with the new
  // type in place.
  if (ValueE->isEnabled()) StoreExpression();
}

void TvrADOParamsForm::StoreExpression() {
  const int p = ParamIndex();
  // A disabled edit means the parameter does not take its value from an expression, so its empty
  // text must not be stored.
  if (Busy || p < 0 || !ValueE->isEnabled()) return;
  query_.SetParamExpressionText(p, FromQString(ValueE->text()));
}

void TvrADOParamsForm::ValueChecked() {
  const int p = ParamIndex();
  if (Busy || p < 0) return;
  ValueE->setEnabled(true);
  ValueButton->setEnabled(true);
  // Only a parameter that is not an expression yet is switched over; one that is keeps its state.
  if (!query_.IsParamExpression(p)) query_.SetParamExpression(p, true);
}

void TvrADOParamsForm::AssignChecked() {
  const int p = ParamIndex();
  if (Busy || p < 0) return;
  // The expression leaves the edit before the parameter is switched, and disabling the edit also
  // stops StoreExpression from writing later.
  ValueE->clear();
  ValueE->setEnabled(false);
  ValueButton->setEnabled(false);
  query_.SetParamExpression(p, false);
}

void TvrADOParamsForm::InsertExpression() {
  TvrReportDesigner* designer = Engine().CurDesigner;
  if (!designer || !ValueE->isEnabled()) return;
  const AnsiString text = designer->InsertExpression();
  // An empty result leaves the present expression alone.
  if (text.empty()) return;
  ValueE->setText(ToQString(text));
  // Setting the text from code does not raise editingFinished, so the new expression has to be
  // stored explicitly.
  StoreExpression();
}

void TvrADOParamsForm::done(int result) {
  // Text can still be in the edit without editingFinished having been raised for it; it is stored
  // before the dialog closes.
  if (ValueE->isEnabled()) StoreExpression();
  QDialog::done(result);
}

}  // namespace vr
