// The headless drawing backend: the raster canvas, with Qt started on demand.
#include "platform/graphics/headless/HeadlessGraphics.h"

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

std::unique_ptr<TCanvas> CreateHeadlessBitmapCanvas(TBitmap& bitmap) {
  StartQt();
  return CreateQtBitmapCanvas(bitmap);
}

}  // namespace

void InstallHeadlessGraphics() { InstallBitmapCanvasFactory(&CreateHeadlessBitmapCanvas); }

bool HeadlessGraphicsStarted() {
  std::lock_guard<std::mutex> lock(gStartLock);
  return gStarted;
}

}  // namespace vr
