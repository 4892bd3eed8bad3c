#include "engine/TvrBand.h"

#include <algorithm>

#include "engine/DataSetHelpers.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrParser.h"
#include "engine/TvrStdFunctionLibrary.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/TOstraVisibleControlLst.h"

namespace vr {

namespace {

// Makes the band and its object current for the objects that print, and
// puts the previous ones back.
class CurrentBandScope {
 public:
  explicit CurrentBandScope(TvrBand& band)
      : savedBand_(Engine().CurBand), savedLink_(ObjectLinks().Band), savedPage_(ObjectLinks().Page) {
    Engine().CurBand = &band;
    ObjectLinks().Band = &band;
    ObjectLinks().Page = &band.Page;
  }
  ~CurrentBandScope() {
    Engine().CurBand = savedBand_;
    ObjectLinks().Band = savedLink_;
    ObjectLinks().Page = savedPage_;
  }

 private:
  TvrBand* savedBand_;
  TvrBandLink* savedLink_;
  TvrPageLink* savedPage_;
};

}  // namespace

TvrBand::TvrBand(int bandType, TvrPageBuilder& page) : Page(page), Typ(bandType) { Objects.Sorted = true; }

TvrBand::~TvrBand() {
  if (DataSource) DataSource->Done();
}

int TvrBand::RecordNo() { return Page.RecordNo; }

void TvrBand::SetDataSource(const AnsiString& name) {
  if (Typ == rbGroupHeader) {
    GroupCondition = name;
    return;
  }
  DataSource = nullptr;
  OwnedDataSource.reset();
  if (!Trim(name).empty() && name.find(';') == AnsiString::npos && Page.FindDataSet)
    DataSource = Page.FindDataSet(Trim(name), OwnedDataSource);
  if (!DataSource && Typ == rbMasterData) DataSource = Page.ReportDataset;
  if (DataSource) DataSource->Init();
}

bool TvrBand::Draw() {
  const int savedHeight = DY;
  const bool savedBreaked = Breaked;
  bool result = false;
  auto& e = Engine();
  TvrView* savedView = e.CurView;
  e.CurView = View;
  CurrentBandScope scope(*this);
  CalculatedHeight = -1;
  try {
    // After a band printed in columns, the next band starts below them.
    if (TvrBand* last = Page.LastPrintedBand; last && last != this && Page.BandExists(last) && last->CurrentColumn > 1) {
      Page.ColumnX = last->ColumnStart;
      Page.CurY += last->DY;
      last->CurrentColumn = 1;
    }
    if (Page.Report.OnBeginBand) Page.Report.OnBeginBand(this);
    if (!SkipScriptOnce && View && e.GlobalInterpreter && View->Script.Count() > 0) e.GlobalInterpreter->DoScript(View->Script);
    SkipScriptOnce = false;
    if (Page.State.Terminated()) {
      e.CurView = savedView;
      return false;
    }
    if (!IsBandVisible) {
      if (ChildBandLink && PrintChildIfInvisible) ChildBandLink->Draw();
      if (IsDataBand()) DoAggregate();
    } else {
      if (Typ == rbColumnHeader) Page.ColumnTop = Page.CurY;
      if (Typ == rbPageFooter) Y = Page.CurBottom;
      if (Page.BandExists(this)) {
        CalculatedHeight = std::max(CalculatedHeight, DY);
        if (!FixedY() && Typ != rbColumnFooter && !Breaked) {
          const int need = CalcHeight();
          if (Page.CurY + need > Page.CurBottom) {
            if (Page.SubReportPage) {
              // The band continues on the parent page's next page; one that
              // does not fit even at the top of a new page prints here, so
              // that the build ends.
              if (Page.SubReportFreshTop < 0 || Page.CurY > Page.SubReportFreshTop) {
                Breaked = savedBreaked;
                DY = savedHeight;
                e.CurView = savedView;
                return true;
              }
            } else if (need > Page.CurBottom - Page.TopLimit() && Page.CurY == Page.TopLimit()) {
              Breaked = true;
            } else {
              result = true;
              CheckPageBreak(0, 10000);
            }
          }
        }
        SubReportsFinished = true;
        DoDraw();
        if (ChildBandLink) ChildBandLink->Draw();
        if (!IsDataBand() && Typ != rbGroupHeader && ForceNewPage && IsBandVisible) Page.NewPage();
        if (!SubReportsFinished) result = true;
      }
    }
    // The footer starts its aggregates again (a page footer's run over the
    // whole report).
    if (!Repeating && Typ != rbPageFooter && !IsDataBand()) Page.ResetAggregates(Name);
    if (Page.Report.OnEndBand) Page.Report.OnEndBand(this);
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
  }
  Breaked = savedBreaked;
  DY = savedHeight;
  e.CurView = savedView;
  return result;
}

void TvrBand::DoDraw() {
  if (!Page.BandExists(this)) return;
  const int savedY = Y;
  if (!FixedY()) Y = Page.CurY;
  int h = DY;
  if (IsStretched && !FixedY()) {
    h = CalcHeight();
    for (int i = 0; i < Objects.Count(); ++i) {
      TvrView* v = Objects[i];
      if ((v->Flags & flStretched) && dynamic_cast<TvrStretcheable*>(v) && v->Height > 0) {
        savedHeights_.push_back(v->Height);
        v->SetHeight(std::max(v->Height, h - v->Top));
      } else {
        savedHeights_.push_back(-1);
      }
    }
  }
  UsedHeight = h;
  if (!FixedY() && !Breaked) {
    CheckPageBreak(Y, h);
    Y = Page.CurY;
  }
  bool subReportsRan = false;
  if (Breaked) DrawPageBreak();
  else subReportsRan = DrawObjects();
  if (!savedHeights_.empty()) {
    for (int i = 0; i < Objects.Count() && i < static_cast<int>(savedHeights_.size()); ++i)
      if (savedHeights_[static_cast<size_t>(i)] >= 0) Objects[i]->SetHeight(savedHeights_[static_cast<size_t>(i)]);
    savedHeights_.clear();
  }
  if (!FixedY() && !Breaked && !subReportsRan) Page.CurY += h;
  // A band object of several columns prints its records side by side.
  if (Page.LastPrintedBand != this) CurrentColumn = 1;
  Page.LastPrintedBand = this;
  if (auto* bv = dynamic_cast<TvrBandView*>(View); bv && bv->Columns > 1 && bv->NewColumnAfter == 1) {
    if (CurrentColumn == 1) ColumnStart = Page.ColumnX;
    ++CurrentColumn;
    if (CurrentColumn > bv->Columns) {
      Page.ColumnX = ColumnStart;
      CurrentColumn = 1;
    } else {
      Page.ColumnX = ColumnStart + (CurrentColumn - 1) * (bv->ColumnWidth + bv->ColumnGap);
      Page.CurY -= h;
    }
  }
  Y = savedY;
  if (IsDataBand()) DoAggregate();
}

void TvrBand::DoAggregate() {
  TvrParser* parser = Engine().GlobalParser;
  std::map<AnsiString, Variant> evaluated;  // each expression once per record
  for (auto& [key, a] : Values) {
    if (!IsBandVisible && !a.CountInvisible) continue;
    ++a.Count;
    if (a.Code == kAggCount) {
      a.Value = Variant(a.Value.AsFloat() + 1);
      continue;
    }
    auto it = evaluated.find(a.Expression);
    if (it == evaluated.end()) it = evaluated.emplace(a.Expression, parser ? parser->Calculate(a.Expression) : Variant()).first;
    const double v = it->second.IsNullOrEmpty() ? 0.0 : it->second.AsFloat();
    const double cur = a.Value.IsNullOrEmpty() ? 0.0 : a.Value.AsFloat();
    if (a.Code == kAggMin) a.Value = Variant(std::min(cur, v));
    else if (a.Code == kAggMax) a.Value = Variant(a.Count == 1 ? v : std::max(cur, v));
    else a.Value = Variant(cur + v);
  }
}

void TvrBand::ResetAggregates(const AnsiString& footerName) {
  for (auto& [key, a] : Values) {
    if (!SameText(key.substr(0, key.find('\x01')), footerName)) continue;
    a.Value = Variant(a.Code == kAggMin ? kAggregateMinStart : 0.0);
    a.Count = 0;
  }
}

bool TvrBand::DrawObjects() {
  for (int i = 0; i < Objects.Count() && !Page.State.Terminated(); ++i) {
    TvrView* v = Objects[i];
    if (v->ObjectType != gtSubReport) {
      DrawObject(*v);
      continue;
    }
    // The sub-reports take the rest of the band: objects after the first
    // shown sub-report object are not printed.
    if (v->ParentBand != this || !SubReportShown(*v)) continue;
    const int startY = Page.CurY;
    const int startPages = Page.PreparedPages.Count();
    if (runningSubReports_) {
      // Printed again by the new page its sub-reports started (a page
      // header): the running sub-reports continue below it.
      Page.CurY += std::max(CalculatedHeight, 0);
    } else {
      InitSubReports();
      RunSubReports();
    }
    if (Page.PreparedPages.Count() == startPages) Page.CurY = std::max(Page.CurY, startY + DY);
    ObjectLinks().Page = &Page;
    return true;
  }
  return false;
}

// ---- sub-reports ------------------------------------------------------------

bool TvrBand::IsSubReportVisible(const TvrView& view) const {
  TOstraVisibleControlLst* states = ObjectLinks().DrillDownStates;
  if (!states) states = &Page.Report.DrillDownStates;
  return states->IsVisible(view.Name, Page.RecordNo);
}

bool TvrBand::SubReportShown(const TvrView& view) const {
  return view.ObjectType == gtSubReport && view.IsVisible() && IsSubReportVisible(view);
}

void TvrBand::InitSubReports() {
  subReports_.clear();
  for (int i = 0; i < Objects.Count(); ++i) {
    auto* v = dynamic_cast<TvrSubReportView*>(Objects[i]);
    if (!v || v->ParentBand != this || !SubReportShown(*v)) continue;
    TvrPageBuilder* sub = Page.FindPageBuilder ? Page.FindPageBuilder(v->SubPage) : nullptr;
    // A page that is being built already (the object's own page, one whose
    // replay shows this band, or one another object of the band runs) is
    // not built again inside itself.
    if (!sub || sub == &Page || !sub->SubReportPage || !sub->RecList.empty()) continue;
    bool twice = false;
    for (const TSubReportRun& r : subReports_) twice = twice || r.Page == sub;
    if (twice) continue;
    sub->PrepareSubReport(Page, v->Left + Page.ColumnX, v->Top + Y);
    v->Finished = false;
    subReports_.push_back({v, sub});
  }
  Page.PendingBand = nullptr;
}

void TvrBand::RunSubReports(bool resumed) {
  struct RunningScope {
    bool& Running;
    ~RunningScope() { Running = false; }
  } running{runningSubReports_};
  runningSubReports_ = true;
  bool firstPass = true;
  while (true) {
    for (TSubReportRun& r : subReports_) {
      // After a new page every sub-report continues at the parent's place.
      if (!firstPass || resumed) {
        r.Page->CurY = Page.CurY;
        r.Page->CurBottom = Page.CurBottom;
      }
      r.Page->SubReportFreshTop = !firstPass ? Page.CurY : Page.SubReportPage ? Page.SubReportFreshTop : -1;
    }
    firstPass = false;
    SubReportsFinished = true;
    SubReportMaxY = Page.CurY;
    for (TSubReportRun& r : subReports_) {
      if (r.View->Finished) continue;
      if (r.Page->PlayRecList()) {
        SubReportsFinished = false;
      } else {
        r.View->Finished = true;
        SubReportMaxY = std::max(SubReportMaxY, r.Page->CurY);
      }
    }
    if (SubReportsFinished || Page.State.Terminated()) break;
    if (Page.SubReportPage) {
      // The page this band is on continues on the next page too: the
      // outer level starts it and resumes this band.
      Page.PendingBand = this;
      return;
    }
    Page.NewPage();
  }
  for (TSubReportRun& r : subReports_) {
    r.Page->ClearRecList();
    r.Page->Mode = TvrPageBuilder::kModePrint;
  }
  subReports_.clear();
  Page.CurY += std::max(SubReportMaxY - Page.CurY, std::max(CalculatedHeight, 0));
  Page.PendingBand = nullptr;
}

void TvrBand::DrawObject(TvrView& view) {
  if (view.ParentBand && view.ParentBand != this) return;
  if (view.ObjectType == gtSubReport) return;  // it prints its page's bands, never itself
  auto& e = Engine();
  e.CurView = &view;
  try {
    if (e.DrawingDisabled && !Breaked) {
      // A first pass only counts pages: scripts run, nothing is stored.
      if (e.GlobalInterpreter && view.Script.Count() > 0) e.GlobalInterpreter->DoScript(view.Script);
      return;
    }
    const int savedLeft = view.Left, savedTop = view.Top;
    view.Left = view.Left + Page.ColumnX - Page.LeftLimit();
    view.Top = view.Top + Y;
    auto* memo = dynamic_cast<TvrMemoView*>(&view);
    const bool wholeOrMeasured = memo && memo->DrawMode != dmCutOverPages;
    if (Page.PreparedPages.Count() > 0) view.PrintToStream(Page.CurrentStream());
    view.Left = savedLeft;
    view.Top = savedTop;
    if (wholeOrMeasured) {
      e.CurView = &view;
      for (TvrView* hook : EngineGlobals().HookViewList) hook->HookView();
    }
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
  }
}

// A band taller than the space left: objects that fit go on this page, the
// rest move up by the space used and go on the following pages. An object
// taller than a whole page is printed at the top of a page of its own, so
// the split always ends.
void TvrBand::DrawPageBreak() {
  std::vector<std::pair<int, int>> saved;
  std::vector<TvrView*> pending;
  for (int i = 0; i < Objects.Count(); ++i) {
    saved.emplace_back(Objects[i]->Top, Objects[i]->Height);
    pending.push_back(Objects[i]);
  }
  int used = 0;
  while (!pending.empty() && !Page.State.Terminated()) {
    Y = Page.CurY;
    const int avail = Page.CurBottom - Y - 2;
    int highest = 0;
    std::vector<TvrView*> rest;
    for (TvrView* v : pending) {
      if (v->Top < avail && (v->Top + v->Height < avail || v->Top <= 0)) {
        DrawObject(*v);
        highest = std::max(highest, v->Top + v->Height);
      } else {
        rest.push_back(v);
      }
    }
    used = highest;
    if (rest.empty()) break;
    const int shift = std::max(avail, 1);
    for (TvrView* v : rest) v->Top = std::max(0, v->Top - shift);
    pending = std::move(rest);
    CheckPageBreak(0, 10000);
  }
  for (int i = 0; i < Objects.Count(); ++i) {
    Objects[i]->Top = saved[static_cast<size_t>(i)].first;
    Objects[i]->Height = saved[static_cast<size_t>(i)].second;
  }
  UsedHeight = used;
  Page.CurY += used;
}

bool TvrBand::CheckPageBreak(int y, int height, bool testOnly) {
  if (Typ == rbColumnFooter) return false;
  TvrBand* cf = Page.Bands[rbColumnFooter].get();
  const int footer = Page.BandExists(cf) ? cf->DY : 0;
  const bool fits = y + height + footer <= Page.CurBottom;
  // A sub-report page goes on with its parent's pages, never its own.
  if (!fits && !testOnly && !Page.SubReportPage) Page.NewColumn(this);
  return !fits;
}

int TvrBand::CalcStretchedHeight() {
  int h = DY;
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrView* v = Objects[i];
    if (v->ParentBand && v->ParentBand != this) continue;
    if (auto* s = dynamic_cast<TvrStretcheable*>(v); s && s->IsVisible()) {
      const int savedTop = v->Top;
      h = std::max(h, savedTop + s->CalcHeight());
    }
  }
  return h;
}

int TvrBand::CalcHeight() {
  const int h = IsStretched ? CalcStretchedHeight() : DY;
  CalculatedHeight = std::max(CalculatedHeight, h);
  return CalculatedHeight;
}

}  // namespace vr
