// The RTF export over text lines of real text objects and real picture
// objects: text boxes and table cells at the texts' places on the paper,
// fonts and colours, a page for each page, the paper of each page, every
// character for a reader without shapes, the metafile around a picture's
// bitmap (also for a picture that is not a bitmap), golden documents of
// both modes and LibreOffice's reading of them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "engine/TvrPictureView.h"
#include "output/tests/BuiltReportSupport.h"
#include "output/tests/TableExportSupport.h"
#include "output/TvrRTFExport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/graphics/TBitmap.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::RunExport;
using testing::TPageSpec;

// The page body of a document: what follows the colour table.
std::string Body(const std::string& doc) {
  const size_t at = doc.find("{\\colortbl;");
  return doc.substr(doc.find("\r\n", at) + 2);
}

const std::vector<TPageSpec> kTwoTexts = {{{13, 0, "one", {13, 0, 100, 14}}, {130, 0, "two", {130, 0, 200, 14}}}};

// The number of times `what` occurs in `text`.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A page pixel is 1440 / 91.625 twips (15.716), measured from the paper's
// edge: X = 13 is 204 twips, X = 130 is 2043, Y = 28 is 440.
TEST(RtfExport, TextsAreBoxesAtTheirPlacesOnThePaper) {
  TvrRTFExport f;
  const std::string body = Body(RunExport(f, kTwoTexts));
  // A left-aligned text's box begins at its line and reaches twice as far
  // as its rectangle (room for a wider face); 9 points make it 270 high.
  EXPECT_NE(body.find("{\\shp{\\*\\shpinst\\shpleft204\\shptop0\\shpright2940\\shpbottom270\\shpbxpage"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("\\shpleft2043\\shptop0\\shpright4243\\shpbottom270"), std::string::npos) << body;
  // Its text, and the positioned paragraph that readers without shapes take.
  EXPECT_NE(body.find("{\\shptxt\\pard\\plain\\ql{\\f0\\dbch\\af0\\loch\\f0\\fs18\\cf1{one}}\\par}}{\\shprslt\\pard\\plain\\pvpg\\phpg"
                      "\\posx204\\posy0\\absw2736\\absh-270\\abslock1\\ql{\\f0\\dbch\\af0\\loch\\f0\\fs18\\cf1{one}}\\par}}"),
            std::string::npos)
      << body;
  // The paper (A4 when the page gives none), without margins.
  EXPECT_EQ(body.find("\\paperw11913\\paperh16832\\margl0\\margr0\\margt0\\margb0\\sectd\\sbkpage\\pgwsxn11913"), 0u)
      << body;

  // A right-aligned text ends where the report ends it: its rectangle's
  // right edge less one pixel and the gap of 2 (127 pixels, 1996 twips).
  const std::vector<TPageSpec> right = {{{120, 0, "9", {100, 0, 130, 14}, 0, true}}};
  const std::string r = Body(RunExport(f, right));
  EXPECT_NE(r.find("\\shpleft1148\\shptop0\\shpright1996"), std::string::npos) << r;
  EXPECT_NE(r.find("\\qr{\\f0\\dbch\\af0\\loch\\f0\\fs18\\cf1{9}}"), std::string::npos) << r;
}

TEST(RtfExport, TableRowsBeginTheirCellsAtTheTextsAndAreAsHighAsTheirPitch) {
  TvrRTFExport f;
  f.ConvertToTable = true;
  const std::vector<TPageSpec> pages = {{{13, 0, "one", {13, 0, 100, 14}},
                                         {130, 0, "two", {130, 0, 200, 14}},
                                         {13, 28, "three", {13, 28, 100, 42}}}};
  const std::string body = Body(RunExport(f, pages));
  // An empty cell up to the first text, each text's cell up to the next
  // text, the last to the paper's edge; the row exactly as high as the
  // distance to the next (440 twips), the last as its text (270).
  EXPECT_NE(body.find("\\trowd\\trgaph0\\trleft0\\trrh-440\\trpaddl0"), std::string::npos) << body;
  EXPECT_NE(body.find("\\cellx204\\cellx2043\\cellx11913 \\pard\\plain\\intbl\\cell \\pard\\plain\\intbl\\ql{\\f0\\dbch\\af0\\loch\\f0\\fs18"
                      "\\cf1{one}}\\cell \\pard\\plain\\intbl\\ql{\\f0\\dbch\\af0\\loch\\f0\\fs18\\cf1{two}}\\cell \\row"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("\\trrh-270"), std::string::npos) << body;
  // The page's first row stands at its text: a spacer as high as it is low
  // goes before (here 1 twip, the least a line can be).
  EXPECT_EQ(body.find("\\pard\\plain\\sl-1\\slmult0\\fs2"), body.find("\\pard\\plain"));

  // Two texts of one row of the page at heights 5 pixels apart are rows of
  // their own: readers start every cell of a row at its top.
  const std::vector<TPageSpec> apart = {{{13, 0, "high", {13, 0, 60, 14}}, {100, 5, "low", {100, 5, 160, 19}}}};
  const std::string a = Body(RunExport(f, apart));
  EXPECT_EQ(Count(a, "\\row"), 2) << a;
  // The first of them (79 twips high) would cut its 9-point text: that text
  // is a text box at its place instead.
  EXPECT_NE(a.find("\\shpleft204\\shptop0"), std::string::npos) << a;
  EXPECT_NE(a.find("\\trrh-79"), std::string::npos) << a;
}

// A framed text of two lines: the first carries the top and the sides, the
// second the bottom and the sides. Each side of the rectangle is one line
// shape along it, in both modes.
TEST(RtfExport, FramesAreLinesAlongTheObjectsRectangle) {
  const TRect rect{13, 28, 65, 56};
  const std::vector<TPageSpec> pages = {{{20, 28, "one", rect, frTop | frLeft | frRight},
                                         {20, 42, "two", rect, frBottom | frLeft | frRight}}};
  for (const bool table : {false, true}) {
    TvrRTFExport f;
    f.ConvertToTable = table;
    const std::string body = Body(RunExport(f, pages));
    EXPECT_EQ(Count(body, "{\\sp{\\sn shapeType}{\\sv 20}}"), 4) << body;
    // The left side: x 204, from y 440 to 880 twips; black, 1 pixel wide
    // (0.79 points, 9980 EMUs).
    EXPECT_NE(body.find("\\shpleft204\\shptop440\\shpright204\\shpbottom880"), std::string::npos) << body;
    EXPECT_NE(body.find("{\\sp{\\sn lineColor}{\\sv 0}}{\\sp{\\sn lineWidth}{\\sv 9980}}"), std::string::npos) << body;
    // The bottom side.
    EXPECT_NE(body.find("\\shpleft204\\shptop880\\shpright1022\\shpbottom880"), std::string::npos) << body;
  }
}

TEST(RtfExport, FontsAreTheInstalledFacesWithTheReportsAsAlternative) {
  TvrRTFExport f;
  TvrMemoView white, song;
  white.Font.Color = clWhite;
  white.Font.Name = "Arial";
  white.Font.Style = fsBold | fsUnderline | fsStrikeOut;
  song.Font.Name = Utf8ToCp936("宋体");
  TMemoryStream out;
  f.Stream = &out;
  f.BeginExport();
  f.BeginPage();
  f.ExportTextLine({0, 0, 50, 14}, 0, 0, Utf8ToCp936("张三 {x}\\"), 0, &white);
  f.ExportTextLine({0, 20, 50, 34}, 0, 20, Utf8ToCp936("李四"), 0, &song);
  f.EndPage();
  f.EndExport();
  const std::string doc = out.Bytes();
  // A Chinese face name gets GB2312's character set; Arial's stored set is
  // the default one, which names none.
  EXPECT_NE(doc.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Liberation Sans{\\*\\falt Arial};}"
                     "{\\f1\\fnil\\fcharset134 AR PL UMing CN{\\*\\falt \\u23435?\\u20307?};}}\r\n"
                     "{\\colortbl;\\red0\\green0\\blue0;}\r\n"),
            std::string::npos)
      << doc;
  // White text is black; the styles are all there; Chinese characters are
  // Unicode escapes, the RTF's own characters escaped.
  // Chinese characters that Arial lacks name the face every other output
  // draws them with, for every script.
  EXPECT_NE(doc.find("{\\f0\\dbch\\af0\\loch\\f0\\fs18\\b\\ul\\strike\\cf1{\\f1\\dbch\\af1\\loch\\f1 "
                     "\\u24352?\\u19977?}{ \\{x\\}\\\\}}"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("{\\f1\\dbch\\af1\\loch\\f1\\fs18\\cf1{\\u26446?\\u22235?}}"), std::string::npos) << doc;
}

TEST(RtfExport, EveryReportPageIsOnePage) {
  const std::vector<TPageSpec> pages = {{{0, 0, "a", {}}, {0, 28, "b", {}}}, {{0, 0, "c", {}}}, {}};
  struct Case {
    bool Table, PageBreaks;
    int Breaks, TableBreaks;
  };
  // Running text always breaks its pages (its boxes would lie on one
  // another); table rows flow on without PageBreaks. Empty rows of the page
  // take no room in either.
  for (const Case c : {Case{false, false, 2, 0}, Case{false, true, 2, 0}, Case{true, false, 0, 0},
                       Case{true, true, 0, 2}}) {
    TvrRTFExport f;
    f.ConvertToTable = c.Table;
    f.PageBreaks = c.PageBreaks;
    const std::string body = Body(RunExport(f, pages));
    EXPECT_EQ(Count(body, "\\page\\par\r\n"), c.Breaks) << body;
    EXPECT_EQ(Count(body, "\\pagebb"), c.TableBreaks) << body;
    EXPECT_EQ(Count(body, "{\\pard \\par}"), 0) << body;
    EXPECT_EQ(body.substr(body.size() - 5), "\\par}");
  }
}

// A document of many pages is written in pieces put aside while its pages
// come (its tables are known only at the end): it is still one whole
// document, its tables once and ahead of the body, every page's text once
// and in order, in both modes.
TEST(RtfExport, ALongDocumentIsWholeAndInOrder) {
  std::vector<TPageSpec> pages;
  for (int i = 1; i <= 20000; ++i) pages.push_back({{13, 0, "page" + std::to_string(i) + ".", {13, 0, 100, 14}}});
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table ? "table rows" : "text boxes");
    TvrRTFExport f;
    f.ConvertToTable = table;
    f.PageBreaks = true;
    const std::string doc = RunExport(f, pages);
    EXPECT_GT(doc.size(), size_t{9} << 19);  // more than a piece (4 MB) put aside
    EXPECT_EQ(doc.rfind("{\\rtf1\\ansi", 0), 0u);
    EXPECT_EQ(Count(doc, "{\\fonttbl"), 1);
    EXPECT_EQ(Count(doc, "{\\colortbl;"), 1);
    const size_t body = doc.find("\\paperw");
    EXPECT_LT(doc.find("{\\colortbl;"), body);
    size_t at = body;
    for (int i = 1; i <= 20000 && at != std::string::npos; ++i) {
      const std::string text = "{page" + std::to_string(i) + ".}";
      const size_t next = doc.find(text, at);
      EXPECT_NE(next, std::string::npos) << text;
      at = next == std::string::npos ? next : next + text.size();
    }
    EXPECT_EQ(Count(doc, "{page20000.}"), table ? 1 : 2);  // a text box carries its text twice
    EXPECT_EQ(doc.substr(doc.size() - 5), "\\par}");
  }
}

