// The report-level build (see TvrReportBuild.h), and the report component's own
// entries to it (TvrReport::PrepareReport, RebuildReport, DoBeforePrint).
#include "engine/TvrReportBuild.h"

#include <algorithm>

#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/DataSetHelpers.h"
#include "platform/data/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

constexpr int kTextErrorCaption = 55206;
constexpr int kTextPreparing = 55203;
constexpr int kTextFirstPass = 55204;
constexpr int kTextPage = 55205;
constexpr int kTextOf = 55199;

// Puts back the engine's build globals however the build ends.
class BuildGlobalsScope {
 public:
  BuildGlobalsScope()
      : report_(Engine().CurReport), master_(Engine().MasterReport), page_(Engine().CurPage),
        band_(Engine().CurBand), docMode_(Engine().DocMode), drawingDisabled_(Engine().DrawingDisabled),
        pageLink_(Engine().PageLink), bandLink_(Engine().BandLink) {}

 private:
  TRestore<TvrReport*> report_;
  TRestore<TvrReport*> master_;
  TRestore<TvrPage*> page_;
  TRestore<TvrBand*> band_;
  TRestore<uint8_t> docMode_;
  TRestore<bool> drawingDisabled_;
  TRestore<TvrPageLink*> pageLink_;
  TRestore<TvrBandLink*> bandLink_;
};

// What a dialog page's script (and, while its window is shown, the click
// scripts of its controls) may set: the window's modal result, which closes
// a shown window.
class DialogContext : public TvrBuildContext {
 public:
  explicit DialogContext(TvrDialogRun& run) : run_(run) {}
  bool GetBuildValue(const AnsiString& name, Variant& value) override {
    if (name != "MODALRESULT") return false;
    value = Variant(run_.ModalResult);
    return true;
  }
  bool SetBuildValue(const AnsiString& name, const Variant& value) override {
    if (name != "MODALRESULT") return false;
    run_.ModalResult = value.AsInteger();
    if (run_.Close) run_.Close(run_.ModalResult);
    return true;
  }
  bool CallBuildProcedure(const AnsiString&, const AnsiString&) override { return false; }

 private:
  TvrDialogRun& run_;
};

}  // namespace

// Process-wide: the window library installs it at start-up; a dialog page
// is shown on the window thread only.
TvrDialogWindowHook& DialogWindowHook() {
  static TvrDialogWindowHook hook;
  return hook;
}

bool TvrReportBuild::ShowDialogPages(std::vector<TvrBuildPage>& pages) {
  auto& e = Engine();
  for (TvrBuildPage& p : pages) {
    if (!p.Dialog) continue;
    TvrReport& owner = p.Owner ? *p.Owner : Report;
    TvrPage* page = p.Layout.Page;
    TRestore<TvrPage*> curPage(e.CurPage, page ? page : e.CurPage);
    // Non-visual controls are offered to the host to customise; the others
    // are what the window shows.
    bool hasControls = false;
    if (p.Layout.Objects) {
      for (int i = 0; i < p.Layout.Objects->Count(); ++i) {
        TvrView* v = (*p.Layout.Objects)[i];
        if (!v) continue;
        if (dynamic_cast<TvrNonVisualControl*>(v)) {
          if (owner.OnCustomizeObject && v->WrappedComponent()) owner.OnCustomizeObject(v->WrappedComponent());
        } else {
          hasControls = true;
        }
      }
    }
    const bool hasScript = p.Layout.Script && p.Layout.Script->Count() > 0 && e.GlobalInterpreter;
    TvrDialogRun run;
    DialogContext context(run);
    TRestore<TvrBuildContext*> savedContext(owner.BuildContext, &context);
    if (hasScript) {
      try {
        TStringList compiled;
        e.GlobalInterpreter->PrepareScript(*p.Layout.Script, compiled, EngineGlobals().WrappedLines);
        e.GlobalInterpreter->DoScript(compiled);
      } catch (const std::exception&) {
        // an error of the dialog's script does not stop the report
      }
    }
    // A window only for a visible page with controls whose script left the
    // result open; without a screen (or a window layer) the controls keep
    // their stored values and the page counts as closed with OK.
    if (hasControls && p.Visible && run.ModalResult == mrNone && page) {
      auto& show = DialogWindowHook();
      run.ModalResult = show && UiService().HasScreen() ? show(*page, run) : mrOk;
    }
    if (run.ModalResult == mrCancel) return false;
  }
  return true;
}

