// Page content of the PDF writer: drawing operators and their colour cache,
// image objects and their placement, and the renderer's font sizes.
#include <gtest/gtest.h>

#include <optional>

#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TPdfWriter.h"
#include "output/pdf/TPdfWord.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/TJpegImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/graphics/tests/JpegFixture.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

struct PdfPageTest : ::testing::Test {
  TMemoryStream out;
  TPdfContext ctx{out, 200, 100};
  TPdfPage* page = ctx.NewPage();
  std::string Drawn() const { return page->Data.substr(std::string("1 0 0 -1 0 100 cm").size()); }
};

TEST_F(PdfPageTest, OperatorsAndColourCache) {
  page->SetFillColor(0);  // black: the cache starts there
  page->SetFillColor(0x0000FF);
  page->SetFillColor(0x0000FF);
  page->SetStrokeColor(0xFF0000);
  page->SetLineWidth(0);
  page->SetLineWidth(0);
  page->Line(10, 20, 0, 30);
  page->StrokeRect(1, 2, 3, 4);
  page->FillRect(5, 6, 7, 8);
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 rg 0.000 0.000 1.000 RG 0 w 0 w 10 20 m 10 50 l S 1 2 3 4 re S 5 6 7 8 re f");
}

// The packed words give back what was added, in order: steps back and far,
// characters past one byte and past U+FFFF, more styles than the ones
// looked at for sharing, and states between the words.
TEST(PdfWordList, GivesBackEveryWordAndStateInOrder) {
  struct TAdded {
    std::u16string Text;
    int Size, Color, X, Y, Ascent;
  };
  std::vector<TAdded> added;
  for (int i = 0; i < 40; ++i)
    added.push_back({i % 3 == 0 ? u"\u4E2D\u6587 " + std::u16string(1, char16_t(u'a' + i % 26))
                     : i % 3 == 1 ? u"\xD83D\xDE00" : std::u16string(),
                     8 + i % 20, i * 0x010203, i % 2 ? -2147483647 + i : 2147483647 - i, 1000 - i * 977, i % 5});
  TPdfWordList list;
  auto* font = reinterpret_cast<TLogicalFont*>(&added);
  for (size_t i = 0; i < added.size(); ++i) {
    const TAdded& a = added[i];
    list.Add(a.Text, font, a.Size, a.Color, a.X, a.Y, a.Ascent);
    if (i % 7 == 0) list.AddState(" q " + std::to_string(i));
  }
  EXPECT_EQ(list.size(), added.size() + 6);
  size_t word = 0, entry = 0;
  list.ForEach(
      [&](const TPdfWord& w) {
        ASSERT_LT(word, added.size());
        const TAdded& a = added[word];
        EXPECT_EQ(std::u16string(w.Text), a.Text) << word;
        EXPECT_EQ(w.Font, font);
        EXPECT_EQ(std::vector<int>({w.Size, w.Color, w.X, w.Y, w.Ascent}),
                  std::vector<int>({a.Size, a.Color, a.X, a.Y, a.Ascent}))
            << word;
        ++word;
        ++entry;
      },
      [&](std::string_view state) {
        EXPECT_EQ(state, " q " + std::to_string(word - 1));
        EXPECT_EQ((word - 1) % 7, 0u);
        ++entry;
      });
  EXPECT_EQ(word, added.size());
  EXPECT_EQ(entry, list.size());
  list.Clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(PdfPageTest, ImagePlacedUprightAsRawRgb) {
  TBitmap bitmap(2, 1);
  bitmap.SetPixel(0, 0, RGB(255, 0, 0));
  bitmap.SetPixel(1, 0, RGB(0, 0, 255));
  EXPECT_TRUE(page->DrawImage(10, 20, 100, 50, bitmap));
  EXPECT_EQ(Drawn(), " q 100 0 0 -50 10 70 cm /X1 Do Q");
  ASSERT_EQ(ctx.Images->Count(), 1);
  auto* image = static_cast<TPdfBitmap*>(ctx.Images->Items[0]);
  EXPECT_EQ(image->Data, std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  EXPECT_EQ(image->GetEntry("Width")->Value, "2");
  EXPECT_EQ(image->GetEntry("Height")->Value, "1");
  EXPECT_EQ(image->GetEntry("ColorSpace")->Value, "/DeviceRGB");
  // Each call makes an image of its own.
  EXPECT_TRUE(page->DrawImage(0, 0, 4, 2, bitmap));
  EXPECT_EQ(ctx.Images->Count(), 2);
  EXPECT_NE(page->Data.find("/X2 Do Q"), std::string::npos);
}

// A JPEG picture drawn through the renderer goes into the document as its
// stored file under /DCTDecode, unless pixels are asked for or its data are
// of a kind a reader's DCT filter may not take; the file is written as it
// is, neither deflated nor coded again.
TEST_F(PdfPageTest, JpegPictureKeepsItsData) {
  const struct {
    fixtures::TJpegKind Kind;
    bool ForceBitmap;
    const char* Filter;      // "" for raw pixels
    const char* ColorSpace;
  } cases[] = {
      {{3, false}, false, "/DCTDecode", "/DeviceRGB"},
      {{1, false}, false, "/DCTDecode", "/DeviceGray"},
      {{3, false}, true, "", "/DeviceRGB"},
      {{1, false}, true, "", "/DeviceRGB"},
      {{3, true}, false, "", "/DeviceRGB"},
  };
  std::vector<std::string> stored;
  TPdfWriter writer(ctx);  // the renderer's Draw, as the export filter calls it
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Kind.Components << " components, arithmetic " << c.Kind.Arithmetic
                                      << ", force bitmap " << c.ForceBitmap);
    const std::string bytes = fixtures::MakeJpeg(30, 10, c.Kind);
    TPicture picture;
    picture.LoadFromBytes(bytes);
    const int before = ctx.Images->Count();
    const size_t at = page->Data.size();
    writer.Draw(10, 20, 60, 20, *picture.Graphic(), c.ForceBitmap);
    EXPECT_EQ(page->Data.substr(at), " q 60 0 0 -20 10 40 cm /X" + std::to_string(before + 1) + " Do Q");
    ASSERT_EQ(ctx.Images->Count(), before + 1);
    auto* image = static_cast<TPdfImage*>(ctx.Images->Items[before]);
    EXPECT_EQ(image->GetEntry("Width")->Value, "30");
    EXPECT_EQ(image->GetEntry("Height")->Value, "10");
    EXPECT_EQ(image->GetEntry("ColorSpace")->Value, c.ColorSpace);
    EXPECT_EQ(image->GetEntry("BitsPerComponent")->Value, "8");
    TPdfObject* filter = image->GetEntry("Filter");
    if (*c.Filter) {
      ASSERT_NE(filter, nullptr);
      EXPECT_EQ(filter->Value, c.Filter);
      EXPECT_NE(dynamic_cast<TPdfJpeg*>(image), nullptr);
      EXPECT_EQ(image->Data, bytes);
      stored.push_back(bytes);
    } else {
      EXPECT_EQ(filter, nullptr);
      EXPECT_NE(dynamic_cast<TPdfBitmap*>(image), nullptr);
      EXPECT_EQ(image->Data.size(), 30u * 10u * 3u);
    }
  }
  // In the file each JPEG is its bytes, whole, between "stream" and "endstream".
  ctx.Finish(true);
  const std::string file = out.Bytes();
  for (const std::string& bytes : stored) {
    const size_t at = file.find(bytes);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(file.compare(at - 8, 8, " stream\n"), 0);
    EXPECT_EQ(file.compare(at + bytes.size(), 9, "endstream"), 0);
  }
}

