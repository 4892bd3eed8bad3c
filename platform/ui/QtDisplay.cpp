// StartWindowApplication: see QtDisplay.h.
#include "platform/ui/QtDisplay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>

namespace vr {
namespace {

// Looks for a display in the environment before constructing QApplication, because Qt ends the
// process itself when its platform cannot start. During construction a temporary message handler
// collects Qt's warnings through two globals, since a handler is given no context of its own. A
// fatal message prints them and ends the program; after a good start they are printed and the
// former handler is back.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Qt's fatal message while the platform starts: told as the reason and the
// program ends with status 1 (the abort that would follow is never reached).
std::string* gStartReason = nullptr;
std::string gStartProgram;

void OnStartMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    // Warnings before the fatal one say which display failed.
    if (gStartReason) *gStartReason += text.toStdString() + "\n";
    return;
  }
  std::string reason = gStartReason ? *gStartReason : std::string();
  std::fprintf(stderr, "%s: no display could be opened, nothing is shown:\n%s%s\n", gStartProgram.c_str(),
               reason.c_str(), text.toUtf8().constData());
  // _exit runs no exit handlers and flushes no streams, so the message is flushed first.
  std::fflush(stderr);
  ::_exit(1);
}

bool WaylandSocketThere() {
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  const std::string path = name[0] == '/' ? name : Env("XDG_RUNTIME_DIR") + "/" + name;
  struct stat st;
  // A set WAYLAND_DISPLAY is enough by itself; otherwise the default socket must exist, for
  // example /run/user/1000/wayland-0 when XDG_RUNTIME_DIR is /run/user/1000.
  return !Env("WAYLAND_DISPLAY").empty() || (!Env("XDG_RUNTIME_DIR").empty() && ::stat(path.c_str(), &st) == 0);
}

}  // namespace

std::string NoDisplayReason() {
  std::string platform = Env("QT_QPA_PLATFORM");
  // Without a ':' find gives npos and the whole name stays; "xcb:opt" becomes "xcb".
  platform = platform.substr(0, platform.find(':'));
  const bool hasX = !Env("DISPLAY").empty();
  if (platform.empty()) {
    if (hasX || WaylandSocketThere()) return "";
    return "there is no display (DISPLAY and WAYLAND_DISPLAY are not set; QT_QPA_PLATFORM=offscreen draws "
           "without one)";
  }
  if (platform == "xcb" && !hasX) return "there is no display (QT_QPA_PLATFORM is xcb and DISPLAY is not set)";
  // A prefix test, so that names such as wayland-egl count too.
  if (platform.rfind("wayland", 0) == 0 && !WaylandSocketThere())
    return "there is no display (QT_QPA_PLATFORM is " + platform + " and WAYLAND_DISPLAY is not set)";
  return "";
}

std::unique_ptr<QApplication> StartWindowApplication(int& argc, char** argv, std::string& why) {
  why = NoDisplayReason();
  if (!why.empty()) return nullptr;
  std::string startMessages;
  gStartReason = &startMessages;
  gStartProgram = argc > 0 && argv[0] ? argv[0] : "vessa";
  // "/usr/bin/tool" is reported as "tool".
  if (size_t slash = gStartProgram.rfind('/'); slash != std::string::npos) gStartProgram.erase(0, slash + 1);
  const QtMessageHandler previous = qInstallMessageHandler(OnStartMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  // The pointer is to a local string, so it must be cleared before this function returns.
  gStartReason = nullptr;
  // The warnings of a start that went well are Qt's to show as ever.
  if (!startMessages.empty()) std::fputs(startMessages.c_str(), stderr);
  return app;
}

std::unique_ptr<QApplication> StartWindowProgram(int& argc, char** argv, const char* program,
                                                 const char* consequence) {
  std::string why;
  std::unique_ptr<QApplication> app = StartWindowApplication(argc, argv, why);
  if (!app) std::fprintf(stderr, "%s: %s%s\n", program, why.c_str(), consequence);
  return app;
}

QApplication& ProcessApplication(const char* name) {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  // QApplication keeps references to argc and argv, so these are static and outlive the call.
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  return *new QApplication(argc, argv);
}

}  // namespace vr
