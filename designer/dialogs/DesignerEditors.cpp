// The designer's editors in the engine's registry: the Qt dialogs.
#include "designer/dialogs/DesignerEditors.h"

#include <QApplication>
#include <QPointer>

#include "designer/host/DataComponentForms.h"
#include "designer/dialogs/ObjectEditorDialogs.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "designer/dialogs/TvrDataLinkForm.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/dialogs/TvrFieldsForm.h"
#include "designer/host/UserConditionForms.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TOstraUserControlClass.h"
#include "objects/TOstraSimpleWhere.h"
#include "objects/TOstraUserControl.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "output/forms/FormPlacement.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Connects the engine's editor registry with the Qt dialogs for data sets, SQL, user controls and
// memo text. The registry calls an editor with a view and, for some, a property name; the editor
// casts the view to the type it needs, fills a modal form, and copies the result back after OK.
// The bool editors answer false for a wrong view type, an unknown property or a cancelled dialog.
// The file also keeps the one text editor form of the process and runs the expression and field
// pickers for the designer window.
bool EditDataSet(TvrView* view, const AnsiString& property) {
  if (property == "Fields") {
    auto* ds = dynamic_cast<TvrADODataset*>(view);
    if (!ds) return false;
    TvrDBFieldsEditorForm form(*ds);
    form.exec();
    // The form works on the data set itself, so the answer comes from its Changed flag and not
    // from the way it was closed.
    return form.Changed;
  }
  if (property == "MasterFields") {
    auto* table = dynamic_cast<TvrADOTable*>(view);
    TDataSet* master = table ? table->MasterDataSet() : nullptr;
    if (!master) return false;
    // Kept for the comparison below: OK with the same link as before reports no change.
    const AnsiString before = table->Table().MasterFields();
    TvrADOFieldsLinkForm form(*table, *master);
    return form.exec() == QDialog::Accepted && table->Table().MasterFields() != before;
  }
  if (property == "Params") {
    auto* query = dynamic_cast<TvrADOQuery*>(view);
    if (!query) return false;
    TvrADOParamsForm form(*query);
    return form.exec() == QDialog::Accepted;
  }
  return false;
}

// `sql` is both start text and result; it is written only on OK, and OK answers true even when the
// text is the same.
bool EditSql(TvrView*, AnsiString& sql) {
  TvrDBSQLEditorForm form;
  form.SetSqlText(sql);
  if (form.exec() != QDialog::Accepted) return false;
  sql = form.SqlText();
  return true;
}

bool EditUserControl(TvrView* view, const AnsiString& property) {
  if (property == "UserFields") {
    auto* user = dynamic_cast<TOstraUserControl*>(view);
    if (!user) return false;
    TfUserWhereFieldsForm form;
    form.DataSetName = user->Data().UseDataSet;
    for (const TOstraUserField& f : user->Data().UserFields) form.AddField(f.FieldName, f.Caption);
    if (form.exec() != QDialog::Accepted) return false;
    std::vector<TOstraUserField> rows;
    for (const auto& [field, caption] : form.Rows()) rows.push_back({field, caption});
    user->SetUserFields(rows);
    return true;
  }
  auto* where = dynamic_cast<TOstraSimpleWhere*>(view);
  if (!where) return false;
  // The data set name only serves the forms below. Without a linked user control the cast gives
  // null and the name stays empty, but the lists can still be edited.
  auto* user = dynamic_cast<TOstraUserControlClass*>(where->Data().GetUserControlView());
  const AnsiString dataSet = user ? user->UseDataSet : AnsiString();
  if (property == "Wheres") {
    TfOstraWheresEditorForm form;
    form.DataSetName = dataSet;
    for (const TOstraWhere& w : where->Data().Wheres) form.ListView1->AddItem(w.Caption, w.Clause);
    if (form.exec() != QDialog::Accepted) return false;
    std::vector<TOstraWhere> entries;
    // The form's rows come as caption, then clause, while TOstraWhere is filled clause first;
    // swapping them here would store captions as conditions.
    for (const auto& [caption, clause] : form.Rows()) entries.push_back({clause, caption});
    where->SetWheres(entries);
    return true;
  }
  if (property == "OrderBys") {
    TfUserOrderByForm form;
    form.DataSetName = dataSet;
    for (const TOstraOrderBy& o : where->Data().OrderBys) form.ListView1->AddItem(o.Caption, o.Clause);
    if (form.exec() != QDialog::Accepted) return false;
    std::vector<TOstraOrderBy> entries;
    // The empty braces leave the middle member of TOstraOrderBy at its default, so that the
    // caption lands in the third.
    for (const auto& [caption, clause] : form.Rows()) entries.push_back({clause, {}, caption});
    where->SetOrderBys(entries);
    return true;
  }
  return false;
}