// A restore of the graphics state (" Q") takes the colours back to those of
// the matching save, whatever a metafile or an image wrote inside: the
// cached colours are forgotten there, so a line or fill drawn next in the
// colour last written inside writes its colour again instead of coming out
// in the restored one.
TEST_F(PdfPageTest, ARestoreForgetsTheCachedColours) {
  fixtures::TEmfBuilder b(0, 0, 2540, 1270);
  b.Pen(1, 1, 0x0000FF).Select(1);     // red pen
  b.Brush(2, 0x00FF00).Select(2);      // lime brush
  b.Polygon16({{0, 0}, {10, 0}, {10, 10}});
  const TEnhMetafile mf = TEnhMetafile::Read(b.Bytes());
  TPdfWriter writer(ctx);
  writer.PenColor = 0x0000FF;
  writer.LineWidth = 1;
  ASSERT_TRUE(page->DrawImage(0, 0, 101, 51, mf));
  size_t at = page->Data.size();
  writer.Line(0, 0, 10, 0);
  writer.FillRect(0, 0, 5, 5, 0x00FF00);
  EXPECT_EQ(page->Data.substr(at), " 1.000 0.000 0.000 RG 1 w 0 0 m 10 0 l S 0.000 1.000 0.000 rg 0 0 5 5 re f");
  // Outside any restore the cache holds: the same colours again write nothing.
  at = page->Data.size();
  writer.Line(0, 5, 10, 0);
  writer.FillRect(5, 5, 5, 5, 0x00FF00);
  EXPECT_EQ(page->Data.substr(at), " 1 w 0 5 m 10 5 l S 5 5 5 5 re f");
  // After an image's own state the colours are written again too.
  TBitmap bitmap(2, 2, clWhite);
  ASSERT_TRUE(page->DrawImage(0, 0, 4, 4, bitmap));
  at = page->Data.size();
  writer.Line(0, 9, 10, 0);
  EXPECT_EQ(page->Data.substr(at), " 1.000 0.000 0.000 RG 1 w 0 9 m 10 9 l S");
}

