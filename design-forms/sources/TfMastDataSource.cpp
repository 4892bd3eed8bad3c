// The master/detail link dialogs.
#include "design-forms/sources/TfMastDataSource.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/sources/RecordDialogRun.h"
#include "design-forms/sources/DataSourceSelection.h"
#include "engine/TOstraLocalize.h"
#include "foundation/SqlParamNames.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TxQuery.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

// Links a detail data source to a master through two parallel ";" lists, where position n of one
// belongs to position n of the other. TfMastDataSource keeps the link in Record; its buttons
// change Record and then copy the result into read-only edits. SelectLinkFields runs the pair
// dialog: ShowLinks turns the two lists into "master->detail" lines, ReadLinks turns them back,
// and the detail's own sort fields from SqlSortFields are added at the end. Cancelling the pair
// dialog leaves the record as it was.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Empty parts are kept, because a part's position is what pairs the master and detail lists:
// "A;;B" gives "A", "" and "B", and "A;" gives "A" and "".
std::vector<AnsiString> Split(const AnsiString& text, char sep) {
  std::vector<AnsiString> parts;
  // Without this an empty text would give one empty part, and ShowLinks would show a lone "->" for
  // a record without links.
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start));
    if (end == AnsiString::npos) break;
    start = end + 1;
  }
  return parts;
}

// Blanks for every kind of line break and tab, so that a keyword at a line's
// start is found as " WORD ".
AnsiString FlatBlanks(AnsiString s) {
  // One byte is replaced by one byte, so the length stays the same. SqlSortFields needs that,
  // since it applies positions from one text to another.
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return s;
}

// Asks for the client data set's names first and turns to the raw data set when there are none.
// Names are appended to the list, which is not cleared here.
void FieldNames(TReportsFormBase& w, const TXmlDataSourceRecord& rec, QListWidget* list) {
  TStringList names;
  w.GetDataSourceFieldNames(names, rec, hkClientDataSet);
  if (names.Count() == 0) w.GetDataSourceFieldNames(names, rec, hkRawDataSet);
  for (int i = 0; i < names.Count(); ++i) list->addItem(ToQString(names[i]));
}

}  // namespace

// ---- the pair dialog ----

