// The stored-procedure editor.
#include "design-forms/sources/TProcedureParamForm.h"

#include <sql.h>
#include <sqlext.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TfProgressForm.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/data/OdbcTypeMap.h"
#include "platform/data/TADOStoredProc.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Base64.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The longest project parameter name a ":name" value gives.
constexpr size_t kMaxParamNameLength = 255;

// The default also names direction 0, which StoredProcParamDirection gives for a type the driver
// does not know: such a parameter still gets a row in the list.
QString DirectionText(int code) {
  switch (code) {
    case kProcParamInput: return U("输入");
    case kProcParamInputOutput: return U("输入并输出");
    case kProcParamOutput: return U("输出");
    case kProcParamReturnValue: return U("返回值");
    default: return U("未定义");
  }
}

// A column the driver did not return and a null in it both read as empty text, so LoadParams needs
// no check of its own before each read.
AnsiString Text(const TClientDataSet& ds, const char* name) {
  TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsString() : AnsiString();
}

// An absent or null number reads as 0. For PARAMETER_TYPE that equals SQL_PARAM_TYPE_UNKNOWN, so
// the parameter ends up with direction 0 and is shown as undefined.
int Number(const TClientDataSet& ds, const char* name) {
  TField* f = ds.FindField(name);
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// The text widened for the screen: every text of this form is CP936 inside.
QString Q(const AnsiString& s) { return ToQString(s); }

}  // namespace

// The driver's numbers must not be stored as they come: its 4 is an output, while a stored 4 is a
// return value. Driver 4 becomes 3 here and driver 5 becomes 4; SaveParams writes the results into
// the data source, so the mapping is part of the stored format.
int StoredProcParamDirection(int driverParamType) {
  switch (driverParamType) {
    case SQL_PARAM_INPUT: return kProcParamInput;
    case SQL_PARAM_INPUT_OUTPUT: return kProcParamInputOutput;
    case SQL_PARAM_OUTPUT: return kProcParamOutput;
    case SQL_RETURN_VALUE: return kProcParamReturnValue;
    default: return 0;  // SQL_RESULT_COL, SQL_PARAM_TYPE_UNKNOWN
  }
}

