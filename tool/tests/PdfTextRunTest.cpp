// The main job's PDF as a reader meets it: text objects in the four faces a
// report usually names (Arial, Times New Roman, Courier New, 宋体) over data
// in Latin, accented Latin, Chinese and characters of four GB18030 bytes,
// read from a real SQLite table by the real vessa-run program. Every
// character of the data must come back from pdftotext in every face, the
// faces that draw what the named face lacks must be embedded subsets, and
// a character that no installed face has must still come back (drawn as
// the face's missing glyph) with one warning for the run. Underlined and
// struck-out text, plain and rich, is checked on a rendered page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrRichView.h"
#include "output/TFontManager.h"
#include "output/TPhysicalFont.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/tests/ShellRun.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;

namespace {

namespace fs = std::filesystem;

// The data: one row a script. U+1F600 (four GB18030 bytes) is in DejaVu
// Sans; U+20000 (four bytes too) is in no face the install script brings.
struct TRow {
  const char* Name;
  char32_t Probe;  // a character of the row the Latin faces lack (0: none)
};
const TRow kRows[] = {
    {"Plain Latin text", 0},
    {"Ångström café", 0},
    {"上海客户", U'上'},
    {"Smile 😀 here", U'\U0001F600'},
    {"𠀀 rare", U'\U00020000'},
};
// The four faces, each tagging its text so pdftotext's lines tell them apart.
struct TFace {
  const char* Name;  // UTF-8
  const char* Tag;
};
const TFace kFaces[] = {
    {"Arial", "Arial|"}, {"Times New Roman", "Times|"}, {"Courier New", "Courier|"}, {"宋体", "Song|"}};

using TOutput = vr::testing::TShellRun;

TOutput Capture(const std::string& command) { return vr::testing::Shell(command); }

std::string Quoted(const std::string& s) { return vr::testing::ShellQuoted(s); }

TvrMemoView* AddText(TvrPage& page, int left, int top, int width, int height, const std::string& utf8,
                     const char* face, int size, TFontStyles style, const char* name) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(left, top, width, height);
  m->Memo.Add(Utf8ToCp936(utf8));
  m->Font.Name = Utf8ToCp936(face);
  m->Font.Size = size;
  m->Font.Style = style;
  m->Name = name;
  return page.AddObject(std::move(m));
}

// A grey image read from pdftoppm's PGM output.
struct TGrey {
  int Width = 0, Height = 0;
  std::string Pixels;
  bool Dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
    return uint8_t(Pixels[size_t(y) * size_t(Width) + size_t(x)]) < 128;
  }
};

TGrey ReadPgm(const std::string& path) {
  TGrey g;
  std::string bytes = ReadFileBytes(path);
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.Width >> g.Height >> maxval;
  in.get();
  if (magic != "P5" || maxval != 255) return {};
  g.Pixels = bytes.substr(size_t(in.tellg()));
  if (g.Pixels.size() < size_t(g.Width) * size_t(g.Height)) return {};
  return g;
}

