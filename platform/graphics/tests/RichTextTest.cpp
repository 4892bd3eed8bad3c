// Formatted text: the RTF reader and writer, character ranges, and the lines
// of the layout (fitting and splitting by characters).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TRichDocument.h"
#include "platform/graphics/TRichLayout.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

// The document holds its text as code page 936 bytes, so expected Chinese text goes through here
// before it is compared or stored.
AnsiString Cp(const char* utf8) { return Utf8ToCp936(utf8); }

// Finds the first run whose whole text equals the given one, so a lookup also checks where the
// reader split the runs: "Hello " has to be found with its blank. A miss records a failure and
// returns an empty static run, so the test carries on and the reference stays valid. A reference
// to a found run points into doc and lives only as long as doc does.
const TRichRun& RunWith(const TRichDocument& doc, const AnsiString& text) {
  for (const TRichParagraph& p : doc.Paragraphs)
    for (const TRichRun& r : p.Runs)
      if (r.Text == text) return r;
  ADD_FAILURE() << "no run \"" << Cp936ToUtf8Lossy(text) << "\"";
  static TRichRun none;
  return none;
}

// Binary mode keeps the bytes as the tool wrote them. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Full path of an installed tool, /usr/bin before /usr/local/bin. An empty result means it is not
// there, and the callers skip that check.
std::string Program(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    const std::string p = std::string(dir) + name;
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

// A folder of its own for the outside tools' files.
std::filesystem::path TempFolder(const char* name) {
  // The process id keeps test processes running at the same time apart, and name keeps the tests
  // within one process apart. Whatever an earlier process with the same id left there is removed
  // first.
  auto dir = std::filesystem::temp_directory_path() / (std::string("vessa-rich-") + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A document with Chinese and Latin text in several formats, paragraphs
// with alignment and indents, a tab and a line break.
TRichDocument SampleDocument() {
  TFont song;
  song.Name = Cp("宋体");
  song.Charset = GB2312_CHARSET;
  song.Size = 12;
  // FromText makes a paragraph of each piece between "\r\n", here three, all in the one font.
  TRichDocument doc = TRichDocument::FromText(Cp("报表标题\r\nplain and bold\tafter tab\r\nlast"), song);
  TRichCharFormat bold = doc.FormatAt(0);
  bold.FontIndex = doc.FontIndexOf("Arial", 0);
  bold.Style = fsBold | fsUnderline;
  // Colours hold red in the low byte, so 0x0000FF is pure red.
  bold.ColorIndex = doc.ColorIndexOf(0x0000FF);
  bold.SizeHalfPoints = 28;
  TRichParagraph& second = doc.Paragraphs[1];
  // The paragraph's single run is cut down to its first words and the rest added as two more runs,
  // so the text stays the same while the middle run gets its own format. The last field of a run
  // is its picture index, -1 for none.
  second.Runs[0].Text = "plain and ";
  second.Runs.push_back({"bold", bold, -1});
  second.Runs.push_back({"\tafter tab", doc.FormatAt(0), -1});
  second.Alignment = raCenter;
  second.LeftIndent = 360;
  // Relative to the left indent: the first line starts at 360 - 180 = 180 twips, the lines after
  // it at 360.
  second.FirstIndent = -180;
  second.Tabs = {1440, 2880};
  doc.Paragraphs[2].Alignment = raRight;
  // "\v" is a line break inside the paragraph. It counts as one character, and Text writes the
  // separator for it just as for a paragraph mark.
  doc.Paragraphs[2].Runs[0].Text = "last\vline";
  return doc;
}

}  // namespace

TEST(RichText, ReadsFontsColoursAttributesAndParagraphs) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f2{\\*\\panose 0}Courier New;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title ignored}{\\author nobody}}"
      "\\pard\\qc\\li720\\ri360\\fi-360\\tx1440\\tx720\\f0\\fs20 Hello {\\b bold}{\\i\\cf1 red}"
      "{\\ul under}{\\strike gone}\\par"
      "\\pard\\qr\\f1\\fs24 \\'d6\\'d0\\'ce\\'c4{\\*\\unknown {nested} skipped}\\uc1\\u22909?\\par"
      "\\pard\\qj\\f2 tab\\tab end\\line next{\\header not shown}\\par}trailing";
  // Receives the position just after the brace that closes the document, so that what follows can
  // be read on by the caller.
  size_t end = 0;
  const TRichDocument doc = ReadRtf(rtf, &end);
  EXPECT_EQ(rtf.substr(end), "trailing");
  ASSERT_EQ(doc.Fonts.size(), 3u);
  EXPECT_EQ(doc.Fonts[0], (TRichFontEntry{"Arial", 0}));
  EXPECT_EQ(doc.Fonts[1], (TRichFontEntry{Cp("宋体"), GB2312_CHARSET}));
  EXPECT_EQ(doc.Fonts[2].Name, "Courier New");
  ASSERT_EQ(doc.Colors.size(), 3u);
  // The colour table begins with a bare ";", which makes entry 0 the one without a colour; "\cf1"
  // therefore means the red entry.
  EXPECT_EQ(doc.Colors[0], clNone);
  EXPECT_EQ(doc.Colors[1], 0x0000FF);
  EXPECT_EQ(doc.Colors[2], 0x008000);

  ASSERT_EQ(doc.Paragraphs.size(), 3u);
  const TRichParagraph& p0 = doc.Paragraphs[0];
  EXPECT_EQ(p0.Alignment, raCenter);
  EXPECT_EQ(p0.LeftIndent, 720);
  EXPECT_EQ(p0.RightIndent, 360);
  EXPECT_EQ(p0.FirstIndent, -360);
  // The input names the stops as 1440, 720; the document keeps them in ascending order.
  EXPECT_EQ(p0.Tabs, (std::vector<int>{720, 1440}));
  EXPECT_EQ(RunWith(doc, "Hello ").Format.SizeHalfPoints, 20);
  EXPECT_EQ(RunWith(doc, "bold").Format.Style, fsBold);
  EXPECT_EQ(RunWith(doc, "red").Format.Style, fsItalic);
  EXPECT_EQ(RunWith(doc, "red").Format.ColorIndex, 1);
  EXPECT_EQ(RunWith(doc, "under").Format.Style, fsUnderline);
  EXPECT_EQ(RunWith(doc, "gone").Format.Style, fsStrikeOut);

  // Code page 936 bytes and a Unicode escape whose fallback is skipped.
  EXPECT_EQ(doc.Paragraphs[1].Alignment, raRight);
  // One run, although hex escapes, a skipped group and a Unicode escape follow each other in the
  // source: neither the group nor the change of notation splits equally formatted text.
  EXPECT_EQ(RunWith(doc, Cp("中文好")).Format.FontIndex, 1);
  EXPECT_EQ(doc.Paragraphs[2].Alignment, raJustify);
  EXPECT_EQ(doc.Text("|"), Cp("Hello boldredundergone|中文好|tab\tend|next"));
  // 22 characters, a mark, 3 characters, a mark, then "tab", the tab, "end", the line break and
  // "next" for 3 + 1 + 3 + 1 + 4 = 12, which makes 39. The last "\par" ends the third paragraph
  // without opening an empty fourth.
  EXPECT_EQ(doc.CharCount(), 22 + 1 + 3 + 1 + 12);
}

