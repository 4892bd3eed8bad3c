// The TrueType table reader over small fonts built by hand: PostScript name
// records, character-map subtable choice and format-4 decoding, 'post' names,
// buffer reads at the edges and damaged directories.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>

#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeReader.h"
#include "output/tests/FontFixture.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr {
namespace {

using namespace vr::test;

struct Reader {
  explicit Reader(const std::string& font) : file(TFontFile::FromBytes(font)) {
    EXPECT_TRUE(file);
    r.SelectFace(file.get());
  }
  std::unique_ptr<TFontFile> file;
  TTrueTypeReader r;
};

std::string FontWith(const std::string& tag, const std::string& table) { return Sfnt({{tag, table}}); }

TEST(TrueTypeReader, PostScriptNameRecordChoice) {
  struct Case {
    std::vector<std::tuple<int, int, std::string>> records;
    const char* expected;
  } cases[] = {
      {{{3, 6, "WinName"}, {1, 6, "MacName"}}, "WinName"},   // Windows first: the scan stops
      {{{0, 6, "UniName"}, {1, 6, "MacName"}}, "MacName"},   // a later Macintosh name wins
      {{{0, 6, "UniName"}, {3, 6, "WinName"}}, "UniName"},   // a later Windows name does not
      {{{2, 6, "IsoName"}, {3, 1, "Family"}}, ""},           // other platforms, other ids
      {{{3, 4, "Full"}, {3, 6, "Ps-Name"}}, "Ps-Name"},
  };
  for (auto& c : cases) {
    Reader rd(FontWith("name", Name(c.records)));
    EXPECT_EQ(rd.r.GetPostScriptName(), c.expected);
  }
  Reader none(FontWith("head", std::string(54, '\0')));
  EXPECT_EQ(none.r.GetPostScriptName(), "");
}

TEST(TrueTypeReader, CharacterMapSubtableChoice) {
  const std::string symbol = Format4({{0xF041, 5}});
  const std::string unicode = Format4({{0x41, 7}});
  const std::string other = Format4({{0x42, 9}});
  struct Case {
    std::vector<std::tuple<int, int, std::string>> subtables;
    int code, glyph;
  } cases[] = {
      {{{3, 0, symbol}, {3, 1, unicode}}, 0x41, 7},     // (3,1) replaces (3,0)
      {{{3, 1, unicode}, {3, 10, other}}, 0x41, 7},     // (3,1) is kept
      {{{3, 0, symbol}}, 0xF041, 5},                    // the first Windows subtable
  };
  for (auto& c : cases) {
    Reader rd(FontWith("cmap", Cmap(c.subtables)));
    auto map = rd.r.ReadCharacterMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Count(), 1);
    EXPECT_EQ(map->GetValue(c.code), c.glyph);
  }
  // Only platform 0, or a Windows subtable of another format: no map.
  std::string format6 = std::string("\x00\x06\x00\x0A\x00\x00\x00\x41\x00\x00", 10);
  for (auto subtables : {std::vector<std::tuple<int, int, std::string>>{{0, 3, unicode}},
                         std::vector<std::tuple<int, int, std::string>>{{3, 1, format6}}}) {
    Reader rd(FontWith("cmap", Cmap(subtables)));
    EXPECT_FALSE(rd.r.ReadCharacterMap());
  }
}

// A format-12 subtable: groups of (first code, last code, first glyph), with
// the group count given (a lying one when it differs from the groups).
std::string Format12(const std::vector<std::array<uint32_t, 3>>& groups, int64_t count = -1) {
  std::string s;
  Put16(s, 12), Put16(s, 0);
  Put32(s, uint32_t(16 + 12 * groups.size()));
  Put32(s, 0);
  Put32(s, count < 0 ? uint32_t(groups.size()) : uint32_t(count));
  for (auto& g : groups)
    for (uint32_t v : g) Put32(s, v);
  return s;
}

