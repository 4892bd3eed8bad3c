// Right-to-left text: the visual order of lines in Hebrew and Arabic (with
// Latin words and numbers inside), the paragraph direction that
// right-to-left reading gives, Arabic letters in their joined forms,
// mirrored brackets, and the layout that every output draws from: glyphs in
// visual order at the widths the wrapping measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/TBidi.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

std::u32string U32(const char* utf8) {
  std::u32string out;
  for (const TCharacter& c : SplitCharacters(Utf8ToCp936(utf8))) out += c.Code;
  return out;
}

// The characters of a line as drawn from left to right.
std::u32string Drawn(const char* utf8, bool rtlReading) {
  const std::u32string logical = U32(utf8);
  const TVisualOrder order = VisualOrder(logical.data(), logical.size(), rtlReading);
  std::u32string out;
  for (int i : order.Visual) out += order.Drawn[static_cast<size_t>(i)];
  return out;
}

TFont Font(const char* face, int size) {
  TFont f;
  f.Name = Utf8ToCp936(face);
  f.Size = size;
  return f;
}

}  // namespace

TEST(RightToLeftText, LinesAreInVisualOrder) {
  struct TCase {
    const char* Text;
    bool RtlReading;
    const char* Want;  // drawn from left to right
  } cases[] = {
      {"שלום", false, "םולש"},
      {"שלום", true, "םולש"},
      {"abc", true, "abc"},  // no right-to-left character: as it is
      // A left-to-right paragraph keeps its Latin words in place.
      {"abc שלום def", false, "abc םולש def"},
      // A number after a right-to-left word goes with it.
      {"abc שלום 123", false, "abc 123 םולש"},
      // A right-to-left paragraph starts on the right; a Latin word and
      // the number after it are one left-to-right run in it.
      {"שלום abc 123", true, "abc 123 םולש"},
      {"abc שלום", true, "םולש abc"},
      {"מחיר 25 ש\"ח", true, "ח\"ש 25 ריחמ"},
      // Brackets in a right-to-left run take their mirrored glyphs.
      {"(שלום)", true, "(םולש)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Drawn(c.Text, c.RtlReading), U32(c.Want));
  }
}

TEST(RightToLeftText, ArabicLettersTakeTheirJoinedForms) {
  // سلام: seen final-less initial, lam medial, alef final, meem isolated;
  // drawn right to left.
  const std::u32string drawn = Drawn("سلام", true);
  EXPECT_EQ(drawn, (std::u32string{0xFEE1, 0xFE8E, 0xFEE0, 0xFEB3}));
  EXPECT_TRUE(HasRightToLeft(U32("a سلام").data(), 6));
  EXPECT_FALSE(HasRightToLeft(U32("报表 abc").data(), 6));
}

TEST(RightToLeftText, TheLayoutPlacesGlyphsInVisualOrderAtTheMeasuredWidth) {
  TTextMetrics& tm = TTextMetrics::Instance();
  for (const char* face : {"Arial", "宋体"}) {
    SCOPED_TRACE(face);
    const TFont f = Font(face, 12);
    const AnsiString text = Utf8ToCp936("abc שלום def");
    const TTextLayout l = tm.Layout(f, text);
    ASSERT_EQ(l.Glyphs.size(), 12u);
    // The glyphs stay in the text's order with their bytes; the Hebrew
    // word's first letter (shin, character 4) stands right of its last.
    EXPECT_EQ(l.Glyphs[4].Code, U'ש');
    EXPECT_EQ(l.Glyphs[4].ByteOffset, 4);
    EXPECT_GT(l.Glyphs[4].X, l.Glyphs[7].X);
    EXPECT_LT(l.Glyphs[0].X, l.Glyphs[4].X);  // "abc" on the left
    EXPECT_GT(l.Glyphs[9].X, l.Glyphs[4].X);  // "def" on the right
    for (const TGlyphPlacement& g : l.Glyphs) EXPECT_NE(g.Glyph, 0u) << uint32_t(g.Code);
    // No gaps, no overlaps: the visual order tiles the width.
    ASSERT_EQ(l.Visual.size(), l.Glyphs.size());
    double x = 0;
    for (int i : l.Visual) {
      EXPECT_DOUBLE_EQ(l.Glyphs[static_cast<size_t>(i)].X, x);
      x += l.Glyphs[static_cast<size_t>(i)].Advance;
    }
    EXPECT_DOUBLE_EQ(x, l.Width);
    // Measured as laid out, whichever the paragraph direction.
    EXPECT_EQ(tm.TextWidth(f, text), RoundToInt(l.Width));
    EXPECT_DOUBLE_EQ(tm.Layout(f, text, true).Width, l.Width);
  }
}

TEST(RightToLeftText, ArabicIsMeasuredInTheFormsDrawn) {
  TTextMetrics& tm = TTextMetrics::Instance();
  const TFont f = Font("Arial", 14);
  const AnsiString text = Utf8ToCp936("سلام عليكم");
  const TTextLayout l = tm.Layout(f, text, true);
  ASSERT_EQ(l.Glyphs.size(), 10u);
  EXPECT_EQ(l.Glyphs[0].Code, U'س');
  EXPECT_EQ(l.Glyphs[0].Drawn, char32_t(0xFEB3));  // initial seen
  EXPECT_EQ(tm.TextWidth(f, text), RoundToInt(l.Width));
  // The first word stands on the right.
  EXPECT_GT(l.Glyphs[0].X, l.Glyphs[6].X);
}

TEST(RightToLeftText, PerCharacterAdvancesArePlacedInVisualOrder) {
  TTextLayout l = TTextMetrics::Instance().Layout(Font("Arial", 10), Utf8ToCp936("אב c"));
  ASSERT_EQ(l.Glyphs.size(), 4u);
  for (TGlyphPlacement& g : l.Glyphs) g.Advance = 10;
  l.PlaceGlyphs();
  // Visual: ב א (blank) c
  EXPECT_DOUBLE_EQ(l.Glyphs[1].X, 0);
  EXPECT_DOUBLE_EQ(l.Glyphs[0].X, 10);
  EXPECT_DOUBLE_EQ(l.Glyphs[2].X, 20);
  EXPECT_DOUBLE_EQ(l.Glyphs[3].X, 30);
  EXPECT_DOUBLE_EQ(l.Width, 40);
}

// The forms a line is drawn in name the letters they stand for, so a writer
// of text that a reader copies (the PDF's character names) gives letters.
TEST(RightToLeftText, DrawnFormsNameTheirLettersAndUtf16LinesReorder) {
  const std::u16string arabic = u"مرحبا بالعالم";
  const std::u16string drawn = VisualUtf16(arabic, true);
  ASSERT_EQ(drawn.size(), arabic.size());
  std::u16string back;
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) back += char16_t(LetterOfDrawnForm(*it));
  EXPECT_EQ(back, arabic);
  EXPECT_EQ(LetterOfDrawnForm(0xFEB3), char32_t(0x0633));  // initial seen
  EXPECT_EQ(LetterOfDrawnForm(U'A'), U'A');
  EXPECT_EQ(LetterOfDrawnForm(0xFB2A), char32_t(0xFB2A));  // a Hebrew letter of that block stays
  // Left as it is: no right-to-left character; a character past U+FFFF
  // keeps its pair.
  EXPECT_EQ(VisualUtf16(u"abc 报表", false), u"abc 报表");
  EXPECT_EQ(VisualUtf16(u"אב \U0001F600", false), u"בא \U0001F600");
}
