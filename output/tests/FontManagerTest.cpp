// The font catalogue, logical fonts and font resources: registration rules on
// small fonts built in memory, and the installed faces of the install script
// (substitution of Windows face names, widths against FreeType, resources of
// a document with many characters).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "output/TFontFile.h"
#include "output/QPDFPostScript.h"
#include "output/TFontManager.h"
#include "platform/graphics/TTextMetrics.h"
#include "output/tests/FontFixture.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

using namespace vr::test;

// Checks how a font catalogue accepts faces, picks one for a requested name and style, measures
// characters and splits them into font resources. The synthetic tests each fill a manager of their
// own; the InstalledFonts tests share the one behind Installed(), so those that select a font call
// Reset first, or characters recorded by an earlier test would change their counts. The usual path
// is register, Reset, SelectLogicalFont, then CharWidth or TextWidth, which record what they
// measure. A Prepare call then fixes the number of resources, and FontResource and
// BuildFontResource read them out.
TFontDescription Face(const FontRecipe& recipe, int weight = 400, bool italic = false) {
  TFontDescription d;
  d.FaceName = recipe.Family;
  d.FullName = recipe.Family + " Full";
  d.Weight = weight;
  d.Italic = italic;
  d.Bytes = BuildFont(recipe);
  return d;
}

FontRecipe Recipe(const std::string& family, const std::string& ps) {
  FontRecipe s;
  s.Family = family;
  s.PostScriptName = ps;
  return s;
}

TEST(FontCatalogue, RegistrationRules) {
  TFontManager m;
  m.RegisterPhysicalFont(Face(Recipe("Test Font", "TestFont")), TRUETYPE_FONTTYPE);
  // 600 is already bold and goes to slot 1, while 599 below is not. The slot is 1 for bold plus 2
  // for italic, so the italic face of weight 599 lands in slot 2.
  m.RegisterPhysicalFont(Face(Recipe("Test Font", "TestFont-Bold"), 600), TRUETYPE_FONTTYPE);
  m.RegisterPhysicalFont(Face(Recipe("Test Font", "TestFont-Semi"), 599, true), TRUETYPE_FONTTYPE);
  m.RegisterPhysicalFont(Face(Recipe("Test Font", "TestFont-Again"), 700), TRUETYPE_FONTTYPE);  // style taken
  m.RegisterPhysicalFont(Face(Recipe("@Test Font", "TestFont-V")), TRUETYPE_FONTTYPE);         // vertical
  m.RegisterPhysicalFont(Face(Recipe("Other", "TestFont")), TRUETYPE_FONTTYPE);                 // name taken
  FontRecipe noName = Recipe("Nameless", "");
  m.RegisterPhysicalFont(Face(noName), TRUETYPE_FONTTYPE);
  TPhysicalFamily* f = m.FindFamily("testfont");  // spaces and case do not matter
  ASSERT_TRUE(f);
  EXPECT_EQ(f, m.FindFamily("Test Font"));
  EXPECT_EQ(f->Name, "Test Font");
  ASSERT_TRUE(f->Fonts[0] && f->Fonts[1] && f->Fonts[2]);
  EXPECT_EQ(f->Fonts[0]->PostScriptName, "TestFont");
  EXPECT_EQ(f->Fonts[1]->PostScriptName, "TestFont-Bold");
  EXPECT_EQ(f->Fonts[2]->PostScriptName, "TestFont-Semi");  // weight 599 is not bold
  EXPECT_FALSE(f->Fonts[3]);
  EXPECT_EQ(f->Fonts[0]->Descent, 2500);  // usWinDescent 250 of an em of 1000
  // Three of the seven faces remain. The rejected "Other" and "Nameless" must not leave an empty
  // family behind either, hence the single family.
  EXPECT_EQ(m.PhysicalFonts().size(), 3u);
  EXPECT_EQ(m.Families().size(), 1u);

  // Raster faces: a bold one is recorded as regular, an italic one not at all.
  TFontDescription raster;
  raster.FaceName = "Small Fonts";
  raster.FullName = "Small Fonts Bold";
  raster.Weight = 700;
  m.RegisterPhysicalFont(raster, RASTER_FONTTYPE);
  raster.FaceName = "Tiny";
  raster.FullName = "Tiny Italic";
  // The weight is still 700 from the face before, so this one is both bold and italic; the italic
  // flag decides and the face is dropped.
  raster.Italic = true;
  m.RegisterPhysicalFont(raster, RASTER_FONTTYPE);
  ASSERT_TRUE(m.FindFamily("SmallFonts"));
  ASSERT_TRUE(m.FindFamily("SmallFonts")->Fonts[0]);
  // The description of a raster face carries no font bytes here, so its PostScript name is its
  // full name without the spaces.
  EXPECT_EQ(m.FindFamily("SmallFonts")->Fonts[0]->PostScriptName, "SmallFontsBold");
  EXPECT_FALSE(m.FindFamily("Tiny"));
}

