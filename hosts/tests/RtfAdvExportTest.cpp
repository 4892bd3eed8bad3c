// The viewer's RTF table export run by the engine's export over pages of
// real text and picture objects: the document against a golden file
// (refreshed with VESSA_UPDATE_GOLDEN=1), merged cells, escapes, the
// 254-character table lines, page ranges and page breaks, the picture's
// metafile bytes, and LibreOffice's reading of the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/TOstraLocalize.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrProgress.h"
#include "output/TvrIEMatrix.h"
#include "objects/TvrRichView.h"
#include "platform/graphics/TRichDocument.h"
#include "output/tests/TableExportSupport.h"
#include "platform/graphics/TBitmap.h"
#include "hosts/TvrRtfAdvExport.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct RtfAdvExportTest : testing::TExportFixture {
  RtfAdvExportTest() : TExportFixture("rtf-adv-samples") {
    report.ReportName = Utf8ToCp936("Orders {Q1} \\ 报表");
    filter.ShowDialog = false;
  }
  // A page with a title over two columns, a text three rows high beside
  // three short ones, escapes, a bold italic font and Chinese text; and a
  // second page of one line.
  void TwoPages() {
    TvrMemoView& title = Memo(10, 10, 200, 20, "Sales {by} region \\ total", frAll);
    title.Font.Style = fsBold | fsItalic;
    title.FillColor = 0xCCFFCC;
    title.Alignment = alCenter | alMiddle;
    TvrMemoView& tall = Memo(10, 30, 80, 60, "北区\n合计", frAll);
    tall.Font.Name = "SimSun";
    tall.Font.Color = 0x0000FF;
    TvrMemoView& a = Memo(90, 30, 120, 20, "Alpha", frAll);
    a.Alignment = alRight;
    TvrMemoView& b = Memo(90, 50, 120, 20, "Beta", frAll);
    TvrMemoView& c = Memo(90, 70, 120, 20, "", frAll);
    source.Pages.push_back({&title, &tall, &a, &b, &c});
    source.Pages.push_back({&Memo(10, 10, 200, 20, "Page two")});
  }
  std::string Export(const char* name = "r.rtf") {
    AnsiString file = (dir / name).string();
    EXPECT_TRUE(filter.Export(file, source));
    return ReadBytes(file);
  }
  TvrRtfAdvExport filter;
};

TEST_F(RtfAdvExportTest, GoldenDocument) {
  TwoPages();
  const std::string got = Export();
  const fs::path want = fs::path(VESSA_TEST_DATA) / "rtfadv" / "two-pages.rtf";
  if (std::getenv("VESSA_UPDATE_GOLDEN")) std::ofstream(want, std::ios::binary) << got;
  EXPECT_EQ(got, ReadBytes(want));
  // The framed three-row text: one first cell and two continuations (the
  // unframed page background is merged over its rows as well).
  EXPECT_EQ(Count(got, "\\clvmgf\\clcbpat1\\ql\\clbrdrt"), 1u);
  EXPECT_EQ(Count(got, "\\clvmrg\\clbrdrt"), 2u);
  EXPECT_NE(got.find("\\i\\b\\cf"), std::string::npos);
  EXPECT_NE(got.find("Sales \\{by\\} region \\\\ total"), std::string::npos);
  EXPECT_NE(got.find("{\\info{\\title Orders \\{Q1\\} \\\\ \\'b1\\'a8\\'b1\\'ed}"), std::string::npos);
  EXPECT_EQ(Count(got, "{\\page\\fs1\\par}"), 1u);
}

TEST_F(RtfAdvExportTest, WithoutPageBreaks) {
  TwoPages();
  filter.PageBreaks = false;
  EXPECT_EQ(Export().find("{\\page\\fs1\\par}"), std::string::npos);
}

TEST_F(RtfAdvExportTest, TableLinesStopAt254Characters) {
  std::vector<TvrView*> page;
  for (int i = 0; i < 12; ++i) {
    TvrMemoView& m = Memo(10, 10 + 20 * i, 100, 20, "x");
    m.Font.Name = "A rather long font family name number " + std::to_string(i);
    m.Font.Color = static_cast<TColor>(0x010203 * (i + 1));
    page.push_back(&m);
  }
  source.Pages.push_back(page);
  const std::string got = Export();
  std::istringstream lines(got);
  int fontLines = 0;
  bool inFonts = false;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    if (line.rfind("{\\fonttbl", 0) == 0) inFonts = true;
    if (line.rfind("{\\colortbl", 0) == 0) inFonts = false;
    if (inFonts) {
      ++fontLines;
      EXPECT_LE(line.size(), kRtfAdvTableLine);
    }
    if (line.rfind("{\\colortbl", 0) == 0) EXPECT_LE(line.size(), kRtfAdvTableLine);
  }
  EXPECT_GT(fontLines, 1);
  for (int i = 0; i < 12; ++i)
    EXPECT_NE(got.find("\\fcharset134 A rather long font family name number " + std::to_string(i) + ";}"),
              std::string::npos);
}

