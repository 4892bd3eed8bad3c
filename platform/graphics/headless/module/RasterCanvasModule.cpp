// The raster canvas module of the headless programs: the Qt raster canvas
// of bitmaps and the start of Qt (offscreen platform) on the first bitmap.
// The headless backend (../HeadlessGraphics.cpp) loads this module when a
// program draws its first bitmap, so that a run that draws no pixels never
// maps Qt and the libraries it brings (some forty, whose loading and
// relocation were the larger part of the main job's start).
//
// The module links Qt alone: what it uses of the graphics layer (the
// canvas base, the text metrics service) it takes from the program that
// loads it, which exports those symbols, so both share one copy of them.
#include <QtCore/QtMessageHandler>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/headless/module/RasterCanvasModule.h"
#include "platform/graphics/qt/QtCanvas.h"

namespace vr {

namespace {

std::mutex gStartLock;
QGuiApplication* gApp = nullptr;  // made here, freed at exit
bool gStarted = false;

QtMessageHandler gQtMessages = nullptr;  // the handler before ours

// Qt's own messages go on as before, but for the note that the offscreen
// platform finds no runtime folder in the environment: it uses none, and a
// program without a session (a batch run, a service) is told it on every run.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (gQtMessages) gQtMessages(type, context, message);
}

// Whether Qt finds its offscreen platform plugin (the package of Qt's
// platform plugins): without it Qt would end the program when it starts.
bool OffscreenPluginPresent() {
  QStringList folders;
  for (const QString& f : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders << f;
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& f : folders)
    if (QFileInfo::exists(f + QStringLiteral("/platforms/libqoffscreen.so"))) return true;
  return false;
}

void FreeApplication() {
  delete gApp;
  gApp = nullptr;
}

// Makes the application object on the offscreen platform unless the process
// has one already. The program's locale is kept: Qt sets the process locale
// from the environment when it starts, and numbers and dates here never
// depend on it.
void StartQt() {
  std::lock_guard<std::mutex> lock(gStartLock);
  if (gStarted || QCoreApplication::instance()) return;
  if (!OffscreenPluginPresent())
    throw EInvalidGraphic("pictures cannot be drawn: Qt's offscreen platform plugin (platforms/libqoffscreen.so, "
                          "package qt6-qpa-plugins) is not installed");
  // The command line names the platform, whatever QT_QPA_PLATFORM says: this
  // program opens no window, and a display named there may not exist.
  static int argc = 3;
  static char program[] = "vessa", platformOption[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {program, platformOption, platform, nullptr};
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  gQtMessages = qInstallMessageHandler(&FilterQtMessages);
  gApp = new QGuiApplication(argc, argv);
  // The bitmaps of a report's objects are small and drawn one after the
  // other: handing parts of each to Qt's worker threads costs far more in
  // waking them than it saves (a run of many barcodes took twice as long).
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  std::setlocale(LC_ALL, locale.c_str());
  gStarted = true;
  // Freed before the Qt objects made while it started (registered after them).
  std::atexit(&FreeApplication);
}

std::unique_ptr<TCanvas> CreateRasterCanvas(TBitmap& bitmap) {
  StartQt();
  return CreateQtBitmapCanvas(bitmap);
}

bool RasterStarted() {
  std::lock_guard<std::mutex> lock(gStartLock);
  return gStarted;
}

}  // namespace

}  // namespace vr

extern "C" __attribute__((visibility("default"))) const vr::TRasterCanvasModule* VessaRasterCanvasModule() {
  static const vr::TRasterCanvasModule module{vr::kRasterCanvasModuleVersion, &vr::CreateRasterCanvas,
                                              &vr::RasterStarted};
  return &module;
}
