// The batch tool's chart in a PDF written by a program with a drawing
// backend: a report whose rows print customers and amounts (with thousands
// separators) and whose summary holds a pie of the three largest and "other",
// exported and rendered back with pdftoppm (<build>/output/pdf-samples/
// chart-1.png, for a look): the chart reaches the PDF as a picture with its
// slices' colours, and the amount texts as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrChartView.h"
#include "output/TOstraFrPDFExport.h"
#include "output/tests/TableExportSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

using testing::RenderFirstPdfPage;
using testing::RunTool;

bool Near(TColor a, TColor b, int tolerance = 40) {
  a = ColorToRGB(a), b = ColorToRGB(b);
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(ChartPdf, TheChartReachesThePdfAsAPicture) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  InstallObjectKinds();
  StartEngine();
  testing::TEngineGuard guard;
  testing::UseGlobalServices();
  TDataModule root;
  TvrReport report(&root);
  report.SetName("Report");
  report.ShowProgress = false;
  auto* rows = testing::CountedRows(&root, 5);
  const char* const customers[] = {"Acme", "Globex", "Initech", "Umbrella", "Hooli"};
  const char* const amounts[] = {"1,280.00 kg", "3,920.50 kg", "245.00 kg", "1,875.25 kg", "990.00 kg"};
  report.OnGetValue = [&](const AnsiString& name, Variant& v) {
    if (name == "CUSTOMER") v = Variant(AnsiString(customers[rows->RecNo]));
    else if (name == "AMOUNT") v = Variant(AnsiString(amounts[rows->RecNo]));
  };
  TvrPage& page = report.Pages.Add();
  // A4 of its own: a new page without a known start-up paper keeps the
  // paper the engine's printer was last given (by whichever test ran before).
  page.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
  auto band = [&page](int type, int top, int height, const char* source, const char* name) {
    auto b = std::make_unique<TvrBandView>();
    b->SetBandType(type);
    b->SetBounds(0, top, 718, height);
    b->FormatText = source;
    b->Name = name;
    page.AddObject(std::move(b));
  };
  band(btMasterData, 20, 20, "Rows", "Band1");
  for (const char* name : {"Customer", "Amount"}) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(name[0] == 'C' ? 0 : 300, 20, 200, 20);
    m->Memo.Add(name[0] == 'C' ? "[CUSTOMER]" : "[AMOUNT]");
    m->Name = name;
    page.AddObject(std::move(m));
  }
  band(btReportSummary, 60, 320, "", "Band2");
  auto chart = std::make_unique<TvrChartView>();
  chart->SetBounds(0, 60, 500, 300);
  chart->Name = "Chart1";
  chart->Options.ChartType = cstPie;
  chart->Options.TopCount = 3;
  chart->LegendObjectName = "Customer";
  chart->ValueObjectName = "Amount";
  chart->OthersCaption = Utf8ToCp936("其他");
  page.AddObject(std::move(chart));
  ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;

  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "pdf-samples";
  fs::create_directories(dir);
  AnsiString file = (dir / "chart.pdf").string();
  TOstraFrPDFExport pdf;
  pdf.ShowDialog = false;
  ASSERT_TRUE(report.ExportTo(pdf, file));
  EXPECT_EQ(pdf.ObjectsNotDrawn, 0);
  auto [check, rc] = RunTool("qpdf --check '" + file + "'");
  EXPECT_EQ(rc, 0) << check;
  auto [text, rcText] = RunTool("pdftotext -layout '" + file + "' -");
  EXPECT_NE(text.find("3,920.50 kg"), std::string::npos) << text;
  auto [images, rcImages] = RunTool("pdfimages -list '" + file + "'");
  EXPECT_NE(images.find("image"), std::string::npos) << images;
  TBitmap rendered;
  const std::string failed = RenderFirstPdfPage(file, dir, "chart", rendered);
  ASSERT_EQ(failed, "");
  // The largest slice, in the first colour, covers much of the chart.
  report.EMFPages->BuildPage(0);
  int slice = 0;
  for (auto& v : report.EMFPages->Pages(0).Page->Objects) {
    if (!dynamic_cast<TvrChartView*>(v.get())) continue;
    for (int y = v->Top; y < v->Top + v->Height; y += 2)
      for (int x = v->Left; x < v->Left + v->Width; x += 2) slice += Near(rendered.Pixel(x, y), ChartAutoColor(0)) ? 1 : 0;
  }
  EXPECT_GT(slice, 1000);
}

}  // namespace
}  // namespace vr
