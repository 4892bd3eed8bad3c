// Text output: the operators written for collected words (positioning, font
// changes, pieces of 255 characters, simulated italic and bold, characters
// drawn with another face) and the font resources with their ToUnicode maps. The page
// content is read before the file is written, so it is still uncompressed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <regex>

#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfDictionary.h"
#include "output/TFontManager.h"
#include "output/pdf/TPdfGlyphTracer.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TPdfStream.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

const AnsiString kSong = Utf8ToCp936("宋体");  // has no italic or bold face
const AnsiString kHei = Utf8ToCp936("黑体");

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs both finishing steps and returns the content of page 1.
class PdfTextTest : public ::testing::Test {
 protected:
  std::string PageText(bool embed = true) {
    ctx.WriteFontResources(embed);
    ctx.WritePageText(first, embed);
    return first->Data;
  }
  TPdfDictionary* FontResources() {
    auto* res = static_cast<TPdfDictionary*>(ctx.Pages->GetEntry("Resources"));
    return static_cast<TPdfDictionary*>(res->GetEntry("Font"));
  }
  TMemoryStream out;
  TPdfContext ctx{out, 200, 100};
  TPdfPage* first = ctx.NewPage();
};

TEST_F(PdfTextTest, OneFontOneLineIsOneTfAndATdPerWord) {
  ctx.SelectFont("Arial", 10, false, false);
  first->AddWord(u"Hello", 1000, 2000);
  first->AddWord(u"world", 4000, 2000);
  std::string text = PageText();
  EXPECT_EQ(text.rfind("1 0 0 -1 0 100 cm BT 1 0 0 -1 0 0 Tm 10.00 ", 0), 0u) << text;
  EXPECT_EQ(Count(text, " Tf"), 1) << text;
  EXPECT_EQ(Count(text, " Td"), 2) << text;
  EXPECT_NE(text.find("/F1 10 Tf<"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 3), " ET");
  // Both words are on one baseline: the second Td moves only right.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Tj 30\.00 0\.00 Td<)"))) << text;
}

TEST_F(PdfTextTest, AWordStateEndsTheTextBlockAndRestartsTheTextState) {
  ctx.SelectFont("Arial", 10, false, false);
  first->AddWord(u"a", 0, 0);
  first->AddWordState(" q 2 0 0 2 0 0 cm");
  first->AddWord(u"a", 0, 0);
  std::string text = PageText();
  // After the state the same font and place are written again.
  EXPECT_EQ(Count(text, "/F1 10 Tf"), 2) << text;
  EXPECT_EQ(Count(text, " Td"), 2) << text;
  EXPECT_NE(text.find(">Tj ET q 2 0 0 2 0 0 cm BT 1 0 0 -1 0 0 Tm "), std::string::npos) << text;
}

TEST_F(PdfTextTest, APageWithoutTextGetsNoTextBlock) {
  TPdfPage* second = ctx.NewPage();
  ctx.SelectFont("Arial", 10, false, false);
  second->AddWord(u"x", 0, 0);
  EXPECT_EQ(PageText(), "1 0 0 -1 0 100 cm");
}

