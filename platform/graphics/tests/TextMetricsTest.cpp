// The text metrics service: substituted faces, stable widths, vertical metrics.
#include "platform/graphics/TTextMetrics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/IntRange.h"

using namespace vr;

namespace {
TFont MakeFont(const char* face, int size, TFontStyles style = 0) {
  TFont f;
  f.Name = Utf8ToCp936(face);
  f.Size = size;
  f.Style = style;
  return f;
}
}  // namespace

TEST(TextMetrics, WidthsAreFixedNumbersOfTheSubstitutedFaces) {
  TTextMetrics& tm = TTextMetrics::Instance();
  // Liberation Sans is metric-compatible with Arial: "Hello" is
  // 1479+1139+455+455+1139 = 4667 of 2048 units; at 10 pt (13 px em) that is
  // 29.62 px, hinting off.
  TFont arial = MakeFont("Arial", 10);
  EXPECT_DOUBLE_EQ(tm.Layout(arial, "Hello").Width, 4667.0 * 13 / 2048);
  EXPECT_EQ(tm.TextWidth(arial, "Hello"), 30);
  EXPECT_EQ(tm.TextWidth(arial, ""), 0);
  // Song face: every Chinese character is one em; ASCII half an em or so.
  TFont song = MakeFont("宋体", 9);
  TTextLayout l = tm.Layout(song, Utf8ToCp936("报表A"));
  ASSERT_EQ(l.Glyphs.size(), 3u);
  EXPECT_DOUBLE_EQ(l.Glyphs[0].Advance, 12.0);
  EXPECT_DOUBLE_EQ(l.Glyphs[1].X, 12.0);
  EXPECT_EQ(l.Glyphs[1].ByteOffset, 2);
  EXPECT_EQ(l.Glyphs[2].ByteOffset, 4);
  EXPECT_NE(l.Glyphs[0].Glyph, 0u);
  // Asking twice gives the same answer (caches do not drift).
  EXPECT_EQ(tm.TextWidth(song, Utf8ToCp936("报表A")), tm.TextWidth(song, Utf8ToCp936("报表A")));
}

TEST(TextMetrics, MissingCharactersComeFromTheFallbackFaces) {
  TTextLayout l = TTextMetrics::Instance().Layout(MakeFont("Arial", 10), Utf8ToCp936("A中"));
  ASSERT_EQ(l.Glyphs.size(), 2u);
  EXPECT_NE(l.Glyphs[1].Glyph, 0u);
  EXPECT_NE(l.Glyphs[1].FaceId, l.Glyphs[0].FaceId);
  EXPECT_GT(l.Glyphs[1].Advance, 12.0);
}

TEST(TextMetrics, VerticalMetricsFollowTheHeightConvention) {
  TTextMetrics& tm = TTextMetrics::Instance();
  TFont f = MakeFont("Arial", 10);
  TFontMetrics m = tm.Metrics(f);
  EXPECT_DOUBLE_EQ(m.EmPixels, 13.0);
  EXPECT_EQ(m.Height, 15);  // 13 px em plus internal leading, as the platform answers
  EXPECT_GT(m.Ascent, m.Descent);
  TFontMetrics mc = tm.Metrics(MakeFont("Arial", 12));
  EXPECT_GT(mc.Height, m.Height);
  // The CJK stand-ins keep the cell of the Windows faces: one em high.
  for (const char* face : {"宋体", "黑体"}) {
    TFontMetrics cjk = tm.Metrics(MakeFont(face, 9));
    EXPECT_EQ(cjk.Height, 12) << face;
    EXPECT_EQ(cjk.InternalLeading, 0) << face;
    EXPECT_NEAR(cjk.Ascent, 10.3125, 1e-9) << face;
    // ASCII is half-width, as in the Windows faces: digits line up.
    EXPECT_EQ(tm.TextWidth(MakeFont(face, 9), "1234.5 Wi"), 54) << face;
  }
}

