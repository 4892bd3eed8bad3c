// TPageRoads: the one check in front of every road from a page (or from a
// package a page loaded) to something beyond the control's window. A page
// reaches four kinds of things through the control:
//
//   File     a file it names: ExportToFile's FileName
//   Printer  a printer: PrintOstraReport, a package that prints itself as
//            it loads (Report_Control_NowPrint)
//   Command  a program: a file handed to the desktop's opener (an export's
//            "open after export" option), an address a report link opens
//   Network  a server: every request the control makes (report links,
//            URL-mode loading, submissions, snapshots)
//
// Each step of the control that takes one of these roads is judged here,
// whichever message asked for it, and gets one of three verdicts: Inside
// (it goes), Asked (it goes when the user says yes to the question) or
// Refused (it does not go; the reason is logged and answered). The rules:
//
//   File     a name inside the export folder is Inside unless it names a
//            file that is there already (Asked: replace it?); a name
//            outside the folder is Asked; a name that is no path (NUL, no
//            UTF-8, no system text) is Refused.
//   Printer  Asked when a page asked for it; Inside for the user's own
//            click and a package file the user opened.
//   Command  an http or https address is Inside (the desktop's browser
//            shows it; the address is the opener's one argument); any
//            other address is Refused; a file is Asked when a page asked
//            for it, Inside otherwise.
//   Network  the page's own server (the origin the host was opened for)
//            is Inside; without a page, the servers the settings allow;
//            every other address is Refused.
//
// A call of the control's methods is judged by what its member reaches
// (JudgePageCall); the control asks the host's check itself for the steps
// that happen inside a call (prints, opened files, requests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/host/TPageCall.h"
#include "viewer/host/TViewerHostSettings.h"

namespace vr {

enum class TPageRoad { File, Printer, Command, Network };

// "file", "printer", "command", "network": for messages.
const char* PageRoadName(TPageRoad road);

// One step of the control towards a road.
struct TPageReach {
  TPageRoad Road = TPageRoad::File;
  // File: the name as the page gave it (UTF-8); Printer: the report's name;
  // Command: the file or the address the opener gets; Network: the address.
  std::string Target;
  // The step comes from a page's call or a page's package, not from the
  // user's own click in the control's window.
  bool ByPage = true;
};

struct TPageVerdict {
  TExportVerdict Verdict = TExportVerdict::Refused;
  std::string Target;    // what goes on (a file's absolute path; else the target as given)
  std::string Reason;    // Refused: why
  std::string Question;  // Asked: what the user is asked (UTF-8)
};

// The rules over the host's settings and the origin of the page it shows
// (none for a package file the user opened), both the host's own and read
// as they are at each judgement.
class TPageRules {
 public:
  TPageRules(const TViewerHostSettings& settings, const std::optional<TViewerOrigin>& pageOrigin)
      : settings_(settings), pageOrigin_(pageOrigin) {}

  TPageVerdict Judge(const TPageReach& reach) const;

  // A page's call of the control's member `dispid` (the member the call's
  // name resolves to, so that no spelling of a name goes around a rule),
  // judged by what the member reaches before it runs: ExportToFile by its
  // file (the verdict's Target is then the file the control is given); the
  // local project mode (VessaReportViewerType other than 0), whose calls
  // read report projects from the user's disk at names the page gives, is
  // Refused; a call that reaches nothing itself is Inside with no Target.
  // (Prints, opened files and requests inside a call are judged when the
  // control takes them.)
  TPageVerdict JudgePageCall(int32_t dispid, const std::vector<TPageCallArg>& args) const;

 private:
  const TViewerHostSettings& settings_;
  const std::optional<TViewerOrigin>& pageOrigin_;
};

// Asks the user, through the UI service, the question of an Asked verdict;
// `forced` is the scripted answer (1 yes, 0 no, -1 ask). True for yes; the
// default button is No.
bool AskPage(const std::string& question, int forced);

}  // namespace vr
