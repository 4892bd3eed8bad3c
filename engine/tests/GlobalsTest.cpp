// The engine globals: texts, bitmaps, lazily made windows.
#include "engine/TvrGlobals.h"

#include <gtest/gtest.h>

#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

TEST(EngineGlobals, TextsAndBitmaps) {
  TvrGlobals& g = EngineGlobals();
  EXPECT_EQ(g.DefaultCharset, 1);
  EXPECT_EQ(g.BandNames[0], Utf8ToCp936("报表标题"));
  EXPECT_EQ(g.BandNames[16], Utf8ToCp936("分组头"));
  EXPECT_EQ(g.BandNames[22], Utf8ToCp936("无"));
  EXPECT_EQ(g.BooleanFormats[1], Utf8ToCp936("否;是"));
  EXPECT_EQ(g.DateFormats[0], "yy.mm.dd");
  EXPECT_EQ(g.TimeFormats[3], "h:nn");
  EXPECT_EQ(g.CheckerBitmap.Pixel(0, 0), clWhite);
  EXPECT_EQ(g.CheckerBitmap.Pixel(1, 0), clSilver);
  EXPECT_EQ(g.CheckerBitmap.Pixel(3, 5), clWhite);
  EXPECT_EQ(g.MeasureSurface.Width(), 8);
}

TEST(EngineGlobals, WindowsAndCanvasAreMadeOnFirstUse) {
  TvrGlobals& g = EngineGlobals();
  TvrProgressForm& p = g.BuildProgressForm();
  EXPECT_TRUE(p.StayOnTop());
  EXPECT_EQ(&p, &g.BuildProgressForm());
  EXPECT_EQ(g.DialogHostForm().Name(), "ReportForm");
  EXPECT_EQ(g.DialogHostForm().Left, -100);
  // The measuring canvas answers through the text metrics service, without
  // any application object.
  TCanvas& c = g.MeasureCanvas();
  c.Font.Name = "Arial";
  c.Font.Size = 10;
  EXPECT_EQ(c.TextWidth("Hello"), 30);
  // Texts can be read again (after a language change).
  g.BandNames[1].clear();
  g.LoadTexts();
  EXPECT_EQ(g.BandNames[1], Utf8ToCp936("报表合计"));
}
