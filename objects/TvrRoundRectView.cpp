// TvrRoundRectView and the gradient fill.
#include "objects/TvrRoundRectView.h"

#include <cmath>
#include <cstdlib>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPropertyTable.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// The platform's multiply-and-divide: a * b / c rounded to the nearest
// whole number, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c) {
  // A zero divisor gives -1 instead of a division fault, so a caller that adds the result to a
  // colour or a coordinate has to rule out c = 0 beforehand.
  if (c == 0) return -1;
  // The product is formed in 64 bits because a * b can pass the int range before the division
  // brings it back down.
  const int64_t p = int64_t{a} * b;
  // Adding half the divisor before the whole division rounds to nearest: 2 * 100 / 256 becomes
  // (200 + 128) / 256 = 1, while 1 * 100 / 256 becomes 228 / 256 = 0.
  const int64_t q = (std::llabs(p) + std::llabs(int64_t{c}) / 2) / std::llabs(int64_t{c});
  return static_cast<int>((p < 0) != (c < 0) ? -q : q);
}

// Colour step i of n between two colours.
class TGradientSteps {
 public:
  // ColorToRGB comes first because a TColor may be a system colour, whose bytes are no channel
  // values. The differences keep their sign, so a channel can fall as well as rise.
  TGradientSteps(TColor start, TColor end) {
    const TColor a = ColorToRGB(start), b = ColorToRGB(end);
    r0_ = GetRValue(a), g0_ = GetGValue(a), b0_ = GetBValue(a);
    dr_ = GetRValue(b) - r0_, dg_ = GetGValue(b) - g0_, db_ = GetBValue(b) - b0_;
  }
  // Step(0, n) is the start colour and Step(n, n) the end colour exactly. Red going from 200 to
  // 100 at i = 128, n = 255 gives MulDiv(128, -100, 255) = -50, so 150. n must not be 0, or
  // MulDiv's -1 would be added to each channel.
  TColor Step(int i, int n) const {
    return RGB(static_cast<uint8_t>(r0_ + MulDiv(i, dr_, n)), static_cast<uint8_t>(g0_ + MulDiv(i, dg_, n)),
               static_cast<uint8_t>(b0_ + MulDiv(i, db_, n)));
  }

 private:
  int r0_, g0_, b0_, dr_, dg_, db_;
};

// Leaves the brush in the new colour and relies on the caller having made it solid. Empty
// rectangles are normal here: in an area 100 wide cut into 256 strips, many strips round to no
// width.
void Fill(TCanvas& c, TColor color, const TRect& r) {
  if (r.IsEmpty()) return;
  c.Brush.Color = color;
  c.FillRect(r);
}

}  // namespace