TfSelectMastFieldForm::TfSelectMastFieldForm(QWidget* parent) : TVessaBaseForm(parent) {
  setObjectName("fSelectMastFieldForm");
  setWindowTitle(ToQString(LoadLocaleStr(kSelectMastFieldCaptionText)));
  auto* grid = new QGridLayout(this);
  MastFieldList = new QListWidget(this);
  MastFieldList->setObjectName("MastFieldList");
  DetailFieldList = new QListWidget(this);
  DetailFieldList->setObjectName("DetailFieldList");
  AddLinkButton = new QPushButton(U("增加关联"), this);
  AddLinkButton->setObjectName("AddLinkButton");
  LinkList = new QListWidget(this);
  LinkList->setObjectName("LinkList");
  DeleteLinkButton = new QPushButton(U("删除"), this);
  DeleteLinkButton->setObjectName("DeleteLinkButton");
  ClearLinksButton = new QPushButton(U("清除"), this);
  ClearLinksButton->setObjectName("ClearLinksButton");
  grid->addWidget(new QLabel(U("主数据源字段"), this), 0, 0);
  grid->addWidget(new QLabel(U("子数据源字段"), this), 0, 1);
  grid->addWidget(MastFieldList, 1, 0);
  grid->addWidget(DetailFieldList, 1, 1);
  grid->addWidget(AddLinkButton, 2, 0, 1, 2);
  grid->addWidget(new QLabel(U("主从关系"), this), 3, 0);
  grid->addWidget(LinkList, 4, 0, 1, 2);
  grid->addWidget(new QLabel(U("子数据源排序规则：主从关系字段 ＋ 自身排序"), this), 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DeleteLinkButton);
  buttons->addWidget(ClearLinksButton);
  const TOkCancelButtons okCancel =
      AddOkCancelButtons(*buttons, *this, U("确定"), U("取消"), "OkButton", "CancelButton", TOkDefault::No);
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  grid->addLayout(buttons, 6, 0, 1, 2);
  resize(400, 420);

  connect(MastFieldList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(DetailFieldList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(LinkList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(AddLinkButton, &QPushButton::clicked, this, [this] { AddLinkButtonClick(); });
  connect(DeleteLinkButton, &QPushButton::clicked, this, [this] { DeleteLinkButtonClick(); });
  // The double click has already made the item the current one, so the delete handler, which works
  // on the current row, removes the right pair.
  connect(LinkList, &QListWidget::itemDoubleClicked, this, [this] { DeleteLinkButtonClick(); });
  connect(ClearLinksButton, &QPushButton::clicked, this, [this] {
    LinkList->clear();
    UpdateButtons();
  });
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the starting state: no row is current yet, so adding and deleting are both disabled.
  UpdateButtons();
}

TfSelectMastFieldForm::~TfSelectMastFieldForm() = default;

// currentRow() is -1 when a list has no current row, which also covers an empty list.
void TfSelectMastFieldForm::UpdateButtons() {
  AddLinkButton->setEnabled(MastFieldList->currentRow() >= 0 && DetailFieldList->currentRow() >= 0);
  DeleteLinkButton->setEnabled(LinkList->currentRow() >= 0);
}

// The master list sets the number of lines. "A;B" with "X;Y;NAME" shows "A->X" and "B->Y"; the
// surplus NAME is dropped, which is where sort fields added by an earlier run stand. A master
// field without a partner is shown as "A->".
void TfSelectMastFieldForm::ShowLinks(const AnsiString& mastFields, const AnsiString& detailFields) {
  LinkList->clear();
  const std::vector<AnsiString> mast = Split(mastFields, ';');
  const std::vector<AnsiString> detail = Split(detailFields, ';');
  for (size_t i = 0; i < mast.size(); ++i)
    LinkList->addItem(ToQString(mast[i] + kLinkPairMark + (i < detail.size() ? detail[i] : AnsiString())));
  UpdateButtons();
}

// The reverse of ShowLinks; both strings are emptied first, so a list without pairs gives two
// empty strings.
void TfSelectMastFieldForm::ReadLinks(AnsiString& mastFields, AnsiString& detailFields) const {
  mastFields.clear();
  detailFields.clear();
  for (int i = 0; i < LinkList->count(); ++i) {
    const AnsiString pair = FromQString(LinkList->item(i)->text());
    // The text is cut at the first mark. If there is none, find returns npos, the whole text
    // counts as the master field and the detail field is empty.
    const size_t mark = pair.find(kLinkPairMark);
    const AnsiString m = pair.substr(0, mark);
    // The 2 is the length of kLinkPairMark and has to change along with it.
    const AnsiString d = mark == AnsiString::npos ? AnsiString() : pair.substr(mark + 2);
    // The separator depends on the index, not on whether the text is still empty, so an empty
    // field keeps its place: "A->" and "B->Y" give "A;B" and ";Y".
    mastFields += (i ? ";" : "") + m;
    detailFields += (i ? ";" : "") + d;
  }
}

void TfSelectMastFieldForm::AddLinkButtonClick() {
  const QListWidgetItem* m = MastFieldList->currentItem();
  const QListWidgetItem* d = DetailFieldList->currentItem();
  // The button is disabled without both selections, but the method is public and can be called
  // without the button.
  if (!m || !d) return;
  LinkList->addItem(m->text() + U(kLinkPairMark) + d->text());
  UpdateButtons();
}

void TfSelectMastFieldForm::DeleteLinkButtonClick() {
  const int row = LinkList->currentRow();
  // takeItem removes the item from the list and hands its ownership to the caller, so it must be
  // deleted here.
  if (row >= 0) delete LinkList->takeItem(row);
  UpdateButtons();
}

// ---- sort fields ----

AnsiString SqlSortFields(const AnsiString& sql) {
  // Positions are found where no literal, comment or quoted name can hold
  // them; the items are read with quoted names kept.
  const AnsiString search = FlatBlanks(UpperCase(BlankSqlLiterals(sql)));
  // Offsets found in the search text are applied to this one, so both must have the same length
  // and get the same treatment apart from the quoted names.
  const AnsiString keep = FlatBlanks(UpperCase(BlankSqlLiterals(sql, true)));
  // The blanks on both sides keep a name such as ORDER_NO from matching.
  const size_t order = search.find(" ORDER ");
  if (order == AnsiString::npos) return {};
  // 7 is the length of " ORDER ". This also skips the blank in front of BY, so the next line puts
  // one back for " BY " to match.
  const size_t from = order + 7;
  const AnsiString afterSearch = " " + search.substr(from);
  const size_t by = afterSearch.find(" BY ");
  if (by == AnsiString::npos) return {};
  // The same blank is put in front here, so the offset fits, and 4 skips " BY ". For "ORDER   BY
  // ID" with three blanks, BY is found at 2 and the items start at 6, which gives "ID".
  const AnsiString items = Trim((" " + keep.substr(from)).substr(by + 4));
  AnsiString result;
  // "A.ID DESC, NAME" gives "ID DESC;NAME": the text up to the first dot goes, while a direction
  // word stays with its field.
  for (const AnsiString& raw : Split(items, ',')) {
    AnsiString item = Trim(raw);
    const size_t dot = item.find('.');
    if (dot != AnsiString::npos) item = item.substr(dot + 1);
    result += (result.empty() ? "" : ";") + item;
  }
  return result;
}

AnsiString GetDetailSortFields(TReportsFormBase& mainWindow, const TXmlDataSourceRecord& rec) {
  if (rec.Type != dstSql && rec.Type != dstOverSources) return {};
  // The SQL text is read from the raw data set's component. A missing component needs no test of
  // its own: dynamic_cast of null gives null, so both casts fail and the result is empty.
  TComponent* c = mainWindow.Project().FindDataSourceComponent(rec, hkRawDataSet);
  AnsiString sql;
  if (auto* q = dynamic_cast<TADOQuery*>(c))
    sql = q->SQL().Text();
  else if (auto* x = dynamic_cast<TxQuery*>(c))
    sql = x->SQL;
  else
    return {};
  return SqlSortFields(sql);
}

void SelectLinkFields(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec) {
  TfSelectMastFieldForm form(&mainWindow);
  // If the master isn't found, its field list stays empty and no pair can be added, but the
  // record's present pairs are still shown and can be deleted.
  if (TOstraXMLNode2* node = mainWindow.Project().FindDataSourceNode(rec.MastSource.MastSourceName)) {
    TXmlDataSourceRecord master;
    ReadDataSourceNode(node, master);
    // Only the detail's data sets are there when the command runs (choosing
    // a source in the list drops the others'): the master's are made here.
    if (TOstraReportBase* host = mainWindow.GetReportHost()) host->CreateSourceDataSet(master);
    FieldNames(mainWindow, master, form.MastFieldList);
  }
  FieldNames(mainWindow, rec, form.DetailFieldList);
  form.ShowLinks(rec.MastSource.MastIndexName, rec.MastSource.DetailIndexName);
  if (form.exec() != QDialog::Accepted) return;
  // Overwrites both lists, which also drops the sort fields added last time. They are worked out
  // anew below, so running the dialog repeatedly does not pile them up.
  form.ReadLinks(rec.MastSource.MastIndexName, rec.MastSource.DetailIndexName);
  const AnsiString sort = GetDetailSortFields(mainWindow, rec);
  // Detail fields "X;Y" and a query ordered by NAME give "X;Y;NAME". With no pairs left nothing is
  // added, so a removed link doesn't leave a bare sort list behind.
  if (!sort.empty() && !rec.MastSource.DetailIndexName.empty()) rec.MastSource.DetailIndexName += ";" + sort;
}

// ---- the overview ----

TfMastDataSource::TfMastDataSource(TReportsFormBase& mainWindow)
    : TVessaBaseForm(&mainWindow), MainWindow_(mainWindow) {
  setObjectName("fMastDataSource");
  setWindowTitle(ToQString(LoadLocaleStr(kMastDataSourceCaptionText)));
  auto* grid = new QGridLayout(this);
  MastSourceEdit = new QLineEdit(this);
  MastSourceEdit->setObjectName("MastSourceEdit");
  // The three edits are read-only; their text comes from Record or is cleared along with it.
  MastSourceEdit->setReadOnly(true);
  MastSourceButton = new QPushButton(U("..."), this);
  MastSourceButton->setObjectName("MastSourceButton");
  MastSourceButton->setFixedWidth(28);
  MastFieldsEdit = new QLineEdit(this);
  MastFieldsEdit->setObjectName("MastFieldsEdit");
  MastFieldsEdit->setReadOnly(true);
  DetailFieldsEdit = new QLineEdit(this);
  DetailFieldsEdit->setObjectName("DetailFieldsEdit");
  DetailFieldsEdit->setReadOnly(true);
  LinkFieldsButton = new QPushButton(U("..."), this);
  LinkFieldsButton->setObjectName("LinkFieldsButton");
  LinkFieldsButton->setFixedWidth(28);
  grid->addWidget(new QLabel(U("主数据源："), this), 0, 0);
  grid->addWidget(MastSourceEdit, 0, 1);
  grid->addWidget(MastSourceButton, 0, 2);
  grid->addWidget(new QLabel(U("主数据源字段："), this), 1, 0);
  grid->addWidget(MastFieldsEdit, 1, 1);
  grid->addWidget(new QLabel(U("子数据源字段："), this), 2, 0);
  grid->addWidget(DetailFieldsEdit, 2, 1);
  grid->addWidget(LinkFieldsButton, 2, 2);
  auto* buttons = new QHBoxLayout;
  ClearLinkButton = new QPushButton(U("清除主从关系"), this);
  ClearLinkButton->setObjectName("ClearLinkButton");
  buttons->addWidget(ClearLinkButton);
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *this, U("确定"), U("取消"), "OkButton", "CancelButton");
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  grid->addLayout(buttons, 3, 0, 1, 3);
  grid->setColumnMinimumWidth(1, 260);

  connect(MastSourceButton, &QPushButton::clicked, this, [this] { MastSourceButtonClick(); });
  connect(LinkFieldsButton, &QPushButton::clicked, this, [this] { LinkFieldsButtonClick(); });
  connect(ClearLinkButton, &QPushButton::clicked, this, [this] { ClearLinkButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TfMastDataSource::~TfMastDataSource() = default;

void TfMastDataSource::LoadRecord(const TXmlDataSourceRecord& rec) {
  Record = rec;
  // Without a master name there is no link to show, so the edits stay empty; Record has already
  // been copied whole.
  if (rec.MastSource.MastSourceName.empty()) return;
  MastSourceEdit->setText(ToQString(rec.MastSource.MastSourceName));
  MastFieldsEdit->setText(ToQString(rec.MastSource.MastIndexName));
  DetailFieldsEdit->setText(ToQString(rec.MastSource.DetailIndexName));
}

// The selection works directly on Record. The edit is refreshed in either case, and if nothing was
// chosen it shows the same name again.
void TfMastDataSource::MastSourceButtonClick() {
  SelectMasterSource(MainWindow_, Record);
  MastSourceEdit->setText(ToQString(Record.MastSource.MastSourceName));
}

void TfMastDataSource::LinkFieldsButtonClick() {
  SelectLinkFields(MainWindow_, Record);
  MastFieldsEdit->setText(ToQString(Record.MastSource.MastIndexName));
  DetailFieldsEdit->setText(ToQString(Record.MastSource.DetailIndexName));
}

void TfMastDataSource::ClearLinkButtonClick() {
  MastSourceEdit->clear();
  MastFieldsEdit->clear();
  DetailFieldsEdit->clear();
  // Clearing the edits isn't enough: SaveRecord doesn't write the master name, so it would stay in
  // Record.
  Record.MastSource = {};
}

void TfMastDataSource::OkButtonClick() {
  setResult(0);
  // The master source and its fields must be both filled or both empty. A master without fields is
  // refused, while two empty edits are a valid record without a link.
  if (MastSourceEdit->text().isEmpty() != MastFieldsEdit->text().isEmpty()) {
    MainWindow_.ShowReportError(LoadLocaleStr(kLinkCaptionText), LoadLocaleStr(kLinkErrorText), AnsiString(), true);
    return;
  }
  accept();
}

// The master name isn't copied, because MastSourceButtonClick and ClearLinkButtonClick already
// change it in Record.
void TfMastDataSource::SaveRecord() {
  Record.MastSource.MastIndexName = FromQString(MastFieldsEdit->text());
  Record.MastSource.DetailIndexName = FromQString(DetailFieldsEdit->text());
}

bool TfMastDataSource::Execute(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec) {
  TfMastDataSource form(mainWindow);
  return RunOnCopy(form, rec, &TfMastDataSource::LoadRecord, &TfMastDataSource::SaveRecord, &TfMastDataSource::Record);
}

}  // namespace vr