TEST(TextMetrics, OutlinesAndSplitting) {
  TTextLayout l = TTextMetrics::Instance().Layout(MakeFont("Arial", 10), "O");
  TGlyphOutline o = TTextMetrics::Instance().Outline(l.Glyphs[0].FaceId, l.Glyphs[0].Glyph);
  EXPECT_FALSE(o.Ops.empty());
  EXPECT_EQ(o.Ops.front(), TGlyphOutline::opMove);
  // CP936's single byte 0x80 is the euro sign; 0xFF and a lone lead byte at
  // the end are no character. Four-byte forms are one character each.
  auto chars = SplitCharacters(std::string("a\x80\xFF\x94\x39\xFC\x36\x81\x30\x8A\x30\xD6\xD0\xB1"));
  const std::vector<std::tuple<char32_t, int, int>> expected = {
      {U'a', 0, 1}, {0x20AC, 1, 1}, {0xFFFD, 2, 1}, {0x1F600, 3, 4}, {0xE3, 7, 4}, {0x4E2D, 11, 2}, {0xFFFD, 13, 1}};
  ASSERT_EQ(chars.size(), expected.size());
  for (size_t i = 0; i < chars.size(); ++i)
    EXPECT_EQ(std::make_tuple(chars[i].Code, chars[i].ByteOffset, chars[i].ByteLength), expected[i]) << i;
}

TEST(TextMetrics, ACharacterNoUsualFaceHasComesFromFontconfig) {
  // U+2313 (a segment sign) is in none of the substituted or fallback faces,
  // but DejaVu Sans Mono, which the install script ships, has it.
  const TFontFileRef ref = FindFontFileForCharacter(0x2313);
  ASSERT_FALSE(ref.Path.empty());
  TTextLayout l = TTextMetrics::Instance().Layout(MakeFont("SimSun", 10), "\x81\x36\xE9\x33");
  ASSERT_EQ(l.Glyphs.size(), 1u);
  EXPECT_EQ(l.Glyphs[0].Code, 0x2313u);
  EXPECT_EQ(TTextMetrics::Instance().FaceFile(l.Glyphs[0].FaceId), ref.Path);
  EXPECT_NE(l.Glyphs[0].Glyph, 0u);
  EXPECT_GT(l.Width, 0);
  EXPECT_TRUE(FindFontFileForCharacter(0x10FFFD).Path.empty());  // a private-use point nobody has
}

// The face a character falls back to is one rule: what FallbackFaceFile
// answers (the PDF writer's choice) is the face a layout draws it with, for
// Chinese (the substitution table's Song face), Hangul, an emoji, a sign
// only fontconfig finds, and a character no face has (glyph 0, no file).
TEST(TextMetrics, TheFallbackFaceIsTheFaceALayoutDrawsWith) {
  const struct {
    char32_t Code;
    const char* Utf8;
  } cases[] = {{0x4E0A, "上"}, {0xAC00, "가"}, {0x1F600, "😀"}, {0x2313, "⌓"}, {0x20000, "𠀀"}};
  for (const auto& c : cases) {
    const TTextLayout l = TTextMetrics::Instance().Layout(MakeFont("Arial", 10), Utf8ToCp936(c.Utf8));
    ASSERT_EQ(l.Glyphs.size(), 1u) << c.Utf8;
    const TFontFileRef fallback = TTextMetrics::Instance().FallbackFaceFile(c.Code);
    if (fallback.Path.empty()) {
      EXPECT_EQ(l.Glyphs[0].Glyph, 0u) << c.Utf8;
      continue;
    }
    int index = -1;
    EXPECT_EQ(TTextMetrics::Instance().FaceFile(l.Glyphs[0].FaceId, &index), fallback.Path) << c.Utf8;
    EXPECT_EQ(index, fallback.FaceIndex) << c.Utf8;
    EXPECT_NE(l.Glyphs[0].Glyph, 0u) << c.Utf8;
  }
  EXPECT_EQ(TTextMetrics::Instance().FallbackFaceFile(0x4E0A).Path, FindFontFile(Utf8ToCp936("宋体"), false, false).Path);
  EXPECT_TRUE(TTextMetrics::Instance().FallbackFaceFile('A').Path.empty());  // ASCII never falls back
}

TEST(Colors, HtmlColoursResolveSystemColours) {
  EXPECT_EQ(ColorToHtmlColor(RGB(1, 2, 171)), "#0102AB");
  EXPECT_EQ(ColorToHtmlColor(clBtnFace), "#C0C0C0");
  EXPECT_EQ(ColorToHtmlColor(clWindow), "#FFFFFF");
  EXPECT_EQ(ColorToRGB(clNone), clWhite);
  EXPECT_EQ(CreateRotatedFont(TFont{}).Orientation, 900);
}

