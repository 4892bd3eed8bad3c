// The system printers through Qt PrintSupport (CUPS underneath).
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintEngine>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <cmath>

#include "platform/graphics/qt/QtCanvas.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/graphics/qt/TCupsTrays.h"
#include "platform/graphics/TPrinterDevice.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

// Adapts QPrinter to the engine's printer device interface. The device holds one QPrinter for the
// selected queue, along with that queue's trays and the bin last written. WriteSettings puts
// paper, orientation, copies and tray into that QPrinter, and BeginDoc then starts a job that
// paints straight onto it through a QPainter and a TQtCanvas. The job borrows the QPrinter and the
// device's printing flag, so both must outlive it. Names change between the engine's CP936 and
// Qt's Unicode at this border.
QString ToQ(const AnsiString& s) { return QString::fromStdString(Cp936ToUtf8Lossy(s)); }
AnsiString FromQ(const QString& s) { return Utf8ToCp936Lossy(s.toStdString()); }

// Rounds to the nearest tenth instead of truncating, so 215.9 mm gives 2159 even if the product
// falls just below it.
int TenthsMm(double mm) { return static_cast<int>(std::lround(mm * 10)); }

// The print engine's property that holds the CUPS job options (name, value,
// name, value ...) it hands to the scheduler with the job; Qt keeps the key
// out of its public headers.
constexpr auto kCupsJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Sets (or, with an empty value, removes) one CUPS option of the printer's
// next job, keeping the others.
void SetJobOption(QPrinter& printer, const QString& name, const QString& value) {
  QPrintEngine* engine = printer.printEngine();
  if (!engine) return;
  QStringList options = engine->property(kCupsJobOptions).toStringList();
  // Steps from name to name, so a value that happens to equal the name is not taken for one.
  for (int i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == name) {
      // Name and value go together, or the pairs after them would shift. Setting a to 3 in (a, 1,
      // b, 2) gives (b, 2, a, 3).
      options.remove(i, 2);
      break;
    }
  if (!value.isEmpty()) options << name << value;
  engine->setProperty(kCupsJobOptions, options);
}

// One job on the device's printer. The canvas draws through painter_, so it is released before the
// painter ends on each way out.
class TQtPrintJob : public TPrintJob {
 public:
  TQtPrintJob(QPrinter* printer, bool* printing) : printer_(printer), printing_(printing) {}
  bool Start() {
    if (!painter_.begin(printer_)) return false;
    canvas_ = std::make_unique<TQtCanvas>(&painter_);
    // The painter draws in printer pixels: text is sized at the printer's
    // resolution, as coordinates are.
    canvas_->PixelsPerInch = printer_->logicalDpiY();
    *printing_ = true;
    return true;
  }
  // Finishes a job that was dropped without EndDoc or Abort. After either of those the painter is
  // already inactive.
  ~TQtPrintJob() override {
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
    *printing_ = false;
  }
  // Needs a successful Start before it, and no EndDoc or Abort since: both release the canvas.
  TCanvas& Canvas() override { return *canvas_; }
  void NewPage() override { printer_->newPage(); }
  bool EndDoc() override {
    canvas_.reset();
    *printing_ = false;
    // False when the painter has already ended, as after Abort.
    return painter_.isActive() && painter_.end();
  }
  void Abort() override {
    // Comes before the painter ends, because ending it first would complete the document and leave
    // nothing to cancel.
    printer_->abort();
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
    *printing_ = false;
  }

 private:
  QPrinter* printer_;
  bool* printing_;
  QPainter painter_;
  std::unique_ptr<TQtCanvas> canvas_;
};

