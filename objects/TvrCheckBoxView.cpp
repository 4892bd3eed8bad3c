// TvrCheckBoxView.
#include "objects/TvrCheckBoxView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrParser.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

TvrCheckBoxView::TvrCheckBoxView() {
  FrameWidth = 2;
  FrameTyp = frAll;
  BaseName = "Check";
  TvrVariables& c = NameState().ConstantsList;
  c.SetVariable("csCross", static_cast<int>(csCross));
  c.SetVariable("csCheck", static_cast<int>(csCheck));
}

bool TvrCheckBoxView::IsCheckedText(const TStringList& lines) {
  return lines.Count() > 0 && !lines[0].empty() && lines[0][0] != '0';
}

AnsiString TvrCheckBoxView::PrintedValue(const Variant& value) {
  // An unknown value (a Null field) shows an empty box rather than stopping
  // the whole report.
  if (value.IsNullOrEmpty()) return "0";
  const double v = std::trunc(value.AsFloat());
  // Beyond the 64-bit range the box is checked all the same: the value is
  // not 0.
  if (!(std::fabs(v) < 9.2e18)) return v < 0 ? "-1" : "1";
  return IntToStr(static_cast<long long>(v));
}

namespace {
TvrCheckBoxView& Check(TvrObject& o) { return static_cast<TvrCheckBoxView&>(o); }
const TvrPropertyDef kCheckBoxProperties[] = {
    {.Name = "CheckStyle", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Check(o).CheckStyle)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Check(o).CheckStyle = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "csCross;csCheck"},
    {.Name = "CheckColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Check(o).CheckColor)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Check(o).CheckColor = v.AsInteger(); }},
    // The value is the view's.
    {.Name = "DataField", .PropType = ptOneObject | ptEditor | ptString,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataField>(), true);
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TvrCheckBoxView::Properties =
    MakePropertyTable("TvrCheckBoxView", &TvrView::Properties, kCheckBoxProperties);

void TvrCheckBoxView::DrawMark(TCanvas& canvas) {
  // The mark is a glyph as high as the rectangle inside the frame (its em
  // the rectangle's height on this canvas), written from the rectangle's
  // top, centred across it and clipped to it.
  const TRect& r = DrawRect;
  if (r.Height() <= 0 || r.Width() <= 0) return;
  TFont f;
  f.Name = kCheckMarkFace;
  f.Color = CheckColor;
  f.Style = 0;
  f.Charset = DEFAULT_CHARSET;
  const int ppi = canvas.PixelsPerInch > 0 ? canvas.PixelsPerInch : kScreenPixelsPerInch;
  f.Size = std::max(1, static_cast<int>(std::lround(r.Height() * 72.0 / ppi)));
  canvas.Font = f;
  canvas.Brush.Style = TBrushStyle::bsClear;
  const AnsiString mark = CheckStyle == csCheck ? kCheckMarkGlyph : kCrossMarkGlyph;
  const int x = static_cast<int>(r.Left + (int64_t{r.Width()} - canvas.TextWidth(mark)) / 2);
  canvas.ExtTextOut(x, r.Top, ETO_CLIPPED, &r, mark, nullptr);
}

void TvrCheckBoxView::Draw(TCanvas& canvas) {
  ApplyBandAlign(&canvas);
  EvaluatedText = Memo;
  BeginDraw();
  DrawBackground();
  const auto& e = Engine();
  if (!e.DrawingDisabled && (e.DocMode == dmDesigning || IsCheckedText(EvaluatedText))) DrawMark(canvas);
  DrawFrame();
  EndDraw();
}

void TvrCheckBoxView::PrintToStream(TStream& stream) {
  // No band alignment beyond the base's own step.
  if (!PreparePrint()) return;
  auto& e = Engine();
  TRestore<AnsiString> tag(Tag);  // printed expanded; the template keeps its expressions
  if (Tag.find('[') != AnsiString::npos) ExpandExpressions(Tag);
  if (EvaluatedText.Count() > 0 && e.GlobalParser)
    EvaluatedText.SetString(0, PrintedValue(e.GlobalParser->Calculate(EvaluatedText[0])));
  WriteObjectHeader(stream);
  SaveToStream(stream);
}

void TvrCheckBoxView::ExportData() {
  TvrView::ExportData();
  TvrReport* r = Engine().CurReport;
  if (!r) return;
  // The rectangle inside the frame, as drawing sets it: an object read for
  // an export has not been drawn.
  BeginDraw();
  const TRect inside = DrawRect;
  EndDraw();
  r->ExportTextLine(inside, Left, Top, IsCheckedText(Memo) ? AnsiString(kCheckBoxExportMark) : AnsiString(), 0,
                    this);
}

void TvrCheckBoxView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  WriteByte(s, CheckStyle);
  WriteInteger(s, CheckColor);
}

void TvrCheckBoxView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  if (Engine().StreamVersion < kCheckBoxVersionStyle) return;
  CheckStyle = ReadByte(s);
  CheckColor = ReadInteger(s);
}

void TvrCheckBoxView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  WriteLr3Attribute(s, "CheckStyle", IntToStr(CheckStyle));
  WriteLr3Attribute(s, "CheckColor", IntToStr(CheckColor));
  if (Memo.Count() == 0) return;
  WriteLr3DataFieldAttributes(Memo[0], s);
  WriteLr3Attribute(s, "Text", EscapeXmlText(Memo[0]));
}

}  // namespace vr
