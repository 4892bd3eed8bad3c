// Documents written through the PDF writer and checked by outside readers:
// qpdf checks structure and encryption (opening with the user and the owner
// password), poppler extracts text, lists fonts and renders pages (of a
// report with shapes, check boxes and rounded rectangles too). The files
// stay in <build>/output/pdf-samples for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "output/TOstraFrPDFExport.h"
#include "output/pdf/TPdfContext.h"
#include "output/TFontManager.h"
#include "output/pdf/TPdfPage.h"
#include "output/tests/TableExportSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/graphics/tests/JpegFixture.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

fs::path SampleDir() {
  fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "pdf-samples";
  fs::create_directories(dir);
  return dir;
}

using testing::Quoted;
using testing::RenderFirstPdfPage;
using testing::RunTool;

// Writes a document through build(ctx) and returns its path.
template <class Build>
fs::path WriteDocument(const char* name, int keyBits, int32_t permissions, const AnsiString& owner,
                       const AnsiString& user, Build build) {
  fs::path path = SampleDir() / name;
  TFileStream out(path.string(), fmCreate);
  TPdfContext ctx(out, 595, 842, keyBits, permissions, owner, user);
  build(ctx);
  ctx.Finish(true);
  return path;
}

void ExpectQpdfCheckPasses(const fs::path& file, const std::string& password = "") {
  auto [out, rc] = RunTool("qpdf " + (password.empty() ? "" : "--password='" + password + "' ") + "--check " + Quoted(file));
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
}

// Text in CP936 as the engine holds it, added as a word.
void AddText(TPdfContext& ctx, const char* utf8, int x, int y) {
  ctx.CurrentPage->AddWord(Cp936ToUtf16(Utf8ToCp936(utf8)), x * 100, y * 100);
}

TEST(PdfOutsideTools, EmptyDocumentPassesQpdfCheck) {
  fs::path file = WriteDocument("empty.pdf", 0, 0, "", "", [](TPdfContext&) {});
  ExpectQpdfCheckPasses(file);
  auto [pages, rc] = RunTool("qpdf --show-npages " + Quoted(file));
  EXPECT_EQ(pages, "0\n");
}

