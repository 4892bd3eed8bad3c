// The field picker.
#include "designer/dialogs/TvrFieldsForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/CodeEditorTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Lets the user pick a data set and one of its fields, and turns the pair into a quoted field
// reference. Showing the form fills the data set list from the current report's dictionary; a
// change of data set then refills the field list through ListFields. The result is built in
// done(), which reads both selections back. The dictionary is looked up afresh on each use and is
// null when no report is current, which its callers check for.
const TvrDataDictionary* Dictionary() {
  TvrReport* report = Engine().CurReport;
  return report ? &report->Dictionary : nullptr;
}

// Qt keeps the current item apart from the selection, so an item counts here when it is both.
AnsiString SelectedText(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? ListItemText(item) : AnsiString();
}

}  // namespace

AnsiString& TvrFieldsForm::LastDataSet() {
  static AnsiString last;
  return last;
}

TvrFieldsForm::TvrFieldsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrFieldsForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextInsertDataField)));
  resize(360, 340);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  DatasetsLB = NewGlyphList(Splitter1, "DatasetsLB", EditorGlyph(TEditorGlyph::DataSet));
  FieldsLB = NewGlyphList(Splitter1, "FieldsLB", EditorGlyph(TEditorGlyph::Field));
  Label1 = new QLabel(ToQString(LoadLocaleStr(kTextFieldsHint)), this);
  Label1->setObjectName("Label1");
  LayOutAboveOkCancelRow(*this, {{Splitter1, 1}, Label1}, Button1, Button2, {"Button1", "Button2"});
  connect(DatasetsLB, &QListWidget::itemClicked, this, [this] { ListFields(false); });
  connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { ListFields(false); });
  connect(DatasetsLB, &QListWidget::itemDoubleClicked, this, [this] { ListFields(true); });
  connect(FieldsLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TvrFieldsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DatasetsLB->clear();
  TStringList sets;
  if (const TvrDataDictionary* d = Dictionary()) d->GetDataSetList(sets);
  for (int i = 0; i < sets.Count(); ++i) AddListItem(DatasetsLB, sets[i]);
  if (DatasetsLB->count() == 0) return;
  // A remembered data set that this report lacks gives -1 and falls back to the first row.
  int row = sets.IndexOf(LastDataSet());
  if (row < 0) row = 0;
  DatasetsLB->setCurrentRow(row);
  ListFields(false);
}

void TvrFieldsForm::ListFields(bool openFirst) {
  FieldsLB->clear();
  const AnsiString set = SelectedText(DatasetsLB);
  const TvrDataDictionary* d = Dictionary();
  if (set.empty() || !d) return;
  TStringList fields;
  d->GetFieldList(set, fields, openFirst);
  for (int i = 0; i < fields.Count(); ++i) AddListItem(FieldsLB, fields[i]);
}

void TvrFieldsForm::done(int result) {
  // The result code is not consulted, so Cancel stores both selections too.
  LastDataSet() = SelectedText(DatasetsLB);
  const AnsiString field = SelectedText(FieldsLB);
  // Data set Orders and field Total give Orders."Total"; if either is missing the result is empty.
  // LastDataSet() must be assigned before this line, as it supplies the prefix.
  SelectedField = field.empty() || LastDataSet().empty() ? AnsiString() : LastDataSet() + ".\"" + field + "\"";
  QDialog::done(result);
  if (TvrReportDesigner* designer = Engine().CurDesigner; designer && designer->Visible) designer->SetFocus();
}

}  // namespace vr
