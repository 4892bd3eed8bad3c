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
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/tests/OleFixtures.h"
#include "objects/tests/PageDrawing.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TRichLayout.h"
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

// The engine as these drawings need it: the Qt backend and every kind.
void StartDrawing() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InstallQtGraphics();
  InstallObjectKinds();
  StartEngine();
}

// The report's one template page, with a report title band `height` tall
// from 20 pixels down.
TvrPage& TitlePage(TvrReport& report, int height) {
  report.SetName("Report");
  report.ShowProgress = false;
  TvrPage& page = report.Pages.Add();
  auto* band = page.AddObject(std::make_unique<TvrBandView>());
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 718, height);
  band->Name = "Title";
  return page;
}

TEST(RichOleRender, APageOfRichTextAndOleObjectsDrawsTheSameStraightAndRecorded) {
  StartDrawing();
  testing::TEngineGuard guard;
  TDataModule root;
  TvrReport report(&root);
  TvrPage& page = TitlePage(report, 200);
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
}


TEST(RichOleRender, BulletsNumbersAndATableDrawOnThePage) {
  StartDrawing();
  testing::TEngineGuard guard;
  TDataModule root;
  TvrReport report(&root);
  TvrPage& page = TitlePage(report, 300);
  // Bullets as the edit control writes them, numbers in two styles, and a
  // framed table of two rows with a wrapped cell, in Chinese and Latin.
  const char rtf[] =
      "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fcharset2 Symbol;}"
      "{\\f2 Arial;}}{\\colortbl;\\red0\\green0\\blue128;}\\f0\\fs24 "
      "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 "
      "\\'b1\\'a8\\'b1\\'ed bullet one\\par two\\par "
      "\\pard{\\*\\pn\\pnlvlbody\\pnf2\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720\\f2 first\\par second\\par "
      "\\pard{\\*\\pn\\pnlvlbody\\pnf2\\pnstart1\\pnucrm{\\pntxta )}}\\fi-360\\li720 roman\\par "
      "\\trowd\\trgaph80\\trleft0"
      "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1800"
      "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx5400"
      "\\pard\\intbl\\f0 \\'c3\\'fb\\'b3\\'c6\\cell\\cf1 a longer cell that wraps onto a second line\\cell\\row "
      "\\trowd\\trgaph80\\trleft0"
      "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1800"
      "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx5400"
      "\\pard\\intbl\\cf0 A2\\cell B2\\cell\\row\\pard after the table\\par}";
  auto* rich = page.AddObject(std::make_unique<TvrRichView>());
  rich->Name = "Rich1";
  rich->SetBounds(10, 30, 420, 260);
  rich->LoadFromBlob(Variant(AnsiString(rtf)));
  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(report, pages)) << Engine().LoadErrorText;
  ASSERT_EQ(pages.Count(), 1);
  TBitmap straight(pages.Pages(0).PrnInfo.PageWidth, 320, clWhite);
  EXPECT_EQ(vr::testing::DrawFirstPageBothWays(pages, straight, "rich-lists-table.png"), 0);
  pages.BuildPage(0);
  TvrView* r = nullptr;
  for (auto& v : pages.Pages(0).Page->Objects)
    if (v->Name == "Rich1") r = v.get();
  ASSERT_TRUE(r);
  const TRichLayout layout(dynamic_cast<TvrRichView*>(r)->Rich, r->Width - 2 * dynamic_cast<TvrRichView*>(r)->GapX);
  const auto& lines = layout.Lines();
  ASSERT_GE(lines.size(), 7u);
  auto* shown = dynamic_cast<TvrRichView*>(r);
  const int x = r->Left + shown->GapX, y = r->Top + shown->GapY;
  // The bullet at the left edge, the text from 24 pixels on, and nothing
  // between them.
  const TRichLine& bullet = lines[0];
  EXPECT_GT(Dark(straight, TRect{x, y + bullet.Top, x + 10, y + bullet.Top + bullet.Height}), 0);
  EXPECT_EQ(Dark(straight, TRect{x + 12, y + bullet.Top, x + 23, y + bullet.Top + bullet.Height}), 0);
  EXPECT_GT(Dark(straight, TRect{x + 24, y + bullet.Top, x + 60, y + bullet.Top + bullet.Height}), 20);
  // "1." at 24 pixels, its text at 48.
  const TRichLine& first = lines[2];
  EXPECT_GT(Dark(straight, TRect{x + 24, y + first.Top, x + 40, y + first.Top + first.Height}), 5);
  EXPECT_EQ(Dark(straight, TRect{x, y + first.Top, x + 23, y + first.Top + first.Height}), 0);
  // The table's rules: the left edge and the edge between the cells run
  // down the whole row.
  const TRichLine& row = lines[5];
  ASSERT_FALSE(row.Rules.empty());
  for (int yy = y + row.Top + 1; yy < y + row.Top + row.Height - 1; ++yy) {
    EXPECT_LT(GetRValue(straight.Pixel(x, yy)), 128) << yy;
    EXPECT_LT(GetRValue(straight.Pixel(x + 120, yy)), 128) << yy;
  }
}

}  // namespace
}  // namespace vr