// Saves the pen and brush, paints the chosen style and puts both back at the end. Every case must
// therefore leave by break, since a return inside the switch would leak the changed pen and brush
// into the next object drawn.
void DrawGradient(TCanvas* canvas, int x1, int y1, int x2, int y2, TColor start, TColor end, int style) {
  if (!canvas || style < 0 || style >= kGradientStyleCount) return;
  TCanvas& c = *canvas;
  const TPen pen = c.Pen;
  const TBrush brush = c.Brush;
  const int W = x2 - x1, H = y2 - y1;
  const TGradientSteps steps(start, end);
  c.Brush.Style = TBrushStyle::bsSolid;
  switch (style) {
    case gsHorizontal:
      // The place is divided by 256 and the colour by 255: the last strip ends at x2 and has the
      // full end colour. One strip's right edge is computed like the next one's left edge, so
      // rounding leaves neither gap nor overlap.
      for (int i = 0; i <= 255; ++i)
        Fill(c, steps.Step(i, 255), {x1 + MulDiv(i, W, 256), y1, x1 + MulDiv(i + 1, W, 256), y2});
      break;
    case gsVertical:
      // The same division as for the columns, applied to the height.
      for (int i = 0; i <= 255; ++i)
        Fill(c, steps.Step(i, 255), {x1, y1 + MulDiv(i, H, 256), x2, y1 + MulDiv(i + 1, H, 256)});
      break;
    case gsElliptic: {
      // Without a clear pen each ellipse would get an outline, and the gradient would show rings.
      c.Pen.Style = TPenStyle::psClear;
      c.Pen.Mode = TPenMode::pmCopy;
      // The first ellipses reach beyond the area, so the clip is what keeps them inside it.
      c.SetClipRect({x1, y1, x2, y2});
      // Starting a quarter of the size outside each side makes the first ellipse large enough to
      // cover the corners. The sides then move 0.75 * W / 155 per step and meet in the centre
      // after 155 steps; for W = 620 that is 3 pixels a step, from x1 - 155 to x1 + 310.
      double l = x1 - W / 4.0, t = y1 - H / 4.0, r = x2 + W / 4.0, b = y2 + H / 4.0;
      const double dx = 0.75 * W / 155, dy = 0.75 * H / 155;
      for (int i = 0; i <= 155; ++i) {
        l += dx, r -= dx, t += dy, b -= dy;
        c.Brush.Color = steps.Step(i, 155);
        c.Ellipse({static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
      }
      // Objects draw without a clip of their own, so none is what was there.
      c.SetClipRegion(nullptr);
      break;
    }
    case gsRectangle: {
      c.Pen.Style = TPenStyle::psClear;
      c.Pen.Mode = TPenMode::pmCopy;
      // The sides are kept as doubles because a step is often less than a pixel; whole numbers
      // would lose it and the rectangles would not shrink. Each side moves W / 510 per step, half
      // the width after 255 steps, and each fill covers the middle of the one before.
      double l = x1, t = y1, r = x2, b = y2;
      const double dx = W / 510.0, dy = H / 510.0;
      for (int i = 0; i <= 255; ++i) {
        l += dx, r -= dx, t += dy, b -= dy;
        Fill(c, steps.Step(i, 255),
             {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
      }
      break;
    }
    case gsVertCenter: {
      const int h = H / 2;
      // h is the divisor of the colour steps below, so it must not be 0.
      if (h == 0) break;
      // Both halves take colour i in the same pass and meet in the middle with the end colour.
      // With H = 10, h is 5: the upper rows run from y1 to y1 + 5 and the lower ones from y1 + 9
      // up to y1 + 4, so the two middle rows are painted twice.
      for (int i = 0; i <= h; ++i) {
        const TColor color = steps.Step(i, h);
        const int row = y1 + MulDiv(i, h, h);
        Fill(c, color, {x1, row, x2, row + 1});
        Fill(c, color, {x1, y2 - 1 - i, x2, y2 - i});
      }
      break;
    }
    case gsHorizCenter: {
      const int w = W / 2;
      // The same guard as for the rows: w divides the colour steps.
      if (w == 0) break;
      for (int i = 0; i <= w; ++i) {
        const TColor color = steps.Step(i, w);
        const int column = x1 + MulDiv(i, w, w);
        Fill(c, color, {column, y1, column + 1, y2});
        Fill(c, color, {x2 - 1 - i, y1, x2 - i, y2});
      }
      break;
    }
    default: break;
  }
  c.Pen = pen;
  c.Brush = brush;
}

TvrRoundRectView::TvrRoundRectView() {
  ObjectType = gtAddIn;  // stored with its class name, not as a text object
  FrameTyp = 255;
  BaseName = "RoundRect";
  // Registers the style names as constants, so that an expression can write gsVertical instead of
  // 1. This runs for each object made and sets the same values again.
  TvrVariables& c = NameState().ConstantsList;
  c.SetVariable("gsHorizontal", static_cast<int>(gsHorizontal));
  c.SetVariable("gsVertical", static_cast<int>(gsVertical));
  c.SetVariable("gsElliptic", static_cast<int>(gsElliptic));
  c.SetVariable("gsRectangle", static_cast<int>(gsRectangle));
  c.SetVariable("gsVertCenter", static_cast<int>(gsVertCenter));
  c.SetVariable("gsHorizCenter", static_cast<int>(gsHorizCenter));
}

namespace {
// The cast is unchecked: the accessors below may be called just for objects of this class.
TvrRoundRectView& Round(TvrObject& o) { return static_cast<TvrRoundRectView&>(o); }
// BeginColor is ShadowColor, EndColor the fill, and Style the gradient's
// style kept in RoundSize.
const TvrPropertyDef kRoundRectProperties[] = {
    {.Name = "ShadowColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Round(o).ShadowColor)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).ShadowColor = v.AsInteger(); }},
    {.Name = "ShadowWidth", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Round(o).ShadowWidth); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).ShadowWidth = v.AsInteger(); }},
    {.Name = "RoundRect", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Round(o).RoundRect); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).RoundRect = v.AsBoolean(); }},
    {.Name = "RoundSize", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Round(o).RoundSize); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).RoundSize = v.AsInteger(); }},
    {.Name = "Gradient", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Round(o).IsGradient()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Switching the gradient on also resets the style to 0, so Style has to be set after
       // Gradient. Switching it off leaves the style number in RoundSize, where it becomes the
       // corner size.
       TvrRoundRectView& r = Round(o);
       if (v.AsBoolean()) {
         r.ShadowWidth = kRoundRectGradientMode;
         r.RoundSize = 0;
       } else {
         r.ShadowWidth = 10;
       }
     }},
    {.Name = "Style", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(Round(o).IsGradient() ? Round(o).RoundSize : 0); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).RoundSize = v.AsInteger(); },
     .EnumNames = "gsVertical;gsHorizontal;gsElliptic;gsRectangle;gsHorizCenter;gsVertCenter",
     .List = [](TvrObject&, TvrPropListing& l) {
       // The values pair with EnumNames by position, and the names are not in numeric order: the
       // first, gsVertical, is 1 and the fifth, gsHorizCenter, is 5. A change to one list needs
       // the same change to the other.
       l.EnumValues = Variant::Array({1, 0, 2, 3, 5, 4});
       return true;
     }},
    {.Name = "BeginColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Round(o).ShadowColor)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).ShadowColor = v.AsInteger(); }},
    {.Name = "EndColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<int>(Round(o).FillColor)); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Round(o).FillColor = v.AsInteger(); }},
};
}  // namespace

