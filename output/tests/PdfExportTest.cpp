// The PDF export filter driven as a report's export drives it: real text,
// line and picture objects handing themselves over, and the options that
// decide the document's protection.
#include <gtest/gtest.h>

#include <regex>

#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "output/TOstraFrPDFExport.h"
#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TPdfWord.h"
#include "output/TFontManager.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJpegImage.h"
#include "platform/graphics/tests/JpegFixture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

// One page of an export in progress, the report current as in a real run.
struct PdfExportTest : ::testing::Test {
  PdfExportTest() : savedReport(Engine().CurReport), savedMode(Engine().DocMode) {
    Engine().DocMode = dmPrinting;
    Engine().CurReport = &report;
    report.CurrentFilter = &filter;
    filter.Stream = &out;
  }
  ~PdfExportTest() override {
    Engine().CurReport = savedReport;
    Engine().DocMode = savedMode;
  }
  void Begin() {
    filter.BeginExport();
    filter.BeginPage();
  }
  std::string Drawn() const {
    const std::string& d = filter.Page->Data;
    return d.substr(d.find(" cm") + 3);
  }

  TvrReport* savedReport;
  decltype(Engine().DocMode) savedMode;
  TvrReport report{nullptr};
  TOstraFrPDFExport filter;
  TMemoryStream out;
};

TEST_F(PdfExportTest, FilledFramedTextFillsInsideTheStrokeAndWritesItsText) {
  Begin();
  TvrMemoView m;
  m.SetBounds(100, 50, 200, 25);
  m.FrameTyp = frAll;
  m.FillColor = 0x00FFFF;  // yellow
  m.Memo.SetText("Total");
  m.ExportData();
  // At 72 points an inch of 93 / 1.015 pixels, (100, 50) is (78.58, 39.29)
  // and the far corner (300, 75) is (235.74, 58.94): each edge rounded from
  // its own place. A one-pixel frame is width 0.
  EXPECT_EQ(Drawn(), " 1.000 1.000 0.000 rg 80 40 156 19 re f 0 w 79 39 157 20 re S");
  ASSERT_EQ(filter.Page->Words.size(), 1u);
  std::u16string text;
  filter.Page->Words.ForEach([&](const TPdfWord& w) { text = w.Text; }, [](std::string_view) {});
  EXPECT_EQ(text, u"Total");
  filter.EndExport();
  EXPECT_EQ(out.Bytes().substr(0, 5), "%PDF-");
}

TEST_F(PdfExportTest, OneBorderIsOneLineWithoutFill) {
  Begin();
  TvrMemoView m;
  m.SetBounds(10, 10, 100, 20);
  m.FrameTyp = frBottom;
  m.FillColor = 0x00FFFF;
  m.FrameColor = 0x0000FF;
  m.FrameWidth = 2;
  m.ExportData();
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 RG 1 w 8 24 m 86 24 l S");
  filter.ExportFrames = false;
  m.ExportData();
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 RG 1 w 8 24 m 86 24 l S");
}

TEST_F(PdfExportTest, PictureKeepsItsProportionsAtTheTopLeftCorner) {
  Begin();
  TBitmap bitmap(200, 100, clRed);
  TvrPictureView picture;
  picture.SetBounds(50, 50, 100, 100);
  picture.Picture.Assign(bitmap);
  picture.ExportData();
  // 100 x 50 pixels at (50, 50): (39.29, 39.29) to (117.87, 78.58).
  EXPECT_EQ(Drawn(), " q 79 0 0 -40 39 79 cm /X1 Do Q");
  ASSERT_EQ(filter.Document->Images->Count(), 1);
  auto* image = static_cast<TPdfImage*>(filter.Document->Images->Items[0]);
  EXPECT_EQ(image->GetEntry("Width")->Value, "100");
  EXPECT_EQ(image->GetEntry("Height")->Value, "50");

  TvrPictureView empty;  // no picture: nothing at all
  empty.SetBounds(0, 0, 100, 100);
  empty.ExportData();
  filter.ExportImages = false;
  picture.ExportData();
  EXPECT_EQ(filter.Document->Images->Count(), 1);
}