bool TvrReportBuild::Prepare() {
  auto& e = Engine();
  BuildGlobalsScope scope;
  DialogCancelled = false;
  state_.Started = Now();
  e.DocMode = dmPrinting;
  e.CurReport = &Report;
  e.MasterReport = &Report;
  e.CurBand = nullptr;
  Report.BindGlobalParser();
  TMemoryStream saved;
  if (SaveTemplate) SaveTemplate(saved);
  bool ok = true;
  bool loadError = false;
  AnsiString errorText;
  try {
    if (OnBeginDoc) OnBeginDoc();
    Report.Terminated = false;
    e.LoadError = false;
    EngineGlobals().HookViewList.clear();
    std::vector<TvrBuildPage> pages = Pages ? Pages() : std::vector<TvrBuildPage>{};
    pages_ = pages;
    // Dialog pages come first; one closed with cancel builds nothing.
    if (!ShowDialogPages(pages)) {
      DialogCancelled = true;
      ok = false;
      PreparedPages.Clear();
    }
    // Once per build, after the dialog pages: the hooks of the objects that
    // fill their data before the pages are built (each report's once).
    if (!DialogCancelled) {
      std::vector<TvrReport*> reports;
      for (const TvrBuildPage& p : pages) {
        TvrReport* r = p.Owner ? p.Owner : &Report;
        if (std::find(reports.begin(), reports.end(), r) == reports.end()) reports.push_back(r);
      }
      if (reports.empty()) reports.push_back(&Report);
      for (TvrReport* r : reports) {
        if (r->OnBeforeCrossBuild) r->OnBeforeCrossBuild();
        if (r->BuildHook) r->BuildHook();
      }
    }
    std::vector<std::unique_ptr<TvrPageBuilder>> builders;
    for (TvrBuildPage& p : pages) {
      if (DialogCancelled) break;
      auto b = std::make_unique<TvrPageBuilder>(p.Owner ? *p.Owner : Report, PreparedPages, state_, p.Layout);
      if (FindDataSet) b->FindDataSet = FindDataSet;
      b->PrintIfEmpty = p.Owner ? p.Owner->PrintIfEmpty : PrintIfEmpty;
      // Page events go to the page's own report and, when different, to
      // the report being built.
      TvrReport* owner = p.Owner && p.Owner != &Report ? p.Owner : nullptr;
      b->OnBeginPage = [this, owner](int n) {
        if (owner && owner->OnBeginPage) owner->OnBeginPage(n);
        if (OnBeginPage) OnBeginPage(n);
      };
      b->OnEndPage = [this, owner](int n) {
        if (owner && owner->OnEndPage) owner->OnEndPage(n);
        if (OnEndPage) OnEndPage(n);
      };
      if (p.Owner) b->ReportDataset = p.Owner->ReportType == rtSimple ? p.Owner->Dataset : nullptr;
      else b->ReportDataset = Multiple ? nullptr : Dataset;
      builders.push_back(std::move(b));
    }
    // Sub-reports: a sub-report object names a report page of its own
    // report by index (each report of a composite counts from its first).
    for (size_t i = 0; i < builders.size(); ++i) {
      size_t first = i;
      while (first > 0 && pages_[first - 1].Owner == pages_[i].Owner) --first;
      builders[i]->FindPageBuilder = [this, &builders, first](int index) -> TvrPageBuilder* {
        if (index < 0) return nullptr;
        const size_t k = first + static_cast<size_t>(index);
        if (k >= builders.size() || pages_[k].Owner != pages_[first].Owner || pages_[k].Dialog) return nullptr;
        return builders[k].get();
      };
    }
    for (size_t i = 0; i < builders.size(); ++i)
      if (!pages_[i].Dialog) builders[i]->InitBands();
    for (size_t i = 0; i < builders.size(); ++i)
      if (!pages_[i].Dialog) builders[i]->PrepareAggregates();
    if (DialogCancelled) {
      // nothing is built
    } else if (!OnProgress && ShowProgress) {
      // The passes run inside the progress window, whose cancel button
      // stops them.
      TvrProgressForm& window = EngineGlobals().BuildProgressForm();
      window.Caption = LoadLocaleStr(kTextPreparing) + (Title.empty() ? AnsiString() : " - " + Title);
      window.FirstCaption = LoadLocaleStr(DoublePass ? kTextFirstPass : kTextPage);
      window.SetMessage(window.FirstCaption + "  1");
      if (!DoublePass) state_.TotalPages = 0;
      window.Callback = [&] {
        RunPasses(builders, ok);
        window.SetModalResult(Report.Terminated ? mrCancel : mrOk);
      };
      window_ = &window;
      const int result = window.Show(&Report);
      window.Callback = nullptr;
      window_ = nullptr;
      if (result == mrCancel) ok = false;
    } else {
      RunPasses(builders, ok);
    }
    if (OnEndDoc) OnEndDoc();
    loadError = e.LoadError;
    errorText = e.LoadErrorText;
  } catch (const std::exception& ex) {
    loadError = true;
    errorText = ex.what();
  }
  EngineGlobals().HookViewList.clear();
  // The template goes back on every path: temporary changes of the build
  // are never kept (nor saved with the template afterwards).
  if (LoadTemplate) {
    saved.SetPosition(0);
    LoadTemplate(saved);
  }
  Report.FinalPass = false;
  if (loadError) {
    // Reloading the template cleared the engine's error text: the reason
    // stays for whoever asks why the build failed.
    Engine().LoadError = true;
    Engine().LoadErrorText = errorText;
    if (ErrorHook) ErrorHook(LoadLocaleStr(kTextErrorCaption), errorText, Report.ReportName, 1);
    PreparedPages.Clear();
    ok = false;
  }
  return ok;
}