// A stream that only takes bytes, as a pipe does: nothing is read back,
// and it cannot be positioned.
class TOnwardStream : public TStream {
 public:
  std::string Bytes;
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void* buffer, size_t count) override {
    Bytes.append(static_cast<const char*>(buffer), count);
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(Bytes.size()); }
  void SetSize(int64_t) override { throw EWriteError("an onward stream has no size to set"); }
};

// The body of a long document goes straight into a stream that reads back
// (memory, a file) after the tables its first pieces know; a font and a
// colour first named on the last page make the tables longer at the end.
// Whichever way it went, the document is the one that a stream only taking
// bytes gets (its body put aside and copied after the tables).
TEST(RtfExport, ALongDocumentIsTheSameInEveryKindOfStream) {
  const auto exportInto = [](TStream& out, bool table, bool lateFont) {
    TvrRTFExport f;
    f.ConvertToTable = table;
    f.PageBreaks = true;
    f.Stream = &out;
    TvrMemoView plain, late;
    late.Font.Name = "Courier New";
    late.Font.Color = clRed;
    f.BeginExport();
    constexpr int kPages = 30000;  // more than a piece (4 MB) of body
    for (int i = 1; i <= kPages; ++i) {
      f.BeginPage();
      const std::string text = "page" + std::to_string(i) + ".";
      f.ExportTextLine({13, 0, 100, 14}, 13, 0, text, 0, lateFont && i == kPages ? &late : &plain);
      f.EndPage();
    }
    f.EndExport();
    f.Stream = nullptr;
  };
  const fs::path file = fs::temp_directory_path() / ("rtf-stream-" + std::to_string(::getpid()) + ".rtf");
  for (const bool table : {false, true})
    for (const bool lateFont : {false, true}) {
      SCOPED_TRACE(std::string(table ? "table rows" : "text boxes") + (lateFont ? ", a late font" : ""));
      TOnwardStream onward;
      exportInto(onward, table, lateFont);
      const std::string& expected = onward.Bytes;
      ASSERT_GT(expected.size(), size_t{5} << 20);
      TMemoryStream memory;
      exportInto(memory, table, lateFont);
      EXPECT_TRUE(memory.Bytes() == expected) << "memory: " << memory.Bytes().size() << " bytes, " << expected.size()
                                              << " expected";
      {
        TFileStream disk(file.string(), fmCreate);
        exportInto(disk, table, lateFont);
      }
      EXPECT_TRUE(ReadFileBytes(file.string()) == expected) << "file";
      fs::remove(file);
      // The late font and colour are in the tables, and the last page uses them.
      const std::string head = expected.substr(0, expected.find("\\paperw"));
      EXPECT_EQ(head.find("Courier") != std::string::npos, lateFont) << head;
      EXPECT_EQ(head.find("\\red255\\green0\\blue0;") != std::string::npos, lateFont) << head;
      if (lateFont) EXPECT_NE(expected.find("\\f1\\", expected.rfind("page29999.")), std::string::npos);
    }
}

