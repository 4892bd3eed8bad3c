// The text export: positions on the grid, empty rows, page breaks, frames in
// both character sets against golden files, pages of many rows, option
// strings, registration and failures while writing.
#include <gtest/gtest.h>

#include "engine/Registries.h"
#include "output/TvrCSVExport.h"
#include "output/TvrTextExportRegistrar.h"
#include "output/tests/TextExportSupport.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

using testing::GoldenPages;
using testing::ReadFileBytes;
using testing::RunExport;
using testing::TLineSpec;

std::string Crlf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

TEST(TextExport, PositionsOnTheGrid) {
  struct TCase {
    const char* Name;
    TLineSpec Line;
    std::string Expected;
  } cases[] = {
      {"X 65 starts in column 10", {65, 0, "abc", {65, 0, 100, 14}}, Crlf({"          abc"})},
      {"Y 21 is row 2 (1.5 rounds up)", {0, 21, "r", {0, 21, 10, 35}}, Crlf({"", "", "r"})},
      {"Y 35 is row 2 (2.5 rounds to even)", {0, 35, "r", {0, 35, 10, 49}}, Crlf({"", "", "r"})},
      {"right-aligned ends at the rectangle's right edge",
       {3, 0, "abcde", {0, 0, 130, 14}, 0, true},
       Crlf({"               abcde"})},
      {"above the page top goes to the first row", {0, -40, "up", {0, -40, 10, -26}}, Crlf({"up"})},
  };
  for (const TCase& c : cases) {
    TvrTextExport f;
    f.KillEmptyLines = false;
    f.PageBreaks = false;
    EXPECT_EQ(RunExport(f, {{c.Line}}), c.Expected) << c.Name;
  }
}

TEST(TextExport, RowOrderOverlapsAndScale) {
  TvrTextExport f;
  f.PageBreaks = false;
  // Equal X: the later line goes first; overlapping texts are appended.
  EXPECT_EQ(RunExport(f, {{{13, 0, "one", {}}, {13, 0, "two", {}}, {0, 0, "abcd", {}}}}), Crlf({"abcdtwoone"}));
  f.ScaleX = 2.0;
  f.ScaleY = 0.5;
  EXPECT_EQ(RunExport(f, {{{13, 14, "x", {}}, {0, 28, "y", {}}}}), Crlf({"    x", "y"}));
}

TEST(TextExport, EmptyRowsAndPageBreaks) {
  const std::vector<testing::TPageSpec> pages = {{{0, 0, "a", {}}, {0, 42, "b", {}}}, {{0, 0, "c", {}}}};
  TvrTextExport f;
  f.KillEmptyLines = false;
  EXPECT_EQ(RunExport(f, pages), Crlf({"a", "", "", "b", "\f", "c", "\f"}));
  f.KillEmptyLines = true;
  EXPECT_EQ(RunExport(f, pages), Crlf({"a", "b", "\f", "c", "\f"}));
  f.PageBreaks = false;
  EXPECT_EQ(RunExport(f, pages), Crlf({"a", "b", "c"}));
  // A row holding an empty text is no empty row; a page with no text at all
  // still ends with its break.
  f.PageBreaks = true;
  EXPECT_EQ(RunExport(f, {{{0, 0, "", {}}}, {}}), Crlf({"", "\f", "\f"}));
}

TEST(TextExport, GoldenFilesWithFrames) {
  struct TCase {
    bool Pseudographic;
    const char* File;
  } cases[] = {{false, "page-frames-ascii.txt"}, {true, "page-frames-box.txt"}};
  for (const TCase& c : cases) {
    TvrTextExport f;
    f.ExportFrames = true;
    f.UsePseudographic = c.Pseudographic;
    EXPECT_EQ(RunExport(f, GoldenPages()), ReadFileBytes(std::string(VESSA_TEST_DATA) + "/" + c.File)) << c.File;
  }
  // Without ExportFrames the same page has no frame characters at all.
  TvrTextExport plain;
  const std::string s = RunExport(plain, GoldenPages());
  EXPECT_EQ(s.find_first_of("+|-"), std::string::npos);
  EXPECT_NE(s.find(" Name    Qty\r\n"), std::string::npos);
}

TEST(TextExport, FramesNeverReadTextBytes) {
  // Tabs, form feeds and other low bytes inside a text stay what they are,
  // with or without frames; and a border reaching left of the first column
  // is cut there.
  TvrTextExport f;
  f.ExportFrames = true;
  f.PageBreaks = false;
  EXPECT_EQ(RunExport(f, {{{20, 14, "a\tb\x0c\x0e", {0, 14, 78, 28}, 15}}}),
            Crlf({"-----------+ ", "   a\tb\x0c\x0e   | ", "-----------+ "}));
}

TEST(TextExport, TopSideAfterSidesOnTheFirstRow) {
  // The first row's first box has sides only, the second a top as well:
  // the top border gets a line of its own above the row's text.
  TvrTextExport f;
  f.ExportFrames = true;
  f.PageBreaks = false;
  EXPECT_EQ(RunExport(f, {{{13, 0, "a", {13, 0, 39, 14}, 5}, {52, 0, "b", {52, 0, 78, 14}, 8}}}),
            Crlf({"       ----- ", " |a  |  b"}));
}

