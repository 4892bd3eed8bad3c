// Recording, replay at several scales, the stream format, and what the
// substituted fonts look like.
#include "platform/graphics/TMetafile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

// A page with every kind of record: text (CJK, Latin, turned, clipped,
// spaced), lines, shapes, a picture and a clip.
TMetafile SamplePage() {
  // The tests below depend on this page's coordinates, colours and the order of its four texts, so
  // a change here has to be carried over to them.
  TMetafile mf(200, 140);
  TMetafileCanvas c(mf);
  c.Brush.Color = clWhite;
  c.FillRect(Rect(0, 0, 200, 140));
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Name = Utf8ToCp936("宋体");
  c.Font.Size = 12;
  c.TextOut(8, 6, Utf8ToCp936("报表标题 Report"));
  c.Font.Name = "Arial";
  c.Font.Size = 10;
  c.Font.Style = fsBold | fsUnderline;
  c.Font.Color = clNavy;
  c.TextOut(8, 30, "Latin line 123");
  c.Font.Style = 0;
  // One advance for each letter of WIDE, so the letters start at x 120, 130, 140 and 150 whatever
  // the font's own widths are.
  std::vector<int> dx = {10, 10, 10, 10};
  c.ExtTextOut(120, 30, 0, nullptr, "WIDE", &dx);
  c.Font = CreateRotatedFont(c.Font);
  c.TextOut(185, 120, "Up");
  c.Font.Orientation = 0;
  c.Pen.Color = clRed;
  c.Pen.Width = 2;
  c.MoveTo(8, 50);
  c.LineTo(190, 50);
  c.Pen.Width = 1;
  c.Pen.Color = clBlack;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = clYellow;
  c.Rectangle(Rect(10, 60, 60, 100));
  c.Brush.Color = clAqua;
  c.Ellipse(Rect(70, 60, 120, 100));
  c.Brush.Style = TBrushStyle::bsDiagCross;
  c.Brush.Color = clGreen;
  c.Polygon({{130, 100}, {155, 60}, {180, 100}});
  // Stretched from 4 x 4 to 20 x 20, each source pixel covers a 5 x 5 block: the red one fills x
  // 10 to 14 and y 110 to 114, and the rest stays blue.
  TBitmap pic(4, 4, clBlue);
  pic.SetPixel(0, 0, clRed);
  c.StretchDraw(Rect(10, 110, 30, 130), pic);
  c.SetClipRect(Rect(40, 110, 80, 120));
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = clFuchsia;
  // The fill is larger than the clip on every side, so only x 40 to 79 and y 110 to 119 may turn
  // fuchsia. A replay that lost the clip would also colour (90, 115).
  c.FillRect(Rect(35, 105, 100, 135));
  c.SetClipRegion(nullptr);
  return mf;
}

TBitmap Render(const TMetafile& mf, double scale) {
  // The bitmap starts white, so a pixel that replay leaves untouched compares equal to clWhite. At
  // scale 2 the 200 x 140 page becomes 400 x 280.
  TBitmap bmp(static_cast<int>(mf.Width() * scale), static_cast<int>(mf.Height() * scale), clWhite);
  mf.Play(bmp.Canvas(), Rect(0, 0, bmp.Width(), bmp.Height()));
  return bmp;
}

void SavePng(const TBitmap& bmp, const std::string& name) {
  std::filesystem::create_directories(std::string(VESSA_BINARY_DIR) + "/test-output");
  TFileStream f(std::string(VESSA_BINARY_DIR) + "/test-output/" + name, fmCreate);
  bmp.SaveToPng(f);
}

// Mean absolute channel difference between a 1x picture and a 2x picture
// averaged down by 2x2 blocks.
double DifferenceAtHalf(const TBitmap& one, const TBitmap& two) {
  // The second bitmap must be at least twice as wide and high as the first, since its pixels are
  // indexed without a check.
  double sum = 0;
  for (int y = 0; y < one.Height(); ++y)
    for (int x = 0; x < one.Width(); ++x) {
      uint32_t a = one.Bits()[y * one.Width() + x];
      for (int shift : {0, 8, 16}) {
        int b = 0;
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) b += (two.Bits()[(2 * y + j) * two.Width() + 2 * x + i] >> shift) & 255;
        // Dividing by 4.0 keeps the fraction: a block of 255, 255, 255 and 0 averages 191.25,
        // which differs from 255 by 63.75.
        sum += std::abs(static_cast<int>((a >> shift) & 255) - b / 4.0);
      }
    }
  return sum / (one.Width() * one.Height() * 3.0);
}

}  // namespace