// A JPEG picture reaches the document as its stored file, at the place and
// size a bitmap of it would have had, with no drawing backend needed; the
// export's own picture option still leaves it out.
TEST_F(PdfExportTest, JpegPictureKeepsItsStoredFile) {
  Begin();
  const std::string bytes = fixtures::MakeJpeg(200, 100);
  TvrPictureView picture;
  picture.SetBounds(50, 50, 100, 100);
  TMemoryStream stored(bytes);
  picture.Picture.LoadFromStream(stored);
  const TBitmapCanvasFactory raster = InstallBitmapCanvasFactory(nullptr);
  picture.ExportData();
  InstallBitmapCanvasFactory(raster);
  EXPECT_EQ(filter.ObjectsNotDrawn, 0);
  EXPECT_EQ(Drawn(), " q 79 0 0 -40 39 79 cm /X1 Do Q");
  ASSERT_EQ(filter.Document->Images->Count(), 1);
  auto* image = dynamic_cast<TPdfJpeg*>(filter.Document->Images->Items[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Data, bytes);
  EXPECT_EQ(image->GetEntry("Width")->Value, "200");
  EXPECT_EQ(image->GetEntry("Height")->Value, "100");
  EXPECT_EQ(image->GetEntry("Filter")->Value, "/DCTDecode");
  filter.ExportImages = false;
  picture.ExportData();
  EXPECT_EQ(filter.Document->Images->Count(), 1);
}

// A page is its paper's size in whole points, in either orientation; a
// prepared page that knows only its pixels is those pixels in points.
TEST_F(PdfExportTest, PageIsItsPaperInPoints) {
  struct TCase {
    int Width, Height;           // tenths of a millimetre
    int PixelsWide, PixelsHigh;  // the page's design pixels
    int PointsWide, PointsHigh;
  };
  const TCase cases[] = {{2100, 2970, 758, 1071, 595, 842},  {2970, 2100, 1071, 758, 842, 595},
                         {2159, 2794, 779, 1008, 612, 792},  {2970, 4200, 1071, 1515, 842, 1191},
                         {1480, 2100, 534, 758, 420, 595},   {0, 0, 758, 1071, 596, 842}};
  report.EMFPages = std::make_unique<TvrEMFPages>(&report);
  for (const TCase& c : cases) {
    TvrPreparedPaper paper;
    paper.Width = c.Width;
    paper.Height = c.Height;
    paper.PrnInfo.PageWidth = c.PixelsWide;
    paper.PrnInfo.PageHeight = c.PixelsHigh;
    report.EMFPages->Add(paper);
  }
  filter.BeginExport();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    filter.BeginPage();
    auto* box = static_cast<TPdfArray*>(filter.Document->CurrentPageDict->GetEntry("MediaBox"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Count(), 4);
    EXPECT_EQ(box->Items[2]->Value, std::to_string(c.PointsWide));
    EXPECT_EQ(box->Items[3]->Value, std::to_string(c.PointsHigh));
    EXPECT_EQ(filter.Page->Data.substr(0, filter.Page->Data.find(" cm")),
              "1 0 0 -1 0 " + std::to_string(c.PointsHigh));
    filter.EndPage();
  }
  filter.EndExport();
}

// Text lines are placed in hundredths of a point straight from their pixels:
// the rows of a list step evenly (18 pixels are 14.14 points), where whole
// points stepped 14 and 15 in turn.
TEST_F(PdfExportTest, TextRowsKeepTheirHundredthsAndStepEvenly) {
  Begin();
  std::vector<std::unique_ptr<TvrMemoView>> rows;
  for (int i = 0; i < 40; ++i) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(37, 60 + 18 * i, 200, 18);
    m->Memo.SetText("row " + IntToStr(i));
    m->ExportData();
    rows.push_back(std::move(m));
  }
  std::vector<int> xs, ys;
  filter.Page->Words.ForEach([&](const TPdfWord& w) { xs.push_back(w.X); ys.push_back(w.Y); },
                             [](std::string_view) {});
  ASSERT_EQ(ys.size(), 40u);
  const double pitch = 18 * kPdfUnitsPerPixel * 100;
  for (size_t i = 0; i < ys.size(); ++i) {
    EXPECT_EQ(xs[i], xs[0]);
    EXPECT_NEAR(ys[i] - ys[0], pitch * double(i), 1.0) << i;
  }
  // The first line's corner, (37 + GapX, 60 + GapY) pixels, to the hundredth.
  EXPECT_NEAR(xs[0], (37 + rows[0]->GapX) * kPdfUnitsPerPixel * 100, 0.5);
  filter.EndExport();
}