// The text of a page is written at its end, with the metafile's states
// replayed between words: a word after the replayed restore writes its
// colour and its font again, though a word inside the metafile's state last
// wrote the same ones.
TEST_F(PdfPageTest, WordsAfterAReplayedRestoreWriteTheirColourAndFontAgain) {
  fixtures::TEmfBuilder b(0, 0, 2540, 1270);
  b.Ints(24, {0x0000FF});  // red text
  b.Font(1, -12, u"Arial").Select(1);
  b.Text(5, 5, u"Inside");
  const TEnhMetafile mf = TEnhMetafile::Read(b.Bytes());
  ASSERT_TRUE(page->DrawImage(0, 0, 101, 51, mf));
  ctx.SelectFont("Arial", 12, false, false);
  ctx.TextColor = 0x0000FF;
  page->AddWord(u"After", 1000, 6000);
  const size_t at = page->Data.size();
  ctx.WritePageText(page, true);
  const std::string text = page->Data.substr(at);
  const size_t restore = text.find(" ET Q BT 1 0 0 -1 0 0 Tm");
  ASSERT_NE(restore, std::string::npos) << text;
  const std::string inside = text.substr(0, restore), after = text.substr(restore);
  const std::string red = " 1.000 0.000 0.000 rg";
  EXPECT_NE(inside.find(red), std::string::npos) << inside;
  EXPECT_NE(after.find(red), std::string::npos) << after;
  EXPECT_NE(after.find(" 12 Tf"), std::string::npos) << after;
  EXPECT_LT(after.find(red), after.find("Tj")) << after;
}

TEST_F(PdfPageTest, PictureWithoutWidthOrHeightIsNotDrawn) {
  for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
    TBitmap empty;
    if (w || h) empty.SetSize(w, h);
    EXPECT_FALSE(page->DrawImage(10, 10, 50, 50, empty)) << w << "x" << h;
  }
  EXPECT_EQ(ctx.Images->Count(), 0);
  EXPECT_EQ(Drawn(), "");
}

TEST_F(PdfPageTest, WriterLinesAndFontSizes) {
  TPdfWriter writer(ctx);
  writer.PenColor = 0x0000FF;
  writer.LineWidth = 1;
  writer.Line(5, 5, 10, 0);
  writer.Rectangle(0, 0, 20, 10);
  writer.FillRect(1, 1, 3, 3, 0x0000FF);
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 RG 1 w 5 5 m 15 5 l S 1 w 0 0 20 10 re S 1.000 0.000 0.000 rg 1 1 3 3 re f");
  // 596/753 of the pixel height, halves to even.
  for (auto [height, size] : {std::pair{-12, 9}, {-13, 10}, {12, 9}, {-16, 13}, {0, 0}})
    EXPECT_EQ(TPdfWriter::FontSize(height), size) << height;
  TFont font;
  font.Name = "Arial";
  font.Size = 9;
  font.Style = fsBold | fsUnderline;
  font.Color = 0x00FF00;
  writer.TextOut(500, 700, "Total", font);
  EXPECT_EQ(ctx.FontSize, 9);
  EXPECT_EQ(ctx.TextColor, 0x00FF00);
  ASSERT_EQ(page->Words.size(), 1u);
}