// A word's box as pdftotext -bbox gives it, in points.
struct TBox {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

std::map<std::string, TBox> WordBoxes(const std::string& bboxHtml) {
  std::map<std::string, TBox> out;
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(bboxHtml.begin(), bboxHtml.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.emplace(m[5].str(), TBox{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return out;
}

// The longest horizontal run of dark pixels in the rows of a box (at 72
// dots per inch a pixel is a point), the box widened by a few rows below.
int LongestDarkRun(const TGrey& g, const TBox& first, const TBox& last) {
  int best = 0;
  for (int y = int(first.YMin); y <= int(first.YMax) + 3; ++y) {
    int run = 0;
    for (int x = int(first.XMin) - 2; x <= int(last.XMax) + 2; ++x) {
      run = g.Dark(x, y) ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

class PdfTextRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = vr::testing::StartRunFolder("pdf-text");
    ASSERT_FALSE(dir_.empty());
    MakeDatabase(dir_ + "/names.db");
    MakeTemplate(dir_ + "/names.lrf");
    const std::string out = dir_ + "/out";
    run_ = Capture(std::string(VESSA_RUN) + " --format pdf " + Quoted(dir_ + "/names.lrf") + " " +
                   Quoted("Driver=SQLite3;Database=" + dir_ + "/names.db") + " " + Quoted(out) + " " +
                   Quoted("Names=SELECT id, name FROM names ORDER BY id"));
    pdf_ = out + "/names.pdf";
    // The first page, kept beside the build for a person to look at.
    const fs::path look = fs::path(VESSA_BINARY_DIR) / "tool" / "pdf-text-run";
    fs::create_directories(look);
    fs::copy_file(pdf_, look / "names.pdf", fs::copy_options::overwrite_existing);
    Capture("pdftoppm -png -r 80 -f 1 -l 1 " + Quoted(pdf_) + " " + Quoted((look / "names").string()));
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  static void MakeDatabase(const std::string& path) {
    std::string sql = "CREATE TABLE names (id INTEGER PRIMARY KEY, name VARCHAR(40));";
    int id = 1;
    for (const TRow& r : kRows) sql += "INSERT INTO names VALUES (" + std::to_string(id++) + ", '" + r.Name + "');";
    EXPECT_EQ(vr::testing::ExecuteSql(path, sql), "");
  }

  static void MakeTemplate(const std::string& path) {
    TvrReport r;
    TvrPage& p = r.Pages.Add();
    vr::testing::TemplateBand(p, btPageHeader, Bounds(0, 20, 718, 110), "Header");
    AddText(p, 0, 24, 330, 24, "Underlined banner", "Arial", 12, fsUnderline, "Underlined");
    AddText(p, 360, 24, 330, 24, "Struck phrase", "Arial", 12, fsStrikeOut, "Struck");
    AddText(p, 0, 56, 330, 24, "Plain caption", "Arial", 12, 0, "Plain");
    // Formatted text whose only paragraph is underlined, in the Song face.
    TFont song;
    song.Name = Utf8ToCp936("宋体");
    song.Size = 12;
    TRichDocument doc = TRichDocument::FromText(Utf8ToCp936("Richly underlined 富文本"), song);
    TRichCharFormat underlined = doc.FormatAt(0);
    underlined.Style = fsUnderline;
    underlined.ColorIndex = doc.ColorIndexOf(clMaroon);
    doc.Paragraphs[0].Runs[0].Format = underlined;
    auto rich = std::make_unique<TvrRichView>();
    rich->SetBounds(360, 56, 340, 40);
    rich->Rich = doc;
    rich->Name = "Rich";
    p.AddObject(std::move(rich));
    // One row of data a band; each face on a line of its own.
    vr::testing::TemplateBand(p, btMasterData, Bounds(0, 140, 718, 4 * 22), "Rows", "Names");
    int top = 140, n = 0;
    for (const TFace& f : kFaces) {
      AddText(p, 0, top + 22 * n, 700, 22, std::string(f.Tag) + "[Names.\"name\"]", f.Name, 10, 0,
              ("Row" + std::to_string(n + 1)).c_str());
      ++n;
    }
    r.SaveToFile(path);
  }

  static std::string dir_, pdf_;
  static TOutput run_;
};
std::string PdfTextRun::dir_, PdfTextRun::pdf_;
TOutput PdfTextRun::run_;

TEST_F(PdfTextRun, EveryCharacterOfTheDataComesBackInEveryFace) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const TOutput text = Capture("pdftotext -enc UTF-8 " + Quoted(pdf_) + " -");
  ASSERT_EQ(text.Status, 0) << text.Out;
  for (const TFace& f : kFaces)
    for (const TRow& r : kRows)
      EXPECT_NE(text.Out.find(std::string(f.Tag) + r.Name), std::string::npos)
          << f.Name << " lost characters of \"" << r.Name << "\":\n" << text.Out;
  const TOutput check = Capture("qpdf --check " + Quoted(pdf_));
  EXPECT_EQ(check.Status, 0) << check.Out;
  EXPECT_NE(check.Out.find("No syntax or stream encoding errors found"), std::string::npos) << check.Out;
}

// The face that draws a character the named face lacks is the layout
// service's choice, and it is in the file as an embedded subset.
TEST_F(PdfTextRun, TheFacesThatDrawWhatANamedFaceLacksAreEmbeddedSubsets) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const TOutput fonts = Capture("pdffonts " + Quoted(pdf_));
  ASSERT_EQ(fonts.Status, 0) << fonts.Out;
  TFontManager& manager = PdfFontManager();
  manager.Reset();
  for (const TFace& f : kFaces) {
    manager.SelectLogicalFont(Utf8ToCp936(f.Name), false, false);
    TLogicalFont* named = manager.Current();
    ASSERT_TRUE(named) << f.Name;
    for (const TRow& r : kRows) {
      if (!r.Probe || named->Physical->CharacterMap().GetValue(int(r.Probe)) != 0) continue;
      const TFontFileRef layout = TTextMetrics::Instance().FallbackFaceFile(r.Probe);
      TLogicalFont* drawn = manager.FontFor(named, int(r.Probe));
      if (layout.Path.empty()) {
        EXPECT_EQ(drawn, nullptr) << f.Name << " " << r.Name;
        continue;
      }
      ASSERT_TRUE(drawn) << f.Name << " " << r.Name;
      EXPECT_EQ(drawn->Physical->Path, layout.Path) << f.Name << " " << r.Name;
      EXPECT_EQ(drawn->Physical->FaceIndex, layout.FaceIndex) << f.Name << " " << r.Name;
      // "name type encoding emb sub uni": the subset tag, TrueType, embedded, subset, ToUnicode.
      const std::regex line("AAAAAA\\+" + std::string(drawn->Physical->PostScriptName) +
                            R"( +TrueType +Custom +yes +yes +yes)");
      EXPECT_TRUE(std::regex_search(fonts.Out, line))
          << drawn->Physical->PostScriptName << " (for " << r.Name << " in " << f.Name << ") is not embedded:\n"
          << fonts.Out;
    }
  }
  // The Song face, which every Latin face falls back to for Chinese, is the
  // substitution table's.
  EXPECT_EQ(TTextMetrics::Instance().FallbackFaceFile(U'上').Path, FindFontFile(Utf8ToCp936("宋体"), false, false).Path);
}

// U+20000 is in no installed face (the test says so when one has it): it is
// drawn as the missing glyph, read back, and told in one warning for the run.
TEST_F(PdfTextRun, ACharacterNoFaceHasIsToldInOneWarning) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  if (!Capture("fc-list ':charset=20000' family").Out.empty())
    GTEST_SKIP() << "an installed face holds U+20000: no character goes without a glyph";
  const std::string warning = "vessa-run: warning: ";
  size_t warnings = 0;
  for (size_t at = run_.Out.find(warning); at != std::string::npos; at = run_.Out.find(warning, at + 1))
    if (run_.Out.find("U+20000", at) != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u) << run_.Out;
  // Four text objects show the row, one character each.
  EXPECT_NE(run_.Out.find(" 4 "), std::string::npos) << run_.Out;
}

// Underline and strike-out are strokes as long as the text: the longest dark
// run of pixels in a word's rows spans the text, where plain text has none.
TEST_F(PdfTextRun, UnderlinedAndStruckOutTextIsDrawnWithItsStrokes) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const std::string base = dir_ + "/page";
  ASSERT_EQ(Capture("pdftoppm -gray -r 72 -f 1 -l 1 " + Quoted(pdf_) + " " + Quoted(base)).Status, 0);
  std::string pgm;
  for (const char* suffix : {"-1.pgm", "-01.pgm", "-001.pgm"})
    if (fs::exists(base + suffix)) pgm = base + suffix;
  ASSERT_FALSE(pgm.empty());
  const TGrey page = ReadPgm(pgm);
  ASSERT_GT(page.Width, 0);
  const TOutput bbox = Capture("pdftotext -bbox -f 1 -l 1 " + Quoted(pdf_) + " -");
  const std::map<std::string, TBox> words = WordBoxes(bbox.Out);
  const struct {
    const char* First;
    const char* Last;
    bool Stroked;
  } cases[] = {
      {"Underlined", "banner", true},
      {"Struck", "phrase", true},
      {"Plain", "caption", false},
      {"Richly", "underlined", true},
  };
  for (const auto& c : cases) {
    auto first = words.find(c.First), last = words.find(c.Last);
    ASSERT_TRUE(first != words.end() && last != words.end()) << c.First << " not found:\n" << bbox.Out;
    const int span = int(last->second.XMax - first->second.XMin);
    const int run = LongestDarkRun(page, first->second, last->second);
    if (c.Stroked)
      EXPECT_GE(run, span * 9 / 10) << c.First << ": a stroke of " << run << " points under text " << span << " wide";
    else
      EXPECT_LT(run, 20) << c.First << ": plain text has no stroke";
  }
}

}  // namespace
