// The printer object: the virtual printer, a scripted real printer, paper and
// bin lookups, and the fall-back when a driver fails.
#include "engine/TvrPrinter.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "platform/graphics/tests/TestPrinterDevice.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

// A printer driver whose answers the test sets.
class TFakeDevice : public vr::testing::TTestPrinterDevice {
 public:
  TFakeDevice() {
    Index = 1;
    BinList = {{7, "Auto"}, {1, "Upper"}};
    DriverName = "fake";
    PortName = "lpt";
  }
  bool Busy = false;
  bool Readable = true;
  bool Throws = false;
  int Writes = 0;

  bool Printing() const override { return Busy; }
  bool ReadSettings(TPrinterDeviceSettings& s) override {
    if (Throws) throw Exception("driver failed");
    return Readable && TTestPrinterDevice::ReadSettings(s);
  }
  void WriteSettings(const TPrinterDeviceSettings& s) override {
    ++Writes;
    TTestPrinterDevice::WriteSettings(s);
  }
};

}  // namespace

TEST(Printer, WithoutPrintersTheVirtualPrinterIsTheOnlyEntry) {
  TvrPrinter p;
  p.SetPrinter(nullptr);
  ASSERT_EQ(p.Printers.Count(), 1);
  EXPECT_EQ(p.Printers[0], Utf8ToCp936("虚拟打印机"));
  EXPECT_EQ(p.VirtualPrinterIndex, 0);
  EXPECT_TRUE(p.IsVirtual());
  EXPECT_EQ(p.PaperNames.Count(), 67);
  EXPECT_EQ(p.PaperCount, 67);
  EXPECT_EQ(p.PaperNames[8], "A4 210 x 297 mm");
  EXPECT_EQ(p.PaperNames[66], Utf8ToCp936("自定义"));
  EXPECT_EQ(p.PaperNames[19], "#10 Envelope, 4 1/8  x 9 1/2\"");
  EXPECT_EQ(p.PaperIDs[47], 50);
}

TEST(Printer, VirtualA4MetricsInBothOrientations) {
  TvrPrinter p;
  p.SetPrinter(nullptr);
  p.SetPrinterInfo(9, 0, 0, 0, kDefaultBin, true);
  EXPECT_EQ(p.PaperWidth, 2100);
  EXPECT_EQ(p.PaperHeight, 2970);
  TvrPrnInfo info;
  p.FillPrnInfo(info);
  EXPECT_EQ(info.PageWidth, 758);
  EXPECT_EQ(info.PageHeight, 1071);
  EXPECT_EQ(info.OffsetX, 18);
  EXPECT_EQ(info.OffsetY, 18);
  EXPECT_EQ(info.PrintableWidth, 722);
  EXPECT_EQ(info.PrintableHeight, 1035);
  EXPECT_EQ(info.PageWidthPx, 0);  // printer pixels are left as they were
  p.SetPrinterInfo(9, 2100, 2970, 1, kDefaultBin, false);
  EXPECT_EQ(p.PaperWidth, 2970);
  EXPECT_EQ(p.PaperHeight, 2100);
  // A custom size keeps the extent it is given.
  p.SetPrinterInfo(256, 1000, 1500, 0, kDefaultBin, false);
  EXPECT_EQ(p.PaperWidth, 1000);
  EXPECT_EQ(p.PaperHeight, 1500);
}

