// The HTML table export run by the engine's export over pages of real text
// and picture objects: the single document and the page files with their
// navigator against golden files (refreshed with VESSA_UPDATE_GOLDEN=1),
// tidy's check, escaping, the page range, cancelling, the MHT archive read
// back by Python's email package, and opening the result.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/EngineState.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "objects/TOstraMoneyView.h"
#include "output/tests/TableExportSupport.h"
#include "output/HtmlToMht.h"
#include "platform/rtl/Base64.h"
#include "output/TvrHTMLTableExport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

// A progress window that is cancelled as soon as it lets messages run.
class TCancellingForm : public THeadlessProgressForm {
 public:
  void ProcessMessages() override { Cancel(); }
};

struct HtmlExportTest : testing::TExportFixture {
  HtmlExportTest() : TExportFixture("html-samples") {
    report.ReportName = Utf8ToCp936("Sales <Q1> & \"more\"");
    filter.ShowDialog = false;
  }
  // Three pages: a framed header row with an escaped text and a picture, a
  // page of a bold Chinese text, and a last page of one line.
  void ThreePages() {
    TvrMemoView& title = Memo(10, 10, 200, 20, "Orders a<b & \"c\"", frAll);
    title.Font.Name = "Ar<ial;}";
    title.FillColor = 0xCCFFCC;
    TvrMemoView& qty = Memo(210, 10, 60, 20, "12\n13", frAll);
    qty.Alignment = alRight | alMiddle;
    source.Pages.push_back({&title, &qty, &Picture(10, 40, 40, 30)});
    TvrMemoView& zh = Memo(10, 10, 260, 24, "张三 São Paulo");
    zh.Font.Style = fsBold;
    zh.Font.Size = 12;
    source.Pages.push_back({&zh});
    source.Pages.push_back({&Memo(10, 10, 100, 20, "")});
  }
  bool Export(AnsiString& name) {
    name = (dir / "r.html").string();
    return filter.Export(name, source);
  }
  void ExpectGolden(const fs::path& file, const std::string& golden) {
    const std::string got = testing::ReadFileBytes(file.string());
    const fs::path want = fs::path(VESSA_TEST_DATA) / "html" / golden;
    if (std::getenv("VESSA_UPDATE_GOLDEN")) {
      fs::create_directories(want.parent_path());
      std::ofstream(want, std::ios::binary) << got;
    }
    EXPECT_EQ(got, testing::ReadFileBytes(want.string())) << file;
  }
  void ExpectTidy(const fs::path& file) {
    // tidy -e: status 2 means errors (1 is warnings only, such as the
    // quirks-mode style attributes the documents use).
    auto [out, rc] = RunTool("tidy -e -q " + testing::Quoted(file));
    EXPECT_LT(rc, 2) << file << "\n" << out;
  }

  TvrHTMLTableExport filter;
};