// The pages of a report built as the engine builds, made on several
// threads at once: the document (pieces of its body written behind, while
// the pages after them are put in) is the one a single thread writes. A
// piece the disk refuses fails the export, whether the next piece or the
// export's end finds it, and the file that was there stays as it was.
using RtfPagesApart = testing::TBuiltReport;
TEST_F(RtfPagesApart, TheDocumentIsTheOneThreadWritesAndARefusedPieceFailsIt) {
  Build(600, 40);
  const fs::path dir = fs::path(::testing::TempDir()) / ("rtf-apart-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto exportWith = [&](int threads, const fs::path& file) {
    testing::TPageThreads use(threads);
    TvrRTFExport rtf;
    rtf.ShowDialog = false;
    AnsiString name = file.string();
    return report.ExportTo(rtf, name);
  };
  ASSERT_TRUE(exportWith(1, dir / "one.rtf"));
  ASSERT_TRUE(exportWith(4, dir / "apart.rtf"));
  const std::string one = ReadFileBytes((dir / "one.rtf").string());
  ASSERT_GT(one.size(), size_t{13} << 20);  // three pieces of 4 MB and more
  EXPECT_TRUE(ReadFileBytes((dir / "apart.rtf").string()) == one) << "the document of four threads differs";

  // Files of the process are held to a size below the document's: the
  // second piece (found by the third) or the third (found at the end) is
  // refused, with the reason.
  for (const size_t limit : {size_t{6} << 20, size_t{10} << 20}) {
    SCOPED_TRACE(std::to_string(limit >> 20) + " MB at most");
    const fs::path file = dir / "kept.rtf";
    WriteFileBytes(file.string(), "the document before");
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit held = was;
    held.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &held), 0);
    std::string error;
    bool done = false;
    try {
      done = exportWith(4, file);
    } catch (const EWriteError& e) {
      error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(done);
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(file.string()), "the document before");
    size_t files = 0;
    for (const auto& f : fs::directory_iterator(dir)) files += f.is_regular_file();
    EXPECT_EQ(files, 3u) << "a file of the refused export was left behind";
  }
  fs::remove_all(dir);
}