// printer_ is null exactly when infos_ is empty. Methods that need a printer test for that and
// give an empty or false answer.
class TQtPrinterDevice : public TPrinterDevice {
 public:
  TQtPrinterDevice() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      infos_ = QPrinterInfo::availablePrinters();
      QString def = QPrinterInfo::defaultPrinterName();
      // Without a match index_ stays 0, so the first printer is selected.
      for (int i = 0; i < infos_.size(); ++i)
        if (infos_[i].printerName() == def) index_ = i;
      if (!infos_.isEmpty()) Select(index_);
    }
  }

  std::vector<AnsiString> Printers() override {
    std::vector<AnsiString> names;
    for (const QPrinterInfo& i : infos_) names.push_back(FromQ(i.printerName()));
    return names;
  }
  int PrinterIndex() const override { return infos_.isEmpty() ? -1 : index_; }
  void SetPrinterIndex(int index) override {
    // Selecting the current printer again must do nothing, since Select would discard the settings
    // written so far.
    if (index >= 0 && index < infos_.size() && index != index_) Select(index);
  }
  bool Printing() const override { return printing_; }
  AnsiString Device() const override { return printer_ ? FromQ(printer_->printerName()) : AnsiString(); }
  AnsiString Driver() const override { return printer_ ? AnsiString("CUPS") : AnsiString(); }
  AnsiString Port() const override {
    return printer_ && index_ < infos_.size() ? FromQ(infos_[index_].location()) : AnsiString();
  }

  bool ReadSettings(TPrinterDeviceSettings& s) override {
    if (!printer_) return false;
    QPageLayout layout = printer_->pageLayout();
    QPageSize size = layout.pageSize();
    // Sizes without a Windows paper number are reported as custom, so the width and height below
    // must identify them.
    s.PaperSize = size.windowsId() > 0 ? size.windowsId() : kPaperCustom;
    QSizeF mm = size.size(QPageSize::Millimeter);
    s.PaperWidth = TenthsMm(mm.width());
    s.PaperHeight = TenthsMm(mm.height());
    s.Landscape = layout.orientation() == QPageLayout::Landscape;
    s.DefaultSource = source_;
    s.Copies = printer_->copyCount();
    return true;
  }

  void WriteSettings(const TPrinterDeviceSettings& s) override {
    if (!printer_) return;
    // The engine's sizes are tenths of a millimetre: a custom 2100 by 2970 becomes 210 by 297 mm.
    // Other values are Windows paper numbers, as ReadSettings reports them.
    QPageSize size = s.PaperSize == kPaperCustom
                         ? QPageSize(QSizeF(s.PaperWidth / 10.0, s.PaperHeight / 10.0), QPageSize::Millimeter)
                         : QPageSize(QPageSize::id(s.PaperSize));
    printer_->setPageSize(size);
    printer_->setPageOrientation(s.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_->setCopyCount(std::max(1, s.Copies));
    // The bin: a tray of the queue goes to the job; a bin the queue does
    // not have (a template's bin from another printer) is kept, so it reads
    // back unchanged, and the job takes the queue's default tray.
    source_ = s.DefaultSource;
    // Bits above the low 16 do not hide the default bin. A null tray becomes an empty value below,
    // which removes the option an earlier call left in the printer.
    const TCupsTray* tray = (source_ & 0xFFFF) == kDefaultBin ? nullptr : trays_.Find(source_);
    if (!trays_.Option.empty())
      SetJobOption(*printer_, QString::fromStdString(trays_.Option),
                   tray ? QString::fromStdString(tray->Keyword) : QString());
  }

  std::vector<TPrinterPaperInfo> Papers() override {
    std::vector<TPrinterPaperInfo> out;
    if (!printer_ || index_ >= infos_.size()) return out;
    for (const QPageSize& p : infos_[index_].supportedPageSizes()) {
      if (!p.isValid()) continue;
      QSizeF mm = p.size(QPageSize::Millimeter);
      // Several entries may share kPaperCustom and differ only in name and size.
      out.push_back({p.windowsId() > 0 ? p.windowsId() : kPaperCustom, FromQ(p.name()), TenthsMm(mm.width()),
                     TenthsMm(mm.height())});
    }
    return out;
  }

  // The queue's trays (its PPD's InputSlot, else its media-source values).
  std::vector<TPrinterBinInfo> Bins() override {
    std::vector<TPrinterBinInfo> out;
    // These ids are what WriteSettings looks up when one comes back as DefaultSource.
    for (const TCupsTray& t : trays_.Trays) out.push_back({t.Id, Utf8ToCp936Lossy(t.Name)});
    return out;
  }

  TPrinterPageGeometry PageGeometry() override {
    TPrinterPageGeometry g;
    if (!printer_) return g;
    g.DpiX = printer_->logicalDpiX();
    g.DpiY = printer_->logicalDpiY();
    QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    g.PhysicalWidth = static_cast<int>(std::lround(paper.width()));
    g.PhysicalHeight = static_cast<int>(std::lround(paper.height()));
    QMarginsF m = printer_->pageLayout().minimumMargins();  // points
    // A point is 1/72 inch: a margin of 18 points at 600 dpi is 18 * 600 / 72 = 150 pixels.
    g.OffsetX = static_cast<int>(std::lround(m.left() * g.DpiX / 72.0));
    g.OffsetY = static_cast<int>(std::lround(m.top() * g.DpiY / 72.0));
    // What both margins leave: 4960 pixels with 150 on each side give 4660.
    g.PrintableWidth = g.PhysicalWidth - g.OffsetX - static_cast<int>(std::lround(m.right() * g.DpiX / 72.0));
    g.PrintableHeight = g.PhysicalHeight - g.OffsetY - static_cast<int>(std::lround(m.bottom() * g.DpiY / 72.0));
    return g;
  }

  bool ShowProperties() override {
    // The dialog is a widget and needs a QApplication, while listing printers needs only a
    // QGuiApplication. On the offscreen and minimal platforms nobody could see or close it, and
    // exec would wait forever.
    if (!printer_ || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
      return false;
    QPrintDialog dialog(printer_.get());
    return dialog.exec() == QDialog::Accepted;
  }

  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title) override {
    if (!printer_) return nullptr;
    // Set before Start, which opens the document under this name.
    printer_->setDocName(ToQ(title));
    auto job = std::make_unique<TQtPrintJob>(printer_.get(), &printing_);
    if (!job->Start()) return nullptr;
    return job;
  }

 private:
  // Switches to a printer with fresh settings; index must be within infos_. The new QPrinter
  // carries no paper, copies or job options over, and the bin returns to the default because ids
  // belong to the old queue's trays.
  void Select(int index) {
    index_ = index;
    printer_ = std::make_unique<QPrinter>(infos_[index], QPrinter::HighResolution);
    // Puts the origin at the paper's corner, not the printable area's, which is why PageGeometry
    // reports the margins as offsets.
    printer_->setFullPage(true);
    trays_ = ReadCupsTrays(infos_[index].printerName().toStdString());
    source_ = kDefaultBin;
  }
  QList<QPrinterInfo> infos_;
  int index_ = 0;
  // Written by the job through its pointer, not by the device.
  bool printing_ = false;
  std::unique_ptr<QPrinter> printer_;
  TCupsTrays trays_;
  int source_ = kDefaultBin;  // the bin of the device settings
};

}  // namespace

std::unique_ptr<TPrinterDevice> CreateQtPrinterDevice() { return std::make_unique<TQtPrinterDevice>(); }

}  // namespace vr