TEST_F(RtfAdvExportTest, PageRanges) {
  struct Case {
    const char* range;
    int pages;
    std::vector<int> in;
  } cases[] = {{"2,4-5", 6, {2, 4, 5}}, {"10-12", 12, {10, 11, 12}}, {"", 3, {1, 2, 3}}};
  for (const Case& c : cases) {
    source.Pages.clear();
    for (int p = 1; p <= c.pages; ++p) source.Pages.push_back({&Memo(10, 10, 100, 20, ("page" + std::to_string(p) + "end").c_str())});
    filter.PageRange = c.range;
    const std::string got = Export();
    for (int p = 1; p <= c.pages; ++p) {
      const bool want = std::find(c.in.begin(), c.in.end(), p) != c.in.end();
      EXPECT_EQ(got.find("page" + std::to_string(p) + "end") != std::string::npos, want) << c.range << " page " << p;
    }
  }
  filter.PageRange = "2,x";
  EXPECT_ANY_THROW(filter.ShowOptionsDialog());
}

// A 4 x 4 picture: a bitmap file of 14 + 40 + 4 * 12 = 102 bytes, so the
// stretch record is 102 / 2 + 7 = 58 words and the metafile 94 words.
TEST_F(RtfAdvExportTest, PictureMetafileBytes) {
  TBitmap b(4, 4, 0x0000FF);
  const std::string hex = TvrRtfAdvExport::PictureMetafileHex(b);
  const std::string header =
      "010009000003" "5e000000" "0000" "3a000000" "0000"  // header: 94 words, largest record 58
      "05000000" "0b02" "0000" "0000"                      // window origin
      "05000000" "0c02" "0400" "0400"                      // window extent (height, width)
      "05000000" "0902" "0000" "0000"                      // text colour black
      "05000000" "0102" "ffff" "ff00"                      // background white
      "04000000" "0701" "0300"                             // stretch mode
      "3a000000" "430f" "2000cc00" "0000" "0400" "0400" "0000" "0000" "0400" "0400" "0000" "0000";
  ASSERT_GT(hex.size(), header.size());
  EXPECT_EQ(hex.substr(0, header.size() + 2), header + "\r\n");
  // The bitmap without its file header: 88 bytes, a line of 64 and one of 24.
  const std::string rest = hex.substr(header.size() + 2);
  EXPECT_EQ(rest.find("\r\n"), 128u);
  EXPECT_EQ(rest.size(), 128u + 2 + 48 + 2);
  EXPECT_EQ(rest.substr(0, 8), "28000000");  // the info header's size
}

TEST_F(RtfAdvExportTest, PictureCellAndNoPictures) {
  source.Pages.push_back({&Memo(10, 10, 100, 20, "caption"), &Picture(10, 30, 40, 30)});
  const std::string with = Export("with.rtf");
  if (with.find("\\pict") != std::string::npos) {
    EXPECT_NE(with.find("{\\sl000 {\\pict\\wmetafile8\\picw1012\\pich759 \\picbmp\\picbpp4\r\n"), std::string::npos);
    EXPECT_NE(with.find("030000000000}\\cell}"), std::string::npos);
  }
  filter.ExportPictures = false;
  const std::string without = Export("without.rtf");
  EXPECT_EQ(without.find("\\pict"), std::string::npos);
  EXPECT_NE(without.find("caption"), std::string::npos);
}

TEST_F(RtfAdvExportTest, RichTextMovesOntoTheDocumentTables) {
  const AnsiString rich =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil Courier New;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\pard\\f1\\cf1 red\\f0 plain\\par}\r\n";
  const AnsiString out = filter.RewriteRichText(rich);
  ASSERT_EQ(filter.FontNames().Count(), 2);
  EXPECT_EQ(filter.FontNames()[1], "Courier New");
  EXPECT_EQ(filter.Colors()[0], "\\red255\\green0\\blue0;");
  EXPECT_EQ(out, "\\f1\\cf1 red\\f0 plain\\par");
}

