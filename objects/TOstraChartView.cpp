// TOstraChartView: binding, drawing and the record.
#include "objects/TOstraChartView.h"

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPropertyTable.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"

namespace vr {

namespace {

// The settings a chart starts from when a record's settings are read.
void ResetChart(TChart& chart) {
  TChart fresh;
  // These values differ from a new TChart in three ways: the title holds one empty line, and zoom
  // and panning are off.
  fresh.Title.Add(AnsiString());
  fresh.AllowZoom = false;
  fresh.AllowPanning = false;
  chart.FreeAllSeries();
  chart.Assign(fresh);
}

}  // namespace

TOstraChartView::TOstraChartView() : Chart(std::make_unique<TChart>()) {
  ObjectType = gtAddIn;
  BaseName = "OstraChartView";
  // TChart turns its frame on by default. It is turned off here because Draw calls the view's own
  // DrawFrame over the picture.
  Chart->FrameVisible = false;
}

// The index must lie in 0..SeriesCount() - 1, as Series is read without a check. The list of names
// may be shorter than the series, so only that access is guarded. A series bound to a component
// named Orders gives "CustomerData.Orders".
AnsiString TOstraChartView::SeriesSourceName(int index) const {
  const TChartSeries& s = *Chart->Series[static_cast<size_t>(index)];
  if (s.DataSource) return AnsiString(kChartDataModuleName) + "." + s.DataSource->Name();
  return index < SeriesSourceNames.Count() ? SeriesSourceNames[index] : AnsiString();
}

// Names and series are paired by position, and the shorter list ends the loop. A series whose name
// is skipped keeps the DataSource it had.
void TOstraChartView::BindSeries() {
  auto& hook = OstraHackGlobals().FindComponentHook;
  for (int i = 0; i < SeriesSourceNames.Count() && i < Chart->SeriesCount(); ++i) {
    const AnsiString& name = SeriesSourceNames[i];
    const size_t dot = name.find('.');
    // A name without "." (an unbound series' empty name) finds nothing.
    if (dot == AnsiString::npos || !hook) continue;
    // The split is at the first dot: "CustomerData.A.B" asks the hook for "CustomerData" and then
    // looks for "A.B" in it.
    AnsiString component = name.substr(dot + 1);
    TComponent* container = hook(name.substr(0, dot), component);
    if (container) Chart->Series[static_cast<size_t>(i)]->DataSource = container->FindComponent(component);
  }
}

namespace {
const TvrPropertyDef kChartProperties[] = {
    {.Name = "Chart", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* v = static_cast<TOstraChartView*>(&o);
       l.Editor = [v] { v->ShowEditor(); };
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TOstraChartView::Properties = MakePropertyTable("TOstraChartView", &TvrView::Properties, kChartProperties);

void TOstraChartView::Draw(TCanvas& canvas) {
  ApplyBandAlign(&canvas);
  EvaluatedText = Memo;
  BeginDraw();
  // The fill is copied at every drawing, so a Color that came with the loaded settings does not
  // survive; no fill gives white.
  Chart->Color = FillColor == clNone ? clWhite : FillColor;
  BindSeries();
  TMetafile picture;
  // The chart is laid out at the saved size and then stretched to DrawRect. With DrawingDisabled
  // it is still rendered, and only the output to the canvas is left out.
  Chart->RenderTo(picture, SavedCoords.Width, SavedCoords.Height);
  if (!Engine().DrawingDisabled) canvas.StretchDraw(DrawRect, picture);
  DrawFrame();
  EndDraw();
}

void TOstraChartView::PrintToStream(TStream& stream) {
  TvrView::PrintToStream(stream);
  Memo.Clear();
}

void TOstraChartView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  WriteByte(s, kChartSettingsMarker);
  Chart->SaveToStream(s);
  WriteByte(s, kChartSeriesMarker);
  // The number of names is not written. The reader takes it from the series in the settings, so
  // the settings must come first and each series must write one string, even an empty one.
  for (int i = 0; i < Chart->SeriesCount(); ++i) WriteString(s, SeriesSourceName(i));
}

void TOstraChartView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  SeriesSourceNames.Clear();
  if (ReadByte(s) == kChartSettingsMarker) {
    // Read into a chart of its own first: damaged settings leave this one as it was.
    TChart read;
    ResetChart(read);
    read.LoadFromStream(s);
    Chart->Assign(read);
  }
  if (ReadByte(s) == kChartSeriesMarker)
    for (int i = 0; i < Chart->SeriesCount(); ++i) SeriesSourceNames.Add(ReadString(s));
}

void TOstraChartView::ShowEditor() {
  if (auto& editor = Editor<TvrEditorId::Chart>()) editor(this);
}

}  // namespace vr
