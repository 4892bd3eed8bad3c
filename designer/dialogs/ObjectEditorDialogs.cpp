// The small object editors in the editor registry.
#include "designer/dialogs/ObjectEditorDialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include "designer/window/TDesignerEditorDialogs.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/dialogs/TvrAttrEditorForm.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/tools/TvrDictForm.h"
#include "designer/dialogs/TvrGEditorForm.h"
#include "designer/dialogs/TvrGroupEditorForm.h"
#include "designer/dialogs/TvrHilightForm.h"
#include "designer/host/TvrReportLinkForm.h"
#include "designer/dialogs/TvrRestrictionsForm.h"
#include "designer/host/TvrSubmitForm.h"
#include "designer/dialogs/TvrVBandEditorForm.h"
#include "designer/dialogs/TvrVaredForm.h"
#include "designer/editors/TvrLinesEditorForm.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPictureView.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/ui/QtText.h"
#include "platform/rtl/ModalResult.h"

namespace vr {

namespace {

// Puts the small object editors into two places: the editor registry of the object kinds and the
// slots that the designer window calls for its own commands. InstallObjectEditorDialogs fills
// both, the window's slots first. Most entries build a form on the stack, run it modally and let
// it go, so no form state lasts between calls. Slots that take a value by reference change it only
// after OK and answer whether it was accepted.
void RedrawDesigner() {
  if (TvrReportDesigner* designer = Engine().CurDesigner) designer->RedrawPage();
}

void EditPicture(TvrView* view) {
  if (!dynamic_cast<TvrPictureView*>(view)) return;
  TvrGEditorForm form;
  if (form.ShowEditor(view) == mrOk) RedrawDesigner();
}

void EditTag(TvrView* view) {
  TvrAttrEditorForm form;
  form.ShowEditor(view);
}

void EditRestrictions(TvrView* view) {
  if (TDesignerWindow* designer = CurDesignerWindow()) ShowRestrictions(*designer, view);
}

}  // namespace

// Picks the form by band type. A view that is no band, or a type without an editor, gives
// mrCancel, so callers see it as a cancelled dialog.
int EditBand(TvrView* view) {
  auto* band = dynamic_cast<TvrBandView*>(view);
  if (!band) return mrCancel;
  const int type = band->GetBandType();
  if (IsDataBandType(type)) return TvrBandEditorForm().ShowEditor(band);
  if (type == btGroupHeader) return TvrGroupEditorForm().ShowEditor(band);
  if (type == btCrossDataBand) return TvrVBandEditorForm().ShowEditor(band);
  return mrCancel;
}

// The designer window's own editors: the dialogs behind its inspector,
// formatting and band commands.
void InstallDesignerWindowDialogs() {
  // A reference to the shared set of slots: the assignments below replace what the designer window
  // will call.
  TDesignerEditorDialogs& d = DesignerEditorDialogs();
  d.Picture = [](TvrView* view) {
    if (!dynamic_cast<TvrPictureView*>(view)) return;
    TvrGEditorForm form;
    form.ShowEditor(view);
  };
  d.Tag = EditTag;
  // One function serves all three slots, since EditBand finds the right form from the band's own
  // type; the modal result is dropped.
  d.Band = d.CrossBand = d.Group = [](TvrView* band) { EditBand(band); };
  d.Restrictions = [](uint16_t& word) {
    TvrRestrictionsForm form(CurDesignerWidget());
    form.SetRestrictions(word);
    if (form.exec() != QDialog::Accepted) return false;
    // Only the bits in kRestrictionBits come from the form; the others in the word pass through.
    // With a mask of 0x0F, for example, word 0x35 and form value 0x02 would give 0x32.
    word = static_cast<uint16_t>((word & ~kRestrictionBits) | form.Restrictions());
    return true;
  };
  d.Highlight = [](AnsiString& condition, THighlight& highlight) {
    TvrHilightForm form(CurDesignerWidget());
    form.Edit1->setText(ToQString(condition));
    // The boxes don't follow bit order: CB1 is bit 2, CB2 bit 1 and CB3 bit 4. A style of 5
    // therefore checks CB2 and CB3. The code after OK must use the same mapping.
    form.CB1->setChecked(highlight.FontStyle & 2);
    form.CB2->setChecked(highlight.FontStyle & 1);
    form.CB3->setChecked(highlight.FontStyle & 4);
    form.FontColor = highlight.FontColor;
    form.FillColor = highlight.FillColor;
    if (form.exec() != QDialog::Accepted) return false;
    condition = FromQString(form.Edit1->text());
    // Built from the three boxes alone, so the stored style is 0 to 7.
    highlight.FontStyle = static_cast<uint16_t>((form.CB1->isChecked() ? 2 : 0) | (form.CB2->isChecked() ? 1 : 0) |
                                                (form.CB3->isChecked() ? 4 : 0));
    highlight.FontColor = form.FontColor;
    highlight.FillColor = form.FillColor;
    return true;
  };
  d.ReportLink = [](TOstraReportLink& link) {
    TvrReportLinkForm form(CurDesignerWidget());
    form.LoadLink(link);
    if (form.exec() != QDialog::Accepted) return false;
    form.SaveLink(link);
    return true;
  };
  d.Submit = [](TvrMemoView& view) {
    TvrSubmitForm form(CurDesignerWidget());
    // The form gets its memo through this pointer, which has to be set before Execute.
    form.View = &view;
    return form.Execute();
  };
  // Sets the function that TvrDictForm holds for editing its variable list. Variables is set
  // before exec() because the form reads it when shown, and on OK the form itself writes the lines
  // back, so nothing is copied here.
  TvrDictForm::VariableListEditor() = [](TvrVariables& variables) {
    TvrVaredForm form;
    form.Variables = &variables;
    return form.exec() == QDialog::Accepted;
  };
}

void InstallObjectEditorDialogs(TvrEditorRegistration& registration) {
  InstallDesignerWindowDialogs();
  registration.Add<TvrEditorId::Picture>(EditPicture);
  registration.Add<TvrEditorId::Tag>(EditTag);
  registration.Add<TvrEditorId::Restrictions>(EditRestrictions);
  registration.Add<TvrEditorId::Lines>([](AnsiString& text) { return EditLines(text); });
  // This entry and the two below open a fixed form for the view they are given; unlike EditBand
  // they don't look at the band type.
  registration.Add<TvrEditorId::DataSource>([](TvrView* v) { TvrBandEditorForm().ShowEditor(v); });
  registration.Add<TvrEditorId::CrossDataSource>([](TvrView* v) { TvrVBandEditorForm().ShowEditor(v); });
  registration.Add<TvrEditorId::GroupCondition>([](TvrView* v) { TvrGroupEditorForm().ShowEditor(v); });
}

}  // namespace vr