TEST_F(PdfTextTest, ThreeHundredCharactersMakeTwoResourcesWithTheirUnicodeMaps) {
  ctx.SelectFont(kSong, 12, false, false);
  std::u16string text;
  for (char16_t c = 0x4E00; c < 0x4E00 + 300; ++c) text += c;
  first->AddWord(text, 0, 0);
  std::string page = PageText();
  TPdfDictionary* fonts = FontResources();
  ASSERT_EQ(fonts->Entries.size(), 2u);
  EXPECT_EQ(fonts->Entries[0].first, "F1");
  EXPECT_EQ(fonts->Entries[1].first, "F1-2");
  auto* second = static_cast<TPdfDictionary*>(fonts->Entries[1].second);
  EXPECT_EQ(second->GetEntry("LastChar")->Value, "45");
  EXPECT_EQ(second->GetEntry("BaseFont")->Value.substr(0, 8), "/AAAAAB+");
  auto* toUnicode = static_cast<TPdfStream*>(second->GetEntry("ToUnicode"));
  EXPECT_NE(toUnicode->Data.find("45 beginbfrange\n<01> <01> <4EFF>\n<02> <02> <4F00>\n"), std::string::npos)
      << toUnicode->Data;
  EXPECT_NE(toUnicode->Data.find("/CMapName /F1-2+0 def\n"), std::string::npos);
  auto* differences = static_cast<TPdfArray*>(
      static_cast<TPdfDictionary*>(second->GetEntry("Encoding"))->GetEntry("Differences"));
  EXPECT_EQ(differences->Items[0]->Value, "1");
  EXPECT_EQ(differences->Count(), 46);
  // The 255 lowest codes are bytes 1..255 of F1, the 256th byte 1 of F1-2,
  // which starts after a move by the width of the characters before it.
  EXPECT_NE(page.find("/F1 12 Tf<0102"), std::string::npos);
  EXPECT_NE(page.find("FEFF>Tj"), std::string::npos);
  EXPECT_TRUE(std::regex_search(page, std::regex(R"(FF>Tj/F1-2 12 Tf [0-9.]+ 0\.00 Td<0102)"))) << page;
}

TEST_F(PdfTextTest, ItalicIsSimulatedOnlyWithoutARealItalicFace) {
  ctx.SelectFont("Times New Roman", 10, false, true);
  first->AddWord(u"real", 0, 0);
  ctx.SelectFont(kHei, 10, false, true);
  first->AddWord(u"\u6C34", 0, 3000);
  std::string text = PageText();
  EXPECT_EQ(Count(text, " 0.2 -1 "), 1) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"( 1 0 0\.2 -1 0\.00 [0-9.]+ Tm<01>Tj 1 0 0 -1 0\.00 [0-9.]+ Tm)")))
      << text;
}

TEST_F(PdfTextTest, BoldIsSimulatedByFourRuns) {
  ctx.SelectFont(kHei, 20, true, false);
  first->AddWord(u"\u6C34", 0, 0);
  std::string text = PageText();
  EXPECT_NE(text.find("<01>Tj 0.200 0 Td<01>Tj 0 0.200 Td<01>Tj -0.200 0 Td<01>Tj 1 0 0 -1 0.00 "),
            std::string::npos)
      << text;
}

TEST_F(PdfTextTest, WithoutEmbeddingStylesAreNamedNotSimulated) {
  ctx.SelectFont(kHei, 20, false, false);
  first->AddWord(u"\u6C34", 0, 0);
  ctx.SelectFont(kHei, 20, true, false);
  first->AddWord(u"\u6C34", 0, 3000);
  std::string text = PageText(false);
  EXPECT_EQ(Count(text, "<01>Tj"), 2) << text;
  EXPECT_NE(text.find("/F2 20 Tf"), std::string::npos) << text;
  TPdfDictionary* fonts = FontResources();
  ASSERT_EQ(fonts->Entries.size(), 2u);
  auto* bold = static_cast<TPdfDictionary*>(fonts->Entries[1].second);
  EXPECT_EQ(bold->GetEntry("BaseFont")->Value.substr(bold->GetEntry("BaseFont")->Value.size() - 5), ",Bold");
  auto* descriptor = static_cast<TPdfDictionary*>(bold->GetEntry("FontDescriptor"));
  EXPECT_EQ(descriptor->GetEntry("FontFile2"), nullptr);
}

TEST_F(PdfTextTest, ARunAfterASimulatedRunIsMovedToItsOwnStart) {
  // A simulated italic word that crosses from piece 1 to piece 2 of its font:
  // after the restoring matrix the next run needs its own move, or it would
  // be drawn over the run before it.
  ctx.SelectFont(kHei, 10, false, true);
  std::u16string text;
  for (char16_t c = 0x4E00; c < 0x4E00 + 256; ++c) text += c;
  first->AddWord(text, 0, 0);
  std::string page = PageText();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(FF>Tj 1 0 0 -1 0\.00 ([0-9.]+) Tm ([0-9.]+) 0\.00 Td/F1-2 10 Tf)")))
      << page;
  EXPECT_GT(std::stod(m[2]), 0);
}

