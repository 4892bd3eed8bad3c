// TViewerHostWindow: the main window of vessa-viewer. It holds one viewer
// control of libVessaReportViewer.so (through its C interface) above a
// status bar, and is the page the control sits on: the page's status text
// goes to the status bar, its title to the window title, opening an
// address runs the desktop's opener, closing closes the window and ends the
// program.
//
// It loads a server page (the control's object tag, its parameters and the
// page's calls on it) or a package file, puts every road of the page beyond
// the control's window through one check (TPageRoads: the files it writes,
// its prints, the files and addresses handed to the desktop, every server
// request, kept to the page's own origin), and answers the JSON command
// lines of standard input (the control's channel and the host's own
// commands, see vessa-viewer --help).
#pragma once

#include <cstdint>
#include <QtCore/QStringList>
#include <QtCore/QJsonValue>
#include <QtWidgets/QMainWindow>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/QtForward.h"
#include "viewer/control/abi/VessaReportViewer.h"
#include "viewer/host/TPageCall.h"
#include "viewer/host/TPageRoads.h"
#include "viewer/host/TViewerHostSettings.h"

namespace vr {

class TViewerHostWindow : public QMainWindow {
 public:
  // forcedAnswer: 1 (--yes) or 0 (--no) answers every question of a page's
  // write; -1 asks. events: the control's events go to standard output.
  TViewerHostWindow(TViewerHostSettings settings, int forcedAnswer, bool events);
  ~TViewerHostWindow() override;

  // False with a message on standard error when the control could not be made.
  bool Ready() const { return control_ != 0; }

  // A package file (base64 text of the report package).
  bool LoadPackageFile(const std::string& path);

  // Reads JSON command lines from standard input from now on.
  void ListenToStandardInput();
  // Serves a browser extension from now on: messages framed by their length
  // on standard input and output (answers and the control's events), the
  // first of which opens the host for one page's origin.
  // testCommands: the host's own commands (screenshots, clicks, typing) are
  // open to the extension too, for a test that drives the page.
  void UseNativeMessaging(bool testCommands = false);

  // The page callbacks of the C interface.
  void PageStatusText(const char* text);
  void PageTitle(const char* text);
  void PageOpen(const char* url);
  void PageClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // One call of the page on the control; false when it failed or was refused.
  bool RunPageCall(const TPageCall& call, std::string* resultJson = nullptr);
  // The one gate of a page's roads: the rules' verdict on the step, the
  // user's answer when it is asked, and the refusal logged (`what` names
  // the step). True when it goes.
  bool Allow(const TPageReach& reach);
  bool AllowVerdict(const std::string& what, const TPageVerdict& verdict);
  // A "get" or "put" of a page names a property of the control (a method
  // is called through page-call, where what it reaches is judged).
  bool PageMayGetOrPut(const QJsonValue& member, std::string& reason) const;
  void InstallActionCheck();
  void ReadNativeMessages();
  bool CheckMessageOrigin(std::string& line, std::string& idJson, std::string& reason);
  void ReadStandardInput();
  void ScheduleLines();
  void RunPendingLine();
  void RunLine(const std::string& line, int token);
  // Writes a line's answer and lets the next line run.
  void EndLine(int token, const std::string& answer);
  void StartWait(const std::string& idJson, int token, int timeoutMs);
  // The host's own commands; the answer line.
  std::string RunHostCommand(const std::string& idJson, const std::string& command, const QJsonObject& args);
  std::string ControlCommand(const std::string& line);
  void InstallRequestCheck();
  void Deliver(std::function<void()> input);
  // The captions of the control's report tabs (and their bar).
  QStringList TabCaptions(QTabBar** bar = nullptr) const;

  TViewerHostSettings settings_;
  int forcedAnswer_ = -1;
  std::deque<bool> queuedAnswers_;  // answers a test queued for the next questions
  bool events_ = false;
  vrv_handle control_ = 0;
  QWidget* controlWidget_ = nullptr;  // owned by the control
  std::optional<TViewerOrigin> pageOrigin_;
  TPageRules rules_{settings_, pageOrigin_};
  int pageCalls_ = 0;  // page calls running (nested in modal windows' loops)
  std::string lastCallError_;  // why the last page call that failed failed
  std::string statusText_;
  QSocketNotifier* input_ = nullptr;
  std::string pending_;  // lines read from standard input and not yet run
  std::string frames_;   // native messages read and not yet whole
  bool testCommands_ = false;
  bool inputEnded_ = false;
  bool skippingLongLine_ = false;  // the rest of a line too long to take is dropped
  bool linesScheduled_ = false;
  // The lines running now, with the modal window that was open when each
  // started (nullptr for none).
  struct TRunningLine {
    int Token = 0;
    QWidget* Modal = nullptr;
  };
  std::vector<TRunningLine> runningLines_;
  int lineCounter_ = 0;
  bool closing_ = false;
};

}  // namespace vr
