// Bitmaps: Windows bitmap files against bytes written out by hand, round
// trips through BMP, JPEG and PNG, damaged files, and a program without a
// drawing backend.
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJpegImage.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/graphics/tests/JpegFixture.h"
#include "platform/graphics/TPrinterDevice.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace vr;

namespace {

void Put16(std::string& s, uint16_t v) { s += char(v), s += char(v >> 8); }
void Put32(std::string& s, uint32_t v) { Put16(s, uint16_t(v)), Put16(s, uint16_t(v >> 16)); }
std::string BigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Headers of a bitmap file: file header, 40-byte info header.
std::string Header(int w, int h, int bpp, uint32_t dataOffset, uint32_t colors = 0) {
  std::string s = "BM";
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, dataOffset);
  Put32(s, 40);
  Put32(s, uint32_t(w));
  Put32(s, uint32_t(h));
  Put16(s, 1);
  Put16(s, uint16_t(bpp));
  Put32(s, 0);  // BI_RGB
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, colors);
  Put32(s, 0);
  return s;
}

TBitmap Sample() {
  TBitmap b(5, 3, clWhite);
  b.SetPixel(0, 0, clRed);
  b.SetPixel(4, 0, clLime);
  b.SetPixel(0, 2, clBlue);
  b.SetPixel(2, 1, RGB(10, 20, 30));
  return b;
}

}  // namespace

TEST(Bitmap, ReadsHandWrittenFiles) {
  // 2 x 2, 24 bits, rows bottom-up, each padded to 8 bytes; pixels BGR.
  std::string f24 = Header(2, 2, 24, 54);
  f24 += std::string("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00", 8);  // bottom: red, green
  f24 += std::string("\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 8);  // top: blue, white
  TBitmap b;
  TMemoryStream s(f24);
  b.LoadFromStream(s);
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(0, 0), clBlue);
  EXPECT_EQ(b.Pixel(1, 0), clWhite);
  EXPECT_EQ(b.Pixel(0, 1), clRed);
  EXPECT_EQ(b.Pixel(1, 1), clLime);

  // 3 x 1, 1 bit, top-down (negative height), palette black and yellow.
  std::string f1 = Header(3, -1, 1, 62, 2);
  f1 += std::string("\x00\x00\x00\x00" "\x00\xFF\xFF\x00", 8);
  f1 += std::string("\xA0\x00\x00\x00", 4);  // 101.....
  TMemoryStream s1(f1);
  b.LoadFromStream(s1);
  EXPECT_EQ(b.Pixel(0, 0), clYellow);
  EXPECT_EQ(b.Pixel(1, 0), clBlack);
  EXPECT_EQ(b.Pixel(2, 0), clYellow);

  // What we write is the 24-bit layout above.
  TBitmap two(2, 2);
  two.SetPixel(0, 0, clBlue);
  two.SetPixel(0, 1, clRed);
  two.SetPixel(1, 1, clLime);
  TMemoryStream out;
  two.SaveToStream(out);
  EXPECT_EQ(out.Bytes().substr(54), f24.substr(54));
}

TEST(Bitmap, RoundTripsThroughEveryFormat) {
  TBitmap b = Sample();
  TMemoryStream bmp, png, jpg;
  b.SaveToStream(bmp);
  b.SaveToPng(png);
  b.SaveToJpeg(jpg, 100);
  bmp.SetPosition(0);
  png.SetPosition(0);
  jpg.SetPosition(0);
  TBitmap fromBmp, fromPng, fromJpg;
  fromBmp.LoadFromStream(bmp);
  fromPng.LoadFromPng(png);
  fromJpg.LoadFromJpeg(jpg);
  EXPECT_EQ(fromBmp, b);
  EXPECT_EQ(fromPng, b);
  ASSERT_EQ(fromJpg.Width(), 5);
  ASSERT_EQ(fromJpg.Height(), 3);
  // JPEG is lossy: a flat white corner stays near white.
  EXPECT_GT(GetRValue(fromJpg.Pixel(3, 2)), 200);
}

TEST(Bitmap, DamagedFilesRaiseAndLeaveThePictureAlone) {
  std::string good;
  {
    TMemoryStream s;
    Sample().SaveToStream(s);
    good = s.Bytes();
  }
  std::string huge = Header(100000, 100000, 24, 54);
  std::string depth = Header(2, 2, 7, 54) + std::string(16, '\0');
  std::string rle = Header(2, 2, 8, 54);
  rle[30] = 1;  // BI_RLE8
  for (const std::string& bad : {good.substr(0, 60), std::string("XX") + good.substr(2), huge, depth, rle,
                                 std::string()}) {
    TBitmap b(1, 1, clRed);
    TMemoryStream s(bad);
    EXPECT_THROW(b.LoadFromStream(s), EInvalidGraphic);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
  }
  TBitmap b(1, 1, clRed);
  TMemoryStream junk(std::string("\xFF\xD8\xFF\xE0 not a jpeg", 15));
  EXPECT_THROW(b.LoadFromJpeg(junk), EInvalidGraphic);
  std::string png;
  {
    TMemoryStream s;
    Sample().SaveToPng(s);
    png = s.Bytes();
  }
  // A PNG whose header claims 100000 x 100000 pixels (its checksum right).
  std::string ihdr = std::string("IHDR") + BigEndian(100000) + BigEndian(100000) + std::string("\x08\x06\0\0\0", 5);
  std::string hugePng = png.substr(0, 8) + BigEndian(13) + ihdr +
                        BigEndian(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), 17))) +
                        png.substr(33);
  for (const std::string& bad : {std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, png.size() - 20), hugePng}) {
    TMemoryStream s(bad);
    EXPECT_THROW(b.LoadFromPng(s), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
  }
  TBitmap empty;
  TMemoryStream out;
  EXPECT_THROW(empty.SaveToJpeg(out), EInvalidGraphic);
  EXPECT_THROW(empty.SaveToPng(out), EInvalidGraphic);
}

