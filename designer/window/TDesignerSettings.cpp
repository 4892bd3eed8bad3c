// The report designer's settings in the registry stand-in.
#include "designer/window/TDesignerSettings.h"

#include <functional>

#include <QWidget>

#include "output/forms/FormPlacement.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrToolBar.h"
#include "platform/rtl/TRegistry.h"

namespace vr {

namespace {

// "Form\InspForm" becomes "Software\VessaReports\Form\InspForm".
AnsiString KeyOf(const char* section) { return AnsiString(TDesignerSettings::kRoot) + "\\" + section; }

// One section read value by value: a missing key reads as all defaults.
class TSectionReader {
 public:
  // Reading passes false so that a missing key is not created; `open_` then stays false and the
  // getters return their defaults.
  explicit TSectionReader(const char* section) { open_ = reg_.OpenKey(KeyOf(section), false); }

  // A value that is missing, is not a number, or that `valid` refuses,
  // gives `def`.
  int Int(const char* name, int def, const std::function<bool(int)>& valid = {}) {
    if (!open_) return def;
    // Two different defaults tell a number from a text that is none (or
    // from no value: that reads as the empty text).
    const AnsiString text = reg_.ReadString(name);
    const int a = StrToIntDef(text, 0), b = StrToIntDef(text, 1);
    // "12" gives 12 both times and is accepted; "abc" gives 0 and 1, which differ, so the default
    // is returned. A stored "0" gives 0 twice and counts as a real value.
    if (a != b) return def;
    // An empty `valid` tests as false, so a call without a check accepts every number.
    if (valid && !valid(a)) return def;
    return a;
  }
  // The default passes through Int as 1 or 0, so a text that is no number still ends as `def`.
  bool Bool(const char* name, bool def) { return Int(name, def ? 1 : 0) != 0; }
  // A value that is missing or empty gives `def`.
  AnsiString Text(const char* name, const AnsiString& def) {
    AnsiString v = open_ ? reg_.ReadString(name) : AnsiString();
    return v.empty() ? def : v;
  }

 private:
  TRegistry reg_;
  bool open_ = false;
};

class TSectionWriter {
 public:
  // One writer serves several sections in turn: Int, Bool and Text write to the section opened
  // last, so Open must come before them.
  void Open(const char* section) { reg_.OpenKey(KeyOf(section), true); }
  void Int(const char* name, int value) { reg_.WriteInteger(name, value); }
  void Bool(const char* name, bool value) { reg_.WriteInteger(name, value ? 1 : 0); }
  void Text(const char* name, const AnsiString& value) { reg_.WriteString(name, value); }