TEST_F(HtmlExportTest, OneDocumentForAllPages) {
  ThreePages();
  filter.Multipage = false;
  filter.Navigator = false;
  AnsiString name;
  ASSERT_TRUE(Export(name));
  ExpectGolden(dir / "r.html", "single.html");
  ExpectTidy(dir / "r.html");
  const std::string html = testing::ReadFileBytes((dir / "r.html").string());
  // Texts, title and font name cannot change the markup.
  EXPECT_NE(html.find("<title>Sales &lt;Q1&gt; &amp; &quot;more&quot;</title>"), std::string::npos);
  EXPECT_NE(html.find("Orders a&lt;b &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_NE(html.find("font-family: Ar\\3c ial\\3b \\7d ;"), std::string::npos);
  EXPECT_NE(html.find("张三 São Paulo"), std::string::npos);
  EXPECT_NE(html.find("<img src=\"r.files/img0.jpg\" alt=\"\"/>"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "r.files" / "img0.jpg"));
  auto [info, rc] = RunTool("jpeginfo -c " + testing::Quoted(dir / "r.files" / "img0.jpg"));
  EXPECT_EQ(rc, 0) << info;
  // Chromium shows the document (single.png, for a look) and its DOM holds
  // the texts as texts and the picture.
  if (!testing::HaveChromium()) return;
  auto [shot, src] = testing::RunChromium(dir, "--window-size=400,200 --screenshot=" + testing::Quoted(dir / "single.png"),
                                          dir / "r.html");
  EXPECT_EQ(src, 0) << shot;
  EXPECT_GT(fs::file_size(dir / "single.png"), 0u);
  auto [dom, drc] = testing::RunChromium(dir, "--dump-dom", dir / "r.html");
  EXPECT_EQ(drc, 0) << dom;
  for (const char* t : {"<title>Sales &lt;Q1&gt; &amp; \"more\"</title>", ">Orders a&lt;b &amp; \"c\"<", ">12<br>13<",
                        ">张三 São Paulo<", "<img src=\"r.files/img0.jpg\""})
    EXPECT_NE(dom.find(t), std::string::npos) << t << "\n" << dom;
}

// Control characters of a text (and of the title) are never sent to the
// browser raw: each becomes U+FFFD; tidy takes the page.
TEST_F(HtmlExportTest, ControlCharactersOfATextShowAsTheReplacementCharacter) {
  report.ReportName = "bell\x07title";
  source.Pages.push_back({&Memo(10, 10, 200, 20, "a\x02" "b\x07" "c\x1B[31md\x7F" "e")});
  filter.Multipage = false;
  filter.Navigator = false;
  AnsiString name;
  ASSERT_TRUE(Export(name));
  const std::string html = testing::ReadFileBytes((dir / "r.html").string());
  for (const unsigned char c : html)
    EXPECT_TRUE(c >= 0x20 ? c != 0x7F : (c == '\t' || c == '\r' || c == '\n')) << "byte " << int(c);
  EXPECT_NE(html.find("a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD[31md\xEF\xBF\xBD" "e"), std::string::npos) << html;
  EXPECT_NE(html.find("<title>bell\xEF\xBF\xBDtitle</title>"), std::string::npos) << html;
  ExpectTidy(dir / "r.html");
}

// A money grid goes out as its picture, as it is drawn (digit cells, the
// red line before the decimals), not as the text of its value; a text
// object beside it keeps its text.
TEST_F(HtmlExportTest, MoneyGridIsAPicture) {
  TOstraMoneyView money;
  money.SetBounds(10, 10, 150, 22);
  money.Memo.SetText("1280.5");
  money.FrameTyp = frAll;
  source.Pages.push_back({&money, &Memo(160, 10, 80, 22, "total")});
  filter.Multipage = false;
  filter.Navigator = false;
  AnsiString name;
  ASSERT_TRUE(Export(name));
  const std::string html = testing::ReadFileBytes((dir / "r.html").string());
  EXPECT_EQ(html.find("1280"), std::string::npos) << html;
  EXPECT_NE(html.find("<img src=\"r.files/img0.jpg\" alt=\"\"/>"), std::string::npos) << html;
  EXPECT_NE(html.find(">total</td>"), std::string::npos) << html;
  TBitmap picture(1, 1);
  TFileStream jpeg((dir / "r.files" / "img0.jpg").string(), fmOpenRead);
  picture.LoadFromJpeg(jpeg);
  EXPECT_EQ(picture.Width(), 151);
  EXPECT_EQ(picture.Height(), 23);
  int reddish = 0;
  for (int x = 0; x < picture.Width(); ++x)
    for (int y = 0; y < picture.Height(); ++y) {
      const TColor c = picture.Pixel(x, y);
      // The 1-pixel line comes out of the JPEG encoder paler than it went in.
      reddish += GetRValue(c) > std::max(GetGValue(c), GetBValue(c)) + 50 ? 1 : 0;
    }
  EXPECT_GT(reddish, 10);
  if (!testing::HaveChromium()) return;
  auto [shot, src] = testing::RunChromium(dir, "--window-size=300,80 --screenshot=" + testing::Quoted(dir / "money.png"),
                                          dir / "r.html");
  EXPECT_EQ(src, 0) << shot;
}

TEST_F(HtmlExportTest, PageFilesWithNavigatorListTheExportedPages) {
  ThreePages();
  filter.PageRange = "2-3";
  AnsiString name;
  ASSERT_TRUE(Export(name));
  EXPECT_TRUE(fs::exists(dir / "r.files" / "1.html"));
  EXPECT_TRUE(fs::exists(dir / "r.files" / "2.html"));
  EXPECT_FALSE(fs::exists(dir / "r.files" / "3.html"));
  ExpectGolden(dir / "r.html", "frameset.html");
  ExpectGolden(dir / "r.files" / "nav.html", "nav.html");
  ExpectGolden(dir / "r.files" / "1.html", "page1.html");
  for (const char* f : {"1.html", "2.html", "nav.html"}) ExpectTidy(dir / "r.files" / f);
  EXPECT_EQ(filter.PagesExported(), 2);
}

TEST_F(HtmlExportTest, CancelledWriterFailsAndWritesNoNavigator) {
  ThreePages();
  filter.Multipage = false;
  SetProgressFormFactory([] { return std::make_unique<TCancellingForm>(); });
  AnsiString name;
  EXPECT_FALSE(Export(name));
  EXPECT_FALSE(fs::exists(dir / "r.files" / "nav.html"));
  // What was written is a closed document.
  const std::string html = testing::ReadFileBytes((dir / "r.files" / "main.html").string());
  EXPECT_EQ(html.substr(html.size() - 28), "</table>\r\n</body>\r\n</html>\r\n");
  EXPECT_EQ(html.find("page_break\">"), std::string::npos);
  // With the archive chosen, a cancelled export writes no archive.
  filter.SetMhtpage(true);
  EXPECT_FALSE(Export(name));
  EXPECT_FALSE(fs::exists(dir / "r.mht"));
  // Nor does the HTML written for it stay in a work folder.
  const fs::path written = filter.FileName.c_str();
  ASSERT_NE(written.parent_path(), dir);
  EXPECT_FALSE(fs::exists(written.parent_path())) << written;
}

TEST_F(HtmlExportTest, ArchiveHoldsThePageAndItsPictures) {
  ThreePages();
  filter.SetMhtpage(true);
  AnsiString name;
  ASSERT_TRUE(Export(name));
  EXPECT_EQ(name, (dir / "r.mht").string());
  EXPECT_FALSE(fs::exists(dir / "r.html"));
  EXPECT_FALSE(fs::exists(dir / "r_img0.jpg"));
  const std::string check =
      "/usr/bin/python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
      " assert m.get_content_type()=='multipart/related', m.get_content_type();"
      " p=m.get_payload(); print(len(p)); print(p[0].get_content_type());"
      " print(p[1].get_content_type(), p[1]['Content-Location'].rsplit('/',1)[1]);"
      " h=p[0].get_payload(decode=True).decode('utf-8'); print('r_img0.jpg' in h, '张三' in h);"
      " assert p[1].get_payload(decode=True)[:3]==b'\\xff\\xd8\\xff'\" " +
      testing::Quoted(dir / "r.mht");
  auto [out, rc] = RunTool(check);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "2\ntext/html\nimage/jpeg r_img0.jpg\nTrue True\n");
  ExpectGolden(dir / "r.mht", "archive.mht");
  // Chromium opens the archive and shows the page's texts and its picture
  // taken from the archive (archive.png, for a look).
  if (!testing::HaveChromium()) return;
  auto [dom, drc] = testing::RunChromium(dir, "--dump-dom", dir / "r.mht");
  EXPECT_EQ(drc, 0) << dom;
  for (const char* t : {">Orders a&lt;b &amp; \"c\"<", ">张三 São Paulo<", "<img src=\"r_img0.jpg\""})
    EXPECT_NE(dom.find(t), std::string::npos) << t << "\n" << dom;
  auto [shot, src] = testing::RunChromium(dir, "--window-size=400,200 --screenshot=" + testing::Quoted(dir / "archive.png"),
                                          dir / "r.mht");
  EXPECT_EQ(src, 0) << shot;
  // The red picture stands below the heading row, at the page's left.
  TBitmap shown;
  TFileStream png((dir / "archive.png").string(), fmOpenRead);
  shown.LoadFromPng(png);
  const TColor red = shown.Pixel(23, 65);
  EXPECT_TRUE(GetRValue(red) > 200 && GetGValue(red) < 60 && GetBValue(red) < 60) << std::hex << red;
}

// Under a name that means something in an address ("#", "?", "%41", a
// blank, Chinese characters) the page names its picture percent-encoded,
// and the archive carries the picture at that address.
TEST_F(HtmlExportTest, ArchiveUnderANameThatMeansSomethingInAnAddressHoldsItsPicture) {
  ThreePages();
  const struct {
    const char* Stem;  // UTF-8
    const char* Encoded;
  } cases[] = {{"r#1", "r%231"}, {"what?", "what%3F"}, {"r%41", "r%2541"}, {"报 表", "%E6%8A%A5%20%E8%A1%A8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stem);
    TvrHTMLTableExport html;
    html.ShowDialog = false;
    html.SetMhtpage(true);
    AnsiString name = Utf8ToCp936((dir / (std::string(c.Stem) + ".html")).string());
    ASSERT_TRUE(html.Export(name, source)) << html.MhtError();
    const fs::path mht = dir / (std::string(c.Stem) + ".mht");
    EXPECT_EQ(name, Utf8ToCp936(mht.string()));
    auto [out, rc] = RunTool(
        "/usr/bin/python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
        " p=m.get_payload(); h=p[0].get_payload(decode=True).decode('utf-8');"
        " print(len(p), p[1].get_content_type(), p[1]['Content-Location'], ('src=\\\"'+sys.argv[2]+'_img0.jpg') in h)\" " +
        testing::Quoted(mht) + " '" + c.Encoded + "'");
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, std::string("2 image/jpeg thismessage:/") + c.Encoded + "_img0.jpg True\n");
  }
}

TEST_F(HtmlExportTest, FailedArchiveKeepsTheHtmlAndSaysWhere) {
  ThreePages();
  filter.SetMhtpage(true);
  AnsiString name = (dir / "missing-folder" / "r.html").string();
  EXPECT_FALSE(filter.Export(name, source));
  const AnsiString why = filter.MhtError();
  ASSERT_FALSE(why.empty());
  const size_t at = why.find("the HTML is kept in ");
  ASSERT_NE(at, AnsiString::npos) << why;
  const fs::path kept = why.substr(at + 20);
  EXPECT_TRUE(fs::exists(kept / "r.html")) << why;
  EXPECT_EQ(name, (kept / "r.html").string());
  // The page kept is whole.
  const std::string page = ReadFileBytes((kept / "r.html").string());
  EXPECT_EQ(page.substr(page.size() < 9 ? 0 : page.size() - 9), "</html>\r\n");
  fs::remove_all(kept);
}

TEST_F(HtmlExportTest, OpenAfterExportOpensTheAbsolutePath) {
  ThreePages();
  // A stand-in opener on PATH that writes down its arguments.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const fs::path log = dir / "opened.txt";
  {
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nprintf '%s|' \"$@\" >> " << testing::Quoted(log) << "\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  filter.OpenAfterExport = true;
  filter.Navigator = false;
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  AnsiString name = "r.html";
  const bool ok = filter.Export(name, source);
  fs::current_path(cwd);
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ(testing::ReadFileBytes(log.string()), (dir / "r.files" / "1.html").string() + "|");
}

TEST(HtmlToMht, TakesOnlyFilesOfThePageFolderAndReplacesTheTarget) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht";
  fs::remove_all(dir);
  fs::create_directories(dir / "page" / "sub");
  std::ofstream(dir / "secret.txt") << "not to be packed";
  std::ofstream(dir / "page" / "sub" / "a b.png") << "\x89PNG";
  std::ofstream(dir / "page" / "index.html")
      << "<html><body><img src=\"sub/a%20b.png\"><img src='../secret.txt'><img src=/etc/passwd>"
         "<a href=\"#\">x</a><a href=\"sub/\">folder</a></body></html>";
  std::ofstream(dir / "out.mht") << "old";
  AnsiString why;
  ASSERT_TRUE(HtmlToMht((dir / "page" / "index.html").string(), (dir / "out.mht").string(), &why)) << why;
  const std::string mht = testing::ReadFileBytes((dir / "out.mht").string());
  EXPECT_EQ(mht.find("old"), std::string::npos);
  EXPECT_NE(mht.find("Content-Location: thismessage:/index.html\r\n"), std::string::npos);
  EXPECT_NE(mht.find("Content-Location: thismessage:/sub/a%20b.png\r\n"), std::string::npos);
  EXPECT_EQ(mht.find("secret"), std::string::npos);
  EXPECT_EQ(mht.find("passwd"), std::string::npos);
  EXPECT_FALSE(HtmlToMht((dir / "page" / "none.html").string(), (dir / "out2.mht").string(), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(dir / "out2.mht"));
}

// References come from the markup alone: text between tags, comments,
// scripts and style sheets name no part. A reference to a file of the
// page's folder that is not there fails the conversion, with no archive
// written and the old one left, whatever else the page holds.
TEST(HtmlToMht, AMissingReferencedFileFailsAndOnlyMarkupReferences) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht-missing";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "here.png") << "\x89PNG";
  const std::string notMarkup =
      "<p>src=gone.png href=\"gone.html\" a < b, x<5 and &lt;img src=gone.jpg&gt;</p>"
      "<!-- <img src=\"gone.gif\"> --><script>if (a <b) { x = '<img src=\"gone.bmp\">'; }</script>"
      "<style><!-- .s { background: url(gone.css) } --></style>";
  const struct {
    const char* Body;
    bool Written;
    const char* Named;  // what the failure names
  } cases[] = {
      {"<img src=\"here.png\">", true, ""},
      {"<img src=\"missing.jpg\"><img src=\"here.png\">", false, "missing.jpg"},
      {"<IMG\tSRC = 'here.png'><a HREF=missing.html>x</a>", false, "missing.html"},
      {"<img alt=\"src=missing.jpg\" src=\"here.png\">", true, ""},
      {"<img src=\"here.png?x=1#y\">", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    std::ofstream(dir / "index.html", std::ios::trunc) << "<html><body>" << notMarkup << c.Body << "</body></html>";
    std::ofstream(dir / "out.mht", std::ios::trunc) << "old";
    AnsiString why;
    EXPECT_EQ(HtmlToMht((dir / "index.html").string(), (dir / "out.mht").string(), &why), c.Written) << why;
    const std::string mht = testing::ReadFileBytes((dir / "out.mht").string());
    if (c.Written) {
      EXPECT_NE(mht.find("Content-Location: thismessage:/here.png\r\n"), std::string::npos);
      EXPECT_EQ(mht.find("Content-Location: thismessage:/gone"), std::string::npos);
    } else {
      EXPECT_EQ(mht, "old");
      EXPECT_NE(why.find(c.Named), std::string::npos) << why;
    }
  }
}

// A part is written in pieces of whole base64 lines: for sizes about the
// piece's edges it is the text of the whole encoded at once. The reference
// is found in upper-case markup too.
TEST(HtmlToMht, PartsOfAnySizeAreTheirWholeBase64) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht-sizes";
  fs::remove_all(dir);
  fs::create_directories(dir);
  constexpr size_t kPiece = kBase64LineLength / 4 * 3 * 1024;
  for (size_t size : {size_t{0}, size_t{1}, size_t{56}, size_t{57}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 2}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(dir / "p.bin", std::ios::binary) << bytes;
    std::ofstream(dir / "index.html") << "<HTML><BODY><IMG SRC=\"p.bin\"></BODY></HTML>";
    AnsiString why;
    ASSERT_TRUE(HtmlToMht((dir / "index.html").string(), (dir / "out.mht").string(), &why)) << why;
    const std::string mht = testing::ReadFileBytes((dir / "out.mht").string());
    const std::string head = "Content-Location: thismessage:/p.bin\r\n\r\n";
    const size_t from = mht.find(head);
    ASSERT_NE(from, std::string::npos);
    const size_t start = from + head.size();
    const size_t end = mht.find("\r\n\r\n--", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(mht.compare(start, end - start, EncodeBase64(bytes)) == 0);
  }
}

// A page is read a piece at a time: markup that a piece's edge cuts in two
// (a picture's tag, a comment, a script, a style sheet, a link) is read as
// when the page is read whole, and the page's part is its whole base64.
TEST(HtmlToMht, MarkupAcrossAPieceEdgeIsReadWhole) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht-edges";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "here.png") << "\x89PNG";
  constexpr size_t kPiece = kBase64LineLength / 4 * 3 * 1024;
  const struct {
    const char* Markup;
    bool Written;
    bool HasPicture;
  } cases[] = {
      {"<img src=\"here.png\">", true, true},
      {"<IMG alt='a > b' SRC = here.png >", true, true},
      {"<!-- <img src=\"gone.gif\"> -->", true, false},
      {"<script>x = '<img src=\"gone.bmp\">';</script>", true, false},
      {"<style><img src=\"gone.css\"></style>", true, false},
      {"<a href=\"missing.html\">x</a>", false, false},
  };
  const std::string start = "<html><body>";
  for (const auto& c : cases)
    for (size_t before : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{7}, size_t{12}, size_t{30}}) {
      SCOPED_TRACE(std::string(c.Markup) + " starting " + std::to_string(before) + " bytes before the edge");
      const std::string page =
          start + std::string(kPiece - before - start.size(), 'x') + c.Markup + "</body></html>";
      std::ofstream(dir / "index.html", std::ios::trunc) << page;
      AnsiString why;
      const bool written = HtmlToMht((dir / "index.html").string(), (dir / "out.mht").string(), &why);
      EXPECT_EQ(written, c.Written) << why;
      if (!written) {
        EXPECT_NE(why.find("missing.html"), std::string::npos) << why;
        continue;
      }
      const std::string mht = testing::ReadFileBytes((dir / "out.mht").string());
      EXPECT_EQ(mht.find("Content-Location: thismessage:/here.png\r\n") != std::string::npos, c.HasPicture);
      const std::string head = "Content-Location: thismessage:/index.html\r\n\r\n";
      const size_t from = mht.find(head);
      ASSERT_NE(from, std::string::npos);
      const std::string encoded = EncodeBase64(page.substr(0, kPiece)) + "\r\n" + EncodeBase64(page.substr(kPiece));
      EXPECT_TRUE(mht.compare(from + head.size(), encoded.size(), encoded) == 0);
    }
}