TEST(RichText, SkipsGroupsExactlyIncludingBinaryData) {
  // Braces inside binary data and escaped braces never end a group.
  std::string rtf = "{\\rtf1{\\*\\blob\\bin4 }}{{}before\\{\\}{\\pict\\pngblip\\picw2\\pich3 0a1B\\bin2 ";
  // The length is given because the second byte is a NUL; the first is a closing brace that has to
  // count as data.
  rtf += std::string("\x7d\x00", 2);
  rtf += "}after}";
  size_t end = 0;
  const TRichDocument doc = ReadRtf(rtf, &end);
  EXPECT_EQ(end, rtf.size());
  EXPECT_EQ(FindRtfGroupEnd(rtf), rtf.size());
  EXPECT_EQ(doc.Text(), "before{} after");  // the picture shows as a blank
  ASSERT_EQ(doc.Pictures.size(), 1u);
  EXPECT_EQ(doc.Pictures[0].Kind, "pngblip");
  // The hex part (0a 1b) and the binary part (7d 00) join in the order they stand.
  EXPECT_EQ(doc.Pictures[0].Data, std::string("\x0a\x1b\x7d\x00", 4));
  EXPECT_EQ(doc.Pictures[0].PicH, 3);
}

TEST(RichText, RefusesDamagedAndOversizedInput) {
  // The braces balance: kMaxRtfDepth + 2 are opened, counting the one before "\rtf1", and as many
  // closed. Only the depth can be the reason for refusing it.
  const std::string deep = "{\\rtf1" + std::string(kMaxRtfDepth + 1, '{') + std::string(kMaxRtfDepth + 2, '}');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not RTF", "hello"},
      {"unclosed group", "{\\rtf1 text {\\b more}"},
      {"binary past the end", "{\\rtf1 \\bin99 ab}"},
      {"half a hex escape", "{\\rtf1 \\'4"},
      {"nesting too deep", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(ReadRtf(c.bytes), ERtfError);
  }
  // Where ReadRtf throws, FindRtfGroupEnd answers npos.
  EXPECT_EQ(FindRtfGroupEnd(deep), std::string_view::npos);
  // "\bin5" asks for five bytes and only the two braces are left, so they are data cut short and
  // not the end of the groups.
  EXPECT_EQ(FindRtfGroupEnd("{\\rtf1 {\\bin5 }}"), std::string_view::npos);
}

