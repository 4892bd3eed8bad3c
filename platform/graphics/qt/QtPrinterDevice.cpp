// The system printers through Qt PrintSupport (CUPS underneath).
#include <QtGui/QGuiApplication>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <cmath>

#include "platform/graphics/qt/QtCanvas.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/graphics/TPrinterDevice.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

QString ToQ(const AnsiString& s) { return QString::fromStdString(Cp936ToUtf8Lossy(s)); }
AnsiString FromQ(const QString& s) { return Utf8ToCp936Lossy(s.toStdString()); }

int TenthsMm(double mm) { return static_cast<int>(std::lround(mm * 10)); }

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
  ~TQtPrintJob() override {
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
    *printing_ = false;
  }
  TCanvas& Canvas() override { return *canvas_; }
  void NewPage() override { printer_->newPage(); }
  bool EndDoc() override {
    canvas_.reset();
    *printing_ = false;
    return painter_.isActive() && painter_.end();
  }
  void Abort() override {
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

class TQtPrinterDevice : public TPrinterDevice {
 public:
  TQtPrinterDevice() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      infos_ = QPrinterInfo::availablePrinters();
      QString def = QPrinterInfo::defaultPrinterName();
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
    s.PaperSize = size.windowsId() > 0 ? size.windowsId() : kPaperCustom;
    QSizeF mm = size.size(QPageSize::Millimeter);
    s.PaperWidth = TenthsMm(mm.width());
    s.PaperHeight = TenthsMm(mm.height());
    s.Landscape = layout.orientation() == QPageLayout::Landscape;
    s.DefaultSource = kDefaultBin;
    s.Copies = printer_->copyCount();
    return true;
  }

  void WriteSettings(const TPrinterDeviceSettings& s) override {
    if (!printer_) return;
    QPageSize size = s.PaperSize == kPaperCustom
                         ? QPageSize(QSizeF(s.PaperWidth / 10.0, s.PaperHeight / 10.0), QPageSize::Millimeter)
                         : QPageSize(QPageSize::id(s.PaperSize));
    printer_->setPageSize(size);
    printer_->setPageOrientation(s.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_->setCopyCount(std::max(1, s.Copies));
  }

  std::vector<TPrinterPaperInfo> Papers() override {
    std::vector<TPrinterPaperInfo> out;
    if (!printer_ || index_ >= infos_.size()) return out;
    for (const QPageSize& p : infos_[index_].supportedPageSizes()) {
      if (!p.isValid()) continue;
      QSizeF mm = p.size(QPageSize::Millimeter);
      out.push_back({p.windowsId() > 0 ? p.windowsId() : kPaperCustom, FromQ(p.name()), TenthsMm(mm.width()),
                     TenthsMm(mm.height())});
    }
    return out;
  }

  // The tray choice is the driver's own (its properties dialog).
  std::vector<TPrinterBinInfo> Bins() override { return {}; }

  TPrinterPageGeometry PageGeometry() override {
    TPrinterPageGeometry g;
    if (!printer_) return g;
    g.DpiX = printer_->logicalDpiX();
    g.DpiY = printer_->logicalDpiY();
    QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    g.PhysicalWidth = static_cast<int>(std::lround(paper.width()));
    g.PhysicalHeight = static_cast<int>(std::lround(paper.height()));
    QMarginsF m = printer_->pageLayout().minimumMargins();  // points
    g.OffsetX = static_cast<int>(std::lround(m.left() * g.DpiX / 72.0));
    g.OffsetY = static_cast<int>(std::lround(m.top() * g.DpiY / 72.0));
    g.PrintableWidth = g.PhysicalWidth - g.OffsetX - static_cast<int>(std::lround(m.right() * g.DpiX / 72.0));
    g.PrintableHeight = g.PhysicalHeight - g.OffsetY - static_cast<int>(std::lround(m.bottom() * g.DpiY / 72.0));
    return g;
  }

  bool ShowProperties() override {
    if (!printer_ || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
      return false;
    QPrintDialog dialog(printer_.get());
    return dialog.exec() == QDialog::Accepted;
  }

  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title) override {
    if (!printer_) return nullptr;
    printer_->setDocName(ToQ(title));
    auto job = std::make_unique<TQtPrintJob>(printer_.get(), &printing_);
    if (!job->Start()) return nullptr;
    return job;
  }

 private:
  void Select(int index) {
    index_ = index;
    printer_ = std::make_unique<QPrinter>(infos_[index], QPrinter::HighResolution);
    printer_->setFullPage(true);
  }
  QList<QPrinterInfo> infos_;
  int index_ = 0;
  bool printing_ = false;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace

std::unique_ptr<TPrinterDevice> CreateQtPrinterDevice() { return std::make_unique<TQtPrinterDevice>(); }

}  // namespace vr
