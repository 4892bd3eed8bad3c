// The variable picker.
#include "designer/dialogs/TvrVarForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/CodeEditorTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "platform/ui/QtText.h"

namespace vr {

// Lets the user pick a variable name from two linked lists. Each show refills the categories, with
// the system variables as the last row, and ListVariables then fills the second list for the
// selected row. Dictionary variables are returned by their listed text, system ones by position
// through SystemVariableAt, so this table and that function must keep the same order. Closing goes
// through done, which takes the choice and keeps the category in a static shared by all pickers.
const int kSystemVariableTexts[kOfferedSystemVariables] = {55110, 55112, 55113, 55114, 55115, 55116, 55117, 55118};

AnsiString SystemVariableAt(int position) {
  if (position < 0 || position >= kOfferedSystemVariables) return {};
  // Entry 1 is skipped: position 0 gives entry 0, position 1 gives entry 2, and the last position,
  // 7, gives entry 8.
  return SystemVariableNames[position == 0 ? 0 : position + 1];
}

AnsiString& TvrVarForm::LastCategory() {
  // A function-local static, handed out by reference so that done can assign it; it is empty until
  // a picker has been closed.
  static AnsiString last;
  return last;
}

TvrVarForm::TvrVarForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrVarForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextVariablesCaption)));
  resize(380, 300);
  CategoryLB = NewGlyphList(this, "CategoryLB", EditorGlyph(TEditorGlyph::Category));
  VarLB = NewGlyphList(this, "VarLB", EditorGlyph(TEditorGlyph::Variable));
  auto* lists = new QHBoxLayout;
  lists->addWidget(CategoryLB, 1);
  lists->addWidget(VarLB, 1);
  LayOutAboveOkCancelRow(*this, {{lists, 1}}, Button1, Button2, {"Button1", "Button2"});
  connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { ListVariables(); });
  // accept ends in done, so a double click takes the variable just as OK does.
  connect(VarLB, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TvrVarForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Blocks the row changes made while refilling, so ListVariables runs once, by the explicit call
  // at the end, when the list is complete.
  const QSignalBlocker quiet(CategoryLB);
  CategoryLB->clear();
  TStringList categories;
  if (TvrReport* report = Engine().CurReport) report->Dictionary.GetCategoryList(categories);
  // Has to be added last, since SystemCategorySelected knows this category only by its being the
  // final row.
  categories.Add(LoadLocaleStr(kTextSystemVariables));
  for (int i = 0; i < categories.Count(); ++i) AddListItem(CategoryLB, categories[i]);
  int row = -1;
  for (int i = 0; i < categories.Count() && row < 0; ++i)
    if (categories[i] == LastCategory()) row = i;
  // A remembered category that this report does not have falls back to the first row, which exists
  // even without a report.
  CategoryLB->setCurrentRow(row < 0 ? 0 : row);
  ListVariables();
}

bool TvrVarForm::SystemCategorySelected() const { return CategoryLB->currentRow() == CategoryLB->count() - 1; }

void TvrVarForm::ListVariables() {
  VarLB->clear();
  // Needed before the test below: in an empty list the current row, -1, equals count - 1 and would
  // pass for the system category.
  if (CategoryLB->currentRow() < 0) return;
  if (SystemCategorySelected()) {
    for (int id : kSystemVariableTexts) AddListItem(VarLB, LoadLocaleStr(id));
  } else if (TvrReport* report = Engine().CurReport) {
    TStringList vars;
    report->Dictionary.GetCategoryVars(ListItemText(CategoryLB->currentItem()), vars);
    for (int i = 0; i < vars.Count(); ++i) AddListItem(VarLB, vars[i]);
  }
  // Selecting the first variable lets OK return something without a further click.
  if (VarLB->count() > 0) VarLB->setCurrentRow(0);
}

void TvrVarForm::done(int result) {
  // On Cancel, or with no variable listed, SelectedVariable keeps what it had.
  if (result == QDialog::Accepted && VarLB->currentRow() >= 0) {
    SelectedVariable = SystemCategorySelected() ? SystemVariableAt(VarLB->currentRow())
                                                : ListItemText(VarLB->currentItem());
  }
  // Done for Cancel as well, so the next picker opens on the category last looked at.
  if (const QListWidgetItem* category = CategoryLB->currentItem()) LastCategory() = ListItemText(category);
  QDialog::done(result);
}

}  // namespace vr