TEST(Bitmap, WithoutADrawingBackendNothingDrawsIntoPicturesAndNoPrinterIsThere) {
  // What a headless program has: no raster canvas, the virtual printer only.
  const TBitmapCanvasFactory raster = InstallBitmapCanvasFactory(nullptr);
  const TPrinterDeviceFactory printers = InstallPrinterDeviceFactory(nullptr);
  TBitmap b(4, 4);
  EXPECT_THROW(b.Canvas(), EInvalidGraphic);
  EXPECT_EQ(CreateSystemPrinterDevice(), nullptr);
  InstallBitmapCanvasFactory(raster);
  InstallPrinterDeviceFactory(printers);
  b.Canvas().Brush.Color = clRed;
  b.Canvas().FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(b.Pixel(1, 1), clRed);
}

TEST(Picture, KeepsStoredBytesAndDecodesEachKind) {
  TBitmap b = Sample();
  TMemoryStream bmp, png, jpg, rec;
  b.SaveToStream(bmp);
  b.SaveToPng(png);
  b.SaveToJpeg(jpg);
  TMetafile mf(10, 10);
  mf.SaveToStream(rec);
  struct Case { const TMemoryStream* bytes; TPictureKind kind; int width; } cases[] = {
      {&bmp, TPictureKind::pkBitmap, 5}, {&png, TPictureKind::pkPng, 5},
      {&jpg, TPictureKind::pkJpeg, 5},   {&rec, TPictureKind::pkRecorded, 10},
  };
  for (const Case& c : cases) {
    TPicture p;
    p.LoadFromBytes(c.bytes->Bytes());
    EXPECT_EQ(p.Kind(), c.kind);
    EXPECT_EQ(p.Width(), c.width);
    TMemoryStream out;
    p.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), c.bytes->Bytes());  // stored bytes round-trip unchanged
  }
  // A stored Windows metafile is kept as read and drawn by its own player.
  const std::string emf = fixtures::TEmfBuilder(0, 0, 2540, 2540).Bytes();
  TPicture p;
  p.LoadFromBytes(emf);
  EXPECT_EQ(p.Kind(), TPictureKind::pkEmf);
  EXPECT_EQ(p.Width(), 96);
  EXPECT_EQ(p.Bytes(), emf);
  // Unknown or broken bytes leave the picture as it was.
  EXPECT_THROW(p.LoadFromBytes("GIF89a"), EInvalidGraphic);
  EXPECT_THROW(p.LoadFromBytes(bmp.Bytes().substr(0, 40)), EInvalidGraphic);
  EXPECT_EQ(p.Kind(), TPictureKind::pkEmf);
}

// A JPEG picture decodes for drawing and keeps its file's bytes beside the
// pixels, with what its header says; only data every reader's DCT filter
// takes (eight bits, grey or colour, Huffman coded) pass as they are.
TEST(Picture, JpegKeepsItsFileBesideThePixels) {
  const struct {
    fixtures::TJpegKind Kind;
    bool PassesAsIs;
  } cases[] = {{{3, false}, true}, {{1, false}, true}, {{3, true}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Kind.Components << " components, arithmetic " << c.Kind.Arithmetic);
    const std::string bytes = fixtures::MakeJpeg(30, 10, c.Kind);
    TPicture p;
    p.LoadFromBytes(bytes);
    const auto* jpeg = dynamic_cast<const TJpegImage*>(p.Graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->JpegBytes(), bytes);
    EXPECT_EQ(jpeg->Info().Components, c.Kind.Components);
    EXPECT_EQ(jpeg->Info().Precision, 8);
    EXPECT_EQ(jpeg->Info().Arithmetic, c.Kind.Arithmetic);
    EXPECT_EQ(jpeg->PassesAsIs(), c.PassesAsIs);
    // The pixels are the file's: red (or dark) on the left, blue (or light) on the right.
    ASSERT_EQ(jpeg->Width(), 30);
    ASSERT_EQ(jpeg->Height(), 10);
    const TColor left = jpeg->Pixel(3, 5), right = jpeg->Pixel(26, 5);
    if (c.Kind.Components == 3) {
      EXPECT_GT(GetRValue(left), 200);
      EXPECT_LT(GetBValue(left), 60);
      EXPECT_GT(GetBValue(right), 200);
      EXPECT_LT(GetRValue(right), 60);
    } else {
      EXPECT_LT(GetRValue(left), 80);
      EXPECT_GT(GetRValue(right), 180);
    }
  }
  EXPECT_THROW(TJpegImage(fixtures::MakeJpeg(8, 8).substr(0, 20)), EInvalidGraphic);
}
