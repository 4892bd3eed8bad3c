// TvrStdControl.
#include "objects/TvrStdControl.h"

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrPropertyTable.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
constexpr int kTextErrorCaption = 55206;  // "错误"
}  // namespace

// Process-wide: the window library installs the painter at start-up.
TvrControlPainter& ControlPainter() {
  // Returned by reference, so that a program can assign its painter through this function. While
  // it stays empty, PaintControl draws its own plain version.
  static TvrControlPainter painter;
  return painter;
}

TvrStdControl::TvrStdControl(TvrControlKind kind) : control_(std::make_unique<TvrWinControl>(kind)) {
  // The handler holds a bare pointer to this object, which is why the destructor has to clear it.
  control_->OnClick = [this] { ControlClick(); };
}

TvrStdControl::~TvrStdControl() {
  // The live widget (if a window still shows it) must not call back.
  control_->OnClick = nullptr;
}

// Copies one way, from the view to the control, and does not call Changed(). A caller that needs a
// live widget to follow has to do that itself, as FollowBounds does.
void TvrStdControl::SyncBounds() {
  TvrWinControl& c = *control_;
  c.Left = Left;
  c.Top = Top;
  c.Width = Width;
  c.Height = Height;
  c.Visible = Visible != 0;
}

// Compiles the object's script and runs it if there were no errors. Clicks are ignored while
// designing and when there is no interpreter.
void TvrStdControl::ControlClick() {
  TvrEngineState& e = Engine();
  if (e.DocMode == dmDesigning || !e.GlobalInterpreter) return;
  // Set before compiling, so that both the compiler and the run find the clicked object as the
  // current view. It stays set afterwards.
  e.CurView = this;
  TStringList compiled, errors;
  try {
    e.GlobalInterpreter->PrepareScript(Script, compiled, errors);
    if (errors.Count() > 0) {
      // A script that does not compile runs nothing at all.
      ReportError(LoadLocaleStr(kTextErrorCaption), Name + ": " + errors.Text());
      return;
    }
    e.GlobalInterpreter->DoScript(compiled);
  } catch (const Exception& ex) {
    // a click comes from the window's event loop: nothing may escape into it
    ReportError(LoadLocaleStr(kTextErrorCaption), Name + ": " + ex.Message());
  }
}

namespace {

// Unchecked casts: the property table below is meant for objects of this class.
TvrStdControl& Std(TvrObject& o) { return static_cast<TvrStdControl&>(o); }
TvrWinControl& Ctl(TvrObject& o) { return Std(o).Control(); }

// The Arg of the Font rows in the table below is an index into this array, so Arg = 1 means
// FONT.SIZE. Reordering one without the other would make a property change the wrong part of the
// font.
constexpr const char* kFontParts[] = {"FONT.NAME", "FONT.SIZE", "FONT.STYLE", "FONT.COLOR"};
Variant GetFontPart(TvrObject& o, int32_t part) { return TvrObject::GetFontProperty(Ctl(o).Font, kFontParts[part]); }
// Changed() comes after the new value is in place, as in the other setters here, so whoever it
// informs reads the new state.
void SetFontPart(TvrObject& o, const Variant& v, int32_t part) {
  TvrObject::SetFontProperty(Ctl(o).Font, kFontParts[part], v);
  Ctl(o).Changed();
}
// After the view took a new place: while a report is built the control
// follows at once (while designing, at the next drawing).
void FollowBounds(TvrObject& o, const Variant&, int32_t) {
  if (Engine().DocMode != dmPrinting) return;
  // The bounds are copied before Changed(), otherwise the old place would be announced.
  Std(o).SyncBounds();
  Ctl(o).Changed();
}

const TvrPropertyDef kStdControlProperties[] = {
    {.Name = "Color", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Ctl(o).Color)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Color = v.AsInteger();
       Ctl(o).Changed();
     }},
    {.Name = "Enabled", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Ctl(o).Enabled); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Ctl(o).Enabled = v.AsBoolean();
       Ctl(o).Changed();
     }},
    {.Name = "Font", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::Font>(), true);
       return true;
     }},
    {.Name = "Font.Name", .Get = GetFontPart, .Set = SetFontPart, .Arg = 0},
    {.Name = "Font.Size", .Get = GetFontPart, .Set = SetFontPart, .Arg = 1},
    {.Name = "Font.Style", .Get = GetFontPart, .Set = SetFontPart, .Arg = 2},
    {.Name = "Font.Color", .Get = GetFontPart, .Set = SetFontPart, .Arg = 3},
    {.Name = "OnClick", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       // The callback keeps a pointer to the object, so it may be used just as long as the object
       // lives.
       TvrStdControl* c = &Std(o);
       l.Editor = [c] { c->ShowEditor(); };
       return true;
     }},
    // The control follows the view's place and visibility.
    {.Name = "Left", .Set = FollowBounds, .Flags = pdUnlisted},
    {.Name = "Top", .Set = FollowBounds, .Flags = pdUnlisted},
    {.Name = "Width", .Set = FollowBounds, .Flags = pdUnlisted},
    {.Name = "Height", .Set = FollowBounds, .Flags = pdUnlisted},
    {.Name = "Visible",
     .Set = [](TvrObject& o, const Variant&, int32_t) {
       // Unlike the place, visibility is passed on in every document mode.
       Ctl(o).Visible = Std(o).Visible != 0;
       Ctl(o).Changed();
     },
     .Flags = pdUnlisted},
};

}  // namespace