TEST(RtfExport, APageOfAnotherPaperStartsASectionOfItsPaper) {
  TvrRTFExport f;
  TMemoryStream out;
  f.Stream = &out;
  TvrMemoView v;
  f.BeginExport();
  for (const TRect paper : {TRect{0, 0, 758, 1070}, TRect{0, 0, 1070, 758}}) {
    f.PageBounds = paper;
    f.BeginPage();
    f.ExportTextLine({10, 10, 60, 24}, 10, 10, "x", 0, &v);
    f.EndPage();
  }
  f.EndExport();
  const std::string doc = out.Bytes();
  EXPECT_NE(doc.find("\\paperw11913\\paperh16816\\margl0"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\\par\\sect\\sectd\\sbkpage\\pgwsxn16816\\pghsxn11913\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0"
                     "\\lndscpsxn"),
            std::string::npos)
      << doc;
  EXPECT_EQ(Count(doc, "\\page\\par"), 0) << doc;
}

// Other readers get every character back: unrtf reads the results of the
// text boxes, Chinese, accented Latin and a character beyond the BMP (a
// GB18030 four-byte character, written as its two UTF-16 halves).
TEST(RtfExport, EveryCharacterReachesAReaderWithoutShapes) {
  TvrRTFExport f;
  const std::vector<TPageSpec> pages = {{{13, 0, Utf8ToCp936("张三 Café 𠀀"), {13, 0, 300, 14}}}};
  const std::string doc = RunExport(f, pages);
  EXPECT_NE(doc.find("\\u24352?\\u19977?"), std::string::npos);
  EXPECT_NE(doc.find("Caf}{\\u233?}"), std::string::npos) << doc;
  EXPECT_NE(doc.find("{\\u-10176?\\u-9216?}"), std::string::npos) << doc;  // U+20000: D840 DC00
  if (RunTool("command -v unrtf").second != 0) GTEST_SKIP() << "unrtf is not installed: the document is not read back";
  const fs::path file = fs::path(::testing::TempDir()) / "rtf-every-character.rtf";
  std::ofstream(file, std::ios::binary) << doc;
  auto [html, rc] = RunTool("unrtf --html '" + file.string() + "' 2>/dev/null");
  ASSERT_EQ(rc, 0) << html;
  for (const char* t : {"&#24352;", "&#19977;", "Caf"}) EXPECT_NE(html.find(t), std::string::npos) << t << "\n" << html;
  EXPECT_TRUE(html.find("&#233;") != std::string::npos || html.find("&eacute;") != std::string::npos) << html;
}

