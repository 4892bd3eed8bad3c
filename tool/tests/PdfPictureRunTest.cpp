// The main job's PDF of a report with pictures, as readers meet it: a JPEG
// picture of the template reaches the file as its own stored bytes (poppler
// lists it as a JPEG image and gives the same bytes back), and a framed,
// filled text drawn after a stored metafile whose pen and brush had the
// same colours keeps those colours on the rendered page instead of the
// black and white the metafile's restored state leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/ObjectKinds.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/graphics/tests/JpegFixture.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;

namespace {

namespace fs = std::filesystem;
using vr::testing::Shell;
using vr::testing::ShellQuoted;

constexpr TColor kPen = 0x0000FF;    // red, the metafile's pen and the text's frame
constexpr TColor kBrush = 0x00FF00;  // lime, the metafile's brush and the text's fill

class PdfPictureRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = vr::testing::StartRunFolder("pdf-pictures");
    ASSERT_FALSE(dir_.empty());
    jpeg_ = fixtures::MakeJpeg(200, 100);
    ASSERT_EQ(vr::testing::ExecuteSql(dir_ + "/empty.db", "CREATE TABLE t (id INTEGER);"), "");
    MakeTemplate(dir_ + "/pictures.lrf");
    const std::string out = dir_ + "/out";
    run_ = Shell(std::string(VESSA_RUN) + " --format pdf " + ShellQuoted(dir_ + "/pictures.lrf") + " " +
                 ShellQuoted("Driver=SQLite3;Database=" + dir_ + "/empty.db") + " " + ShellQuoted(out));
    pdf_ = out + "/pictures.pdf";
    // The page, kept beside the build for a person to look at.
    look_ = fs::path(VESSA_BINARY_DIR) / "tool" / "pdf-picture-run";
    fs::create_directories(look_);
    if (fs::exists(pdf_)) {
      fs::copy_file(pdf_, look_ / "pictures.pdf", fs::copy_options::overwrite_existing);
      Shell("pdftoppm -png -r 60 -f 1 -l 1 " + ShellQuoted(pdf_) + " " + ShellQuoted((look_ / "pictures").string()));
    }
  }
  static void TearDownTestSuite() { std::system(("rm -rf " + ShellQuoted(dir_)).c_str()); }

  static void MakeTemplate(const std::string& path) {
    TvrReport r;
    TvrPage& p = r.Pages.Add();
    p.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
    vr::testing::TemplateBand(p, btReportTitle, Bounds(0, 20, 718, 320), "Title");
    // The JPEG picture, twice its size on the page.
    auto photo = std::make_unique<TvrPictureView>();
    photo->SetBounds(20, 20, 400, 200);
    TMemoryStream jpeg(jpeg_);
    photo->Picture.LoadFromStream(jpeg);
    photo->Name = "Photo";
    p.AddObject(std::move(photo));
    // A stored metafile that strokes and fills in the colours drawn after it.
    fixtures::TEmfBuilder emf(0, 0, 2540, 1270);
    emf.Pen(1, 2, kPen).Select(1).Brush(2, kBrush).Select(2);
    emf.Polygon16({{5, 5}, {90, 5}, {90, 45}, {5, 45}});
    auto drawing = std::make_unique<TvrPictureView>();
    drawing->SetBounds(440, 20, 200, 100);
    drawing->Picture.LoadFromBytes(emf.Bytes());
    drawing->Name = "Drawing";
    p.AddObject(std::move(drawing));
    // Then a text framed and filled in those colours.
    auto framed = std::make_unique<TvrMemoView>();
    framed->SetBounds(20, 240, 400, 60);
    framed->Memo.Add("Framed");
    framed->FrameTyp = frAll;
    framed->FrameWidth = 3;
    framed->FrameColor = kPen;
    framed->FillColor = kBrush;
    framed->Name = "Framed";
    p.AddObject(std::move(framed));
    r.SaveToFile(path);
  }

  static std::string dir_, pdf_, jpeg_;
  static fs::path look_;
  static vr::testing::TShellRun run_;
};
std::string PdfPictureRun::dir_, PdfPictureRun::pdf_, PdfPictureRun::jpeg_;
fs::path PdfPictureRun::look_;
vr::testing::TShellRun PdfPictureRun::run_;

TEST_F(PdfPictureRun, TheJpegPictureIsItsStoredFile) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const auto check = Shell("qpdf --check " + ShellQuoted(pdf_));
  EXPECT_EQ(check.Status, 0) << check.Out;
  // "page num type width height color comp bpc enc": one JPEG image, of the
  // picture's own pixels.
  const auto list = Shell("pdfimages -list " + ShellQuoted(pdf_));
  ASSERT_EQ(list.Status, 0) << list.Out;
  EXPECT_TRUE(std::regex_search(list.Out, std::regex(R"(\n +1 +0 +image +200 +100 +rgb +3 +8 +jpeg )"))) << list.Out;
  const auto extract = Shell("pdfimages -j -f 1 -l 1 " + ShellQuoted(pdf_) + " " + ShellQuoted(dir_ + "/img"));
  ASSERT_EQ(extract.Status, 0) << extract.Out;
  ASSERT_TRUE(fs::exists(dir_ + "/img-000.jpg")) << extract.Out;
  EXPECT_TRUE(ReadFileBytes(dir_ + "/img-000.jpg") == jpeg_) << "the image is not the template's JPEG file";
}

// Rendered at 96 dots per inch (a page pixel is an engine pixel), the text's
// fill beside its word is lime and the frame above it red: the colours
// were written again after the metafile's state was restored.
TEST_F(PdfPictureRun, ColoursDrawnAfterAMetafileAreTheirOwn) {
  ASSERT_EQ(run_.Status, 0) << run_.Out;
  const auto bbox = Shell("pdftotext -bbox -f 1 -l 1 " + ShellQuoted(pdf_) + " -");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bbox.Out, m,
                                std::regex(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">Framed</word>)re")))
      << bbox.Out;
  const double scale = 96.0 / 72.0;
  const int right = int(std::stod(m[3]) * scale), top = int(std::stod(m[2]) * scale);
  const std::string stem = dir_ + "/page";
  ASSERT_EQ(Shell("pdftoppm -png -r 96 -f 1 -l 1 " + ShellQuoted(pdf_) + " " + ShellQuoted(stem)).Status, 0);
  TBitmap page;
  TFileStream png(stem + "-1.png", fmOpenRead);
  page.LoadFromPng(png);
  const auto near = [](TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 60 && std::abs(GetGValue(a) - GetGValue(b)) < 60 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 60;
  };
  const int x = right + 40;
  const TColor fill = page.Pixel(x, top + 2);
  EXPECT_TRUE(near(fill, kBrush)) << std::hex << "fill " << fill;
  // Up from the fill to the first pixel that is not fill: the frame.
  int y = top + 2;
  while (y > 0 && near(page.Pixel(x, y), kBrush)) --y;
  const TColor frame = page.Pixel(x, y - 1);
  EXPECT_TRUE(near(frame, kPen)) << std::hex << "frame " << frame << " at " << std::dec << x << ", " << y - 1;
}

}  // namespace
