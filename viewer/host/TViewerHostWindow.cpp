// TViewerHostWindow: the main window of vessa-viewer. See TViewerHostWindow.h.
#include "viewer/host/TViewerHostWindow.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/rtl/Cp936.h"
#include "viewer/host/TViewerAddressOpener.h"
#include "viewer/host/TViewerPageFetch.h"

namespace vr {

namespace {

// How long a page's call may wait for the control to go idle in tests.
constexpr int kDefaultIdleTimeoutMs = 30000;

TViewerHostWindow* Host(void* user) { return static_cast<TViewerHostWindow*>(user); }

void Log(const std::string& text) { std::fprintf(stderr, "vessa-viewer: %s\n", text.c_str()); }

std::string LastError() {
  char buffer[1024] = {0};
  VessaViewer_GetErrorInfo(buffer, sizeof buffer);
  return buffer;
}

std::string JsonString(const std::string& utf8) {
  const QByteArray a = QJsonDocument(QJsonArray{QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))})
                           .toJson(QJsonDocument::Compact);
  return std::string(a.constData() + 1, static_cast<size_t>(a.size()) - 2);
}

std::string HostAnswer(const std::string& idJson, bool ok, const std::string& error = {},
                       const std::string& extra = {}) {
  std::string line = "{\"id\":" + idJson + ",\"ok\":" + (ok ? "true" : "false");
  if (!error.empty()) line += ",\"error\":" + JsonString(error);
  if (!extra.empty()) line += "," + extra;
  return line + "}";
}

void WriteLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Clicks a widget at a point of its own (press and release of the left button).
// With `twice`, a double click (press, release, double-click, release).
void ClickWidget(QWidget* target, const QPoint& local, bool twice = false) {
  const QPointF at(local);
  const QPointF global(target->mapToGlobal(local));
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  if (!twice) return;
  QMouseEvent again(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &again);
  QMouseEvent last(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &last);
}

// A window's or tab's text without the mnemonic marks.
QString Plain(QString s) { return s.remove('&'); }

}  // namespace

TViewerHostWindow::TViewerHostWindow(TViewerHostSettings settings, int forcedAnswer, bool events)
    : settings_(std::move(settings)), forcedAnswer_(forcedAnswer), events_(events) {
  setWindowTitle("vessa-viewer");
  resize(1024, 768);
  statusBar();
  vrv_handle control = 0;
  if (VessaViewer_CreateControl(this, &control) != VRV_OK) {
    Log("the viewer control could not be made: " + LastError());
    return;
  }
  void* widget = nullptr;
  if (VessaViewer_GetWidget(control, &widget) != VRV_OK || !widget) {
    Log("the viewer control has no window: " + LastError());
    VessaViewer_Release(control);
    return;
  }
  control_ = control;
  controlWidget_ = static_cast<QWidget*>(widget);
  setCentralWidget(controlWidget_);
  vrv_page page{};
  page.user = this;
  page.set_status_text = [](void* u, const char* t) { Host(u)->PageStatusText(t); };
  page.set_title = [](void* u, const char* t) { Host(u)->PageTitle(t); };
  page.open = [](void* u, const char* url, const char*, const char*, int32_t) { Host(u)->PageOpen(url); };
  page.close = [](void* u) { Host(u)->PageClose(); };
  VessaViewer_SetPage(control_, &page);
  if (events_) {
    VessaViewer_SetEventLines(
        control_, [](void*, const char* line) { WriteLine(line); }, nullptr);
  }
  InstallRequestCheck();
}

TViewerHostWindow::~TViewerHostWindow() {
  VessaViewer_SetRequestCheck(nullptr, nullptr);
  if (control_) {
    VessaViewer_SetEventLines(control_, nullptr, nullptr);
    VessaViewer_SetPage(control_, nullptr);
    VessaViewer_Release(control_);
  }
}