TEST(FontCatalogue, FaceWithEmptyMapFallsBack) {
  TFontManager m;
  FontRecipe empty = Recipe("Empty Map", "EmptyMap");
  // A face that maps no character is refused at registration. Selecting its name later therefore
  // behaves like selecting an unknown one and ends at the only family left.
  empty.Map = {};
  m.RegisterPhysicalFont(Face(empty), TRUETYPE_FONTTYPE);
  EXPECT_FALSE(m.FindFamily("Empty Map"));
  m.RegisterPhysicalFont(Face(Recipe("Fallback", "Fallback")), TRUETYPE_FONTTYPE);
  m.Reset();
  m.SelectLogicalFont("Empty Map", false, false);
  ASSERT_TRUE(m.Current());
  EXPECT_EQ(m.Current()->Physical->PostScriptName, "Fallback");
  EXPECT_NO_THROW(m.CharWidth(0x4E2D));  // no glyph here: measured in an installed face that has it
}

// A manager over one synthetic family, measuring at an em of 10000 units.
struct WidthFixture {
  explicit WidthFixture(FontRecipe recipe) {
    // Must be set before Face builds the bytes. At this em one advance unit is a ten-thousandth of
    // the em, and CharWidth answers in thousandths, so expected widths are the recipe's advances
    // divided by ten and rounded.
    recipe.UnitsPerEm = 10000;
    m.RegisterPhysicalFont(Face(recipe), TRUETYPE_FONTTYPE);
    m.Reset();
    m.SelectLogicalFont(recipe.Family, false, false);
  }
  TFontManager m;
};

TEST(LogicalFonts, WidthRoundingAndSubstitutes) {
  FontRecipe recipe = Recipe("Widths", "Widths");
  recipe.Glyphs = {"", "", "", "", ""};
  // Indexed by glyph, with glyph 0 the missing one. Halves round up: 5555 gives 556, 5554 gives
  // 555, and 4 gives 0, a real width that must not be mistaken for a character not yet measured.
  recipe.Advances = {1000, 5555, 5554, 4, 3000};
  recipe.Map = {{'a', 1}, {'b', 2}, {'c', 3}, {' ', 4}};
  WidthFixture f(recipe);
  EXPECT_EQ(f.m.CharWidth('a'), 556);
  EXPECT_EQ(f.m.CharWidth('b'), 555);
  EXPECT_EQ(f.m.CharWidth('c'), 0);
  EXPECT_GE(f.m.Current()->Widths.IndexOf('c'), 0);  // kept among the characters
  EXPECT_EQ(f.m.CharWidth('c'), 0);                   // and measured again
  EXPECT_EQ(f.m.TextWidth(u"ab"), 556 + 555);
}