TEST(TextExport, PagesOfManyRowsGrowTheTable) {
  TvrTextExport f;
  f.KillEmptyLines = false;
  f.PageBreaks = false;
  testing::TPageSpec page;
  for (int row = 0; row <= 450; row += 150) page.push_back({0, row * 14, AnsiString("r") + IntToStr(row), {}});
  const std::string s = RunExport(f, {page, page});  // the second page starts from a fresh table
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = s.find("\r\n", p)) != std::string::npos; p = q + 2) lines.push_back(s.substr(p, q - p));
  ASSERT_EQ(lines.size(), 2u * 451);
  for (int page2 = 0; page2 < 2; ++page2)
    for (int row = 0; row <= 450; ++row)
      EXPECT_EQ(lines[static_cast<size_t>(page2 * 451 + row)], row % 150 ? "" : "r" + std::to_string(row));
}

TEST(TextExport, RowPastEveryPageIsAnErrorAndTheFilterRecovers) {
  TvrTextExport f;
  TMemoryStream out;
  f.Stream = &out;
  TvrMemoView v;
  f.BeginExport();
  f.BeginPage();
  EXPECT_THROW(f.ExportTextLine({}, 0, 2000000000, "far", 0, &v), EListError);
  EXPECT_FALSE(f.ExportSucess);
  EXPECT_EQ(RunExport(f, {{{0, 0, "next", {}}}}), Crlf({"next", "\f"}));
  EXPECT_TRUE(f.ExportSucess);
  // No view: nothing is stored.
  f.BeginPage();
  f.ExportTextLine({}, 0, 0, "ghost", 0, nullptr);
  EXPECT_EQ(f.LastRow(), -1);
}

// A file that refuses to take more than a few bytes.
class TFullStream : public TMemoryStream {
 public:
  size_t Room = 8;
  size_t Write(const void* buffer, size_t count) override {
    size_t n = std::min(count, Room);
    Room -= n;
    return TMemoryStream::Write(buffer, n);
  }
};

TEST(TextExport, WriteFailureIsReportedNotSwallowed) {
  for (bool csv : {false, true}) {
    std::unique_ptr<TvrTextExport> f = csv ? std::make_unique<TvrCSVExport>() : std::make_unique<TvrTextExport>();
    TFullStream out;
    TvrMemoView v;
    f->Stream = &out;
    f->BeginExport();
    f->BeginPage();
    f->ExportTextLine({}, 0, 0, "a line longer than the room left", 0, &v);
    EXPECT_THROW(f->EndPage(), EWriteError) << csv;
    EXPECT_FALSE(f->ExportSucess) << csv;
    f->Stream = nullptr;
    f->BeginPage();
    f->ExportTextLine({}, 0, 0, "x", 0, &v);
    EXPECT_THROW(f->EndPage(), EWriteError) << "no output file, csv " << csv;
  }
}

TEST(TextExport, OptionStringWithoutDialog) {
  TvrTextExport f;
  f.ShowDialog = false;
  f.OptionString = "txt_scalex=2,5;Txt_ScaleY=abc;Txt_KillEmptyLines=False;Txt_ExportFrames=1;"
                   "Txt_UsePseudographic=maybe;Txt_PageBreaks=0";
  EXPECT_EQ(f.ShowOptionsDialog(), 1);
  EXPECT_DOUBLE_EQ(f.ScaleX, 2.5);
  EXPECT_DOUBLE_EQ(f.ScaleY, 1.0);  // not a number: kept
  EXPECT_FALSE(f.KillEmptyLines);
  EXPECT_TRUE(f.ExportFrames);
  EXPECT_FALSE(f.UsePseudographic);  // not a Boolean: kept
  EXPECT_FALSE(f.PageBreaks);
  EXPECT_FALSE(f.ConvertToOEM);      // missing: kept
  // Where there is no screen the dialog is not shown either.
  TvrTextExport g;
  g.OptionString = "Txt_PageBreaks=False";
  EXPECT_EQ(g.ShowOptionsDialog(), 1);
  EXPECT_FALSE(g.PageBreaks);
}

TEST(TextExport, RegistersUnderItsDescription) {
  auto& table = Registries().ExportFilters;
  const size_t before = table.size();
  {
    TvrTextExportRegistrar registrar;
    ASSERT_EQ(table.size(), before + 2);
    EXPECT_EQ(table[before].Filter, &registrar.TextExport());
    EXPECT_EQ(table[before].FilterDesc, Utf8ToCp936("ASCII Text 文件 (*.txt)"));
    EXPECT_EQ(table[before].FilterExt, "*.txt");
    EXPECT_EQ(table[before + 1].Filter, &registrar.CSVExport());
    EXPECT_EQ(table[before + 1].FilterDesc, Utf8ToCp936("CSV 文件 (*.csv)"));
    EXPECT_EQ(table[before + 1].FilterExt, "*.csv");
    EXPECT_EQ(registrar.CSVExport().Delimiter, ";");
    TvrTextExport second;  // a second filter of a registered class is not listed
    EXPECT_EQ(table.size(), before + 2);
  }
  EXPECT_EQ(table.size(), before);
}

}  // namespace
}  // namespace vr
