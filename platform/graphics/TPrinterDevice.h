// TPrinterDevice: the system's printers as the engine's printer object sees
// them: the printer list and selection, the driver's device settings (paper,
// orientation, bin), its paper and bin lists, the page geometry in printer
// pixels, the properties dialog and print jobs. Free of Qt; the system
// implementation (Qt PrintSupport over CUPS, platform/graphics/qt) is
// installed at start by programs with a screen, and tests may install their
// own.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/TCanvas.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

// Windows paper codes used where a paper has no other id.
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperCustom = 256;
inline constexpr int kDefaultBin = 0xFFFF;

struct TPrinterPaperInfo {
  int Id = 0;          // paper code
  AnsiString Name;     // CP936
  int Width = 0, Height = 0;  // portrait extent, tenths of a millimetre
};

struct TPrinterBinInfo {
  int Id = 0;
  AnsiString Name;
};

// The driver's device settings of the selected printer.
struct TPrinterDeviceSettings {
  int PaperSize = kPaperA4;         // paper code; kPaperCustom uses the extent below
  int PaperWidth = 0, PaperHeight = 0;  // tenths of a millimetre (custom size)
  bool Landscape = false;
  int DefaultSource = kDefaultBin;  // bin id
  int Copies = 1;
};

// The page of the selected printer in its own pixels.
struct TPrinterPageGeometry {
  int DpiX = 0, DpiY = 0;
  int PhysicalWidth = 0, PhysicalHeight = 0;
  int OffsetX = 0, OffsetY = 0;     // printable area's top-left corner
  int PrintableWidth = 0, PrintableHeight = 0;
};

// One running print job. The canvas draws in printer pixels with the origin
// at the paper's top-left corner.
class TPrintJob {
 public:
  virtual ~TPrintJob() = default;
  virtual TCanvas& Canvas() = 0;
  virtual void NewPage() = 0;
  // Finishes the job; false when the system refused it.
  virtual bool EndDoc() = 0;
  virtual void Abort() = 0;
};

class TPrinterDevice {
 public:
  virtual ~TPrinterDevice() = default;
  // Names of the system's printers (CP936); empty on a machine without any.
  virtual std::vector<AnsiString> Printers() = 0;
  virtual int PrinterIndex() const = 0;
  virtual void SetPrinterIndex(int index) = 0;
  virtual bool Printing() const = 0;
  virtual AnsiString Device() const = 0;
  virtual AnsiString Driver() const = 0;
  virtual AnsiString Port() const = 0;
  // False when the selected printer has no readable settings.
  virtual bool ReadSettings(TPrinterDeviceSettings& settings) = 0;
  virtual void WriteSettings(const TPrinterDeviceSettings& settings) = 0;
  virtual std::vector<TPrinterPaperInfo> Papers() = 0;
  virtual std::vector<TPrinterBinInfo> Bins() = 0;
  virtual TPrinterPageGeometry PageGeometry() = 0;
  // The driver's properties dialog; true when confirmed. Headless: false.
  virtual bool ShowProperties() = 0;
  // Starts a job on the selected printer; nullptr when it cannot start.
  virtual std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title) = 0;
};

// Makes the device of the system's printers.
using TPrinterDeviceFactory = std::unique_ptr<TPrinterDevice> (*)();
// Installs a factory and returns the previous one.
TPrinterDeviceFactory InstallPrinterDeviceFactory(TPrinterDeviceFactory factory);
// The device of the installed factory; nullptr in a program that installed
// none (a headless program: the engine then uses its virtual printer).
std::unique_ptr<TPrinterDevice> CreateSystemPrinterDevice();

}  // namespace vr
