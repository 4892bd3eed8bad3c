// A prepared page holding every shape, check box and rounded rectangle kind,
// built by a real report and drawn through the Qt canvas into a PNG
// (<build>/objects/shape-objects.png, for a person to look at). The page is
// drawn twice: straight onto the bitmap, and recorded first and the
// recording played back, as the preview and the exports draw it; both give
// the same pixels, and the pixels the layout fixes are checked.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"
#include "objects/tests/ObjectKindsTest.h"
#include "objects/tests/PageDrawing.h"

namespace vr {
namespace {

bool Near(TColor a, TColor b, int tolerance = 24) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

int PixelsNear(const TBitmap& b, const TRect& r, TColor c, int tolerance = 24) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += Near(b.Pixel(x, y), c, tolerance) ? 1 : 0;
  return n;
}

bool IsCheckedText(const TvrCheckBoxView& c) { return TvrCheckBoxView::IsCheckedText(c.Memo); }

class ShapeObjectsRender : public testing::TObjectKindsTest {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallQtGraphics();
    TObjectKindsTest::SetUpTestSuite();
  }
  template <class T>
  T* Add(TvrPage& page, int left, int top, int width, int height) {
    auto* v = new T;
    v->SetBounds(left, top, width, height);
    v->Name = AnsiString(v->BaseName) + IntToStr(++count);
    page.AddObject(std::unique_ptr<TvrView>(v));
    return v;
  }
  int count = 0;
};

TEST_F(ShapeObjectsRender, APageOfEveryKindDrawsTheSameStraightAndRecorded) {
  TDataModule root;
  TvrReport report(&root);
  report.SetName("Report");
  report.ShowProgress = false;
  auto* rows = testing::CountedRows(&root, 3);
  // Rows 1 and 3 are checked.
  report.OnGetValue = [rows](const AnsiString& name, Variant& v) {
    if (name == "PAID") v = Variant(rows->RecNo != 1);
  };
  TvrPage& page = report.Pages.Add();
  auto* title = new TvrBandView;
  title->SetBandType(btReportTitle);
  title->SetBounds(0, 20, 718, 300);
  title->Name = "Band1";
  page.AddObject(std::unique_ptr<TvrView>(title));
  // A row of the six shapes.
  const TColor fills[] = {clYellow, clAqua, clLime, 0xC0C0FF, clNone, clNone};
  for (int k = 0; k < 6; ++k) {
    auto* s = Add<TvrShapeView>(page, 10 + k * 118, 30, 100, 70);
    s->ShapeType = static_cast<uint8_t>(k);
    s->FillColor = fills[k];
    s->FrameColor = clNavy;
    s->FrameWidth = 3;
  }
  // Rounded rectangles: the default shadow, square corners, and the six
  // gradient styles.
  auto* plain = Add<TvrRoundRectView>(page, 10, 120, 160, 60);
  plain->Memo.Add(Utf8ToCp936("带阴影的圆角框"));
  plain->FillColor = 0xE0FFFF;
  auto* square = Add<TvrRoundRectView>(page, 190, 120, 160, 60);
  square->Memo.Add("square corners");
  square->RoundRect = false;
  square->ShadowColor = clMaroon;
  for (int g = 0; g < kGradientStyleCount; ++g) {
    auto* rr = Add<TvrRoundRectView>(page, 10 + g * 118, 200, 100, 60);
    rr->Memo.Add("style " + IntToStr(g));
    rr->SetPropertyValue("Gradient", Variant(true));
    rr->SetPropertyValue("Style", Variant(g));
    rr->FillColor = clWhite;
    rr->ShadowColor = clBlue;
  }
  // A data band of check boxes: a cross and a check mark per row.
  auto* data = new TvrBandView;
  data->SetBandType(btMasterData);
  data->SetBounds(0, 340, 718, 40);
  data->FormatText = "Rows";
  data->Name = "Band2";
  page.AddObject(std::unique_ptr<TvrView>(data));
  auto* cross = Add<TvrCheckBoxView>(page, 10, 345, 28, 28);
  cross->Memo.Add("[PAID]");
  cross->CheckColor = clRed;
  auto* tick = Add<TvrCheckBoxView>(page, 60, 345, 28, 28);
  tick->Memo.Add("PAID");
  tick->CheckStyle = csCheck;
  tick->CheckColor = clGreen;
  tick->FillColor = 0xF0F0F0;

  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(report, pages)) << Engine().LoadErrorText;
  ASSERT_EQ(pages.Count(), 1);
  const TvrPrnInfo& info = pages.Pages(0).PrnInfo;
  const int w = info.PageWidth, h = std::min(info.PageHeight, 560);

  TBitmap straight(w, h, clWhite);
  EXPECT_EQ(vr::testing::DrawFirstPageBothWays(pages, straight, "shape-objects.png"), 0);

  // The printed objects, by kind and order.
  pages.BuildPage(0);
  ASSERT_TRUE(pages.Pages(0).Page);
  auto objectAt = [&](const char* cls, int index) -> TvrView* {
    int seen = 0;
    for (auto& v : pages.Pages(0).Page->Objects)
      if (std::string(v->ClassName()) == cls && seen++ == index) return v.get();
    return nullptr;
  };
  // The rectangle's yellow inside, the ellipse's lime centre.
  TvrView* rect = objectAt("TvrShapeView", 0);
  ASSERT_TRUE(rect);
  EXPECT_TRUE(Near(straight.Pixel(rect->Left + 50, rect->Top + 35), clYellow));
  EXPECT_TRUE(Near(straight.Pixel(rect->Left + 1, rect->Top + 35), clNavy));
  TvrView* ellipse = objectAt("TvrShapeView", 2);
  EXPECT_TRUE(Near(straight.Pixel(ellipse->Left + 50, ellipse->Top + 35), clLime));
  EXPECT_TRUE(Near(straight.Pixel(ellipse->Left + 2, ellipse->Top + 2), clWhite));  // outside the ellipse
  // The default rounded rectangle: the gray shadow at its bottom right.
  TvrView* shadowed = objectAt("TvrRoundRectView", 0);
  EXPECT_TRUE(Near(straight.Pixel(shadowed->Left + 80, shadowed->Top + 58), clGray));
  EXPECT_TRUE(Near(straight.Pixel(shadowed->Left + 80, shadowed->Top + 30), 0xE0FFFF, 40) ||
              PixelsNear(straight, {shadowed->Left + 60, shadowed->Top + 25, shadowed->Left + 100, shadowed->Top + 35},
                         0xE0FFFF) > 50);
  // The horizontal gradient runs from white at the left to blue at the right.
  TvrView* horizontal = objectAt("TvrRoundRectView", 2);
  const TColor left = straight.Pixel(horizontal->Left + 3, horizontal->Top + 55);
  const TColor right = straight.Pixel(horizontal->Left + 97, horizontal->Top + 55);
  EXPECT_GT(GetRValue(left), 200);
  EXPECT_LT(GetRValue(right), 30);
  EXPECT_GT(GetBValue(right), 220);
  // The check boxes: red and green strokes in the checked rows only.
  int checked = 0, unchecked = 0;
  int row = 0;
  for (auto& v : pages.Pages(0).Page->Objects) {
    auto* c = dynamic_cast<TvrCheckBoxView*>(v.get());
    if (!c) continue;
    const TRect inside{c->Left + 3, c->Top + 3, c->Left + 26, c->Top + 26};
    const int strokes = PixelsNear(straight, inside, c->CheckColor, 60);
    (row / 2 == 1 ? unchecked : checked) += strokes > 10 ? 1 : 0;
    if (row / 2 == 1) {
      EXPECT_EQ(strokes, 0);
    }
    ++row;
  }
  EXPECT_EQ(row, 6);
  EXPECT_EQ(checked, 4);
  EXPECT_EQ(unchecked, 0);
  // Each mark is a glyph as high as the box's inside, written from its top:
  // its ink starts in the upper part of the box and reaches well below the
  // middle, centred across the box.
  for (auto& v : pages.Pages(0).Page->Objects) {
    auto* c = dynamic_cast<TvrCheckBoxView*>(v.get());
    if (!c || !IsCheckedText(*c)) continue;
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (int y = c->Top + 2; y < c->Top + 26; ++y)
      for (int x = c->Left + 2; x < c->Left + 26; ++x)
        if (Near(straight.Pixel(x, y), c->CheckColor, 60)) {
          top = std::min(top, y - c->Top);
          bottom = std::max(bottom, y - c->Top);
          left = std::min(left, x - c->Left);
          right = std::max(right, x - c->Left);
        }
    SCOPED_TRACE(c->Top);
    EXPECT_LE(top, 9);
    EXPECT_GE(bottom - top, 13);
    EXPECT_LE(std::abs((left + right) - 28), 4);
  }
}