// A character the word's face lacks (a Hangul syllable, which Liberation
// Sans does not hold) is drawn in a run of its own with the face the layout
// service draws it with, moved by the width of the characters before it;
// the word's own font takes up again after it (where the run before left
// the text point).
TEST_F(PdfTextTest, ACharacterTheFontLacksIsDrawnWithTheFaceThatHasIt) {
  const TFontFileRef fallback = TTextMetrics::Instance().FallbackFaceFile(0xAC00);
  if (fallback.Path.empty()) GTEST_SKIP() << "no installed face holds U+AC00";
  ctx.SelectFont("Arial", 10, false, false);
  const int aWidth = PdfFontManager().TextWidth(u"a");
  first->AddWord(u"a\uAC00b", 0, 0);
  std::string page = PageText();
  ASSERT_EQ(FontResources()->Entries.size(), 2u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      page, m, std::regex(R"(/F1 10 Tf<01>Tj/F2 10 Tf ([0-9.]+) 0\.00 Td<01>Tj/F1 10 Tf<02>Tj)")))
      << page;
  EXPECT_EQ(m[1].str(), Format("%.2f", aWidth / 100.0));
  TLogicalFont* second = nullptr;
  for (auto& [key, f] : PdfFontManager().LogicalFonts())
    if (f->Number == 2) second = f.get();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Physical->Path, fallback.Path);
  EXPECT_EQ(second->Physical->FaceIndex, fallback.FaceIndex);
  EXPECT_GE(second->Widths.IndexOf(0xAC00), 0);
  auto* font = static_cast<TPdfDictionary*>(FontResources()->GetEntry("F2"));
  ASSERT_TRUE(font);
  auto* toUnicode = static_cast<TPdfStream*>(font->GetEntry("ToUnicode"));
  EXPECT_NE(toUnicode->Data.find("<01> <01> <AC00>"), std::string::npos) << toUnicode->Data;
  EXPECT_EQ(ctx.MissingGlyphs, 0);
}

// Style simulation follows the face each run is drawn with: in bold Arial
// (a real bold face) the Latin run is written once, the Chinese run, drawn
// with the Song face that has no bold, four times.
TEST_F(PdfTextTest, BoldIsSimulatedOnlyForTheRunOfAFaceWithoutBold) {
  if (TTextMetrics::Instance().FallbackFaceFile(0x4E2D).Path.empty()) GTEST_SKIP() << "no face holds U+4E2D";
  ctx.SelectFont("Arial", 10, true, false);
  ASSERT_TRUE(PdfFontManager().Current()->Physical->Style & 1) << "no bold face for Arial";
  first->AddWord(u"Ab\u4E2D", 0, 0);
  std::string page = PageText();
  EXPECT_EQ(Count(page, "<0102>Tj"), 1) << page;
  EXPECT_EQ(Count(page, "<01>Tj"), 4) << page;
}

