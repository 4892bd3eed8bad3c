// The JPEG page export run by the engine's export over real objects: one
// file per chosen page in place of the export file, the whole page or, on
// request, cropped to the objects and their frames, checked with jpeginfo; the MHT mode's index page
// and archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "output/tests/BuiltReportSupport.h"
#include "output/tests/TableExportSupport.h"
#include "output/TvrImgFltExport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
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
  // Each page replaced its name whole: no temporary file is left beside them.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"r_1.jpg", "r_2.jpg", "r_3.jpg"}));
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

// A report of the engine's own build, the engine started and its state put
// back after the test.
using BuiltJpegReport = testing::TBuiltReport;

// A report's archive under a name that means something in an address ("#"
// a fragment, "?" a query, "%41" an escape, blanks and Chinese characters
// that an address cannot hold as they are): the index page names each page
// file percent-encoded, so the archive carries every page, each at the
// address the index names. A report of two pages, built and exported as
// the engine does.
using JpegExportArchive = BuiltJpegReport;
TEST_F(JpegExportArchive, NamesThatMeanSomethingInAnAddressKeepTheirPages) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  Build(2);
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

using testing::TPageThreads;

// Drawn on several threads at once, each page is the file one thread
// draws, and the pages saved are told in page order: whole pages, cropped
// and black and white ones, a range of them, an archive of them.
using JpegPagesApart = BuiltJpegReport;
TEST_F(JpegPagesApart, EveryPageIsThePageOneThreadDraws) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  Build(23, 6);
  ASSERT_EQ(report.EMFPages->Count(), 23);
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "jpeg-samples" / "apart";
  struct TCase {
    const char* Name;
    bool Crop, Mono, Archive;
    const char* Range;
  } cases[] = {{"whole", false, false, false, ""},
               {"cropped", true, true, false, ""},
               {"range", false, false, false, "2,5-9,22-40"},
               {"archive", false, false, true, "3-7"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<int, std::map<std::string, std::string>> files;  // by threads: name, bytes
    std::map<int, std::vector<int>> saved;
    for (int threads : {1, 4, 0}) {
      TPageThreads use(threads);
      const fs::path at = dir / (std::string(c.Name) + "-" + std::to_string(threads));
      fs::remove_all(at);
      fs::create_directories(at);
      TvrJPEGExport jpeg;
      jpeg.ShowDialog = false;
      jpeg.CropImages = c.Crop;
      jpeg.Monochrome = c.Mono;
      jpeg.Mhtpage = c.Archive;
      jpeg.PageRange = c.Range;
      std::vector<int> told;
      report.OnProgress = [&](int n) { told.push_back(n); };
      AnsiString file = (at / "r.jpg").string();
      ASSERT_TRUE(report.ExportTo(jpeg, file)) << jpeg.MhtError();
      report.OnProgress = nullptr;
      std::vector<int> all(23);
      for (int i = 0; i < 23; ++i) all[static_cast<size_t>(i)] = i + 1;
      EXPECT_EQ(told, all) << threads;
      saved[threads] = jpeg.PagesSaved();
      for (const auto& f : fs::directory_iterator(at))
        if (f.path().extension() != ".mht")
          files[threads][f.path().filename().string()] = ReadFileBytes(f.path().string());
        else
          // The archive's parts carry a boundary of their own: its pictures
          // are compared by the page files beside it.
          files[threads]["archive"] = "present";
    }
    EXPECT_FALSE(files[1].empty());
    EXPECT_EQ(files[4], files[1]);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(saved[4], saved[1]);
    EXPECT_EQ(saved[0], saved[1]);
    EXPECT_TRUE(std::is_sorted(saved[1].begin(), saved[1].end()));
  }
}

// A page file that cannot take its name (a folder is in its place) fails
// the export on several threads as on one, and leaves no unnamed file.
TEST_F(JpegPagesApart, APageFileThatCannotBeNamedFailsTheExport) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  Build(23, 6);
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "jpeg-samples" / "unnamed";
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TPageThreads use(threads);
    const fs::path at = dir / std::to_string(threads);
    fs::remove_all(at);
    fs::create_directories(at / "r_12.jpg" / "held");
    TvrJPEGExport jpeg;
    jpeg.ShowDialog = false;
    AnsiString file = (at / "r.jpg").string();
    EXPECT_THROW(report.ExportTo(jpeg, file), EWriteError);
    for (const auto& f : fs::directory_iterator(at)) {
      const std::string name = f.path().filename().string();
      EXPECT_TRUE(name.rfind("r_", 0) == 0 && f.path().extension() == ".jpg") << name;
    }
  }
}