 private:
  TRegistry reg_;
};

bool IsUnit(int v) { return v >= 0 && v <= 2; }
bool IsZeroOrOne(int v) { return v == 0 || v == 1; }
bool IsPositive(int v) { return v > 0; }

}  // namespace

TDesignerState TDesignerSettings::ReadSettings() {
  const TRegistry::TBatch once;  // every section as the file stands at one moment, looked at once
  TDesignerState s;
  {
    TSectionReader r(kDesignerSection);
    // A stored 0 is the old way of saying "no size": the grid of 4.
    s.GridStepX = r.Int("GridSize", kDefaultGridSize, IsPositive);
    s.GridAlign = r.Bool("GridAlign", true);
    s.ShowGrid = r.Bool("GridShow", true);
    s.Units = r.Int("Units", 0, IsUnit);
    s.GrayButtons = r.Bool("GrayButtons", false);
    s.EditAfterInsert = r.Bool("EditAfterInsert", true);
    s.ShowContentsWhileMoving = r.Int("Selection", 1, IsZeroOrOne);
    s.PagePosition = kDesignerPagePositionLeft;  // the stored one is never read
    s.BandTitles = r.Bool("BandTitles", true);
    s.LocalizedPropNames = r.Bool("LocalizedPropNames", false);
    s.UnlimitedHeight = r.Bool("UnlimitedHeight", false);
    s.DisableUndo = r.Bool("DisableUndo", false);
    s.SyntaxHighlight = r.Bool("SyntaxHighlight", true);
  }
  {
    TSectionReader r(kInspectorSection);
    // A number that is too small is raised, not replaced by the default: a stored 5 reads as 20,
    // while a missing value reads as 75.
    s.InspectorSplitPos = std::max(r.Int("SplitPos", kStoredSplitPosDefault), kStoredSplitPosLeast);
    s.InspectorVisible = r.Bool("isVisible", true);
  }
  {
    TSectionReader r(kInsFieldsSection);
    s.InsFieldsVisible = r.Bool("isVisible", true);
  }
  return s;
}

// Values are written as they are held, without range checks; those are applied on reading. A
// GridStepX of 0 is stored as 0 and comes back as 4.
void TDesignerSettings::WriteSettings(const TDesignerState& s) {
  const TRegistry::TBatch once;  // the file is written when every section is in
  TSectionWriter w;
  w.Open(kDesignerSection);
  w.Bool("GridShow", s.ShowGrid);
  w.Bool("GridAlign", s.GridAlign);
  w.Int("GridSize", s.GridStepX);
  w.Int("Units", s.Units);
  w.Bool("GrayButtons", s.GrayButtons);
  w.Bool("EditAfterInsert", s.EditAfterInsert);
  w.Int("Selection", s.ShowContentsWhileMoving);
  w.Int("PagePosition", s.PagePosition);
  w.Bool("BandTitles", s.BandTitles);
  w.Open(kInspectorSection);
  w.Bool("isVisible", s.InspectorVisible);
  w.Int("SplitPos", s.InspectorSplitPos);
  w.Open(kInsFieldsSection);
  w.Bool("isVisible", s.InsFieldsVisible);
  // The designer section is opened again because the insert-fields section is the current one
  // here; without this the last four values would land there.
  w.Open(kDesignerSection);
  w.Bool("LocalizedPropNames", s.LocalizedPropNames);
  w.Bool("UnlimitedHeight", s.UnlimitedHeight);
  w.Bool("DisableUndo", s.DisableUndo);
  w.Bool("SyntaxHighlight", s.SyntaxHighlight);
}

TDesignerState TDesignerSettings::ReadAll() {
  const TRegistry::TBatch once;
  TDesignerState s = ReadSettings();
  // ReadSettings leaves Ruler at its defaults, so it is filled in separately.
  s.Ruler = ReadRulerSettings();
  return s;
}

void TDesignerSettings::WriteAll(const TDesignerState& s) {
  // This batch spans both calls, each of which also opens one of its own.
  const TRegistry::TBatch once;
  WriteSettings(s);
  WriteRulerSettings(s.Ruler);
}

TRulerLook TDesignerSettings::ReadRulerSettings() {
  const TRegistry::TBatch once;
  // Each read below passes the field's own initial value as the default, so the ruler defaults are
  // kept in TRulerLook alone.
  TRulerLook look;
  TSectionReader r(kRulerSection);
  look.Flat = r.Bool("Flat", look.Flat);
  look.FontName = r.Text("FontName", look.FontName);
  look.FontSize = r.Int("FontSize", look.FontSize, IsPositive);
  look.Bold = r.Bool("FontStyleBold", look.Bold);
  look.Italic = r.Bool("FontStyleItalic", look.Italic);
  // The colours have no range check: whatever number is stored is taken.
  look.FontColor = r.Int("FontColor", look.FontColor);
  look.HairLineStyle = r.Int("HairLineStyle", look.HairLineStyle, IsZeroOrOne);
  look.TickColor = r.Int("TickColor", look.TickColor);
  look.Color = r.Int("Color", look.Color);
  look.ScaleColor = r.Int("ScaleColor", look.ScaleColor);
  look.ScaleDir = r.Int("ScaleDir", look.ScaleDir, IsZeroOrOne);
  return look;
}

void TDesignerSettings::WriteRulerSettings(const TRulerLook& look) {
  const TRegistry::TBatch once;
  TSectionWriter w;
  w.Open(kRulerSection);
  w.Bool("Flat", look.Flat);
  // An empty name is written as it is, but reads back as the default font name.
  w.Text("FontName", look.FontName);
  w.Int("FontSize", look.FontSize);
  w.Bool("FontStyleBold", look.Bold);
  w.Bool("FontStyleItalic", look.Italic);
  w.Int("FontColor", look.FontColor);
  w.Int("HairLineStyle", look.HairLineStyle);
  w.Int("TickColor", look.TickColor);
  w.Int("Color", look.Color);
  w.Int("ScaleColor", look.ScaleColor);
  w.Int("ScaleDir", look.ScaleDir);
}

// The order matters: the bars take their stored state first, then the extra bar's size and
// visibility are corrected, and only then do the docks lay out the result. Null entries are
// skipped.
void TDesignerSettings::RestoreLayout(const TDesignerLayout& layout) {
  for (TvrToolBar* bar : layout.Bars) {
    if (bar) bar->RestoreState();
  }
  if (TvrToolBar* extra = layout.Bars[5]) {
    // This must follow RestoreState, which could otherwise undo it. A bar restored at 10 x 40
    // becomes 26 x 40.
    extra->resize(std::max(extra->width(), 26), std::max(extra->height(), 26));
    // Direct children only: widgets nested inside a tool would raise the count and keep an
    // otherwise empty bar visible.
    const auto controls = extra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (controls.size() < 2) extra->SetShown(false);
  }
  for (TvrDock* dock : layout.Docks) {
    if (dock) dock->AdjustBounds();
  }
  if (layout.Window) RestoreFormPosition(*layout.Window);
}

void TDesignerSettings::SaveLayout(const TDesignerLayout& layout, bool boundToReport) {
  const TRegistry::TBatch once;  // every bar's and window's key in one write
  for (size_t i = 0; i < layout.Bars.size(); ++i) {
    TvrToolBar* bar = layout.Bars[i];
    if (!bar) continue;
    // Without a report the extra bar's state is not saved, so what was stored for it before stays
    // as it was.
    if (i != 5 || boundToReport) bar->SaveState();
    // Hidden only after SaveState, so that the state is taken from the bar as the user left it.
    // This applies to the extra bar even when its state was not saved.
    bar->SetShown(false);
  }
  if (layout.Inspector) SaveFormPosition(*layout.Inspector);
  if (layout.Window) SaveFormPosition(*layout.Window);
}

}  // namespace vr
