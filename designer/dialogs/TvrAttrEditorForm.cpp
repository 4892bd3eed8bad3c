// TvrAttrEditorForm: the tag editor.
#include "designer/dialogs/TvrAttrEditorForm.h"

#include <QPushButton>

#include "design-widgets/TOkCancelRow.h"
#include "designer/host/DesignerTexts.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrView.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53740;

}  // namespace

TvrAttrEditorForm::TvrAttrEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrAttrEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));
  Edit1 = new TvrComboEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->SetButtonHint(ToQString(LoadLocaleStr(kTextExpressionButton)));
  Edit1->setMinimumWidth(320);
  Edit1->OnButtonClick = [this](TvrComboEdit*) { Edit1ButtonClick(); };
  LayOutAboveOkCancelRow(*this, {Edit1}, Button1, Button2);
  // The builder lives on the stack for one run, so its text is copied out before the lambda
  // returns; on Cancel the caller's string stays untouched.
  BuildExpression = [this](AnsiString& expression) {
    TvrExprForm form(this);
    form.SetExprText("");
    if (form.exec() != QDialog::Accepted) return false;
    expression = form.ExprText();
    return true;
  };
}

void TvrAttrEditorForm::ShowEditor(TvrView* view) {
  if (!view) return;
  // The Tag is loaded again on each run, so text left in Edit1 by a cancelled run never carries
  // over to another object.
  Edit1->setText(ToQString(view->Tag));
  if (exec() != QDialog::Accepted) return;
  // This runs only after OK and before the Tag is written, while the view still holds its old
  // text. With no current designer the Tag is simply stored.
  if (TvrReportDesigner* designer = Engine().CurDesigner) designer->BeforeChange();
  view->Tag = FromQString(Edit1->text());
}

void TvrAttrEditorForm::Edit1ButtonClick() {
  AnsiString expression;
  // BuildExpression is tested first because calling an empty std::function throws.
  if (BuildExpression && BuildExpression(expression)) Edit1->insert(ToQString(expression));
}

}  // namespace vr
