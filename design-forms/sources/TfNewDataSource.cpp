// The data-source dialog.
#include "design-forms/sources/TfNewDataSource.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/sources/RecordDialogRun.h"
#include "design-forms/sources/DataSourceSelection.h"
#include "design-forms/sources/TfCustData.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

// Creates or edits one data source record. The index of the kind box is the record's type number,
// and ApplyKind shows the rows that belong to that kind. LoadRecord and SaveRecord then ask which
// rows are hidden to decide which parts of the record to show or write, so ApplyKind has to run
// before either. OkButtonClick checks the input before accepting, and Execute leaves the run to
// RunOnCopy, giving it the load and save methods and the Record member.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A row of the form: its caption and its controls, shown and hidden whole.
QWidget* Row(QWidget* parent, const char* caption, std::initializer_list<QWidget*> controls) {
  // The controls arrive without a parent. Moving them into the row gives it their ownership and
  // lets one setHidden call on the row hide them all. Push buttons get stretch 0 and keep their
  // width, while other controls share the rest.
  auto* row = new QWidget(parent);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(U(caption), row);
  label->setMinimumWidth(90);
  box->addWidget(label);
  for (QWidget* c : controls) {
    c->setParent(row);
    box->addWidget(c, c->inherits("QPushButton") ? 0 : 1);
  }
  return row;
}

// The design library's connection list, none before it was bound.
__attribute__((no_sanitize("vptr"))) TOstraDataBaseListBase* ConnectionsOf(TReportsFormBase& w) {
  // A null list stays null through the cast, and the constructor tests for it.
  return static_cast<TOstraDataBaseListBase*>(w.ConnectionList);
}

}  // namespace

