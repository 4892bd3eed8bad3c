// Paper bins through CUPS: the trays of a queue whose PPD has two
// (scripts/cups-tray-queue) are the engine printer's bins, a template page
// keeps its bin on every printer (one without that tray included), and a
// report whose pages name different trays prints each page from its own
// tray: the jobs reach the scheduler with the PPD's InputSlot choice.
// Starts cupsd itself when none runs and undoes what it set up; skips, with
// the reason, only when CUPS or its PDF back end is missing or cannot start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/TOstraLocalize.h"
#include "engine/tests/BuildTestSupport.h"
#include "output/forms/tests/FormsTestApp.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/graphics/qt/TCupsTrays.h"
#include "platform/graphics/qt/testing/CupsTestQueue.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::TCupsTestQueue;

constexpr int kUpperTray = 1;                  // "Upper": a standard bin number
constexpr int kSecondTray = kFirstDriverBinId;  // "Tray2": the queue's own

class PaperBins : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartEngineWindowTests(); }
  void SetUp() override {
    std::string whyNot;
    if (!queue_.Start(whyNot) || !queue_.AddTrayQueue(whyNot)) GTEST_SKIP() << whyNot;
    InitEnginePrinter(CreateQtPrinterDevice());
  }
  void TearDown() override {
    queue_.Stop();
    InitEnginePrinter(nullptr);
  }
  // Selects the queue of that name on the engine printer.
  void Select(const char* queue) {
    const int index = EnginePrinter().Printers.IndexOf(queue);
    ASSERT_GE(index, 0) << queue << " is not listed";
    EnginePrinter().SetPrinterIndex(index);
  }
  // A page with one text in its page header.
  static void AddPage(TvrReport& report, int bin, const AnsiString& text) {
    TvrPage& page = report.Pages.Add();
    page.SetPaper(kPaperA4, 0, 0, 0, bin);
    const std::string n = std::to_string(report.Pages.Count());
    testing::TemplateBand(page, btPageHeader, Bounds(0, 40, 700, 60), "Band" + n);
    testing::TemplateText(page, Bounds(40, 40, 400, 40), text, "Memo" + n);
  }
  TCupsTestQueue queue_;
};

}  // namespace

TEST_F(PaperBins, TheQueuesTraysAreTheBinsAfterTheDefault) {
  Select(TCupsTestQueue::kTrayQueue);
  TvrPrinter& prn = EnginePrinter();
  ASSERT_EQ(prn.BinCount, 3);
  ASSERT_EQ(prn.BinNames.Count(), 3);
  EXPECT_EQ(prn.BinNames[0], LoadLocaleStr(kDefaultBinNameText));
  EXPECT_EQ(prn.BinNames[1], "Upper Tray");
  EXPECT_EQ(prn.BinNames[2], "Second Tray");
  EXPECT_EQ(prn.BinIDs[0], kDefaultBin);
  EXPECT_EQ(prn.BinIDs[1], kUpperTray);
  EXPECT_EQ(prn.BinIDs[2], kSecondTray);
  EXPECT_EQ(prn.BinIndex(kSecondTray), 2);
  EXPECT_EQ(prn.BinIndex(7), 0);  // no automatic tray here

  // A queue whose PPD names no trays offers the default bin alone.
  Select(TCupsTestQueue::kQueue);
  EXPECT_EQ(prn.BinCount, 1);
  EXPECT_EQ(prn.BinNames.Count(), 1);
}