TEST(TrueTypeReader, FullUnicodeMapReachesPastTheSixteenBitRange) {
  const std::string bmp = Format4({{0x41, 7}});
  Reader rd(FontWith("cmap", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x41, 0x42, 3}, {0x1F600, 0x1F601, 9}})}})));
  auto map = rd.r.ReadCharacterMap();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->Count(), 4);
  EXPECT_EQ(map->GetValue(0x41), 3);  // the full map is taken over the 16-bit one
  EXPECT_EQ(map->GetValue(0x42), 4);
  EXPECT_EQ(map->GetValue(0x1F600), 9);
  EXPECT_EQ(map->GetValue(0x1F601), 10);
  // A damaged full map leaves the 16-bit one.
  const std::string damaged[] = {
      Format12({{0x41, 0x41, 1}}, 0x7FFFFFFF),          // more groups than the table holds
      Format12({{0x50, 0x41, 1}}),                      // a group ending before it starts
      Format12({{0x41, 0x110000, 1}}),                  // past the last code point
      Format12({{0, 0x10FFFF, 1}, {0, 0x10FFFF, 1}}),   // more codes than there are
  };
  for (const std::string& full : damaged) {
    Reader r2(FontWith("cmap", Cmap({{3, 1, bmp}, {3, 10, full}})));
    auto back = r2.r.ReadCharacterMap();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 1);
    EXPECT_EQ(back->GetValue(0x41), 7);
  }
}

TEST(TrueTypeReader, Format4GlyphIndexArray) {
  // Segment 0: 0x30..0x33 through the glyph-index array (values 4, 0, 0xFFFF,
  // 6, idDelta 10); segment 1: 0x41..0x42 by delta; final segment 0xFFFF.
  std::string s;
  Put16(s, 4);
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, 6);  // segCountX2
  Put16(s, 0), Put16(s, 0), Put16(s, 0);
  Put16(s, 0x33), Put16(s, 0x42), Put16(s, 0xFFFF);
  Put16(s, 0);
  Put16(s, 0x30), Put16(s, 0x41), Put16(s, 0xFFFF);
  Put16(s, 10), Put16(s, uint16_t(-0x40)), Put16(s, 1);
  Put16(s, 6), Put16(s, 0), Put16(s, 0);  // segment 0 points just past the offsets
  Put16(s, 4), Put16(s, 0), Put16(s, 0xFFFF), Put16(s, 6);
  Reader rd(FontWith("cmap", Cmap({{3, 1, s}})));
  auto map = rd.r.ReadCharacterMap();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->GetValue(0x30), 14);
  EXPECT_EQ(map->IndexOf(0x31), -1);  // entry 0
  EXPECT_EQ(map->IndexOf(0x32), -1);  // entry 0xFFFF
  EXPECT_EQ(map->GetValue(0x33), 16);
  EXPECT_EQ(map->GetValue(0x41), 1);
  EXPECT_EQ(map->GetValue(0x42), 2);
  EXPECT_EQ(map->IndexOf(0xFFFF), -1);  // the final segment comes out as glyph 0
  EXPECT_EQ(map->Count(), 4);
}