void TViewerHostWindow::InstallRequestCheck() {
  VessaViewer_SetRequestCheck(
      [](void* user, const char* url, char* reason, size_t size) -> int32_t {
        auto* self = Host(user);
        TViewerOrigin origin;
        std::string why;
        bool ok = ParseOrigin(url ? url : "", origin, why);
        if (ok) {
          // A page's control talks to the page's own server; a package
          // file's control to the servers the settings allow.
          ok = self->pageOrigin_ ? origin == *self->pageOrigin_ : self->settings_.OriginAllowed(origin);
          if (!ok)
            why = "the request to " + origin.Text() + " is refused: " +
                  (self->pageOrigin_ ? "not the server of the page (" + self->pageOrigin_->Text() + ")"
                                     : std::string("not a server the settings allow"));
        }
        if (!ok) {
          Log(why);
          if (reason && size) std::snprintf(reason, size, "%s", why.c_str());
        }
        return ok ? 1 : 0;
      },
      this);
}

// ---- the page ----

void TViewerHostWindow::PageStatusText(const char* text) {
  statusText_ = text ? text : "";
  statusBar()->showMessage(QString::fromUtf8(statusText_.c_str()));
}

void TViewerHostWindow::PageTitle(const char* text) { setWindowTitle(QString::fromUtf8(text ? text : "")); }

void TViewerHostWindow::PageOpen(const char* url) {
  const std::string address = url ? url : "";
  pid_t pid = 0;
  std::string why;
  if (!OpenAddress(address, &pid, why)) {
    Log("the page's control asked to open \"" + address + "\", which is refused: " + why);
    return;
  }
  // The opener hands the address on and ends: reap it without blocking the window.
  auto* reaper = new QTimer(this);
  QObject::connect(reaper, &QTimer::timeout, reaper, [reaper, pid] {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0) reaper->deleteLater();
  });
  reaper->start(100);
}

void TViewerHostWindow::PageClose() {
  if (closing_) return;
  closing_ = true;
  // Not from inside the control's own call: once it has returned.
  QTimer::singleShot(0, this, [this] {
    close();
    QApplication::quit();
  });
}

void TViewerHostWindow::closeEvent(QCloseEvent* event) {
  closing_ = true;
  QMainWindow::closeEvent(event);
  QApplication::quit();
}

// ---- loading ----

bool TViewerHostWindow::LoadPage(const std::string& address) {
  const std::string url = PageAddressOf(address);
  TViewerOrigin origin;
  std::string error;
  if (!ParseOrigin(url, origin, error)) {
    Log(address + ": " + error);
    return false;
  }
  if (!settings_.OriginAllowed(origin)) {
    Log("the page " + url + " is refused: its server " + origin.Text() +
        " is not one the settings allow (add it to Allow in [Origins] of " + TViewerHostSettings::FileName() + ")");
    return false;
  }
  TFetchedPage fetched;
  if (!FetchPage(url, fetched, error)) {
    Log(error);
    return false;
  }
  const TViewerPageSource page = TViewerPageSource::Parse(fetched.Body, fetched.ContentType);
  if (!page.HasObject()) {
    Log("the page " + url + " holds no viewer control (no object tag of class " + kViewerObjectClassId + ")");
    return false;
  }
  if (page.ObjectId().empty()) Log("the viewer control's object tag has no id: the page's calls cannot reach it");
  pageOrigin_ = origin;
  if (!page.Title().empty()) setWindowTitle(QString::fromUtf8(page.Title().c_str()));
  ApplyParams(page);
  RunPageCalls(page);
  return true;
}

bool TViewerHostWindow::LoadPackageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log("the package file " + path + " cannot be read");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  pageOrigin_.reset();
  setWindowTitle(QString::fromUtf8(path.c_str()) + " - vessa-viewer");
  // As a page does: the page's window and document, then the package's text.
  TPageCall init{"InitApplication", {}, true, {}, {}};
  init.Args.push_back({TPageCallArg::Window, {}, 0});
  init.Args.push_back({TPageCallArg::Document, {}, 0});
  TPageCall load{"ReportInit", {}, true, {}, {}};
  load.Args.push_back({TPageCallArg::String, text.str(), 0});
  return RunPageCall(init) && RunPageCall(load);
}