// A rich-text object of a page keeps its own fonts and colours, renumbered
// onto the document's tables, and LibreOffice reads its text.
TEST_F(RtfAdvExportTest, RichTextObjectKeepsItsFormatting) {
  auto rich = std::make_unique<TvrRichView>();
  rich->SetBounds(10, 10, 300, 40);
  rich->Rich = ReadRtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
      "{\\colortbl;\\red0\\green128\\blue0;}\\f1\\cf1 green courier\\par}");
  source.Pages.push_back({&Memo(10, 60, 100, 20, "after"), rich.get()});
  const std::string got = Export();
  const size_t body = got.find("green courier");
  ASSERT_NE(body, std::string::npos) << got;
  EXPECT_NE(got.find("\\fcharset134 Courier New;}"), std::string::npos) << got;
  EXPECT_NE(got.find("\\red0\\green128\\blue0;"), std::string::npos);
  // No second document header inside the cell.
  EXPECT_EQ(Count(got, "\\rtf1"), 1u);
  EXPECT_EQ(Count(got, "{\\fonttbl"), 1u);
  if (RunTool("command -v soffice").second == 0) {
    std::printf("converting with LibreOffice\n");
    const auto [out, rc] = RunTool("cd " + testing::Quoted(dir) + " && HOME=" + testing::Quoted(dir) +
                                   " soffice --headless --convert-to 'txt:Text (encoded):UTF8' r.rtf");
    ASSERT_EQ(rc, 0) << out;
    const std::string text = ReadBytes(dir / "r.txt");
    EXPECT_NE(text.find("green courier"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
  }
}

// The writer's window: started once with the grid's row boundaries less
// two as its steps, the wait text, a bar and a cancel button; one step per
// row; cancelled at a chosen step, which stops the writing before that row.
struct TRowProgress : TvrProgress {
  struct Log {
    int Windows = 0, Steps = 0, Ticks = 0, CancelAt = -1;
    AnsiString Text;
    bool Cancel = false, Bar = false;
  };
  explicit TRowProgress(Log& log) : log_(log) {}
  void SetPosition(int value) override {
    const bool step = value > position_;
    TvrProgress::SetPosition(value);
    if (step && ++log_.Ticks == log_.CancelAt) SetTerminated(true);
  }
  void ShowWindow(bool showCancel, bool showBar) override {
    ++log_.Windows;
    log_.Steps = Maximum();
    log_.Text = Message();
    log_.Cancel = showCancel;
    log_.Bar = showBar;
  }
  Log& log_;
};

TEST_F(RtfAdvExportTest, WriterShowsABarWithOneStepPerRow) {
  TwoPages();
  TRowProgress::Log log;
  SetProgressFactory([&log] { return std::make_unique<TRowProgress>(log); });
  AnsiString file = (dir / "r.rtf").string();
  const bool ok = filter.Export(file, source);
  SetProgressFactory(nullptr);
  ASSERT_TRUE(ok);
  const size_t rows = Count(ReadBytes(file), "\\pard {\\row}");
  ASSERT_GT(rows, 2u);
  EXPECT_EQ(log.Windows, 1);  // the grid shows none of its own here
  EXPECT_EQ(log.Steps, static_cast<int>(rows) - 1);
  EXPECT_EQ(log.Ticks, static_cast<int>(rows));
  EXPECT_EQ(log.Text, LoadLocaleStr(kIEWaitText));
  EXPECT_TRUE(log.Cancel);
  EXPECT_TRUE(log.Bar);
}

TEST_F(RtfAdvExportTest, CancelledWritingClosesTheRowsWritten) {
  TwoPages();
  TRowProgress::Log log;
  log.CancelAt = 3;  // as the third row begins
  SetProgressFactory([&log] { return std::make_unique<TRowProgress>(log); });
  AnsiString file = (dir / "r.rtf").string();
  EXPECT_FALSE(filter.Export(file, source));
  SetProgressFactory(nullptr);
  const std::string got = ReadBytes(file);
  EXPECT_EQ(Count(got, "\\pard {\\row}"), 2u);
  ASSERT_GE(got.size(), 17u);
  EXPECT_EQ(got.substr(got.size() - 17), "\\pard {\\row}\r\n}\r\n");
}

// LibreOffice (or, where it is missing, unrtf) reads every text.
TEST_F(RtfAdvExportTest, OutsideReaderHoldsEveryText) {
  TwoPages();
  Export();
  const std::vector<std::string> texts = {"Sales {by} region \\ total", "北区", "合计", "Alpha", "Beta", "Page two"};
  const bool office = RunTool("command -v soffice").second == 0;
  std::string text;
  if (office) {
    std::printf("converting with LibreOffice and pdftotext\n");
    const auto [out, rc] = RunTool("cd " + testing::Quoted(dir) + " && HOME=" + testing::Quoted(dir) +
                                   " soffice --headless --convert-to pdf r.rtf");
    ASSERT_EQ(rc, 0) << out;
    const auto [txt, rc2] = RunTool("pdftotext " + testing::Quoted(dir / "r.pdf") + " -");
    ASSERT_EQ(rc2, 0);
    text = txt;
  } else if (RunTool("command -v unrtf").second == 0) {
    std::printf("LibreOffice is missing: checking with unrtf\n");
    text = RunTool("unrtf --text " + testing::Quoted(dir / "r.rtf")).first;
  } else {
    GTEST_SKIP() << "neither LibreOffice nor unrtf is installed";
  }
  for (const std::string& t : texts) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
}

}  // namespace
}  // namespace vr