// RTF's own characters and control bytes in a text are escaped wherever
// they stand, in a text object's line and in a line of no font size; a text
// without them is written as it is.
TEST(RtfExport, RtfCharactersOfATextAreEscaped) {
  const struct {
    const char* Text;
    const char* Written;
  } cases[] = {
      {"plain text 12.50", "{plain text 12.50}"},
      {"a{b", "{a\\{b}"},
      {"b}c", "{b\\}c}"},
      {"C:\\dir", "{C:\\\\dir}"},
      {"tab\there", "{tab\\'09here}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TvrRTFExport f;
    const std::string doc = RunExport(f, {{{13, 0, c.Text, {13, 0, 300, 14}}}});
    EXPECT_EQ(Count(doc, std::string("\\cf1") + c.Written + "}\\par"), 2) << Body(doc);  // the box and its result
    // A line of no size: its text follows the format after a space.
    TMemoryStream out;
    TvrRTFExport g;
    g.Stream = &out;
    TvrMemoView v;
    v.Font.Size = 0;
    g.BeginExport();
    g.BeginPage();
    g.ExportTextLine({13, 0, 300, 14}, 13, 0, c.Text, 0, &v);
    g.EndPage();
    g.EndExport();
    const std::string inner = std::string(c.Written).substr(1, std::strlen(c.Written) - 2);
    EXPECT_EQ(Count(out.Bytes(), "\\cf1 " + inner + "}\\par"), 2) << Body(out.Bytes());
  }
}

// The Latin runs of a page are spaced each as its own font, size and style
// measure it: a text written again in another of them is spaced as that
// one alone is.
TEST(RtfExport, ARunIsSpacedAsItsOwnFontMeasuresIt) {
  struct TFace {
    const char* Name;
    int Size;
    TFontStyles Style;
  };
  const TFace faces[] = {{"宋体", 9, {}},          {"宋体", 14, {fsItalic}}, {"黑体", 14, {fsItalic}},
                         {"黑体", 22, {fsItalic}}, {"黑体", 14, {}},         {"黑体", 14, {fsBold}},
                         {"Arial", 14, {fsItalic}}};
  // The text box paragraph of a run of `face` last on a page after the
  // same text in `before` (none: alone), its font numbers left out.
  const auto run = [](const TFace* before, const TFace& face) {
    TvrRTFExport f;
    TMemoryStream out;
    f.Stream = &out;
    TvrMemoView first, last;
    for (auto [v, fc] : {std::pair{&first, before}, std::pair{&last, &face}}) {
      if (!fc) continue;
      v->Font.Name = Utf8ToCp936(fc->Name);
      v->Font.Size = fc->Size;
      v->Font.Style = fc->Style;
    }
    f.BeginExport();
    f.BeginPage();
    if (before) f.ExportTextLine({13, 0, 600, 30}, 13, 0, "Wide Text 1234 iii WWW", 0, &first);
    f.ExportTextLine({13, 40, 600, 70}, 13, 40, "Wide Text 1234 iii WWW", 0, &last);
    f.EndPage();
    f.EndExport();
    const std::string doc = out.Bytes();
    const size_t at = doc.rfind("{\\shptxt");
    std::string box = doc.substr(at, doc.find("}}", at) - at);
    return std::regex_replace(box, std::regex("\\\\a?f[0-9]+"), "\\f");
  };
  for (const TFace& face : faces)
    for (const TFace& before : faces) {
      SCOPED_TRACE(std::string(before.Name) + " " + std::to_string(before.Size) + " before " + face.Name + " " +
                   std::to_string(face.Size));
      EXPECT_EQ(run(&before, face), run(nullptr, face));
    }
}

// A picture object of 16 x 16 pixels on a page, exported with pictures on.
std::string PictureDocument(TvrPictureView& pv) {
  TvrRTFExport f;
  f.ExportBitmaps = true;
  TMemoryStream out;
  f.Stream = &out;
  f.BeginExport();
  f.BeginPage();
  f.ExportObject(13, 26, &pv);
  f.EndPage();
  f.EndExport();
  return out.Bytes();
}

TEST(RtfExport, PictureIsAMetafileAroundItsBitmap) {
  TvrPictureView pv;
  pv.SetBounds(13, 26, 16, 16);
  TBitmap b(16, 16, 0x0000FF);
  pv.Picture.Assign(b);  // a 24-bit bitmap file of 54 + 768 = 822 bytes
  ASSERT_EQ(pv.Picture.Bytes().size(), 822u);
  const std::string doc = PictureDocument(pv);
  // R = 822 / 2 + 7 = 418 (A2 01), the metafile 454 words (C6 01).
  // A frame on the page at the picture's place and of its size (13, 26 and
  // 16 pixels: 204, 409 and 252 by 251 twips; 444 hundredths of a mm).
  EXPECT_NE(doc.find("\\pard\\plain\\pvpg\\phpg\\posx204\\posy409\\absh-251\\absw252\\abslock1\\nowrap{\\pict"
                     "\\wmetafile8\\picw444\\pich444\\picwgoal252\\pichgoal251 "
                     "\\picbmp\\picbpp4\r\n010009000003C60100000000A2010000"
                     "0000050000000b0200000000050000000c02100010000500000009020000000005000000"
                     "0102ffffff000400000007010300A2010000430f2000cc00000010001000000000001000100000000000\r\n"
                     "28000000"),
            std::string::npos)
      << doc;
  // 808 bytes after the file header: 12 full lines of 64, then 40 more.
  const size_t data = doc.find("00000000\r\n28000000") + 10;
  const size_t end = doc.find("030000000000}\\par\r\n", data);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end - data, 808u * 2 + 12 * 2);
}