TEST(Metafile, ReplayAtTwiceTheScaleGivesTheSamePicture) {
  TMetafile mf = SamplePage();
  TBitmap one = Render(mf, 1), two = Render(mf, 2);
  SavePng(one, "metafile-1x.png");
  SavePng(two, "metafile-2x.png");
  // Glyphs and edges need not rasterise identically at two sizes, so the test bounds the mean
  // difference, out of 255, instead of asking for equality.
  EXPECT_LT(DifferenceAtHalf(one, two), 4.0);
  // Solid areas land on the same pixels at both scales.
  EXPECT_EQ(one.Pixel(30, 80), clYellow);
  EXPECT_EQ(two.Pixel(60, 160), clYellow);
  EXPECT_EQ(one.Pixel(50, 115), clFuchsia);  // inside the clip
  EXPECT_EQ(one.Pixel(90, 115), clWhite);    // clipped away
  // This is (90, 115) of the single-scale picture, so the clip has to scale along with the
  // drawing.
  EXPECT_EQ(two.Pixel(180, 230), clWhite);
  EXPECT_EQ(one.Pixel(10, 110), clRed);      // the picture's top-left pixel
  EXPECT_EQ(one.Pixel(25, 125), clBlue);
}

TEST(Metafile, TextRecordsKeepPositionFontAndText) {
  TMetafile mf = SamplePage();
  // The pointers refer into mf.Records and hold only while that list is left unchanged.
  std::vector<const TMetaRecord*> texts;
  for (const TMetaRecord& r : mf.Records)
    if (r.Kind == TMetaRecordKind::mrText) texts.push_back(&r);
  // Stops the test here on a wrong count, because the checks below index all four entries.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->Text, Utf8ToCp936("报表标题 Report"));
  EXPECT_EQ(texts[0]->Font.Name, Utf8ToCp936("宋体"));
  EXPECT_EQ(texts[0]->X, 8);
  EXPECT_EQ(texts[0]->Y, 6);
  EXPECT_EQ(texts[1]->Font.Style, fsBold | fsUnderline);
  EXPECT_EQ(texts[1]->Font.Color, clNavy);
  EXPECT_EQ(texts[2]->Dx, (std::vector<int>{10, 10, 10, 10}));
  // Orientation is in tenths of a degree, so this is a quarter turn.
  EXPECT_EQ(texts[3]->Font.Orientation, 900);
}

TEST(Metafile, StreamRoundTripReplaysIdentically) {
  TMetafile mf = SamplePage();
  TMemoryStream s;
  mf.SaveToStream(s);
  // Saving leaves the position at the end, so loading needs a rewind first.
  s.SetPosition(0);
  TMetafile back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Records.size(), mf.Records.size());
  EXPECT_EQ(back.Width(), 200);
  EXPECT_EQ(Render(back, 1), Render(mf, 1));
  // Same input, same bytes.
  TMemoryStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST(Metafile, DamagedStreamsFailCleanlyAndLeaveTheMetafileAlone) {
  TMetafile mf = SamplePage();
  TMemoryStream s;
  mf.SaveToStream(s);
  const std::string bytes = s.Bytes();
  // The offsets follow the stream's layout: the magic starts at byte 0, the version is at byte 4
  // and the little-endian record count takes bytes 14 to 17. Three bytes of FF make that count at
  // least 16,777,215, far more records than the stream holds.
  std::string badMagic = bytes;
  badMagic[0] = 'X';
  std::string hugeCount = bytes;
  hugeCount[14] = '\xFF';
  hugeCount[15] = '\xFF';
  hugeCount[16] = '\xFF';
  std::string badVersion = bytes;
  badVersion[4] = 9;
  for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 10), badMagic, hugeCount,
                                     badVersion}) {
    // A size of 5 and an empty record list differ from the sample page, so a load that changed the
    // target before failing would show.
    TMetafile target(5, 5);
    TMemoryStream in(damaged);
    EXPECT_THROW(target.LoadFromStream(in), EInvalidGraphic);
    EXPECT_EQ(target.Width(), 5);
    EXPECT_TRUE(target.Records.empty());
  }
  // Records of an unknown kind are skipped.
  std::string withUnknown = bytes.substr(0, 14) + std::string("\x02\x00\x00\x00", 4) + std::string("\x63\x01\x00\x00\x00Z", 6) +
                            bytes.substr(18);
  // The altered stream announces two records: one of kind 0x63 with a length of 1 and the payload
  // Z, then the page's own first record. The reader uses the length to step over the unknown one,
  // and the count stops it after the next, which leaves one record.
  TMetafile target;
  TMemoryStream in(withUnknown);
  target.LoadFromStream(in);
  EXPECT_EQ(target.Records.size(), 1u);
}

