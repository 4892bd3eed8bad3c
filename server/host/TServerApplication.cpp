// One web application of vessa-server: pages, report links, submissions and
// snapshots.
#include "server/host/TServerApplication.h"

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <random>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Credentials.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TEngine.h"
#include "server/TOstraReportEngine.h"
#include "server/TReportPackage.h"
#include "server/TScriptingContext.h"
#include "server/TVessaReportsGlobal.h"
#include "server/VessaReportsTypeLib.h"
#include "server/host/TCommandBody.h"
#include "server/host/TPluginRunner.h"

namespace vr {

namespace {

// The page engine's view of one request.
class THttpPageContext : public TScriptingContext {
 public:
  THttpPageContext(const TPageRequest& request, std::shared_ptr<TVessaReportsGlobal> holder, AnsiString folder,
                   const TServerApplication& application)
      : request_(request), holder_(std::move(holder)), folder_(std::move(folder)), application_(application) {}

  AnsiString ServerVariable(const AnsiString& name) override {
    if (name == kServerNameVariable) return request_.HostName;
    if (name == kServerPortVariable) return IntToStr(request_.Port);
    if (name == kHttpsVariable) return request_.Https ? "on" : "off";
    if (name == kPathPrefixVariable) return request_.Prefix;
    return AnsiString();
  }
  std::shared_ptr<TVessaReportsGlobal> StaticObject(const AnsiString& name) override {
    return name == kHolderStaticObjectName ? holder_ : nullptr;
  }
  // The application's one folder is its project's.
  AnsiString MapPath(const AnsiString&) override { return folder_; }
  void Write(std::string_view bytes) override { out_.append(bytes); }
  AnsiString ClientError(const AnsiString& detail) override {
    return application_.ClientError("The report could not be built", detail);
  }

  const AnsiString& Output() const { return out_; }