// A template's bin survives applying its paper on the tray queue, on a
// queue without trays and on the virtual printer, and a stored template
// reads back with it.
TEST_F(PaperBins, ATemplatePageKeepsItsBinOnEveryPrinter) {
  struct TCase {
    const char* Printer;  // nullptr: the virtual printer
    int Bin;
  } cases[] = {
      {TCupsTestQueue::kTrayQueue, kSecondTray}, {TCupsTestQueue::kTrayQueue, kUpperTray},
      {TCupsTestQueue::kTrayQueue, 300},  // a tray of another printer
      {TCupsTestQueue::kQueue, kSecondTray},     {nullptr, kSecondTray},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Printer ? c.Printer : "virtual") + " bin " + std::to_string(c.Bin));
    if (c.Printer) Select(c.Printer);
    else EnginePrinter().SetPrinterIndex(EnginePrinter().VirtualPrinterIndex);
    TvrReport report;
    TvrPage& page = report.Pages.Add();
    page.SetPaper(kPaperA4, 0, 0, 0, c.Bin);
    EXPECT_EQ(page.pgBin, c.Bin);
    TMemoryStream stored;
    report.SaveToStream(stored);
    stored.SetPosition(0);
    TvrReport again;
    again.LoadFromStream(stored);
    ASSERT_EQ(again.Pages.Count(), 1);
    EXPECT_EQ(again.Pages[0].pgBin, c.Bin);
  }
}

TEST_F(PaperBins, EachPagePrintsFromItsOwnTray) {
  Select(TCupsTestQueue::kTrayQueue);
  TvrReport report;
  report.PrinterName = TCupsTestQueue::kTrayQueue;
  AddPage(report, kSecondTray, "from the second tray");
  AddPage(report, kUpperTray, "from the upper tray");
  AddPage(report, 300, "from a tray this printer lacks");
  report.ShowProgress = false;
  report.Title = "vessa-trays-" + std::to_string(getpid());
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_EQ(report.EMFPages->Count(), 3);
  EXPECT_EQ(report.EMFPages->Pages(0).pgBin, kSecondTray);
  EXPECT_EQ(report.EMFPages->Pages(1).pgBin, kUpperTray);
  report.PrintPreparedReport("", 1, 0, true);

  // A change of tray starts a job of its own: three jobs, each with the
  // tray of its page; a bin the queue lacks takes its default tray.
  const fs::path pdf = TCupsTestQueue::WaitForOutput(report.Title);
  ASSERT_FALSE(pdf.empty()) << "cups-pdf wrote no file for the jobs within " << TCupsTestQueue::kBoundSeconds << " s";
  const std::vector<std::string> trays = TCupsTestQueue::JobOption(report.Title, "InputSlot");
  EXPECT_EQ(trays, (std::vector<std::string>{"Tray2", "Upper", ""}));
  // The other jobs' files are waited for before they are removed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TCupsTestQueue::kBoundSeconds);
  for (;;) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(pdf.parent_path()))
      if (e.path().filename().string().find(report.Title) != std::string::npos) ++files;
    if (files >= 3 || std::chrono::steady_clock::now() > deadline) {
      EXPECT_EQ(files, 3) << "cups-pdf did not write a file for each of the three jobs within "
                          << TCupsTestQueue::kBoundSeconds << " s";
      break;
    }
    usleep(100000);
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(pdf.parent_path(), ec))
    if (e.path().filename().string().find(report.Title) != std::string::npos) fs::remove(e.path(), ec);
}

TEST(PaperBinNumbers, StandardKeywordsTakeTheirNumbersAndOthersTheDriverRange) {
  const std::vector<std::pair<std::string, std::string>> trays = {
      {"Upper", "Upper Tray"}, {"tray-2", "Tray 2"},      {"Manual-Feed", "Manual"},  {"auto", "Automatic"},
      {"Top", "Top again"},    {"LargeCapacity", "LCT"}, {"envelope", "Envelopes"}, {"Cassette3", "Cassette 3"},
  };
  const std::vector<TCupsTray> numbered = NumberTrays(trays);
  ASSERT_EQ(numbered.size(), trays.size());
  const int want[] = {1, 256, 4, 7, 257, 11, 5, 258};
  for (size_t i = 0; i < numbered.size(); ++i) {
    EXPECT_EQ(numbered[i].Id, want[i]) << numbered[i].Keyword;
    EXPECT_EQ(numbered[i].Keyword, trays[i].first);
    EXPECT_EQ(numbered[i].Name, trays[i].second);
  }
}

}  // namespace vr