// A line that leaves its text object's rectangle (a second line under a
// one-line object, a long line in a narrow object) is clipped to that
// rectangle, as the screen clips it; a line within it is written plainly.
// Each line is judged by its own width, character spacing included.
TEST_F(PdfExportTest, LinesLeavingTheirObjectAreClippedToItAsOnTheScreen) {
  Begin();
  struct TCase {
    const char* text;
    int width, height;
    bool wrap;
    std::vector<bool> clipped;  // each line's
    int charSpacing = 0;
  } cases[] = {
      {"fits", 200, 18, true, {false}},
      {"first\nsecond", 200, 18, true, {false, true}},        // the second line is below the object
      {"a line far longer than its object", 60, 18, false, {true}},  // and this one beyond its right
      {"one\ntwo", 200, 40, true, {false, false}},
      {"a line far longer than its object\nx", 60, 40, false, {true, false}},  // a short line after a long one
      {"abcdef", 60, 18, false, {true}, 20},   // fits without its spacing, not with it
      {"ab", 200, 18, false, {false}, 20},
  };
  std::vector<std::unique_ptr<TvrMemoView>> memos;
  int top = 60;
  for (const TCase& c : cases) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(37, top, c.width, c.height);
    m->Memo.SetText(c.text);
    if (!c.wrap) m->Flags &= ~mfWordWrap;
    m->CharSpacing = c.charSpacing;
    m->ExportData();
    memos.push_back(std::move(m));
    top += 60;
  }
  // The page's words with the states between them: a clipped word stands
  // between " q <its object's clip rectangle> re W n" and " Q".
  std::vector<std::string> entries;
  filter.Page->Words.ForEach([&](const TPdfWord& w) { entries.emplace_back(w.Text.begin(), w.Text.end()); },
                             [&](std::string_view state) { entries.emplace_back(state); });
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TRect& r = memos[i]->DrawRect;
    const TRect clip{r.Left + 1, r.Top, r.Right - 2, r.Bottom - 1};
    const std::string rect = Format(" q %.2f %.2f %.2f %.2f re W n", clip.Left * kPdfUnitsPerPixel, clip.Top * kPdfUnitsPerPixel,
                                    clip.Width() * kPdfUnitsPerPixel, clip.Height() * kPdfUnitsPerPixel);
    TStringList lines;
    lines.SetText(cases[i].text);
    for (int k = 0; k < lines.Count(); ++k) {
      if (cases[i].clipped[static_cast<size_t>(k)]) expected.push_back(rect);
      expected.push_back(lines[k]);
      if (cases[i].clipped[static_cast<size_t>(k)]) expected.push_back(" Q");
    }
  }
  EXPECT_EQ(entries, expected);
  filter.EndExport();
}

TEST_F(PdfExportTest, PermissionWordAndKeyLengthFollowTheOptions) {
  EXPECT_EQ(filter.KeyBits(), 0);
  filter.UseSecurity = true;
  EXPECT_EQ(filter.Permissions(), 2147479744);
  filter.AllowPrint = filter.AllowCopy = filter.AllowModify = true;
  EXPECT_EQ(filter.Permissions(), 2147483644);
  filter.AllowCopy = filter.AllowModify = false;
  EXPECT_EQ(filter.Permissions(), 0x7FFFF8C4);
  for (auto [level, bits] : {std::pair{kPdfSecurityNone, 0}, {kPdfSecurity40, 40}, {kPdfSecurity128, 128}}) {
    filter.SecurityLevel = level;
    EXPECT_EQ(filter.KeyBits(), bits);
  }
  filter.UseSecurity = false;
  EXPECT_EQ(filter.KeyBits(), 0);
}

