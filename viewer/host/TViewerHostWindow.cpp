// TViewerHostWindow: the main window of vessa-viewer. See TViewerHostWindow.h.
#include "viewer/host/TViewerHostWindow.h"

#include <cstdint>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "viewer/host/TNativeMessages.h"
#include "viewer/host/TViewerAddressOpener.h"

namespace vr {

namespace {

// How long a wait for the control to go idle lasts unless the command says.
constexpr int kDefaultIdleTimeoutMs = 30000;
// The longest command line taken (a package text travels inside one).
constexpr size_t kMaxLineBytes = size_t(64) << 20;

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

// A host command's answer: {"id":..,"ok":true[,"result":R]} or
// {"id":..,"ok":false,"error":"..."}.
std::string HostAnswer(const std::string& idJson, bool ok, const std::string& error = {},
                       const std::string& resultJson = {}) {
  std::string line = "{\"id\":" + idJson + ",\"ok\":" + (ok ? "true" : "false");
  if (!ok) line += ",\"error\":" + JsonString(error.empty() ? std::string("the command failed") : error);
  if (ok && !resultJson.empty()) line += ",\"result\":" + resultJson;
  return line + "}";
}

// Native messaging (a browser extension's host): every message goes out
// as its length (32 bits, this machine's byte order) and its JSON text.
bool gNativeMessaging = false;

void WriteLine(const std::string& line) {
  if (gNativeMessaging) {
    const std::string message = NativeMessage(line);
    std::fwrite(message.data(), 1, message.size(), stdout);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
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
  InstallActionCheck();
}

TViewerHostWindow::~TViewerHostWindow() {
  VessaViewer_SetRequestCheck(nullptr, nullptr);
  VessaViewer_SetActionCheck(nullptr, nullptr);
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
        TPageReach reach;
        reach.Road = TPageRoad::Network;
        reach.Target = url ? url : "";
        reach.ByPage = self->pageCalls_ > 0;
        const TPageVerdict verdict = self->rules_.Judge(reach);
        const std::string what = "the request to " + reach.Target;
        if (!self->AllowVerdict(what, verdict)) {
          if (reason && size) std::snprintf(reason, size, "%s is refused: %s", what.c_str(), verdict.Reason.c_str());
          return 0;
        }
        return 1;
      },
      this);
}

void TViewerHostWindow::InstallActionCheck() {
  VessaViewer_SetActionCheck(
      [](void* user, int32_t action, const char* target) -> int32_t {
        auto* self = Host(user);
        TPageReach reach;
        reach.Road = action == VRV_ACTION_PRINT ? TPageRoad::Printer : TPageRoad::Command;
        reach.Target = target ? target : "";
        reach.ByPage = self->pageCalls_ > 0;
        return self->Allow(reach) ? 1 : 0;
      },
      this);
}

bool TViewerHostWindow::Allow(const TPageReach& reach) {
  const TPageVerdict verdict = rules_.Judge(reach);
  const std::string what = std::string("the ") + PageRoadName(reach.Road) + " road to " +
                           (verdict.Target.empty() ? reach.Target : verdict.Target) +
                           (reach.ByPage ? " that the page takes" : "");
  return AllowVerdict(what, verdict);
}

bool TViewerHostWindow::AllowVerdict(const std::string& what, const TPageVerdict& verdict) {
  if (verdict.Verdict == TExportVerdict::Refused) {
    Log(what + " is refused: " + verdict.Reason);
    return false;
  }
  if (verdict.Verdict == TExportVerdict::Inside) return true;
  int forced = forcedAnswer_;
  if (forced < 0 && !queuedAnswers_.empty()) {
    forced = queuedAnswers_.front() ? 1 : 0;
    queuedAnswers_.pop_front();
  }
  if (AskPage(verdict.Question, forced)) return true;
  std::string question = verdict.Question;
  for (char& c : question)
    if (c == '\n') c = ' ';
  Log(what + " is refused: not allowed (" + question + ")");
  return false;
}

bool TViewerHostWindow::PageMayGetOrPut(const QJsonValue& member, std::string& reason) const {
  int32_t dispid = 0;
  std::string name;
  if (member.isString()) {
    name = member.toString().toStdString();
    if (VessaViewer_GetIDsOfNames(control_, name.c_str(), &dispid) != VRV_OK) return true;  // the control answers
  } else if (member.isDouble()) {
    const double d = member.toDouble();
    if (!(d >= formx::kDispReportInit && d <= formx::kDispGetVessaVersion)) return true;  // the control answers
    dispid = static_cast<int32_t>(d);
    name = "the member " + std::to_string(dispid);
  } else {
    return true;  // the control answers for a member that is no name nor number
  }
  if (dispid < formx::kDispReportInit || dispid > formx::kDispGetVessaVersion) return true;
  reason = name + " is a method of the control: a page calls it through page-call, where what it reaches is checked";
  return false;
}

// ---- the page ----

void TViewerHostWindow::PageStatusText(const char* text) {
  statusText_ = text ? text : "";
  statusBar()->showMessage(QString::fromUtf8(statusText_.c_str()));
  if (gNativeMessaging) WriteLine("{\"page\":\"status\",\"text\":" + JsonString(statusText_) + "}");
}

void TViewerHostWindow::PageTitle(const char* text) {
  setWindowTitle(QString::fromUtf8(text ? text : ""));
  if (gNativeMessaging) WriteLine("{\"page\":\"title\",\"text\":" + JsonString(text ? text : "") + "}");
}

void TViewerHostWindow::PageOpen(const char* url) {
  const std::string address = url ? url : "";
  TPageReach reach;
  reach.Road = TPageRoad::Command;
  reach.Target = address;
  reach.ByPage = pageCalls_ > 0;
  const TPageVerdict verdict = rules_.Judge(reach);
  // An address only: a file's name is never opened from here.
  if (!LooksLikeAddress(address) || verdict.Verdict != TExportVerdict::Inside) {
    Log("the page's control asked to open \"" + address + "\", which is refused: " +
        (verdict.Reason.empty() ? std::string("not an http or https address") : verdict.Reason));
    return;
  }
  // For the extension the page's own window opens it, as the page would.
  if (gNativeMessaging) {
    WriteLine("{\"page\":\"open\",\"url\":" + JsonString(address) + "}");
    return;
  }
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
  if (gNativeMessaging) WriteLine("{\"page\":\"close\"}");
  // Not from inside the control's own call: once it has returned.
  QTimer::singleShot(0, this, [this] {
    close();
    if (gNativeMessaging) QCoreApplication::exit(0);
    else QApplication::quit();
  });
}

void TViewerHostWindow::closeEvent(QCloseEvent* event) {
  closing_ = true;
  QMainWindow::closeEvent(event);
  QApplication::quit();
}

// ---- loading ----

bool TViewerHostWindow::LoadPackageFile(const std::string& path) {
  std::string bytes, why;
  if (!ReadDiskFile(path, bytes, why)) {
    Log("the package file " + path + " cannot be read: " + why);
    return false;
  }
  pageOrigin_.reset();
  setWindowTitle(QString::fromUtf8(path.c_str()) + " - vessa-viewer");
  // As a page does: the page's window and document, then the package's text.
  TPageCall init{"InitApplication", {}};
  init.Args.push_back({TPageCallArg::Window, {}, 0});
  init.Args.push_back({TPageCallArg::Document, {}, 0});
  TPageCall load{"ReportInit", {}};
  load.Args.push_back({TPageCallArg::String, std::move(bytes), 0});
  if (!RunPageCall(init)) return false;
  // A file that is no package (or a damaged one) is refused by the control
  // or leaves it without a report: there is nothing to show, and the
  // program ends.
  lastCallError_.clear();
  if (!RunPageCall(load) || TabCaptions().isEmpty()) {
    Log("the file " + path + " holds no report to show: " +
        (lastCallError_.empty() ? std::string("it is not a report package, or it is damaged") : lastCallError_));
    return false;
  }
  return true;
}

bool TViewerHostWindow::RunPageCall(const TPageCall& call, std::string* resultJson) {
  int32_t dispid = 0;
  if (VessaViewer_GetIDsOfNames(control_, call.Method.c_str(), &dispid) != VRV_OK) {
    Log("the page's call " + call.Method + " is skipped: the control has no such member");
    return false;
  }
  std::vector<TPageCallArg> args = call.Args;
  // What the member reaches beyond the control (a page's write of a file)
  // is judged before it runs; what it reaches inside (prints, opened files,
  // requests) as the control takes each step.
  const TPageVerdict verdict = rules_.JudgePageCall(dispid, args);
  if (!AllowVerdict("the page's call " + call.Method + (verdict.Target.empty() ? "" : " of " + verdict.Target),
                    verdict))
    return false;
  // The file the rules judged, as the absolute path they named.
  if (!verdict.Target.empty()) args[1] = {TPageCallArg::String, verdict.Target, 0};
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
  ++pageCalls_;
  const vrv_status status = VessaViewer_Invoke(control_, dispid, VRV_DISPATCH_METHOD, values.data(),
                                               static_cast<int32_t>(values.size()), &result, &hresult);
  --pageCalls_;
  if (resultJson) {
    switch (result.vt) {
      case VRV_VT_BSTR: *resultJson = JsonString(result.s ? result.s : ""); break;
      case VRV_VT_BOOL: *resultJson = result.i ? "true" : "false"; break;
      case VRV_VT_I2:
      case VRV_VT_I4: *resultJson = std::to_string(result.i); break;
      default: *resultJson = "null"; break;
    }
  }
  VessaViewer_ClearValue(&result);
  if (status != VRV_OK) {
    lastCallError_ = LastError();
    Log("the page's call " + call.Method + " failed (" + std::to_string(hresult) + "): " + lastCallError_);
    return false;
  }
  return true;
}

// ---- the command lines ----

void TViewerHostWindow::ListenToStandardInput() {
  input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  QObject::connect(input_, &QSocketNotifier::activated, this, [this] { ReadStandardInput(); });
}

void TViewerHostWindow::UseNativeMessaging(bool testCommands) {
  gNativeMessaging = true;
  testCommands_ = testCommands;
  if (!events_) {
    events_ = true;
    VessaViewer_SetEventLines(
        control_, [](void*, const char* line) { WriteLine(line); }, nullptr);
  }
  ListenToStandardInput();
}

// Messages of a browser extension: a length and that many bytes of JSON,
// one message at a time and none longer than the limit; each becomes one
// command line. A length beyond the limit leaves no way to find the next
// message, so the host ends.
void TViewerHostWindow::ReadNativeMessages() {
  char buffer[65536];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    // The browser closed the port: the page is gone. What it sent before
    // still runs; then the host ends.
    input_->setEnabled(false);
    inputEnded_ = true;
    ScheduleLines();
    return;
  }
  frames_.append(buffer, static_cast<size_t>(n));
  std::string message;
  for (;;) {
    const TNativeTake taken = TakeNativeMessage(frames_, message);
    if (taken == TNativeTake::Partial) break;
    if (taken == TNativeTake::TooLong) {
      Log("a message is longer than the " + std::to_string(kMaxNativeMessageBytes) +
          " bytes this host takes; the host ends");
      input_->setEnabled(false);
      closing_ = true;
      QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
      return;
    }
    pending_ += message + "\n";
  }
  ScheduleLines();
}

