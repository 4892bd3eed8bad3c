// TvrReportBuild: the report-level build. It saves the template, builds its
// report pages in one pass or two (the first only counts the pages, so that
// the final pass knows the total), repeats the pages once per record of the
// report's own data set for a multiple report, continues a page on the one
// before it when it asks to, and reloads the template afterwards on every
// path, so a build never leaves the template changed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/TvrPageBuilder.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "platform/rtl/ModalResult.h"

namespace vr {

class TvrReport;
class TvrDataset;
class TStream;
class TvrPage;

// One showing of a dialog page's window.
struct TvrDialogRun {
  int ModalResult = mrNone;
  // Set by the window while it is shown: closes it with a modal result
  // (scripts assign MODALRESULT).
  std::function<void(int modalResult)> Close;
};

// Shows a dialog page's window modally and answers its modal result; a
// program with a screen installs it. Empty: no window is ever shown.
using TvrDialogWindowHook = std::function<int(TvrPage& page, TvrDialogRun& run)>;
TvrDialogWindowHook& DialogWindowHook();

// A report page as the build sees it.
struct TvrBuildPage {
  TvrPageLayout Layout;
  // Without a template page in the layout; else the page's own Visible,
  // which its script (or an earlier page's) may change during the build.
  bool Visible = true;
  bool PrintToPrevPage = false;
  // The report the page belongs to when it is not the built one (the
  // reports of a composite report); its names answer the page's texts.
  TvrReport* Owner = nullptr;
  // The first page of a composite's next report: it continues the last
  // prepared page only on the same paper size and orientation.
  bool StartsReport = false;
  // A dialog page: shown before the report pages are built. Its script
  // runs once, then its window is shown when it has controls, is visible
  // and the script left the modal result open; without a screen its
  // controls keep their stored values. A modal result of 2 cancels the
  // build.
  bool Dialog = false;
};

class TvrReportBuild {
 public:
  TvrReportBuild(TvrReport& report, TvrEMFPages& pages) : Report(report), PreparedPages(pages) {}

  TvrReport& Report;
  TvrEMFPages& PreparedPages;
  // The report's pages (called after the template was saved).
  std::function<std::vector<TvrBuildPage>()> Pages;
  // The template's saved copy: taken before the build, put back after it.
  std::function<void(TStream&)> SaveTemplate;
  std::function<void(TStream&)> LoadTemplate;
  std::function<TvrDataset*(const AnsiString& name, std::unique_ptr<TvrDataset>& owned)> FindDataSet;

  bool DoublePass = false;
  bool Multiple = false;           // the pages repeat once per record of Dataset
  TvrDataset* Dataset = nullptr;   // the report's own data set
  // A composite report: the pages belong to its reports (each repeats its
  // pages per record of its data set when it is a multiple report), and
  // Multiple repeats all of them once per record of the composite's Dataset.
  bool Composite = false;
  bool PrintIfEmpty = true;
  std::function<void(int n)> OnProgress;
  // Without OnProgress, a build with ShowProgress runs inside the progress
  // window (whose cancel stops it); Title follows the window's caption.
  bool ShowProgress = false;
  AnsiString Title;
  std::function<void()> OnBeginDoc, OnEndDoc;
  std::function<void(int pageNo)> OnBeginPage, OnEndPage;
  // The build error hook: caption, message, report name, level.
  std::function<void(const AnsiString&, const AnsiString&, const AnsiString&, int)> ErrorHook;

  // Builds the report; false when nothing usable was built (a calculation
  // or load error, or a cancelled build). The pages are cleared then.
  bool Prepare();
  int TotalPages() const { return state_.TotalPages; }
  bool DialogCancelled = false;  // a dialog page was closed with cancel

 private:
  void BuildPass(std::vector<std::unique_ptr<TvrPageBuilder>>& builders, bool firstOfTwo);
  void RunPasses(std::vector<std::unique_ptr<TvrPageBuilder>>& builders, bool& ok);
  void Progress(int n);
  bool ShowDialogPages(std::vector<TvrBuildPage>& pages);
  // Builds one report page when it is (or its script makes it) visible;
  // false when it was not built.
  bool BuildOnePage(TvrPageBuilder& builder, const TvrBuildPage& page);
  // The page after page i continues on the last prepared page.
  bool ContinuesOnPage(size_t i) const;
  TvrProgressForm* window_ = nullptr;
  bool finalOfTwo_ = false;
  TvrBuildState state_;
  std::vector<TvrBuildPage> pages_;
};

// The report pages of a report as the build sees them.
std::vector<TvrBuildPage> ReportPages(TvrReport& report);
// The saved copy of a report's template for a build: its template stream,
// then the visibility of its pages, which page scripts may change while the
// report builds; and putting it back.
void SaveBuildCopy(TvrReport& report, TStream& s);
void LoadBuildCopy(TvrReport& report, TStream& s);
// Gives the build the report's document and page events and its progress
// settings.
void TakeReportEvents(TvrReportBuild& build, const TvrReport& report);

// Builds a report from its template pages into `pages`: the template is
// saved and reloaded through its own stream; the report's data set and
// type, PrintIfEmpty, the two-pass setting, its events and drill-down
// states take part. False as Prepare says. The reload makes the template's
// pages and objects anew: pointers to them taken before the build do not
// outlive it (look the objects up again, by name).
bool PrepareReport(TvrReport& report, TvrEMFPages& pages);
// The same after a drill-down click: the drill-down states are kept.
bool RebuildReport(TvrReport& report, TvrEMFPages& pages);

}  // namespace vr