// The text and script editor of an object (no object: nothing to edit).
void EditMemo(TvrView* view) {
  if (!view) return;
  TvrReportDesigner* designer = Engine().CurDesigner;
  if (MemoEditorForm().ShowEditor(view) == mrOk && designer) designer->RedrawPage();
}

}  // namespace

// Call this anew each time and don't keep the reference: a later call deletes the form when the
// "SyntaxHighlight" setting has changed since it was made.
TvrTextEditorForm& MemoEditorForm() {
  // QPointer turns null when the form is deleted, by the line below or by Qt, and that null is
  // what makes the next step build a new one.
  static QPointer<TvrTextEditorForm> form;
  const bool highlight = ReadDesignerFlag("SyntaxHighlight", true);
  // The cast tells which kind exists now: a TvrEditorForm while highlighting is off, or another
  // form while it is on, is the wrong one and goes.
  if (form && (dynamic_cast<TvrEditorForm*>(form.data()) != nullptr) != highlight) delete form.data();
  if (!form) {
    if (highlight)
      form = new TvrEditorForm;
    else
      form = new TvrEditorForm1;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return *form;
}

// Wraps the text in brackets unless it is one bracketed expression already. "Total*2" becomes
// "[Total*2]" and "[Total]" stays. "[a]+[b]" also starts and ends with brackets, but the scan
// meets the second "[", so it becomes "[[a]+[b]]". Empty text stays empty.
AnsiString BracketExpression(const AnsiString& expression) {
  if (expression.empty()) return {};
  // One bracketed expression already: "[" at the start, "]" at the end and
  // no other "[" among the characters 2 to 256.
  if (expression.front() == '[' && expression.back() == ']' && !IsTrailByteAt(expression, expression.size() - 1)) {
    const std::string_view inner = std::string_view(expression).substr(1, 255);
    bool other = false;
    // Steps by whole characters, because the second byte of a double-byte character can equal "["
    // and must not count as one.
    for (size_t i = 0; i < inner.size() && !other; i += CharLength(inner, i)) other = inner[i] == '[';
    if (!other) return expression;
  }
  return "[" + expression + "]";
}

// Cancel and OK with an empty memo both give an empty string; a caller can't tell them apart.
AnsiString RunExpressionBuilder() {
  TvrExprForm form;
  if (form.exec() != QDialog::Accepted) return {};
  return BracketExpression(form.ExprText());
}

AnsiString RunFieldPicker() {
  TvrFieldsForm form;
  if (form.exec() != QDialog::Accepted || form.SelectedField.empty()) return {};
  return "[" + form.SelectedField + "]";
}

void InstallQtDesignerEditors(TvrEditorRegistration& registration) {
  registration.Add<TvrEditorId::Memo>(EditMemo);
  registration.Add<TvrEditorId::DataSet>(EditDataSet);
  registration.Add<TvrEditorId::Sql>(EditSql);
  registration.Add<TvrEditorId::UserControl>(EditUserControl);
  registration.Add<TvrEditorId::DataLinkFile>(ChooseDataLinkFile);
  InstallObjectEditorDialogs(registration);
}

}  // namespace vr