void TvrReportBuild::RunPasses(std::vector<std::unique_ptr<TvrPageBuilder>>& builders, bool& ok) {
  auto& e = Engine();
  if (DoublePass) {
    e.DrawingDisabled = true;
    Report.FinalPass = false;
    BuildPass(builders, true);
    state_.TotalPages = PreparedPages.Count();
    e.DrawingDisabled = false;
    if (Report.Terminated) {
      PreparedPages.Clear();
      ok = false;
      return;
    }
    for (auto& b : builders) b->RewindDataSources();
    if (window_) window_->FirstCaption = LoadLocaleStr(kTextPage);
    Report.FinalPass = true;
    finalOfTwo_ = true;
    BuildPass(builders, false);
    finalOfTwo_ = false;
  } else {
    Report.FinalPass = true;
    BuildPass(builders, false);
  }
}

void TvrReportBuild::Progress(int n) {
  if (OnProgress) {
    OnProgress(n);
    return;
  }
  if (!window_) return;
  AnsiString text = window_->FirstCaption + "  " + IntToStr(n);
  if (finalOfTwo_) text += " " + LoadLocaleStr(kTextOf) + " " + IntToStr(state_.TotalPages);
  window_->SetMessage(text);
  window_->ProcessMessages();
}

void TvrReportBuild::BuildPass(std::vector<std::unique_ptr<TvrPageBuilder>>& builders, bool firstOfTwo) {
  state_ = TvrBuildState{state_.FinishedPages, false, false, 0, 0, state_.TotalPages, &Report,
                         [this](int n) { Progress(n); }, state_.Started};
  state_.FinishedPages = 0;
  PreparedPages.Clear();
  Report.Terminated = false;
  // The reports whose pages are built in turn: the report itself, or each
  // report of a composite, which may repeat its pages once per record of
  // its own data set. A composite with a data set repeats all of them once
  // per record of that.
  struct TReportRun {
    size_t First, End;
    TvrDataset* Multiple;
  };
  std::vector<TReportRun> runs;
  for (size_t i = 0; i < pages_.size(); ++i) {
    TvrReport* owner = pages_[i].Owner;
    if (!runs.empty() && pages_[runs.back().First].Owner == owner) {
      runs.back().End = i + 1;
      continue;
    }
    TvrDataset* multiple = nullptr;
    if (!owner) multiple = Multiple ? Dataset : nullptr;
    else if (owner->ReportType == rtMultiple) multiple = owner->Dataset;
    runs.push_back({i, i + 1, multiple});
  }
  TvrDataset* outer = Composite && Multiple ? Dataset : nullptr;
  if (outer) {
    outer->Init();
    outer->First();
  }
  do {
    for (const TReportRun& run : runs) {
      if (Report.Terminated) break;
      if (run.Multiple) {
        run.Multiple->Init();
        run.Multiple->First();
      }
      do {
        Progress(state_.FinishedPages + 1);
        // Whether the page after the run's last one continues its last
        // prepared page is known once the run's data set has moved on.
        bool lastBuilt = false;
        for (size_t i = run.First; i < run.End; ++i) {
          if (pages_[i].Dialog || !BuildOnePage(*builders[i], pages_[i])) continue;
          state_.AppendPage = false;
          if (i + 1 == run.End) {
            lastBuilt = true;
          } else if (pages_[i + 1].PrintToPrevPage) {
            --state_.FinishedPages;
            state_.AppendPage = true;
          } else {
            state_.FinishedPages = PreparedPages.Count();
            Progress(state_.FinishedPages);
          }
          if (Report.Terminated) break;
        }
        if (run.Multiple) run.Multiple->Next();
        if (lastBuilt) {
          const size_t i = run.End - 1;
          if (!(run.Multiple && !run.Multiple->Eof()) && ContinuesOnPage(i)) {
            --state_.FinishedPages;
            state_.AppendPage = true;
          } else {
            state_.FinishedPages = PreparedPages.Count();
            Progress(state_.FinishedPages);
          }
        }
      } while (!Report.Terminated && run.Multiple && !run.Multiple->Eof());
      if (run.Multiple) run.Multiple->Done();
    }
    if (outer) outer->Next();
  } while (!Report.Terminated && outer && !outer->Eof());
  if (outer) outer->Done();
  (void)firstOfTwo;
}