// A filter of pages apart that notes each page its workers export (the
// objects it got and the thread), and raises on one page.
class TNotingFilter : public TvrExportFilter {
 public:
  struct TNotes {
    std::mutex Lock;
    std::map<int, int> Objects;  // by page index
    std::set<std::thread::id> Threads;
    int RaiseAt = -1;
    int Adopted = 0, Dropped = 0;
  };
  std::shared_ptr<TNotes> Notes = std::make_shared<TNotes>();
  std::unique_ptr<TvrExportFilter> MakePageWorker() override {
    auto worker = std::make_unique<TNotingFilter>();
    worker->Notes = Notes;
    return worker;
  }
  void AdoptPageWorker(TvrExportFilter&) override { ++Notes->Adopted; }
  void DropPageWorkers() override { ++Notes->Dropped; }
  void BeginPage() override {
    ++index_;
    objects_ = 0;
  }
  void BeginPageAt(int i) override {
    index_ = i;
    objects_ = 0;
  }
  void ExportObject(int, int, TvrView*) override { ++objects_; }
  void EndPage() override {
    std::lock_guard<std::mutex> g(Notes->Lock);
    Notes->Threads.insert(std::this_thread::get_id());
    if (index_ == Notes->RaiseAt) throw EWriteError("page " + IntToStr(index_ + 1) + " cannot be written");
    Notes->Objects[index_] = objects_;
  }

 private:
  int index_ = -1, objects_ = 0;
};

// The pages apart: each page once, whole, on the workers' threads, told in
// page order; the workers handed back; a page that raises ends the export
// with its error, the pages told before it all done, the workers dropped;
// a cancel stops it.
TEST_F(JpegPagesApart, PagesAreToldInOrderAndTheFirstErrorIsRaised) {
  Build(40, 2);
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "jpeg-samples" / "apart-notes";
  fs::create_directories(dir);
  AnsiString file = (dir / "notes.out").string();
  std::map<int, int> alone;
  {
    TPageThreads use(1);
    TNotingFilter one;
    ASSERT_TRUE(report.ExportTo(one, file));
    alone = one.Notes->Objects;
    EXPECT_EQ(one.Notes->Adopted, 0);
  }
  ASSERT_EQ(alone.size(), 40u);
  EXPECT_GT(alone.begin()->second, 0);
  TPageThreads use(4);
  {
    TNotingFilter apart;
    std::vector<int> told;
    report.OnProgress = [&](int n) { told.push_back(n); };
    ASSERT_TRUE(report.ExportTo(apart, file));
    EXPECT_EQ(apart.Notes->Objects, alone);
    EXPECT_EQ(apart.Notes->Adopted, 4);
    EXPECT_EQ(apart.Notes->Dropped, 0);
    EXPECT_EQ(apart.Notes->Threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(told.size(), 40u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  }
  {
    TNotingFilter failing;
    failing.Notes->RaiseAt = 17;
    std::vector<int> told;
    report.OnProgress = [&](int n) { told.push_back(n); };
    try {
      report.ExportTo(failing, file);
      ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
      EXPECT_STREQ(e.what(), "page 18 cannot be written");
    }
    // The workers are dropped, not adopted: the filter ends what they
    // left to it before the error is told.
    EXPECT_EQ(failing.Notes->Adopted, 0);
    EXPECT_EQ(failing.Notes->Dropped, 1);
    EXPECT_LE(told.size(), 17u);
    for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], static_cast<int>(i) + 1);
    for (int i = 0; i < 17; ++i)
      if (i < static_cast<int>(told.size())) {
        EXPECT_EQ(failing.Notes->Objects.count(i), 1u) << i;
      }
  }
  {
    TNotingFilter cancelled;
    std::vector<int> told;
    report.OnProgress = [&](int n) {
      told.push_back(n);
      if (n == 5) report.Terminated = true;
    };
    EXPECT_FALSE(report.ExportTo(cancelled, file));
    // No page is told after the cancel; the pages taken by then are done.
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_GE(cancelled.Notes->Objects.size(), 5u);
  }
  report.OnProgress = nullptr;
  EXPECT_FALSE(fs::exists(file.c_str()) && fs::file_size(file.c_str()) > 0);
}

}  // namespace
}  // namespace vr
