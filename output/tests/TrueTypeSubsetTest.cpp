// The subset builder: table layout checked against hand-worked numbers on
// small fonts, and real subsets of the installed faces checked by the font
// validator, the font dumper and by rendering every glyph with FreeType from
// the source and from the subset.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeReader.h"
#include "output/pdf/TTrueTypeSubset.h"
#include "output/tests/FontFixture.h"

namespace vr {
namespace {

using namespace vr::test;

// What one run of the builder leaves: the finished font's bytes, and the code-to-glyph map read
// from the source font, not from the subset.
struct Subset {
  std::string font;
  std::unique_ptr<THashInt> map;
};

// Goes through the same steps as a real caller: select the face, read its map, build, then take
// the result out of the reader's own buffer. Only owned values are returned, so the font file and
// reader can go when the function ends.
Subset Build(const std::string& source, const std::vector<int>& codes, const std::string& name = "AAAAAA+Test") {
  auto file = TFontFile::FromBytes(source);
  EXPECT_TRUE(file);
  TTrueTypeReader r;
  r.SelectFace(file.get());
  Subset s;
  s.map = r.ReadCharacterMap();
  EXPECT_TRUE(s.map);
  TTrueTypeSubset::Build(r, *s.map, codes, name);
  // The builder hands back no value: the finished font replaces the reader's table data, so it is
  // copied out before the reader goes.
  s.font = r.TableData();
  return s;
}

// Lists tags in directory order, so callers check the sorting as well as the set. The table count
// sits at byte 4 and the 16-byte records start at byte 12, each opening with its tag.
std::vector<std::string> TableTags(const std::string& font) {
  std::vector<std::string> tags;
  for (int i = 0; i < U16(font, 4); ++i) tags.push_back(font.substr(12 + 16 * size_t(i), 4));
  return tags;
}

// The first case has runs 0x41..0x43 and 0x61 plus the closing 0xFFFF segment: 3 segments, so
// segCountX2 is 6, searchRange 4 and rangeShift 2. An idRangeOffset counts from its own slot:
// segment 0 skips three slots (6 bytes), segment 1 skips two slots and three glyph entries (4 + 6
// = 10). The length is 16 fixed bytes, 8 per segment and 2 per glyph entry: 16 + 24 + 8 = 48.
TEST(TrueTypeSubset, CmapSegments) {
  struct Case {
    std::vector<int> codes;
    std::vector<uint16_t> header;   // segCountX2, searchRange, entrySelector, rangeShift
    std::vector<uint16_t> offsets;  // idRangeOffset per segment
    uint16_t length;
  } cases[] = {
      {{0x41, 0x42, 0x43, 0x61}, {6, 4, 1, 2}, {6, 10, 0}, 48},
      {{0x41}, {4, 4, 1, 0}, {4, 0}, 34},
  };
  // Glyphs 1 and 2 alternate over 0x41..0x43, so no single delta fits the run and the glyph-index
  // array is really needed.
  FontRecipe recipe;
  recipe.Map = {{0x41, 1}, {0x42, 2}, {0x43, 1}, {0x61, 2}};
  for (auto& c : cases) {
    Subset s = Build(BuildFont(recipe), c.codes);
    std::string cmap = TableOf(s.font, "cmap");
    ASSERT_NE(cmap, "<none>");
    EXPECT_EQ(U16(cmap, 2), 1);                         // one encoding record
    EXPECT_EQ(U16(cmap, 4), 3);                         // Windows
    EXPECT_EQ(U16(cmap, 6), 1);                         // Unicode
    // The subtable follows the 4-byte header and its single 8-byte record directly.
    EXPECT_EQ(U32(cmap, 8), 12u);
    EXPECT_EQ(U16(cmap, 12), 4);                        // format
    EXPECT_EQ(U16(cmap, 14), c.length);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(U16(cmap, 18 + 2 * i), c.header[i]);
    const size_t seg = c.header[0] / 2;
    // Skips to idRangeOffset: 12 bytes before the subtable, 14 of its header, the end codes, 2
    // bytes of padding, the start codes and the deltas.
    const size_t offsets = 12 + 14 + 2 * seg + 2 + 2 * seg + 2 * seg;
    for (size_t i = 0; i < seg; ++i) EXPECT_EQ(U16(cmap, offsets + 2 * i), c.offsets[i]);
    // The subset decodes back to the codes, each with its renumbered glyph.
    auto file = TFontFile::FromBytes(s.font);
    ASSERT_TRUE(file);
    TTrueTypeReader r;
    r.SelectFace(file.get());
    auto back = r.ReadCharacterMap();
    ASSERT_TRUE(back);
    // An equal count together with every code being found means the subset maps nothing extra; the
    // closing 0xFFFF segment must not show up as a code.
    ASSERT_EQ(back->Count(), int(c.codes.size()));
    for (int code : c.codes) EXPECT_GE(back->IndexOf(code), 0);
  }
}

// A short 'loca' entry holds half the offset in 16 bits, so it reaches 65535 * 2 = 131070. Glyphs
// of 65536 + 65534 bytes end exactly there and stay short; two bytes more give 131072, whose half
// is 65536, and force the long format.
TEST(TrueTypeSubset, LocaFormatThreshold) {
  for (auto [second, longFormat] : {std::pair{65536, true}, std::pair{65534, false}}) {
    FontRecipe recipe;
    recipe.Glyphs = {"", SimpleGlyph(65536), SimpleGlyph(second)};
    Subset s = Build(BuildFont(recipe), {'A', 'B'});
    std::string glyf = TableOf(s.font, "glyf"), loca = TableOf(s.font, "loca"), head = TableOf(s.font, "head");
    EXPECT_EQ(glyf.size(), size_t(65536 + second));
    EXPECT_EQ(U16(head, 50), longFormat ? 1 : 0);
    EXPECT_EQ(loca.size(), longFormat ? 16u : 8u);  // glyphs 0, 1, 2 and the end
    // The end offset is entry 3: byte 12 with 4-byte entries, byte 6 with halved 2-byte ones.
    EXPECT_EQ(longFormat ? U32(loca, 12) : uint32_t(U16(loca, 6)) * 2, uint32_t(65536 + second));
    EXPECT_EQ(U32(head, 8), 0x12345678u);  // checkSumAdjustment carried over
  }
}

TEST(TrueTypeSubset, SharedGlyphsCompositesAndNames) {
  // Glyph 3 is a composite of 5 and 0; 'A' and U+4E00 share glyph 1.
  FontRecipe recipe;
  recipe.Glyphs = {SimpleGlyph(), SimpleGlyph(26), "", CompositeGlyph({5, 0}), SimpleGlyph(), SimpleGlyph(28)};
  recipe.Advances = {100, 200, 300, 400, 500, 600};
  recipe.Map = {{'A', 1}, {'C', 3}, {0x4E00, 1}, {0x4E01, 2}};
  Subset s = Build(BuildFont(recipe), {'A', 'C', 0x4E00, 0x4E01});
  // Kept: 0, 1, 2, 3, 5 -> new 0..4.
  EXPECT_EQ(U16(TableOf(s.font, "maxp"), 4), 5);
  std::string glyf = TableOf(s.font, "glyf"), loca = TableOf(s.font, "loca");
  ASSERT_EQ(loca.size(), 12u);
  // The composite keeps number 3, so its offset is the fourth short entry, at byte 6. Its
  // component records start after the 10-byte glyph header and take 8 bytes here, which puts the
  // two glyph numbers at 12 and 20.
  const size_t composite = size_t(U16(loca, 6)) * 2;
  EXPECT_EQ(U16(glyf, composite + 12), 4);  // component 5 is now 4
  EXPECT_EQ(U16(glyf, composite + 20), 0);  // component 0 stays 0
  EXPECT_EQ(U16(loca, 4), U16(loca, 6));    // glyph 2 has no outline
  // 'post': 0 for components, Macintosh index for 'A' (first of the two
  // codes of glyph 1), new names from 258 on.
  std::string post = TableOf(s.font, "post");
  EXPECT_EQ(U32(post, 0), 0x00020000u);
  ASSERT_EQ(U16(post, 32), 5);
  // Glyph 1 is 'A' (36) and glyph 3 is 'C' (38) in the Macintosh order. U+4E01 is not in that
  // order, so glyph 2 takes 258, the first custom name.
  const uint16_t expected[] = {0, 36, 258, 38, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(U16(post, 34 + 2 * i), expected[i]) << i;
  // The names follow the 32-byte header, the glyph count and five indices: 32 + 2 + 10 = 44. Each
  // is preceded by its length, 7 here.
  EXPECT_EQ(post.substr(44), std::string("\x07uni4E01", 8));
  // 'hmtx' keeps the advances of the kept glyphs.
  std::string hmtx = TableOf(s.font, "hmtx");
  ASSERT_EQ(hmtx.size(), 20u);
  // The dropped glyph 4 had 500, so that value must be gone and 600 moves up to new glyph 4.
  const uint16_t advances[] = {100, 200, 300, 400, 600};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(U16(hmtx, 4 * i), advances[i]);
}

TEST(TrueTypeSubset, ShortHorizontalMetrics) {
  // Source numberOfHMetrics 2 of 5 glyphs; kept 0, 1, 3, 4 -> two long
  // metrics below 2, one long metric with the last advance, one side bearing.
  FontRecipe recipe;
  recipe.Glyphs = {"", SimpleGlyph(), "", SimpleGlyph(), SimpleGlyph()};
  recipe.Advances = {111, 222};
  recipe.NumberOfHMetrics = 2;
  recipe.Map = {{'a', 1}, {'b', 3}, {'c', 4}};
  Subset s = Build(BuildFont(recipe), {'a', 'b', 'c'});
  EXPECT_EQ(U16(TableOf(s.font, "hhea"), 34), 3);
  std::string hmtx = TableOf(s.font, "hmtx");
  // Three long metrics of 4 bytes and one lone bearing of 2. The bearings expected below are 10
  // plus the source glyph number, which shows which source glyph each came from.
  ASSERT_EQ(hmtx.size(), 14u);
  EXPECT_EQ(U16(hmtx, 0), 111);  // glyph 0
  EXPECT_EQ(U16(hmtx, 4), 222);  // glyph 1
  EXPECT_EQ(U16(hmtx, 6), 11);
  EXPECT_EQ(U16(hmtx, 8), 222);  // glyph 3: last long advance, own bearing
  EXPECT_EQ(U16(hmtx, 10), 13);
  EXPECT_EQ(U16(hmtx, 12), 14);  // glyph 4: bearing only
}

// The search fields come from the table count: searchRange is 16 times the largest power of two
// not above it, entrySelector that power's exponent, rangeShift the rest. Nine tables give 16 * 8
// = 128, 3 and 144 - 128 = 16. Tags sort by byte value, so "OS/2" comes before the lower-case
// ones.
TEST(TrueTypeSubset, TableSetAndDirectory) {
  struct Case {
    bool os2, maxpHmtx, hinting;
    std::vector<std::string> tags;
    uint16_t searchRange, entrySelector, rangeShift;
  } cases[] = {
      {false, true, false, {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}, 128, 3, 16},
      {false, false, false, {"cmap", "glyf", "head", "hhea", "loca", "name", "post"}, 64, 2, 48},
      {false, true, true,
       {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"}, 128, 3, 64},
      {true, true, false,
       {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}, 128, 3, 32},
  };
  for (auto& c : cases) {
    FontRecipe recipe;
    recipe.WithOs2 = c.os2;
    recipe.WithMaxpHmtx = c.maxpHmtx;
    recipe.WithHinting = c.hinting;
    Subset s = Build(BuildFont(recipe), {'A'});
    EXPECT_EQ(TableTags(s.font), c.tags);
    EXPECT_EQ(U32(s.font, 0), 0x00010000u);
    EXPECT_EQ(U16(s.font, 6), c.searchRange);
    EXPECT_EQ(U16(s.font, 8), c.entrySelector);
    EXPECT_EQ(U16(s.font, 10), c.rangeShift);
    // With no metrics table to describe, the count of long metrics in 'hhea' has to be 0.
    if (!c.maxpHmtx) {
      EXPECT_EQ(U16(TableOf(s.font, "hhea"), 34), 0);
    }
    // Offsets follow each other on 4-byte boundaries; checksums are right.
    uint32_t expectedOffset = 12 + 16 * uint32_t(c.tags.size());
    for (size_t i = 0; i < c.tags.size(); ++i) {
      size_t rec = 12 + 16 * i;
      EXPECT_EQ(U32(s.font, rec + 8), expectedOffset);
      std::string t = TableOf(s.font, c.tags[i]);
      uint32_t sum = 0;
      // The directory's length leaves out the padding, but both the checksum and the next offset
      // include it: 14 bytes are summed as 16. The sum wraps at 32 bits.
      t.resize((t.size() + 3) & ~size_t(3), '\0');
      for (size_t k = 0; k < t.size(); k += 4) sum += U32(t, k);
      EXPECT_EQ(U32(s.font, rec + 4), sum) << c.tags[i];
      expectedOffset += uint32_t(t.size());
    }
    // The last table is padded too, so the file ends on a 4-byte boundary.
    EXPECT_EQ(s.font.size(), expectedOffset);
  }
}

// The strings start at 6 + 5 * 12 = 66. Single-byte copies of "AB", "Regular" and "Version 1.0"
// fill the first 2 + 7 + 11 = 20 bytes, and the UTF-16 copies follow. Records 1, 3, 4 and 6 share
// "AB" at 20; record 2 points at "Regular" at 24. No record points at the version text.
TEST(TrueTypeSubset, NameTableLayout) {
  Subset s = Build(BuildFont({}), {'A'}, "AB");
  std::string name = TableOf(s.font, "name");
  EXPECT_EQ(U16(name, 2), 5);
  EXPECT_EQ(U16(name, 4), 66);
  const uint16_t ids[] = {1, 2, 3, 4, 6}, lengths[] = {4, 14, 4, 4, 4}, offsets[] = {20, 24, 20, 20, 20};
  for (size_t i = 0; i < 5; ++i) {
    size_t rec = 6 + 12 * i;
    EXPECT_EQ(U16(name, rec), 3);
    EXPECT_EQ(U16(name, rec + 2), 0);
    EXPECT_EQ(U16(name, rec + 4), 0x0409);
    EXPECT_EQ(U16(name, rec + 6), ids[i]);
    EXPECT_EQ(U16(name, rec + 8), lengths[i]);
    EXPECT_EQ(U16(name, rec + 10), offsets[i]);
  }
  // The explicit length is needed because the literal holds zero bytes. An octal escape takes up
  // to three digits, so the zero before a digit is written in full as \000.
  EXPECT_EQ(name.substr(66), std::string("ABRegularVersion 1.0\0A\0B\0R\0e\0g\0u\0l\0a\0r"
                                         "\0V\0e\0r\0s\0i\0o\0n\0 \0001\0.\0000", 20 + 4 + 14 + 22));
}

// The font has no 'glyf' or 'loca'. It also lacks 'maxp' and 'hmtx', but TableSetAndDirectory
// shows that a subset is still built without those.
TEST(TrueTypeSubset, MissingRequiredTableLeavesNoProgram) {
  std::string font = BuildFont({});
  auto file = TFontFile::FromBytes(Sfnt({{"cmap", TableOf(font, "cmap")}, {"head", TableOf(font, "head")},
                                         {"hhea", TableOf(font, "hhea")}}));
  TTrueTypeReader r;
  r.SelectFace(file.get());
  auto map = r.ReadCharacterMap();
  ASSERT_TRUE(map);
  // Puts bytes in the buffer first, so that an empty result proves the builder cleared it.
  r.SetTableData("stale");
  TTrueTypeSubset::Build(r, *map, {'A'}, "X");
  EXPECT_EQ(r.Size(), 0);
}

// 700 comes from the map and 900 only from the composite, so both ways of reaching a glyph are
// covered. Equal offsets at entries 2 and 4 leave new glyphs 2 and 3 with no bytes.
TEST(TrueTypeSubset, GlyphNumbersOutsideTheFontAreKeptEmpty) {
  FontRecipe recipe;
  recipe.Glyphs = {"", CompositeGlyph({900})};
  recipe.Map = {{'A', 1}, {'B', 700}};
  Subset s = Build(BuildFont(recipe), {'A', 'B'});
  EXPECT_EQ(U16(TableOf(s.font, "maxp"), 4), 4);  // 0, 1, 700, 900
  std::string loca = TableOf(s.font, "loca");
  EXPECT_EQ(U16(loca, 4), U16(loca, 8));  // 700 and 900 have no data
}

// ---------------------------------------------------------------------------
// Real faces

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// An 8-bit grey PNG of width x height pixels.
void WritePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
  // The length field counts the data alone, while the CRC covers the type and the data.
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    Put32(out, uint32_t(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    Put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
  };
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Every PNG row opens with a filter byte; 0 means the pixels are stored unfiltered.
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(&pixels[size_t(y) * size_t(width)]), size_t(width));
  }
  // compress takes the room available in len and returns the size used, so the buffer starts at
  // the worst case and is cut down afterwards.
  uLongf len = compressBound(uLong(raw.size()));
  std::string z(len, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  z.resize(len);
  std::string ihdr;
  Put32(ihdr, uint32_t(width));
  Put32(ihdr, uint32_t(height));
  // Bit depth 8, colour type 0 (grey), then the default compression and filter methods and no
  // interlacing.
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

struct Rendered {
  std::vector<uint8_t> bitmap;
  int width = 0, rows = 0, left = 0, top = 0;
  long advance = 0;
};

// Copies the picture out, because FreeType reuses the face's glyph slot on the next load. A glyph
// that fails to load comes back with no pixels and zero metrics.
Rendered Render(FT_Face face, unsigned glyph) {
  Rendered r;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) return r;
  FT_Bitmap& b = face->glyph->bitmap;
  r.width = int(b.width), r.rows = int(b.rows), r.left = face->glyph->bitmap_left, r.top = face->glyph->bitmap_top;
  r.advance = face->glyph->advance.x;
  // Rows in FreeType's buffer may be wider than the picture, so only the visible width of each is
  // copied. That leaves tightly packed bitmaps that compare byte by byte.
  for (unsigned y = 0; y < b.rows; ++y)
    r.bitmap.insert(r.bitmap.end(), b.buffer + y * unsigned(b.pitch), b.buffer + y * unsigned(b.pitch) + b.width);
  return r;
}

struct RealFace {
  const char* label;
  const char* path;
  int index;
  std::u16string text;
};

class RealSubset : public ::testing::TestWithParam<RealFace> {};

TEST_P(RealSubset, ValidatesAndRendersLikeTheSource) {
  const RealFace& face = GetParam();
  if (!std::filesystem::exists(face.path)) GTEST_SKIP() << face.path << " is not installed";
  auto file = TFontFile::Open(face.path, face.index);
  ASSERT_TRUE(file);
  TTrueTypeReader r;
  r.SelectFace(file.get());
  auto map = r.ReadCharacterMap();
  ASSERT_TRUE(map);
  std::vector<int> codes;
  // Characters the face has no glyph for are left out, as they would only compare the
  // missing-glyph shape.
  for (char16_t c : face.text)
    if (map->GetValue(c)) codes.push_back(c);
  // Removing repeats only works on neighbours, so the sort must come first.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // Keeps the test from passing on a map that lost nearly every character.
  ASSERT_GT(codes.size(), 10u);
  const std::string name = "AAAAAA+" + r.GetPostScriptName();
  TTrueTypeSubset::Build(r, *map, codes, name);
  const std::string subset = r.TableData();
  ASSERT_FALSE(subset.empty());

  const std::string dir = std::string(VESSA_BINARY_DIR) + "/font-subsets";
  std::filesystem::create_directories(dir);
  const std::string out = dir + "/" + face.label + ".ttf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the tools open it.
  std::ofstream(out, std::ios::binary) << subset;
  // The exit status is also non-zero when the command is not found, so both tools must be
  // installed for this test to pass.
  EXPECT_EQ(Shell("ots-sanitize '" + out + "' '" + out + ".ots'"), 0) << "ots-sanitize rejects " << out;
  EXPECT_EQ(Shell("ttx -q -o '" + out + ".ttx' '" + out + "'"), 0) << "ttx cannot read " << out;

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face src, sub;
  ASSERT_EQ(FT_New_Face(lib, face.path, face.index, &src), 0);
  // FreeType reads this memory in place without copying it, so the subset string must outlive the
  // face.
  ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(subset.data()), FT_Long(subset.size()), 0, &sub),
            0);
  EXPECT_EQ(sub->num_glyphs, U16(TableOf(subset, "maxp"), 4));
  const int px = 40, cell = 48;
  FT_Set_Pixel_Sizes(src, 0, px);
  FT_Set_Pixel_Sizes(sub, 0, px);
  const int width = cell * int(codes.size()), height = 2 * cell;
  std::vector<uint8_t> sheet(size_t(width) * size_t(height), 255);
  for (size_t i = 0; i < codes.size(); ++i) {
    // Both lookups go through FreeType's own character maps, so the written 'cmap' is checked by a
    // reader other than TTrueTypeReader.
    Rendered a = Render(src, FT_Get_Char_Index(src, FT_ULong(codes[i])));
    unsigned subGlyph = FT_Get_Char_Index(sub, FT_ULong(codes[i]));
    EXPECT_NE(subGlyph, 0u) << codes[i];
    Rendered b = Render(sub, subGlyph);
    EXPECT_EQ(a.bitmap, b.bitmap) << "glyph of U+" << std::hex << codes[i] << " differs";
    EXPECT_EQ(a.advance, b.advance) << codes[i];
    EXPECT_EQ(std::tie(a.width, a.rows, a.left, a.top), std::tie(b.width, b.rows, b.left, b.top));
    int row = 0;
    for (const Rendered* g : {&a, &b}) {
      for (int y = 0; y < g->rows; ++y)
        for (int x = 0; x < g->width; ++x) {
          // The origin sits 4 pixels into the cell and the baseline 38 below its top. For
          // character 2 in the lower row, with left 3 and top 30, the first pixel lands at 96 + 4
          // + 3 = 103 across and 48 + 38 - 30 = 56 down.
          int X = int(i) * cell + 4 + g->left + x, Y = row * cell + 38 - g->top + y;
          // Outlines can reach beyond their cell, so pixels off the sheet are dropped.
          if (X >= 0 && X < width && Y >= 0 && Y < height)
            sheet[size_t(Y) * size_t(width) + size_t(X)] = uint8_t(255 - g->bitmap[size_t(y) * size_t(g->width) + size_t(x)]);
        }
      ++row;
    }
  }
  WritePng(dir + "/" + face.label + ".png", sheet, width, height);  // top row: source, bottom row: subset
  FT_Done_Face(sub);
  FT_Done_Face(src);
  FT_Done_FreeType(lib);
}

// Every character fits one UTF-16 unit, which the test relies on when it takes each unit as a
// code.
const std::u16string kLatin = u"Vessa Reports: Total 1,234.50 – ÄÖÜ äöü é ß ©";
const std::u16string kChinese = u"报表合计金额中文宋体黑体，年月日";

// The label becomes both the test's name and its output file names, so it must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faces, RealSubset,
    ::testing::Values(RealFace{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, kLatin},
                      RealFace{"LiberationSans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0,
                               kLatin},
                      RealFace{"UMingCN", "/usr/share/fonts/truetype/arphic/uming.ttc", 0, kLatin + kChinese}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vr