// A character the face lacks is measured and recorded in the font of the
// installed face the layout service draws it with; the current font stays.
// One that no installed face has is recorded under its own code with the
// width of the face's missing glyph (glyph 0: 1000 units).
TEST(LogicalFonts, MissingCharactersGoToTheLayoutServicesFaceOrStayAsTheMissingGlyph) {
  FontRecipe recipe = Recipe("Lacking", "Lacking");
  recipe.Glyphs = {"", "", ""};
  recipe.Advances = {1000, 5000, 3000};
  recipe.Map = {{'a', 1}, {' ', 2}};
  WidthFixture f(recipe);
  TLogicalFont* own = f.m.Current();
  // Asks the layout service for the face it would use, so that the expected path follows the
  // machine. An empty path means no installed face has the character, and the block below does not
  // apply.
  const TFontFileRef song = TTextMetrics::Instance().FallbackFaceFile(0x4E2D);
  if (!song.Path.empty()) {
    const int width = f.m.CharWidth(0x4E2D);
    EXPECT_EQ(f.m.Current(), own);
    EXPECT_EQ(own->Widths.IndexOf(0x4E2D), -1);
    EXPECT_EQ(own->Widths.IndexOf(' '), -1);  // no space stands in for it
    // The width was recorded by the CharWidth call above, so the font found here must already hold
    // it under the same character.
    TLogicalFont* other = f.m.FontFor(own, 0x4E2D);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Physical->Path, song.Path);
    EXPECT_EQ(other->Style, own->Style);
    EXPECT_EQ(other->Widths.GetValue(0x4E2D), width);
    EXPECT_GT(width, 0);
  }
  EXPECT_EQ(f.m.FontFor(own, 'a'), own);
  if (TTextMetrics::Instance().FallbackFaceFile(0x20000).Path.empty()) {
    // With no face to draw the character, FontFor gives null, yet CharWidth still answers: glyph 0
    // is 1000 units wide, which makes 100, and the character is kept in the face's own font.
    EXPECT_EQ(f.m.FontFor(own, 0x20000), nullptr);
    EXPECT_EQ(f.m.CharWidth(0x20000), 100);
    EXPECT_GE(own->Widths.IndexOf(0x20000), 0);
  }
}

TEST(LogicalFonts, SymbolFontMapsItsCodesDown) {
  FontRecipe recipe = Recipe("Symbols", "Symbols");
  // The recipe's default characters have to go, so that the face holds symbol codes alone.
  recipe.Map.clear();
  recipe.Glyphs.assign(2, "");
  recipe.Advances = {500, 700};
  for (int c = 0xF020; c <= 0xF0FF; ++c) recipe.Map[c] = 1;
  recipe.Map[0xF041] = 1;
  WidthFixture f(recipe);
  EXPECT_EQ(f.m.CharWidth(0x41), 70);
  THashInt& map = f.m.Current()->Physical->CharacterMap();
  // The map itself is keyed by the lowered codes: 0xF041 less 0xF000 is 0x41. The original code is
  // no longer found, so callers look up the low one.
  EXPECT_EQ(map.GetValue(0x41), 1);
  EXPECT_EQ(map.GetValue(0xF041), 0);
  EXPECT_GE(f.m.Current()->Widths.IndexOf(0x41), 0);
}