bool TvrReportBuild::BuildOnePage(TvrPageBuilder& builder, const TvrBuildPage& page) {
  TvrReport& owner = builder.Report;
  auto& e = Engine();
  e.CurReport = &owner;
  e.CurPage = page.Layout.Page;
  owner.BindGlobalParser();
  // An invisible page still runs its script, which may show it; a script
  // may as well hide a later page before its turn.
  auto visible = [&] { return page.Layout.Page ? page.Layout.Page->Visible : page.Visible; };
  if (!visible()) {
    try {
      builder.RunPageScript();
    } catch (const std::exception& ex) {
      ReportCalcError(ex);
    }
    if (!visible()) return false;
  }
  // A sub-report page is built only where its sub-report objects are.
  if (builder.SubReportPage) return false;
  builder.FormPage();
  return true;
}

bool TvrReportBuild::ContinuesOnPage(size_t i) const {
  if (i + 1 >= pages_.size() || !pages_[i + 1].PrintToPrevPage) return false;
  if (!pages_[i + 1].StartsReport) return true;
  // The next report continues only on the same paper.
  const TvrPreparedPaper& next = pages_[i + 1].Layout.Paper;
  const TvrPreparedPaper& prev = pages_[i].Layout.Paper;
  if (PreparedPages.Count() > 0) {
    const TvrEMFPage& lastPage = PreparedPages.Pages(PreparedPages.Count() - 1);
    return lastPage.pgOr == next.Orientation && lastPage.pgSize == next.PaperSize;
  }
  return prev.Orientation == next.Orientation && prev.PaperSize == next.PaperSize;
}

std::vector<TvrBuildPage> ReportPages(TvrReport& report) {
    std::vector<TvrBuildPage> out;
    for (int i = 0; i < report.Pages.Count(); ++i) {
      TvrPage& page = report.Pages[i];
      TvrBuildPage p;
      p.Dialog = page.PageType != ptReportPage;
      TvrPageLayout& l = p.Layout;
      l.Objects = &page.ObjectList;
      l.Paper.PaperSize = static_cast<uint16_t>(page.pgSize);
      l.Paper.Width = page.pgWidth;
      l.Paper.Height = page.pgHeight;
      l.Paper.Orientation = page.pgOr;
      l.Paper.Bin = page.pgBin;
      l.Paper.UseMargins = page.UseMargins != 0;
      l.Paper.Margins = page.pgMargins;
      l.Paper.PrnInfo = page.PrnInfo;
      l.Paper.PageNumber = page.PageNumber;
      page.FooterHeight = 0;  // the build takes the page footer off itself
      l.Left = page.LeftLimit();
      l.Top = page.TopLimit();
      l.Right = page.RightLimit();
      l.Bottom = page.BottomLimit();
      l.Columns = page.ColCount;
      l.ColumnGap = page.ColGap;
      l.Script = &page.Script;
      l.Page = &page;
      p.Visible = page.Visible;
      p.PrintToPrevPage = page.PrintToPrevPage != 0;
      out.push_back(p);
    }
    return out;
}