// A word of ASCII characters, given as its bytes (as the export gives most
// words) or in UTF-16, is written the same: its codes are the lowest of its
// font, in the first piece, so a word after the second piece selects the
// first again; and simulated bold, as other words are.
TEST_F(PdfTextTest, AsciiWordsAreWrittenInTheFirstPieceOfTheirFont) {
  struct TCase {
    int Before;  // Chinese characters of the font shown before the word
    bool Bold;
    const char* Word;
    const char* Written;
  };
  const TCase cases[] = {
      {0, false, "Hello", R"(Td/F1 12 Tf<0102030304>Tj ET$)"},
      {253, false, "ab", R"(FF>Tj [0-9.-]+ -30\.00 Td<0102>Tj ET$)"},
      {300, false, "ab", R"(2F>Tj [0-9.-]+ -30\.00 Td/F1 12 Tf<0102>Tj ET$)"},
      {0, true, "ab", R"(Td/F1 12 Tf<0102>Tj 0\.120 0 Td<0102>Tj 0 0\.120 Td<0102>Tj -0\.120 0 Td<0102>Tj )"
                      R"(1 0 0 -1 0\.00 [0-9.]+ Tm ET$)"},
  };
  for (const TCase& c : cases) {
    std::string written[2];
    for (const bool asBytes : {true, false}) {
      TMemoryStream out;
      TPdfContext doc(out, 200, 100);
      TPdfPage* page = doc.NewPage();
      doc.SelectFont(kSong, 12, c.Bold, false);
      std::u16string before;
      for (char16_t k = 0x4E00; k < 0x4E00 + c.Before; ++k) before += k;
      if (!before.empty()) page->AddWord(before, 0, 0);
      const std::string word = c.Word;
      if (asBytes)
        page->AddAsciiWord(word, 0, 3000);
      else
        page->AddWord(std::u16string(word.begin(), word.end()), 0, 3000);
      doc.WriteFontResources(true);
      doc.WritePageText(page, true);
      written[asBytes] = page->Data;
    }
    const std::string& text = written[1];
    EXPECT_TRUE(std::regex_search(text, std::regex(c.Written)))
        << c.Word << " after " << c.Before << ": " << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    EXPECT_EQ(written[0], written[1]) << c.Word << " after " << c.Before;
  }
}

// A character no installed face has keeps its own code in the word's font,
// drawn as that face's missing glyph with the missing glyph's width, read
// back through the ToUnicode map, and counted for the warning.
TEST_F(PdfTextTest, ACharacterNoFaceHasKeepsItsCodeAndIsCounted) {
  if (!TTextMetrics::Instance().FallbackFaceFile(0x20000).Path.empty())
    GTEST_SKIP() << "an installed face holds U+20000";
  ctx.SelectFont("Arial", 10, false, false);
  const int missingWidth = PdfFontManager().TextWidth(u"\U00020000");
  first->AddWord(u"x\U00020000\U00020000", 0, 0);
  std::string page = PageText();
  ASSERT_EQ(FontResources()->Entries.size(), 1u);
  EXPECT_NE(page.find("/F1 10 Tf<010202>Tj"), std::string::npos) << page;
  auto* font = static_cast<TPdfDictionary*>(FontResources()->Entries[0].second);
  auto* widths = static_cast<TPdfArray*>(font->GetEntry("Widths"));
  ASSERT_EQ(widths->Count(), 2);  // "x", then U+20000
  EXPECT_EQ(widths->Items[1]->Value, IntToStr(missingWidth));
  EXPECT_GT(missingWidth, 0);
  auto* toUnicode = static_cast<TPdfStream*>(font->GetEntry("ToUnicode"));
  EXPECT_NE(toUnicode->Data.find("<02> <02> <D840DC00>"), std::string::npos) << toUnicode->Data;
  EXPECT_EQ(ctx.MissingGlyphs, 2);
  EXPECT_EQ(ctx.MissingCodes, std::vector<int>{0x20000});
}

// A document of many pages as the tests below write it: `ahead` writes each
// page's text as soon as the next page is begun (as the export does while
// it waits for its next page; here it waits for the packer's room, so that
// what is written ahead does not hang on the packer's speed), else all of
// it at the end.
struct TPdfTestDocument {
  std::string Bytes;  // without its dates and identifier
  int Missing = 0;
  std::vector<int> Codes;
  int KeptAhead = 0;
};

