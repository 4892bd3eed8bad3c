// vessa-viewer: hosts the report viewer control for a server page or a
// package file, as a browser hosts it for a page. See Usage below and
// TViewerHostWindow.h.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtWidgets/QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/QtDisplay.h"
#include "platform/ui/TQtUiService.h"
#include "viewer/host/TViewerAddressOpener.h"
#include "viewer/host/TViewerHostSettings.h"
#include "viewer/host/TViewerHostWindow.h"

namespace {

// Goes to standard output with status 0 for --help, and to standard error with status 2 for an
// unknown option.
void Usage(FILE* to) {
  // The text is itself the format string and has no arguments, so a percent sign added to it must
  // be doubled. It also serves as the description of the command lines, so a change to a command
  // or an option belongs here too.
  std::fprintf(to,
               "usage: vessa-viewer [--yes|--no] [--events] [--json] [URL|PACKAGE-FILE]\n"
               "       vessa-viewer --native-host   (started by the browser extension)\n"
               "       vessa-viewer --help\n"
               "  URL: a server page holding the viewer control (http://, https:// or\n"
               "    vessa-viewer://HOST:PORT/PATH?QUERY, which is the http address) opens in the desktop's\n"
               "    browser (xdg-open), which runs the page's scripts; the viewer's browser extension\n"
               "    (viewer/extension) stands in for the control there and starts this program as its\n"
               "    native host.\n"
               "  PACKAGE-FILE: a report package (base64 text, as vessa-run --package writes it), or\n"
               "    its file:// address.\n"
               "  Only pages of the servers the settings allow are opened or hosted (default: loopback,\n"
               "    127.0.0.1, ::1 and localhost, any port), and the control's requests go to the\n"
               "    page's own server. What a page asks beyond the control's window is asked about:\n"
               "    an ExportToFile outside the export folder or onto a file that is there, a print,\n"
               "    a file an export hands to the desktop's opener; the local project mode is refused.\n"
               "    Settings: $XDG_CONFIG_HOME/VessaReports/vessa-viewer.ini\n"
               "      [Origins] Allow=HOST[:PORT], ...    [Export] Folder=PATH (default ~/Downloads)\n"
               "  --yes, --no: answer every such question without asking (scripted runs).\n"
               "  --events: the control's events as JSON lines on standard output.\n"
               "  --native-host: serve the browser extension (viewer/extension): the same commands and\n"
               "    answers, each a message of a 32-bit length and its JSON on standard input and output,\n"
               "    events on. The first, {\"host\":\"open\",\"origin\":O,\"page\":URL}, opens the host for\n"
               "    that page of a server the settings allow; every later message must carry the same\n"
               "    \"origin\". Messages are read one at a time, none longer than 32 MB. A page sends\n"
               "    only \"get\" and \"put\" of the control's properties and {\"host\":\"page-call\",...}\n"
               "    for its methods; --test-commands opens the other host commands to it too (tests only).\n"
               "  --json (or --stdin): read JSON command lines on standard input even when it is a\n"
               "    terminal (otherwise they are read when it is a pipe or a file).\n"
               "Commands on standard input, one JSON object per line, one answer line each on\n"
               "standard output (messages go to standard error):\n"
               "  the control's:  {\"id\":1,\"method\":\"GetVessaVersion\",\"args\":[]}\n"
               "                  {\"id\":2,\"dispid\":236}  {\"id\":3,\"get\":\"Caption\"}\n"
               "                  {\"id\":4,\"put\":\"Caption\",\"value\":\"x\"}\n"
               "    answered {\"id\":1,\"hr\":0,\"result\":2191} or {\"id\":...,\"hr\":CODE,\"error\":\"...\"}\n"
               "  the host's, answered {\"id\":...,\"ok\":true[,\"result\":...]} or\n"
               "  {\"id\":...,\"ok\":false,\"error\":\"...\"}:\n"
               "    {\"host\":\"wait-idle\",\"timeout\":MS}     (or \"wait\") waits until the control is idle\n"
               "                                        (default 30000 ms; a dialog waiting for input is idle)\n"
               "    {\"host\":\"screenshot\",\"file\":\"F.png\"}  the window (or the open dialog) as a PNG;\n"
               "                                        result {\"width\":W,\"height\":H}; \"window\":\"main\"\n"
               "                                        takes the main window even when a dialog is open\n"
               "    {\"host\":\"tabs\"}                     result: the captions of the report tabs\n"
               "    {\"host\":\"select-tab\",\"index\":I}     clicks tab I (from 0); result: its caption\n"
               "    {\"host\":\"click\",\"x\":X,\"y\":Y}        a left click at a point of the control\n"
               "    {\"host\":\"click-text\",\"text\":\"T\"}    a left click on the button of the open dialog,\n"
               "                                        else the tab or button of the control, showing T,\n"
               "                                        else on the first text of the shown report's pages\n"
               "                                        that holds T (the preview turns to it); result\n"
               "                                        {\"widget\":\"button\"|\"tab\"|\"item\"|\"page\",...}\n"
               "                                        (an item of a list or table of the dialog too)\n"
               "    {\"host\":\"click-name\",\"name\":\"N\"}    a left click on the widget named N (the open\n"
               "                                        dialog's, else the control's: ToolButton12 saves)\n"
               "      click, click-text, click-name: \"double\":true for a double click\n"
               "    {\"host\":\"type\",\"text\":\"T\"}          T typed into the focused editor (\\n is Return)\n"
               "      Clicks and typing reach the widgets after their answer, in order (so that a click\n"
               "      that opens a dialog leaves the lines free to drive it); wait-idle shows their effect.\n"
               "    {\"host\":\"answer\",\"value\":\"yes|no\"}  the answer to the next question of a page's write\n"
               "    {\"host\":\"page-call\",\"method\":\"M\",\"args\":[...]}  a call made as the page makes it\n"
               "                                        (a page's ExportToFile is asked about)\n"
               "    {\"host\":\"state\"}                    result: title, status text, page origin,\n"
               "                                        export folder and the open dialog's title\n"
               "    {\"host\":\"quit\"}                     ends the program\n"
               "  Every command may carry an \"id\", which its answer repeats.\n"
               "Exit status: 0, or 1 when the page or package could not be loaded or there is no display,\n"
               "2 for wrong usage.\n");
}

// Hands a server's page to the desktop's browser; the exit status.
int OpenPageInBrowser(const std::string& address) {
  const std::string url = vr::PageAddressOf(address);
  vr::TViewerOrigin origin;
  std::string error;
  // The message names the address as the user typed it, not the converted one.
  if (!vr::ParseOrigin(url, origin, error)) {
    std::fprintf(stderr, "vessa-viewer: %s: %s\n", address.c_str(), error.c_str());
    return 1;
  }
  const vr::TViewerHostSettings settings = vr::TViewerHostSettings::Load();
  // Checked before anything is started, so a page of a server that is not allowed never reaches
  // the browser.
  if (!settings.OriginAllowed(origin)) {
    std::fprintf(stderr,
                 "vessa-viewer: the page %s is refused: its server %s is not one the settings allow (add it to "
                 "Allow in [Origins] of %s)\n",
                 url.c_str(), origin.Text().c_str(), vr::TViewerHostSettings::FileName().c_str());
    return 1;
  }
  pid_t pid = 0;
  // The opener runs as a process of its own; its pid is needed to wait for it and learn how it
  // ended.
  if (!vr::OpenAddress(url, &pid, error)) {
    std::fprintf(stderr, "vessa-viewer: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  // A signal can interrupt the wait before the opener has ended, so it is taken up again; `status`
  // means nothing until then.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An opener ended by a signal has no exit status and counts as failed, just like one that
  // returns a nonzero status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "vessa-viewer: the desktop's opener could not open %s\n", url.c_str());
    return 1;
  }
  // Sent to standard error like the program's other messages, as standard output is for answers
  // and events. Status 0 says that the opener did its work, not that the page has loaded.
  std::fprintf(stderr,
               "vessa-viewer: %s opens in the browser; its reports show through the viewer's browser extension "
               "(viewer/extension, with scripts/install-native-host)\n",
               url.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // -1 leaves each question to the user, 1 answers yes and 0 answers no. If both options are
  // given, the last one wins.
  int forced = -1;
  bool events = false, forceStdin = false, nativeHost = false, testCommands = false;
  std::string target;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Answered while the arguments are still being read, before Qt is started, so the help works
    // without a display.
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--yes") {
      forced = 1;
    } else if (a == "--no") {
      forced = 0;
    } else if (a == "--events") {
      events = true;
    } else if (a == "--stdin" || a == "--json") {
      forceStdin = true;
    } else if (a == "--native-host" || a.rfind("chrome-extension://", 0) == 0) {
      // A browser starts its extension's native host with the extension's
      // origin as the argument.
      nativeHost = true;
    } else if (a == "--test-commands") {
      // Has an effect only together with the native host, as it is handed to UseNativeMessaging
      // and nowhere else.
      testCommands = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      // Options are refused rather than ignored, so that a mistyped --no cannot leave a scripted
      // run waiting for an answer. A lone "-" is not an option and is taken as the target.
      std::fprintf(stderr, "vessa-viewer: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else if (target.empty()) {
      target = a;
    } else {
      std::fprintf(stderr, "vessa-viewer: one page or package at a time\n");
      return 2;
    }
  }
  // A reader that goes away must not end the program in the middle of a write.
  ::signal(SIGPIPE, SIG_IGN);
  target = vr::LocalPathOf(target);
  // A server's page is the browser's to show: its scripts run there, and
  // the viewer's browser extension stands in for the control (and starts
  // this program as its native host).
  if (!target.empty() && vr::LooksLikeAddress(target) && !nativeHost) return OpenPageInBrowser(target);
  // Declared before the window and therefore destroyed after it; Qt needs the application object
  // for as long as widgets exist. Without a display there is none, and the program ends with
  // status 1. Pages for the browser have left above and never need one.
  const std::unique_ptr<QApplication> app = vr::StartWindowProgram(argc, argv, "vessa-viewer", "; nothing is shown");
  if (!app) return 1;
  QApplication::setApplicationName("vessa-viewer");
  vr::InstallQtUiServiceWhenScreen();
  // The settings are read afresh here, and `forced` goes along unchanged with its three values.
  vr::TViewerHostWindow window(vr::TViewerHostSettings::Load(), forced, events);
  // A host that did not come up ends the program before an empty window is shown.
  if (!window.Ready()) return 1;
  window.show();
  // A package that cannot be loaded ends the program with status 1 before the event loop starts,
  // so a script learns of it from the exit status and need not send a command.
  if (!target.empty() && !window.LoadPackageFile(target)) return 1;
  if (nativeHost) {
    if (!target.empty()) {
      std::fprintf(stderr, "vessa-viewer: the native host opens no page of its own\n");
      return 2;
    }
    // Standard input has one reader at most: either the browser's length-prefixed messages or JSON
    // lines. This is why --json changes nothing for a native host.
    window.UseNativeMessaging(testCommands);
  } else if (forceStdin || !::isatty(STDIN_FILENO)) {
    window.ListenToStandardInput();
  }
  // Runs until the application quits, and the value it quits with becomes the exit status.
  return app->exec();
}
