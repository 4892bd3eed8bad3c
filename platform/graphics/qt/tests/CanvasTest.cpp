// The Qt raster canvas: pen modes, brushes, clip regions, frames, inverting,
// shape coverage and text placement; the measuring canvas and the PNG codec
// checked against Qt's.
#include "platform/graphics/TCanvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/graphics/qt/QtCanvas.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPicture>
#include "platform/graphics/TMeasureCanvas.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

TEST(Canvas, RectanglesCoverExactlyTheirPixels) {
  TBitmap b(20, 20, clWhite);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clYellow;
  c.Pen.Color = clBlack;
  c.Rectangle(Rect(2, 2, 10, 8));  // outline on 2..9 x 2..7, fill inside
  EXPECT_EQ(b.Pixel(2, 2), clBlack);
  EXPECT_EQ(b.Pixel(9, 7), clBlack);
  EXPECT_EQ(b.Pixel(10, 7), clWhite);
  EXPECT_EQ(b.Pixel(9, 8), clWhite);
  EXPECT_EQ(b.Pixel(5, 5), clYellow);
  c.Brush.Color = clRed;
  c.FillRect(Rect(12, 12, 14, 14));
  EXPECT_EQ(b.Pixel(12, 12), clRed);
  EXPECT_EQ(b.Pixel(13, 13), clRed);
  EXPECT_EQ(b.Pixel(14, 13), clWhite);
  c.Brush.Color = clBlue;
  c.FrameRect(Rect(0, 12, 6, 18));
  EXPECT_EQ(b.Pixel(0, 12), clBlue);
  EXPECT_EQ(b.Pixel(5, 17), clBlue);
  EXPECT_EQ(b.Pixel(2, 14), clWhite);
  // A one-pixel line lands on its pixels.
  c.Pen.Color = clGreen;
  c.MoveTo(0, 19);
  c.LineTo(10, 19);
  EXPECT_EQ(b.Pixel(5, 19), clGreen);
  EXPECT_EQ(b.Pixel(5, 18), clWhite);
  EXPECT_EQ(c.PenPos, (TPoint{10, 19}));
}

TEST(Canvas, XorPenAndInvertUndoThemselves) {
  TBitmap b(10, 10, clWhite);
  b.SetPixel(3, 3, clRed);
  const TBitmap before = b;
  TCanvas& c = b.Canvas();
  c.Pen.Mode = TPenMode::pmXor;
  c.Pen.Color = clWhite;
  c.MoveTo(0, 3);
  c.LineTo(9, 3);
  EXPECT_EQ(b.Pixel(1, 3), clBlack);  // white XOR white
  EXPECT_EQ(b.Pixel(3, 3), RGB(0, 255, 255));
  c.MoveTo(0, 3);
  c.LineTo(9, 3);
  EXPECT_EQ(b, before);
  c.InvertRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  c.InvertRect(Rect(0, 0, 5, 5));
  EXPECT_EQ(b, before);
}

TEST(Canvas, PatternBrushesAndClipRegions) {
  TBitmap b(16, 8, clWhite);
  TCanvas& c = b.Canvas();
  c.Brush.Style = TBrushStyle::bsPattern;
  c.Brush.Color = clBlack;
  c.Brush.PatternBack = clWhite;
  c.Brush.Pattern = {0x80, 0, 0, 0, 0, 0, 0, 0};  // the top-left pixel of each 8 x 8 cell
  c.FillRect(Rect(0, 0, 16, 8));
  EXPECT_EQ(b.Pixel(0, 0), clBlack);
  EXPECT_EQ(b.Pixel(8, 0), clBlack);
  EXPECT_EQ(b.Pixel(1, 0), clWhite);
  EXPECT_EQ(b.Pixel(0, 1), clWhite);

  TBitmap r(20, 4, clWhite);
  TCanvas& d = r.Canvas();
  TRegion two;
  two.Add(Rect(0, 0, 5, 4));
  two.Add(Rect(10, 0, 15, 4));
  d.SetClipRegion(&two);
  d.Brush.Color = clRed;
  d.FillRect(Rect(0, 0, 20, 4));
  d.SetClipRegion(nullptr);
  EXPECT_EQ(r.Pixel(2, 1), clRed);
  EXPECT_EQ(r.Pixel(7, 1), clWhite);
  EXPECT_EQ(r.Pixel(12, 1), clRed);
  EXPECT_EQ(r.Pixel(17, 1), clWhite);
  d.FillRect(Rect(17, 0, 18, 1));
  EXPECT_EQ(r.Pixel(17, 0), clRed);  // the clip is gone
}