TPdfTestDocument WriteDocument(int threads, bool ahead, const std::function<void(TPdfContext&, int)>& page,
                               int pages = 70) {
  TPdfContext::SetPackThreads(threads);
  TMemoryStream out;
  TPdfTestDocument d;
  {
    TPdfContext ctx(out, 200, 100);
    if (ahead) ctx.WriteAhead(true);
    for (int p = 0; p < pages; ++p) {
      ctx.NewPage();
      if (ahead)
        while (ctx.WriteNextAhead(true)) {
        }
      page(ctx, p);
    }
    ctx.Finish(true);
    d.Missing = ctx.MissingGlyphs;
    d.Codes = ctx.MissingCodes;
    d.KeptAhead = ctx.PagesKeptAhead;
  }
  TPdfContext::SetPackThreads(0);
  d.Bytes = std::regex_replace(out.Bytes(), std::regex(R"(/CreationDate \([^)]*\)|/ModDate \([^)]*\)|/ID \[[^\]]*\])"), "");
  return d;
}

// Latin text in every style (bold and italic Song are simulated: they merge
// into its plain font), characters other faces draw (Chinese, Hangul), one
// no face has, and saved and restored states; a new letter on each of the
// first 26 pages moves the codes of letters after it.
void ChangingPage(TPdfContext& ctx, int p) {
  TPdfPage* page = ctx.CurrentPage;
  ctx.SelectFont(p % 2 ? kSong : AnsiString("Arial"), 10 + p % 3, p % 3 == 1, p % 4 == 2);
  page->AddWord(u"Page " + std::u16string(1, char16_t(u'A' + p % 26)), 0, 0);
  if (p % 5 == 0) page->AddWord(u"中文 가", 0, 20);
  if (p % 7 == 3) page->AddWord(u"x𠀀y", 0, 40);
  page->AddWordState(" q 1 0 0 1 0 0 cm");
  page->SetFillColor(p % 3 ? 0x0000FF : 0);
  page->AddWord(u"after the state", 0, 60);
  page->AddWordState(" Q");
}

// On several cores the pages' text is written side by side, and written
// ahead while the document goes on: the file, and what it found missing,
// are those of one thread writing at the end, over more pages than are
// written ahead at a time.
TEST(PdfPagesSideBySide, GiveTheFileOfOneThread) {
  const TPdfTestDocument one = WriteDocument(1, false, ChangingPage);
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "written ahead" : "written at the end");
    const TPdfTestDocument four = WriteDocument(4, ahead, ChangingPage);
    EXPECT_TRUE(one.Bytes == four.Bytes);
    EXPECT_EQ(one.Missing, four.Missing);
    EXPECT_EQ(one.Codes, four.Codes);
  }
  if (TTextMetrics::Instance().FallbackFaceFile(0x20000).Path.empty()) {
    EXPECT_EQ(one.Missing, 10);  // pages 3, 10, ..., 66
    EXPECT_EQ(one.Codes, std::vector<int>{0x20000});
  }
}