TEST(PdfOutsideTools, EncryptedDocumentsOpenWithEitherPasswordAndShowPermissions) {
  // Print and copy allowed, modify not: base 0x7FFFF0C0 + 0x804 + 0x210.
  const int32_t p = int32_t(0x7FFFF0C0u | 0x804u | 0x210u);
  const struct {
    const char* name;
    int bits;
    const char* revision;
  } cases[] = {{"encrypted-40.pdf", 40, "R = 2"}, {"encrypted-128.pdf", 128, "R = 3"}};
  for (const auto& c : cases) {
    fs::path file = WriteDocument(c.name, c.bits, p, "Owner#1", "user pw", [](TPdfContext& ctx) {
      ctx.NewPage();
      ctx.SetInfo("Vessa Reports", "tests", "Encrypted", "pdfcore", "subject", "k");
      ctx.AddLink("https://example.com/", 10, 10, 100, 30);
      ctx.SelectFont("Arial", 14, false, false);
      AddText(ctx, "Protected figures", 50, 50);
      ctx.SelectFont(Utf8ToCp936("宋体"), 14, false, false);
      AddText(ctx, "机密数据", 50, 80);
    });
    ExpectQpdfCheckPasses(file, "user pw");
    ExpectQpdfCheckPasses(file, "Owner#1");
    auto [wrong, rc] = RunTool("qpdf --password=nope --check " + Quoted(file));
    EXPECT_NE(rc, 0) << "a wrong password opened " << c.name;

    auto [user, rcUser] = RunTool("qpdf --password='user pw' --show-encryption " + Quoted(file));
    EXPECT_EQ(rcUser, 0) << user;
    EXPECT_NE(user.find(c.revision), std::string::npos) << user;
    EXPECT_NE(user.find("P = " + std::to_string(p)), std::string::npos) << user;
    EXPECT_NE(user.find("print high resolution: allowed"), std::string::npos) << user;
    EXPECT_NE(user.find("extract for any purpose: allowed"), std::string::npos) << user;
    EXPECT_NE(user.find("modify other: not allowed"), std::string::npos) << user;
    EXPECT_NE(user.find("Supplied password is user password"), std::string::npos) << user;
    auto [owner, rcOwner] = RunTool("qpdf --password='Owner#1' --show-encryption " + Quoted(file));
    EXPECT_NE(owner.find("Supplied password is owner password"), std::string::npos) << owner;

    // The information strings are enciphered and read back in clear.
    auto [info, rcInfo] = RunTool("pdfinfo -upw 'user pw' " + Quoted(file));
    EXPECT_NE(info.find("Encrypted"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          pdfcore"), std::string::npos) << info;

    // Enciphered content and font streams read back exactly with either password.
    for (const char* option : {"-upw 'user pw'", "-opw 'Owner#1'"}) {
      auto [text, rcText] = RunTool(std::string("pdftotext ") + option + " " + Quoted(file) + " -");
      EXPECT_EQ(rcText, 0) << text;
      EXPECT_EQ(text, "Protected figures\n机密数据\n\n\f") << option;
    }
    auto [fonts, rcFonts] = RunTool("pdffonts -upw 'user pw' " + Quoted(file));
    EXPECT_NE(fonts.find("AAAAAA+LiberationSans"), std::string::npos) << fonts;
    std::string png = std::string(c.name).substr(0, std::string(c.name).size() - 4);
    auto [render, rcRender] =
        RunTool("pdftoppm -upw 'user pw' -r 60 -png " + Quoted(file) + " " + Quoted(SampleDir() / png));
    EXPECT_EQ(rcRender, 0) << render;
  }
}

TEST(PdfOutsideTools, LatinAndChineseTextInEmbeddedSubsets) {
  fs::path file = WriteDocument("text.pdf", 0, 0, "", "", [](TPdfContext& ctx) {
    ctx.NewPage();
    ctx.SetInfo("Vessa Reports", "tests", Utf8ToCp936("销售报表 2026"), "pdfcore", "", "");
    ctx.SelectFont("Arial", 14, false, false);
    AddText(ctx, "Quarterly report (draft) 100%", 50, 50);
    ctx.SelectFont("Arial", 14, true, false);  // no bold face needed: real or simulated
    AddText(ctx, "Total: 1,234.50", 50, 80);
    ctx.SelectFont(Utf8ToCp936("宋体"), 16, false, false);
    AddText(ctx, "销售报表 二〇二六年", 50, 120);
    ctx.SelectFont("Times New Roman", 12, false, true);
    AddText(ctx, "Italic line", 50, 160);
    ctx.TextColor = 0x0000C0;  // red
    ctx.SelectFont("Courier New", 10, false, false);
    AddText(ctx, "Page 1", 50, 200);
    ctx.NewPage();
    ctx.SelectFont(Utf8ToCp936("宋体"), 12, false, false);
    AddText(ctx, "第二页 Second page", 40, 40);
  });
  ExpectQpdfCheckPasses(file);

  auto [text, rc] = RunTool("pdftotext -layout " + Quoted(file) + " -");
  EXPECT_EQ(rc, 0) << text;
  for (const char* line : {"Quarterly report (draft) 100%", "Total: 1,234.50", "销售报表 二〇二六年", "Italic line",
                           "Page 1", "第二页 Second page"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from:\n" << text;

  auto [info, rcInfo] = RunTool("pdfinfo " + Quoted(file));
  EXPECT_NE(info.find("Title:           销售报表 2026\n"), std::string::npos) << info;

  auto [fonts, rcFonts] = RunTool("pdffonts " + Quoted(file));
  EXPECT_EQ(rcFonts, 0) << fonts;
  // Every font is an embedded subset: "+" tag, TrueType, emb yes, sub yes.
  std::istringstream lines(fonts);
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("AAAAAA+", 0) != 0) continue;
    ++listed;
    EXPECT_NE(line.find("TrueType"), std::string::npos) << line;
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
  }
  EXPECT_GE(listed, 3) << fonts;

  auto [render, rcRender] = RunTool("pdftoppm -r 60 -png " + Quoted(file) + " " + Quoted(SampleDir() / "text"));
  EXPECT_EQ(rcRender, 0) << render;
  EXPECT_TRUE(fs::exists(SampleDir() / "text-1.png"));
  EXPECT_TRUE(fs::exists(SampleDir() / "text-2.png"));
}

// Characters past U+FFFF come through the system's text as four-byte
// sequences and reach the page as surrogate pairs: each is one character of
// the font (its glyph found through the face's full-Unicode map), one width,
// and one pair in the ToUnicode map. DejaVu Sans holds U+1F600 and U+1F0A1.
TEST(PdfOutsideTools, CharactersPastTheSixteenBitRangeKeepTheirGlyphsAndText) {
  auto [face, rcFace] = RunTool("fc-list ':family=DejaVu Sans:style=Book:charset=1f600 1f0a1' family");
  if (face.empty()) GTEST_SKIP() << "no installed face holds U+1F600 and U+1F0A1";
  std::string toUnicode, content;
  int spaceWidth = 0, pairWidth = 0;
  fs::path file = WriteDocument("supplementary.pdf", 0, 0, "", "", [&](TPdfContext& ctx) {
    ctx.NewPage();
    ctx.SelectFont("DejaVu Sans", 20, false, false);
    spaceWidth = PdfFontManager().TextWidth(u"x");
    pairWidth = PdfFontManager().TextWidth(u"\U0001F600");
    AddText(ctx, "Smile \U0001F600 card \U0001F0A1!", 50, 50);
  });
  ExpectQpdfCheckPasses(file);
  EXPECT_GT(pairWidth, spaceWidth / 2);  // one glyph's advance, not two units of the missing glyph
  auto [text, rc] = RunTool("pdftotext " + Quoted(file) + " -");
  EXPECT_NE(text.find("Smile \U0001F600 card \U0001F0A1!"), std::string::npos) << text;
  auto [fonts, rcFonts] = RunTool("pdffonts " + Quoted(file));
  EXPECT_NE(fonts.find("AAAAAA+DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts;
  auto [qdf, rcQdf] = RunTool("qpdf --qdf --object-streams=disable " + Quoted(file) + " -");
  EXPECT_NE(qdf.find("<D83DDE00>"), std::string::npos);  // the pair in the ToUnicode map
  EXPECT_NE(qdf.find("<D83CDCA1>"), std::string::npos);
  auto [render, rcRender] = RunTool("pdftoppm -r 100 -png -singlefile " + Quoted(file) + " " +
                                    Quoted(SampleDir() / "supplementary"));
  EXPECT_EQ(rcRender, 0) << render;
}

TEST(PdfOutsideTools, RasterFaceBecomesATracedType3Font) {
  // A raster face of the catalogue, drawn from an outline file so that the
  // test needs no bitmap fonts installed.
  auto [path, rcPath] = RunTool("fc-match -f '%{file}' 'Liberation Sans'");
  ASSERT_EQ(rcPath, 0);
  TFontDescription raster;
  raster.FaceName = "Vessa Raster Face";
  raster.FullName = "Vessa Raster Face";
  raster.Path = path;
  PdfFontManager().RegisterPhysicalFont(raster, RASTER_FONTTYPE);

  fs::path file = WriteDocument("type3.pdf", 0, 0, "", "", [](TPdfContext& ctx) {
    ctx.NewPage();
    ctx.SelectFont("Vessa Raster Face", 24, false, false);
    AddText(ctx, "Raster 42", 50, 50);
    ctx.SelectFont("Vessa Raster Face", 24, true, false);  // bold is simulated
    AddText(ctx, "Bold", 50, 100);
  });
  ExpectQpdfCheckPasses(file);
  auto [fonts, rcFonts] = RunTool("pdffonts " + Quoted(file));
  EXPECT_NE(fonts.find("AAAAAA+VessaRasterFace"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  auto [text, rc] = RunTool("pdftotext " + Quoted(file) + " -");
  EXPECT_NE(text.find("Raster 42"), std::string::npos) << text;
  EXPECT_NE(text.find("Bold"), std::string::npos) << text;
  auto [render, rcRender] = RunTool("pdftoppm -r 60 -png " + Quoted(file) + " " + Quoted(SampleDir() / "type3"));
  EXPECT_EQ(rcRender, 0) << render;
}

// Runs the filter over one page of width x height PDF units into file, a
// report current as in a real run; draw hands the page its objects.
void ExportPage(TOstraFrPDFExport& filter, const fs::path& file, int width, int height,
                const std::function<void()>& draw) {
  auto savedReport = Engine().CurReport;
  auto savedMode = Engine().DocMode;
  TvrReport report(nullptr);
  Engine().DocMode = dmPrinting;
  Engine().CurReport = &report;
  report.CurrentFilter = &filter;
  {
    TFileStream out(file.string(), fmCreate);
    filter.Stream = &out;
    filter.BeginExport();
    filter.Document->SetPageSize(width, height);
    filter.BeginPage();
    draw();
    filter.EndPage();
    filter.EndExport();
    filter.Stream = nullptr;
  }
  Engine().CurReport = savedReport;
  Engine().DocMode = savedMode;
}

// The export filter's protection and pictures as readers see them: a
// 128-bit document that allows printing only, one picture as an RGB image
// and a text object's text behind the user password.
TEST(PdfOutsideTools, ProtectedExportWithAPicture) {
  TOstraFrPDFExport filter;
  filter.UseSecurity = true;
  filter.SecurityLevel = kPdfSecurity128;
  filter.AllowPrint = true;
  filter.OwnerPassword = "Owner#2";
  filter.UserPassword = "reader";
  filter.Title = Utf8ToCp936("订单报表");
  const fs::path file = SampleDir() / "export-protected.pdf";
  ExportPage(filter, file, 400, 300, [] {
    TvrPictureView picture;
    picture.SetBounds(20, 20, 100, 100);
    picture.Picture.Assign(TBitmap(200, 100, clBlue));
    picture.ExportData();
    TvrMemoView memo;
    memo.SetBounds(20, 140, 300, 20);
    memo.Memo.SetText(Utf8ToCp936("合计 Total"));
    memo.ExportData();
  });

  ExpectQpdfCheckPasses(file, "reader");
  auto [enc, rcEnc] = RunTool("qpdf --password=reader --show-encryption " + Quoted(file));
  EXPECT_NE(enc.find("R = 3"), std::string::npos) << enc;
  EXPECT_NE(enc.find("P = " + std::to_string(0x7FFFF8C4)), std::string::npos) << enc;
  EXPECT_NE(enc.find("print high resolution: allowed"), std::string::npos) << enc;
  EXPECT_NE(enc.find("extract for any purpose: not allowed"), std::string::npos) << enc;
  auto [images, rcImages] = RunTool("pdfimages -upw reader -list " + Quoted(file));
  EXPECT_EQ(rcImages, 0) << images;
  EXPECT_NE(images.find("image     100    50  rgb     3   8"), std::string::npos) << images;
  auto [text, rcText] = RunTool("pdftotext -upw reader " + Quoted(file) + " -");
  EXPECT_NE(text.find("合计 Total"), std::string::npos) << text;
}

// Pictures of zero width or height give no image object at all (an image of
// no pixels is invalid), and a barcode, which takes its symbol's length while
// it draws, reaches the PDF whole although its stored width is smaller: its
// image is as wide as the drawn symbol and reads back. A money grid is drawn
// (its digit cells), without its amount's text on top of them.
TEST(PdfOutsideTools, EmptyPicturesAreSkippedAndABarcodeKeepsItsLength) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  TOstraFrPDFExport filter;
  const fs::path file = SampleDir() / "export-sizes.pdf";
  int drawnWidth = 0;
  ExportPage(filter, file, 600, 300, [&drawnWidth] {
    struct TCase {
      int w, h, pw, ph;
    } cases[] = {{0, 40, 20, 20}, {40, 0, 20, 20}, {40, 40, 0, 20}, {40, 40, 20, 0}, {40, 40, 0, 0}};
    int x = 10;
    for (const TCase& c : cases) {
      TvrPictureView empty;
      empty.SetBounds(x, 10, c.w, c.h);
      TBitmap b;
      b.SetSize(c.pw, c.ph);
      empty.Picture.Assign(b);
      empty.ExportData();
      x += 50;
    }
    TvrBarCodeView bar;
    bar.SetBounds(20, 100, 40, 60);
    bar.BarType = bcCode128B;
    bar.Memo.SetText("ORD-00042");
    bar.ExportData();
    TOstraMoneyView money;
    money.SetBounds(300, 200, 240, 24);
    money.Memo.SetText("1234.5");
    money.ExportData();
    TvrBarCodeView measured;  // the width the symbol takes when drawn
    measured.SetBounds(0, 0, 40, 60);
    measured.BarType = bcCode128B;
    measured.Memo.SetText("ORD-00042");
    TBitmap scratch(1, 1);
    measured.Draw(scratch.Canvas());
    drawnWidth = measured.GetWidth();
  });
  ExpectQpdfCheckPasses(file);
  ASSERT_GT(drawnWidth, 40);
  auto [images, rc] = RunTool("pdfimages -list " + Quoted(file));
  ASSERT_EQ(rc, 0) << images;
  // One row of the listing: page, number, "image", width, height ...
  std::istringstream rows(images);
  std::string line;
  std::vector<std::pair<int, int>> sizes;
  while (std::getline(rows, line)) {
    std::istringstream row(line);
    int pageNo, num, w, h;
    std::string type;
    if (row >> pageNo >> num >> type >> w >> h && type == "image") sizes.emplace_back(w, h);
  }
  ASSERT_EQ(sizes.size(), 2u) << images;
  EXPECT_EQ(sizes[0], std::make_pair(drawnWidth + 1, 61)) << images;
  EXPECT_EQ(sizes[1], std::make_pair(241, 25)) << images;
  auto [text, rcText] = RunTool("pdftotext " + Quoted(file) + " -");
  EXPECT_EQ(text.find("1234"), std::string::npos) << text;
  // The page with white around the symbol, at three times its pixels.
  const fs::path prefix = SampleDir() / "export-sizes";
  ASSERT_EQ(RunTool("pdftoppm -r 288 -png " + Quoted(file) + " " + Quoted(prefix)).second, 0);
  auto [code, rcCode] = RunTool("zbarimg -q " + Quoted(SampleDir() / "export-sizes-1.png"));
  EXPECT_NE(code.find("ORD-00042"), std::string::npos) << code;
}

// A picture holding a stored metafile goes into the PDF as vector drawing
// and text, and draws there as it does on the canvas: a red square, a blue
// line and a caption.
TEST(PdfOutsideTools, MetafilePictureDrawsAsOnTheCanvas) {
  fixtures::TEmfBuilder emf(0, 0, 2540, 1270);  // 100 x 50 logical units, 96 x 48 pixels
  emf.Brush(1, 0x0000FF).Select(1).Polygon16({{0, 0}, {50, 0}, {50, 50}, {0, 50}});
  emf.Pen(2, 2, 0xFF0000).Select(2).Polyline16({{60, 40}, {99, 40}});
  emf.Font(3, -10, u"Arial").Select(3).Text(60, 10, u"Logo");
  TOstraFrPDFExport filter;
  TvrPictureView picture;
  picture.SetBounds(20, 20, 200, 100);
  picture.Picture.LoadFromBytes(emf.Bytes());
  const fs::path file = SampleDir() / "export-metafile.pdf";
  ExportPage(filter, file, 200, 120, [&] { picture.ExportData(); });

  ExpectQpdfCheckPasses(file);
  auto [text, rcText] = RunTool("pdftotext " + Quoted(file) + " -");
  EXPECT_NE(text.find("Logo"), std::string::npos) << text;
  auto [images, rcImages] = RunTool("pdfimages -list " + Quoted(file));
  EXPECT_EQ(images.find("rgb"), std::string::npos) << images;  // no pixels: drawn as vectors
  // At 72 dots per inch a PDF unit is a pixel: the picture (200 x 100 report
  // pixels) sits at (16, 16) and is 160 x 80 wide.
  auto [render, rcRender] = RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(file) + " " +
                                    Quoted(SampleDir() / "export-metafile"));
  ASSERT_EQ(rcRender, 0) << render;
  TBitmap pdf;
  TFileStream png((SampleDir() / "export-metafile.png").string(), fmOpenRead);
  pdf.LoadFromPng(png);
  TBitmap canvas(160, 80, clWhite);
  canvas.Canvas().StretchDraw(Rect(0, 0, 160, 80), *picture.Picture.Graphic());
  TMemoryStream canvasPng;
  canvas.SaveToPng(canvasPng);
  TFileStream((SampleDir() / "export-metafile-canvas.png").string(), fmCreate).WriteBytes(canvasPng.Bytes());
  for (auto [x, y] : {std::pair{40, 40}, {10, 70}, {150, 5}, {130, 63}, {100, 50}}) {
    const TColor onCanvas = canvas.Pixel(x, y), inPdf = pdf.Pixel(16 + x, 16 + y);
    EXPECT_EQ(onCanvas, inPdf) << x << "," << y;
  }
  EXPECT_EQ(canvas.Pixel(40, 40), clRed);
  EXPECT_EQ(canvas.Pixel(130, 63), clBlue);
}

// JPEG pictures as poppler reads them: a colour and a grey one, each its
// stored file under the DCT filter in the colour space its components
// need, render the way round they were made (red or dark on the left, blue
// or light on the right), in a protected document too.
TEST(PdfOutsideTools, JpegPicturesReadBackAsTheirOwnData) {
  const std::string colour = fixtures::MakeJpeg(80, 40), grey = fixtures::MakeJpeg(80, 40, {1, false});
  for (int keyBits : {0, 128}) {
    SCOPED_TRACE(keyBits);
    const std::string name = keyBits ? "jpeg-pictures-protected" : "jpeg-pictures";
    TPicture colourPicture, greyPicture;
    colourPicture.LoadFromBytes(colour);
    greyPicture.LoadFromBytes(grey);
    const fs::path file = WriteDocument((name + ".pdf").c_str(), keyBits, keyBits ? kPdfPermissionBase : 0, "o", "",
                                        [&](TPdfContext& ctx) {
                                          TPdfPage* page = ctx.NewPage();
                                          page->DrawImage(10, 10, 160, 80, *colourPicture.Graphic());
                                          page->DrawImage(10, 110, 160, 80, *greyPicture.Graphic());
                                        });
    ExpectQpdfCheckPasses(file);
    auto [images, rc] = RunTool("pdfimages -list " + Quoted(file));
    ASSERT_EQ(rc, 0) << images;
    EXPECT_NE(images.find("image      80    40  rgb     3   8  jpeg"), std::string::npos) << images;
    EXPECT_NE(images.find("image      80    40  gray    1   8  jpeg"), std::string::npos) << images;
    auto [render, rcRender] =
        RunTool("pdftoppm -r 72 -png -singlefile " + Quoted(file) + " " + Quoted(SampleDir() / name));
    ASSERT_EQ(rcRender, 0) << render;
    TBitmap shown;
    TFileStream png((SampleDir() / (name + ".png")).string(), fmOpenRead);
    shown.LoadFromPng(png);
    const TColor red = shown.Pixel(40, 50), blue = shown.Pixel(140, 50);
    const TColor dark = shown.Pixel(40, 150), light = shown.Pixel(140, 150);
    EXPECT_TRUE(GetRValue(red) > 200 && GetBValue(red) < 60) << std::hex << red;
    EXPECT_TRUE(GetBValue(blue) > 200 && GetRValue(blue) < 60) << std::hex << blue;
    EXPECT_TRUE(GetRValue(dark) < 80 && GetRValue(dark) == GetBValue(dark)) << std::hex << dark;
    EXPECT_TRUE(GetRValue(light) > 180 && GetRValue(light) == GetBValue(light)) << std::hex << light;
  }
}

// Shapes, check boxes and rounded rectangles of a built report in the PDF
// export of a program that draws (the Qt backend installed): the shapes and
// check boxes are drawn as images, the check box's mark comes as its text
// line, and the rounded rectangle as a framed text. Poppler's rendering
// (shape-objects-1.png) shows the shapes' fills.
bool Near(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

TEST(ShapeObjectsPdf, ShapesAndCheckBoxesReachThePdfAsImagesAndText) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  InstallObjectKinds();
  StartEngine();
  testing::TEngineGuard guard;
  testing::UseGlobalServices();
  TvrReport report(nullptr);
  report.ShowProgress = false;
  TvrPage& page = report.Pages.Add();
  // A4 of its own: a new page without a known start-up paper keeps the
  // paper the engine's printer was last given (by whichever test ran before).
  page.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
  auto* band = new TvrBandView;
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 718, 200);
  band->Name = "Band1";
  page.AddObject(std::unique_ptr<TvrView>(band));
  // Shape1, a yellow rectangle, and Shape2, a lime ellipse.
  for (int i = 0; i < 2; ++i) {
    auto* shape = new TvrShapeView;
    shape->SetBounds(20 + 140 * i, 30, 120, 80);
    shape->ShapeType = i == 0 ? skRectangle : skEllipse;
    shape->FillColor = i == 0 ? clYellow : clLime;
    shape->Name = "Shape" + IntToStr(i + 1);
    page.AddObject(std::unique_ptr<TvrView>(shape));
  }
  auto* check = new TvrCheckBoxView;
  check->SetBounds(300, 30, 30, 30);
  check->Memo.Add("1");
  check->CheckColor = clRed;
  check->Name = "Check1";
  page.AddObject(std::unique_ptr<TvrView>(check));
  auto* rr = new TvrRoundRectView;
  rr->SetBounds(360, 30, 200, 50);
  rr->Memo.Add("rounded caption");
  rr->Name = "RoundRect1";
  page.AddObject(std::unique_ptr<TvrView>(rr));
  ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;

  const fs::path dir = SampleDir();
  AnsiString file = (dir / "shape-objects.pdf").string();
  TOstraFrPDFExport pdf;
  pdf.ShowDialog = false;
  ASSERT_TRUE(report.ExportTo(pdf, file));
  EXPECT_EQ(pdf.ObjectsNotDrawn, 0);

  auto [qpdf, rc] = RunTool("qpdf --check " + Quoted(fs::path(file)));
  EXPECT_EQ(rc, 0) << qpdf;
  auto [text, rcText] = RunTool("pdftotext -layout '" + file + "' -");
  EXPECT_NE(text.find("rounded caption"), std::string::npos) << text;
  EXPECT_NE(text.find('X'), std::string::npos) << text;
  // Rendered at 96 dots per inch a page pixel is a pixel of the picture.
  TBitmap rendered;
  const std::string failed = RenderFirstPdfPage(file, dir, "shape-objects", rendered);
  ASSERT_EQ(failed, "");
  report.EMFPages->BuildPage(0);
  int seen = 0;
  for (auto& v : report.EMFPages->Pages(0).Page->Objects) {
    const TColor fill = v->Name == "Shape1" ? clYellow : v->Name == "Shape2" ? clLime : clNone;
    if (fill == clNone) continue;
    ++seen;
    EXPECT_TRUE(Near(rendered.Pixel(v->Left + 60, v->Top + 40), fill)) << v->Name;
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace vr
