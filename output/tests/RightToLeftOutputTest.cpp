// Right-to-left text objects in every drawn output of a real page build:
// lines in Hebrew and Arabic are drawn in visual order on the canvas of the
// preview and the printer, in the PDF and in the picture export. Poppler,
// reading the PDF from the glyphs' places, gives the text back in its own
// order (written in logical order it would come back reversed); the
// rendered PDF page and the picture export show the words where the canvas
// draws them. The pictures stay in <build>/output/rtl-samples for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrImgFltExport.h"
#include "output/tests/TableExportSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using testing::RenderFirstPdfPage;
using testing::RunTool;

fs::path SampleDir() {
  fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "rtl-samples";
  fs::create_directories(dir);
  return dir;
}

struct TLine {
  const char* Text;  // UTF-8
  bool RtlReading;
  int32_t Align;
};
// The texts of the page, one object each; the words a reader must find.
const TLine kLines[] = {
    {"שלום עולם 2026", true, alRight},
    {"مرحبا بالعالم", true, alRight},
    {"Total: סך הכול 15", false, alLeft},
    {"报表 שורה ٣", true, alLeft},
};
constexpr int kMemoLeft = 40, kMemoTop = 40, kMemoWidth = 560, kMemoHeight = 40;

// The darkness of each column of a rectangle of the page (in page pixels)
// in a picture of the page drawn `scale` times its size, as parts in a
// million of the rectangle's ink: two pictures of one line compare by where
// their ink is.
std::vector<int> ColumnInk(const TBitmap& b, double scale, int left, int top, int width, int height) {
  std::vector<double> ink(static_cast<size_t>(width));
  double total = 0;
  const int y0 = RoundToInt(top * scale), y1 = RoundToInt((top + height) * scale);
  for (int x = 0; x < width; ++x)
    for (int y = y0; y < y1; ++y) {
      const TColor c = b.Pixel(RoundToInt((left + x) * scale), y);
      if (c == clNone) continue;
      const double v = 765 - GetRValue(c) - GetGValue(c) - GetBValue(c);
      ink[static_cast<size_t>(x)] += v;
      total += v;
    }
  std::vector<int> parts;
  for (double v : ink) parts.push_back(total > 0 ? RoundToInt(v * 1e6 / total) : 0);
  return parts;
}

// How far apart two ink profiles are: the sum of the differences of their
// ink in strips of 8 columns (the outputs place glyphs a pixel or so apart;
// a word drawn mirrored moves its ink by far more).
long Distance(const std::vector<int>& a, const std::vector<int>& b) {
  constexpr size_t kStrip = 8;
  long d = 0;
  for (size_t s = 0; s < a.size() && s < b.size(); s += kStrip) {
    long inA = 0, inB = 0;
    for (size_t i = s; i < s + kStrip && i < a.size() && i < b.size(); ++i) {
      inA += a[i];
      inB += b[i];
    }
    d += std::abs(inA - inB);
  }
  return d;
}

// The least distance of `a` moved by up to 8 columns either way from `b`:
// the PDF places a line a few pixels off the canvas at the page's scale.
long NearestDistance(const std::vector<int>& a, const std::vector<int>& b) {
  long best = Distance(a, b);
  for (int shift = -8; shift <= 8; ++shift) {
    std::vector<int> moved(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      const long from = long(i) - shift;
      if (from >= 0 && from < long(a.size())) moved[i] = a[size_t(from)];
    }
    best = std::min(best, Distance(moved, b));
  }
  return best;
}

class RightToLeftOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CanDrawIntoBitmaps());
    StartEngine();
    testing::UseGlobalServices();
    report_.ShowProgress = false;
    TvrPage& page = report_.Pages.Add();
    page.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
    testing::TemplateBand(page, btReportTitle, Bounds(0, 20, 718, 300), "Band1");
    int i = 0;
    for (const TLine& l : kLines) {
      TvrMemoView* memo = testing::TemplateText(page, Bounds(kMemoLeft, kMemoTop + i * kMemoHeight, kMemoWidth, kMemoHeight - 4),
                                                Utf8ToCp936(l.Text), "Memo" + IntToStr(i + 1));
      memo->Font.Name = "Arial";
      memo->Font.Size = 20;
      memo->Alignment = l.Align;
      if (l.RtlReading) memo->Flags |= mfRTLReading;
      ++i;
    }
    ASSERT_TRUE(report_.PrepareReport()) << Engine().LoadErrorText;
    ASSERT_EQ(report_.EMFPages->Count(), 1);
  }
  // The page as the preview and the printer draw it, at one page pixel a pixel.
  TBitmap CanvasPicture() {
    const TvrPrnInfo& info = report_.EMFPages->Pages(0).PrnInfo;
    TBitmap b(info.PageWidth, info.PageHeight);
    report_.EMFPages->Pages(0).Visible = 1;
    report_.EMFPages->Draw(0, b.Canvas(), Rect(0, 0, info.PageWidth, info.PageHeight));
    report_.EMFPages->Pages(0).Visible = 0;
    TFileStream png((SampleDir() / "canvas.png").string(), fmCreate);
    b.SaveToPng(png);
    return b;
  }
  // The place of a line's object on the page.
  TRect LineRect(int i) {
    report_.EMFPages->BuildPage(0);
    for (auto& v : report_.EMFPages->Pages(0).Page->Objects)
      if (v->Name == "Memo" + IntToStr(i + 1)) return Rect(v->Left, v->Top, v->Left + v->Width, v->Top + v->Height);
    return {};
  }

  testing::TEngineGuard guard_;
  TvrReport report_{nullptr};
};

}  // namespace

