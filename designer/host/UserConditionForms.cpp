// The condition, sort and field editors.
#include "designer/host/UserConditionForms.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraUserControlClass.h"
#include "engine/TvrReport.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Builds condition and sort statements, and a list of captioned fields, from rows the user edits.
// A statement list opens a builder for its selected row through BuildStatement, and on OK the text
// of ConditionText or SortText goes into that row. Condition and statement rows are edited in
// widgets laid over the selected row: ItemSelected copies the row into them and the Exit methods
// copy them back, so the rows hold the data and the results are read from there. The data set name
// must be set before a field-listing dialog is shown, because showEvent loads the fields by it.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// Both Enter keys count: Key_Return is the main one, Key_Enter the one on the keypad. The cast is
// valid only after the type check above it.
bool IsEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Suggestions only: the operator box is editable, so a row may hold an operator that is not listed
// here.
constexpr const char* kOperators[] = {"=",  ">",      "<",       ">=",          "<=",     "<>",
                                      "like", "In",   "Not In",  "Not Like",    "Is NULL", "Is Not NULL",
                                      "Between", "Not Between", "(+)="};
constexpr const char* kConnectors[] = {"And", "Or"};

}  // namespace

// Asks the report that is current at the moment of the call, so a dialog gets the fields as they
// stand when it is shown.
QStringList DictionaryFieldList(const AnsiString& dataSetName) {
  QStringList out;
  TvrReport* report = Engine().CurReport;
  if (!report) return out;
  TStringList list;
  report->Dictionary.GetFieldList(dataSetName, list, true);
  for (int i = 0; i < list.Count(); ++i) out << ToQString(list[i]);
  return out;
}

// ---- the condition builder ------------------------------------------------------

TOstraWheresListView::TOstraWheresListView(TfUserWheresForm& form, QWidget* parent)
    : TOstraQBListView(parent), form_(form) {
  // Column 0 is the item's caption and sub-item n lies in column n + 1, so the operator, sub-item
  // 0, is in column 1.
  setHeaderLabels({Text(1776), Text(1777), Text(1778), Text(1779)});
  const int widths[] = {150, 50, 150, 50};
  for (int c = 0; c < 4; ++c) setColumnWidth(c, widths[c]);
}

void TOstraWheresListView::ShowEditors(bool visible) {
  if (!form_.WhereOpCombo) return;  // the form is still making its editors
  for (QWidget* w : {static_cast<QWidget*>(form_.FieldCombo), static_cast<QWidget*>(form_.FiledOpCombo),
                     static_cast<QWidget*>(form_.WhereCombo), static_cast<QWidget*>(form_.WhereOpCombo)})
    w->setVisible(visible);
}

// Moves the four editors onto the newly selected row and loads them from it. Without a row they
// are hidden, so no editor stays over a row it does not belong to.
void TOstraWheresListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  // WhereOpCombo is the last of the four editors to be made, so once it is set the other three
  // exist too.
  if (!form_.WhereOpCombo) return;
  if (!item || !selected) {
    ShowEditors(false);
    return;
  }
  TfUserWheresForm& f = form_;
  PlaceEditor(f.FieldCombo, item, 0);
  PlaceEditor(f.FiledOpCombo, item, 1);
  PlaceEditor(f.WhereCombo, item, 2);
  PlaceEditor(f.WhereOpCombo, item, 3);
  // Loading the boxes would otherwise emit their change signals, and the handlers would write
  // half-loaded editor texts back into the selected row. WhereCombo needs no blocker, as none of
  // its signals is connected.
  const QSignalBlocker b1(f.FieldCombo), b2(f.FiledOpCombo), b3(f.WhereOpCombo);
  // findText gives -1 for a text that is not in the list, which leaves the box without a choice
  // instead of showing a wrong field.
  f.FieldCombo->setCurrentIndex(f.FieldCombo->findText(item->text(0)));
  f.FiledOpCombo->setEditText(SubItem(item, 0));
  f.WhereCombo->setText(SubItem(item, 1));
  f.WhereOpCombo->setCurrentIndex(f.WhereOpCombo->findText(SubItem(item, 2)));
}