// The origin check of a message from the extension: the first message
// opens the host for one page (a page of a server the settings allow), and
// every later one must come from that page's origin. The message without
// its "origin" in `line`; false with the reason otherwise.
bool TViewerHostWindow::CheckMessageOrigin(std::string& line, std::string& idJson, std::string& reason) {
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parse);
  if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
    reason = "the message is not a JSON object";
    return false;
  }
  QJsonObject o = doc.object();
  if (o.contains("id")) {
    const QByteArray a = QJsonDocument(QJsonArray{o.value("id")}).toJson(QJsonDocument::Compact);
    idJson = std::string(a.constData() + 1, static_cast<size_t>(a.size()) - 2);
  }
  const std::string originText = o.value("origin").toString().toStdString();
  TViewerOrigin origin;
  std::string error;
  if (originText.empty() || !ParseOrigin(originText, origin, error)) {
    reason = "the message names no page origin";
    return false;
  }
  if (!pageOrigin_) {
    if (o.value("host").toString() != "open") {
      reason = "the host is not opened for a page yet";
      return false;
    }
    TViewerOrigin pageOrigin;
    const std::string page = o.value("page").toString().toStdString();
    if (!ParseOrigin(page, pageOrigin, error) || !(pageOrigin == origin)) {
      reason = "the page " + page + " is not of the origin " + origin.Text();
      return false;
    }
    if (!settings_.OriginAllowed(origin)) {
      // The page learns that it is refused, not where the user's settings
      // lie; the user reads that on standard error.
      reason = "the page " + page + " is refused: its server " + origin.Text() + " is not one the settings allow";
      Log("to let its pages in, add " + origin.Text() + " to Allow in [Origins] of " + TViewerHostSettings::FileName());
      return false;
    }
    pageOrigin_ = origin;
    const QString title = o.value("title").toString();
    setWindowTitle((title.isEmpty() ? QString::fromStdString(page) : title) + " - vessa-viewer");
  } else if (!(origin == *pageOrigin_)) {
    reason = "a message of " + origin.Text() + " is refused: this host serves " + pageOrigin_->Text();
    return false;
  }
  // A page reaches the control as a page does: its properties and its
  // calls (a page's write is asked about). The host's commands that drive
  // the window or write files are for a test's host alone.
  const QString host = o.value("host").toString();
  if (host.isEmpty() && !o.contains("get") && !o.contains("put")) {
    reason = "a page calls the control's methods through page-call only";
    return false;
  }
  if (host.isEmpty() && !PageMayGetOrPut(o.value(o.contains("get") ? "get" : "put"), reason)) return false;
  if (!host.isEmpty() && host != "open" && host != "page-call" && !testCommands_) {
    reason = "the host command \"" + host.toStdString() + "\" is not open to pages";
    return false;
  }
  o.remove("origin");
  line = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
  return true;
}

