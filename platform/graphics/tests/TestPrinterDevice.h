// A printer driver for the tests of printing: what it answers is set by the
// test, and the settings it is given are kept, so that a test sees what the
// engine, the print dialog or the control asked of the printer. It starts
// no job; a test that follows jobs derives and records them in BeginDoc.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/TPrinterDevice.h"

namespace vr::testing {

class TTestPrinterDevice : public TPrinterDevice {
 public:
  std::vector<AnsiString> Names = {"Office", "Label"};  // the system's printers
  int Index = 0;                                         // the selected one
  TPrinterDeviceSettings Settings;                       // as last written
  std::vector<TPrinterPaperInfo> PaperList = {
      {kPaperA4, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}, {256, "Custom", 0, 0}};
  std::vector<TPrinterBinInfo> BinList = {{7, "Auto"}};
  AnsiString DriverName = "test", PortName = "none";
  // 600 dpi A4 with margins of a sixth of an inch, in portrait; turned for
  // landscape settings when TurnsWithLandscape.
  TPrinterPageGeometry Geometry{600, 600, 4961, 7016, 100, 100, 4761, 6816};
  bool TurnsWithLandscape = true;

  std::vector<AnsiString> Printers() override { return Names; }
  int PrinterIndex() const override { return Index; }
  void SetPrinterIndex(int i) override { Index = i; }
  bool Printing() const override { return false; }
  AnsiString Device() const override {
    return Index >= 0 && Index < static_cast<int>(Names.size()) ? Names[static_cast<size_t>(Index)] : AnsiString();
  }
  AnsiString Driver() const override { return DriverName; }
  AnsiString Port() const override { return PortName; }
  bool ReadSettings(TPrinterDeviceSettings& s) override {
    s = Settings;
    return true;
  }
  void WriteSettings(const TPrinterDeviceSettings& s) override { Settings = s; }
  std::vector<TPrinterPaperInfo> Papers() override { return PaperList; }
  std::vector<TPrinterBinInfo> Bins() override { return BinList; }
  TPrinterPageGeometry PageGeometry() override {
    TPrinterPageGeometry g = Geometry;
    if (TurnsWithLandscape && Settings.Landscape) {
      std::swap(g.PhysicalWidth, g.PhysicalHeight);
      std::swap(g.PrintableWidth, g.PrintableHeight);
    }
    return g;
  }
  bool ShowProperties() override { return false; }
  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString&) override { return nullptr; }
};

}  // namespace vr::testing
