// Charts over an SQLite data set, built into a prepared page by a real report
// and drawn through the Qt canvas into PNGs for a person to look at
// (<build>/objects/charts.png, the page, and <build>/objects/chart-<kind>.png,
// one per series kind): a data-bound chart of each kind, 3D and flat, fed by
// the query through the component-name hook, and the batch tool's chart fed
// by the printed rows, top 3 and "other". The page draws the same straight
// and through its recording, and each chart shows its series' colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "objects/tests/PageDrawing.h"

namespace vr {
namespace {

bool Near(TColor a, TColor b, int tolerance = 20) {
  a = ColorToRGB(a), b = ColorToRGB(b);
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

int PixelsNear(const TBitmap& b, const TRect& r, TColor c) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += Near(b.Pixel(x, y), c) ? 1 : 0;
  return n;
}

class ChartRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InstallQtGraphics();
    InstallObjectKinds();
    testing::StartBuildEngine();
  }
  void SetUp() override {
    file = AnsiString("/tmp/chart-render-") + IntToStr(getpid()) + ".db";
    DeleteFile(file);
    module.SetName(kChartDataModuleName);
    conn = new TADOConnection(&module);
    conn->SetName("Connection");
    conn->SetConnectionString("Driver=SQLite3;Database=" + file);
    conn->Open();
    conn->Execute("CREATE TABLE sales (customer VARCHAR(40), amount REAL)");
    const char* rows[] = {"('Northwind', 1280)", "('Acme', 3920.5)", "('Globex', 2450)", "('Initech', -640)",
                          "('Umbrella', 1875.25)", "('Hooli', 990)"};
    for (const char* r : rows) conn->Execute(Utf8ToCp936(std::string("INSERT INTO sales VALUES ") + r));
    query = new TADOQuery(&module);
    query->SetName("Amounts");
    query->SetConnection(conn);
    query->SetSQL("SELECT customer, amount FROM sales ORDER BY rowid");
    query->Open();
    OstraHackGlobals().FindComponentHook = [this](const AnsiString& name, AnsiString&) -> TComponent* {
      return SameText(name, kChartDataModuleName) ? &module : nullptr;
    };
  }
  void TearDown() override {
    OstraHackGlobals().FindComponentHook = nullptr;
    module.DestroyComponents();
    DeleteFile(file);
  }
  static std::filesystem::path OutputFolder() {
    const auto dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects";
    std::filesystem::create_directories(dir);
    return dir;
  }
  static void SavePng(const TBitmap& b, const std::filesystem::path& path) {
    TMemoryStream png;
    b.SaveToPng(png);
    png.SaveToFile(path.string());
  }

  testing::TEngineGuard guard;
  TDataModule module;
  TADOConnection* conn = nullptr;
  TADOQuery* query = nullptr;
  AnsiString file;
};