// A metafile of 100 x 50 logical units (0.254 mm each) stretched over 101 x
// 51 page units plays at scale 1, offset by the target's corner.
TEST_F(PdfPageTest, MetafilePlaysAsPathsAndWordsUnderItsOwnTransform) {
  fixtures::TEmfBuilder b(0, 0, 2540, 1270);
  b.Ints(11, {2, 2});  // a viewport before any window extent scales nothing
  b.Ints(19, {1});     // alternate fill: filled, not stroked
  b.Brush(1, 0x0000FF).Select(1);
  b.Polygon16({{0, 0}, {10, 0}, {10, 10}});
  b.Ints(19, {2});  // winding: filled and stroked
  b.Polygon16({{1, 1}, {2, 2}, {1, 2}});
  std::vector<int32_t> blt(23, 0);
  blt[4] = 40, blt[5] = 30, blt[6] = 8, blt[7] = 6;
  b.Ints(76, blt);  // bit-block transfer: a rectangle in the fill colour
  b.Ints(27, {5, 5}).Ints(54, {20, 5}).Ints(54, {20, 20});
  b.Ints(61, {}).Ints(62, {0, 0, 0, 0});  // nothing open to close or fill
  b.Pen(2, 3, 0x00FF00).Select(2);
  b.Polyline16({{0, 40}, {30, 40}});
  b.Ints(24, {0x0000FF});
  b.Font(3, -12, u"Arial").Select(3);
  b.Text(30, 40, u"Note");
  b.Ints(40, {1});  // deleting the selected brush falls back to white
  b.Ints(43, {60, 10, 90, 30});
  const TEnhMetafile mf = TEnhMetafile::Read(b.Bytes());
  EXPECT_TRUE(page->DrawImage(10, 20, 101, 51, mf));
  EXPECT_EQ(ctx.Images->Count(), 0);  // played, not rasterised
  EXPECT_EQ(Drawn(),
            " 1.000 1.000 1.000 rg 0 w q 2 j 1.00000 0 0 1.00000 10.500 20.500 cm"
            " 1.000 0.000 0.000 rg 0 0 m 10 0 l 10 10 l f* 1 1 m 2 2 l 1 2 l b 40 30 8 6 re f"
            " 5 5 m 20 5 l s 20 5 m 20 20 l s"
            " 3 w 0.000 1.000 0.000 RG 0 40 m 30 40 l S"
            " 1.000 1.000 1.000 rg 60 10 30 20 re b Q");
  std::vector<std::string> states;
  std::optional<TPdfWord> word;
  std::u16string wordText;  // a word's text is valid only during the call that hands it over
  page->Words.ForEach(
      [&](const TPdfWord& w) {
        word = w;
        wordText = w.Text;
      },
      [&](std::string_view s) { states.emplace_back(s); });
  EXPECT_EQ(states, (std::vector<std::string>{" q", " 1.00000 0 0 1.00000 10.500 20.500 cm", " Q"}));
  ASSERT_TRUE(word.has_value());
  EXPECT_EQ(wordText, u"Note");
  EXPECT_EQ(word->X, 3000);  // the bounds' top-left corner, in hundredths
  EXPECT_EQ(word->Y, 4000);
  EXPECT_EQ(word->Size, 12);
  EXPECT_EQ(word->Color, 0x0000FF);
  // Asked for pixels, the same picture is an image.
  EXPECT_TRUE(page->DrawImage(0, 0, 96, 48, mf, true));
  EXPECT_EQ(ctx.Images->Count(), 1);
}

}  // namespace
}  // namespace vr