TfUserWheresForm::TfUserWheresForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TfUserWheresForm");
  setWindowTitle(Text(1770));
  GroupBox1 = new QGroupBox(Text(1773), this);
  // The list view is made while the editor pointers are still null; its methods test for that, so
  // this order works only with those tests in place.
  ListView1 = new TOstraWheresListView(*this, GroupBox1);
  AddB = new QPushButton(Text(1774), GroupBox1);
  DeleteB = new QPushButton(Text(1775), GroupBox1);
  // The in-place editors lie over the list view, children of its parent.
  FieldCombo = new QComboBox(GroupBox1);
  FiledOpCombo = new QComboBox(GroupBox1);
  FiledOpCombo->setEditable(true);
  for (const char* op : kOperators) FiledOpCombo->addItem(op);
  WhereCombo = new QLineEdit(GroupBox1);
  WhereOpCombo = new QComboBox(GroupBox1);
  for (const char* c : kConnectors) WhereOpCombo->addItem(c);
  for (QWidget* w : {static_cast<QWidget*>(FieldCombo), static_cast<QWidget*>(FiledOpCombo),
                     static_cast<QWidget*>(WhereCombo), static_cast<QWidget*>(WhereOpCombo)}) {
    // A child hidden explicitly stays hidden when the dialog is shown, so the editors appear only
    // once a row is selected.
    w->hide();
    // The filter sees FocusOut and Enter before the editor does, which is how a finished edit gets
    // into the row.
    w->installEventFilter(this);
  }
  OkB = new QPushButton(Text(1771), this);
  CancelB = new QPushButton(Text(1772), this);
  auto* group = new QVBoxLayout(GroupBox1);
  // Only the list view joins the layout. The editors are left out because PlaceEditor positions
  // them over the cells, and a layout would move them away.
  group->addWidget(ListView1);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addWidget(AddB);
  rowButtons->addWidget(DeleteB);
  rowButtons->addStretch();
  group->addLayout(rowButtons);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  resize(460, 300);
  connect(AddB, &QPushButton::clicked, this, [this] { AddRow(); });
  connect(DeleteB, &QPushButton::clicked, this, [this] { DeleteRow(); });
  // Connected after the boxes were filled, so adding the entries stored nothing. This signal comes
  // for typed text as well as for a pick, so the row follows each change of the operator.
  connect(FiledOpCombo, &QComboBox::currentTextChanged, this, [this] { FiledOpComboExit(); });
  connect(WhereOpCombo, &QComboBox::currentIndexChanged, this, [this] { WhereOpComboExit(); });
  // The activated signal comes only from a choice by the user, so refilling the box in showEvent
  // does not touch a row.
  connect(FieldCombo, &QComboBox::activated, this, [this] { FieldComboExit(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  // Points to the dialog constructed last. The lambda below captures nothing, because the
  // destroyed signal comes when the derived parts of the object are already gone.
  Instance = this;
  connect(this, &QObject::destroyed, [] { Instance = nullptr; });
}

// The fields are loaded here and not in the constructor because the caller sets DataSetName in
// between. Clearing first keeps a second showing from listing each field twice.
void TfUserWheresForm::showEvent(QShowEvent* event) {
  FieldCombo->clear();
  FieldCombo->addItems(DictionaryFieldList(DataSetName));
  QDialog::showEvent(event);
}

bool TfUserWheresForm::eventFilter(QObject* watched, QEvent* event) {
  // Leaving an editor stores its text just as Enter does, but a FocusOut is passed on afterwards
  // so that the widget still handles it.
  if (event->type() == QEvent::FocusOut || IsEnter(event)) {
    if (watched == FieldCombo) FieldComboExit();
    else if (watched == FiledOpCombo) FiledOpComboExit();
    else if (watched == WhereCombo) WhereComboExit();
    else if (watched == WhereOpCombo) WhereOpComboExit();
    if (IsEnter(event)) return true;  // Enter stores; it does not end the dialog
  }
  return QDialog::eventFilter(watched, event);
}

void TfUserWheresForm::AddRow() {
  // At the limit the request is dropped without a message; a list with kUserListRoom - 1 rows
  // still takes one more.
  if (ListView1->topLevelItemCount() >= kUserListRoom) return;
  ListView1->AddRow("Fields", {"", "", "", ""});
}

void TfUserWheresForm::DeleteRow() {
  // Taking the focus first makes an active editor store its text while its own row is still
  // selected. After the deletion, that late store could land in another row.
  ListView1->setFocus();
  ListView1->DeleteSelected();
}

// Like the other Exit methods, does nothing without a selected row, so a late FocusOut is harmless
// when the list is empty.
void TfUserWheresForm::FieldComboExit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) item->setText(0, FieldCombo->currentText());
}
void TfUserWheresForm::FiledOpComboExit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) TOstraListView::SetSubItem(item, 0, FiledOpCombo->currentText());
}
void TfUserWheresForm::WhereComboExit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) TOstraListView::SetSubItem(item, 1, WhereCombo->text());
}
// The connector is sub-item 2, shown in column 3.
void TfUserWheresForm::WhereOpComboExit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) TOstraListView::SetSubItem(item, 2, WhereOpCombo->currentText());
}