// Builds and wires the widgets but loads nothing: the caller runs LoadProcedures and then
// LoadNode. The main window and the connection are kept by reference and must outlive the form.
TProcedureParamForm::TProcedureParamForm(TReportsFormBase& mainWindow, TOstraDataBase& connection)
    : TVessaBaseForm(&mainWindow), MainWindow_(mainWindow), Connection_(connection) {
  setObjectName("ProcedureParamForm");
  setWindowTitle(Q(LoadLocaleStr(kProcedureCaptionText)));
  auto* main = new QVBoxLayout(this);
  main->addWidget(new QLabel(U("选择需要的存储过程(双击表示选中)"), this));
  ProcedureList = new QListWidget(this);
  ProcedureList->setObjectName("ProcedureList");
  main->addWidget(ProcedureList, 1);
  RefreshButton = new QPushButton(U("重新刷新存储过程"), this);
  RefreshButton->setObjectName("RefreshButton");
  main->addWidget(RefreshButton, 0, Qt::AlignLeft);
  main->addWidget(new QLabel(U("存储过程参数"), this));
  ParamList = new QTreeWidget(this);
  ParamList->setObjectName("ParamList");
  ParamList->setRootIsDecorated(false);
  ParamList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The tree's own cell editing stays off because values are typed into ValueEditor, which is laid
  // over the value cell.
  ParamList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ParamList->setHeaderLabels({U("参数名称"), U("参数类型"), U("数据类型"), U("参数值")});
  ParamList->setColumnWidth(ColName, 90);
  ParamList->setColumnWidth(ColDirection, 90);
  ParamList->setColumnWidth(ColType, 100);
  ParamList->setColumnWidth(ColValue, 110);
  main->addWidget(ParamList, 1);
  // A child of the viewport, since PlaceValueEditor takes its geometry from visualRect, which
  // answers in viewport coordinates.
  ValueEditor = new QWidget(ParamList->viewport());
  ValueEditor->setObjectName("ValueEditor");
  auto* editorBox = new QHBoxLayout(ValueEditor);
  editorBox->setContentsMargins(0, 0, 0, 0);
  editorBox->setSpacing(0);
  ValueEdit = new QLineEdit(ValueEditor);
  ValueEdit->setObjectName("ValueEdit");
  ValueButton = new QToolButton(ValueEditor);
  ValueButton->setObjectName("ValueButton");
  ValueButton->setText(U("..."));
  editorBox->addWidget(ValueEdit, 1);
  editorBox->addWidget(ValueButton);
  ValueEditor->hide();
  auto* resultRow = new QHBoxLayout;
  resultRow->addWidget(new QLabel(U("指定的输出结果集参数："), this));
  ResultSetBox = new QComboBox(this);
  ResultSetBox->setObjectName("ResultSetBox");
  resultRow->addWidget(ResultSetBox, 1);
  main->addLayout(resultRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CancelButton = new QPushButton(U("退出不保存"), this);
  CancelButton->setObjectName("CancelButton");
  SaveButton = new QPushButton(U("保存并退出"), this);
  SaveButton->setObjectName("SaveButton");
  buttons->addWidget(CancelButton);
  buttons->addWidget(SaveButton);
  main->addLayout(buttons);
  resize(440, 520);

  connect(ProcedureList, &QListWidget::itemDoubleClicked, this, [this] { ProcedureListDblClick(); });
  connect(RefreshButton, &QPushButton::clicked, this, [this] { ShowCatalogMenu(); });
  // The order matters: editing_ still points to the row being left, so its text is stored first;
  // PlaceValueEditor then overwrites the editor with the new row's value.
  connect(ParamList, &QTreeWidget::currentItemChanged, this, [this] {
    ValueEditExit();
    PlaceValueEditor();
  });
  connect(ValueEdit, &QLineEdit::editingFinished, this, [this] { ValueEditExit(); });
  // Enter presses no button of the dialog (the first push button would be
  // its default otherwise, and Enter on a chosen row would open the
  // catalogue menu, whose first line then reloads the list and clears the
  // rows); in the value editor it stores the value.
  ValueEdit->installEventFilter(this);
  for (QPushButton* b : {RefreshButton, CancelButton, SaveButton}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(ValueButton, &QToolButton::clicked, this, [this] {
    // The project's parameters, for a ":name" reference.
    QMenu menu(this);
    if (const TOstraXMLNode2* params = MainWindow_.Project().XmlParamsRoot)
      for (const auto& p : params->Children) {
        const AnsiString name = p->GetAttribute("Name");
        // The menu line is for reading only, the data carries the value itself: a parameter A with
        // display name B shows as "A - B" and yields ":A".
        menu.addAction(Q(name + " - " + p->GetAttribute("DisplayName")))->setData(Q(":" + name));
      }
    if (QAction* chosen = menu.exec(ValueButton->mapToGlobal(QPoint(0, ValueButton->height())))) {
      ValueEdit->setText(chosen->data().toString());
      // setText does not emit editingFinished, so the chosen reference is put into the row here.
      ValueEditExit();
    }
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
}

TProcedureParamForm::~TProcedureParamForm() = default;

// Answering true swallows the key press: neither the line edit nor the dialog behind it sees
// Enter. Return and the keypad's Enter are separate key codes and both are caught.
bool TProcedureParamForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ValueEdit && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ValueEditExit();
      return true;
    }
  }
  return TVessaBaseForm::eventFilter(watched, e);
}

QTreeWidgetItem* TProcedureParamForm::Selected() const { return ParamList->currentItem(); }

// Fills ProcedureList and Procedures in step: a row number in the list is the index into
// Procedures, which ProcedureListDblClick and LoadParams rely on. Anything that skips or sorts
// entries has to do it in both.
void TProcedureParamForm::LoadProcedures() {
  Procedures.clear();
  ProcedureList->clear();
  // The connection's schema cache, filled under the host's progress window
  // (the catalogue of a server may take a while); a failure reaches the
  // caller once the window has closed.
  TfProgressForm& progress = MainWindow_.ProgressForm();
  std::exception_ptr failure;
  // With a progress run already going on, the names are loaded directly instead of starting a
  // second run on the same window; a failure then goes straight to the caller.
  if (progress.Running) {
    LoadProcedureNames(Connection_);
  } else {
    progress.Label1 = LoadLocaleStr(kLoadingProceduresText);
    progress.Button1 = LoadLocaleStr(kHideText);
    progress.SetWorkProc([this, &failure](TfProgressForm& form) {
      try {
        LoadProcedureNames(Connection_);
      } catch (...) {
        failure = std::current_exception();
      }
      // Reached after success and after failure alike, so the window closes either way; only
      // `failure` tells the two apart.
      form.SetModalResult(mrOk);
    });
    progress.Execute();
    // The work procedure holds a reference to the local `failure`, so it is taken off the shared
    // progress form before this method can be left, the rethrow included.
    progress.SetWorkProc(nullptr);
    if (failure) std::rethrow_exception(failure);
  }
  // In the cache's order: catalogue, schema, name.
  for (const auto& o : Connection_.ProcedureCache) {
    const auto* r = dynamic_cast<const TOstraTableInfo*>(o.get());
    // Entries of another type or without a name are left out of the list and of Procedures
    // together, which keeps the indexes equal.
    if (!r || r->Name.empty()) continue;
    ProcedureList->addItem(Q(r->Name));
    Procedures.push_back({r->Catalog, r->Schema, r->Name});
  }
}

// Offers each row that is not a plain input, so rows with directions 1, 2 and 4 give the last two.
// Direction 0 is offered as well. The first one is preselected; LoadNode changes that when the
// stored entries mark another.
void TProcedureParamForm::FillResultSetBox() {
  ResultSetBox->clear();
  for (int i = 0; i < ParamList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ParamList->topLevelItem(i);
    if (row->data(ColName, kDirectionRole).toInt() != kProcParamInput) ResultSetBox->addItem(row->text(ColName));
  }
  if (ResultSetBox->count() > 0) ResultSetBox->setCurrentIndex(0);
}

void TProcedureParamForm::LoadParams(int index) {
  // Dropped before the list is cleared: clearing deletes the row items, and a later ValueEditExit
  // must not write through a pointer to a deleted one.
  editing_ = nullptr;
  ValueEditor->hide();
  ParamList->clear();
  ResultSetBox->clear();
  // Set before the range check, so LoadParams(-1) empties the lists and leaves no procedure
  // chosen; ShowCatalogMenu uses it that way.
  CurrentProcedure = index;
  if (index < 0 || static_cast<size_t>(index) >= Procedures.size()) return;
  const TProcedure& p = Procedures[static_cast<size_t>(index)];
  if (auto* raw = dynamic_cast<TADOStoredProc*>(MainWindow_.Project().FindDataSourceComponent(Record, hkRawDataSet)))
    raw->ProcedureName = p.Name;
  TClientDataSet ds;
  // All three parts of the cached entry go into the query, so the parameters asked for are those
  // of this catalogue and schema, not just of any procedure with the same name.
  Connection_.OpenSchema(siProcedureParameters, {Variant(p.Catalog), Variant(p.Schema), Variant(p.Name)}, ds);
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int direction = StoredProcParamDirection(Number(ds, "PARAMETER_TYPE"));
    // The driver's own number is tested, because direction 0 stands for result columns and unknown
    // types alike, and the latter keep their row.
    if (Number(ds, "PARAMETER_TYPE") == SQL_RESULT_COL) continue;  // a column of the result, no parameter
    AnsiString name = Text(ds, "PARAMETER_NAME");
    // A nameless parameter needs a name to be chosen as the result set: SaveParams takes an empty
    // text in ResultSetBox as no choice at all.
    if (name.empty()) name = kReturnCursorName;
    const TFieldType fieldType = FieldTypeFromSqlType(Number(ds, "DATA_TYPE"), Number(ds, "COLUMN_SIZE"),
                                                      Number(ds, "DECIMAL_DIGITS"));
    auto* row = new QTreeWidgetItem(ParamList);
    row->setText(ColName, Q(name));
    row->setText(ColDirection, DirectionText(direction));
    row->setText(ColType, Q(Text(ds, "TYPE_NAME")));
    // The codes travel with the row as item data; FillResultSetBox, PlaceValueEditor and
    // SaveParams read them from here, never from the translated texts in the columns.
    row->setData(ColName, kDirectionRole, direction);
    row->setData(ColName, kDataTypeRole, ProviderTypeFromFieldType(fieldType));
  }
  FillResultSetBox();
}

