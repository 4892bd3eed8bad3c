// The field and parameter picker.
#include "designer/host/TOstraFieldsForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/host/DesignLibraryState.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Runs the two-list picker. FillLists loads the left list and picks a starting row, ListFields
// refills the right list for that row, and Choice joins the two selections into the text that
// SelectField returns. The parameters' entry carries no mark of its own: ListFields, Choice and
// SelectField know it by a row at or past dataSetCount_, so the data sets must come first in the
// list and the count must match them.
constexpr int kTextCaption = 1860, kTextOk = 1861, kTextCancel = 1862, kTextProjectParams = 1863;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// Null when there are no globals or they hold no tools object. Both callers test for it and then
// show an empty list.
TOstraDataBaseTools* Tools() {
  TVessaFormBaseVarGlobals* g = DesignLibrary().Globals;
  return g ? g->DataBaseToolsObject() : nullptr;
}

// The names of the project's parameters, in the project's order.
void ProjectParamNames(TStringList& out) {
  TReportsFormBase* window = DesignLibrary().MainWindow;
  const TOstraXMLNode2* root = window ? window->Project().XmlParamsRoot : nullptr;
  if (!root) return;
  for (const auto& child : root->Children)
    if (SameText(child->Name, kXmlParam)) out.Add(child->GetAttribute("Name"));
}

QListWidgetItem* AddGlyphItem(QListWidget* list, const AnsiString& text, TEditorGlyph glyph) {
  QListWidgetItem* item = AddListItem(list, text);
  item->setData(kRowGlyphRole, EditorGlyph(glyph));
  return item;
}

}  // namespace

// Hands out a reference to a function-local static, so SelectField can assign through it. It is
// empty until a field of a data set is first picked.
AnsiString& TOstraFieldsForm::LastDataSet() {
  static AnsiString last;
  return last;
}

TOstraFieldsForm::TOstraFieldsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TOstraFieldsForm");
  setWindowTitle(Text(kTextCaption));
  resize(400, 300);
  lstDatasets = NewGlyphList(this, "lstDatasets", EditorGlyph(TEditorGlyph::DataSet));
  lstFields = NewGlyphList(this, "lstFields", EditorGlyph(TEditorGlyph::Field));
  OkB = new QPushButton(Text(kTextOk), this);
  OkB->setObjectName("OkB");
  OkB->setDefault(true);
  CancelB = new QPushButton(Text(kTextCancel), this);
  CancelB->setObjectName("CancelB");
  auto* lists = new QHBoxLayout;
  lists->addWidget(lstDatasets, 1);
  lists->addWidget(lstFields, 1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(lists, 1);
  main->addLayout(OkCancelButtonRow(OkB, CancelB));
  connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  connect(lstDatasets, &QListWidget::currentRowChanged, this, [this] { ListFields(); });
  connect(lstFields, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TOstraFieldsForm::FillLists(bool showDataSets, bool showParams) {
  // Without the blocker, clearing, filling and selecting would each be able to run ListFields
  // while dataSetCount_ is still out of step with the rows. The one call at the end replaces those
  // signals.
  const QSignalBlocker quiet(lstDatasets);
  lstDatasets->clear();
  dataSetCount_ = 0;
  if (showDataSets) {
    if (TOstraDataBaseTools* tools = Tools()) {
      TStringList names;
      tools->GetTableNames(names);
      for (int i = 0; i < names.Count(); ++i) AddGlyphItem(lstDatasets, names[i], TEditorGlyph::DataSet);
      // With three tables and the parameters' entry, rows 0 to 2 are data sets and row 3, equal to
      // the count, is the parameters.
      dataSetCount_ = names.Count();
    }
  }
  if (showParams) AddGlyphItem(lstDatasets, LoadLocaleStr(kTextProjectParams), TEditorGlyph::Category);
  int row = lstDatasets->count() > 0 ? 0 : -1;
  // Only data-set rows are compared, so a parameters' caption equal to the remembered name is not
  // taken for it. Without a match the first row stays chosen.
  for (int i = 0; i < dataSetCount_; ++i)
    if (SameText(ListItemText(lstDatasets->item(i)), LastDataSet())) row = i;
  lstDatasets->setCurrentRow(row);
  ListFields();
}

void TOstraFieldsForm::ListFields() {
  lstFields->clear();
  const int row = lstDatasets->currentRow();
  if (row < 0) return;
  TStringList names;
  const bool params = row >= dataSetCount_;
  if (params) ProjectParamNames(names);
  else if (TOstraDataBaseTools* tools = Tools()) tools->GetFieldNames(ListItemText(lstDatasets->item(row)), names);
  for (int i = 0; i < names.Count(); ++i)
    AddGlyphItem(lstFields, names[i], params ? TEditorGlyph::Variable : TEditorGlyph::Field);
}

AnsiString TOstraFieldsForm::Choice() const {
  const int row = lstDatasets->currentRow();
  const QListWidgetItem* field = lstFields->currentItem();
  // OK can be pressed with no current field, for example when the right list is empty; the answer
  // is then the same as for a cancel.
  if (row < 0 || !field) return {};
  if (row >= dataSetCount_) return ":" + ListItemText(field);
  return ListItemText(lstDatasets->item(row)) + "." + ListItemText(field);
}

AnsiString TOstraFieldsForm::SelectField(bool showDataSets, bool showParams) {
  FillLists(showDataSets, showParams);
  if (exec() != QDialog::Accepted) return {};
  const AnsiString choice = Choice();
  const int row = lstDatasets->currentRow();
  // A parameter pick or an empty choice leaves the remembered data set as it was.
  if (!choice.empty() && row < dataSetCount_) LastDataSet() = ListItemText(lstDatasets->item(row));
  return choice;
}

}  // namespace vr
