// TvrPrinter: the engine's one printer object, EnginePrinter.
//
// It keeps the system's printers plus the virtual printer (the last entry),
// which lets reports be designed, built and previewed on a machine without a
// printer: 67 standard papers and 5-millimetre printable margins. For a real
// printer it reads the driver's papers, bins, paper and orientation, writes a
// page's paper back, and computes the page metrics in printer pixels and in
// design pixels. The system printers come through TPrinterDevice, from the
// factory a program with a screen installs (Qt PrintSupport over CUPS, in
// platform/graphics/qt); nothing here needs Qt, and a program that installed
// none has the virtual printer only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/graphics/TPrinterDevice.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// Design pixels per inch: 93 / 1.015.
inline constexpr double kDesignPixelsPerInch = 93.0 / 1.015;
// Printable margin of the virtual printer, tenths of a millimetre.
inline constexpr int kVirtualPrinterMargin = 50;
inline constexpr int kMaxPaperIds = 256;
inline constexpr int kMaxBinIds = 256;
inline constexpr int kMaxBinNames = 64;
// Texts of the printer.
inline constexpr int kVirtualPrinterNameText = 55007;
inline constexpr int kDefaultBinNameText = 55435;

// One built-in paper of the virtual printer.
struct TvrPaperSize {
  int Id;           // paper code
  int NameText;     // text id of its name
  int Width, Height;  // tenths of a millimetre (0 for the custom size)
};
inline constexpr int kPaperSizeCount = 67;
extern const TvrPaperSize PaperSizes[kPaperSizeCount];

// The twelve page metrics, in this order (stored by pages and prepared pages).
struct TvrPrnInfo {
  int32_t PageWidthPx = 0, PageHeightPx = 0;            // printer pixels
  int32_t PageWidth = 0, PageHeight = 0;                // design pixels
  int32_t OffsetXPx = 0, OffsetYPx = 0;                 // printable offset, printer pixels
  int32_t OffsetX = 0, OffsetY = 0;                     // printable offset, design pixels
  int32_t PrintableWidthPx = 0, PrintableHeightPx = 0;  // printer pixels
  int32_t PrintableWidth = 0, PrintableHeight = 0;      // design pixels
  bool operator==(const TvrPrnInfo&) const = default;
};

class TvrPrinter : public TObject {
 public:
  VR_CLASS_NAME(TvrPrinter)
  TvrPrinter();

  // Attaches the class-library printer (not owned; may be null: no printers).
  void SetPrinter(TPrinterDevice* printer);
  void SetPrinterIndex(int index);
  // Reads the selected printer's settings again.
  void Update();
  void SetPrinterInfo(int paperSize, int paperWidth, int paperHeight, uint8_t orientation, int bin, bool force);
  bool IsEqual(int paperSize, int paperWidth, uint8_t orientation, int bin, int paperHeight) const;
  void FillPrnInfo(TvrPrnInfo& info) const;
  int PaperSizeIndex(int paperId) const;
  int BinIndex(int binId) const;
  void ShowPrinterProperties();
  bool IsVirtual() const { return PrinterIndex == VirtualPrinterIndex; }
  // A print job on the selected real printer; nullptr on the virtual one.
  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title);

  AnsiString Device, Driver, Port;   // names the printer reports
  TPrinterDevice* Printer = nullptr; // the class-library printer in use
  TStringList PaperNames;            // in the order of PaperIDs
  TStringList BinNames;              // first entry: the default bin
  TStringList Printers;              // system printers, then the virtual printer
  int PrinterIndex = 0;
  int VirtualPrinterIndex = 0;
  uint8_t Orientation = 0;           // 0 portrait, 1 landscape
  int PaperSize = kPaperA4;
  int PaperWidth = 0, PaperHeight = 0;  // tenths of a millimetre
  int Bin = kDefaultBin;
  std::array<uint16_t, kMaxPaperIds> PaperIDs{};
  int PaperCount = 0;
  std::array<uint16_t, kMaxBinIds> BinIDs{};
  int BinCount = 0;

 private:
  void GetSettings();
  void SetSettings();
  void SetVirtualSettings();
};

// The current engine context's printer object, created (attached to the
// system printers) on first use.
TvrPrinter& EnginePrinter();
// Replaces the current context's printer device: a program calls this once its Qt
// application exists, tests install their own device. Runs the printer
// start-up again (StartupPaperSize).
void InitEnginePrinter(std::unique_ptr<TPrinterDevice> device);
// Paper size every new report page takes; -1 without a usable printer.
int StartupPaperSize();
// Set once the printer start-up has run.
bool PrinterReady();

}  // namespace vr
