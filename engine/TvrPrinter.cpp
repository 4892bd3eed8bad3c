// TvrPrinter: printer list, device settings, papers, bins and page metrics.
#include "engine/TvrPrinter.h"
#include "engine/EngineContext.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "engine/TOstraLocalize.h"

namespace vr {

// Keeps one printer selection with its papers, bins, paper size and orientation, backed by a
// device or by the built-in paper table. Attaching a device fills the printer list and appends the
// virtual entry. A request for a page's paper is written to the device by SetSettings and read
// back by GetSettings, so the fields show what the device holds; on the virtual entry both fill
// the fields from the table. An exception while settings are read or written switches to the
// virtual entry. Each engine context owns its own device and printer, started on first use or by
// InitEnginePrinter.
const TvrPaperSize PaperSizes[kPaperSizeCount] = {
    {1, 55008, 2159, 2794},
    {2, 55009, 2159, 2794},
    {3, 55010, 2794, 4318},
    {4, 55011, 4318, 2794},
    {5, 55012, 2159, 3556},
    {6, 55013, 1397, 2159},
    {7, 55014, 1842, 2667},
    {8, 55015, 2970, 4200},
    {9, 55016, 2100, 2970},
    {10, 55017, 2100, 2970},
    {11, 55018, 1480, 2100},
    {12, 55019, 2500, 3540},
    {13, 55020, 1820, 2570},
    {14, 55021, 2159, 3302},
    {15, 55022, 2150, 2750},
    {16, 55023, 2540, 3556},
    {17, 55024, 2794, 4318},
    {18, 55025, 2159, 2794},
    {19, 55026, 984, 2254},
    {20, 55027, 1048, 2413},
    {21, 55028, 1143, 2635},
    {22, 55029, 1207, 2794},
    {23, 55030, 1270, 2921},
    {24, 55031, 4318, 5588},
    {25, 55032, 5588, 8636},
    {26, 55033, 8636, 11176},
    {27, 55034, 1100, 2200},
    {28, 55035, 1620, 2290},
    {29, 55036, 3240, 4580},
    {30, 55037, 2290, 3240},
    {31, 55038, 1140, 1620},
    {32, 55039, 1140, 2290},
    {33, 55040, 2500, 3530},
    {34, 55041, 1760, 2500},
    {35, 55042, 1760, 1250},
    {36, 55043, 1100, 2300},
    {37, 55044, 984, 1905},
    {38, 55045, 920, 1651},
    {39, 55046, 3778, 2794},
    {40, 55047, 2159, 3048},
    {41, 55048, 2159, 3302},
    {42, 55049, 2500, 3530},
    {43, 55050, 1000, 1480},
    {44, 55051, 2286, 2794},
    {45, 55052, 2540, 2794},
    {46, 55053, 3810, 2794},
    {47, 55054, 2200, 2200},
    {50, 55055, 2355, 3048},
    {51, 55056, 2355, 3810},
    {52, 55057, 2969, 4572},
    {53, 55058, 2354, 3223},
    {54, 55059, 2101, 2794},
    {55, 55060, 2100, 2970},
    {56, 55061, 2355, 3048},
    {57, 55062, 2270, 3560},
    {58, 55063, 3050, 4870},
    {59, 55064, 2159, 3223},
    {60, 55065, 2100, 3300},
    {61, 55066, 1480, 2100},
    {62, 55067, 1820, 2570},
    {63, 55068, 3220, 4450},
    {64, 55069, 1740, 2350},
    {65, 55070, 2010, 2760},
    {66, 55071, 4200, 5940},
    {67, 55072, 2970, 4200},
    {68, 55073, 3220, 4450},
    {256, 55074, 0, 0}};

namespace {
// Rounds to the nearest integer, with halves going away from zero, where a plain cast would cut
// the fraction off.
int RoundInt(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

TvrPrinter::TvrPrinter() = default;

// Rebuilds the list from the device's names, so the virtual printer's index is the number of
// system printers: with two of them it is 2. Without names the virtual entry is selected at once,
// which also loads its papers and sizes.
void TvrPrinter::SetPrinter(TPrinterDevice* printer) {
  Printer = printer;
  Printers.Clear();
  std::vector<AnsiString> names = printer ? printer->Printers() : std::vector<AnsiString>{};
  if (!names.empty()) {
    for (const AnsiString& n : names) Printers.Add(n);
    // A device that reports a negative index, having no current printer, gets its first one.
    PrinterIndex = std::max(0, printer->PrinterIndex());
  } else {
    PrinterIndex = 0;
  }
  VirtualPrinterIndex = Printers.Add(LoadLocaleStr(kVirtualPrinterNameText));
  if (names.empty()) {
    PrinterIndex = VirtualPrinterIndex;
    SetSettings();
  } else {
    GetSettings();
  }
}

// An index outside the list or equal to the current one changes nothing and reads nothing.
// Otherwise PrinterIndex changes first, because IsVirtual, which the settings methods test,
// depends on it.
void TvrPrinter::SetPrinterIndex(int index) {
  if (index == PrinterIndex) return;
  if (index < 0 || index >= Printers.Count()) return;
  PrinterIndex = index;
  if (index != VirtualPrinterIndex) {
    if (Printer && !Printer->Printers().empty()) {
      Printer->SetPrinterIndex(index);
      GetSettings();
    }
  } else {
    SetSettings();
  }
}

void TvrPrinter::Update() {
  if (IsVirtual()) SetSettings();
  else GetSettings();
}

// Fills the fields from the selected device. On failure it selects the virtual printer, whose
// settings path touches no device, so the fallback cannot loop.
void TvrPrinter::GetSettings() {
  if (IsVirtual() || !Printer) {
    SetVirtualSettings();
    return;
  }
  try {
    Device = Printer->Device();
    Driver = Printer->Driver();
    Port = Printer->Port();
    TPrinterDeviceSettings s;
    // A failed read is tried once more before the real printer is given up.
    if (!Printer->ReadSettings(s) && !Printer->ReadSettings(s)) {
      SetPrinterIndex(VirtualPrinterIndex);
      return;
    }
    PaperSize = s.PaperSize;
    TPrinterPageGeometry g = Printer->PageGeometry();
    if (g.DpiX > 0 && g.DpiY > 0) {
      // Pixels over dots per inch give inches, and 254 tenths of a millimetre make an inch: 4960
      // pixels at 600 dpi give 2099.7, rounded to 2100.
      PaperWidth = RoundInt(static_cast<double>(g.PhysicalWidth) / g.DpiX * 254);
      PaperHeight = RoundInt(static_cast<double>(g.PhysicalHeight) / g.DpiY * 254);
    } else {
      // Without a usable resolution the size comes from the settings, whose width and height are
      // swapped here for landscape.
      PaperWidth = s.Landscape ? s.PaperHeight : s.PaperWidth;
      PaperHeight = s.Landscape ? s.PaperWidth : s.PaperHeight;
    }
    // Papers: the first 256 the driver reports.
    PaperIDs.fill(0);
    PaperNames.Clear();
    std::vector<TPrinterPaperInfo> papers = Printer->Papers();
    PaperCount = std::min<int>(static_cast<int>(papers.size()), kMaxPaperIds);
    for (int i = 0; i < PaperCount; ++i) {
      PaperIDs[i] = static_cast<uint16_t>(papers[i].Id);
      PaperNames.Add(papers[i].Name);
    }
    // Bins: the default entry, then the driver's bins; no more than there
    // are names for, so names and ids stay in step.
    Bin = s.DefaultSource;
    BinIDs.fill(0);
    BinNames.Clear();
    BinNames.Add(LoadLocaleStr(kDefaultBinNameText));
    BinIDs[0] = kDefaultBin;
    std::vector<TPrinterBinInfo> bins = Printer->Bins();
    // One name is already taken by the default entry, so at most 63 device bins follow, and device
    // bin i lands at index i + 1.
    int deviceBins = std::min<int>(static_cast<int>(bins.size()), kMaxBinNames - 1);
    for (int i = 0; i < deviceBins; ++i) {
      BinIDs[i + 1] = static_cast<uint16_t>(bins[i].Id);
      BinNames.Add(bins[i].Name);
    }
    BinCount = deviceBins + 1;
    Orientation = s.Landscape ? 1 : 0;
  } catch (...) {
    SetPrinterIndex(VirtualPrinterIndex);
  }
}

// Loads the built-in papers and looks up the size of the current PaperSize. A custom paper or an
// id the table lacks leaves PaperWidth and PaperHeight as they were.
void TvrPrinter::SetVirtualSettings() {
  PaperNames.Clear();
  PaperIDs.fill(0);
  for (int i = 0; i < kPaperSizeCount; ++i) {
    PaperNames.Add(LoadLocaleStr(PaperSizes[i].NameText));
    PaperIDs[i] = static_cast<uint16_t>(PaperSizes[i].Id);
    if (PaperSize != kPaperCustom && PaperSize == PaperSizes[i].Id) {
      // Landscape swaps the table's sides: paper 9, 2100 by 2970, becomes 2970 wide and 2100 high.
      PaperWidth = Orientation == 1 ? PaperSizes[i].Height : PaperSizes[i].Width;
      PaperHeight = Orientation == 1 ? PaperSizes[i].Width : PaperSizes[i].Height;
    }
  }
  PaperCount = kPaperSizeCount;
  // Bins read earlier from a real printer stay; the single default entry is made only when there
  // are none.
  if (BinCount == 0) {
    BinNames.Clear();
    BinNames.Add(LoadLocaleStr(kDefaultBinNameText));
    BinIDs.fill(0);
    BinIDs[0] = kDefaultBin;
    BinCount = 1;
  }
}

void TvrPrinter::SetSettings() {
  if (IsVirtual() || !Printer) {
    SetVirtualSettings();
    return;
  }
  try {
    TPrinterDeviceSettings s;
    // Starts from the device's present settings, so that the fields not set below go back as they
    // were read.
    Printer->ReadSettings(s);
    s.PaperSize = PaperSize;
    if (PaperSize == kPaperCustom) {
      s.PaperWidth = PaperWidth;
      s.PaperHeight = PaperHeight;
    }
    s.Landscape = Orientation == 1;
    s.Copies = 1;
    // The default bin is not written, which leaves the source the driver already has.
    if ((Bin & 0xFFFF) != kDefaultBin) s.DefaultSource = Bin;
    Printer->WriteSettings(s);
  } catch (...) {
    SetPrinterIndex(VirtualPrinterIndex);
    return;
  }
  // Reads back what was just written, since the driver may hold other values than those asked for.
  GetSettings();
}

// Applies a page's paper, orientation and bin. It does nothing while the device is printing, and
// nothing when the request matches the present state, unless force is set.
void TvrPrinter::SetPrinterInfo(int paperSize, int paperWidth, int paperHeight, uint8_t orientation, int bin,
                                bool force) {
  if (Printer && Printer->Printing()) return;
  if (!force && IsEqual(paperSize, paperWidth, orientation, bin, paperHeight)) return;
  // Kept before the fields are overwritten, because the fallback below needs the previous paper's
  // size.
  const int oldWidth = PaperWidth, oldHeight = PaperHeight;
  PaperSize = paperSize;
  PaperWidth = paperWidth;
  PaperHeight = paperHeight;
  Orientation = orientation;
  Bin = bin;
  SetSettings();
  // A paper the virtual printer has no size for (not custom and no id of its
  // table: the printer's own paper, asked for by a page that names none)
  // keeps the paper the printer has, turned to the orientation; it never
  // becomes a page of no size.
  if ((IsVirtual() || !Printer) && PaperSize != kPaperCustom && (PaperWidth <= 0 || PaperHeight <= 0) &&
      oldWidth > 0 && oldHeight > 0) {
    const bool landscape = Orientation == 1;
    // Sorting the two sides makes the result independent of how the old paper was turned: 2100 by
    // 2970 asked for in landscape gives 2970 by 2100, and stays so when asked again.
    PaperWidth = landscape ? std::max(oldWidth, oldHeight) : std::min(oldWidth, oldHeight);
    PaperHeight = landscape ? std::min(oldWidth, oldHeight) : std::max(oldWidth, oldHeight);
  }
}

bool TvrPrinter::IsEqual(int paperSize, int paperWidth, uint8_t orientation, int bin, int paperHeight) const {
  // Custom papers are compared by size with a tolerance of one tenth of a millimetre: 2100 matches
  // 2101 but not 2102. The 64-bit difference cannot overflow.
  if (paperSize == kPaperCustom && PaperSize == kPaperCustom)
    return std::abs(int64_t{paperWidth} - PaperWidth) <= 1 && std::abs(int64_t{paperHeight} - PaperHeight) <= 1 &&
           orientation == Orientation;
  // Other papers are compared by id, so width and height do not count. A request for the default
  // bin matches whichever bin is set.
  return paperSize == PaperSize && orientation == Orientation && (bin == Bin || (bin & 0xFFFF) == kDefaultBin);
}

// On the virtual printer only the design-pixel metrics are written; the printer-pixel fields keep
// what the caller had in them.
void TvrPrinter::FillPrnInfo(TvrPrnInfo& info) const {
  if (IsVirtual() || !Printer) {
    // A width of 2100 gives 757.5, rounded to 758; the margin of 50 gives 18, so the printable
    // width is 758 - 36 = 722.
    info.PageWidth = RoundInt(PaperWidth * kDesignPixelsPerInch / 254);
    info.PageHeight = RoundInt(PaperHeight * kDesignPixelsPerInch / 254);
    info.OffsetX = RoundInt(kVirtualPrinterMargin * kDesignPixelsPerInch / 254);
    info.OffsetY = info.OffsetX;
    info.PrintableWidth = info.PageWidth - 2 * info.OffsetX;
    info.PrintableHeight = info.PageHeight - 2 * info.OffsetY;
    return;
  }
  TPrinterPageGeometry g = Printer->PageGeometry();
  // Design pixels per printer pixel. A missing resolution gives 0, so the design metrics become 0
  // instead of dividing by zero.
  double kx = g.DpiX > 0 ? kDesignPixelsPerInch / g.DpiX : 0;
  double ky = g.DpiY > 0 ? kDesignPixelsPerInch / g.DpiY : 0;
  info.PageWidthPx = g.PhysicalWidth;
  info.PageHeightPx = g.PhysicalHeight;
  info.OffsetXPx = g.OffsetX;
  info.OffsetYPx = g.OffsetY;
  info.PrintableWidthPx = g.PrintableWidth;
  info.PrintableHeightPx = g.PrintableHeight;
  info.PageWidth = RoundInt(g.PhysicalWidth * kx);
  info.PageHeight = RoundInt(g.PhysicalHeight * ky);
  info.OffsetX = RoundInt(g.OffsetX * kx);
  info.OffsetY = RoundInt(g.OffsetY * ky);
  info.PrintableWidth = RoundInt(g.PrintableWidth * kx);
  info.PrintableHeight = RoundInt(g.PrintableHeight * ky);
}

// An unknown id gives the last paper, which in the virtual printer's list is the custom entry, so
// -1 gives 66 there. Only an empty list gives -1.
int TvrPrinter::PaperSizeIndex(int paperId) const {
  if (PaperCount <= 0) return -1;
  for (int i = 0; i < PaperCount; ++i)
    if (PaperIDs[i] == paperId) return i;
  return PaperCount - 1;
}

// An unknown bin falls back to index 0, the default entry.
int TvrPrinter::BinIndex(int binId) const {
  for (int i = 0; i < BinCount; ++i)
    if (BinIDs[i] == binId) return i;
  return 0;
}

void TvrPrinter::ShowPrinterProperties() {
  if (IsVirtual() || !Printer) return;
  // The fields are read again only when the device's dialog reports true.
  if (Printer->ShowProperties()) GetSettings();
}

std::unique_ptr<TPrintJob> TvrPrinter::BeginDoc(const AnsiString& title) {
  if (IsVirtual() || !Printer) return nullptr;
  return Printer->BeginDoc(title);
}

// ---- the context's printer ------------------------------------------------------

namespace {
struct TPrinterUnit {
  // Declared before Printer so that it is destroyed after it: Printer holds a plain pointer to
  // this device.
  std::unique_ptr<TPrinterDevice> Device;
  std::unique_ptr<TvrPrinter> Printer;
  int StartupPaperSize = -1;
  bool Ready = false;
};
// Per context: a report chooses the printer's paper and bin as it is built
// and printed.
TPrinterUnit& Unit() { return CurrentContextPart<TPrinterUnit>(); }
void StartUnit(std::unique_ptr<TPrinterDevice> device) {
  TPrinterUnit& u = Unit();
  u.Ready = false;
  // The old printer object goes before the device it points to is replaced. References obtained
  // earlier from EnginePrinter are invalid from here on.
  u.Printer = std::make_unique<TvrPrinter>();
  u.Device = std::move(device);
  try {
    u.Printer->SetPrinter(u.Device.get());
    TPrinterDeviceSettings s;
    if (u.Printer->IsVirtual() || !u.Device || !u.Device->ReadSettings(s)) {
      // No usable printer: the virtual printer, and pages keep their own paper.
      u.Printer->SetPrinterIndex(u.Printer->VirtualPrinterIndex);
      // Set after the switch, so the width and height already loaded remain for pages that name no
      // paper.
      u.Printer->PaperSize = -1;
    }
    u.StartupPaperSize = u.Printer->PaperSize;
  } catch (...) {
    // A failed start still counts as finished: Ready becomes true below and new pages get no
    // startup paper.
    u.StartupPaperSize = -1;
  }
  u.Ready = true;
}
}  // namespace

TvrPrinter& EnginePrinter() {
  // Calling InitEnginePrinter first avoids creating the system device here.
  if (!Unit().Printer) StartUnit(CreateSystemPrinterDevice());
  return *Unit().Printer;
}

void InitEnginePrinter(std::unique_ptr<TPrinterDevice> device) { StartUnit(std::move(device)); }

int StartupPaperSize() {
  // Called for its effect: it runs the start-up if needed, so that the value below is set.
  EnginePrinter();
  return Unit().StartupPaperSize;
}

// Does not start the printer itself, so it is false until something else has.
bool PrinterReady() { return Unit().Ready; }

}  // namespace vr