TEST(Metafile, CjkAndLatinLinesRenderWithTheSubstitutedFonts) {
  TBitmap bmp(360, 90, clWhite);
  TCanvas& c = bmp.Canvas();
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Name = Utf8ToCp936("宋体");
  c.Font.Size = 14;
  const AnsiString cjk = Utf8ToCp936("中文报表：宋体第一行");
  c.TextOut(10, 8, cjk);
  c.Font.Name = Utf8ToCp936("黑体");
  c.TextOut(10, 34, Utf8ToCp936("黑体第二行 ABC"));
  c.Font.Name = "Times New Roman";
  const AnsiString latin = "Latin line: Times New Roman 0123";
  c.TextOut(10, 60, latin);
  SavePng(bmp, "fonts.png");
  // The text left ink where it was put.
  int ink = 0;
  // The box covers the first line only, since the second starts at y 34.
  for (int y = 8; y < 30; ++y)
    for (int x = 10; x < 200; ++x) ink += bmp.Pixel(x, y) != clWhite;
  EXPECT_GT(ink, 200);
  TFont song;
  song.Name = Utf8ToCp936("宋体");
  song.Size = 14;
  // 14 points at 96 pixels an inch are 18.67, rounded to 19. The string holds ten characters in
  // twenty CP936 bytes, so the width must go by characters, not bytes.
  EXPECT_EQ(TTextMetrics::Instance().TextWidth(song, cjk), 10 * 19);  // 19 px em, full-width characters
}

// What a recording canvas reports as shown: the picture's frame and a pixel
// around it, in the coordinates of its current transform; all of the plane
// for a picture without a size.
TEST(Metafile, TheRecordingCanvasShowsThePicturesFrame) {
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  struct TCase {
    int Width, Height;
    // The frame is mapped back through the transform and the extra pixel is added afterwards. With
    // scales 2 and 4 and offsets 10 and 20, x runs from (0 - 10) / 2 - 1 = -6 to (300 - 10) / 2 +
    // 1 = 146, and y from -6 to 46. A negative scale swaps the edges, which must come back in
    // order.
    TTransform Transform;
    // A zero scale cannot be mapped back, so the whole plane is expected. With a scale of 1e-9 the
    // far edges exceed the int range and are held at its maximum, while the near ones stay at -1.
    TRect Shown;
  } cases[] = {
      {300, 200, {}, Rect(-1, -1, 301, 201)},
      {300, 200, {2, 4, 10, 20}, Rect(-6, -6, 146, 46)},
      {300, 200, {-1, 1, 300, 0}, Rect(-1, -1, 301, 201)},
      {0, 0, {}, Rect(lo, lo, hi, hi)},
      {300, 200, {0, 1, 0, 0}, Rect(lo, lo, hi, hi)},
      {300, 200, {1e-9, 1e-9, 0, 0}, Rect(-1, -1, hi, hi)},
  };
  for (const TCase& c : cases) {
    TMetafile mf(c.Width, c.Height);
    TMetafileCanvas canvas(mf);
    canvas.SetTransform(c.Transform);
    EXPECT_EQ(canvas.ClipBounds(), c.Shown) << c.Width << " " << c.Transform.ScaleX;
  }
}