// Pages written ahead keep that content where their fonts have not changed
// since; a font that gains a character takes back every page before it
// that used the font, one that comes first in the order of names
// renumbers the others, and a style merged into its base takes back its
// base's pages.
TEST(PdfPagesSideBySide, PagesWrittenAheadStayWhereTheirFontsDid) {
  struct TCase {
    const char* Name;
    std::function<void(TPdfContext&, int)> Page;
    int Kept;  // of 70 pages
  };
  // Enough words that the content is packed.
  auto rows = [](TPdfContext& ctx, const std::u16string& text) {
    for (int i = 0; i < 10; ++i) ctx.CurrentPage->AddWord(text, 0, 2000 * i);
  };
  const std::vector<TCase> cases = {
      {"the same characters on every page",
       [&](TPdfContext& ctx, int p) {
         ctx.SelectFont("Arial", 10, false, false);
         rows(ctx, u"Row " + std::u16string(1, char16_t(u'0' + p % 10)));
         if (p == 0) ctx.CurrentPage->AddWord(u"0123456789", 0, 20);
       },
       69},
      {"a character before the others on the last page",
       [&](TPdfContext& ctx, int p) {
         ctx.SelectFont("Arial", 10, false, false);
         rows(ctx, p == 69 ? u"!" : u"Row");
       },
       0},
      {"a font named before the other on the last page",
       [&](TPdfContext& ctx, int p) {
         ctx.SelectFont(p == 69 ? "Arial" : "Times New Roman", 10, false, false);  // Liberation Sans, Serif
         rows(ctx, u"Row");
       },
       0},
      {"a simulated style of the font on the last page",
       [&](TPdfContext& ctx, int p) {
         ctx.SelectFont(kSong, 10, p == 69, false);
         rows(ctx, u"Row");
       },
       0},
      {"pages too short to be packed (written as they are)",
       [](TPdfContext& ctx, int) {
         ctx.SelectFont("Arial", 10, false, false);
         ctx.CurrentPage->AddWord(u"R", 0, 0);
       },
       0},
      {"pages without text",
       [](TPdfContext& ctx, int p) {
         for (int i = 0; i < 20; ++i) ctx.CurrentPage->Line(i, p, 10, 10);
       },
       69},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPdfTestDocument end = WriteDocument(1, false, c.Page);
    const TPdfTestDocument ahead = WriteDocument(4, true, c.Page);
    EXPECT_TRUE(end.Bytes == ahead.Bytes);
    // The last page is written at the end, as are those whose fonts changed.
    EXPECT_EQ(ahead.KeptAhead, c.Kept);
    EXPECT_EQ(end.KeptAhead, 0);
  }
}

TEST(TPdfGlyphTracer, InkBecomesBandedRectanglesWithYUpward) {
  // Rows 0 and 1 are equal and join into one band; row 3 has no ink.
  const TGlyphInk ink{{
      {true, true, false, true},
      {true, true, false, true},
      {true, false, false, false},
      {false, false, false, false},
  }};
  EXPECT_EQ(TPdfGlyphTracer::Rectangles(ink, 4), " 0 500 500 500 re 750 500 250 500 re 0 250 250 250 re");
  EXPECT_EQ(TPdfGlyphTracer::Rectangles(TGlyphInk{{{false}}}, 1), "");
  // Ink above and left of the em square keeps its place there.
  const TGlyphInk outside{{{true, false}, {false, false}}, -1, -1};
  EXPECT_EQ(TPdfGlyphTracer::Rectangles(outside, 4), " -250 1000 250 250 re");
  EXPECT_EQ(TPdfGlyphTracer::GlyphBox(outside, 4, 600), (std::array<int, 4>{-250, 0, 600, 1250}));
}

// A glyph that reaches below the descent is traced whole: the work bitmap
// grows to it rather than cutting the rows off at the face's pixel height.
TEST(TPdfGlyphTracer, GlyphTallerThanTheEmSquareKeepsAllItsInk) {
  const TFontFileRef file = FindFontFile("Liberation Sans", false, false);
  ASSERT_FALSE(file.Path.empty());
  TPdfGlyphTracer tracer(file.Path, file.FaceIndex);
  ASSERT_EQ(tracer.PixelHeight(), 96);
  const TGlyphInk bar = tracer.Draw(u'|');  // from above the cap height to below the descent
  int lowest = -1;
  for (size_t y = 0; y < bar.Rows.size(); ++y)
    for (bool on : bar.Rows[y])
      if (on) lowest = int(y) + bar.Top;
  EXPECT_GT(int(bar.Rows.size()), 100);  // taller than a 100-row buffer
  EXPECT_GT(lowest, tracer.PixelHeight());
  const std::string rects = TPdfGlyphTracer::Rectangles(bar, tracer.PixelHeight());
  EXPECT_NE(rects.find(" -"), std::string::npos) << rects;  // ink below the baseline of the em square
  const std::array<int, 4> box = TPdfGlyphTracer::GlyphBox(bar, tracer.PixelHeight(), 260);
  EXPECT_LT(box[1], 0);
}

}  // namespace
}  // namespace vr
