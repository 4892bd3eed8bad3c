// The table exports (workbook and HTML) are bounded by their pages: a
// prepared page whose objects carry damaged sizes (INT_MAX tall, INT_MAX
// wide, far off to the left and above) exports to a workbook and an HTML
// document no larger than the page's own grid, with what lies on the page
// kept and what lies wholly off it left out.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrIEMatrix.h"
#include "output/TvrOLEExcelExport.h"
#include "output/tests/TableExportSupport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/graphics/TBitmap.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

std::unique_ptr<TvrView> Memo(int x, int y, int w, int h, const char* text) {
  auto v = std::make_unique<TvrMemoView>();
  v->SetBounds(x, y, w, h);
  v->Memo.Add(text);
  return v;
}

// An A4 page of 794 x 1123 page pixels holding the objects, as a prepared
// page read from a file holds them.
void FillPage(TvrEMFPages& pages, std::vector<std::unique_ptr<TvrView>> objects) {
  TvrPreparedPaper paper;
  paper.PaperSize = 9;
  paper.Width = 2100;
  paper.Height = 2970;
  paper.PrnInfo.PageWidth = 794;
  paper.PrnInfo.PageHeight = 1123;
  pages.Add(paper);
  TvrEMFPage& page = pages.Pages(pages.Count() - 1);
  page.Page = std::make_unique<TvrRebuiltPage>();
  page.Page->Objects = std::move(objects);
  pages.StorePage(pages.Count() - 1);
  page.Page.reset();
}

struct TableExportBoundsTest : ::testing::Test {
  TableExportBoundsTest() {
    StartEngine();
    dir = fs::path(VESSA_BINARY_DIR) / "output" / "bounds-samples" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    report.ShowProgress = false;
  }
  // Two pages of damaged objects beside sound ones.
  void DamagedPages() {
    std::vector<std::unique_ptr<TvrView>> first;
    first.push_back(Memo(-1000, -50, INT_MAX, INT_MAX, "huge"));
    first.push_back(Memo(10, 100, 100, 20, "normal"));
    first.push_back(Memo(INT_MIN + 1, 200, 100, 20, "far left"));
    first.push_back(Memo(10, INT_MAX, 100, INT_MAX, "far below"));
    first.push_back(Memo(700, 1100, INT_MAX, 100, "bottom corner"));
    auto picture = std::make_unique<TvrPictureView>();
    picture->SetBounds(300, 300, INT_MAX, -INT_MAX);  // a negative height reaches up past the top
    TBitmap red(4, 4, 0x0000FF);
    picture->Picture.Assign(red);
    first.push_back(std::move(picture));
    FillPage(pages, std::move(first));
    std::vector<std::unique_ptr<TvrView>> second;
    second.push_back(Memo(0, 0, 200, INT_MAX, "second page"));
    FillPage(pages, std::move(second));
  }

  testing::TEngineGuard guard;
  TvrReport report{nullptr};
  TvrEMFPages pages;
  fs::path dir;
};

TEST_F(TableExportBoundsTest, ObjectsAreCutAtTheirPage) {
  TvrIEMatrix m;
  m.ShowProgress = false;
  m.MaxCellHeight = kExcelMaxCellHeight;
  m.PageBounds = TRect{0, 0, 794, 1123};
  auto huge = Memo(-1000, -50, INT_MAX, INT_MAX, "huge");
  auto off = Memo(INT_MIN + 1, 0, 100, 20, "off");
  auto below = Memo(0, 1123, 10, 10, "below");
  const int id = m.AddObject(*huge);
  EXPECT_EQ(m.AddObject(*off), -1);
  EXPECT_EQ(m.AddObject(*below), -1);
  m.AddPage();
  m.PageBounds = TRect{};  // a page of no known size: the largest a template may have
  auto tall = Memo(0, 0, 10, INT_MAX, "tall");
  const int second = m.AddObject(*tall);
  m.Prepare();
  const TvrIEMObject& a = *m.GetObjectById(id);
  EXPECT_EQ(std::vector<double>({a.Left, a.Top, a.Width, a.Height}), std::vector<double>({0, 0, 794, 1123}));
  const TvrIEMObject& b = *m.GetObjectById(second);
  EXPECT_EQ(b.Top, 1123);
  EXPECT_GT(b.Height, 30000);  // ten metres of paper
  EXPECT_LT(b.Height, 40000);
  EXPECT_EQ(m.ObjectsCount(), 2);
  // Rows of at most 535.79 pixels over both pages: a few dozen, not millions.
  EXPECT_LT(m.Height(), 100);
}

TEST_F(TableExportBoundsTest, WorkbookOfDamagedSizesIsBoundedByItsPages) {
  DamagedPages();
  TvrOLEExcelExport filter;
  filter.ShowDialog = false;
  AnsiString name = (dir / "damaged.xlsx").string();
  ASSERT_TRUE(ExportPreparedPages(report, pages, filter, name)) << filter.SaveError();
  EXPECT_LT(fs::file_size(name), 64u * 1024);
  auto [out, rc] = testing::RunPythonScript(
      dir, "read.py",
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(ws.max_row, ws.max_column)\n"
      "print(sorted(c.value for r in ws.iter_rows() for c in r if isinstance(c.value, str)))\n",
      name);
  ASSERT_EQ(rc, 0) << out;
  // Two pages of 1123 pixels in rows of at most 535.79: under a dozen rows.
  const int rows = std::stoi(out);
  EXPECT_LE(rows, 12) << out;
  EXPECT_NE(out.find("['bottom corner', 'huge', 'normal', 'second page']"), std::string::npos) << out;
}

TEST_F(TableExportBoundsTest, HtmlOfDamagedSizesIsBoundedByItsPages) {
  DamagedPages();
  TvrHTMLTableExport filter;
  filter.ShowDialog = false;
  filter.Multipage = false;  // one document of both pages, no frames
  filter.Navigator = false;
  AnsiString name = (dir / "damaged.html").string();
  ASSERT_TRUE(ExportPreparedPages(report, pages, filter, name));
  EXPECT_LT(fs::file_size(name), 64u * 1024);
  const std::string html = testing::ReadFileBytes(name.c_str());
  for (const char* kept : {"huge", "normal", "bottom corner", "second page"})
    EXPECT_NE(html.find(kept), std::string::npos) << kept;
  for (const char* gone : {"far left", "far below"}) EXPECT_EQ(html.find(gone), std::string::npos) << gone;
  EXPECT_LT(std::count(html.begin(), html.end(), '\n'), 400) << html.substr(0, 2000);
}

}  // namespace
}  // namespace vr
