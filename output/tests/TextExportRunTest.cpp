// The text export driven the way a report drives it: a text object's own
// export operation handing its lines over, and the engine's export run over
// a file, where a failing filter reaches the caller as an error.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineState.h"
#include "engine/TvrReport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

using testing::TPageSpec;

// A report that hands exported text lines to its current filter.
class TForwardingReport : public TvrReport {
 public:
  using TvrReport::TvrReport;
  void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                      TvrView* view) override {
    CurrentFilter->ExportTextLine(drawRect, x, y, text, frameTyp, view);
  }
};

class TEngineReportGuard {
 public:
  TEngineReportGuard() : report_(Engine().CurReport), mode_(Engine().DocMode) {}
  ~TEngineReportGuard() {
    Engine().CurReport = report_;
    Engine().DocMode = mode_;
  }

 private:
  TvrReport* report_;
  decltype(Engine().DocMode) mode_;
};

TEST(TextExportRun, FramedTextObjectBecomesOneClosedBox) {
  TEngineReportGuard guard;
  Engine().DocMode = dmPrinting;
  TForwardingReport report(nullptr);
  TvrTextExport f;
  f.ExportFrames = true;
  f.PageBreaks = false;
  report.CurrentFilter = &f;
  Engine().CurReport = &report;
  TvrMemoView m;
  m.SetBounds(13, 28, 130, 45);
  m.FrameTyp = frAll;
  m.Memo.SetText("one\ntwo\nthree");

  TMemoryStream out;
  f.Stream = &out;
  f.BeginExport();
  f.BeginPage();
  m.ExportData();
  f.EndPage();
  f.Stream = nullptr;
  // Left edge 13 is position 2, right edge 143 position 22; the text, two
  // pixels in, starts in the column after the left side.
  EXPECT_EQ(out.Bytes(),
            " +-------------------+ \r\n"
            " |one                | \r\n"
            " |two                | \r\n"
            " |three              | \r\n"
            " +-------------------+ \r\n");
}

// Pages given as text lines, walked by the engine's export run.
class TSpecSource : public TvrExportSource {
 public:
  std::vector<TPageSpec> Pages;
  TvrMemoView View;
  int BeginExportRun() override { return static_cast<int>(Pages.size()); }
  void ExportPage(int i, TvrExportFilter& filter) override {
    for (const auto& l : Pages[static_cast<size_t>(i)]) filter.ExportTextLine(l.Rect, l.X, l.Y, l.Text, l.Frame, &View);
  }
};

TEST(TextExportRun, ExportRunWritesTheFileAndPassesFailuresOn) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vessa-text-export-run.txt";
  TvrTextExport f;
  f.ShowDialog = false;
  TSpecSource source;
  source.Pages = {{{0, 0, "first", {}}}, {{0, 0, "second", {}}}};
  AnsiString name = file.string();
  EXPECT_TRUE(f.Export(name, source));
  EXPECT_EQ(testing::ReadFileBytes(file.string()), "first\r\n\f\r\nsecond\r\n\f\r\n");

  source.Pages.push_back({{0, 1 << 30, "beyond any page", {}}});
  EXPECT_THROW(f.Export(name, source), EListError);
  EXPECT_FALSE(f.ExportSucess);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vr
