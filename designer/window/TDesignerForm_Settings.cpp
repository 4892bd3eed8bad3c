// The designer window's side of its settings: reading them when a design
// run starts, writing them when the window goes, the rulers' section, and
// the options dialog's mapping onto the window's fields.
//
// A window that never started a run writes nothing: its fields hold no
// user's choice, only the values of construction.
#include "designer/window/TDesignerForm.h"
#include "designer/window/TDesignerSettings.h"
#include "designer/tools/TInspForm.h"
#include "designer/host/TRsRuler.h"
#include "designer/dialogs/TvrDesOptionsForm.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/FormPlacement.h"

namespace vr {

namespace {

TDesignerLayout LayoutOf(TDesignerForm& form) {
  TDesignerLayout layout;
  layout.Bars = {form.Panel1, form.Panel2, form.Panel3, form.Panel4, form.Panel5, form.Panel6};
  layout.Docks = {form.OstraDock1, form.OstraDock2, form.OstraDock3, form.OstraDock4};
  // An embedded window's place is its host's.
  layout.Window = form.isWindow() ? &form : nullptr;
  layout.Inspector = form.InspectorForm;
  return layout;
}

}  // namespace

bool TDesignerForm::BandTitles() const { return Engine().ShowBandTitles; }
void TDesignerForm::SetBandTitles(bool value) { Engine().ShowBandTitles = value; }
bool TDesignerForm::LocalizedPropNames() const { return OstraLocalize().LocalizedPropNames; }
void TDesignerForm::SetLocalizedPropNames(bool value) { OstraLocalize().LocalizedPropNames = value; }

void TDesignerForm::ReadSettings() {
  const TDesignerState s = TDesignerSettings::ReadSettings();
  SetGridSize(s.GridStepX);
  if (GridStepX == 0) SetGridSize(kDefaultGridSize);
  SetGridAlign(s.GridAlign);
  SetShowGrid(s.ShowGrid);
  SetUnits(s.Units);
  SetGrayButtons(s.GrayButtons);
  EditAfterInsert = s.EditAfterInsert;
  ShowContentsWhileMoving = s.ShowContentsWhileMoving == 1;
  PagePosition = kDesignerPagePositionLeft;
  SetBandTitles(s.BandTitles);
  SetLocalizedPropNames(s.LocalizedPropNames);
  UnlimitedHeight = s.UnlimitedHeight;
  DisableUndo = s.DisableUndo;
  if (s.SyntaxHighlight != SyntaxHighlight) SwapMemoEditor();
  SyntaxHighlight = s.SyntaxHighlight;
  // The inspector's split position and the insert-fields window's wish are
  // kept for writing back while their windows are not the window's.
  InspectorSplitPos = s.InspectorSplitPos;
  InsFieldsWanted = s.InsFieldsVisible;
  // The inspector's place first, where the last window left it.
  if (InspectorForm) RestoreFormPosition(*InspectorForm);
  if (InspectorForm) SetInspectorVisible(s.InspectorVisible);
  InspectorWanted = s.InspectorVisible;
  if (InspectorForm) InspectorForm->SetSplitPos(s.InspectorSplitPos);
  if (BoundToReport && s.InsFieldsVisible) ShowFieldsTool(true);
  TDesignerSettings::RestoreLayout(LayoutOf(*this));
  LayoutContents();
  ReadRulerSettings();
  SettingsRead = true;
}

void TDesignerForm::WriteSettings() {
  if (!SettingsRead) return;
  TDesignerState s;
  s.ShowGrid = ShowGrid;
  s.GridAlign = GridAlign;
  s.GridStepX = GridStepX;
  s.Units = Units;
  s.GrayButtons = GrayButtons;
  s.EditAfterInsert = EditAfterInsert;
  s.ShowContentsWhileMoving = ShowContentsWhileMoving ? 1 : 0;
  s.PagePosition = PagePosition;
  s.BandTitles = BandTitles();
  s.InspectorVisible = InspectorForm ? IsInspectorVisible() : InspectorWanted;
  s.InspectorSplitPos = InspectorForm ? InspectorForm->SplitPos() : InspectorSplitPos;
  QWidget* fields = FieldsToolWindow();
  s.InsFieldsVisible = BoundToReport ? ToolWindowShown(fields) : InsFieldsWanted;
  s.LocalizedPropNames = LocalizedPropNames();
  s.UnlimitedHeight = UnlimitedHeight;
  s.DisableUndo = DisableUndo;
  s.SyntaxHighlight = SyntaxHighlight;
  TDesignerSettings::WriteSettings(s);
  TDesignerSettings::SaveLayout(LayoutOf(*this), BoundToReport != 0);
  WriteRulerSettings();
}

void TDesignerForm::ReadRulerSettings() {
  const TRulerLook look = TDesignerSettings::ReadRulerSettings();
  RsRulerTop->SetLook(look);
  RsRulerLeft->SetLook(look);
  // The corner has no hair line nor scale direction of its own.
  TRulerLook corner = look;
  corner.HairLineStyle = RsRulerCornerTop->Look.HairLineStyle;
  corner.ScaleDir = RsRulerCornerTop->Look.ScaleDir;
  RsRulerCornerTop->SetLook(corner);
}

void TDesignerForm::WriteRulerSettings() {
  TRulerLook look = RsRulerTop->Look;
  look.HairLineStyle = RsRulerTop->HairLineStyle;
  TDesignerSettings::WriteRulerSettings(look);
}

// ---- the options dialog ----------------------------------------------------------

TDesignerForm::TDesignerOptionValues TDesignerForm::OptionsFromWindow() const {
  TDesignerOptionValues o;
  o.CB1 = ShowGrid;
  o.CB2 = GridAlign;
  o.CB8 = DisableUndo;
  o.CB9 = SyntaxHighlight;
  o.RB1 = GridStepX == 4;
  o.RB2 = GridStepX == 8;
  o.RB3 = GridStepX == 18;
  o.CB6 = ShowContentsWhileMoving;
  o.RB6 = Units == kUnitsPixels;
  o.RB7 = Units == kUnitsMillimetres;
  o.RB8 = Units == kUnitsInches;
  o.CB3 = !GrayButtons;
  o.CB4 = EditAfterInsert;
  o.CB5 = BandTitles();
  o.CB7 = LocalizedPropNames();
  o.RB10 = PagePosition == 3;
  o.RB11 = PagePosition == 4;
  o.RB9 = PagePosition == 5;
  return o;
}

void TDesignerForm::ApplyOptions(const TDesignerOptionValues& o) {
  SetShowGrid(o.CB1);
  SetGridAlign(o.CB2);
  DisableUndo = o.CB8;
  if (o.CB9 != SyntaxHighlight) SwapMemoEditor();
  SyntaxHighlight = o.CB9;
  SetGridSize(o.RB1 ? 4 : o.RB2 ? 8 : 18);
  ShowContentsWhileMoving = o.CB6;
  SetUnits(o.RB6 ? kUnitsPixels : o.RB7 ? kUnitsMillimetres : kUnitsInches);
  PagePosition = kDesignerPagePositionLeft;  // whatever the page-position buttons say
  SetGrayButtons(!o.CB3);
  EditAfterInsert = o.CB4;
  SetBandTitles(o.CB5);
  SetLocalizedPropNames(o.CB7);
  SetCurPage(PageIndex);
}

void TDesignerForm::N14Click() {
  TDesignerOptionValues values = OptionsFromWindow();
  if (DesignerOptionsDialog ? DesignerOptionsDialog(values) : RunDesignerOptions(values, this)) ApplyOptions(values);
}

}  // namespace vr