TEST(Printer, LookupsAndEquality) {
  TvrPrinter p;
  p.SetPrinter(nullptr);
  EXPECT_EQ(p.PaperSizeIndex(9), 8);
  EXPECT_EQ(p.PaperSizeIndex(48), 66);  // absent: the last position (custom)
  EXPECT_EQ(p.BinIndex(0xFFFF), 0);
  EXPECT_EQ(p.BinIndex(42), 0);
  TvrPrinter empty;
  EXPECT_EQ(empty.PaperSizeIndex(9), -1);

  p.SetPrinterInfo(256, 1000, 1500, 0, 3, true);
  struct Case { int size, width, height, orientation, bin; bool equal; } cases[] = {
      {256, 1001, 1500, 0, 3, true},  {256, 1002, 1500, 0, 3, false}, {256, 1000, 1499, 0, 9, true},
      {256, 1000, 1500, 1, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.IsEqual(c.size, c.width, c.orientation, c.bin, c.height), c.equal) << c.width << " " << c.bin;
  // Extreme widths from a damaged file are far apart, not one apart.
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  p.SetPrinterInfo(256, kMin, 1500, 0, 3, true);
  EXPECT_FALSE(p.IsEqual(256, kMax, 0, 3, 1500));
  EXPECT_TRUE(p.IsEqual(256, kMin + 1, 0, 3, 1500));
  p.SetPrinterInfo(9, 0, 0, 0, 3, true);
  EXPECT_TRUE(p.IsEqual(9, 0, 0, 3, 0));
  EXPECT_TRUE(p.IsEqual(9, 0, 0, 0x1FFFF, 0));  // default bin in the low 16 bits
  EXPECT_FALSE(p.IsEqual(9, 0, 0, 4, 0));
  EXPECT_FALSE(p.IsEqual(1, 0, 0, 3, 0));
}

TEST(Printer, RealPrinterSettingsPapersBinsAndMetrics) {
  TFakeDevice dev;
  TvrPrinter p;
  p.SetPrinter(&dev);
  ASSERT_EQ(p.Printers.Count(), 3);
  EXPECT_EQ(p.PrinterIndex, 1);
  EXPECT_EQ(p.VirtualPrinterIndex, 2);
  EXPECT_EQ(p.Device, "Label");
  EXPECT_EQ(p.PaperCount, 3);
  EXPECT_EQ(p.PaperNames[1], "Letter");
  EXPECT_EQ(p.PaperWidth, 2100);  // 4961 px / 600 dpi * 254
  EXPECT_EQ(p.PaperHeight, 2970);
  ASSERT_EQ(p.BinCount, 3);
  EXPECT_EQ(p.BinNames[0], Utf8ToCp936("缺省"));
  EXPECT_EQ(p.BinIDs[0], 0xFFFF);
  EXPECT_EQ(p.BinIDs[2], 1);
  EXPECT_EQ(p.BinIndex(1), 2);

  TvrPrnInfo info;
  p.FillPrnInfo(info);
  EXPECT_EQ(info.PageWidthPx, 4961);
  EXPECT_EQ(info.OffsetXPx, 100);
  EXPECT_EQ(info.PageWidth, 758);  // 4961 * 91.6256 / 600
  EXPECT_EQ(info.OffsetX, 15);
  EXPECT_EQ(info.PrintableHeight, 1041);

  // A page's paper goes to the driver and is read back.
  p.SetPrinterInfo(1, 0, 0, 1, 7, false);
  EXPECT_EQ(dev.Settings.PaperSize, 1);
  EXPECT_TRUE(dev.Settings.Landscape);
  EXPECT_EQ(dev.Settings.DefaultSource, 7);
  EXPECT_EQ(dev.Settings.Copies, 1);
  EXPECT_EQ(p.Orientation, 1);
  EXPECT_EQ(p.PaperWidth, 2970);
  // Nothing changes while the printer prints.
  dev.Busy = true;
  int writes = dev.Writes;
  p.SetPrinterInfo(9, 0, 0, 0, kDefaultBin, true);
  EXPECT_EQ(dev.Writes, writes);
  EXPECT_EQ(p.PaperSize, 1);
}

TEST(Printer, UnreadableOrFailingDriversFallBackToTheVirtualPrinter) {
  for (bool throws : {false, true}) {
    TFakeDevice dev;
    dev.Readable = throws;
    dev.Throws = throws;
    TvrPrinter p;
    p.SetPrinter(&dev);
    EXPECT_TRUE(p.IsVirtual()) << throws;
    EXPECT_EQ(p.PaperCount, 67);
  }
  // Selecting printers back and forth.
  TFakeDevice dev;
  TvrPrinter p;
  p.SetPrinter(&dev);
  p.SetPrinterIndex(p.VirtualPrinterIndex);
  EXPECT_EQ(p.PaperCount, 67);
  EXPECT_EQ(p.BeginDoc("x"), nullptr);
  p.SetPrinterIndex(0);
  EXPECT_EQ(dev.Index, 0);
  EXPECT_EQ(p.PaperCount, 3);
}

TEST(Printer, StartupWithoutUsablePrinterKeepsPaperSizeMinusOne) {
  InitEnginePrinter(nullptr);
  EXPECT_TRUE(PrinterReady());
  EXPECT_EQ(StartupPaperSize(), -1);
  EXPECT_TRUE(EnginePrinter().IsVirtual());
  auto dev = std::make_unique<TFakeDevice>();
  InitEnginePrinter(std::move(dev));
  EXPECT_EQ(StartupPaperSize(), 9);
  EXPECT_FALSE(EnginePrinter().IsVirtual());
  // The system printers need a GUI application object; a headless program
  // has none and gets the virtual printer.
  InitEnginePrinter(CreateSystemPrinterDevice());
  EXPECT_TRUE(EnginePrinter().IsVirtual());
  EXPECT_EQ(EnginePrinter().Printers.Count(), 1);
  EXPECT_EQ(StartupPaperSize(), -1);
  InitEnginePrinter(nullptr);
}

// A page that names no paper takes the virtual printer's paper as it is,
// whatever pages of named papers came before it: it never becomes a page of
// no size (an automatic table's A4 page, then a report's page, was 0 x 0).
TEST(Printer, APageOfThePrintersOwnPaperKeepsTheVirtualPrintersPaper) {
  InitEnginePrinter(nullptr);
  ASSERT_EQ(StartupPaperSize(), -1);
  const TvrPage first(StartupPaperSize(), 0, 0, 0, kDefaultBin);
  EXPECT_GT(first.PrnInfo.PageWidth, 0);
  for (const int orientation : {0, 1}) {
    const TvrPage named(kPaperA4, 0, 0, static_cast<uint8_t>(orientation), kDefaultBin);
    ASSERT_GT(named.PrnInfo.PageHeight, 0);
    for (const uint8_t turned : {uint8_t{0}, uint8_t{1}}) {
      const TvrPage own(StartupPaperSize(), 0, 0, turned, kDefaultBin);
      EXPECT_GT(own.PrnInfo.PageWidth, 0) << orientation << turned;
      EXPECT_EQ(own.PrnInfo.PageWidth > own.PrnInfo.PageHeight, turned == 1) << orientation << turned;
      EXPECT_EQ(std::max(own.PrnInfo.PageWidth, own.PrnInfo.PageHeight),
                std::max(named.PrnInfo.PageWidth, named.PrnInfo.PageHeight));
    }
  }
  InitEnginePrinter(nullptr);
}
