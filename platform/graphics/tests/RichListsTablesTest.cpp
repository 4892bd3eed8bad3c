// Formatted text: bullets, numbering and tables as RTF gives them (the
// edit control's numbering words, the marker texts other producers write,
// rows of cells), their lines in the layout, and their RTF written back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TRichDocument.h"
#include "platform/graphics/TRichLayout.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

std::string Utf8(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

// Bullets and numbers as the rich edit control writes them: the marker for
// readers that do not number ("\pntext"), then the numbering ("\pn").
const char kEditControlLists[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fnil\\fcharset0 Arial;}}\r\n"
    "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360\\f0\\fs20 "
    "\\'b1\\'a8\\'b1\\'ed one\\par\r\n"
    "{\\pntext\\f1\\'b7\\tab}two\\par\r\n"
    "\\pard{\\pntext\\f2 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf2\\pnindent360\\pnstart1\\pndec{\\pntxta.}}"
    "\\fi-360\\li720\\f2 first\\par\r\n"
    "{\\pntext\\f2 2.\\tab}second\\par\r\n"
    "{\\pntext\\f2 3.\\tab}third\\par\r\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pnstart4\\pnlcrm{\\pntxtb (}{\\pntxta )}}\\li720 roman\\par\r\n"
    "\\pard plain\\par\r\n"
    "}";