// Needs LoadProcedures to have run, since the stored name is looked up in Procedures. The
// comparison ignores case and the first match in list order wins. A name that is not found leaves
// a new form without parameter rows, and the stored values are then not shown.
void TProcedureParamForm::LoadNode(TOstraXMLNode2* node) {
  Node = node;
  ReadDataSourceNode(node, Record);
  const AnsiString name = DecodeBase64(Record.SourceDesc);
  if (auto* raw = dynamic_cast<TADOStoredProc*>(MainWindow_.Project().FindDataSourceComponent(Record, hkRawDataSet)))
    raw->ProcedureName = name;
  int index = -1;
  for (size_t i = 0; i < Procedures.size(); ++i)
    if (SameText(Procedures[i].Name, name)) {
      index = static_cast<int>(i);
      break;
    }
  if (index >= 0) {
    // Making the row current does not load anything, as only a double click is connected;
    // LoadParams is therefore called directly.
    ProcedureList->setCurrentRow(index);
    LoadParams(index);
  }
  const AnsiString prefix = kProcFixedValueName;
  // Entries and rows are matched by position, not by name: entry 0 fills row 0. Entries beyond the
  // last row are dropped, and rows without an entry stay blank.
  for (size_t i = 0; i < Record.DataParams.size(); ++i) {
    const TXmlDataParams& e = Record.DataParams[i];
    QTreeWidgetItem* row = static_cast<int>(i) < ParamList->topLevelItemCount()
                               ? ParamList->topLevelItem(static_cast<int>(i))
                               : nullptr;
    if (!row) break;
    // The name's prefix tells the two kinds apart, ignoring case: "LUMO_ProcedureParamValue_2"
    // shows the entry's Value, while a name such as "Dept" shows as ":Dept".
    const bool fixed = e.Name.size() >= prefix.size() && SameText(e.Name.substr(0, prefix.size()), prefix);
    row->setText(ColValue, Q(fixed ? e.Value : ":" + e.Name));
    // The last character of Type is the result-set mark that SaveParams writes.
    if (!e.Type.empty() && e.Type.back() == '1') ResultSetBox->setCurrentText(row->text(ColName));
  }
}