 private:
  const TPageRequest& request_;
  std::shared_ptr<TVessaReportsGlobal> holder_;
  AnsiString folder_;
  const TServerApplication& application_;
  AnsiString out_;
};

// HTML text of the system's text: the fragment's own escaping, then UTF-8.
std::string HtmlText(std::string_view systemText) { return Cp936ToUtf8Lossy(EscapeCommandValue(systemText)); }

// The longest name of a file or folder the server stores, in the bytes of
// the disk's names (a file system's limit).
constexpr size_t kMaxStoredNameBytes = 255;
// The extensions of a stored snapshot and a stored submission.
constexpr const char* kSnapshotExtension = ".zip";
constexpr const char* kSubmissionExtension = ".xml";

// A name from a request that becomes one file name, with `rest` the other
// parts of that file's name (its extension, its stamp): refused when it
// could leave its folder, or when the whole name is longer than a folder
// takes, so that a check says no to what the upload would not store.
bool IsStorableName(std::string_view name, std::string_view rest = {}) {
  if (!IsPlainFileName(name) || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c < 0x20) return false;
  return Cp936ToUtf8Lossy(name).size() + Cp936ToUtf8Lossy(rest).size() <= kMaxStoredNameBytes;
}

// "20261215-190512" in UTC: the start of a stored submission's name.
std::string StampNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A part of a stored name no other process of this or another host picks.
std::string UniquePart() {
  static std::atomic<unsigned> sequence{0};
  static const unsigned salt = std::random_device{}();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%u-%08x", static_cast<int>(::getpid()), sequence++, salt);
  return buf;
}

AnsiString TextParam(const TVessaPluginCommand& c, std::string_view name) {
  const TOstraXMLNode2* p = c.FindParam(name);
  return p ? p->Text : AnsiString();
}

void SetMessage(TVessaPluginCommand& reply, const AnsiString& message) {
  if (TOstraXMLNode2* m = reply.CommandMessage()) {
    m->SetAttribute("NeedShow", kXMLTrue);
    m->SetText(EncodeBase64(message, 0));
  }
}

void SetResult(TVessaPluginCommand& reply, bool ok) {
  if (TOstraXMLParser2* d = reply.Document()) d->SetAttribute("CommandResult", XMLBoolText(ok));
}

// The project name as the snapshot check sends it: without folder or
// extension (the upload sends it as the viewer holds it).
AnsiString BareName(const AnsiString& name) {
  return ChangeFileExt(ExtractFileName(NormalizeSlashes(name)), "");
}

}  // namespace

TServerApplication::TServerApplication(TServerApplicationConfig config)
    : config_(std::move(config)), holder_(std::make_shared<TVessaReportsGlobal>()) {
  holder_->setReportProject(config_.ProjectFolder, config_.ProjectName);
  holder_->setDataBasePath(config_.ConnectionFolder);
  holder_->setIISName(config_.Context);
  holder_->setViewerVer(config_.ViewerVersion);
  if (!config_.PageType.empty()) holder_->setPageType(config_.PageType);
}

TServerApplication::~TServerApplication() = default;

void TServerApplication::CheckProject() const {
  const AnsiString file = holder_->ProjectFileName();
  const AnsiString where = "the application \"" + config_.Name + "\": ";
  if (!FileExists(file)) throw EServerConfigError(where + "the project file " + file + " does not exist");
  try {
    TOstraReportEngine project;
    project.CurrProjectName = file;
    project.OpenProject();
    if (!project.XmlReportsRoot) throw Exception("it holds no list of reports");
  } catch (const std::exception& e) {
    throw EServerConfigError(where + "the project file " + file + " cannot be loaded: " + MaskCredentials(e.what()));
  }
}

AnsiString TServerApplication::ClientError(const AnsiString& reason, const AnsiString& detail) const {
  if (reporter_) return reporter_(reason, detail);
  return MaskCredentials(detail);
}

AnsiString TServerApplication::BuildPage(const std::vector<AnsiString>& reports,
                                         const std::vector<std::pair<AnsiString, AnsiString>>& params,
                                         const AnsiString& view, bool package, const TPageRequest& request) const {
  THttpPageContext context(request, holder_, config_.ProjectFolder, *this);
  TEngine engine;
  engine.OnStartPage(context);
  for (const auto& [name, value] : params) engine.SetReportParam(name, value);
  for (const auto& r : reports) engine.InsertReport(r);
  if (package) {
    AnsiString unused;
    engine.toStringBuffer(unused);
  } else {
    engine.CreateReportViewer(view);
  }
  engine.OnEndPage();
  return context.Output();
}

namespace {

// The viewer fragment's script alerts, and then closes the window, when the
// control is missing (a browser without the extension). A browser's alert
// box holds the page unfinished while it is up: the page under it is not
// shown, its load never ends until someone answers (a headless browser
// waits for ever), and closing the window follows at once. So, around the
// fragment alone, its alert is this page's own modal dialog with the same
// text and an OK button, and the window is closed once it is answered; the
// browser's own alert and close are back right after the fragment.
constexpr const char* kFragmentAlertStart =
    "<dialog id=\"vessa-viewer-alert\"><p></p><form method=\"dialog\"><button>OK</button></form></dialog>\r\n"
    "<script>\r\n"
    "window.vessaViewerOwnDialogs = (function () {\r\n"
    "  var box = document.getElementById(\"vessa-viewer-alert\");\r\n"
    "  var own = { alert: window.alert, close: window.close }, closeAsked = false;\r\n"
    "  window.alert = function (message) {\r\n"
    "    box.querySelector(\"p\").textContent = String(message);\r\n"
    "    if (!box.open) box.showModal();\r\n"
    "  };\r\n"
    "  window.close = function () {\r\n"
    "    if (box.open) closeAsked = true;\r\n"
    "    else own.close.call(window);\r\n"
    "  };\r\n"
    "  box.addEventListener(\"close\", function () { if (closeAsked) own.close.call(window); });\r\n"
    "  return own;\r\n"
    "})();\r\n"
    "</script>\r\n";
constexpr const char* kFragmentAlertEnd =
    "<script>\r\n"
    "window.alert = window.vessaViewerOwnDialogs.alert;\r\n"
    "window.close = window.vessaViewerOwnDialogs.close;\r\n"
    "delete window.vessaViewerOwnDialogs;\r\n"
    "</script>\r\n";

}  // namespace

TServerAnswer TServerApplication::RunPage(const TServerPageConfig& page, const TPageRequest& request) const {
  std::vector<AnsiString> reports = page.Reports;
  std::vector<std::pair<AnsiString, AnsiString>> params = page.Params;
  // The query's values come after the page's own, so they win.
  for (const auto& [name, value] : request.Query) {
    if (SameText(name, "ReportName"))
      reports.push_back(value);
    else
      params.emplace_back(name, value);
  }
  TServerAnswer answer;
  const AnsiString text = BuildPage(reports, params, page.View, page.AnswerPackage, request);
  if (page.AnswerPackage) {
    answer.Body = text;  // base64: the same bytes in every character set
    return answer;
  }
  answer.ContentType = "text/html; charset=utf-8";
  answer.Body = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + HtmlText(page.Title) +
                "</title>\r\n</head>\r\n<body>\r\n<h1>" + HtmlText(page.Title) + "</h1>\r\n" +
                // The browser extension hides this when it stands in for the control.
                "<p id=\"" + kExtensionNoticeId +
                "\">The report viewer needs its browser extension and the vessa-viewer program: <a href=\"" +
                HtmlText(request.Prefix + config_.Context + kViewerDownloadPath) +
                "\">download the extension</a>, unpack it and load the folder in Chromium (chrome://extensions, "
                "Developer mode, Load unpacked), then run " + HtmlText(NativeHostInstallCommand()) + " once.</p>\r\n" +
                kFragmentAlertStart + Cp936ToUtf8Lossy(text) + kFragmentAlertEnd + "</body>\r\n</html>\r\n";
  return answer;
}

TServerAnswer TServerApplication::RunReportLink(const TPageRequest& request) const {
  std::vector<AnsiString> reports;
  std::vector<std::pair<AnsiString, AnsiString>> params;
  for (const auto& [name, value] : request.Query) {
    if (SameText(name, "ReportName"))
      reports.push_back(value);
    else if (!SameText(name, "ProjectName"))  // the application already names the project
      params.emplace_back(name, value);
  }
  TServerAnswer answer;
  answer.Body = BuildPage(reports, params, AnsiString(), true, request);
  return answer;
}

// ---- commands ----

TServerAnswer TServerApplication::RunCommand(const std::string& page, std::string_view body) const {
  const TCommandBody request = TCommandBody::Split(body);
  TVessaPluginCommand command;
  const bool read = command.LoadFromText(request.CommandText, false);
  const AnsiString name = read && command.Document() ? command.Document()->GetAttribute("Command") : AnsiString();
  TVessaPluginCommand reply;
  reply.NewCommand();
  // The document keeps attribute values as they were written: the name is
  // read as XML and written again through the one escaper.
  reply.Document()->SetAttribute("Command", EscapeCommandValue(DecodeXMLEntities(name)));
  std::string ownAnswer;
  try {
    if (!read) {
      SetMessage(reply, "The request holds no command document");
    } else if (page == kSubmitDataPage && name == kSubmitDataCommand) {
      SubmitData(command, request, reply, ownAnswer);
    } else if (page != kSubmitDataPage && name == kCheckSnapshotCommand) {
      CheckSnapshot(command, reply, ownAnswer);
    } else if (page != kSubmitDataPage && name == kSaveSnapshotCommand) {
      SaveSnapshot(command, request, reply, ownAnswer);
    } else {
      SetMessage(reply, "The command \"" + name + "\" is not answered here");
    }
  } catch (const std::exception& e) {
    SetResult(reply, false);
    SetMessage(reply, ClientError("The request could not be carried out", e.what()));
  }
  TServerAnswer answer;
  if (!ownAnswer.empty()) {
    // The plug-in answered in the viewer's own form: passed on as it is.
    answer.Body = std::move(ownAnswer);
    return answer;
  }
  TCommandBody out;
  out.CommandText = reply.SaveToText(false);
  answer.Body = out.Join();
  return answer;
}

void TServerApplication::SubmitData(const TVessaPluginCommand& request, const TCommandBody& body,
                                    TVessaPluginCommand& reply, std::string& own) const {
  const AnsiString report = TextParam(request, "ReportName");
  const std::string stamp = StampNow() + "-" + UniquePart() + "-";
  if (!IsStorableName(report, stamp + kSubmissionExtension)) {
    SetMessage(reply, "The report name \"" + report + "\" cannot name a stored submission");
    return;
  }
  if (!body.Find("SubmitData")) {
    SetMessage(reply, "The submission holds no SubmitData block");
    return;
  }
  const AnsiString folder = IncludeTrailingPathDelimiter(config_.DataFolder) + kSubmissionsFolder;
  if (!ForceDirectories(folder)) throw EInOutError("Cannot create the folder " + folder);
  const AnsiString file = folder + "/" + stamp + report + kSubmissionExtension;
  const std::string data = body.Data("SubmitData");
  SaveFileAtomically(file, [&](TStream& s) { s.WriteBytes(data); });
  if (RunPlugin(kSubmitDataCommand, request, file, reply, own)) return;
  SetResult(reply, true);
  reply.SetParam("Report_Control_RefshReport", false);
}

void TServerApplication::CheckSnapshot(const TVessaPluginCommand& request, TVessaPluginCommand& reply,
                                       std::string& own) const {
  const AnsiString project = BareName(TextParam(request, "ProjectName"));
  const AnsiString report = TextParam(request, "ReportName");
  if (!IsStorableName(project) || !IsStorableName(report, kSnapshotExtension)) {
    SetMessage(reply, "The snapshot \"" + project + "/" + report + "\" cannot be stored under that name");
    return;
  }
  const AnsiString file = IncludeTrailingPathDelimiter(config_.DataFolder) + kSnapshotsFolder + "/" + project + "/" +
                          report + kSnapshotExtension;
  if (FileExists(file)) {
    // The viewer then asks whether to replace it or to pick another name.
    reply.SetParam("Because", int32_t(1));
    return;
  }
  if (RunPlugin(kCheckSnapshotCommand, request, AnsiString(), reply, own)) return;
  SetResult(reply, true);
}

void TServerApplication::SaveSnapshot(const TVessaPluginCommand& request, const TCommandBody& body,
                                      TVessaPluginCommand& reply, std::string& own) const {
  const AnsiString project = BareName(TextParam(request, "ProjectName"));
  const AnsiString report = TextParam(request, "ReportName");
  if (!IsStorableName(project) || !IsStorableName(report, kSnapshotExtension)) {
    SetMessage(reply, "The snapshot \"" + project + "/" + report + "\" cannot be stored under that name");
    return;
  }
  if (!body.Find("ExportData")) {
    SetMessage(reply, "The snapshot holds no ExportData block");
    return;
  }
  const AnsiString folder = IncludeTrailingPathDelimiter(config_.DataFolder) + kSnapshotsFolder + "/" + project;
  if (!ForceDirectories(folder)) throw EInOutError("Cannot create the folder " + folder);
  const AnsiString file = folder + "/" + report + kSnapshotExtension;
  const std::string data = body.Data("ExportData");
  // A whole file or none: a second process replacing the same snapshot
  // never leaves a mixture.
  SaveFileAtomically(file, [&](TStream& s) { s.WriteBytes(data); });
  if (RunPlugin(kSaveSnapshotCommand, request, file, reply, own)) return;
  SetResult(reply, true);
}

bool TServerApplication::RunPlugin(const AnsiString& command, const TVessaPluginCommand& request,
                                   const AnsiString& dataFile, TVessaPluginCommand& reply,
                                   std::string& ownAnswer) const {
  if (config_.PluginArgv.empty()) return false;
  std::vector<std::string> argv = config_.PluginArgv;
  argv.push_back(command);
  argv.push_back(dataFile.empty() ? std::string() : DiskPathForCreate(dataFile));
  std::vector<std::pair<std::string, std::string>> env = {
      {"VESSA_APPLICATION", Cp936ToUtf8Lossy(config_.Name)},
      {"VESSA_COMMAND", Cp936ToUtf8Lossy(command)},
  };
  for (const char* p : {"ReportName", "ProjectName", "UserName", "SessionID"}) {
    std::string key = "VESSA_";
    for (const char* c = p; *c; ++c) {
      if (c != p && *c >= 'A' && *c <= 'Z' && !(c[-1] >= 'A' && c[-1] <= 'Z')) key += '_';
      key += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
    }
    env.emplace_back(key, Cp936ToUtf8Lossy(TextParam(request, p)));
  }
  const TPluginResult result = RunPluginCommand(argv, env, config_.PluginTimeout);
  if (!result.Succeeded()) {
    SetResult(reply, false);
    // The client hears what happened, not where the plug-in lives.
    AnsiString what = "it could not be started";
    if (result.TimedOut)
      what = "it did not finish within " + IntToStr(config_.PluginTimeout) + " s";
    else if (result.ExitStatus > 0)
      what = "it ended with status " + IntToStr(result.ExitStatus);
    else if (result.Started)
      what = "it was ended by a signal";
    SetMessage(reply, ClientError("The server's plug-in did not accept the request: " + what,
                                  Utf8ToCp936Lossy(result.Error)));
    return true;
  }
  if (!result.Output.empty()) ownAnswer = result.Output;
  SetResult(reply, true);
  return true;
}

}  // namespace vr