// An archive made while its page is written (the page handed over in
// blocks of any size, the page's file written beside it) is the archive of
// the written page: its parts, its frames' parts and its bytes; and a page
// that refers to a file that is not there fails it alike, leaving the old
// target as it was.
TEST(HtmlToMht, AnArchiveMadeAsItsPageIsWrittenIsThatOfThePage) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht-streamed";
  fs::remove_all(dir);
  fs::create_directories(dir / "f");
  std::ofstream(dir / "here.png") << "\x89PNG";
  std::ofstream(dir / "f" / "frame.html") << "<html><img src=\"in-frame.png\"></html>";
  std::ofstream(dir / "f" / "in-frame.png") << "\x89PNG frame";
  constexpr size_t kPiece = kBase64LineLength / 4 * 3 * 1024;
  const auto Count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  };
  const std::string filler(kPiece - 3, 'x');  // the tags after it cross a piece's edge
  for (const bool missing : {false, true}) {
    const std::string page = "<html><body>" + filler + "<img src=\"here.png\">" + filler +
                             "<iframe src=\"f/frame.html\"></iframe>" + (missing ? "<a href=gone.html>x</a>" : "") +
                             filler + "<img src=\"here.png\"></body></html>";
    std::ofstream(dir / "index.html", std::ios::trunc | std::ios::binary) << page;
    std::ofstream(dir / "whole.mht", std::ios::trunc) << "old";
    AnsiString why;
    const bool whole = HtmlToMht((dir / "index.html").string(), (dir / "whole.mht").string(), &why);
    EXPECT_EQ(whole, !missing) << why;
    const std::string expected = testing::ReadFileBytes((dir / "whole.mht").string());
    if (!missing) {
      for (const char* part : {"thismessage:/index.html", "thismessage:/here.png", "thismessage:/f/frame.html",
                               "thismessage:/f/in-frame.png"})
        EXPECT_EQ(Count(expected, std::string("Content-Location: ") + part + "\r\n"), 1) << part;
    }
    // Each block copied in, or handed over in one buffer that comes back
    // to be filled again, as the page's writer hands its lines over.
    for (const bool handedOver : {false, true})
      for (const size_t block : {size_t{1}, size_t{1000}, kPiece - 1, kPiece, kPiece + 5, page.size()}) {
        SCOPED_TRACE(std::to_string(block) + (missing ? "-byte blocks, a file missing" : "-byte blocks") +
                     (handedOver ? ", handed over" : ", copied"));
        std::ofstream(dir / "out.mht", std::ios::trunc) << "old";
        AnsiString failed;
        bool written = false;
        {
          TMhtArchive archive((dir / "index.html").string(), (dir / "out.mht").string());
          std::string buffer;
          for (size_t at = 0; at < page.size(); at += block) {
            if (!handedOver) {
              archive.AddPage(std::string_view(page).substr(at, block));
              continue;
            }
            buffer.append(page, at, block);
            archive.HandOverPage(buffer);
            EXPECT_TRUE(buffer.empty());
          }
          written = archive.Finish(&failed);
        }
        EXPECT_EQ(written, !missing) << failed;
        if (missing) {
          EXPECT_NE(failed.find("gone.html"), std::string::npos) << failed;
        }
        EXPECT_TRUE(testing::ReadFileBytes((dir / "out.mht").string()) == expected);
      }
  }
  // An archive given up before its end leaves no file.
  {
    TMhtArchive archive((dir / "index.html").string(), (dir / "dropped.mht").string());
    archive.AddPage("<html>");
  }
  EXPECT_FALSE(fs::exists(dir / "dropped.mht"));
  for (const auto& f : fs::directory_iterator(dir)) EXPECT_EQ(f.path().filename().string().find(".vessa-save"), std::string::npos) << f.path();
}