void TProcedureParamForm::ProcedureListDblClick() {
  const int index = ProcedureList->currentRow();
  if (index < 0) {
    MainWindow_.ShowReportError(LoadLocaleStr(kProcedureWordText), LoadLocaleStr(kProcedureChoiceErrorText),
                                AnsiString(), true);
    return;
  }
  // A double click on the procedure already shown does nothing, because a reload would clear the
  // values typed so far.
  if (index != CurrentProcedure) LoadParams(index);
}

void TProcedureParamForm::PlaceValueEditor() {
  QTreeWidgetItem* row = Selected();
  // Cleared first and set again only at the end, so without a row, or on an output, ValueEditExit
  // has nothing to write to.
  editing_ = nullptr;
  if (!row) {
    ValueEditor->hide();
    return;
  }
  const int direction = row->data(ColName, kDirectionRole).toInt();
  // Only these two are refused: input, input-and-output and undefined parameters can all take a
  // value.
  if (direction == kProcParamOutput || direction == kProcParamReturnValue) {
    ValueEdit->clear();
    ValueEditor->hide();  // an output gets no value
    return;
  }
  ValueEdit->setText(row->text(ColValue));
  ValueEditor->setGeometry(ParamList->visualRect(ParamList->indexFromItem(row, ColValue)));
  ValueEditor->show();
  editing_ = row;
}

void TProcedureParamForm::ValueEditExit() {
  // Safe to repeat, as it only copies the text again: Enter, loss of focus, a row change and
  // saving may all call it for one edit. isHidden is true only for an editor hidden on purpose,
  // whereas isVisible would also depend on the dialog being on screen.
  if (editing_ && !ValueEditor->isHidden()) editing_->setText(ColValue, ValueEdit->text());
}

