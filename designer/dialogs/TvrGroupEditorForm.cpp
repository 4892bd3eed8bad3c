// The group band's condition editor.
#include "designer/dialogs/TvrGroupEditorForm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrView.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Edits a single text, the view's FormatText, in a combo edit whose button can fetch an expression
// from the designer. ShowEditor copies the text in, runs the dialog and writes the text back on
// OK; on Cancel the view is left untouched.
constexpr int kTextGroupCaption = 53490, kTextCondition = 53491, kTextInsertField = 53492;
}  // namespace

TvrGroupEditorForm::TvrGroupEditorForm(QWidget* parent) : TvrObjEditorForm(parent) {
  setObjectName("TvrGroupEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextGroupCaption)));
  GB1 = new QGroupBox(ToQString(LoadLocaleStr(kTextCondition)), this);
  GB1->setObjectName("GB1");
  Edit1 = new TvrComboEdit(GB1);
  Edit1->setObjectName("Edit1");
  Edit1->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  Edit1->SetButtonHint(ToQString(LoadLocaleStr(kTextInsertField)));
  Edit1->OnButtonClick = [this](TvrComboEdit*) {
    // The designer is looked up at each click, not when the form is built; without one the button
    // does nothing.
    TvrReportDesigner* d = Engine().CurDesigner;
    if (!d) return;
    const AnsiString expr = d->InsertExpression();
    // An empty answer keeps what was typed.
    if (!expr.empty()) Edit1->setText(ToQString(expr));
  };
  auto* inner = new QVBoxLayout(GB1);
  inner->addWidget(Edit1);
  LayOutAboveOkCancelRow(*this, {GB1}, Button1, Button2, {"Button1", "Button2"});
  resize(300, 110);
}

int TvrGroupEditorForm::ShowEditor(TvrView* view) {
  // Without a view the dialog is not shown and the caller gets a cancel.
  if (!view) return mrCancel;
  Edit1->setText(ToQString(view->FormatText));
  if (exec() != QDialog::Accepted) return mrCancel;
  // Has to come before the assignment, while the view still holds its old condition.
  BandBeforeChange();
  view->FormatText = FromQString(Edit1->text());
  return mrOk;
}

}  // namespace vr