void TViewerHostWindow::ReadStandardInput() {
  if (gNativeMessaging) return ReadNativeMessages();
  char buffer[65536];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    // The end of the input: no more commands, the window stays.
    input_->setEnabled(false);
    inputEnded_ = true;
  } else {
    pending_.append(buffer, static_cast<size_t>(n));
    // A line longer than any command is dropped, not kept growing.
    if (pending_.size() > kMaxLineBytes && pending_.find('\n') == std::string::npos) {
      pending_.clear();
      skippingLongLine_ = true;
      WriteLine(HostAnswer("null", false, "a command line is longer than " + std::to_string(kMaxLineBytes) + " bytes"));
    }
    if (skippingLongLine_) {
      const size_t nl = pending_.find('\n');
      if (nl == std::string::npos) {
        pending_.clear();
        return;
      }
      pending_.erase(0, nl + 1);
      skippingLongLine_ = false;
    }
  }
  ScheduleLines();
}

// Lines run one at a time, each from an event loop turn of its own. A line
// that is still running (a wait, or a call of the control inside a modal
// window's loop) holds back the next one, unless a modal window opened
// since it started: the next lines then run inside that window's loop, so
// they can drive the window.
void TViewerHostWindow::ScheduleLines() {
  if (linesScheduled_) return;
  linesScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    linesScheduled_ = false;
    RunPendingLine();
  });
}