// The saved copy of a report's template for a build: its template stream,
// then what the stream does not carry, the visibility of its pages, which
// page scripts may change while the report builds.
void SaveBuildCopy(TvrReport& report, TStream& s) {
  TMemoryStream one;
  report.SaveToStream(one);
  s.WriteI64(one.Size());
  s.WriteBuffer(one.Bytes().data(), one.Bytes().size());
  s.WriteI64(report.Pages.Count());
  for (int i = 0; i < report.Pages.Count(); ++i) {
    const uint8_t visible = report.Pages[i].Visible ? 1 : 0;
    s.WriteBuffer(&visible, 1);
  }
}

void LoadBuildCopy(TvrReport& report, TStream& s) {
  TMemoryStream one(s.ReadBytes(static_cast<size_t>(s.ReadI64())));
  report.LoadFromStream(one);
  const int64_t pageCount = s.ReadI64();
  for (int64_t i = 0; i < pageCount; ++i) {
    const bool visible = s.ReadBytes(1).at(0) != 0;
    if (i < report.Pages.Count()) report.Pages[static_cast<int>(i)].Visible = visible;
  }
}

void TakeReportEvents(TvrReportBuild& build, const TvrReport& report) {
  build.OnBeginDoc = report.OnBeginDoc;
  build.OnEndDoc = report.OnEndDoc;
  build.OnBeginPage = report.OnBeginPage;
  build.OnEndPage = report.OnEndPage;
  build.OnProgress = report.OnProgress;
  build.ShowProgress = report.ShowProgress;
  build.Title = report.Title;
}

namespace {

bool BuildReport(TvrReport& report, TvrEMFPages& pages, bool keepDrillDown) {
  TvrReportBuild build(report, pages);
  build.SaveTemplate = [&report](TStream& s) { SaveBuildCopy(report, s); };
  build.LoadTemplate = [&report](TStream& s) { LoadBuildCopy(report, s); };
  build.Pages = [&report] { return ReportPages(report); };
  build.DoublePass = report.DoublePassReport != 0;
  build.Multiple = report.ReportType == rtMultiple && report.Dataset;
  build.Dataset = report.Dataset;
  build.PrintIfEmpty = report.PrintIfEmpty;
  TakeReportEvents(build, report);
  if (!keepDrillDown) report.DrillDownStates.Clear();
  bool ok = false;
  {
    TRestore<TOstraVisibleControlLst*> states(Engine().DrillDownStates, &report.DrillDownStates);
    ok = build.Prepare();
  }
  report.CanRebuild = true;
  return ok;
}

}  // namespace

bool PrepareReport(TvrReport& report, TvrEMFPages& pages) { return BuildReport(report, pages, false); }

bool RebuildReport(TvrReport& report, TvrEMFPages& pages) { return BuildReport(report, pages, true); }

// ---- the report component's own entries to its build ----

// The report's template built into its own prepared pages, again after a
// drill-down click (keeping the drill-down states).
bool TvrReport::PrepareReport() {
  EMFPages->CanWriteReport = CanWriteReport;
  return vr::PrepareReport(*this, *EMFPages);
}

bool TvrReport::RebuildReport() {
  EMFPages->CanWriteReport = CanWriteReport;
  return vr::RebuildReport(*this, *EMFPages);
}

// What happens before each object prints: a view bound to a blob field
// loads its content from the field, then the report's event runs.
void TvrReport::DoBeforePrint(TStringList& evaluatedText, TvrView* view) {
  if (view && view->BoundDataSet && !view->BoundField.empty()) {
    TDataSet* ds = view->BoundDataSet;
    if (!ds->Active()) ds->Open();
    TField* field = ds->FindField(view->BoundField);
    if (field && IsBlobField(field)) view->LoadFromBlob(field->Value());
  }
  if (OnBeforePrint) OnBeforePrint(evaluatedText, view);
}

}  // namespace vr
