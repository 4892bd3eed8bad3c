// The X session of the test programs that drive the designer with a real
// mouse and keyboard: each program runs itself under Xvfb (xvfb-run) when it
// is not started on an X display, with the openbox window manager in the
// session, so windows are framed, placed and stacked as on a desktop; and
// the few things a test needs of the X server: xdotool's input, a window's
// state as the server has it (mapped, where its frame and its client lie,
// the window manager's stacking, the window under the pointer), and waiting
// for an event with a bound instead of sleeping.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace vr::testing {

// The bound of every wait here, stated by each failure that meets it.
inline constexpr int kXWaitBoundMs = 20000;

// Lets events run until `done` says so, at most `bound` milliseconds.
inline bool WaitFor(const std::function<bool()>& done, int bound = kXWaitBoundMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > bound) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Runs an X tool with these arguments and waits for it, the application's
// events flowing meanwhile (a drag runs its own event loop inside them);
// its standard output.
inline QString XTool(const char* program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  QElapsedTimer t;
  t.start();
  while (p.state() != QProcess::NotRunning && t.elapsed() < kXWaitBoundMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  QApplication::processEvents();
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString XDo(const QStringList& args) { return XTool("xdotool", args); }

// A top-level window as the X server shows it: whether it is viewable, its
// client area and its frame (the client with the window manager's
// decoration around it) on the screen.
struct TXWindow {
  bool Viewable = false;
  QRect Client, Frame;
};

// The window of that X id (another process's window, say).
inline TXWindow XWindowOf(const QString& id) {
  TXWindow r;
  const QString info = XTool("xwininfo", {"-id", id});
  auto value = [&](const char* key) {
    const QRegularExpression re(QString("%1:\\s*(-?\\d+)").arg(key));
    return re.match(info).captured(1).toInt();
  };
  r.Viewable = info.contains("Map State: IsViewable");
  r.Client = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
  // _NET_FRAME_EXTENTS: left, right, top, bottom; none for a frameless window.
  const QString extents = XTool("xprop", {"-id", id, "_NET_FRAME_EXTENTS"});
  const QRegularExpression re("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)");
  const auto m = re.match(extents);
  r.Frame = m.hasMatch() ? r.Client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                                             m.captured(4).toInt())
                         : r.Client;
  return r;
}

inline TXWindow XWindowOf(const QWidget& w) { return XWindowOf(QString::number(w.winId())); }

// The window ids of the window manager's stacking order, bottom first.
inline QStringList Stacking() {
  const QString out = XTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
  QStringList ids;
  const QRegularExpression re("0x[0-9a-fA-F]+");
  for (auto it = re.globalMatch(out); it.hasNext();)
    ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
  return ids;
}

// Whether the window manager stacks `upper` above `lower`.
inline bool Above(const QWidget& upper, const QWidget& lower) {
  const QStringList ids = Stacking();
  const int u = ids.indexOf(QString::number(upper.winId())), l = ids.indexOf(QString::number(lower.winId()));
  return u >= 0 && l >= 0 && u > l;
}

// Whether the X server finds the window under the pointer: the top-level
// window there is it, or the window manager's frame around it.
inline bool UnderPointer(const QWidget& w) {
  const QString out = XTool("xdotool", {"getmouselocation", "--shell"});
  const QRegularExpression re("^WINDOW=(\\d+)$", QRegularExpression::MultilineOption);
  const QString top = re.match(out).captured(1);
  if (top.isEmpty()) return false;
  if (top == QString::number(w.winId())) return true;
  const QString tree = XTool("xwininfo", {"-tree", "-id", top});
  return tree.contains("0x" + QString::number(w.winId(), 16) + " ");
}

// Whether a window manager manages the screen.
inline bool WindowManagerRunning() {
  return XTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

// The window manager of the session, started before the tests and ended
// after them.
class TWindowManager {
 public:
  // Starts openbox and waits until it manages the screen (it touches a
  // file of ours once it has started); false when it did not within the bound.
  bool Start() {
    char folder[] = "/tmp/vessa-openbox-XXXXXX";
    if (!::mkdtemp(folder)) return false;
    folder_ = folder;
    const std::string ready = folder_ + "/ready";
    const std::string startup = "touch " + ready;
    std::vector<std::string> args = {"openbox", "--startup", startup};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv.data(), environ) != 0) return false;
    QElapsedTimer t;
    t.start();
    struct stat st {};
    while (::stat(ready.c_str(), &st) != 0) {
      if (t.elapsed() > kXWaitBoundMs) return false;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      ::usleep(20000);
    }
    return true;
  }
  ~TWindowManager() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (!folder_.empty()) {
      ::unlink((folder_ + "/ready").c_str());
      ::rmdir(folder_.c_str());
    }
  }

 private:
  pid_t pid_ = 0;
  std::string folder_;
};

// The test program's start: under Xvfb unless started on an X display (the
// program starts itself again through xvfb-run with the X platform), with
// openbox in the session; then the tests.
inline int RunTestsInXSession(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool onX = std::getenv("DISPLAY") && (!platform || std::string(platform) == "xcb");
  if (!onX && !std::getenv("VESSA_UNDER_XVFB")) {
    setenv("VESSA_UNDER_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  TWindowManager wm;
  // On a display of its own (the one xvfb-run made) the program brings the
  // window manager; a desktop's display has one.
  if (std::getenv("VESSA_UNDER_XVFB") && !wm.Start()) {
    std::fprintf(stderr, "openbox did not start managing the screen within %d ms\n", kXWaitBoundMs);
    return 1;
  }
  return RUN_ALL_TESTS();
}

}  // namespace vr::testing