// A bold request without a bold face gives a separate logical font that shares the regular face
// through Base. Embedding merges its characters into the regular font; without embedding the bold
// font stays a resource of its own and says so in its name.
TEST(LogicalFonts, BoldWithoutBoldFace) {
  for (bool embedded : {false, true}) {
    TFontManager m;
    m.RegisterPhysicalFont(Face(Recipe("Solo Face", "SoloFace")), TRUETYPE_FONTTYPE);
    m.Reset();
    m.SelectLogicalFont("Solo Face", true, false);
    TLogicalFont* bold = m.Current();
    EXPECT_EQ(bold->Style, 1);
    ASSERT_NE(bold->Base, bold);
    EXPECT_EQ(bold->Base->Style, 0);
    EXPECT_EQ(bold->Physical, bold->Base->Physical);
    m.CharWidth('A');
    int total = embedded ? m.PrepareEmbedded() : m.PrepareNotEmbedded();
    EXPECT_EQ(total, 1);
    TLogicalFont* res = m.FontResource(0);
    ASSERT_TRUE(res);
    AnsiString baseFont;
    THashInt widths;
    TStringList names;
    std::string program;
    m.BuildFontResource(res, baseFont, widths, names, program);
    if (embedded) {
      EXPECT_EQ(res, bold->Base);  // its characters joined the regular font
      EXPECT_EQ(baseFont, "AAAAAA+SoloFace");
      EXPECT_FALSE(program.empty());
    } else {
      EXPECT_EQ(res, bold);
      EXPECT_EQ(baseFont, "SoloFace,Bold");
      EXPECT_TRUE(program.empty());
    }
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], "A");
    EXPECT_EQ(widths.Count(), 1);
    // Widths are keyed by the code within the resource, which starts at 1, not by the character,
    // which would be 65 for "A".
    EXPECT_EQ(widths.Keys(0), 1);
    EXPECT_FALSE(m.FontResource(total));
  }
}

TEST(LogicalFonts, NumbersFollowSortedKeysNotFirstUse) {
  TFontManager m;
  m.RegisterPhysicalFont(Face(Recipe("Pair", "Pair")), TRUETYPE_FONTTYPE);
  m.RegisterPhysicalFont(Face(Recipe("Pair", "Pair-Bold"), 700), TRUETYPE_FONTTYPE);
  m.Reset();
  // Bold is selected and measured first on purpose: were numbers given by first use, it would
  // become F1. FontResource counts from 0 while Number counts from 1.
  m.SelectLogicalFont("Pair", true, false);
  m.CharWidth('A');
  TLogicalFont* bold = m.Current();
  m.SelectLogicalFont("Pair", false, false);
  m.CharWidth('B');
  TLogicalFont* regular = m.Current();
  EXPECT_EQ(m.PrepareEmbedded(), 2);
  EXPECT_EQ(regular->Number, 1);
  EXPECT_EQ(bold->Number, 2);
  EXPECT_EQ(m.FontResource(0), regular);
  EXPECT_EQ(regular->ResourceName, "F1");
  EXPECT_EQ(m.FontResource(1), bold);
  EXPECT_EQ(bold->ResourceName, "F2");
}

TEST(LogicalFonts, UnknownFamilyWithoutArialTakesTheFirstFamily) {
  TFontManager m;
  // Registered out of alphabetical order, so that "Beta" can only win by the order of names and
  // not by that of registration.
  m.RegisterPhysicalFont(Face(Recipe("Zeta", "Zeta")), TRUETYPE_FONTTYPE);
  m.RegisterPhysicalFont(Face(Recipe("Beta", "Beta")), TRUETYPE_FONTTYPE);
  m.Reset();
  m.SelectLogicalFont("No Such Face", false, false);
  EXPECT_EQ(m.Current()->Physical->PostScriptName, "Beta");
}

// ---------------------------------------------------------------------------
// The installed faces

TFontManager& Installed() { return PdfFontManager(); }

