// Glyph names of simple PDF fonts and the Macintosh glyph order.
#include <gtest/gtest.h>

#include <map>

#include "output/QPDFPostScript.h"

namespace vr {
namespace {

// Pins down two lookups: from a UTF-16 code to a glyph name, and between code points and places in
// the Macintosh glyph order. The two are tested apart and share no state. A code without a name of
// its own gets "uni" and four upper-case hex digits, as 0x4E2D and even 0 show, so GlyphNameOf
// gives a name for both.
TEST(GlyphNames, UnicodeNames) {
  const std::map<int, const char*> cases = {
      {0x0041, "A"},         {0x4E2D, "uni4E2D"},     {0x02DC, "tilde"},        {0x0001, "controlSTX"},
      {0x0020, "space"},     {0x00A0, "nbspace"},     {0x00AD, "sfthyphen"},    {0x00AF, "macron"},
      {0x00B5, "mu"},        {0x00B7, "middot"},      {0x0111, "dcroat"},       {0x02C9, "firsttonechinese"},
      {0x0394, "Deltagreek"}, {0x03A9, "Omegagreek"}, {0x0401, "afii10023"},    {0x0410, "afii10017"},
      {0x20A4, "afii08941"}, {0x20AC, "Euro"},        {0x2116, "afii61352"},    {0x2126, "Ohm"},
      {0x2206, "Delta"},     {0x25CF, "H18533"},      {0x3000, "ideographicspace"}, {0xF8FF, "apple"},
      {0xFFE6, "wonmonospace"}, {0x5344, "twentyhangzhou"}, {0x0000, "uni0000"}, {0xAC00, "uniAC00"},
      {0x00E9, "eacute"}};
  for (auto& [code, name] : cases) EXPECT_EQ(GlyphNameOf(uint16_t(code)), name) << std::hex << code;
}

TEST(GlyphNames, MacintoshOrder) {
  // An index of 0 means the code has no place in the order. Printable ASCII lies 29 below its
  // code: 0x20 is 32 and gives 3, 0x7E is 126 and gives 97.
  const std::map<int, int> index = {{0x20, 3},   {0x7E, 97},   {0x7F, 0},   {0x2126, 159}, {0x03A9, 0},
                                    {0x00AD, 0}, {0x00C4, 98}, {0x0111, 257}, {0x00A0, 172}, {0x4E2D, 0}};
  for (auto& [code, i] : index) EXPECT_EQ(MacGlyphIndexOf(code), i) << std::hex << code;
  EXPECT_EQ(MacGlyphName(0), ".notdef");
  EXPECT_EQ(MacGlyphName(4), "exclam");
  EXPECT_EQ(MacGlyphName(168), "increment");
  EXPECT_EQ(MacGlyphName(172), "nbspace");
  EXPECT_EQ(MacGlyphName(195), "middot");
  EXPECT_EQ(MacGlyphName(218), "overscore");
  EXPECT_EQ(MacGlyphName(250), "Idot");
  EXPECT_EQ(MacGlyphName(257), "dmacron");
  EXPECT_EQ(MacGlyphName(258), "");
  EXPECT_EQ(MacGlyphName(-1), "");
  // Every glyph 3..257 has exactly one code point.
  std::map<int, int> seen;
  for (int c = 0; c < 0x10000; ++c)
    if (int i = MacGlyphIndexOf(c)) ++seen[i];
  // Places 3 to 257 make 255. Size, lower bound and the count of one together rule out gaps and
  // doubles.
  EXPECT_EQ(seen.size(), 255u);
  for (auto& [i, n] : seen) {
    EXPECT_GE(i, 3);
    EXPECT_EQ(n, 1) << i;
  }
}

}  // namespace
}  // namespace vr
