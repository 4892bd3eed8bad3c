// The small object editors behind the engine's editor hooks.
#include "designer/ObjectEditorDialogs.h"

#include "designer/TDesignerForm.h"
#include "designer/TvrAttrEditorForm.h"
#include "designer/TvrDesigner.h"
#include "designer/TvrGEditorForm.h"
#include "designer/TvrRestrictionsForm.h"
#include "designer/editors/TvrLinesEditorForm.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrPictureView.h"
#include "platform/rtl/ModalResult.h"

namespace vr {

namespace {

// Connects the engine's editor hooks to the designer's dialogs: once InstallObjectEditorDialogs
// has run, a hook call opens the matching editor, and an accepted picture edit also redraws the
// current designer's page, if there is one.
void RedrawDesigner() {
  if (TvrReportDesigner* designer = DesignerHooks().CurDesigner) designer->RedrawPage();
}

void EditPicture(TvrView* view) {
  // The cast also fails for a null view, so the picture form is never opened without a picture.
  if (!dynamic_cast<TvrPictureView*>(view)) return;
  TvrGEditorForm form;
  if (form.ShowEditor(view) == mrOk) RedrawDesigner();
}

void EditTag(TvrView* view) {
  TvrAttrEditorForm form;
  form.ShowEditor(view);
}

void EditRestrictions(TvrView* view) {
  // Without a current designer form the request is silently dropped.
  if (TDesignerForm* designer = CurDesignerForm()) ShowRestrictions(*designer, view);
}

}  // namespace

void InstallObjectEditorDialogs() {
  TvrDesignerHooks& hooks = DesignerHooks();
  PictureEditorHook() = EditPicture;
  hooks.TagEditor = EditTag;
  hooks.RestrictionsEditor = EditRestrictions;
  hooks.LinesEditor = [](AnsiString& text) { return EditLines(text); };
}

}  // namespace vr
