// TvrSubReportView.
#include "engine/TvrSubReportView.h"

#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Streams.h"

namespace vr {

// Keeps the index of the template page that is built in this object's place, stores it behind the
// common view record, and paints the object as a white box with its name.
TvrSubReportView::TvrSubReportView() {
  ObjectType = gtSubReport;
  BaseName = "SubReport";
}

void TvrSubReportView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  // SubPage goes after the common record; LoadFromStream has to read in the same order.
  WriteInteger(s, SubPage);
}

void TvrSubReportView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  SubPage = ReadInteger(s);
}

void TvrSubReportView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  FrameWidth = 1;
  BeginDraw();
  canvas.Brush = TBrush{clWhite, TBrushStyle::bsSolid};
  canvas.FillRect({Left, Top, Left + Width + 1, Top + Height + 1});
  canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
  const int r = Left + Width, b = Top + Height;
  canvas.Polyline({{Left, Top}, {r, Top}, {r, b}, {Left, b}, {Left, Top}});
  canvas.Font = ObjectCaptionFont();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextRect({Left, Top, Left + Width, Top + Height}, Left + 2, Top + 2, Name);
  EndDraw();
}

void TvrSubReportView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  // Page names count from 1, so SubPage 0 is written as Page1.
  WriteLr3Attribute(s, "Page", "Page" + IntToStr(SubPage + 1));
}

}  // namespace vr