const TvrPropertyTable TvrRoundRectView::Properties =
    MakePropertyTable("TvrRoundRectView", &TvrMemoView::Properties, kRoundRectProperties);

// Moves the text onto the body: the shadow's strip is taken off the right and bottom of DrawRect,
// and the gaps grow by a quarter of RoundSize to clear the corners (10 adds 2). The gaps are saved
// before the base runs, and each call needs its EndDraw, or they would grow with every drawing.
void TvrRoundRectView::BeginDraw() {
  savedGapX_ = GapX;
  savedGapY_ = GapY;
  TvrMemoView::BeginDraw();
  if (!IsGradient()) {
    // The subtraction is done in 64 bits and clamped, because sizes read from a record can be
    // anywhere in the int range.
    DrawRect.Right = ClampToInt(int64_t{DrawRect.Right} - ShadowWidth);
    DrawRect.Bottom = ClampToInt(int64_t{DrawRect.Bottom} - ShadowWidth);
  }
  GapX = ClampToInt(int64_t{GapX} + RoundSize / 4);
  GapY = ClampToInt(int64_t{GapY} + RoundSize / 4);
}

// The gaps go back after the base has finished, as it may still need the enlarged ones.
void TvrRoundRectView::EndDraw() {
  TvrMemoView::EndDraw();
  GapX = savedGapX_;
  GapY = savedGapY_;
}

void TvrRoundRectView::DrawBackground() {
  // The body paints itself in DrawFrame; the designer gets a white ground
  // under the whole object, shadow included.
  if (Engine().DocMode != dmDesigning || IsGradient()) return;
  // The rectangle is rebuilt from the object's place because BeginDraw has already taken the
  // shadow off DrawRect.
  TRestore<TRect> rect(DrawRect, {Left, Top, ClampToInt(int64_t{Left} + Width + 1), ClampToInt(int64_t{Top} + Height + 1)});
  TRestore<TColor> fill(FillColor, clWhite);
  TvrMemoView::DrawBackground();
}