TEST(RichText, WrittenDocumentReadsBackEqual) {
  TRichDocument doc = SampleDocument();
  // The explicit length of 7 keeps the NUL and the bytes after it. With 0x89 and 0xff in it, the
  // data also puts the ASCII check below to work.
  doc.Pictures.push_back({"pngblip", std::string("\x89PNG\0\x01\xff", 7), 4, 5, 60, 75, 100, 100});
  // A run without text whose picture index 0 names the picture just added.
  doc.Paragraphs[0].Runs.push_back({"", doc.FormatAt(0), 0});
  const std::string rtf = WriteRtf(doc);
  // Nothing but ASCII: the Chinese text is escaped.
  for (unsigned char c : rtf) ASSERT_LT(c, 0x80);
  // Compares whole documents, so the font and colour tables, indents, tabs and picture have to
  // survive as well as the text.
  EXPECT_EQ(ReadRtf(rtf), doc);
  // An empty document too.
  const TRichDocument empty = ReadRtf(WriteRtf(TRichDocument{}));
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Paragraphs.size(), 1u);
}

TEST(RichText, RangesAndReplacementsKeepFormats) {
  const TRichDocument doc = SampleDocument();
  // 4 + 1 + 24 + 1 + 9 = 39 characters: the title, a mark, the second paragraph, a mark, and
  // "last", the line break and "line".
  const int n = doc.CharCount();
  // Pieces of any cut concatenate to the whole text.
  for (int cut : {0, 1, 4, 5, 9, 14, 20, n - 1, n}) {
    SCOPED_TRACE(cut);
    const TRichDocument a = doc.Range(0, cut), b = doc.Range(cut, n);
    EXPECT_EQ(a.CharCount(), cut);
    EXPECT_EQ(a.CharCount() + b.CharCount(), n);
    // Works at every cut because a mark belongs to exactly one of the two pieces, and a piece that
    // ends with a mark has an empty paragraph after it.
    EXPECT_EQ(a.Text("\r") + b.Text("\r"), doc.Text("\r"));
  }
  // A range starting inside a paragraph takes no first-line indent.
  EXPECT_EQ(doc.Range(6, n).Paragraphs[0].FirstIndent, 0);
  // Position 5 is exactly where the second paragraph starts, so its first-line indent stays.
  EXPECT_EQ(doc.Range(5, n).Paragraphs[0].FirstIndent, -180);

  TRichDocument d = doc;
  // "bold" starts after 4 CJK characters, the mark and "plain and ".
  const int boldAt = 4 + 1 + 10;
  // Positions count characters, not bytes: the new text is four characters in five bytes. It takes
  // the format of the text it replaces.
  d.Replace(boldAt, 4, Cp("值123"));
  EXPECT_EQ(d.Text("|"), Cp("报表标题|plain and 值123\tafter tab|last|line"));
  EXPECT_EQ(RunWith(d, Cp("值123")).Format.Style, fsBold | fsUnderline);
  EXPECT_EQ(d.Paragraphs[1].Alignment, raCenter);
  // The four title characters and their mark, which joins the first two paragraphs.
  d.Delete(0, 5);
  EXPECT_EQ(d.Paragraphs.size(), 2u);
  EXPECT_EQ(d.Paragraphs[0].Alignment, raLeft);  // the first paragraph's: the deleted mark joined them
}

