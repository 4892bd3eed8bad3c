// The JPEG page export run by the engine's export over real objects: one
// file per chosen page in place of the export file, the whole page or, on
// request, cropped to the objects and their frames, checked with jpeginfo; the MHT mode's index page
// and archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "output/tests/TableExportSupport.h"
#include "output/TvrImgFltExport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

// Pages of 400 x 300 pixels, each with one framed text.
class TPageSource : public TvrExportSource {
 public:
  std::vector<std::unique_ptr<TvrMemoView>> Views;
  int BeginExportRun() override { return static_cast<int>(Views.size()); }
  void ExportPage(int i, TvrExportFilter& filter) override {
    filter.PageBounds = TRect{0, 0, 400, 300};
    TvrView* v = Views[static_cast<size_t>(i)].get();
    filter.ExportObject(v->GetLeft(), v->GetTop(), v);
  }
};

struct JpegExportTest : testing::TExportFixture {
  JpegExportTest() : TExportFixture("jpeg-samples") {
    filter.ShowDialog = false;
    for (int i = 0; i < 3; ++i) {
      auto v = std::make_unique<TvrMemoView>();
      v->SetBounds(50, 40, 100, 20);
      v->FrameTyp = frAll;
      v->Memo.SetText("page " + IntToStr(i + 1));
      pages.Views.push_back(std::move(v));
    }
  }
  // jpeginfo's width x height of a page file, "" when it is not a sound JPEG.
  std::string Size(const fs::path& f) {
    auto [out, rc] = RunTool("jpeginfo -c '" + f.string() + "'");
    std::smatch m;
    if (rc != 0 || !std::regex_search(out, m, std::regex(R"(\s(\d+) x\s+(\d+) .* OK\s*$)"))) return "bad: " + out;
    return m[1].str() + " x " + m[2].str();
  }

  TvrJPEGExport filter;
  TPageSource pages;
};

TEST_F(JpegExportTest, OneWholePagePerFileInPlaceOfTheExportFile) {
  AnsiString name = (dir / "r.jpg").string();
  ASSERT_TRUE(filter.Export(name, pages));
  EXPECT_FALSE(fs::exists(dir / "r.jpg"));
  for (const char* f : {"r_1.jpg", "r_2.jpg", "r_3.jpg"}) EXPECT_EQ(Size(dir / f), "400 x 300") << f;
}

// Cropped pictures cover the objects with their frames: a frame wider than
// a pixel reaches past the object's edges, and its outer part stays in the
// picture.
TEST_F(JpegExportTest, CroppedPagesKeepTheWholeFrames) {
  filter.CropImages = true;
  const std::pair<float, const char*> cases[] = {{1, "101 x 21"}, {3, "103 x 23"}, {6, "106 x 26"}};
  for (auto [width, size] : cases) {
    for (auto& v : pages.Views) v->FrameWidth = width;
    AnsiString name = (dir / "r.jpg").string();
    ASSERT_TRUE(filter.Export(name, pages));
    EXPECT_EQ(Size(dir / "r_1.jpg"), size) << width;
    // The frame's right edge is the last column, dark (read back by libjpeg).
    TBitmap page;
    TMemoryStream bytes(ReadFileBytes((dir / "r_1.jpg").string()));
    page.LoadFromJpeg(bytes);
    const TColor edge = page.Pixel(page.Width() - 1, page.Height() / 2);
    EXPECT_LT(GetRValue(edge) + GetGValue(edge) + GetBValue(edge), 3 * 128) << width;
  }
}

TEST_F(JpegExportTest, UncroppedPagesHaveThePageSizeAndTheRangeChoosesPages) {
  filter.CropImages = false;
  filter.Monochrome = true;
  filter.PageRange = "2-3";
  AnsiString name = (dir / "r.jpg").string();
  ASSERT_TRUE(filter.Export(name, pages));
  EXPECT_FALSE(fs::exists(dir / "r_1.jpg"));
  EXPECT_EQ(Size(dir / "r_2.jpg"), "400 x 300");
  EXPECT_EQ(Size(dir / "r_3.jpg"), "400 x 300");
}

TEST_F(JpegExportTest, ArchiveOfTheChosenPages) {
  filter.Mhtpage = true;
  filter.PageRange = "2-3";
  AnsiString name = (dir / "r.jpg").string();
  ASSERT_TRUE(filter.Export(name, pages)) << filter.MhtError();
  EXPECT_EQ(name, (dir / "r.mht").string());
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "r.mht");
  auto [out, rc] = RunTool(
      "/usr/bin/python3 -c \"import email,sys; m=email.message_from_binary_file(open(sys.argv[1],'rb'));"
      " p=m.get_payload(); print(p[0].get_payload(decode=True).decode());"
      " print([x.get_content_type() for x in p[1:]])\" '" + (dir / "r.mht").string() + "'");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "<img src=\"r_2.jpg\">\r\n<img src=\"r_3.jpg\">\r\n\n['image/jpeg', 'image/jpeg']\n");
}

