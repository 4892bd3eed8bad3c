// A real print job through CUPS: a PDF queue (cups-pdf) is listed by the
// system printer device, and a two-page job comes out as a two-page PDF.
// Starts cupsd itself when none runs and stops what it started; skips only
// when CUPS or its PDF back end is not installed or cannot start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/graphics/TPrinterDevice.h"
#include "platform/graphics/qt/testing/CupsTestQueue.h"

using namespace vr;
using vr::testing::TCupsTestQueue;
namespace fs = std::filesystem;

namespace {

class CupsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (!queue_.Start(whyNot)) GTEST_SKIP() << whyNot;
  }
  void TearDown() override { queue_.Stop(); }
  TCupsTestQueue queue_;
};

}  // namespace

TEST_F(CupsPrint, PdfQueueIsListedAndPrintsTwoPages) {
  std::unique_ptr<TPrinterDevice> dev = CreateSystemPrinterDevice();
  std::vector<AnsiString> names = dev->Printers();
  int index = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == TCupsTestQueue::kQueue) index = static_cast<int>(i);
  ASSERT_GE(index, 0) << "the CUPS queue is not listed";
  dev->SetPrinterIndex(index);
  TPrinterDeviceSettings s;
  ASSERT_TRUE(dev->ReadSettings(s));
  EXPECT_FALSE(dev->Papers().empty());
  TPrinterPageGeometry g = dev->PageGeometry();
  EXPECT_GT(g.DpiX, 0);
  EXPECT_GT(g.PhysicalWidth, g.PrintableWidth - 1);

  std::string title = "vessa-two-pages-" + std::to_string(getpid());
  std::unique_ptr<TPrintJob> job = dev->BeginDoc(title);
  ASSERT_TRUE(job);
  EXPECT_TRUE(dev->Printing());
  TCanvas& c = job->Canvas();
  c.Font.Size = 24;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(g.DpiX, g.DpiY, "Page one");
  c.Rectangle(Bounds(g.DpiX, 2 * g.DpiY, g.DpiX * 2, g.DpiY));
  job->NewPage();
  c.TextOut(g.DpiX, g.DpiY, "Page two");
  ASSERT_TRUE(job->EndDoc());
  EXPECT_FALSE(dev->Printing());

  fs::path pdf = TCupsTestQueue::WaitForOutput(title);
  ASSERT_FALSE(pdf.empty()) << "cups-pdf wrote no file for the job within " << TCupsTestQueue::kBoundSeconds << " s";
  EXPECT_EQ(TCupsTestQueue::PdfPages(pdf), 2);
  std::error_code ec;
  fs::remove(pdf, ec);
}