TEST(InstalledFonts, CatalogueListsTheInstalledFaces) {
  struct Row {
    const char* family;
    // Index into Fonts: 0 regular, 1 bold, 2 italic, 3 both.
    int style;
    const char* postScript;
    int code;
  } rows[] = {
      {"Liberation Sans", 0, "LiberationSans", 'A'},
      {"Liberation Sans", 1, "LiberationSans-Bold", 'A'},
      {"Liberation Sans", 2, "LiberationSans-Italic", 'A'},
      {"Liberation Sans", 3, "LiberationSans-BoldItalic", 'A'},
      {"Liberation Serif", 0, "LiberationSerif", 'A'},
      {"Liberation Mono", 0, "LiberationMono", 'A'},
      {"DejaVu Sans", 0, "DejaVuSans", 0x0416},
      {"DejaVu Sans", 1, "DejaVuSans-Bold", 'A'},
      {"AR PL UMing CN", 0, "UMingCN", 0x4E2D},
      {"WenQuanYi Zen Hei", 0, "WenQuanYiZenHei", 0x4E2D},
  };
  for (auto& r : rows) {
    TPhysicalFamily* f = Installed().FindFamily(r.family);
    ASSERT_TRUE(f) << r.family;
    TPhysicalFont* face = f->Fonts[size_t(r.style)];
    ASSERT_TRUE(face) << r.family << " style " << r.style;
    EXPECT_EQ(face->PostScriptName, r.postScript);
    EXPECT_EQ(face->Style, r.style);
    EXPECT_GT(face->CharacterMap().GetValue(r.code), 0) << r.postScript;
    EXPECT_GT(face->Descent, 1000) << r.postScript;
    EXPECT_TRUE(face->Handle()->HasTable(TableTag("glyf"))) << r.postScript;  // TrueType outlines preferred
  }
}

TEST(InstalledFonts, WindowsFaceNamesResolve) {
  const std::pair<const char*, const char*> cases[] = {
      {"宋体", "AR PL UMing CN"},        {"黑体", "WenQuanYi Zen Hei"},
      {"Arial", "Liberation Sans"},      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}, {"MS Sans Serif", "Liberation Sans"},
  };
  TFontManager& m = Installed();
  m.Reset();
  for (auto& [face, family] : cases) {
    // The table above is UTF-8, but the manager takes face names in code page 936; unconverted
    // Chinese names would not match.
    m.SelectLogicalFont(Utf8ToCp936(face), false, false);
    EXPECT_EQ(m.Current()->Physical->FaceName, family) << face;
  }
  // A name nobody knows draws with the face the text metrics measure it with.
  m.SelectLogicalFont("No Such Face 12", false, false);
  EXPECT_EQ(m.Current()->Physical->FaceName, Utf8ToCp936Lossy(SubstituteFontFamily("No Such Face 12")));
}