TEST_F(PdfExportTest, ProtectionWithLevelNoneWarnsAndWritesAnOpenFile) {
  auto ui = std::make_unique<TScriptedUiService>();
  TScriptedUiService* asked = ui.get();
  auto previous = InstallUiService(std::move(ui));
  filter.UseSecurity = true;
  filter.OwnerPassword = "owner secret";
  Begin();
  filter.EndExport();
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text.find("owner secret"), AnsiString::npos);
  EXPECT_EQ(out.Bytes().find("/Encrypt"), std::string::npos);

  asked->Asked.clear();
  filter.SecurityLevel = kPdfSecurity40;
  out.SetSize(0);
  Begin();
  filter.EndExport();
  EXPECT_TRUE(asked->Asked.empty());
  EXPECT_NE(out.Bytes().find("/Encrypt"), std::string::npos);
  InstallUiService(std::move(previous));
}

// A character no installed face has is told once for the document, with
// how often it was written and its code: through the host's warning line
// where it has one, else as a message.
TEST_F(PdfExportTest, CharactersNoFaceHasAreToldOnceForTheDocument) {
  if (!TTextMetrics::Instance().FallbackFaceFile(0x20000).Path.empty())
    GTEST_SKIP() << "an installed face holds U+20000";
  auto exportTwo = [&] {
    Begin();
    for (int i = 0; i < 2; ++i) {
      TvrMemoView m;
      m.SetBounds(10, 10 + 30 * i, 200, 25);
      m.Memo.SetText(Utf8ToCp936("x𠀀"));
      m.ExportData();
    }
    filter.EndExport();
  };
  std::vector<AnsiString> told;
  auto& hook = OstraHackGlobals().WarningHook;
  auto savedHook = hook;
  hook = [&](const AnsiString& message) { told.push_back(message); };
  exportTwo();
  hook = savedHook;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("U+20000"), AnsiString::npos) << Cp936ToUtf8(told[0]);
  EXPECT_NE(told[0].find(" 2 "), AnsiString::npos) << Cp936ToUtf8(told[0]);

  hook = nullptr;
  auto ui = std::make_unique<TScriptedUiService>();
  TScriptedUiService* asked = ui.get();
  auto previous = InstallUiService(std::move(ui));
  out.SetSize(0);
  exportTwo();
  const auto done = InstallUiService(std::move(previous));  // keeps what it was asked
  hook = savedHook;
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_NE(asked->Asked[0].Text.find("U+20000"), AnsiString::npos);
}

// An underlined text gets a stroke of its own colour under it, as long as
// the text is wide; a struck-out one a stroke through it, above the baseline.
TEST_F(PdfExportTest, UnderlineAndStrikeOutAreStrokesInTheTextsColour) {
  Begin();
  const struct {
    TFontStyles Style;
    bool Below;
  } cases[] = {{fsUnderline, true}, {fsStrikeOut, false}};
  for (const auto& c : cases) {
    const size_t before = filter.Page->Data.size();
    TvrMemoView m;
    m.SetBounds(100, 50, 300, 25);
    m.Font.Name = "Arial";
    m.Font.Size = 12;
    m.Font.Style = c.Style;
    m.Font.Color = clRed;
    m.Memo.SetText("Total due");
    m.ExportData();
    const std::string drawn = filter.Page->Data.substr(before);
    std::smatch bar;
    ASSERT_TRUE(std::regex_search(drawn, bar, std::regex(R"(([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+) re f)"))) << drawn;
    int top = 0, ascent = 0, size = 0, width = 0, x = 0;
    filter.Page->Words.ForEach(
        [&](const TPdfWord& w) {
          x = w.X;
          top = w.Y;
          ascent = w.Ascent;
          size = w.Size;
          width = PdfFontManager().TextWidth(w.Text);
        },
        [](std::string_view) {});
    EXPECT_NEAR(std::stod(bar[1]), x / 100.0, 0.01);
    EXPECT_NEAR(std::stod(bar[3]), size * width / 1000.0, 0.01);
    EXPECT_GT(std::stod(bar[4]), 0.3);
    EXPECT_LT(std::stod(bar[4]), 2.0);
    const double baseline = top / 100.0 + ascent;
    if (c.Below)
      EXPECT_GT(std::stod(bar[2]), baseline) << drawn;
    else
      EXPECT_LT(std::stod(bar[2]) + std::stod(bar[4]), baseline) << drawn;
  }
  EXPECT_NE(filter.Page->Data.find(" 1.000 0.000 0.000 rg"), std::string::npos);
  filter.EndExport();
}

}  // namespace
}  // namespace vr