TfNewDataSource::TfNewDataSource(TReportsFormBase& mainWindow) : TVessaBaseForm(&mainWindow), MainWindow_(mainWindow) {
  setObjectName("fNewDataSource");
  setWindowTitle(U("建立新的数据源"));
  auto* grid = new QVBoxLayout(this);

  DataSourceTypeBox = new QComboBox;
  DataSourceTypeBox->setObjectName("DataSourceTypeBox");
  SourceNameEdit = new QLineEdit;
  SourceNameEdit->setObjectName("SourceNameEdit");
  DisplayNameEdit = new QLineEdit;
  DisplayNameEdit->setObjectName("DisplayNameEdit");
  ExpandClassEdit = new QLineEdit;
  ExpandClassEdit->setObjectName("ExpandClassEdit");
  ParentSourceEdit = new QLineEdit;
  ParentSourceEdit->setObjectName("ParentSourceEdit");
  ParentSourceEdit->setReadOnly(true);
  ParentSourceButton = new QPushButton(U("..."));
  ParentSourceButton->setObjectName("ParentSourceButton");
  ParentSourceButton->setFixedWidth(28);
  StructureButton = new QPushButton(U("定义数据源的数据结构"));
  StructureButton->setObjectName("StructureButton");
  ConnectionBox = new QComboBox;
  ConnectionBox->setObjectName("ConnectionBox");

  grid->addWidget(Row(this, "数据源类型：", {DataSourceTypeBox}));
  grid->addWidget(Row(this, "数据源名称：", {SourceNameEdit}));
  grid->addWidget(Row(this, "备注说明：", {DisplayNameEdit}));
  grid->addWidget(Row(this, "辅助类：", {ExpandClassEdit}));
  ParentRow = Row(this, "选择数据源：", {ParentSourceEdit, ParentSourceButton});
  grid->addWidget(ParentRow);
  StructureRow = Row(this, "数据结构：", {StructureButton});
  grid->addWidget(StructureRow);
  ConnectionRow = Row(this, "数据库链结：", {ConnectionBox});
  grid->addWidget(ConnectionRow);
  VisibleSQLBox = new QCheckBox(U("可视化编辑SQL语句"), this);
  VisibleSQLBox->setObjectName("VisibleSQLBox");
  grid->addWidget(VisibleSQLBox);
  ActiveBox = new QCheckBox(U("当前属于可用数据源"), this);
  ActiveBox->setObjectName("ActiveBox");
  ActiveBox->setChecked(true);
  // Shown for information: the box can't be changed, and SaveRecord writes Active as true to
  // match.
  ActiveBox->setEnabled(false);
  grid->addWidget(ActiveBox);
  auto* buttons = new QHBoxLayout;
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *this, U("确定"), U("取消"), "OkButton", "CancelButton");
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  grid->addLayout(buttons);
  resize(420, 300);

  const TStringList& kinds = MainWindow_.DataSourceKindNames();
  // The names must come in the order of the type numbers, because ApplyKind compares the index
  // with the dst constants and SaveRecord stores it as the type.
  for (int i = 0; i < kinds.Count(); ++i) DataSourceTypeBox->addItem(ToQString(kinds[i]));
  // Qt selects the first item added to an empty box. Resetting to -1 makes the user choose a kind,
  // which OkButtonClick insists on.
  DataSourceTypeBox->setCurrentIndex(-1);
  if (TOstraDataBaseListBase* list = ConnectionsOf(MainWindow_)) {
    for (TOstraDataBase* c : list->Connections) {
      TDataBaseXmlInfo info;
      c->GetXmlInfo(info);
      // Skipped before either list grows: ConnectionNames_ and ConnectionBox must stay parallel,
      // since the box shows display names while the record stores the database name at the same
      // index.
      if (info.DataBaseName.empty()) continue;
      ConnectionNames_.push_back(info.DataBaseName);
      ConnectionBox->addItem(ToQString(info.DisplayName));
    }
  }
  ConnectionBox->setCurrentIndex(-1);

  // Connected after the boxes are filled and the rows exist, so filling them doesn't trigger the
  // handler; the call at the end sets the starting state instead.
  connect(DataSourceTypeBox, &QComboBox::currentIndexChanged, this, [this](int) { ApplyKind(); });
  connect(SourceNameEdit, &QLineEdit::editingFinished, this, [this] {
    // The name is read-only for an existing source and isn't checked again.
    if (!SourceNameEdit->isReadOnly()) MainWindow_.CheckNameValid(SourceNameEdit);
  });
  connect(ParentSourceButton, &QPushButton::clicked, this, [this] { ParentSourceButtonClick(); });
  connect(StructureButton, &QPushButton::clicked, this, [this] { StructureButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  ApplyKind();
}

TfNewDataSource::~TfNewDataSource() = default;

void TfNewDataSource::LoadRecord(const TXmlDataSourceRecord& rec) {
  Record = rec;
  // A record that already has a name is an existing source. Its name gets locked below, and
  // OkButtonClick skips the name checks for it.
  EditMode = !rec.SourceName.empty();
  if (!EditMode) return;  // new: every field empty, no kind
  setWindowTitle(ToQString(LoadLocaleStr(kEditDataSourceCaptionText)));
  DisplayNameEdit->setText(ToQString(rec.DisplayName));
  SourceNameEdit->setText(ToQString(rec.SourceName));
  SourceNameEdit->setReadOnly(true);
  // A type beyond the known kinds leaves the box without a selection, so a kind must be chosen
  // before OK is accepted.
  DataSourceTypeBox->setCurrentIndex(rec.Type < DataSourceTypeBox->count() ? rec.Type : -1);
  // Stays -1 when no listed connection has the record's name, compared without regard to case. For
  // a kind that needs a connection, OK then asks for one.
  int position = -1;
  for (size_t i = 0; i < ConnectionNames_.size(); ++i)
    if (SameText(ConnectionNames_[i], rec.UseDataBase)) position = static_cast<int>(i);
  ConnectionBox->setCurrentIndex(position);
  ExpandClassEdit->setText(ToQString(rec.ExpandClass));
  // Called directly because the box signals only a change of index. It must come before the parent
  // name is set, as it clears that field while its row is hidden.
  ApplyKind();
  // isHidden tells what ApplyKind has set even before the dialog is on screen; isVisible would
  // still be false for all rows at this point.
  if (!ParentRow->isHidden()) ParentSourceEdit->setText(ToQString(rec.ParentSourceName));
  if (!VisibleSQLBox->isHidden()) VisibleSQLBox->setChecked(rec.VisibleSQL);
}

// With no kind selected the index is -1, which matches none of the constants, so all the optional
// rows are hidden.
void TfNewDataSource::ApplyKind() {
  const int kind = DataSourceTypeBox->currentIndex();
  ParentRow->setHidden(kind != dstOverSources);
  // Switching to another kind and back therefore starts with an empty parent field, not the
  // earlier choice.
  if (ParentRow->isHidden()) ParentSourceEdit->clear();
  StructureRow->setHidden(kind != dstCustomStructure);
  VisibleSQLBox->setHidden(kind != dstSql);
  ConnectionRow->setHidden(kind != dstSql && kind != dstStoredProc);
}

// The choice goes straight into Record. The edit shows it, and SaveRecord reads it back from
// there.
void TfNewDataSource::ParentSourceButtonClick() {
  SelectParentSources(MainWindow_, Record);
  ParentSourceEdit->setText(ToQString(Record.ParentSourceName));
}

void TfNewDataSource::StructureButtonClick() {
  AnsiString name;
  // Where the refusing conversion fails, the plain one supplies a name, so that EditStructure gets
  // to refuse it.
  if (!FromQStringRefusing(SourceNameEdit->text(), name)) name = FromQString(SourceNameEdit->text());
  if (name.empty()) {
    UiService().MessageBox(LoadLocaleStr(kNameFirstText), LoadLocaleStr(kErrorPrefixText), MB_OK | MB_ICONERROR);
    return;
  }
  // The structure editor writes its file on its own OK, so cancelling this dialog afterwards
  // doesn't undo the change.
  EditStructure(MainWindow_, name);
}

void TfNewDataSource::OkButtonClick() {
  setResult(0);
  const int kind = DataSourceTypeBox->currentIndex();
  // The same two kinds for which ApplyKind shows the connection row; the two places must be kept
  // in step, or OK would ask for a field the user can't see.
  const bool needsConnection = kind == dstSql || kind == dstStoredProc;
  if (DisplayNameEdit->text().isEmpty() || SourceNameEdit->text().isEmpty() || kind < 0 ||
      (needsConnection && ConnectionBox->currentIndex() < 0)) {
    UiService().MessageBox(LoadLocaleStr(kFillEveryFieldText), AnsiString(), MB_OK | MB_ICONWARNING);
    return;
  }
  if (!EditMode) {
    // The name check of the field's exit runs only when the field loses the
    // focus: an OK straight from the field must not let a bad name through.
    AnsiString name;
    // Also fills name, which the duplicate search below uses, so the conversion has to stay the
    // first half of the condition.
    if (!FromQStringRefusing(SourceNameEdit->text(), name) || !IsValidComponentName(name)) {
      UiService().MessageBox(LoadLocaleStr(kInvalidNameText), LoadLocaleStr(kErrorPrefixText),
                             MB_OK | MB_ICONERROR);
      SourceNameEdit->setFocus();
      return;
    }
    // Done for new sources alone, since an existing one would find its own node.
    if (MainWindow_.Project().FindDataSourceNode(name)) {
      MainWindow_.ShowReportError(LoadLocaleStr(kSourceExistsCaptionText),
                                  LoadLocaleStr(kSourceWordText) + LoadLocaleStr(kAlreadyExistsText), AnsiString(),
                                  true);
      return;
    }
  }
  accept();
}

void TfNewDataSource::SaveRecord() {
  Record.DisplayName = FromQString(DisplayNameEdit->text());
  Record.SourceName = FromQString(SourceNameEdit->text());
  Record.ExpandClass = FromQString(ExpandClassEdit->text());
  // The cast relies on OkButtonClick having refused an index of -1, which would become 255 here.
  Record.Type = static_cast<uint8_t>(DataSourceTypeBox->currentIndex());
  const int position = ConnectionBox->currentIndex();
  // The stored value comes from the parallel name list, not from the box's text. No selection
  // gives an empty name.
  Record.UseDataBase = position >= 0 && static_cast<size_t>(position) < ConnectionNames_.size()
                           ? ConnectionNames_[static_cast<size_t>(position)]
                           : AnsiString();
  Record.Active = true;
  // A custom structure has no parent sources, so a name left from an earlier kind is removed. For
  // kinds where neither row is shown, Record keeps the parent name it had.
  if (!StructureRow->isHidden()) Record.ParentSourceName.clear();
  if (!ParentRow->isHidden()) Record.ParentSourceName = FromQString(ParentSourceEdit->text());
  // Written for the SQL kind alone; for other kinds the flag loaded with the record is kept.
  if (!VisibleSQLBox->isHidden()) Record.VisibleSQL = VisibleSQLBox->isChecked();
}

bool TfNewDataSource::Execute(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec) {
  TfNewDataSource form(mainWindow);
  return RunOnCopy(form, rec, &TfNewDataSource::LoadRecord, &TfNewDataSource::SaveRecord, &TfNewDataSource::Record);
}

}  // namespace vr