// The mark is one glyph of the mark's face, its em as high as the box's
// inside on the canvas drawn on, at the inside's top, centred across it and
// clipped to it; no strokes are drawn for it.
TEST_F(ShapeObjectsRender, MarkIsAFullHeightGlyphFromTheTop) {
  Engine().DocMode = dmPrinting;
  for (const uint8_t style : {uint8_t(csCross), uint8_t(csCheck)}) {
    SCOPED_TRACE(int(style));
    TvrCheckBoxView box;
    box.SetBounds(10, 20, 40, 30);
    box.Memo.Add("1");
    box.CheckStyle = style;
    box.CheckColor = clRed;
    TMetafile picture(100, 100);
    TMetafileCanvas canvas(picture);
    box.Draw(canvas);
    const TRect inside = box.DrawRect;
    ASSERT_GT(inside.Height(), 10);
    int texts = 0;
    for (const TMetaRecord& r : picture.Records) {
      if (r.Kind == TMetaRecordKind::mrPolyline) EXPECT_NE(r.Pen.Color, clRed);
      if (r.Kind != TMetaRecordKind::mrText) continue;
      ++texts;
      EXPECT_EQ(r.Text, style == csCheck ? kCheckMarkGlyph : kCrossMarkGlyph);
      EXPECT_EQ(r.Font.Name, kCheckMarkFace);
      EXPECT_EQ(r.Font.Color, clRed);
      EXPECT_LE(std::abs(-r.Font.Height() - inside.Height()), 1);
      EXPECT_EQ(r.Y, inside.Top);
      EXPECT_TRUE(r.HasRect);
      EXPECT_EQ(r.Rect, inside);
      EXPECT_NE(r.Options & ETO_CLIPPED, 0u);
      canvas.Font = r.Font;
      EXPECT_EQ(r.X, inside.Left + (inside.Width() - canvas.TextWidth(r.Text)) / 2);
    }
    EXPECT_EQ(texts, 1);
  }
  // Unchecked: nothing of the mark.
  TvrCheckBoxView box;
  box.SetBounds(10, 20, 40, 30);
  box.Memo.Add("0");
  TMetafile picture(100, 100);
  TMetafileCanvas canvas(picture);
  box.Draw(canvas);
  for (const TMetaRecord& r : picture.Records) EXPECT_NE(r.Kind, TMetaRecordKind::mrText);
}

}  // namespace
}  // namespace vr