TEST_F(ChartRender, EverySeriesKindOverAnSqliteDataSet) {
  TvrReport report(&module);
  report.SetName("Report");
  report.ShowProgress = false;
  auto* rows = new TvrDBDataSet(&module);
  rows->SetName("Rows");
  rows->SetDataSet(query);
  TvrPage& page = report.Pages.Add();
  // Six data-bound charts, one per kind; the odd ones flat.
  testing::Band(page, btReportTitle, 0, 560);
  const char* const kinds[kChartSeriesTypeCount] = {"line", "area", "point", "bar", "horizbar", "pie"};
  for (int k = 0; k < kChartSeriesTypeCount; ++k) {
    auto chart = std::make_unique<TOstraChartView>();
    chart->Name = "OstraChartView" + IntToStr(k + 1);
    chart->SetBounds(4 + (k % 3) * 238, 4 + (k / 3) * 276, 230, 268);
    chart->FillColor = k == 5 ? clNone : 0xF8F8F8;
    chart->FrameTyp = frAll;
    TChart& c = *chart->Chart;
    c.Title.Add(Utf8ToCp936(std::string("金额 ") + kinds[k]));
    c.View3D = k % 2 == 0 || k == 5;
    c.AxisVisible = k != 5;
    c.BackWallColor = 0xF0F0F0;
    TChartSeries& s = c.AddSeries(static_cast<TChartSeriesType>(k));
    s.Title = "amount";
    s.XLabelsSource = "customer";
    s.YValuesSource = "amount";
    s.MarksVisible = true;
    s.MarksStyle = k == 5 ? smsLabelPercent : smsValue;
    s.ColorEachPoint = k == 3 || k == 4;
    chart->SeriesSourceNames.Add(AnsiString(kChartDataModuleName) + ".Amounts");
    page.AddObject(std::move(chart));
  }
  // The batch tool's chart over the printed rows: the top 3 and "other".
  testing::Band(page, btMasterData, 580, 20, "Rows");
  auto memo = [&page](int left, const char* text, const char* name) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, 580, 200, 20);
    m->Memo.Add(text);
    m->Name = name;
    page.AddObject(std::move(m));
  };
  memo(0, "[Rows.\"customer\"]", "Customer");
  memo(200, "[Rows.\"amount\"]", "Amount");
  testing::Band(page, btReportSummary, 620, 300);
  auto batch = std::make_unique<TvrChartView>();
  batch->Name = "Chart1";
  batch->SetBounds(4, 620, 460, 290);
  batch->FrameTyp = frAll;
  batch->Options.ChartType = cstPie;
  batch->Options.MarksStyle = smsLabelValue;
  batch->Options.TopCount = 3;
  batch->LegendObjectName = "Customer";
  batch->ValueObjectName = "Amount";
  batch->OthersCaption = Utf8ToCp936("其他");
  page.AddObject(std::move(batch));

  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(report, pages)) << Engine().LoadErrorText;
  ASSERT_GE(pages.Count(), 1);
  const TvrPrnInfo& info = pages.Pages(0).PrnInfo;
  const int w = info.PageWidth, h = std::min(info.PageHeight, 1080);
  TBitmap straight(w, h, clWhite);
  EXPECT_EQ(vr::testing::DrawFirstPageBothWays(pages, straight, "charts.png"), 0);

  // Each chart, where the page put it: its series colours show.
  pages.BuildPage(0);
  ASSERT_TRUE(pages.Pages(0).Page);
  int charts = 0;
  for (auto& v : pages.Pages(0).Page->Objects) {
    const TRect r{v->Left, v->Top, v->Left + v->Width, v->Top + v->Height};
    if (auto* c = dynamic_cast<TOstraChartView*>(v.get())) {
      const int k = c->Chart->Series[0]->SeriesType;
      EXPECT_GT(PixelsNear(straight, r, ChartAutoColor(0)), 40) << kinds[k];
      // Its own PNG, drawn straight at twice the size.
      TBitmap one(c->Width * 2, c->Height * 2, clWhite);
      TMetafile picture;
      c->BindSeries();
      c->Chart->RenderTo(picture, c->Width, c->Height);
      picture.Play(one.Canvas(), {0, 0, one.Width(), one.Height()});
      SavePng(one, OutputFolder() / (std::string("chart-") + kinds[k] + ".png"));
      // The series took the six rows of the query.
      ASSERT_EQ(c->Chart->Series[0]->Values.size(), 6u);
      EXPECT_EQ(c->Chart->Series[0]->Values[3].Value, -640);
      EXPECT_EQ(c->Chart->Series[0]->Values[0].Label, "Northwind");
      ++charts;
    } else if (auto* b = dynamic_cast<TvrChartView*>(v.get())) {
      EXPECT_EQ(b->Memo.Count(), 2);
      // The white ground of FillColor none, and the largest slice's colour.
      EXPECT_TRUE(Near(straight.Pixel(r.Left + 6, r.Top + 6), clWhite));
      EXPECT_GT(PixelsNear(straight, r, ChartAutoColor(0)), 400);
      ASSERT_EQ(b->Chart.SeriesCount(), 1);
      const auto& values = b->Chart.Series[0]->Values;
      ASSERT_EQ(values.size(), 4u);
      EXPECT_EQ(values[0].Label, "Acme");
      EXPECT_EQ(values[3].Value, 1280 + 990 - 640);
      TBitmap one(b->Width * 2, b->Height * 2, clWhite);
      TMetafile picture;
      b->Chart.RenderTo(picture, b->Width, b->Height);
      picture.Play(one.Canvas(), {0, 0, one.Width(), one.Height()});
      SavePng(one, OutputFolder() / "chart-top-groups.png");
      ++charts;
    }
  }
  EXPECT_EQ(charts, 7);
}

}  // namespace
}  // namespace vr
