// Shared steps of the report-building tests: the engine as a build needs it,
// template pages laid out band by band, and the objects of prepared pages as
// they are printed.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"

namespace vr {
class TvrExportFilter;
}  // namespace vr

namespace vr::testing {

// Makes the engine globals' parser and interpreter those of the current
// engine state, as a build evaluates through them.
inline void UseGlobalServices() {
  Engine().GlobalParser = EngineGlobals().GlobalParser;
  Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
}

// Starts the engine with the shared parser and interpreter current, and
// the engine's own printer, whatever another test left installed: pages
// take their paper from it.
inline void StartBuildEngine() {
  InitEnginePrinter(nullptr);
  StartEngine();
  UseGlobalServices();
}

// Starts the build engine for a page build of one report: the report is the
// current and the master one, printing, evaluating through the global
// parser.
inline void StartPageBuild(TvrReport& report) {
  StartBuildEngine();
  Engine().CurReport = &report;
  Engine().MasterReport = &report;
  Engine().DocMode = dmPrinting;
  report.BindGlobalParser();
}

// A page of the report's own with a title band ("Title", across 600 pixels
// at 20) and in it one text ("Out"): where a test reads values printed.
inline void AddTitleText(TvrReport& report, const AnsiString& text) {
  TvrPage& page = report.Pages.Add();
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 600, 20);
  band->Name = "Title";
  page.AddObject(std::move(band));
  auto memo = std::make_unique<TvrMemoView>();
  memo->SetBounds(0, 20, 600, 18);
  memo->Name = "Out";
  memo->Memo.Add(text);
  page.AddObject(std::move(memo));
}

// A band added to a template page as the designer adds one (it keeps the
// band's own flags), over `bounds`, named and fed from `source` (a data
// band's data set; empty for none).
inline TvrBandView* TemplateBand(TvrPage& page, int type, const TRect& bounds, const AnsiString& name,
                                 const AnsiString& source = "") {
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(type);
  band->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  if (!source.empty()) band->FormatText = source;
  band->Name = name;
  return page.AddObject(std::move(band));
}

// A text object over `bounds` added to a template page, holding one line.
inline TvrMemoView* TemplateText(TvrPage& page, const TRect& bounds, const AnsiString& line, const AnsiString& name) {
  auto memo = std::make_unique<TvrMemoView>();
  memo->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  memo->Memo.Add(line);
  memo->Name = name;
  return page.AddObject(std::move(memo));
}

// A band object as the build reads one from a template: the band type (bt*)
// in its frame-type word, the data source or group condition in FormatText
// and the band flags (bf*) in its flags. Unless `name` is given it is named
// after its `place` among its page's objects ("Band3").
std::unique_ptr<TvrBandView> NewBand(int type, const TRect& bounds, const AnsiString& source, uint16_t flags,
                                     const AnsiString& name, int place);

// A band added to a report's own template page across 600 pixels from `top`.
TvrBandView* Band(TvrPage& page, int type, int top, int height, const AnsiString& source = "", uint16_t flags = 0,
                  const AnsiString& name = "");

// The template pages of a build test, laid out object by object: the
// objects are owned here and each page's list holds them in the order they
// were added. A test fixture (or the build benchmark) derives from it,
// starts its pages with NewPage and adds to the last one. Pages are kept in
// deques, so a layout that points at a page's list stays valid as pages are
// added.
class TTemplatePages {
 public:
  void NewPage();
  // Empties every page; the pages themselves stay.
  void ClearPages();
  // Adds an object to the last page.
  TvrView* Add(std::unique_ptr<TvrView> v);
  // A band (see NewBand) added to the last page across its 700 pixels.
  TvrView* Band(int type, int top, int height, const AnsiString& source = "", uint16_t flags = 0,
                const AnsiString& name = "");
  // The layout of a page as the tests print it: the bands' 700 pixels wide,
  // `height` tall, all of it printable.
  TvrPageLayout Layout(size_t page, int height = 1000);
  // Every page, laid out so, for a report build.
  std::vector<TvrBuildPage> BuildPages(int height = 1000);

  std::deque<TReportObjectList> lists;                     // per page, in the order added
  std::deque<std::vector<std::unique_ptr<TvrView>>> owned;  // per page, the same objects
};

// A printed text without the line breaks that end it.
inline AnsiString PrintedText(const TvrView& v) {
  AnsiString t = v.Memo.Text();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Rebuilds every prepared page from its stream and hands each object to
// visit(page index, object).
template <class Visit>
void VisitPrintedObjects(TvrEMFPages& pages, Visit visit) {
  for (int p = 0; p < pages.Count(); ++p) {
    pages.Pages(p).Page.reset();
    pages.BuildPage(p);
    for (auto& v : pages.Pages(p).Page->Objects) visit(p, *v);
  }
}

// Exports the prepared pages through `filter` (its dialog off) into a file
// of a fresh temporary folder, removed afterwards; answers whether the
// export succeeded.
bool ExportToScratchFile(TvrReport& report, TvrEMFPages& pages, TvrExportFilter& filter);

// A user data set of `owner` named "Rows" that gives `count` records, the
// data of a build test's master band.
inline TvrUserDataset* CountedRows(TComponent* owner, int count) {
  auto* rows = new TvrUserDataset(owner);  // owned by `owner`
  rows->SetName("Rows");
  rows->RangeEnd = reCount;
  rows->RangeEndCount = count;
  return rows;
}

// A report title band on a new page of the report, with one text object per
// expression, one under the other (named Band1, Memo1, Memo2 ...).
inline void TitleTemplate(TvrReport& report, std::initializer_list<const char*> texts) {
  TvrPage& page = report.Pages.Add();
  auto band = std::make_unique<TvrBandView>();
  band->SetBandType(btReportTitle);
  band->SetBounds(0, 20, 700, 30 * static_cast<int>(texts.size()));
  band->Name = "Band1";
  page.AddObject(std::move(band));
  int top = 20, n = 1;
  for (const char* t : texts) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(0, top, 600, 24);
    m->Memo.Add(t);
    m->Name = "Memo" + IntToStr(n++);
    page.AddObject(std::move(m));
    top += 30;
  }
}

}  // namespace vr::testing