TEST(RichText, LayoutFitsWholeLinesAndSplitsWithoutLoss) {
  TFont font;
  font.Name = "Arial";
  font.Size = 10;
  AnsiString text;
  // Each of the 40 pieces ends with "\r\n", so the document closes with an empty paragraph.
  for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + Cp(" 报表文字 wraps around the narrow box\r\n");
  const TRichDocument doc = TRichDocument::FromText(text, font);
  const TRichLayout layout(doc, 120);
  ASSERT_GT(layout.Lines().size(), 80u);
  // Every line but the one after the text's final paragraph mark has a height.
  for (size_t k = 0; k + 1 < layout.Lines().size(); ++k) EXPECT_GT(layout.Lines()[k].Height, 0);
  // A part cut just after a mark also ends in such an empty paragraph. Having no height, it cannot
  // push that part over the height it was fitted to.
  EXPECT_EQ(layout.Lines().back().Height, 0);
  // Consecutive parts of a height each: every character in exactly one
  // part, each part whole lines, re-laid out alone to the same lines.
  const int n = doc.CharCount();
  int from = 0, parts = 0;
  AnsiString joined;
  while (from < n) {
    const int next = layout.FitRange(from, 100);
    // FitRange returns from itself when not even one line fits. An ASSERT is needed here, as the
    // loop would otherwise never end.
    ASSERT_GT(next, from);
    const TRichDocument part = doc.Range(from, next);
    const TRichLayout partLayout(part, 120);
    EXPECT_LE(partLayout.HeightFrom(0), 100);
    // Laid out alone, the part fits the same height completely, so no line was broken differently
    // than in the whole.
    EXPECT_EQ(partLayout.FitRange(0, 100), part.CharCount());
    joined += part.Text("\r");
    from = next;
    ++parts;
  }
  EXPECT_EQ(joined, doc.Text("\r"));
  EXPECT_GT(parts, 5);
  EXPECT_EQ(layout.FitRange(0, 1), 0);  // not one line fits
  // With height to spare the result is the character count, not a position past it.
  EXPECT_EQ(layout.FitRange(0, 1000000), n);
  EXPECT_EQ(layout.HeightFrom(0), layout.Lines().back().Top + layout.Lines().back().Height);
  EXPECT_EQ(TRichLayout(TRichDocument{}, 100).HeightFrom(0), 0);
}

TEST(RichText, AlignmentAndIndentsPlaceLines) {
  const TRichDocument doc = SampleDocument();
  const TRichLayout layout(doc, 400);
  const auto& lines = layout.Lines();
  ASSERT_EQ(lines.size(), 4u);  // the last paragraph's line break makes two lines
  // Centred second paragraph: its text is away from both edges.
  const double x1 = lines[1].Items.front().CharX.front();
  // Layout works in pixels of 15 twips: 360 - 180 twips put the uncentred first line at 24 - 12 =
  // 12. Centred text has to start clearly to the right of that.
  EXPECT_GT(x1, 24 - 12 + 1);
  const double right = lines[1].Items.back().CharX.back();
  // Left indent 360 twips (24 px), first line -180 (-12 px).
  EXPECT_NEAR(x1 - 12, 400 - right, 0.5);
  // Right-aligned last paragraph: its lines end at the right edge.
  EXPECT_NEAR(lines[3].Items.back().CharX.back(), 400, 0.5);
  // The tab moves "after tab" to the next stop.
  const TRichLineItem& after = lines[1].Items.back();
  // ByteFrom counts bytes within the run's text. The run is "\tafter tab", so the item has to
  // start at byte 1: the tab moves the text but is no part of the item.
  EXPECT_EQ(doc.Paragraphs[1].Runs[after.Run].Text.substr(after.ByteFrom, 5), "after");
}

