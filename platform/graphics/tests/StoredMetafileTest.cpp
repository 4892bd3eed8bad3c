// Stored Windows metafiles: reading both kinds, refusing damaged bytes, and
// drawing on a real raster canvas.
#include <gtest/gtest.h>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/tests/EmfBuilder.h"

namespace vr {
namespace {

using fixtures::TEmfBuilder;

// 2540 x 1270 hundredths of a millimetre: 96 x 48 pixels at 96 per inch; a
// logical unit is 0.254 mm, so the frame holds 100 x 50 units.
TEmfBuilder Sample() {
  TEmfBuilder b(0, 0, 2540, 1270);
  b.Brush(1, 0x0000FF).Select(1);
  b.Record(70, std::string(12, 'x'));  // a comment record: skipped by its size
  b.Polygon16({{0, 0}, {50, 0}, {50, 50}, {0, 50}});
  b.Font(2, -12, u"Arial", true).Select(2);
  b.Text(60, 10, u"Hi");
  b.Pen(3, 2, 0xFF0000).Select(3);
  b.Polyline16({{60, 40}, {99, 40}});
  return b;
}

TEST(StoredMetafile, ReadsThePlayedRecordsAndSkipsTheRest) {
  const TEnhMetafile mf = TEnhMetafile::Read(Sample().Bytes());
  EXPECT_EQ(mf.Width(), 96);
  EXPECT_EQ(mf.Height(), 48);
  EXPECT_DOUBLE_EQ(mf.UnitX, 25.4);
  std::vector<uint32_t> types;
  for (const TEmfRecord& r : mf.Records) types.push_back(r.Type);
  EXPECT_EQ(types, (std::vector<uint32_t>{EMR_HEADER, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_POLYGON16,
                                          EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_EXTTEXTOUTW,
                                          EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_POLYPOLYLINE16}));
  EXPECT_EQ(mf.Records[3].Points.size(), 4u);
  EXPECT_EQ(mf.Records[4].FaceName, "Arial");
  EXPECT_EQ(mf.Records[4].Height, 12);
  EXPECT_TRUE(mf.Records[4].Bold);
  EXPECT_EQ(mf.Records[6].Text, u"Hi");
  EXPECT_EQ(mf.Records[6].TextOrigin(), (TPoint{60, 10}));  // the bounds' corner, not the reference point
  EXPECT_EQ(mf.Records[9].Counts, (std::vector<uint32_t>{2}));
}

// Changes four bytes of the sample at an offset.
std::string Patched(size_t at, uint32_t v) {
  std::string b = Sample().Bytes();
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  return b;
}

TEST(StoredMetafile, DamagedBytesAreRefusedWithoutHugeAllocations) {
  const std::string good = Sample().Bytes();
  // Every truncation, including one that cuts the end-of-file record.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(TEnhMetafile::Read(good.substr(0, n)), EInvalidGraphic) << n << " bytes";
  // The sample's first records: header at 0 (88 bytes), brush at 88 (24),
  // select at 112 (12), comment at 124 (20), polygon at 144.
  const size_t polygon = 144;
  const std::string lies[] = {
      Patched(88 + 4, 0xFFFFFFF0),   // a record size past the end
      Patched(88 + 4, 4),            // a record size below its own fields
      Patched(88 + 4, 26),           // a size that is no multiple of four
      Patched(polygon + 24, 0x7FFFFFFF),  // more points than the record holds
      Patched(polygon + 4, 16),      // a polygon record cut before its count
  };
  for (const std::string& b : lies) EXPECT_THROW(TEnhMetafile::Read(b), EInvalidGraphic);
  EXPECT_THROW(TEnhMetafile::Read(std::string("\x01\0\0\0", 4) + std::string(40, '\0')), EInvalidGraphic);

  // A text record whose string lies outside it, and poly counts that do not
  // add up to the points.
  TEmfBuilder text(0, 0, 100, 100);
  text.Text(0, 0, u"abc");
  std::string t = text.Bytes();
  const size_t textAt = 88;
  for (auto [field, value] : {std::pair{44u, 0x40000000u}, {48u, 0xFFFFFFF0u}}) {
    std::string bad = t;
    for (int i = 0; i < 4; ++i) bad[textAt + field + i] = char(value >> (8 * i));
    EXPECT_THROW(TEnhMetafile::Read(bad), EInvalidGraphic);
  }
  TEmfBuilder poly(0, 0, 100, 100);
  poly.Polyline16({{0, 0}, {5, 5}});
  std::string p = poly.Bytes();
  p[88 + 32] = 3;  // the one polyline claims three of the two points
  EXPECT_THROW(TEnhMetafile::Read(p), EInvalidGraphic);
}

// A placeable 16-bit metafile: bounding box 0,0 - 200,100 at 200 units per
// inch (one inch by half an inch), a blue brush, then after deleting it a
// red one, which takes the freed slot, and a rectangle.
std::string Wmf() {
  std::string b;
  auto u16 = [&](std::initializer_list<int> v) {
    for (int x : v) TEmfBuilder::I16(b, x);
  };
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
  u32(0x9AC6CDD7);
  u16({0, 0, 0, 200, 100, 200});
  u32(0);
  u16({0});                    // checksum (not checked)
  u16({1, 9, 0x300});          // header: kind, words, version
  u32(0);                      // size
  u16({2});                    // objects
  u32(0);
  u16({0});
  auto record = [&](int func, std::initializer_list<int> params) {
    u32(uint32_t(3 + params.size()));
    u16({func});
    u16(params);
  };
  auto brush = [&](uint32_t color) {
    u32(7);
    u16({0x02FC, 0});
    u32(color);
    u16({0});
  };
  brush(0xFF0000);
  record(0x01F0, {0});  // delete slot 0
  brush(0x0000FF);      // takes slot 0 again
  record(0x012D, {0});
  record(0x041B, {80, 150, 20, 50});  // bottom, right, top, left
  record(0x0000, {});
  return b;
}

TEST(StoredMetafile, PlaceableSixteenBitMetafileBecomesTheSameRecords) {
  const TEnhMetafile mf = TEnhMetafile::Read(Wmf());
  EXPECT_EQ(mf.Width(), 96);
  EXPECT_EQ(mf.Height(), 48);
  EXPECT_EQ(mf.Frame, (TRect{0, 0, 2540, 1270}));
  std::vector<uint32_t> types;
  for (const TEmfRecord& r : mf.Records) types.push_back(r.Type);
  EXPECT_EQ(types, (std::vector<uint32_t>{EMR_HEADER, EMR_CREATEBRUSHINDIRECT, EMR_DELETEOBJECT,
                                          EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_RECTANGLE}));
  EXPECT_EQ(mf.Records[3].Index, mf.Records[1].Index);  // the freed slot is taken again
  EXPECT_EQ(mf.Records[4].Index, mf.Records[3].Index);
  EXPECT_EQ(mf.Records[5].Rect, (TRect{50, 20, 150, 80}));
  const std::string good = Wmf();
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW(TEnhMetafile::Read(good.substr(0, n)), EInvalidGraphic);
}

TEST(StoredMetafile, PicturesOfBothKindsDrawOnTheCanvas) {
  for (const std::string& bytes : {Sample().Bytes(), Wmf()}) {
    TPicture picture;
    picture.LoadFromBytes(bytes);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Bytes(), bytes);  // kept as stored
    TBitmap target(192, 96, clWhite);
    target.Canvas().StretchDraw(Rect(0, 0, 192, 96), *picture.Graphic());
    if (picture.Kind() == TPictureKind::pkEmf) {
      EXPECT_EQ(target.Pixel(40, 40), clRed);      // inside the filled square (0..50 units of 100)
      EXPECT_EQ(target.Pixel(185, 10), clWhite);   // beside it, above the text
      EXPECT_EQ(target.Pixel(150, 77), clBlue);    // the two-unit blue line at y = 40 of 50
    } else {
      EXPECT_EQ(picture.Kind(), TPictureKind::pkWmf);
      EXPECT_EQ(target.Pixel(96, 48), clRed);      // inside the rectangle
      EXPECT_EQ(target.Pixel(20, 48), clWhite);
    }
  }
  // A damaged metafile is kept as stored, so that saving loses nothing, and
  // draws nothing.
  TPicture p;
  const std::string cut = Sample().Bytes().substr(0, 100);
  p.LoadFromBytes(cut);
  EXPECT_EQ(p.Kind(), TPictureKind::pkEmf);
  EXPECT_EQ(p.Graphic(), nullptr);
  EXPECT_EQ(p.Bytes(), cut);
}

}  // namespace
}  // namespace vr