TEST(Canvas, TextSitsBelowItsTopLeftCornerAndHonoursTheClip) {
  TBitmap b(120, 40, clWhite);
  TCanvas& c = b.Canvas();
  c.Font.Name = "Arial";
  c.Font.Size = 20;
  c.Brush.Style = TBrushStyle::bsClear;
  TRect clip = Rect(0, 0, 20, 40);
  c.ExtTextOut(2, 5, ETO_CLIPPED, &clip, "MMMM", nullptr);
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += b.Pixel(x, y) != clWhite;
    return n;
  };
  int ascent = static_cast<int>(TTextMetrics::Instance().Metrics(c.Font).Ascent);
  EXPECT_EQ(inkIn(0, 0, 120, 5), 0);                // nothing above the cell
  EXPECT_GT(inkIn(2, 5, 20, 5 + ascent), 50);       // glyphs in the cell
  EXPECT_EQ(inkIn(20, 0, 120, 40), 0);              // clipped at x = 20
  // An opaque brush fills the text cell.
  TBitmap o(60, 30, clWhite);
  o.Canvas().Brush.Color = clAqua;
  o.Canvas().TextOut(0, 0, "i");
  EXPECT_EQ(o.Pixel(0, 1), clAqua);
}

TEST(Canvas, ReplayStaysInsideThePaintersOwnClip) {
  // A page with its own clip, replayed into a painter clipped to the left half.
  TMetafile mf(20, 10);
  {
    TMetafileCanvas rec(mf);
    rec.SetClipRect(Rect(0, 0, 20, 5));
    rec.Brush.Color = clRed;
    rec.FillRect(Rect(0, 0, 20, 10));
    rec.SetClipRegion(nullptr);
    rec.Brush.Color = clBlue;
    rec.FillRect(Rect(0, 8, 20, 10));
  }
  QImage img(20, 10, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.setClipRect(0, 0, 10, 10);
  TQtCanvas c(&painter);
  mf.Play(c, Rect(0, 0, 20, 10));
  painter.end();
  EXPECT_EQ(img.pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(2, 7), qRgb(255, 255, 255));  // the page's clip
  EXPECT_EQ(img.pixel(15, 2), qRgb(255, 255, 255)); // the painter's clip
  EXPECT_EQ(img.pixel(2, 9), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(15, 9), qRgb(255, 255, 255)); // still clipped after the page's clip ends
}

TEST(Canvas, ClipBoundsAreTheDeviceAndClipInLogicalCoordinates) {
  QImage img(100, 50, QImage::Format_ARGB32);
  QPainter painter(&img);
  TQtCanvas c(&painter);
  // One pixel to spare on each side.
  EXPECT_EQ(c.ClipBounds(), Rect(-1, -1, 101, 51));
  c.SetTransform({2, 2, 10, 10});  // logical -5 .. 45 by -5 .. 20
  EXPECT_EQ(c.ClipBounds(), Rect(-6, -6, 46, 21));
  c.SetClipRect(Rect(0, 0, 20, 10));
  EXPECT_EQ(c.ClipBounds(), Rect(-1, -1, 21, 11));
  painter.end();
  // A recording shows its picture's frame when it is replayed (a pixel to
  // spare); one without a size has no frame, and every coordinate may show.
  TMetafile mf(20, 10);
  TMetafileCanvas rec(mf);
  EXPECT_EQ(rec.ClipBounds(), Rect(-1, -1, 21, 11));
  TMetafile sizeless(0, 0);
  TMetafileCanvas open(sizeless);
  const TRect all = open.ClipBounds();
  EXPECT_EQ(all.Left, std::numeric_limits<int>::min());
  EXPECT_EQ(all.Bottom, std::numeric_limits<int>::max());
}

TEST(Canvas, MeasuringCanvasBoundsTheSameAsARasterOfItsSize) {
  // What the engine measures on must skip exactly what a raster would.
  struct TCase {
    TTransform Transform;
    const TRegion* Clip;
    bool ClipFirst;  // clip set before the transform
  };
  TRegion inside(Rect(1, 2, 5, 6)), outside(Rect(50, 50, 60, 60)), none, two(Rect(0, 0, 2, 2));
  two.Add(Rect(4, 4, 7, 7));
  const TCase cases[] = {
      {{}, nullptr, false},         {{2, 2, 10, 10}, nullptr, false}, {{0.5, 0.25, -3, 1}, &inside, false},
      {{1, 1, 0, 0}, &outside, false}, {{1, 1, 0, 0}, &none, false},    {{3, 3, 1, 1}, &inside, true},
      {{-1, 1, 8, 0}, &two, false},   {{0, 1, 0, 0}, nullptr, false},   {{1, 1, 2, 2}, &two, true},
  };
  for (const TCase& k : cases) {
    TBitmap b(8, 8);
    TCanvas& raster = b.Canvas();
    TMeasureCanvas measure(8, 8);
    for (TCanvas* c : {&raster, static_cast<TCanvas*>(&measure)}) {
      if (k.ClipFirst) c->SetClipRegion(k.Clip);
      c->SetTransform(k.Transform);
      if (!k.ClipFirst) c->SetClipRegion(k.Clip);
    }
    EXPECT_EQ(measure.ClipBounds(), raster.ClipBounds())
        << k.Transform.ScaleX << " " << k.Transform.OffsetX << " clip " << (k.Clip ? k.Clip->Rects.size() : 99);
  }
}

TEST(Canvas, PngFromQtAndFromLibpngReadTheSame) {
  // Two independent codecs: what one writes the other reads pixel for pixel.
  QImage img(3, 2, QImage::Format_ARGB32);
  img.fill(qRgba(10, 20, 30, 255));
  img.setPixel(1, 0, qRgba(200, 100, 0, 128));
  img.setPixel(2, 1, qRgba(0, 0, 255, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buffer, "PNG"));
  TMemoryStream fromQt(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
  TBitmap b;
  b.LoadFromPng(fromQt);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Bits()[y * 3 + x], img.pixel(x, y)) << x << "," << y;
  TMemoryStream fromLibpng;
  b.SaveToPng(fromLibpng);
  QImage back;
  ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(fromLibpng.Bytes().data()),
                                static_cast<int>(fromLibpng.Bytes().size()), "PNG"));
  back = back.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