TEST(RichText, OutsideReadersGetTheSameText) {
  const std::string soffice = Program("soffice");
  const std::string unrtf = Program("unrtf");
  if (soffice.empty() && unrtf.empty()) GTEST_SKIP() << "neither LibreOffice nor unrtf is installed";
  const auto dir = TempFolder("out");
  const TRichDocument doc = SampleDocument();
  {
    // The inner block closes the stream, so the file is complete on disk before a tool opens it.
    std::ofstream f(dir / "ours.rtf", std::ios::binary);
    f << WriteRtf(doc);
  }
  const std::string expected = Cp936ToUtf8(doc.Text("\n"));
  // Tools lay out blanks, tabs and line ends in their own ways, so both sides are compared without
  // them.
  auto squeeze = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != '\n' && c != '\r' && c != ' ' && c != '\t') out += c;
    return out;
  };
  if (!unrtf.empty()) {
    // Its HTML form, which carries every character as a reference.
    std::printf("checking with unrtf\n");
    const std::string cmd = unrtf + " --html " + (dir / "ours.rtf").string() + " > " + (dir / "unrtf.html").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string html = ReadFile(dir / "unrtf.html");
    // Starts at the body so that nothing from the head counts as text.
    html = html.substr(html.find("<body>"));
    std::u16string text;
    for (size_t i = 0; i < html.size();) {
      if (html[i] == '<') {
        // A tag adds no text; reading goes on after its ">".
        i = html.find('>', i) + 1;
      } else if (html.compare(i, 6, "&nbsp;") == 0) {
        text += u' ';
        i += 6;
      } else if (html.compare(i, 2, "&#") == 0) {
        const size_t semi = html.find(';', i);
        // Decimal references only. For "&#25253;" semi is i + 7, the five digits from i + 2 give
        // 25253 (报), and reading goes on at i + 8.
        text += static_cast<char16_t>(std::stoi(html.substr(i + 2, semi - i - 2)));
        i = semi + 1;
      } else {
        // The cast through unsigned char keeps a byte above 0x7F from turning into a negative
        // value and so a wrong character.
        text += static_cast<char16_t>(static_cast<unsigned char>(html[i++]));
      }
    }
    EXPECT_EQ(squeeze(Cp936ToUtf8(Utf16ToCp936(text))), squeeze(expected));
  }
  if (!soffice.empty()) {
    std::printf("checking with LibreOffice\n");
    // HOME points into the folder so that LibreOffice keeps its profile there, apart from the
    // user's, and it goes when the folder is removed.
    const std::string cmd = "cd " + dir.string() + " && HOME=" + dir.string() + " " + soffice +
                            " --headless --convert-to 'txt:Text (encoded):UTF8' ours.rtf > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string text = ReadFile(dir / "ours.txt");
    // Drops the three-byte UTF-8 byte order mark when the output begins with one.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    EXPECT_EQ(squeeze(text), squeeze(expected));
  }
  std::filesystem::remove_all(dir);
}

TEST(RichText, ReadsWhatLibreOfficeWrites) {
  const std::string soffice = Program("soffice");
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  std::printf("converting with LibreOffice\n");
  const auto dir = TempFolder("lo");
  // A small document of our own in HTML, which LibreOffice's writer turns
  // into RTF.
  {
    std::ofstream f(dir / "doc.html", std::ios::binary);
    f << "<html><head><meta charset=\"utf-8\"></head><body>"
         "<p style=\"text-align:center\"><b>Bold</b> <i>italic</i> <u>under</u> <s>strike</s></p>"
         "<p><span style=\"font-family:Arial; font-size:14pt; color:#ff0000\">red 报表文字</span></p>"
         "</body></html>";
  }
  const std::string cmd = "cd " + dir.string() + " && HOME=" + dir.string() + " " + soffice +
                          " --headless --convert-to 'rtf:Rich Text Format' doc.html > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string rtf = ReadFile(dir / "doc.rtf");
  ASSERT_FALSE(rtf.empty());
  const TRichDocument doc = ReadRtf(rtf);
  const AnsiString text = doc.Text("|");
  EXPECT_NE(text.find(Cp("Bold italic under strike")), AnsiString::npos) << Cp936ToUtf8Lossy(text);
  EXPECT_NE(text.find(Cp("red 报表文字")), AnsiString::npos) << Cp936ToUtf8Lossy(text);
  // Masked, so that further style flags on the run would not matter. The exact lookup works
  // because the blanks between the words are outside the formatted elements.
  EXPECT_EQ(RunWith(doc, "Bold").Format.Style & fsBold, fsBold);
  EXPECT_EQ(RunWith(doc, "italic").Format.Style & fsItalic, fsItalic);
  EXPECT_EQ(RunWith(doc, "under").Format.Style & fsUnderline, fsUnderline);
  EXPECT_EQ(RunWith(doc, "strike").Format.Style & fsStrikeOut, fsStrikeOut);
  for (const TRichParagraph& p : doc.Paragraphs)
    for (const TRichRun& r : p.Runs)
      if (r.Text.find("red") != AnsiString::npos) {
        // FontOf resolves the run's indexes into a font: #ff0000 from the HTML comes back as
        // 0x0000FF, and the size is in points, not half points.
        EXPECT_EQ(doc.FontOf(r.Format).Color, 0x0000FF);
        EXPECT_EQ(doc.FontOf(r.Format).Size, 14);
        EXPECT_EQ(doc.FontOf(r.Format).Name, "Arial");
      }
  bool centred = false;
  // Any centred paragraph will do, as the writer may add paragraphs and shift the positions.
  for (const TRichParagraph& p : doc.Paragraphs) centred |= p.Alignment == raCenter;
  EXPECT_TRUE(centred);
  std::filesystem::remove_all(dir);
}