// Two rows of three cells, the first framed, the second not, between two
// paragraphs; "\cell" ends each cell.
const char kTable[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\r\n"
    "\\pard before\\par\r\n"
    "\\trowd\\trgaph75\\trleft0"
    "\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15\\cellx1500"
    "\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrs\\brdrw15\\cellx3000"
    "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx4500\r\n"
    "\\pard\\intbl A1\\cell \\pard\\intbl B1 with a longer text that wraps in its cell\\cell "
    "\\pard\\intbl C1\\par C1 again\\cell\\row\r\n"
    "\\trowd\\trgaph75\\cellx1500\\cellx3000\\cellx4500\r\n"
    "\\pard\\intbl A2\\cell\\cell \\pard\\intbl C2\\cell\\row\r\n"
    "\\pard after\\par\r\n"
    "}";

TEST(RichListsTables, ReadsTheEditControlsBulletsAndNumbers) {
  const TRichDocument doc = ReadRtf(kEditControlLists);
  ASSERT_EQ(doc.Paragraphs.size(), 7u) << Utf8(doc.Text("|"));
  // The markers are no characters of the text.
  EXPECT_EQ(Utf8(doc.Text("|")), "报表 one|two|first|second|third|roman|plain");
  const TRichNumbering& bullet = doc.Paragraphs[0].Numbering;
  EXPECT_EQ(bullet.Style, rnBullet);
  // The symbol font's bullet byte is the bullet character, drawn in the
  // paragraph's own font.
  EXPECT_EQ(Utf8(bullet.Text), "\u2022");
  EXPECT_EQ(bullet.FontIndex, -1);
  EXPECT_EQ(doc.Paragraphs[1].Numbering, bullet);
  const TRichNumbering& number = doc.Paragraphs[2].Numbering;
  EXPECT_EQ(number.Style, rnDecimal);
  EXPECT_EQ(number.After, ".");
  EXPECT_EQ(number.Indent, 360);
  EXPECT_EQ(doc.FontOf(TRichCharFormat{number.FontIndex}).Name, "Arial");
  EXPECT_EQ(doc.Paragraphs[5].Numbering.Style, rnLowerRoman);
  EXPECT_EQ(doc.Paragraphs[6].Numbering.Style, rnNone);
  const std::vector<AnsiString> markers = doc.Markers();
  const std::vector<std::string> expected = {"\u2022", "\u2022", "1.", "2.", "3.", "(iv)", ""};
  ASSERT_EQ(markers.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(Utf8(markers[k]), expected[k]) << k;
}

TEST(RichListsTables, NumbersInEveryStyle) {
  const struct {
    TRichNumberStyle Style;
    int Number;
    const char* Text;
  } cases[] = {
      {rnDecimal, 1, "1"},        {rnDecimal, 0, "0"},           {rnDecimal, 120, "120"},
      {rnLowerLetter, 1, "a"},    {rnLowerLetter, 26, "z"},      {rnLowerLetter, 27, "aa"},
      {rnUpperLetter, 53, "BA"},  {rnLowerLetter, 0, "0"},       {rnLowerRoman, 4, "iv"},
      {rnUpperRoman, 1994, "MCMXCIV"}, {rnUpperRoman, 3999, "MMMCMXCIX"}, {rnLowerRoman, 4000, "4000"},
      {rnBullet, 3, ""},          {rnText, 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RichNumberText(c.Style, c.Number), c.Text) << int(c.Style) << " " << c.Number;
}

TEST(RichListsTables, ListsCountTogetherAndNeighboursContinue) {
  TRichDocument doc;
  doc.Paragraphs.assign(7, TRichParagraph{});
  TRichNumbering dec;
  dec.Style = rnDecimal;
  dec.After = ".";
  // Neighbours continue; a paragraph between starts the count again.
  doc.Paragraphs[0].Numbering = dec;
  doc.Paragraphs[1].Numbering = dec;
  doc.Paragraphs[3].Numbering = dec;
  // A list counts wherever its paragraphs stand, each level on its own,
  // and a paragraph restarts the levels below it.
  TRichNumbering list = dec;
  list.List = 5;
  TRichNumbering sub = list;
  sub.Level = 1;
  sub.Style = rnLowerLetter;
  sub.After = ")";
  doc.Paragraphs[2].Numbering = list;
  doc.Paragraphs[4].Numbering = sub;
  doc.Paragraphs[5].Numbering = list;
  doc.Paragraphs[6].Numbering = sub;
  const std::vector<AnsiString> m = doc.Markers();
  EXPECT_EQ(m, (std::vector<AnsiString>{"1.", "2.", "1.", "1.", "a)", "2.", "a)"}));
}

TEST(RichListsTables, ReadsTheMarkersOtherProducersWrite) {
  // A list of the word processors' kind: the list words name a table this
  // reader does not number from; the marker each paragraph carries is shown.
  const char rtf[] =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f3\\fcharset2 Symbol;}{\\f4 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
      "\\pard\\ls1\\fi-360\\li720{\\listtext\\pard\\plain\\f3 \\u-3913 ?\\tab}alpha\\par"
      "\\pard\\ls2\\fi-360\\li720{\\listtext\\pard\\plain\\f4 7)\\tab}beta\\par"
      "\\pard\\ls2 gamma\\par"
      "}";
  const TRichDocument doc = ReadRtf(rtf);
  ASSERT_EQ(doc.Paragraphs.size(), 3u);
  EXPECT_EQ(Utf8(doc.Text("|")), "alpha|beta|gamma");
  EXPECT_EQ(doc.Paragraphs[0].Numbering.Style, rnText);
  EXPECT_EQ(Utf8(doc.Paragraphs[0].Numbering.Text), "\u2022");
  EXPECT_EQ(doc.Paragraphs[1].Numbering.Style, rnText);
  EXPECT_EQ(doc.Paragraphs[1].Numbering.Text, "7)");
  EXPECT_EQ(doc.FontOf(TRichCharFormat{doc.Paragraphs[1].Numbering.FontIndex}).Name, "Arial");
  // A list paragraph without a marker of its own still shows it is one.
  EXPECT_EQ(doc.Paragraphs[2].Numbering.Style, rnBullet);
}

TEST(RichListsTables, ReadsRowsOfCells) {
  const TRichDocument doc = ReadRtf(kTable);
  EXPECT_EQ(Utf8(doc.Text("|")),
            "before|A1|B1 with a longer text that wraps in its cell|C1|C1 again|A2||C2|after");
  ASSERT_EQ(doc.Rows.size(), 2u);
  const TRichRow& r0 = doc.Rows[0];
  EXPECT_EQ(r0.Gap, 75);
  ASSERT_EQ(r0.Cells.size(), 3u);
  EXPECT_EQ(r0.Cells[0].Right, 1500);
  EXPECT_EQ(r0.Cells[0].Borders, rbTop | rbLeft | rbBottom | rbRight);
  EXPECT_EQ(r0.Cells[1].Borders, rbTop | rbBottom);
  EXPECT_EQ(r0.Cells[1].BorderWidth, 30);
  EXPECT_EQ(doc.Colors[static_cast<size_t>(r0.Cells[1].BorderColor)], 0x0000FF);
  EXPECT_EQ(r0.Cells[2].Borders, rbTop | rbBottom | rbRight);
  EXPECT_EQ(doc.Rows[1].Cells.size(), 3u);
  EXPECT_EQ(doc.Rows[1].Cells[0].Borders, 0);
  const struct {
    int Row, Cell;
  } where[] = {{-1, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {-1, 0}};
  ASSERT_EQ(doc.Paragraphs.size(), std::size(where));
  for (size_t k = 0; k < std::size(where); ++k) {
    EXPECT_EQ(doc.Paragraphs[k].Row, where[k].Row) << k;
    EXPECT_EQ(doc.Paragraphs[k].Cell, where[k].Cell) << k;
  }
}

TEST(RichListsTables, ARowIsOneLineOfCellsSideBySide) {
  const TRichDocument doc = ReadRtf(kTable);
  const TRichLayout layout(doc, 400);
  const auto& lines = layout.Lines();
  ASSERT_EQ(lines.size(), 4u);  // before, two rows, after
  const TRichLine& row = lines[1];
  const TRichLine& before = lines[0];
  // The row: every cell's text at the cell's place; the wrapped cell
  // makes the row as high as its lines.
  std::map<int, double> leftOfCell;
  std::map<int, int> baselines;
  for (const TRichLineItem& item : row.Items) {
    if (!leftOfCell.count(item.Cell)) leftOfCell[item.Cell] = item.CharX.front();
    if (item.Cell == 1) baselines[item.Baseline] += 1;
  }
  ASSERT_EQ(leftOfCell.size(), 3u);
  EXPECT_NEAR(leftOfCell[0], 75 / 15.0, 1);
  EXPECT_NEAR(leftOfCell[1], (1500 + 75) / 15.0, 1);
  EXPECT_NEAR(leftOfCell[2], (3000 + 75) / 15.0, 1);
  EXPECT_GE(baselines.size(), 2u) << "the long cell wraps";
  EXPECT_GE(row.Height, 2 * before.Height);
  for (const TRichLineItem& item : row.Items) {
    if (item.Cell == 1) {
      EXPECT_LE(item.CharX.back(), (3000 - 75) / 15.0 + 1);
    }
  }
  // The frame: the first cell all round, the second top and bottom, the
  // third top, bottom and right; the second row has none.
  EXPECT_EQ(row.Rules.size(), 4u + 2u + 3u);
  EXPECT_TRUE(lines[2].Rules.empty());
  // The characters: the row's paragraphs and their marks.
  EXPECT_EQ(row.FirstChar, before.Chars);
  EXPECT_EQ(row.Chars, doc.Range(row.FirstChar, row.FirstChar + row.Chars).CharCount());
  EXPECT_EQ(lines[3].FirstChar + lines[3].Chars, doc.CharCount());
  // A row is never split: a height that takes part of it takes none.
  EXPECT_EQ(layout.FitRange(0, before.Height + row.Height - 1), row.FirstChar);
  EXPECT_EQ(layout.FitRange(0, before.Height + row.Height), lines[2].FirstChar);
}

TEST(RichListsTables, TheMarkerStandsBeforeTheHangingText) {
  const TRichDocument doc = ReadRtf(kEditControlLists);
  const TRichLayout layout(doc, 400);
  const auto& lines = layout.Lines();
  // Bullet: its marker at the first-line indent (0), the text at the left
  // indent (360 twips, 24 pixels).
  ASSERT_FALSE(lines[0].Items.empty());
  const TRichLineItem& marker = lines[0].Items[0];
  EXPECT_EQ(marker.Run, -1);
  EXPECT_EQ(Utf8(marker.Marker), "\u2022");
  EXPECT_NEAR(marker.CharX.front(), 0, 0.5);
  ASSERT_GE(lines[0].Items.size(), 2u);
  EXPECT_NEAR(lines[0].Items[1].CharX.front(), 24, 0.5);
  // Numbers: marker at 720 - 360 twips (24 px), text at 720 (48 px).
  const TRichLine& first = lines[2];
  EXPECT_EQ(first.Items[0].Marker, "1.");
  EXPECT_NEAR(first.Items[0].CharX.front(), 24, 0.5);
  EXPECT_NEAR(first.Items[1].CharX.front(), 48, 0.5);
  // No hanging indent: the text goes to the next tab stop after the marker.
  const TRichLine& roman = lines[5];
  EXPECT_EQ(roman.Items[0].Marker, "(iv)");
  EXPECT_NEAR(roman.Items[0].CharX.front(), 48, 0.5);
  EXPECT_NEAR(roman.Items[1].CharX.front(), 96, 0.5);
  // Markers add no characters.
  int chars = 0;
  for (const TRichLine& l : lines) chars += l.Chars;
  EXPECT_EQ(chars, doc.CharCount());
}

TEST(RichListsTables, WrittenListsAndTablesReadBackEqual) {
  for (const char* rtf : {kEditControlLists, kTable}) {
    const TRichDocument doc = ReadRtf(rtf);
    const std::string written = WriteRtf(doc);
    const TRichDocument again = ReadRtf(written);
    EXPECT_EQ(again, doc) << written;
    EXPECT_EQ(WriteRtf(again), written);
  }
}

// The character index at which paragraph k starts.
int ParagraphStart(const TRichDocument& doc, size_t k) {
  int start = 0;
  for (size_t j = 0; j < k; ++j) {
    TRichDocument one;
    one.Paragraphs = {doc.Paragraphs[j]};
    start += one.CharCount() + 1;
  }
  return start;
}

TEST(RichListsTables, APartKeepsTheNumbersOfTheWhole) {
  const TRichDocument doc = ReadRtf(kEditControlLists);
  // From the middle of "second" to the end: its marker stays with its
  // first line on the part before; "third" is still 3.
  const int second = ParagraphStart(doc, 3);  // "second"
  const TRichDocument part = doc.Part(second + 3, doc.CharCount());
  ASSERT_GE(part.Paragraphs.size(), 3u);
  EXPECT_EQ(part.Paragraphs[0].Numbering.Style, rnNone);
  const std::vector<AnsiString> m = part.Markers();
  EXPECT_EQ(m[1], "3.");
  EXPECT_EQ(m[2], "(iv)");
  // And so does the part as written and read again.
  EXPECT_EQ(ReadRtf(WriteRtf(part)).Markers(), m);
  // A part that ends where "third" starts holds it empty and leaves its
  // marker to the next part.
  const int third = ParagraphStart(doc, 4);
  const TRichDocument before = doc.Part(0, third);
  EXPECT_EQ(before.Paragraphs.back().Numbering.Style, rnNone);
  EXPECT_EQ(doc.Part(third, doc.CharCount()).Markers()[0], "3.");
  // The last part keeps the marker of an empty last paragraph.
  TRichDocument empty = doc;
  empty.Paragraphs.back().Runs.clear();
  empty.Paragraphs.back().Numbering = doc.Paragraphs[0].Numbering;
  const int end = empty.CharCount();
  EXPECT_EQ(empty.Part(end, end).Markers().back(), empty.Markers().back());
  EXPECT_FALSE(empty.Part(end - 1, end).Markers().back().empty());
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(RichListsTables, ReadsTheListsAndTablesLibreOfficeWrites) {
  const char* soffice = nullptr;
  for (const char* p : {"/usr/bin/soffice", "/usr/local/bin/soffice"})
    if (std::filesystem::exists(p)) soffice = p;
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed";
  std::printf("converting with LibreOffice\n");
  const auto dir = std::filesystem::temp_directory_path() / ("vessa-rich-lists-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "doc.html", std::ios::binary);
    f << "<html><head><meta charset=\"utf-8\"></head><body>"
         "<ul><li>苹果 apple</li><li>pear</li></ul>"
         "<ol><li>one</li><li>two</li><li>three</li></ol>"
         "<table border=\"1\"><tr><td>甲</td><td>乙</td></tr><tr><td>丙</td><td>丁</td></tr></table>"
         "<p>end</p></body></html>";
  }
  const std::string cmd = "cd " + dir.string() + " && HOME=" + dir.string() + " " + soffice +
                          " --headless --convert-to 'rtf:Rich Text Format' doc.html > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string rtf = ReadFile(dir / "doc.rtf");
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(rtf.empty());
  const TRichDocument doc = ReadRtf(rtf);
  const std::vector<AnsiString> markers = doc.Markers();
  auto paragraph = [&](const char* text) -> int {
    for (size_t k = 0; k < doc.Paragraphs.size(); ++k)
      if (Utf8([&] {
            AnsiString s;
            for (const TRichRun& r : doc.Paragraphs[k].Runs) s += r.Text;
            return s;
          }()) == text)
        return static_cast<int>(k);
    ADD_FAILURE() << "no paragraph " << text << " in " << Utf8(doc.Text("|"));
    return -1;
  };
  const int apple = paragraph("苹果 apple"), two = paragraph("two"), three = paragraph("three");
  if (apple < 0 || two < 0 || three < 0) return;
  EXPECT_NE(doc.Paragraphs[static_cast<size_t>(apple)].Numbering.Style, rnNone);
  EXPECT_FALSE(markers[static_cast<size_t>(apple)].empty());
  EXPECT_EQ(markers[static_cast<size_t>(two)], "2.");
  EXPECT_EQ(markers[static_cast<size_t>(three)], "3.");
  const int jia = paragraph("甲"), ding = paragraph("丁");
  if (jia < 0 || ding < 0) return;
  const TRichParagraph& a = doc.Paragraphs[static_cast<size_t>(jia)];
  const TRichParagraph& d = doc.Paragraphs[static_cast<size_t>(ding)];
  EXPECT_GE(a.Row, 0);
  EXPECT_GE(d.Row, 0);
  EXPECT_NE(a.Row, d.Row);
  EXPECT_EQ(a.Cell, 0);
  EXPECT_EQ(d.Cell, 1);
}

}  // namespace