// Reads the rows and not the editors, so a value still being typed counts only after
// WhereComboExit has stored it.
AnsiString TfUserWheresForm::ConditionText() const {
  QString text;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    text += item->text(0) + TOstraListView::SubItem(item, 0) + TOstraListView::SubItem(item, 1) + " " +
            TOstraListView::SubItem(item, 2) + " ";
  }
  return FromQString(text);
}

// ---- the sort chooser -----------------------------------------------------------

TfSetOrderByForm::TfSetOrderByForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TfSetOrderByForm");
  setWindowTitle(Text(1760));
  RadioButton1 = new QRadioButton(Text(1763), this);
  RadioButton2 = new QRadioButton(Text(1764), this);
  RadioButton1->setChecked(true);
  ListBox1 = new QListWidget(this);
  // Sorted for finding a field; the order here has no effect on the statement.
  ListBox1->setSortingEnabled(true);
  // Left unsorted on purpose: the row order is the order of the sort keys, and automatic sorting
  // would undo MoveUp and MoveDown.
  ListBox2 = new QListWidget(this);
  UpB = new QPushButton(QString::fromUtf8("\xe2\x96\xb2"), this);    // up-pointing triangle
  DownB = new QPushButton(QString::fromUtf8("\xe2\x96\xbc"), this);  // down-pointing triangle
  OkB = new QPushButton(Text(1761), this);
  CancelB = new QPushButton(Text(1762), this);
  auto* order = new QHBoxLayout;
  order->addWidget(RadioButton1);
  order->addWidget(RadioButton2);
  order->addStretch();
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(UpB);
  moves->addWidget(DownB);
  moves->addStretch();
  auto* lists = new QHBoxLayout;
  lists->addWidget(ListBox1);
  lists->addWidget(ListBox2);
  lists->addLayout(moves);
  auto* main = new QVBoxLayout(this);
  main->addLayout(order);
  main->addLayout(lists);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  resize(420, 300);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) { AddChosen(i->text()); });
  // The item is turned into its row number at the time of the click, since rows shift as fields
  // are removed and moved.
  connect(ListBox2, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* i) { RemoveChosen(ListBox2->row(i)); });
  connect(UpB, &QPushButton::clicked, this, [this] { MoveUp(); });
  connect(DownB, &QPushButton::clicked, this, [this] { MoveDown(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills only the list of available fields; the chosen ones in ListBox2 are kept.
void TfSetOrderByForm::showEvent(QShowEvent* event) {
  ListBox1->clear();
  ListBox1->addItems(DictionaryFieldList(DataSetName));
  QDialog::showEvent(event);
}

// The whole text has to match, so "id" can still be added when "id2" is chosen already. A repeated
// field is ignored silently.
void TfSetOrderByForm::AddChosen(const QString& field) {
  if (ListBox2->findItems(field, Qt::MatchExactly).isEmpty()) ListBox2->addItem(field);
}

// takeItem hands the item over to the caller, so it must be deleted here. For a row out of range
// it gives null, and deleting null does nothing.
void TfSetOrderByForm::RemoveChosen(int row) { delete ListBox2->takeItem(row); }

void TfSetOrderByForm::MoveUp() {
  const int row = ListBox2->currentRow();
  // Covers both the top row, 0, and the -1 that means no current row.
  if (row <= 0) return;
  // The item is taken out before it is inserted again. With A, B, C and row 2, taking C leaves A,
  // B, and inserting at 1 gives A, C, B.
  ListBox2->insertItem(row - 1, ListBox2->takeItem(row));
  // Taking the item out moved the current row elsewhere; setting it again lets repeated clicks
  // carry the same field further.
  ListBox2->setCurrentRow(row - 1);
}

void TfSetOrderByForm::MoveDown() {
  const int row = ListBox2->currentRow();
  // The last row has row + 1 equal to count and cannot go down.
  if (row < 0 || row + 1 >= ListBox2->count()) return;
  // The target index applies to the list without the item: with A, B, C and row 0, taking A leaves
  // B, C, and inserting at 1 gives B, A, C.
  ListBox2->insertItem(row + 1, ListBox2->takeItem(row));
  ListBox2->setCurrentRow(row + 1);
}

// Joins the fields from top to bottom, so the first one is the leading sort key: rows a and b give
// "Order By a,b" when ascending.
AnsiString TfSetOrderByForm::SortText() const {
  QStringList fields;
  for (int i = 0; i < ListBox2->count(); ++i) fields << ListBox2->item(i)->text();
  QString text = "Order By " + fields.join(',');
  if (RadioButton2->isChecked()) text += " Desc";
  return FromQString(text);
}

// ---- the condition and sort lists -------------------------------------------------

TOstraStatementListView::TOstraStatementListView(TfStatementListForm& form, QWidget* parent)
    : TOstraQBListView(parent), form_(form) {
  setHeaderLabels({Text(1831), Text(1832), Text(1833)});
  const int widths[] = {40, 200, 200};
  for (int c = 0; c < 3; ++c) setColumnWidth(c, widths[c]);
}

// The caption stays empty because column 0 is where btSet is laid over the selected row.
void TOstraStatementListView::AddItem(const AnsiString& description, const AnsiString& statement) {
  AddRow({}, {ToQString(description), ToQString(statement)});
}

void TOstraStatementListView::ShowEditors(bool visible) {
  if (!form_.Edit1) return;  // the form is still making its editors
  form_.btSet->setVisible(visible);
  form_.Edit1->setVisible(visible);
}

// Only the description gets an editor. The statement in column 2 is shown as text and changes only
// through SetClicked.
void TOstraStatementListView::ItemSelected(QTreeWidgetItem* item, bool selected) {
  // Edit1 is made after btSet, so testing it covers both.
  if (!form_.Edit1) return;
  if (!item || !selected) {
    ShowEditors(false);
    return;
  }
  PlaceEditor(form_.btSet, item, 0);
  PlaceEditor(form_.Edit1, item, 1);
  // Needs no signal blocker: Edit1 stores through the event filter, not through a change signal.
  form_.Edit1->setText(SubItem(item, 0));
}

// Builds everything the two list editors share. It must not call BuildStatement, which is pure
// virtual and has no implementation until the derived class is constructed.
TfStatementListForm::TfStatementListForm(const Texts& ids, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(ids.Caption));
  ListView1 = new TOstraStatementListView(*this, this);
  btSet = new QPushButton(Text(ids.Set), this);
  Edit1 = new QLineEdit(this);
  btSet->hide();
  Edit1->hide();
  Edit1->installEventFilter(this);
  AddB = new QPushButton(Text(ids.Add), this);
  DeleteB = new QPushButton(Text(ids.Delete), this);
  OkB = new QPushButton(Text(ids.Ok), this);
  CancelB = new QPushButton(Text(ids.Cancel), this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(ListView1);
  main->addLayout(OkCancelButtonRow(OkB, CancelB, {AddB, DeleteB}));
  resize(500, 300);
  connect(AddB, &QPushButton::clicked, this, [this] { AddRow(); });
  connect(DeleteB, &QPushButton::clicked, this, [this] { DeleteRow(); });
  // The click can come only after construction, so SetClicked reaches the BuildStatement of the
  // derived class.
  connect(btSet, &QPushButton::clicked, this, [this] { SetClicked(); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfStatementListForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && (event->type() == QEvent::FocusOut || IsEnter(event))) {
    Edit1Exit();
    // Swallowing Enter keeps the dialog from taking it as a press of its default button.
    if (IsEnter(event)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfStatementListForm::AddRow() {
  if (ListView1->topLevelItemCount() >= kUserListRoom) return;
  // A new row starts with a stock description and an empty statement, which stays empty until the
  // builder is confirmed.
  ListView1->AddItem(LoadLocaleStr(1834), {});
}

void TfStatementListForm::DeleteRow() {
  // Lets Edit1 store its description into its own row before that row goes, as in the condition
  // builder.
  ListView1->setFocus();
  ListView1->DeleteSelected();
}

void TfStatementListForm::Edit1Exit() {
  if (QTreeWidgetItem* item = ListView1->Selected()) TOstraListView::SetSubItem(item, 0, Edit1->text());
}

// Returns copies, so the result outlives the dialog. A row whose builder was never confirmed comes
// with an empty statement.
std::vector<std::pair<AnsiString, AnsiString>> TfStatementListForm::Rows() const {
  std::vector<std::pair<AnsiString, AnsiString>> rows;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    rows.emplace_back(FromQString(TOstraListView::SubItem(item, 0)), FromQString(TOstraListView::SubItem(item, 1)));
  }
  return rows;
}

void TfStatementListForm::SetClicked() {
  QTreeWidgetItem* item = ListView1->Selected();
  AnsiString statement;
  // The row is tested first, so no builder opens without one. On Cancel the row keeps the
  // statement it had.
  if (item && BuildStatement(statement)) TOstraListView::SetSubItem(item, 1, ToQString(statement));
}

// The ids follow the order of Texts: caption, OK, Cancel, add, delete, set. Swapping two of them
// swaps the button texts.
TfOstraWheresEditorForm::TfOstraWheresEditorForm(QWidget* parent)
    : TfStatementListForm({1841, 1842, 1843, 1844, 1845, 1846}, parent) {
  setObjectName("TfOstraWheresEditorForm");
  Instance = this;
  connect(this, &QObject::destroyed, [] { Instance = nullptr; });
}

bool TfOstraWheresEditorForm::BuildStatement(AnsiString& statement) {
  // A new builder for each call, starting without rows: the row's present statement is not loaded
  // into it, and OK replaces that statement as a whole.
  TfUserWheresForm builder(this);
  builder.DataSetName = DataSetName;
  if (builder.exec() != QDialog::Accepted) return false;
  statement = " where " + builder.ConditionText();
  return true;
}

TfUserOrderByForm::TfUserOrderByForm(QWidget* parent)
    : TfStatementListForm({1825, 1826, 1827, 1828, 1829, 1830}, parent) {
  setObjectName("TfUserOrderByForm");
  Instance = this;
  connect(this, &QObject::destroyed, [] { Instance = nullptr; });
}

bool TfUserOrderByForm::BuildStatement(AnsiString& statement) {
  // Starts with no fields chosen and ascending order, whatever the row's statement says now.
  TfSetOrderByForm chooser(this);
  chooser.DataSetName = DataSetName;
  if (chooser.exec() != QDialog::Accepted) return false;
  statement = chooser.SortText();
  return true;
}

// ---- the user control's fields ---------------------------------------------------

TfUserWhereFieldsForm::TfUserWhereFieldsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TfUserWhereFieldsForm");
  setWindowTitle(Text(1750));
  FieldsLB = new QListWidget(this);
  FieldsLB->setSortingEnabled(true);
  // Starts without rows; AddField inserts them, both for the caller and for a double click.
  ValueListEditor1 = new QTableWidget(0, 2, this);
  ValueListEditor1->setHorizontalHeaderLabels({Text(1754), Text(1755)});
  ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
  ValueListEditor1->verticalHeader()->hide();
  OkB = new QPushButton(Text(1751), this);
  CancelB = new QPushButton(Text(1752), this);
  auto* lists = new QHBoxLayout;
  lists->addWidget(FieldsLB, 1);
  lists->addWidget(ValueListEditor1, 2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(lists);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  resize(480, 300);
  // Adds the field with an empty caption for the user to fill in. The result is ignored, so a
  // field already listed or a full list simply changes nothing.
  connect(FieldsLB, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
    AddField(FromQString(i->text()), {});
  });
  // A double click on a row asks to delete it; a caption is edited by
  // typing over it or by clicking it once more.
  ValueListEditor1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
  connect(ValueListEditor1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { AskDeleteRow(row); });
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the available fields are reloaded, so rows the caller added before showing the dialog
// remain.
void TfUserWhereFieldsForm::showEvent(QShowEvent* event) {
  FieldsLB->clear();
  FieldsLB->addItems(DictionaryFieldList(DataSetName));
  QDialog::showEvent(event);
}

bool TfUserWhereFieldsForm::AddField(const AnsiString& field, const AnsiString& caption) {
  const int rows = ValueListEditor1->rowCount();
  if (rows >= kUserListRoom) return false;
  // Relies on each row having an item in column 0, as the rows inserted below do. A row put in by
  // other means needs one too.
  for (int r = 0; r < rows; ++r)
    if (FromQString(ValueListEditor1->item(r, 0)->text()) == field) return false;
  // The old row count is the index of the new last row: with 2 rows, the new one is row 2.
  ValueListEditor1->insertRow(rows);
  auto* key = new QTableWidgetItem(ToQString(field));
  // The field name is made read-only, since typing over it could produce a duplicate that the
  // check above would not see.
  key->setFlags(key->flags() & ~Qt::ItemIsEditable);
  ValueListEditor1->setItem(rows, 0, key);
  ValueListEditor1->setItem(rows, 1, new QTableWidgetItem(ToQString(caption)));
  return true;
}

void TfUserWhereFieldsForm::AskDeleteRow(int row) {
  if (row < 0 || row >= ValueListEditor1->rowCount()) return;
  // Any answer other than Yes, including closing the box, keeps the row.
  if (UiService().MessageBox(LoadLocaleStr(1753), {}, MB_YESNO | MB_ICONWARNING) == IDYES)
    ValueListEditor1->removeRow(row);
}

// A cell without an item is read as an empty string, so a missing caption does not stop the
// reading.
std::vector<std::pair<AnsiString, AnsiString>> TfUserWhereFieldsForm::Rows() const {
  std::vector<std::pair<AnsiString, AnsiString>> rows;
  for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
    const QTableWidgetItem* key = ValueListEditor1->item(r, 0);
    const QTableWidgetItem* value = ValueListEditor1->item(r, 1);
    rows.emplace_back(key ? FromQString(key->text()) : AnsiString(), value ? FromQString(value->text()) : AnsiString());
  }
  return rows;
}

}  // namespace vr