// The archive's file cannot take the page (a full disk: here a file size
// limit): the archive fails with the reason, whether its page is handed
// over in blocks or read from its file, and leaves the old target as it
// was and no file of its own; it neither hangs nor says it was written.
TEST(HtmlToMht, AWriteThatFailsFailsTheArchive) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "html-samples" / "mht-full";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string page = "<html><body>";
  while (page.size() < (3 << 20)) page += "<tr height=\"18\"><td width=\"170\" class=\"s0\">Customer</td></tr>\r\n";
  page += "</body></html>";
  std::ofstream(dir / "index.html", std::ios::binary) << page;
  constexpr rlim_t kLimit = 1 << 20;  // the page is three times larger
  for (const bool handedOver : {true, false}) {
    SCOPED_TRACE(handedOver ? "handed over" : "read from its file");
    std::ofstream(dir / "out.mht", std::ios::trunc) << "old";
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = was;
    limited.rlim_cur = kLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    AnsiString why;
    bool written = false;
    if (handedOver) {
      TMhtArchive archive((dir / "index.html").string(), (dir / "out.mht").string());
      std::string block;
      for (size_t at = 0; at < page.size(); at += 1 << 16) {
        block.append(page, at, 1 << 16);
        archive.HandOverPage(block);
      }
      written = archive.Finish(&why);
    } else {
      written = HtmlToMht((dir / "index.html").string(), (dir / "out.mht").string(), &why);
    }
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(written);
    EXPECT_NE(why.find("out.mht"), std::string::npos) << why;
    EXPECT_EQ(testing::ReadFileBytes((dir / "out.mht").string()), "old");
    for (const auto& f : fs::directory_iterator(dir))
      EXPECT_EQ(f.path().filename().string().find(".vessa-save"), std::string::npos) << f.path();
  }
}

}  // namespace
}  // namespace vr