TEST(Canvas, QtBackendDrawsFourByteCharacters) {
  // "São", "Đặng" and U+1F600, with characters CP936 lacks:
  // every one is drawn with ink where the text metrics place it.
  const AnsiString text = "S\x81\x30\x8A\x30o \x81\x30\x8D\x33\x81\x36\x82\x37ng \x94\x39\xFC\x36";
  QImage img(260, 40, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  TQtCanvas c(&painter);
  c.Font.Name = "Arial";
  c.Font.Size = 18;
  c.TextOut(4, 4, text);
  painter.end();
  const TTextLayout layout = TTextMetrics::Instance().Layout(c.Font, text);
  ASSERT_EQ(layout.Glyphs.size(), 10u);
  for (const TGlyphPlacement& g : layout.Glyphs) {
    if (g.Code == U' ') continue;
    EXPECT_NE(g.Glyph, 0u) << std::hex << unsigned(g.Code);
    bool ink = false;
    for (int x = 4 + int(g.X); x < 4 + int(g.X + g.Advance) && !ink; ++x)
      for (int y = 4; y < 36 && !ink; ++y) ink = img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink) << std::hex << unsigned(g.Code);
  }
}

// Glyphs drawn from kept coverage pictures look like the outlines filled in
// place: the same ink, nowhere off by more than a quarter pixel's worth, and
// the picture kept for one drawing serves the next.
TEST(Canvas, CachedGlyphsMatchFilledOutlines) {
  auto draw = [](bool cached, int x) {
    QImage img(240, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    TQtCanvas c(&painter);
    c.CacheGlyphs = cached;
    c.Font.Name = "Arial";
    c.Font.Size = 10;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(x, 10, "Amount due: 1,234.50");
    painter.end();
    return img;
  };
  auto ink = [](const QImage& img) {
    long long sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += 255 - qGray(img.pixel(x, y));
    return sum;
  };
  const QImage plain = draw(false, 7), cached = draw(true, 7);
  ASSERT_GT(ink(plain), 0);
  EXPECT_NEAR(double(ink(cached)), double(ink(plain)), 0.05 * ink(plain));
  int far = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      far += std::abs(qGray(plain.pixel(x, y)) - qGray(cached.pixel(x, y))) > 128;
  EXPECT_LT(far, 8);
  EXPECT_EQ(draw(true, 7), cached);  // the kept pictures give the same pixels again
}

// Text on a bitmap is filled from glyph outlines whose curves were cut into
// lines once and kept; a picture keeps the curves (as a printer does), and
// replayed onto an image it has the painter cut them itself on each fill.
// Both must give the very same pixels (the JPEG pages of a run are compared
// byte for byte), at every size, scale and sub-pixel place, in Latin and
// Chinese faces; bold faces made by stroking keep their curves.
TEST(Canvas, TextOnBitmapsHasThePixelsOfItsOutlinesFilledByThePainter) {
  struct TCase {
    const char* Face;
    int Size;
    double Scale;  // of the canvas transform (a zoomed page)
    double OffsetX, OffsetY;
    uint8_t Style;
    const char* Text;
  };
  const std::string chinese = Utf8ToCp936("\xE4\xB8\x8A\xE6\xB5\xB7 \xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82 "
                                          "\xE9\x87\x91\xE9\xA2\x9D 1,234.50");
  const TCase cases[] = {
      {"Arial", 10, 1.0, 0, 0, 0, "Customer 1234, Shanghai 56.25"},
      {"Arial", 7, 1.0, 0.25, 0.5, 0, "tiny text: g@&%QW|"},
      {"Arial", 12, 1.5, 0, 0, 0, "Amount due: 1,234.50"},
      {"Arial", 9, 2.0 / 3, 0.3, 0.7, 0, "a page shown smaller"},
      {"Arial", 48, 1.0, 0, 0, 0, "Big S&8"},
      {"Times New Roman", 14, 1.25, 0, 0, 0, "Serif: Rag & Quill"},
      {"Arial", 14, 1.0, 0, 0, fsItalic, "Italic slanted"},
      {"Arial", 14, 1.0, 0, 0, fsBold, "Bold 0123"},
      {"SimSun", 11, 1.0, 0, 0, 0, chinese.c_str()},
      {"SimSun", 16, 1.0, 0, 0, fsBold, chinese.c_str()},  // no bold cut: stroked
      {"SimSun", 10, 3.0, 0.125, 0, 0, chinese.c_str()},
  };
  constexpr int kWidth = 420, kHeight = 120;
  auto draw = [](TCanvas& c, const TCase& k) {
    c.SetTransform(TTransform{k.Scale, k.Scale, k.OffsetX, k.OffsetY});
    c.Font.Name = k.Face;
    c.Font.Size = k.Size;
    c.Font.Style = k.Style;
    c.Font.Color = clNavy;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(3, 2, k.Text);
    c.TextOut(17, 2 + k.Size * 2, k.Text);  // the same glyphs at other places
    TRect clip = Rect(0, 0, 90, kHeight);
    c.ExtTextOut(5, 4 + k.Size * 4, ETO_CLIPPED, &clip, k.Text, nullptr);
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Face) + " " + std::to_string(k.Size) + " at " + std::to_string(k.Scale));
    TBitmap bitmap(kWidth, kHeight, clWhite);
    draw(bitmap.Canvas(), k);
    draw(bitmap.Canvas(), k);  // the kept outlines serve again
    QPicture picture;
    {
      QPainter p(&picture);
      TQtCanvas c(&p);
      draw(c, k);
      draw(c, k);
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      picture.play(&p);
    }
    int ink = 0, differ = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t mine = bitmap.Bits()[static_cast<size_t>(y) * kWidth + x];
        ink += mine != 0xFFFFFFFFu;
        if (mine != image.pixel(x, y) && differ++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << mine << " against " << image.pixel(x, y);
      }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differ, 0);
  }
}