bool TProcedureParamForm::SaveParams() {
  ValueEditExit();
  const int rows = ParamList->topLevelItemCount();
  // Checked before Record is touched, so a refusal leaves the record and the node as they were.
  if (static_cast<size_t>(rows) > kMaxDataSourceParams) {
    // The data source keeps at most this many: refuse rather than cut.
    MainWindow_.ShowReportError(LoadLocaleStr(kProcedureWordText), LoadLocaleStr(kTooManyProcParamsText),
                                AnsiString(), true);
    return false;
  }
  // With no procedure chosen the name is empty and there are no rows, so an empty source without
  // parameters is saved.
  const AnsiString procName = CurrentProcedure >= 0 ? Procedures[static_cast<size_t>(CurrentProcedure)].Name : AnsiString();
  if (auto* raw = dynamic_cast<TADOStoredProc*>(MainWindow_.Project().FindDataSourceComponent(Record, hkRawDataSet)))
    raw->ProcedureName = procName;
  Record.SourceDesc = EncodeBase64(procName);
  const AnsiString resultName = FromQString(ResultSetBox->currentText());
  // Rebuilt from the rows, one entry for each, outputs included: LoadNode matches by position, so
  // a row left out would shift the values after it.
  Record.DataParams.clear();
  for (int i = 0; i < rows; ++i) {
    const QTreeWidgetItem* row = ParamList->topLevelItem(i);
    const AnsiString value = FromQString(row->text(ColValue));
    const AnsiString rowName = FromQString(row->text(ColName));
    TXmlDataParams entry;
    bool reference = false;
    if (!value.empty() && value[0] == ':') {
      // The colon is cut off for the lookup: ":Dept" asks the project for "Dept".
      const AnsiString name = value.substr(1, kMaxParamNameLength);
      if (MainWindow_.Project().FindParamNode(name)) {
        entry.Name = name;
        reference = true;
      } else {
        // The message does not stop the save. `reference` stays false, so the text is stored below
        // as a fixed value, colon included, and shows unchanged when the node is loaded again.
        MainWindow_.ShowReportError(LoadLocaleStr(kProcedureWordText),
                                    LoadLocaleStr(kParamPrefixText) + name + "\r\n" +
                                        LoadLocaleStr(kUndeclaredParamText),
                                    AnsiString(), true);
      }
    }
    if (!reference) {
      entry.Name = AnsiString(kProcFixedValueName) + IntToStr(i);
      entry.Value = value;
    }
    const bool isResult = !resultName.empty() && SameText(rowName, resultName);
    // An input-and-output row with data type code 200 that is not the result set gives "2_200_0".
    // The mark must stay last, where LoadNode looks for it.
    entry.Type = IntToStr(row->data(ColName, kDirectionRole).toInt()) + "_" +
                 IntToStr(row->data(ColName, kDataTypeRole).toInt()) + "_" + (isResult ? "1" : "0");
    Record.DataParams.push_back(std::move(entry));
  }
  if (Node) UpdateDataSourceNode(Record, *Node);
  return true;
}

void TProcedureParamForm::SaveButtonClick() {
  setResult(0);
  // The dialog closes only after a successful save; a refusal keeps it open with the input in
  // place.
  if (SaveParams()) accept();
}

void TProcedureParamForm::ShowCatalogMenu() {
  // The connection's own database first, then each further one it lists;
  // choosing one makes it the default database and reloads the list.
  QMenu menu(this);
  const AnsiString& own = Connection_.DefDataBase;
  const AnsiString& current = Connection_.CurrentDefaultDatabase();
  QAction* first = menu.addAction(Q(LoadLocaleStr(kDefaultDatabaseText) + " - " + own));
  first->setCheckable(true);
  first->setChecked(SameText(current, own));
  first->setData(Q(own));
  bool separated = false;
  for (int i = 0; i < Connection_.CatalogNames.Count(); ++i) {
    const AnsiString name = Connection_.CatalogNames[i];
    // The connection's own database is already the first line of the menu.
    if (SameText(name, own)) continue;
    // One separator, placed just before the first further database; with none there is no stray
    // line at the end.
    if (!separated) menu.addSeparator();
    separated = true;
    QAction* a = menu.addAction(Q(LoadLocaleStr(kOtherDatabaseText) + " - " + name));
    a->setCheckable(true);
    a->setChecked(SameText(current, name));
    a->setData(Q(name));
  }
  QAction* chosen = menu.exec(RefreshButton->mapToGlobal(QPoint(0, RefreshButton->height())));
  if (!chosen) return;
  Connection_.SelectDefaultDatabase(FromQString(chosen->data().toString()));
  // The flag is raised for this one reload and put back on both ways out, so a failed load does
  // not leave it set for later ones.
  Connection_.RefreshSchema = true;
  try {
    LoadProcedures();
  } catch (...) {
    Connection_.RefreshSchema = false;
    throw;
  }
  Connection_.RefreshSchema = false;
  // The list has been rebuilt, so the old index could now mean another procedure: the choice and
  // its rows are dropped.
  LoadParams(-1);
}

// Answers false for a missing node, an unknown connection and Cancel alike. The node is read first
// because the form needs its connection on construction.
bool TProcedureParamForm::Execute(TReportsFormBase& mainWindow, TOstraXMLNode2* node) {
  if (!node) return false;
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  auto* list = static_cast<TOstraDataBaseListBase*>(mainWindow.ConnectionList);
  TOstraDataBase* connection = list ? list->FindDataBase(Variant(rec.UseDataBase)) : nullptr;
  if (!connection) return false;  // no connection of that name: no dialog
  list->Current = connection;
  TProcedureParamForm form(mainWindow, *connection);
  form.Record = rec;
  // Must come before LoadNode, which searches the list filled here.
  form.LoadProcedures();
  form.LoadNode(node);
  return form.exec() == QDialog::Accepted;
}

}  // namespace vr
