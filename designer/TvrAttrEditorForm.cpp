// TvrAttrEditorForm: the tag editor.
#include "designer/TvrAttrEditorForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/TvrExprForm.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrView.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53740, kInsertExpression = 53575, kOk = 55000, kCancel = 55001;

}  // namespace

// Lays out the edit line above the two buttons and wires them up. The button in Edit1 leads to
// Edit1ButtonClick, which gets its text through BuildExpression.
TvrAttrEditorForm::TvrAttrEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrAttrEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));
  Edit1 = new TvrComboEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->SetButtonHint(ToQString(LoadLocaleStr(kInsertExpression)));
  Edit1->setMinimumWidth(320);
  Edit1->OnButtonClick = [this](TvrComboEdit*) { Edit1ButtonClick(); };
  Button1 = new QPushButton(ToQString(LoadLocaleStr(kOk)), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(ToQString(LoadLocaleStr(kCancel)), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(Edit1);
  main->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // By default the expression comes from a nested modal form that starts empty; on cancel it
  // returns false and leaves the argument untouched.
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
  Edit1->setText(ToQString(view->Tag));
  // The tag is written only after acceptance, so cancelling changes nothing.
  if (exec() != QDialog::Accepted) return;
  // BeforeChange has to run while the view still holds its old tag. Without a current designer the
  // tag is set all the same.
  if (TvrReportDesigner* designer = Engine().CurDesigner) designer->BeforeChange();
  view->Tag = FromQString(Edit1->text());
}

void TvrAttrEditorForm::Edit1ButtonClick() {
  AnsiString expression;
  // The expression is inserted into the text already there instead of replacing it all, so a tag
  // can mix typed text and expressions.
  if (BuildExpression && BuildExpression(expression)) Edit1->insert(ToQString(expression));
}

}  // namespace vr
