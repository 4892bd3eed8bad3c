// TvrLineView.
#include "engine/TvrLineView.h"

#include "engine/Registries.h"
#include "engine/TvrPropertyTable.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Streams.h"

namespace vr {

TvrLineView::TvrLineView() {
  ObjectType = gtLine;
  BaseName = "Line";
  // A starting side only: Draw sets FrameTyp again from the object's proportions.
  FrameTyp = frLeft;
  FillColor = clWhite;
}

namespace {
// The values are the view's; the line only lists Stretched.
const TvrPropertyDef kLineProperties[] = {
    {.Name = "Stretched", .PropType = ptBoolean,
     .List = [](TvrObject& o, TvrPropListing&) { return o.FindProperty("Stretched") == nullptr; }},
};
}  // namespace

const TvrPropertyTable TvrLineView::Properties =
    MakePropertyTable("TvrLineView", &TvrView::Properties, kLineProperties);

// Drawing changes the object for good: the shorter dimension becomes 0 and FrameTyp keeps the one
// side that DrawFrame is to show. Equal sizes count as vertical. This must precede BeginDraw, so
// that it works with the collapsed size.
void TvrLineView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  if (Width <= Height) {
    Width = 0;
    FrameTyp = frLeft;
  } else {
    Height = 0;
    FrameTyp = frTop;
  }
  BeginDraw();
  DrawFrame();
  EndDraw();
}

TRegion TvrLineView::GetClipRegion(bool grow) {
  const double w = FrameWidth;
  int nearSide, farSide;
  // A single line of FrameWidth 3 reaches 2 pixels to the near side (1.5 rounded) and 1 to the far
  // side; a double one reaches further both ways.
  if (FrameStyle == fsDouble) {
    nearSide = RoundToEven(w * 1.5);
    farSide = RoundToEven(RoundToEven((w - 1) / 2) + w);
  } else {
    nearSide = RoundToEven(w / 2);
    farSide = RoundToEven((w - 1) / 2);
  }
  // The extra 1 keeps a line whose Width or Height is 0 from giving an empty rectangle.
  TRect r{Left, Top, Left + Width + 1, Top + Height + 1};
  if (Width <= Height) {
    r.Left -= nearSide;
    r.Right += farSide;
  } else {
    r.Top -= nearSide;
    r.Bottom += farSide;
  }
  if (grow) r = {r.Left - 10, r.Top - 10, r.Right + 10, r.Bottom + 10};
  return TRegion(r);
}

void TvrLineView::SaveToLr3(TStream& s) {
  WriteLr3ViewElement(*this, s);
  // Written only when the flag is clear, so a missing attribute means stretched.
  if (!(Flags & flStretched)) WriteLr3Attribute(s, "Stretched", "False");
}

}  // namespace vr