TEST_F(RightToLeftOutput, PopplerReadsThePdfsLinesInTheirOwnOrder) {
  AnsiString file = (SampleDir() / "rtl.pdf").string();
  TOstraFrPDFExport pdf;
  pdf.ShowDialog = false;
  ASSERT_TRUE(report_.ExportTo(pdf, file));
  auto [text, rc] = RunTool("pdftotext -layout " + Quoted(fs::path(file)) + " -");
  ASSERT_EQ(rc, 0) << text;
  // Each word of each line, as it is written (none reversed, none lost).
  for (const char* word : {"שלום", "עולם", "2026", "مرحبا", "بالعالم", "Total:", "סך", "הכול", "15", "报表", "שורה"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " is missing from\n" << text;
  // The fonts hold every glyph drawn (the Arabic letters' joined forms too).
  auto [fonts, rcFonts] = RunTool("pdffonts " + Quoted(fs::path(file)));
  EXPECT_EQ(rcFonts, 0) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
}

// The canvas of the preview and the printer, the PDF rendered by poppler and
// the picture export put each line's ink in the same columns; the line's
// letters mirrored (as a drawing in stored order would stand) do not match.
TEST_F(RightToLeftOutput, TheCanvasThePdfAndThePictureExportDrawAlike) {
  const TBitmap canvas = CanvasPicture();
  AnsiString file = (SampleDir() / "rtl-pictures.pdf").string();
  TOstraFrPDFExport pdf;
  pdf.ShowDialog = false;
  ASSERT_TRUE(report_.ExportTo(pdf, file));
  TBitmap rendered;
  ASSERT_EQ(RenderFirstPdfPage(file, SampleDir(), "rtl-pdf", rendered), "");

  AnsiString jpegName = (SampleDir() / "rtl-picture.jpg").string();
  TvrJPEGExport jpeg;
  jpeg.ShowDialog = false;
  ASSERT_TRUE(report_.ExportTo(jpeg, jpegName));
  fs::path picture;
  for (const auto& e : fs::directory_iterator(SampleDir()))
    if (e.path().extension() == ".jpg" && e.path().filename().string().rfind("rtl-picture", 0) == 0) picture = e.path();
  ASSERT_FALSE(picture.empty()) << "the picture export wrote no page";
  TBitmap exported;
  {
    TFileStream in(picture.string(), fmOpenRead);
    exported.LoadFromJpeg(in);
  }

  for (int i = 0; i < int(std::size(kLines)); ++i) {
    SCOPED_TRACE(kLines[i].Text);
    const TRect r = LineRect(i);
    ASSERT_GT(r.Width(), 0);
    const std::vector<int> want = ColumnInk(canvas, 1, r.Left, r.Top, r.Width(), r.Height());
    // The line's ink, mirrored within its own extent.
    auto first = std::find_if(want.begin(), want.end(), [](int v) { return v > 0; });
    auto last = std::find_if(want.rbegin(), want.rend(), [](int v) { return v > 0; }).base();
    ASSERT_LT(first, last) << "the canvas drew no ink";
    std::vector<int> mirrored = want;
    std::reverse(mirrored.begin() + (first - want.begin()), mirrored.begin() + (last - want.begin()));
    for (const TBitmap* other : {&rendered, &exported}) {
      // The PDF's page is the paper's size at 96 pixels to the inch.
      const double scale = double(other->Width()) / canvas.Width();
      const std::vector<int> got = ColumnInk(*other, scale, r.Left, r.Top, r.Width(), r.Height());
      EXPECT_LT(NearestDistance(want, got) * 2, NearestDistance(mirrored, got))
          << (other == &rendered ? "the PDF" : "the picture export") << " differs from the canvas";
    }
  }
}

}  // namespace vr
