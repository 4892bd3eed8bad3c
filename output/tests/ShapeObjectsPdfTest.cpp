// Shapes, check boxes and rounded rectangles of a built report in the PDF
// export of a program that draws (the Qt backend installed): the shapes and
// check boxes are drawn as images, the check box's mark comes as its text
// line, and the rounded rectangle as a framed text. The file passes qpdf's
// check, poppler renders it (<build>/output/pdf-samples/shape-objects-1.png,
// for a look) and the rendered pixels show the shapes' fills.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "output/TOstraFrPDFExport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

std::pair<std::string, int> RunTool(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

bool Near(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

TEST(ShapeObjectsPdf, ShapesAndCheckBoxesReachThePdfAsImagesAndText) {
  ASSERT_TRUE(CanDrawIntoBitmaps());
  InstallObjectKinds();
  StartEngine();
  const TvrEngineState saved = Engine();
  Engine().GlobalParser = EngineGlobals().GlobalParser;
  Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
  TvrReport report(nullptr);
  report.ShowProgress = false;
  TvrPage& page = report.Pages.Add();
  auto* band = new TvrBandView;
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 718, 200);
  band->Name = "Band1";
  page.AddObject(band);
  auto* rect = new TvrShapeView;
  rect->SetBounds(20, 30, 120, 80);
  rect->FillColor = clYellow;
  rect->FrameColor = clNavy;
  rect->Name = "Shape1";
  page.AddObject(rect);
  auto* ellipse = new TvrShapeView;
  ellipse->SetBounds(160, 30, 120, 80);
  ellipse->ShapeType = skEllipse;
  ellipse->FillColor = clLime;
  ellipse->Name = "Shape2";
  page.AddObject(ellipse);
  auto* check = new TvrCheckBoxView;
  check->SetBounds(300, 30, 30, 30);
  check->Memo.Add("1");
  check->CheckColor = clRed;
  check->Name = "Check1";
  page.AddObject(check);
  auto* rr = new TvrRoundRectView;
  rr->SetBounds(360, 30, 200, 50);
  rr->Memo.Add("rounded caption");
  rr->Name = "RoundRect1";
  page.AddObject(rr);
  ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;

  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "output" / "pdf-samples";
  fs::create_directories(dir);
  AnsiString file = (dir / "shape-objects.pdf").string();
  TOstraFrPDFExport pdf;
  pdf.ShowDialog = false;
  ASSERT_TRUE(report.ExportTo(pdf, file));
  Engine() = saved;
  EXPECT_EQ(pdf.ObjectsNotDrawn, 0);

  auto [qpdf, rc] = RunTool("qpdf --check '" + file + "'");
  EXPECT_EQ(rc, 0) << qpdf;
  auto [text, rcText] = RunTool("pdftotext -layout '" + file + "' -");
  EXPECT_NE(text.find("rounded caption"), std::string::npos) << text;
  EXPECT_NE(text.find('X'), std::string::npos) << text;
  // Rendered at 96 dots per inch a page pixel is a pixel of the picture.
  auto [render, rcRender] = RunTool("pdftoppm -r 96 -f 1 -l 1 -png '" + file + "' '" + (dir / "shape-objects").string() + "'");
  ASSERT_EQ(rcRender, 0) << render;
  TBitmap rendered;
  TFileStream png((dir / "shape-objects-1.png").string(), fmOpenRead);
  rendered.LoadFromPng(png);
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