// A report's archive under a name that means something in an address ("#"
// a fragment, "?" a query, "%41" an escape, blanks and Chinese characters
// that an address cannot hold as they are): the index page names each page
// file percent-encoded, so the archive carries every page, each at the
// address the index names. A report of two pages, built and exported as
// the engine does.
TEST(JpegExportArchive, NamesThatMeanSomethingInAnAddressKeepTheirPages) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  InstallObjectKinds();
  StartEngine();
  testing::TEngineGuard guard;
  testing::UseGlobalServices();
  TvrReport report(nullptr);
  report.ShowProgress = false;
  for (int i = 0; i < 2; ++i) {
    TvrPage& page = report.Pages.Add();
    page.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(btReportTitle);
    band->SetBounds(0, 20, 718, 60);
    band->Name = "Band" + IntToStr(i + 1);
    page.AddObject(std::move(band));
    auto memo = std::make_unique<TvrMemoView>();
    memo->SetBounds(20, 30, 300, 30);
    memo->Memo.Add("Page " + IntToStr(i + 1));
    memo->FrameTyp = frAll;
    memo->Name = "Memo" + IntToStr(i + 1);
    page.AddObject(std::move(memo));
  }
  ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "jpeg-samples" / "archive-names";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The index page's references and the archive's parts (type and address).
  const std::string reader =
      "import email,sys\n"
      "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
      "p=m.get_payload()\n"
      "print(p[0].get_payload(decode=True).decode().replace('\\r\\n','|'))\n"
      "for x in p[1:]:\n"
      "  b=x.get_payload(decode=True)\n"
      "  print(x.get_content_type(), x['Content-Location'], b[:2]==b'\\xff\\xd8', len(b)>1000)\n";
  const fs::path script = dir / "parts.py";
  {
    TFileStream py(script.string(), fmCreate);
    py.WriteBuffer(reader.data(), reader.size());
  }
  const struct {
    const char* Stem;     // UTF-8
    const char* Encoded;  // the stem as the index page names it
  } cases[] = {
      {"r#1", "r%231"}, {"what?", "what%3F"}, {"r%41", "r%2541"}, {"a&b", "a%26b"}, {"报表 一", "%E6%8A%A5%E8%A1%A8%20%E4%B8%80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stem);
    TvrJPEGExport jpeg;
    jpeg.ShowDialog = false;
    jpeg.Mhtpage = true;
    AnsiString file = Utf8ToCp936((dir / (std::string(c.Stem) + ".jpg")).string());
    ASSERT_TRUE(report.ExportTo(jpeg, file)) << jpeg.MhtError();
    const fs::path mht = dir / (std::string(c.Stem) + ".mht");
    EXPECT_EQ(file, Utf8ToCp936(mht.string()));
    auto [out, rc] = RunTool("/usr/bin/python3 " + testing::Quoted(script) + " " + testing::Quoted(mht));
    ASSERT_EQ(rc, 0) << out;
    const std::string e = c.Encoded;
    EXPECT_EQ(out, "<img src=\"" + e + "_1.jpg\">|<img src=\"" + e + "_2.jpg\">|\n"
                   "image/jpeg thismessage:/" + e + "_1.jpg True True\n"
                   "image/jpeg thismessage:/" + e + "_2.jpg True True\n");
    // Chromium shows the first page's picture from the archive: the text's
    // frame, 300 pixels long, is a dark run along one row (a broken picture
    // would be a small icon). The screenshot stays beside the archive.
    if (&c != &cases[0] || !testing::HaveChromium()) continue;
    // (Opened under a plain name: the file address is the path as it is.)
    const fs::path shot = dir / "archive.png", shownMht = dir.parent_path() / "archive-names.mht";
    fs::copy_file(mht, shownMht, fs::copy_options::overwrite_existing);
    auto [log, src] =
        testing::RunChromium(dir, "--window-size=800,300 --screenshot=" + testing::Quoted(shot), shownMht);
    ASSERT_EQ(src, 0) << log;
    TBitmap shown;
    {
      TFileStream png(shot.string(), fmOpenRead);
      shown.LoadFromPng(png);
    }
    fs::rename(shot, dir.parent_path() / "archive-names.png");
    int longest = 0;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0, run = 0; x < shown.Width(); ++x) {
        const TColor p = shown.Pixel(x, y);
        run = GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 100 ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    EXPECT_GE(longest, 290);
  }
  // Only the archives are left in the folder.
  std::vector<std::string> left;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.is_regular_file() && f.path().extension() != ".py") left.push_back(f.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a&b.mht", "r#1.mht", "r%41.mht", "what?.mht", "报表 一.mht"}));
}

}  // namespace
}  // namespace vr