// Whether a face has a map that holds a code, answered without the map:
// as the map reads, over the subtables above, damaged and empty ones, and
// every face installed here.
TEST(TrueTypeReader, HasCharacterMapAnswersAsTheMapReads) {
  auto same = [](const TFontFile* file, const std::string& what) {
    TTrueTypeReader a, b;
    a.SelectFace(file);
    b.SelectFace(file);
    const auto map = a.ReadCharacterMap();
    EXPECT_EQ(b.HasCharacterMap(), map && !map->Empty()) << what;
  };
  const std::string bmp = Format4({{0x41, 7}});
  std::string glyphZero;  // one code whose glyph comes out 0
  Put16(glyphZero, 4), Put16(glyphZero, 0), Put16(glyphZero, 0), Put16(glyphZero, 4);
  Put16(glyphZero, 0), Put16(glyphZero, 0), Put16(glyphZero, 0);
  Put16(glyphZero, 0x41), Put16(glyphZero, 0xFFFF), Put16(glyphZero, 0);
  Put16(glyphZero, 0x41), Put16(glyphZero, 0xFFFF);
  Put16(glyphZero, uint16_t(-0x41)), Put16(glyphZero, 1), Put16(glyphZero, 0), Put16(glyphZero, 0);
  const std::vector<std::pair<std::string, std::string>> cmaps = {
      {"format 4", Cmap({{3, 1, bmp}})},
      {"format 4, glyph 0 only", Cmap({{3, 1, glyphZero}})},
      {"full map", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x41, 0x42, 3}})}})},
      {"empty full map", Cmap({{3, 1, bmp}, {3, 10, Format12({})}})},
      {"full map of glyph 0", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x41, 0x41, 0}})}})},
      {"full map past 0xFFFF", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x41, 0x42, 0x10000}})}})},
      {"full map wrapping", Cmap({{3, 10, Format12({{0x41, 0x43, 0xFFFFFFFE}})}})},
      {"lying full map", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x41, 0x41, 1}}, 0x7FFFFFFF)}})},
      {"backward group", Cmap({{3, 1, bmp}, {3, 10, Format12({{0x50, 0x41, 1}})}})},
      {"too many codes", Cmap({{3, 10, Format12({{0, 0x10FFFF, 1}, {0, 0x10FFFF, 1}})}})},
      {"platform 0 only", Cmap({{0, 3, bmp}})},
  };
  for (const auto& [what, cmap] : cmaps) {
    const auto file = TFontFile::FromBytes(FontWith("cmap", cmap));
    ASSERT_TRUE(file) << what;
    same(file.get(), what);
  }
  const auto cut = [&] {
    const std::string font = Sfnt({{"cmap", Cmap({{3, 1, Format4({{'A', 1}})}})}});
    return TFontFile::FromBytes(font.substr(0, font.size() - 8));
  }();
  ASSERT_TRUE(cut);
  same(cut.get(), "cut short");
  int faces = 0;
  for (const TInstalledFace& f : ListInstalledFaces()) {
    if (f.Format != "TrueType" && f.Format != "CFF") continue;
    const auto file = TFontFile::Open(f.Path, f.Index);
    if (!file) continue;
    same(file.get(), f.Path + ":" + std::to_string(f.Index));
    ++faces;
  }
  EXPECT_GT(faces, 0);
}

// A font file is mapped once for the process: a face opened again from a
// file that has changed at its path reads what the file holds now, however
// it changed, and a face still open keeps reading after every other face of
// its file has gone.
TEST(TrueTypeReader, FaceOpenedAgainReadsTheFileAsItIsNow) {
  vr::testing::TTempFolder folder("/tmp/vessa-font-file-XXXXXX");
  const std::string path = folder.Path() + "/face.ttf";
  auto write = [](const std::string& to, const std::string& bytes) {
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
  };
  auto table = [](const TFontFile& f) {
    std::string bytes(size_t(f.GetFontData(TableTag("name"), 0, nullptr, 0)), '\0');
    f.GetFontData(TableTag("name"), 0, bytes.data(), uint32_t(bytes.size()));
    return bytes;
  };
  struct Case {
    const char* how;
    std::function<void(const std::string& bytes)> change;
  } cases[] = {
      {"replaced by another file", [&](const std::string& bytes) {
         write(path + ".new", bytes);
         std::rename((path + ".new").c_str(), path.c_str());
       }},
      {"written over in place, the same size", [&](const std::string& bytes) { write(path, bytes); }},
      {"written over in place, longer", [&](const std::string& bytes) { write(path, bytes + std::string(64, '\0')); }},
  };
  for (const Case& c : cases) {
    write(path, FontWith("name", "before"));
    auto before = TFontFile::Open(path, 0);
    ASSERT_TRUE(before) << c.how;
    ASSERT_EQ(table(*before), "before") << c.how;
    auto twin = TFontFile::Open(path, 0);
    before.reset();  // the twin reads on alone
    ASSERT_TRUE(twin) << c.how;
    EXPECT_EQ(table(*twin), "before") << c.how;
    c.change(FontWith("name", "after!"));
    auto after = TFontFile::Open(path, 0);
    ASSERT_TRUE(after) << c.how;
    EXPECT_EQ(table(*after), "after!") << c.how;
  }
}

