// A prepared page with formatted text, an OLE object without data (its
// placeholder) and one with a stored presentation, built by a real report
// and drawn through the Qt canvas into a PNG (<build>/objects/rich-ole.png,
// for a person to look at), and played back from its recording alike.
#include <gtest/gtest.h>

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
#include "objects/ObjectKinds.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/tests/OleFixtures.h"
#include "objects/tests/PageDrawing.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

int Dark(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor c = b.Pixel(x, y);
      n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300 ? 1 : 0;
    }
  return n;
}

TEST(RichOleRender, APageOfRichTextAndOleObjectsDrawsTheSameStraightAndRecorded) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InstallQtGraphics();
  InstallObjectKinds();
  StartEngine();
  const TvrEngineState saved = Engine();
  TDataModule root;
  TvrReport report(&root);
  report.SetName("Report");
  report.ShowProgress = false;
  TvrPage& page = report.Pages.Add();
  auto* band = page.AddObject(std::make_unique<TvrBandView>());
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 718, 200);
  band->Name = "Title";
  TFont song;
  song.Name = Utf8ToCp936("宋体");
  song.Charset = GB2312_CHARSET;
  song.Size = 12;
  TRichDocument doc = TRichDocument::FromText(
      Utf8ToCp936("格式文字 Rich text\r\nA paragraph in italic, wrapped by the report's own layout over the width "
                  "of its object, 中文与 English 混排。\r\nright aligned"),
      song);
  TRichCharFormat title = doc.FormatAt(0);
  title.Style = fsBold;
  title.SizeHalfPoints = 32;
  title.ColorIndex = doc.ColorIndexOf(clNavy);
  doc.Paragraphs[0].Runs[0].Format = title;
  doc.Paragraphs[0].Alignment = raCenter;
  doc.Paragraphs[1].Runs[0].Format.Style = fsItalic;
  doc.Paragraphs[1].FirstIndent = 360;
  doc.Paragraphs[2].Alignment = raRight;
  doc.Paragraphs[2].Runs[0].Format.ColorIndex = doc.ColorIndexOf(clMaroon);
  auto* rich = page.AddObject(std::make_unique<TvrRichView>());
  rich->Name = "Rich1";
  rich->SetBounds(10, 30, 380, 150);
  rich->FrameTyp = frAll;
  rich->Rich = doc;
  auto* empty = page.AddObject(std::make_unique<TvrOLEView>());
  empty->Name = "Ole1";
  empty->SetBounds(410, 30, 140, 70);
  empty->FrameTyp = frAll;
  auto* shown = page.AddObject(std::make_unique<TvrOLEView>());
  shown->Name = "Ole2";
  shown->SetBounds(570, 30, 70, 70);
  shown->SetOleData(fixtures::OleContainer({{u"\x02OlePres000", fixtures::RedSquarePresentation()}}));

  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(report, pages)) << Engine().LoadErrorText;
  ASSERT_EQ(pages.Count(), 1);
  const TvrPrnInfo& info = pages.Pages(0).PrnInfo;
  const int w = info.PageWidth, h = 260;
  TBitmap straight(w, h, clWhite);
  EXPECT_EQ(vr::testing::DrawFirstPageBothWays(pages, straight, "rich-ole.png"), 0);

  pages.BuildPage(0);
  TvrView *r = nullptr, *e = nullptr, *s = nullptr;
  for (auto& v : pages.Pages(0).Page->Objects) {
    if (v->Name == "Rich1") r = v.get();
    if (v->Name == "Ole1") e = v.get();
    if (v->Name == "Ole2") s = v.get();
  }
  ASSERT_TRUE(r && e && s);
  // The centred title, the wrapped paragraph, the right-aligned line (in
  // the right half only), the placeholder's text, and the presentation's
  // red square.
  const int x0 = r->Left + 4, x1 = r->Left + r->Width - 4, mid = r->Left + r->Width / 2, y = r->Top;
  EXPECT_GT(Dark(straight, TRect{mid - 40, y + 2, mid + 40, y + 22}), 20);
  EXPECT_EQ(Dark(straight, TRect{x0, y + 2, x0 + 60, y + 20}), 0);
  EXPECT_GT(Dark(straight, TRect{x0, y + 26, x1, y + 66}), 100);
  EXPECT_GT(Dark(straight, TRect{mid, y + 68, x1, y + 84}), 20);
  EXPECT_EQ(Dark(straight, TRect{x0, y + 75, mid - 40, y + 84}), 0);
  EXPECT_GT(Dark(straight, TRect{e->Left + 18, e->Top + 2, e->Left + 60, e->Top + 16}), 10);
  const TColor centre = straight.Pixel(s->Left + s->Width / 2, s->Top + s->Height / 2);
  EXPECT_GT(GetRValue(centre), 200);
  EXPECT_LT(GetGValue(centre), 60);
  Engine() = saved;
}

}  // namespace
}  // namespace vr
