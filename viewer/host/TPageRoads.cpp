// TPageRoads: the judge of a page's roads. See TPageRoads.h.
#include "viewer/host/TPageRoads.h"

#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "viewer/control/VessaReportViewerTypeLib.h"

namespace vr {

namespace {

TPageVerdict Inside(std::string target) {
  TPageVerdict v;
  v.Verdict = TExportVerdict::Inside;
  v.Target = std::move(target);
  return v;
}

TPageVerdict Asked(std::string target, std::string question) {
  TPageVerdict v;
  v.Verdict = TExportVerdict::Asked;
  v.Target = std::move(target);
  v.Question = std::move(question);
  return v;
}

TPageVerdict Refused(std::string target, std::string reason) {
  TPageVerdict v;
  v.Target = std::move(target);
  v.Reason = std::move(reason);
  return v;
}

// The text a page call's argument becomes for a text parameter of the
// control; false for an argument the control would not take as a text
// name (a number turns into digits on the way, which is no name a page
// gives).
bool TextArgument(const TPageCallArg& a, std::string& text) {
  switch (a.ArgKind) {
    case TPageCallArg::String: text = a.Text; return true;
    case TPageCallArg::Null: text.clear(); return true;
    default: return false;
  }
}

}  // namespace

const char* PageRoadName(TPageRoad road) {
  switch (road) {
    case TPageRoad::File: return "file";
    case TPageRoad::Printer: return "printer";
    case TPageRoad::Command: return "command";
    case TPageRoad::Network: return "network";
  }
  return "?";
}

TPageVerdict TPageRules::Judge(const TPageReach& reach) const {
  const bool page = reach.ByPage && pageOrigin_.has_value();
  switch (reach.Road) {
    case TPageRoad::File: {
      const TExportCheck check = CheckPageExport(reach.Target, settings_.ExportFolder());
      // A name that is no path is not repeated (it may hold a NUL).
      if (check.Verdict == TExportVerdict::Refused) return Refused({}, check.Reason);
      if (!reach.ByPage) return Inside(check.Path);
      if (check.Verdict == TExportVerdict::Asked)
        return Asked(check.Path, "The page asks to write the file\n" + check.Path + "\noutside your export folder " +
                                     settings_.ExportFolder() + ". Allow it?");
      if (check.Exists)
        return Asked(check.Path, "The page asks to replace the file\n" + check.Path +
                                     "\nwhich is in your export folder already. Allow it?");
      return Inside(check.Path);
    }
    case TPageRoad::Printer:
      if (!page) return Inside(reach.Target);
      return Asked(reach.Target, "The page asks to print the report\n" + reach.Target + "\nAllow it?");
    case TPageRoad::Command: {
      TViewerOrigin origin;
      std::string why;
      if (LooksLikeAddress(reach.Target)) {
        if (!ParseOrigin(reach.Target, origin, why)) return Refused(reach.Target, why);
        return Inside(reach.Target);
      }
      if (!page) return Inside(reach.Target);
      return Asked(reach.Target, "The page asks to open the file\n" + reach.Target +
                                     "\nwith the desktop's program for it. Allow it?");
    }
    case TPageRoad::Network: {
      TViewerOrigin origin;
      std::string why;
      if (!ParseOrigin(reach.Target, origin, why)) return Refused(reach.Target, why);
      // A page's control talks to the page's own server; a package file's
      // control to the servers the settings allow.
      if (pageOrigin_) {
        if (origin == *pageOrigin_) return Inside(reach.Target);
        return Refused(reach.Target, origin.Text() + " is not the server of the page (" + pageOrigin_->Text() + ")");
      }
      if (settings_.OriginAllowed(origin)) return Inside(reach.Target);
      return Refused(reach.Target, origin.Text() + " is not a server the settings allow");
    }
  }
  return Refused(reach.Target, "no such road");
}

TPageVerdict TPageRules::JudgePageCall(int32_t dispid, const std::vector<TPageCallArg>& args) const {
  if (dispid == formx::kDispExportToFile) {
    // ExportToFile(ReportName, FileName, ShowDialog, Option): the file.
    std::string name;
    if (args.size() < 2) return Inside({});  // the control refuses the count
    if (!TextArgument(args[1], name)) return Refused({}, "the file name is no text");
    TPageReach reach;
    reach.Road = TPageRoad::File;
    reach.Target = name;
    return Judge(reach);
  }
  if (dispid == formx::kDispVessaReportViewerType && !args.empty()) {
    const TPageCallArg& a = args[0];
    if ((a.ArgKind == TPageCallArg::Number || a.ArgKind == TPageCallArg::Boolean) && a.Value != 0)
      return Refused({}, "the local project mode reads report projects from this computer's disk at names the "
                         "page gives; a page shows its own server's reports only");
  }
  return Inside({});
}

bool AskPage(const std::string& question, int forced) {
  if (forced == 1) return true;
  if (forced == 0) return false;
  return UiService().MessageBox(Utf8ToCp936Lossy(question), "vessa-viewer", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
         IDYES;
}

}  // namespace vr