void TViewerHostWindow::ApplyParams(const TViewerPageSource& page) {
  for (const auto& [name, value] : page.Params()) {
    QJsonObject put{{"put", QString::fromUtf8(name.c_str())}, {"value", QString::fromUtf8(value.c_str())}};
    const std::string answer = ControlCommand(QJsonDocument(put).toJson(QJsonDocument::Compact).toStdString());
    if (answer.find("\"hr\":0") == std::string::npos) Log("the parameter " + name + " is not taken: " + answer);
  }
}

void TViewerHostWindow::RunPageCalls(const TViewerPageSource& page) {
  for (const TPageCall& call : page.Calls()) {
    if (closing_) return;
    if (!call.Understood) {
      Log("the page's call " + call.Source + " is skipped: " + call.Problem);
      continue;
    }
    RunPageCall(call);
  }
}

bool TViewerHostWindow::RunPageCall(const TPageCall& call) {
  int32_t dispid = 0;
  if (VessaViewer_GetIDsOfNames(control_, call.Method.c_str(), &dispid) != VRV_OK) {
    Log("the page's call " + call.Method + " is skipped: the control has no such member");
    return false;
  }
  std::vector<TPageCallArg> args = call.Args;
  // A page's write of a file outside the user's export folder is asked about.
  if (QString::fromStdString(call.Method).compare("ExportToFile", Qt::CaseInsensitive) == 0 && args.size() >= 2 && args[1].ArgKind == TPageCallArg::String) {
    const TExportCheck check = CheckPageExport(args[1].Text, settings_.ExportFolder());
    if (check.Verdict == TExportVerdict::Refused) {
      Log("the page's export is refused: " + check.Reason);
      return false;
    }
    if (check.Verdict == TExportVerdict::Asked) {
      int forced = forcedAnswer_;
      if (forced < 0 && !queuedAnswers_.empty()) {
        forced = queuedAnswers_.front() ? 1 : 0;
        queuedAnswers_.pop_front();
      }
      if (!AskPageExport(check.Path, forced)) {
        Log("the page's export to " + check.Path + " is refused: outside the export folder " +
            settings_.ExportFolder() + ", and not allowed");
        return false;
      }
    }
    if (!check.Path.empty()) args[1].Text = check.Path;
  }
  std::vector<vrv_value> values;
  values.reserve(args.size());
  for (const TPageCallArg& a : args) {
    vrv_value v{VRV_VT_EMPTY, 0, nullptr};
    switch (a.ArgKind) {
      case TPageCallArg::String: v.vt = VRV_VT_BSTR, v.s = a.Text.c_str(); break;
      case TPageCallArg::Window: v.vt = VRV_VT_BSTR, v.s = "window"; break;
      case TPageCallArg::Document: v.vt = VRV_VT_BSTR, v.s = "document"; break;
      case TPageCallArg::Boolean: v.vt = VRV_VT_BOOL, v.i = a.Value != 0 ? VRV_TRUE : 0; break;
      case TPageCallArg::Null: v.vt = VRV_VT_NULL; break;
      case TPageCallArg::Number:
        if (std::floor(a.Value) == a.Value && a.Value >= -2147483648.0 && a.Value <= 2147483647.0) {
          v.vt = VRV_VT_I4, v.i = static_cast<int32_t>(a.Value);
        } else {
          v.vt = VRV_VT_BSTR, v.s = a.Text.c_str();
        }
        break;
    }
    values.push_back(v);
  }
  vrv_value result{VRV_VT_EMPTY, 0, nullptr};
  int32_t hresult = 0;
  const vrv_status status = VessaViewer_Invoke(control_, dispid, VRV_DISPATCH_METHOD, values.data(),
                                               static_cast<int32_t>(values.size()), &result, &hresult);
  VessaViewer_ClearValue(&result);
  if (status != VRV_OK) {
    Log("the page's call " + call.Method + " failed (" + std::to_string(hresult) + "): " + LastError());
    return false;
  }
  return true;
}