TEST(RtfExport, PictureThatIsNotABitmapIsWrittenAsA24BitBitmap) {
  TBitmap b(16, 16, 0x00FF00);
  TMemoryStream png;
  b.SaveToPng(png);
  TvrPictureView pv;
  pv.SetBounds(13, 26, 16, 16);
  pv.Picture.LoadFromBytes(png.Bytes());
  ASSERT_EQ(pv.Picture.Kind(), TPictureKind::pkPng);
  const std::string doc = PictureDocument(pv);
  // The info header of a 16 x 16 bitmap of 24 bits per pixel follows the
  // metafile records; the PNG signature is nowhere.
  EXPECT_NE(doc.find("\r\n2800000010000000100000000100180000000000"), std::string::npos) << doc.substr(0, 600);
  EXPECT_EQ(doc.find("89504E47"), std::string::npos);
}

// The golden pages in both modes against their files (refreshed with
// VESSA_UPDATE_GOLDEN=1), and the text of LibreOffice's PDF of each when
// LibreOffice is there.
TEST(RtfExport, GoldenDocumentsOfBothModes) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "rtf-samples";
  fs::create_directories(dir);
  for (const bool table : {false, true}) {
    TvrRTFExport f;
    f.ConvertToTable = table;
    f.PageBreaks = true;
    const std::string doc = RunExport(f, testing::GoldenPages());
    const std::string name = table ? "table.rtf" : "paragraphs.rtf";
    const fs::path golden = fs::path(VESSA_TEST_DATA) / "rtf" / name;
    if (std::getenv("VESSA_UPDATE_GOLDEN")) {
      fs::create_directories(golden.parent_path());
      std::ofstream(golden, std::ios::binary) << doc;
    }
    EXPECT_EQ(doc, testing::ReadFileBytes(golden.string())) << name;
    std::ofstream(dir / name, std::ios::binary) << doc;
    if (!testing::HaveOffice()) {
      std::printf("LibreOffice is not installed: %s is not read back\n", name.c_str());
      continue;
    }
    fs::remove((dir / name).replace_extension(".pdf"));
    auto [conv, rc] = testing::ConvertWithOffice(dir / name, "pdf");
    ASSERT_EQ(rc, 0) << conv;
    const std::string pdf = (dir / name).replace_extension(".pdf").string();
    auto [text, trc] = RunTool("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(trc, 0) << conv << text;
    // One page for each page of the report.
    auto [info, irc] = RunTool("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << name << "\n" << info;
    // Every text of both pages, whole: in table mode each cell is wide
    // enough for its text (the right-aligned one's too).
    for (const char* t : {"Orders", "Name", "Qty", "张三", "12", "Total", "say \"hi\"; bye", "Page 2"})
      EXPECT_NE(text.find(t), std::string::npos) << name << ": " << t << "\n" << text;
  }
}

}  // namespace
}  // namespace vr