void TvrRoundRectView::DrawFrame() {
  if (Engine().DrawingDisabled || !Canvas) return;
  TCanvas& c = *Canvas;
  const int L = Left, T = Top;
  const int R = ClampToInt(int64_t{Left} + Width), B = ClampToInt(int64_t{Top} + Height);
  if (IsGradient()) {
    // A negative style is corrected in the field itself, so it is also saved as 0. A style above 5
    // passes, and DrawGradient then paints nothing while the sides below are still drawn.
    if (RoundSize < 0) RoundSize = 0;
    // FillColor is the start and ShadowColor the end: in style 0 the left edge has FillColor.
    DrawGradient(&c, L, T, R, B, FillColor, ShadowColor, RoundSize);
    c.Pen.Width = RoundToEven(FrameWidth);
    c.Pen.Color = FrameColor;
    c.Pen.Style = TPenStyle::psSolid;
    auto line = [&c](int x1, int y1, int x2, int y2) {
      c.MoveTo(x1, y1);
      c.LineTo(x2, y2);
    };
    // Sides are drawn one by one after the gradient, so they lie on top of it and any combination
    // of them works.
    if (FrameTyp & frRight) line(R, T, R, B);
    if (FrameTyp & frLeft) line(L, T, L, B);
    if (FrameTyp & frBottom) line(L, B, R, B);
    if (FrameTyp & frTop) line(L, T, R, T);
    return;
  }
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Mode = TPenMode::pmCopy;
  c.Pen.Color = ShadowColor;
  c.Pen.Width = RoundToEven(FrameWidth);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = ShadowColor;
  // Both offsets use ScaleX, which keeps the shadow equally wide to the right and below.
  const int s = RoundToEven(ShadowWidth * ScaleX), r = RoundToEven(RoundSize * ScaleX);
  const int r1 = ClampToInt(int64_t{R} + 1), b1 = ClampToInt(int64_t{B} + 1);
  auto shape = [&](const TRect& box) {
    if (RoundRect) c.RoundRect(box, r, r);
    else c.Rectangle(box);
  };
  // The shadow goes first and the body covers most of it. With L = 10, a width of 100 and s = 6,
  // the shadow spans 16 to 111 and the body 10 to 105, leaving a strip 6 wide on the right.
  shape({ClampToInt(int64_t{L} + s), ClampToInt(int64_t{T} + s), r1, b1});
  // Needs all the side bits at once. Gradient mode has returned before this point, so there the
  // field keeps its earlier value.
  AllSidesFramed = (FrameTyp & frAll) == frAll;
  // An object without a fill gets a white body, since the shadow beneath would otherwise show
  // through.
  const TColor body = FillColor == clNone ? clWhite : FillColor;
  // With a side left out the body has no outline at all: the pen takes the
  // body's own colour.
  c.Pen.Color = AllSidesFramed ? FrameColor : body;
  c.Brush.Color = body;
  shape({L, T, ClampToInt(int64_t{r1} - s), ClampToInt(int64_t{b1} - s)});
}

// The order and widths are the record format and must match LoadFromStream: 4 + 4 + 1 + 1 + 4
// bytes. Gradient mode needs no flag of its own, as the stored ShadowWidth carries it.
void TvrRoundRectView::SaveToStream(TStream& s) {
  TvrMemoView::SaveToStream(s);
  WriteInteger(s, ShadowColor);
  WriteInteger(s, ShadowWidth);
  WriteBool(s, AllSidesFramed);
  WriteBool(s, RoundRect);
  WriteInteger(s, RoundSize);
}

// Values are taken as they come, without a range check; the drawing methods clamp them where they
// use them.
void TvrRoundRectView::LoadFromStream(TStream& s) {
  TvrMemoView::LoadFromStream(s);
  ShadowColor = ReadInteger(s);
  ShadowWidth = ReadInteger(s);
  AllSidesFramed = ReadBool(s);
  RoundRect = ReadBool(s);
  RoundSize = ReadInteger(s);
}

void TvrRoundRectView::ShowEditor() {
  if (auto& editor = Editor<TvrEditorId::RoundRect>()) editor(this);
}

}  // namespace vr