// ---- the command lines ----

void TViewerHostWindow::ListenToStandardInput() {
  input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  QObject::connect(input_, &QSocketNotifier::activated, this, [this] { ReadStandardInput(); });
}

void TViewerHostWindow::ReadStandardInput() {
  char buffer[65536];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    // The end of the input: no more commands, the window stays.
    input_->setEnabled(false);
    inputEnded_ = true;
  } else {
    pending_.append(buffer, static_cast<size_t>(n));
  }
  // One line at a time: a command that waits (wait-idle, a modal step of
  // the control) lets events run, and the lines read meanwhile wait their turn.
  if (runningLine_) return;
  runningLine_ = true;
  for (;;) {
    const size_t nl = pending_.find('\n');
    if (nl == std::string::npos) {
      if (!inputEnded_ || pending_.empty()) break;
      RunLine(std::exchange(pending_, {}));
      continue;
    }
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    RunLine(line);
  }
  runningLine_ = false;
}

std::string TViewerHostWindow::ControlCommand(const std::string& line) {
  char* answer = nullptr;
  if (VessaViewer_RunCommand(control_, line.c_str(), &answer) != VRV_OK || !answer)
    return "{\"id\":null,\"hr\":-2147467259,\"error\":" + JsonString(LastError()) + "}";
  std::string out = answer;
  VessaViewer_FreeString(answer);
  return out;
}

void TViewerHostWindow::RunLine(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  // The host's own commands carry "host"; every other line is the control's.
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parse);
  if (parse.error == QJsonParseError::NoError && doc.isObject() && doc.object().contains("host")) {
    const QJsonObject o = doc.object();
    const QJsonValue id = o.value("id");
    std::string idJson = "null";
    if (!id.isUndefined()) {
      const QByteArray a = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact);
      idJson = std::string(a.constData() + 1, static_cast<size_t>(a.size()) - 2);
    }
    WriteLine(RunHostCommand(idJson, o.value("host").toString().toStdString(), o));
    return;
  }
  WriteLine(ControlCommand(line));
}