void TViewerHostWindow::RunPendingLine() {
  if (gNativeMessaging && inputEnded_ && pending_.empty() && runningLines_.empty()) {
    // The loop ends whatever a window of the control would say to closing:
    // the page that owned it is gone.
    closing_ = true;
    QCoreApplication::exit(0);
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  for (const auto& running : runningLines_)
    if (running.Modal == modal) return;  // its end schedules the next line
  std::string line;
  const size_t nl = pending_.find('\n');
  if (nl != std::string::npos) {
    line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
  } else if (inputEnded_ && !pending_.empty()) {
    line = std::exchange(pending_, {});
  } else {
    return;
  }
  const int token = ++lineCounter_;
  runningLines_.push_back({token, modal});
  RunLine(line, token);
  if (pending_.find('\n') != std::string::npos || (inputEnded_ && !pending_.empty())) ScheduleLines();
}

void TViewerHostWindow::EndLine(int token, const std::string& answer) {
  WriteLine(answer);
  for (auto it = runningLines_.begin(); it != runningLines_.end(); ++it)
    if (it->Token == token) {
      runningLines_.erase(it);
      break;
    }
  ScheduleLines();
}

std::string TViewerHostWindow::ControlCommand(const std::string& line) {
  char* answer = nullptr;
  if (VessaViewer_RunCommand(control_, line.c_str(), &answer) != VRV_OK || !answer)
    return "{\"id\":null,\"hr\":-2147467259,\"error\":" + JsonString(LastError()) + "}";
  std::string out = answer;
  VessaViewer_FreeString(answer);
  return out;
}

void TViewerHostWindow::RunLine(const std::string& raw, int token) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.find_first_not_of(" \t") == std::string::npos) {
    for (auto it = runningLines_.begin(); it != runningLines_.end(); ++it)
      if (it->Token == token) {
        runningLines_.erase(it);
        break;
      }
    return;
  }
  if (gNativeMessaging) {
    std::string idJson = "null", reason;
    if (!CheckMessageOrigin(line, idJson, reason)) {
      Log(reason);
      EndLine(token, HostAnswer(idJson, false, reason));
      return;
    }
  }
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
    const std::string command = o.value("host").toString().toStdString();
    if (command == "open") {  // the origin check opened the host
      EndLine(token, HostAnswer(idJson, true));
      return;
    }
    if (command == "wait-idle" || command == "wait") {
      StartWait(idJson, token, o.contains("timeout") ? o.value("timeout").toInt() : kDefaultIdleTimeoutMs);
      return;
    }
    EndLine(token, RunHostCommand(idJson, command, o));
    return;
  }
  EndLine(token, ControlCommand(line));
}