const TvrPropertyTable TvrStdControl::Properties =
    MakePropertyTable("TvrStdControl", &TvrControl::Properties, kStdControlProperties);

Variant TvrStdControl::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                  const Variant& p3) {
  // The base gets the first say, and a result that is not null ends the call.
  Variant result = TvrView::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  // The name is matched without regard to case. Labels and controls without a live widget are
  // passed over. SetFocus itself returns the null result, so a caller cannot tell it from an
  // unknown method.
  if (UpperCase(methodName) == "SETFOCUS" && control_->Kind != TvrControlKind::Label && control_->Peer)
    control_->Peer->SetFocus();
  return result;
}

void TvrStdControl::EditLines() {
  auto& hook = Editor<TvrEditorId::Lines>();
  if (!hook) return;
  TvrWinControl& c = *control_;
  // The editor works on a copy, so cancelling leaves the items as they were.
  AnsiString text = c.Items.Text();
  // The restriction is tested after the editor has closed: the lines of a restricted object can be
  // looked at, but the edited text is dropped.
  if (!hook(text) || (Restrictions & kRestrictContents)) return;
  ChangeUnderDesigner([&] {
    c.Items.SetText(text);
    c.Changed();
  });
}

void TvrStdControl::ShowEditor() {
  // The text editor on the control itself: its script (a control has no text).
  if (auto& hook = Editor<TvrEditorId::Memo>()) hook(this);
}

// Reads colour, enabled state and font in the order SaveToStream writes them.
void TvrStdControl::LoadFromStream(TStream& s) {
  TvrControl::LoadFromStream(s);
  TvrWinControl& c = *control_;
  c.Color = ReadInteger(s);
  c.Enabled = ReadBool(s);
  ReadFont(s, c.Font);
  // Has to come after the base has read the view's place, which is copied here, so that the
  // control has its position before the first drawing.
  SyncBounds();
}

void TvrStdControl::SaveToStream(TStream& s) {
  TvrControl::SaveToStream(s);
  const TvrWinControl& c = *control_;
  WriteInteger(s, c.Color);
  WriteBool(s, c.Enabled);
  WriteFont(s, c.Font);
}

void TvrStdControl::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  const TvrWinControl& c = *control_;
  WriteLr3Attribute(s, "Font.Name", c.Font.Name);
  WriteLr3Attribute(s, "Font.Height", IntToStr(c.Font.Height()));
  WriteLr3Attribute(s, "Font.Color", IntToStr(static_cast<int>(c.Font.Color)));
  WriteLr3Attribute(s, "Color", IntToStr(static_cast<int>(c.Color)));
  // Keeps the four known style bits and drops any others the font may carry.
  WriteLr3Attribute(s, "Font.Style", IntToStr(c.Font.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut)));
  // Written just for a disabled control, so a missing attribute stands for enabled.
  if (!c.Enabled) WriteLr3Attribute(s, "Enabled", "False");
}

void TvrStdControl::PaintControl() {
  if (!Canvas) return;
  // The view may have moved since the last drawing, and a painter may read the place from the
  // control instead of from r.
  SyncBounds();
  const TRect r = Bounds(Left, Top, Width, Height);
  // A painter that returns false has declined, and the plain drawing below takes over.
  if (auto& painter = ControlPainter(); painter && painter(*this, *Canvas, r)) return;
  // Without a widget painter: the control's face, a frame and its text.
  TCanvas& cv = *Canvas;
  const TvrWinControl& c = *control_;
  cv.Brush.Style = TBrushStyle::bsSolid;
  cv.Brush.Color = c.Color;
  cv.FillRect(r);
  // Labels get no frame. For the others the brush is cleared before Rectangle, which would
  // otherwise fill the box again.
  if (c.Kind != TvrControlKind::Label) {
    cv.Pen.Style = TPenStyle::psSolid;
    cv.Pen.Width = 1;
    cv.Pen.Color = clGray;
    cv.Brush.Style = TBrushStyle::bsClear;
    cv.Rectangle(r);
  }
  cv.Font = c.Font;
  cv.Brush.Style = TBrushStyle::bsClear;
  // A memo or list box shows its first line in place of Text. The count is tested because an empty
  // list has no item 0.
  AnsiString text = c.Text;
  if (c.Kind == TvrControlKind::Memo || c.Kind == TvrControlKind::ListBox)
    text = c.Items.Count() > 0 ? c.Items[0] : AnsiString();
  // The place comes from the record: it may lie at the edge of the int range.
  cv.TextRect(r, SumOfSizes(r.Left, 2), SumOfSizes(r.Top, 2), text);
}

}  // namespace vr
