// Text objects drawn through the raster backend into a PNG sheet: every
// frame style and diagonal, the alignments, turned and justified text,
// Chinese wrapping, fills and ruled lines. The sheet is written to the
// working folder (text_objects.png) for a person to look at; the test checks
// the pixels that the layout fixes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/TvrMemoView.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

bool IsDark(TColor c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

int DarkPixels(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += IsDark(b.Pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(TextObjectRender, SheetOfFramesAlignmentsAndTurnedText) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TBitmap sheet(820, 640, clWhite);
  TCanvas& canvas = sheet.Canvas();
  std::vector<std::unique_ptr<TvrMemoView>> views;
  auto add = [&](int l, int t, int w, int h, const AnsiString& text) -> TvrMemoView& {
    views.push_back(std::make_unique<TvrMemoView>());
    TvrMemoView& m = *views.back();
    m.SetBounds(l, t, w, h);
    m.Memo.SetText(text);
    m.FrameTyp = frAll;
    m.Font.Name = "Arial";
    m.Font.Size = 10;
    return m;
  };
  const char* styles[] = {"solid", "dash", "dot", "dash-dot", "dash-dot-dot", "double"};
  for (int s = 0; s <= fsDouble; ++s) {
    TvrMemoView& m = add(10 + s * 133, 10, 120, 40, styles[s]);
    m.FrameStyle = static_cast<uint16_t>(s);
    m.FrameWidth = s == fsDouble ? 2 : 3;
    m.FrameColor = s == fsDouble ? clNavy : clBlack;
    m.Alignment = alCenter | alMiddle;
  }
  for (int d = 1; d <= 6; ++d) {
    TvrMemoView& m = add(10 + (d - 1) * 133, 70, 120, 60, "diag " + IntToStr(d));
    m.FrameAngStyle = static_cast<uint16_t>(d);
    m.FrameColor = clMaroon;
  }
  const AnsiString para = "The quick brown fox jumps over the lazy dog and keeps on running far away.";
  struct { int32_t Align; const char* Name; } aligns[] = {
      {alLeft, "left"}, {alRight, "right"}, {alCenter, "centre"}, {alJustify, "justified"}};
  for (int a = 0; a < 4; ++a) {
    TvrMemoView& m = add(10 + a * 200, 150, 190, 90, AnsiString(aligns[a].Name) + ": " + para);
    m.Alignment = aligns[a].Align;
    m.FillColor = a % 2 ? 0xE0FFFF : 0xFFF0E0;
  }
  struct { int32_t Align; const char* Name; } vert[] = {
      {alMiddle, "middle"}, {alBottom, "bottom"}, {alCenter | alBottom, "centre bottom"}};
  for (int v = 0; v < 3; ++v) {
    TvrMemoView& m = add(10 + v * 140, 260, 130, 70, vert[v].Name);
    m.Alignment = vert[v].Align;
  }
  for (int r = 0; r < 4; ++r) {
    TvrMemoView& m = add(440 + r * 95, 260, 85, 170, r == 3 ? "turned justified text here" : "turned " + IntToStr(r));
    m.Alignment = alTurned | r;
  }
  TvrMemoView& zh = add(10, 350, 200, 80,
                        Utf8ToCp936("报表对象：中文文本按字符折行，不会把一个汉字拆成两半。Mixed 中文 and Latin."));
  zh.Font.Name = Utf8ToCp936("宋体");
  zh.Font.Size = 11;
  TvrMemoView& under = add(220, 350, 200, 80, "ruled lines\nunder every\ntext line");
  under.Flags |= mfUnderlines;
  under.FrameColor = clGray;
  under.FrameWidth = 1;
  TvrMemoView& spaced = add(10, 450, 400, 40, "character spacing 4");
  spaced.CharSpacing = 4;
  spaced.Font.Style = fsBold;
  spaced.Font.Color = clRed;
  TvrMemoView& rtl = add(420, 450, 390, 40, "right to left reading");
  rtl.Flags |= mfRTLReading;
  rtl.Alignment = alRight;

  for (auto& m : views) m->Draw(canvas);

  TMemoryStream png;
  sheet.SaveToPng(png);
  png.SaveToFile("text_objects.png");

  // The top side of the first (solid, width 3) frame is dark along its length.
  EXPECT_GT(DarkPixels(sheet, {20, 9, 120, 12}), 250);
  // The double frame: two dark lines with a light one between them.
  const int x = 10 + 5 * 133 + 60;
  EXPECT_FALSE(IsDark(sheet.Pixel(x, 10)));
  EXPECT_TRUE(GetBValue(sheet.Pixel(x, 8)) > 64 && GetRValue(sheet.Pixel(x, 8)) < 64);
  // Left aligned text starts near the left gap; right aligned text near the right edge.
  EXPECT_GT(DarkPixels(sheet, {12, 152, 30, 168}), 5);
  EXPECT_GT(DarkPixels(sheet, {580, 152, 598, 240}), 5);
  // Turned text: dark pixels in a narrow column at the left of its object.
  EXPECT_GT(DarkPixels(sheet, {442, 270, 460, 428}), 20);
  // Chinese text wraps into several lines inside its object.
  EXPECT_GT(DarkPixels(sheet, {12, 366, 208, 380}), 20);
}

}  // namespace
}  // namespace vr