void TViewerHostWindow::StartWait(const std::string& idJson, int token, int timeoutMs) {
  // Idle: three zero timers in a row run at once, so nothing was queued
  // before them. The timers run in whichever loop runs, a modal window's
  // too; a window that waits for input is idle.
  struct TWait {
    std::string Id;
    int Token = 0;
    int Timeout = 0;
    int Quiet = 0;
    QElapsedTimer Clock;
  };
  auto wait = std::make_shared<TWait>();
  wait->Id = idJson;
  wait->Token = token;
  wait->Timeout = timeoutMs;
  wait->Clock.start();
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, wait, step] {
    const qint64 posted = wait->Clock.elapsed();
    QTimer::singleShot(0, this, [this, wait, step, posted] {
      wait->Quiet = wait->Clock.elapsed() - posted < 10 ? wait->Quiet + 1 : 0;
      if (wait->Quiet >= 3 || wait->Clock.elapsed() >= wait->Timeout) {
        const bool idle = wait->Quiet >= 3;
        *step = nullptr;  // no cycle left behind
        EndLine(wait->Token, HostAnswer(wait->Id, idle, idle ? std::string() : "still busy after the timeout"));
        return;
      }
      (*step)();
    });
  };
  (*step)();
}

// Input goes to the widgets once the command's line has been answered, in
// the order the commands came: a click that opens a modal window then runs
// that window's loop outside the command, and the lines after it can drive
// the window.
void TViewerHostWindow::Deliver(std::function<void()> input) { QTimer::singleShot(0, this, std::move(input)); }

QStringList TViewerHostWindow::TabCaptions(QTabBar** bar) const {
  QStringList captions;
  if (!controlWidget_) return captions;
  for (QTabBar* tabs : controlWidget_->findChildren<QTabBar*>()) {
    if (!tabs->isVisible()) continue;
    for (int i = 0; i < tabs->count(); ++i) captions << Plain(tabs->tabText(i));
    if (bar) *bar = tabs;
    break;
  }
  return captions;
}

