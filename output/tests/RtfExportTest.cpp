// The RTF export over text lines of real text objects and real picture
// objects: tab stops and table cells at the texts' positions, formatting
// written only where it changes, colours, page breaks, empty rows, the
// metafile around a picture's bitmap (also for a picture that is not a
// bitmap), golden documents of both modes and LibreOffice's reading of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/TvrPictureView.h"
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

TEST(RtfExport, TextsStandAtTabStopsOrBeginTheirCells) {
  TvrRTFExport f;
  EXPECT_EQ(Body(RunExport(f, kTwoTexts)),
            "\\pard\\tx200\\tx2000{\\tab\\f0\\fs18\\cf1 one\\tab two\\par}\r\n\\par}");
  f.ConvertToTable = true;
  EXPECT_EQ(Body(RunExport(f, kTwoTexts)),
            "\\trowd \\trgaph108\\trleft200\\cellx2000\\cellx3077 \\pard \\intbl {\\f0\\fs18\\cf1 one}\\cell "
            "{\\f0\\fs18\\cf1 two}\\cell \\pard \\intbl \\row\r\n\\pard\r\n\\par}");
  // A right-aligned text stands at its right edge; its cell begins at its
  // rectangle's left edge (100 pixels, 1538 twips) and has a width.
  const std::vector<TPageSpec> right = {{{13, 0, "one", {13, 0, 100, 14}}, {130, 0, "9", {100, 0, 130, 14}, 0, true}}};
  EXPECT_EQ(Body(RunExport(f, right)).substr(0, 48), "\\trowd \\trgaph108\\trleft200\\cellx1538\\cellx2000 ");
}

TEST(RtfExport, WhiteTextIsBlackAndTablesListFontsAndColours) {
  TvrRTFExport f;
  TvrMemoView white;
  white.Font.Color = clWhite;
  white.Font.Name = "Arial";
  white.Font.Style = fsBold | fsUnderline;
  TMemoryStream out;
  f.Stream = &out;
  f.BeginExport();
  f.BeginPage();
  f.ExportTextLine({0, 0, 50, 14}, 0, 0, Utf8ToCp936("张三 {x}\\"), 0, &white);
  f.EndPage();
  f.EndExport();
  const std::string doc = out.Bytes();
  EXPECT_NE(doc.find("{\\fonttbl{\\f0 Arial}}\r\n{\\colortbl;\\red0\\green0\\blue0;}\r\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\\tab\\f0\\fs18\\b\\ul\\cf1 \\u24352?\\u19977? \\{x\\}\\\\\\par}"), std::string::npos) << doc;
}

TEST(RtfExport, PageBreaksAndEmptyRowsFollowTheirOptions) {
  const std::vector<TPageSpec> pages = {{{0, 0, "a", {}}, {0, 28, "b", {}}}, {{0, 0, "c", {}}}};
  struct Case {
    bool PageBreaks, KillEmptyLines;
    int Pages, EmptyRows;
  };
  for (const Case c : {Case{false, false, 0, 1}, Case{true, false, 1, 1}, Case{true, true, 1, 0}}) {
    TvrRTFExport f;
    f.PageBreaks = c.PageBreaks;
    f.KillEmptyLines = c.KillEmptyLines;
    const std::string body = Body(RunExport(f, pages));
    auto count = [&](const std::string& what) {
      int n = 0;
      for (size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\\page\r\n"), c.Pages) << body;
    EXPECT_EQ(count("{\\pard \\par}"), c.EmptyRows) << body;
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
  EXPECT_NE(doc.find("\\pard\\phmrg\\posx200\\posy400\\absh320\\absw320{\\pict\\wmetafile8\\picw424\\pich424 "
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
    auto [text, trc] = RunTool("pdftotext -layout '" + (dir / name).replace_extension(".pdf").string() + "' -");
    ASSERT_EQ(trc, 0) << conv << text;
    // Every text of both pages, whole: in table mode each cell is wide
    // enough for its text (the right-aligned one's too).
    for (const char* t : {"Orders", "Name", "Qty", "张三", "12", "Total", "say \"hi\"; bye", "Page 2"})
      EXPECT_NE(text.find(t), std::string::npos) << name << ": " << t << "\n" << text;
  }
}

}  // namespace
}  // namespace vr