void TViewerHostWindow::WaitIdle(int timeoutMs) {
  // Idle: three zero timers in a row run at once, so nothing was queued
  // before them; and the control is not inside one of its modal loops.
  QElapsedTimer clock;
  clock.start();
  int quiet = 0;
  while (quiet < 3 && clock.elapsed() < timeoutMs) {
    QElapsedTimer step;
    step.start();
    bool fired = false;
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    while (!fired && clock.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    quiet = (step.elapsed() < 10 && !QApplication::activeModalWidget()) ? quiet + 1 : 0;
  }
}

std::string TViewerHostWindow::RunHostCommand(const std::string& idJson, const std::string& command,
                                              const QJsonObject& o) {
  if (command == "quit") {
    QTimer::singleShot(0, this, [this] {
      closing_ = true;
      close();
      QApplication::quit();
    });
    return HostAnswer(idJson, true);
  }
  if (command == "wait-idle") {
    WaitIdle(o.contains("timeout") ? o.value("timeout").toInt() : kDefaultIdleTimeoutMs);
    return HostAnswer(idJson, true);
  }
  if (command == "screenshot") {
    const QString file = o.value("file").toString();
    if (file.isEmpty()) return HostAnswer(idJson, false, "\"file\" names the PNG to write");
    QApplication::processEvents();
    const QPixmap shot = grab();
    if (!shot.save(file, "PNG")) return HostAnswer(idJson, false, "the picture could not be written to " + file.toStdString());
    return HostAnswer(idJson, true, {},
                      "\"width\":" + std::to_string(shot.width()) + ",\"height\":" + std::to_string(shot.height()));
  }
  if (command == "click") {
    if (!controlWidget_) return HostAnswer(idJson, false, "no control");
    const QPoint at(o.value("x").toInt(), o.value("y").toInt());
    if (!controlWidget_->rect().contains(at)) return HostAnswer(idJson, false, "the point is outside the control");
    QWidget* target = controlWidget_->childAt(at);
    if (!target) target = controlWidget_;
    ClickWidget(target, target->mapFrom(controlWidget_, at), o.value("double").toBool());
    return HostAnswer(idJson, true, {}, "\"widget\":" + JsonString(target->metaObject()->className()));
  }
  if (command == "click-text") {
    // A button or a tab of the control's window whose text is the one given.
    const QString text = o.value("text").toString();
    if (!controlWidget_ || text.isEmpty()) return HostAnswer(idJson, false, "\"text\" names what to click");
    for (QTabBar* tabs : controlWidget_->findChildren<QTabBar*>()) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isVisible() && Plain(tabs->tabText(i)) == text) {
          ClickWidget(tabs, tabs->tabRect(i).center());
          return HostAnswer(idJson, true, {}, "\"widget\":\"tab\"");
        }
    }
    for (QAbstractButton* b : controlWidget_->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && (Plain(b->text()) == text || b->toolTip() == text)) {
        ClickWidget(b, b->rect().center());
        return HostAnswer(idJson, true, {}, "\"widget\":\"button\"");
      }
    }
    // Else a text of the shown report's pages (the preview turns to it).
    int32_t x = 0, y = 0;
    const QByteArray wanted = text.toUtf8();
    if (VessaViewer_FindText(control_, wanted.constData(), &x, &y) != VRV_OK)
      return HostAnswer(idJson, false, "no visible tab or button shows \"" + text.toStdString() + "\", and " +
                                           LastError());
    QApplication::processEvents();
    const QPoint at(x, y);
    QWidget* target = controlWidget_->childAt(at);
    if (!target) target = controlWidget_;
    ClickWidget(target, target->mapFrom(controlWidget_, at), o.value("double").toBool());
    return HostAnswer(idJson, true, {},
                      "\"widget\":\"page\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y));
  }
  if (command == "type") {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return HostAnswer(idJson, false, "no editor has the focus");
    const QString text = o.value("text").toString();
    for (const QChar ch : text) {
      const int key = ch == '\n' ? Qt::Key_Return : (ch == '\t' ? Qt::Key_Tab : 0);
      const QString t = key ? QString() : QString(ch);
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
      QApplication::sendEvent(focus, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
      QApplication::sendEvent(focus, &release);
    }
    return HostAnswer(idJson, true);
  }
  if (command == "answer") {
    const QString value = o.value("value").toString();
    if (value != "yes" && value != "no") return HostAnswer(idJson, false, "\"value\" is yes or no");
    queuedAnswers_.push_back(value == "yes");
    return HostAnswer(idJson, true);
  }
  if (command == "page-call") {
    // A page's call, as a page would make it (asked about as a page's is).
    const std::string method = o.value("method").toString().toStdString();
    TPageCall call{method, {}, true, {}, {}};
    for (const QJsonValue& a : o.value("args").toArray()) {
      if (a.isString()) call.Args.push_back({TPageCallArg::String, a.toString().toStdString(), 0});
      else if (a.isBool()) call.Args.push_back({TPageCallArg::Boolean, {}, a.toBool() ? 1.0 : 0.0});
      else if (a.isDouble()) call.Args.push_back({TPageCallArg::Number, std::to_string(a.toDouble()), a.toDouble()});
      else call.Args.push_back({TPageCallArg::Null, {}, 0});
    }
    return HostAnswer(idJson, RunPageCall(call));
  }
  if (command == "state") {
    return HostAnswer(idJson, true, {},
                      "\"title\":" + JsonString(windowTitle().toStdString()) + ",\"status\":" + JsonString(statusText_) +
                          ",\"origin\":" + (pageOrigin_ ? JsonString(pageOrigin_->Text()) : std::string("null")) +
                          ",\"exportFolder\":" + JsonString(settings_.ExportFolder()));
  }
  return HostAnswer(idJson, false, "no host command \"" + command + "\"");
}

}  // namespace vr