std::string TViewerHostWindow::RunHostCommand(const std::string& idJson, const std::string& command,
                                              const QJsonObject& o) {
  auto clickAt = [this](QWidget* target, QPoint local, bool twice) {
    QPointer<QWidget> guarded(target);
    Deliver([guarded, local, twice] {
      if (guarded) ClickWidget(guarded, local, twice);
    });
  };
  const bool twice = o.value("double").toBool();
  if (command == "quit") {
    QTimer::singleShot(0, this, [this] {
      closing_ = true;
      close();
      QApplication::quit();
    });
    return HostAnswer(idJson, true);
  }
  if (command == "screenshot") {
    const QString file = o.value("file").toString();
    if (file.isEmpty()) return HostAnswer(idJson, false, "\"file\" names the PNG to write");
    QWidget* shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    const QPixmap shot = (o.value("window").toString() == "main" ? static_cast<QWidget*>(this) : shown)->grab();
    if (!shot.save(file, "PNG")) return HostAnswer(idJson, false, "the picture could not be written to " + file.toStdString());
    return HostAnswer(idJson, true, {},
                      "{\"width\":" + std::to_string(shot.width()) + ",\"height\":" + std::to_string(shot.height()) + "}");
  }
  if (command == "click") {
    if (!controlWidget_) return HostAnswer(idJson, false, "no control");
    const QPoint at(o.value("x").toInt(), o.value("y").toInt());
    if (!controlWidget_->rect().contains(at)) return HostAnswer(idJson, false, "the point is outside the control");
    QWidget* target = controlWidget_->childAt(at);
    if (!target) target = controlWidget_;
    clickAt(target, target->mapFrom(controlWidget_, at), twice);
    return HostAnswer(idJson, true, {}, "{\"widget\":" + JsonString(target->metaObject()->className()) + "}");
  }
  if (command == "click-name") {
    // A widget by its component name (the open dialog's, else the control's).
    const QString name = o.value("name").toString();
    QWidget* scope = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : controlWidget_;
    if (!scope || name.isEmpty()) return HostAnswer(idJson, false, "\"name\" names the widget to click");
    for (QWidget* w : scope->findChildren<QWidget*>(name)) {
      if (!w->isVisible()) continue;
      clickAt(w, w->rect().center(), twice);
      return HostAnswer(idJson, true, {}, "{\"widget\":" + JsonString(w->metaObject()->className()) + "}");
    }
    return HostAnswer(idJson, false, "no visible widget is named \"" + name.toStdString() + "\"");
  }
  if (command == "tabs") {
    std::string list = "[";
    for (const QString& caption : TabCaptions()) list += (list.size() > 1 ? "," : "") + JsonString(caption.toStdString());
    return HostAnswer(idJson, true, {}, list + "]");
  }
  if (command == "select-tab") {
    QTabBar* bar = nullptr;
    const QStringList captions = TabCaptions(&bar);
    const int index = o.value("index").toInt(-1);
    if (!bar || index < 0 || index >= captions.size())
      return HostAnswer(idJson, false, "no tab " + std::to_string(index) + " (the control shows " +
                                           std::to_string(captions.size()) + ")");
    clickAt(bar, bar->tabRect(index).center(), false);
    return HostAnswer(idJson, true, {}, JsonString(captions[index].toStdString()));
  }
  if (command == "click-text") {
    // A modal window's button, a tab or a button of the control's window
    // whose text is the one given.
    const QString text = o.value("text").toString();
    if (!controlWidget_ || text.isEmpty()) return HostAnswer(idJson, false, "\"text\" names what to click");
    QWidget* scope = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : controlWidget_;
    if (scope == controlWidget_) {
      QTabBar* bar = nullptr;
      const QStringList captions = TabCaptions(&bar);
      for (int i = 0; i < captions.size(); ++i)
        if (captions[i] == text) {
          clickAt(bar, bar->tabRect(i).center(), twice);
          return HostAnswer(idJson, true, {}, "{\"widget\":\"tab\"}");
        }
    }
    for (QAbstractButton* b : scope->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && (Plain(b->text()) == text || b->toolTip() == text)) {
        clickAt(b, b->rect().center(), twice);
        return HostAnswer(idJson, true, {}, "{\"widget\":\"button\"}");
      }
    }
    // An item of a list, tree or table that shows the text.
    for (QAbstractItemView* view : scope->findChildren<QAbstractItemView*>()) {
      QAbstractItemModel* model = view->model();
      if (!view->isVisible() || !model) continue;
      for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
          const QModelIndex index = model->index(r, c);
          if (Plain(model->data(index, Qt::DisplayRole).toString()) != text) continue;
          view->scrollTo(index);
          clickAt(view->viewport(), view->visualRect(index).center(), twice);
          return HostAnswer(idJson, true, {}, "{\"widget\":\"item\"}");
        }
    }
    if (scope != controlWidget_)
      return HostAnswer(idJson, false, "the open dialog has no button or item showing \"" + text.toStdString() + "\"");
    // Else a text of the shown report's pages (the preview turns to it).
    int32_t x = 0, y = 0;
    const QByteArray wanted = text.toUtf8();
    if (VessaViewer_FindText(control_, wanted.constData(), &x, &y) != VRV_OK)
      return HostAnswer(idJson, false, "no visible tab or button shows \"" + text.toStdString() + "\", and " +
                                           LastError());
    const QPoint at(x, y);
    QWidget* target = controlWidget_->childAt(at);
    if (!target) target = controlWidget_;
    clickAt(target, target->mapFrom(controlWidget_, at), twice);
    return HostAnswer(idJson, true, {},
                      "{\"widget\":\"page\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}");
  }
  if (command == "type") {
    const QString text = o.value("text").toString();
    Deliver([this, text] {
      QWidget* focus = QApplication::focusWidget();
      // With no active window (the offscreen platform activates none), the
      // widget that has the focus within the open dialog or this window.
      if (!focus) {
        QWidget* top = QApplication::activeModalWidget();
        focus = (top ? top : window())->focusWidget();
      }
      if (!focus) {
        Log("typed text has no editor to go to: no widget has the focus");
        return;
      }
      QPointer<QWidget> target(focus);
      for (const QChar ch : text) {
        if (!target) return;
        const int key = ch == '\n' ? Qt::Key_Return : (ch == '\t' ? Qt::Key_Tab : 0);
        const QString t = key == Qt::Key_Return ? QString("\r") : (key ? QString("\t") : QString(ch));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(target, &press);
        if (!target) return;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(target, &release);
      }
    });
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
    TPageCall call{method, {}};
    for (const QJsonValue& a : o.value("args").toArray()) {
      if (a.isString()) call.Args.push_back({TPageCallArg::String, a.toString().toStdString(), 0});
      else if (a.isBool()) call.Args.push_back({TPageCallArg::Boolean, {}, a.toBool() ? 1.0 : 0.0});
      else if (a.isDouble()) call.Args.push_back({TPageCallArg::Number, std::to_string(a.toDouble()), a.toDouble()});
      // The page's window and document, as the extension passes them.
      else if (a.isObject() && a.toObject().value("window").toBool()) call.Args.push_back({TPageCallArg::Window, {}, 0});
      else if (a.isObject() && a.toObject().value("document").toBool())
        call.Args.push_back({TPageCallArg::Document, {}, 0});
      else call.Args.push_back({TPageCallArg::Null, {}, 0});
    }
    std::string result;
    if (!RunPageCall(call, &result))
      return HostAnswer(idJson, false, "the page's call failed or was refused (see standard error)");
    return HostAnswer(idJson, true, {}, result);
  }
  if (command == "state") {
    return HostAnswer(idJson, true, {},
                      "{\"title\":" + JsonString(windowTitle().toStdString()) + ",\"status\":" + JsonString(statusText_) +
                          ",\"origin\":" + (pageOrigin_ ? JsonString(pageOrigin_->Text()) : std::string("null")) +
                          ",\"exportFolder\":" + JsonString(settings_.ExportFolder()) + ",\"dialog\":" +
                          (QApplication::activeModalWidget()
                               ? JsonString(QApplication::activeModalWidget()->windowTitle().toStdString())
                               : std::string("null")) +
                          "}");
  }
  return HostAnswer(idJson, false, "no host command \"" + command + "\"");
}

}  // namespace vr