TEST(InstalledFonts, WidthsEqualFreeTypeAdvances) {
  struct Row {
    const char* face;
    bool bold;
    std::u16string text;
  } rows[] = {
      {"Arial", false, u"Vessa Reports 0123456789 ÄÖÜß,.;()"},
      {"Arial", true, u"Bold Widths WWW iii"},
      {"DejaVu Sans", false, u"Жжж Ωμ ÆØ fi"},
      {"宋体", false, u"中文报表合计 ABC abc"},
  };
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  TFontManager& m = Installed();
  m.Reset();
  for (auto& r : rows) {
    m.SelectLogicalFont(Utf8ToCp936(r.face), r.bold, false);
    // The path alone is not enough: a collection file holds several faces, and FaceIndex names the
    // one to open.
    TPhysicalFont* face = m.Current()->Physical;
    FT_Face ft;
    ASSERT_EQ(FT_New_Face(lib, face->Path.c_str(), face->FaceIndex, &ft), 0);
    // One pixel per font unit, so FreeType's advances come out in the units the manager measures
    // in.
    FT_Set_Pixel_Sizes(ft, 0, kFontUnitsPerEm);
    for (char16_t c : r.text) {
      ASSERT_EQ(FT_Load_Char(ft, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
      // linearHoriAdvance is 16.16 fixed point, and adding 0x8000 rounds it to the nearest unit.
      // For example 0x1A0D8000 is 6669.5, which becomes 6670, and the division by ten below makes
      // it 667.
      const long atEm = (ft->glyph->linearHoriAdvance + 0x8000) >> 16;
      EXPECT_EQ(m.CharWidth(uint16_t(c)), (atEm + 5) / 10) << r.face << " U+" << std::hex << int(c);
    }
    FT_Done_Face(ft);
  }
  FT_Done_FreeType(lib);
}

TEST(InstalledFonts, ThreeHundredCharactersMakeTwoResources) {
  TFontManager& m = Installed();
  m.Reset();
  m.SelectLogicalFont(Utf8ToCp936("宋体"), false, false);
  std::u16string text;
  // Characters the face lacks are skipped, since they would be recorded in another font and this
  // one would hold fewer than 300.
  for (char16_t c = 0x4E00; text.size() < 300; ++c)
    if (m.Current()->Physical->CharacterMap().GetValue(c)) text.push_back(c);
  m.TextWidth(text);
  TLogicalFont* song = m.Current();
  ASSERT_EQ(song->Widths.Count(), 300);
  // A resource holds at most 255 characters, so 300 split into 255 and 45.
  ASSERT_EQ(m.PrepareEmbedded(), 2);
  const struct {
    const char* name;
    int count;
    const char* baseFont;
  } parts[] = {{"F1", 255, "AAAAAA+UMingCN"}, {"F1-2", 45, "AAAAAB+UMingCN"}};
  for (int i = 0; i < 2; ++i) {
    TLogicalFont* f = m.FontResource(i);
    // Both parts come from the same logical font. FontResource sets its ResourceName and Count for
    // the part asked for, and BuildFontResource takes no index, so each part must be read and
    // built before the next is requested.
    ASSERT_EQ(f, song);
    EXPECT_EQ(f->ResourceName, parts[i].name);
    EXPECT_EQ(f->Count, parts[i].count);
    AnsiString baseFont;
    THashInt widths;
    TStringList names;
    std::string program;
    m.BuildFontResource(f, baseFont, widths, names, program);
    EXPECT_EQ(baseFont, parts[i].baseFont);
    EXPECT_EQ(widths.Count(), parts[i].count);
    EXPECT_EQ(widths.Keys(0), 1);
    // Code 1 starts again in each part. In the second it stands for entry 255 of the sorted
    // characters, the first one that did not fit in the first part.
    EXPECT_EQ(widths.GetValue(1), song->Widths.ValueAt(255 * i));
    ASSERT_EQ(names.Count(), parts[i].count);
    EXPECT_EQ(names[0], GlyphNameOf(uint16_t(song->Widths.Keys(255 * i))));
    ASSERT_FALSE(program.empty());
    // The embedded program must be a complete font by itself: it is parsed again to show that it
    // maps just this part's characters and bears the tagged name.
    auto sub = TFontFile::FromBytes(program);
    ASSERT_TRUE(sub);
    TTrueTypeReader r;
    r.SelectFace(sub.get());
    auto map = r.ReadCharacterMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Count(), parts[i].count);
    EXPECT_EQ(r.GetPostScriptName(), parts[i].baseFont);
  }
  EXPECT_FALSE(m.FontResource(2));
  EXPECT_EQ(m.TableData(), "");
}

TEST(InstalledFonts, NotEmbeddedNamesComeFromThePostTable) {
  TFontManager& m = Installed();
  m.Reset();
  m.SelectLogicalFont("Arial", false, false);
  // The names below follow the order of the character codes: 0x41, 0x62, 0x20AC.
  m.TextWidth(u"Ab€");
  ASSERT_EQ(m.PrepareNotEmbedded(), 1);
  TLogicalFont* f = m.FontResource(0);
  ASSERT_TRUE(f);
  AnsiString baseFont;
  THashInt widths;
  TStringList names;
  std::string program;
  m.BuildFontResource(f, baseFont, widths, names, program);
  EXPECT_EQ(baseFont, "LiberationSans");
  EXPECT_TRUE(program.empty());
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[1], "b");
  EXPECT_EQ(names[2], "Euro");
}

}  // namespace
}  // namespace vr