TEST(TrueTypeReader, BufferReadsAndWrites) {
  TTrueTypeReader r;
  r.SetTableData(std::string("\x00\x41\x00\x42\x00\x43\x03xyz", 10));
  EXPECT_EQ(r.ReadUtf16(5), u"ABC");  // an odd length reads one unit more
  EXPECT_EQ(r.ReadShortString(), "xyz");
  EXPECT_EQ(r.ReadUInt16(), 0);  // past the end
  r.Seek(0);
  EXPECT_EQ(r.ReadUInt32(), 0x00410042u);
  r.Seek(8);
  EXPECT_EQ(r.ReadBytes(10), "yz");
  r.SetTableData({});
  r.WriteUInt32(0x01020304);
  r.WriteUInt16(0xBEEF);
  r.WriteUtf16("Hi");
  EXPECT_EQ(r.TableData(), std::string("\x01\x02\x03\x04\xBE\xEF\x00H\x00i", 10));
  // A missing table leaves the buffer as it was.
  EXPECT_FALSE(r.LoadTable(TableTag("glyf")));
  EXPECT_EQ(r.Size(), 10);
}

TEST(TrueTypeReader, PostGlyphNames) {
  // Format 2.0: glyph 0 .notdef, 1 "A" (Macintosh 36), 2 and 3 custom names.
  std::string post(32, '\0');
  post[1] = 2;
  Put16(post, 4);
  Put16(post, 0), Put16(post, 36), Put16(post, 259), Put16(post, 258);
  post += std::string("\x05""alpha\x04""beta", 11);
  std::string cmap = Cmap({{3, 1, Format4({{'A', 1}, {'b', 2}, {'c', 3}})}});
  Reader rd(Sfnt({{"post", post}, {"cmap", cmap}}));
  auto map = rd.r.ReadCharacterMap();
  ASSERT_TRUE(map);
  TStringList names;
  rd.r.ReadPostGlyphNames({'A', 'b', 'c', 'z'}, *map, names);
  ASSERT_EQ(names.Count(), 4);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[1], "beta");
  EXPECT_EQ(names[2], "alpha");
  EXPECT_EQ(names[3], "");  // unmapped: glyph 0
  // A format 3.0 table of 32 bytes: every name is empty.
  std::string post3(32, '\0');
  post3[1] = 3;
  Reader rd3(Sfnt({{"post", post3}}));
  rd3.r.ReadPostGlyphNames({'A'}, *map, names);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0], "");
}

TEST(TrueTypeReader, DamagedDirectories) {
  std::string font = Sfnt({{"cmap", Cmap({{3, 1, Format4({{'A', 1}})}})}});
  // A table whose length runs past the end of the file answers short.
  std::string cut = font.substr(0, font.size() - 8);
  auto f = TFontFile::FromBytes(cut);
  ASSERT_TRUE(f);
  TTrueTypeReader r;
  r.SelectFace(f.get());
  EXPECT_FALSE(r.ReadCharacterMap());  // its segment arrays no longer fit
  // Not a font, too many tables for the file, a face index past the collection.
  EXPECT_FALSE(TFontFile::FromBytes("not a font at all"));
  std::string many = font.substr(0, 12);
  many[4] = char(0x7F);
  EXPECT_FALSE(TFontFile::FromBytes(many));
  EXPECT_FALSE(TFontFile::FromBytes(font, 1));
  std::string ttc = "ttcf";
  Put32(ttc, 0x00010000);
  Put32(ttc, 1);
  Put32(ttc, 16);
  ttc += font;
  auto face = TFontFile::FromBytes(ttc, 0);
  ASSERT_TRUE(face);
  EXPECT_TRUE(face->HasTable(TableTag("cmap")));
  EXPECT_FALSE(TFontFile::FromBytes(ttc, 1));
  EXPECT_EQ(face->GetFontData(TableTag("cmap"), 1u << 30, nullptr, 0), TFontFile::kGdiError);
}

}  // namespace
}  // namespace vr
