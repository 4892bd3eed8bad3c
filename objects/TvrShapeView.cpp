// TvrShapeView.
#include "objects/TvrShapeView.h"

#include <algorithm>

#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrPropertyTable.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Streams.h"

namespace vr {

TvrShapeView::TvrShapeView() {
  BaseName = "Shape";
  // Makes the shape names usable as constants in expressions, with the numbers the record stores.
  TvrVariables& c = NameState().ConstantsList;
  c.SetVariable("skRectangle", static_cast<int>(skRectangle));
  c.SetVariable("skRoundRectangle", static_cast<int>(skRoundRectangle));
  c.SetVariable("skEllipse", static_cast<int>(skEllipse));
  c.SetVariable("skTriangle", static_cast<int>(skTriangle));
  c.SetVariable("skDiagonal1", static_cast<int>(skDiagonal1));
  c.SetVariable("skDiagonal2", static_cast<int>(skDiagonal2));
}

namespace {
TvrShapeView& Shape(TvrObject& o) { return static_cast<TvrShapeView&>(o); }
// The setter cuts the value to one byte, so 256 becomes 0, a rectangle. Values from 6 to 255 are
// kept and draw no shape.
const TvrPropertyDef kShapeProperties[] = {
    {.Name = "Shape", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Shape(o).ShapeType)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Shape(o).ShapeType = static_cast<uint8_t>(v.AsInteger()); },
     .EnumNames = "skRectangle;skRoundRectangle;skEllipse;skTriangle;skDiagonal1;skDiagonal2"},
};
}  // namespace

const TvrPropertyTable TvrShapeView::Properties =
    MakePropertyTable("TvrShapeView", &TvrView::Properties, kShapeProperties);

// Draws in two stages: the base's background and frame with the fill hidden, then the shape in the
// object's own colours. EndDraw closes what BeginDraw opened, so no path may return between them.
void TvrShapeView::Draw(TCanvas& canvas) {
  ApplyBandAlign(&canvas);
  EvaluatedText = Memo;
  BeginDraw();
  // The base paints white in the designer and nothing elsewhere, and draws
  // the frame sides; the fill belongs to the shape.
  const TColor fill = FillColor;
  // With the fill left in place the base could colour the whole box, and the corners around an
  // ellipse or triangle would show it. It must be back before the brush is chosen below.
  FillColor = clNone;
  DrawBackground();
  DrawFrame();
  FillColor = fill;

  const int L = Left, T = Top, R = DeviceRight(), B = DeviceBottom();
  // The smaller side sets the corner size of the rounded rectangle: 80 by 40 gives m = 40 and
  // corners of 10.
  const int m = std::min(Width, Height);
  canvas.Pen.Width = RoundToEven(FrameWidth);
  canvas.Pen.Color = FrameColor;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Pen.Mode = TPenMode::pmCopy;
  // A clear brush is the starting point, so an object without a fill colour shows just its
  // outline.
  canvas.Brush.Style = TBrushStyle::bsClear;
  if (FillColor != clNone) {
    canvas.Brush.Color = FillColor;
    canvas.Brush.Style = TBrushStyle::bsSolid;
  }
  // Right and bottom of a box are exclusive, so one is added to let the outline reach R and B. The
  // triangle and diagonals use points and take R and B directly.
  const int r1 = ClampToInt(int64_t{R} + 1), b1 = ClampToInt(int64_t{B} + 1);
  switch (ShapeType) {
    case skRectangle: canvas.Rectangle({L, T, r1, b1}); break;
    case skRoundRectangle: canvas.RoundRect({L, T, r1, b1}, m / 4, m / 4); break;
    case skEllipse: canvas.Ellipse({L, T, r1, b1}); break;
    case skTriangle: {
      // Half the width is added to L in 64 bits, because R - L can overflow an int: L = 10 and R =
      // 60 put the apex at 35.
      const int apex = ClampToInt(L + (int64_t{R} - L) / 2);
      canvas.Polygon({{R, B}, {L, B}, {apex, T}, {R, B}});
      break;
    }
    case skDiagonal1:
      canvas.MoveTo(L, B);
      canvas.LineTo(R, T);
      break;
    case skDiagonal2:
      canvas.MoveTo(L, T);
      canvas.LineTo(R, B);
      break;
    default: break;
  }
  EndDraw();
}

void TvrShapeView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  // The shape byte follows the common record, and LoadFromStream reads it at the same place.
  WriteByte(s, ShapeType);
}

void TvrShapeView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  ShapeType = ReadByte(s);
}

void TvrShapeView::SaveToLr3(TStream& s) {
  // The element has to be written first, as the attribute after it belongs to it.
  WriteLr3ViewElement(*this, s);
  WriteLr3Attribute(s, "Shape", IntToStr(ShapeType));
}

}  // namespace vr
