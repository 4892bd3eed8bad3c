#include "engine/TvrReportBuild.h"

#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataset.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

constexpr int kTextErrorCaption = 55206;

// Puts back the engine's build globals however the build ends.
class BuildGlobalsScope {
 public:
  explicit BuildGlobalsScope(TvrReport& report)
      : e_(Engine()), report_(e_.CurReport), master_(e_.MasterReport), page_(e_.CurPage), band_(e_.CurBand),
        docMode_(e_.DocMode), links_(ObjectLinks().Page) {}
  ~BuildGlobalsScope() {
    e_.CurReport = report_;
    e_.MasterReport = master_;
    e_.CurPage = page_;
    e_.CurBand = band_;
    e_.DocMode = docMode_;
    e_.DrawingDisabled = false;
    ObjectLinks().Page = links_;
    ObjectLinks().Band = nullptr;
  }

 private:
  TvrEngineState& e_;
  TvrReport* report_;
  TvrReport* master_;
  TvrPage* page_;
  TvrBand* band_;
  uint8_t docMode_;
  TvrPageLink* links_;
};

}  // namespace

bool TvrReportBuild::Prepare() {
  auto& e = Engine();
  BuildGlobalsScope scope(Report);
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
    std::vector<TvrBuildPage> pages = Pages ? Pages() : std::vector<TvrBuildPage>{};
    std::vector<std::unique_ptr<TvrPageBuilder>> builders;
    for (TvrBuildPage& p : pages) {
      auto b = std::make_unique<TvrPageBuilder>(Report, PreparedPages, state_, p.Layout);
      if (FindDataSet) b->FindDataSet = FindDataSet;
      b->PrintIfEmpty = PrintIfEmpty;
      b->OnBeginPage = OnBeginPage;
      b->OnEndPage = OnEndPage;
      b->ReportDataset = Multiple ? nullptr : Dataset;
      builders.push_back(std::move(b));
    }
    for (auto& b : builders) b->InitBands();
    for (auto& b : builders) b->PrepareAggregates();
    printToPrev_.clear();
    visible_.clear();
    for (TvrBuildPage& p : pages) {
      printToPrev_.push_back(p.PrintToPrevPage);
      visible_.push_back(p.Visible);
    }
    if (DoublePass) {
      e.DrawingDisabled = true;
      Report.FinalPass = false;
      BuildPass(builders, true);
      state_.TotalPages = PreparedPages.Count();
      e.DrawingDisabled = false;
      if (!Report.Terminated) {
        for (auto& b : builders) b->RewindDataSources();
        Report.FinalPass = true;
        BuildPass(builders, false);
      } else {
        PreparedPages.Clear();
        ok = false;
      }
    } else {
      Report.FinalPass = true;
      BuildPass(builders, false);
    }
    if (OnEndDoc) OnEndDoc();
    loadError = e.LoadError;
    errorText = e.LoadErrorText;
  } catch (const std::exception& ex) {
    loadError = true;
    errorText = ex.what();
  }
  // The template goes back on every path: temporary changes of the build
  // are never kept (nor saved with the template afterwards).
  if (LoadTemplate) {
    saved.SetPosition(0);
    LoadTemplate(saved);
  }
  Report.FinalPass = false;
  if (loadError) {
    if (ErrorHook) ErrorHook(LoadLocaleStr(kTextErrorCaption), errorText, Report.ReportName, 1);
    PreparedPages.Clear();
    ok = false;
  }
  return ok;
}

void TvrReportBuild::BuildPass(std::vector<std::unique_ptr<TvrPageBuilder>>& builders, bool firstOfTwo) {
  state_ = TvrBuildState{state_.FinishedPages, false, false, 0, 0, state_.TotalPages, &Report, OnProgress};
  state_.FinishedPages = 0;
  PreparedPages.Clear();
  Report.Terminated = false;
  if (Multiple && Dataset) {
    Dataset->Init();
    Dataset->First();
  }
  do {
    if (OnProgress) OnProgress(state_.FinishedPages + 1);
    for (size_t i = 0; i < builders.size(); ++i) {
      if (!visible_[i]) continue;
      builders[i]->FormPage();
      state_.AppendPage = false;
      const bool last = i + 1 == builders.size();
      const bool nextContinues = !last && printToPrev_[i + 1];
      if (nextContinues) {
        --state_.FinishedPages;
        state_.AppendPage = true;
      } else {
        state_.FinishedPages = PreparedPages.Count();
        if (OnProgress) OnProgress(state_.FinishedPages);
      }
      if (Report.Terminated) break;
    }
    if (Multiple && Dataset) Dataset->Next();
  } while (!Report.Terminated && Multiple && Dataset && !Dataset->Eof());
  if (Multiple && Dataset) Dataset->Done();
  (void)firstOfTwo;
}

}  // namespace vr