TEST(TextMetrics, ExtremeSizesKeepTheirSignAndStayInRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    int Size, Height;
  } cases[] = {{9, -12}, {10, -13}, {72, -96}, {0, 0}, {-9, 11},
               // sizes a damaged record may hold: no wrap-around to the other sign
               {kMax, -kMax}, {kMin, kMax}, {1610612735, -2147483647}};
  for (const Case& c : cases) {
    TFont f;
    f.Size = c.Size;
    EXPECT_EQ(f.Height(), c.Height) << c.Size;
  }
  TFont f;
  for (int h : {-12, -13, -96}) {
    f.SetHeight(h);
    EXPECT_EQ(f.Height(), h);
  }
  f.SetHeight(kMin);
  EXPECT_EQ(f.Size, 1610612736);
  f.SetHeight(kMax);
  EXPECT_EQ(f.Size, -1610612735);
  // Metrics of a huge font neither overflow nor turn negative.
  TFontMetrics m = TTextMetrics::Instance().Metrics(MakeFont("Arial", kMax));
  EXPECT_GT(m.Height, 0);
  EXPECT_GE(m.InternalLeading, 0);
  EXPECT_GT(TTextMetrics::Instance().TextWidth(MakeFont("Arial", kMax), "Wide text"), 0);
}

// Threads keep the fonts and characters they placed: what a thread answers
// for a font after it has gone through many others (more fonts than it
// keeps, so that its records are replaced) and beside other threads doing
// the same must be what a thread that saw only that font answers.
TEST(TextMetrics, ThreadsMeasureAsAThreadThatSawOnlyOneFont) {
  struct TCase {
    TFont Font;
    AnsiString Text;
  };
  std::vector<TCase> cases;
  // Latin, Chinese, both, a character only fontconfig finds (a four-byte
  // one) and the euro byte with a byte that is no character.
  const AnsiString texts[] = {"Customer 997", Utf8ToCp936("报表A"), Utf8ToCp936("A中 1.25"), "\x81\x36\xE9\x33x",
                              "\x80\xFF"};
  for (const char* face : {"Arial", "宋体", "Courier New"})
    for (int size = 6; size < 14; ++size)
      for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)})
        for (const AnsiString& text : texts) cases.push_back({MakeFont(face, size, style), text});
  struct TAnswer {
    std::vector<std::tuple<int, unsigned, char32_t, double, double, int>> Glyphs;
    double Width = 0;
    bool Bold = false, Italic = false;
    int TextWidth = 0, Height = 0;
    double Ascent = 0;
    bool operator==(const TAnswer& o) const {
      return Glyphs == o.Glyphs && Width == o.Width && Bold == o.Bold && Italic == o.Italic &&
             TextWidth == o.TextWidth && Height == o.Height && Ascent == o.Ascent;
    }
  };
  const auto answer = [](const TCase& c) {
    TTextMetrics& tm = TTextMetrics::Instance();
    TAnswer a;
    const TTextLayout l = tm.Layout(c.Font, c.Text);
    for (const TGlyphPlacement& g : l.Glyphs) a.Glyphs.emplace_back(g.FaceId, g.Glyph, g.Code, g.X, g.Advance, g.ByteOffset);
    a.Width = l.Width;
    a.Bold = l.SyntheticBold;
    a.Italic = l.SyntheticItalic;
    a.TextWidth = tm.TextWidth(c.Font, c.Text);
    const TFontMetrics m = tm.Metrics(c.Font);
    a.Height = m.Height;
    a.Ascent = m.Ascent;
    return a;
  };
  // Each case alone, on a thread of its own.
  std::vector<TAnswer> alone(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) std::thread([&, i] { alone[i] = answer(cases[i]); }).join();
  // The width is the layout's, rounded.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(alone[i].TextWidth, RoundToInt(alone[i].Width)) << i;
  constexpr size_t kThreads = 4, kRounds = 3;
  std::vector<std::vector<size_t>> wrong(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (size_t round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < cases.size(); ++k) {
          // Each thread in its own order: forwards, backwards, strided.
          const size_t i = t % 2 ? cases.size() - 1 - k : (k * (2 * t + 1) + round) % cases.size();
          if (!(answer(cases[i]) == alone[i])) wrong[t].push_back(i);
        }
    });
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < kThreads; ++t) EXPECT_TRUE(wrong[t].empty()) << "thread " << t << " first wrong case " << wrong[t].front();
}
