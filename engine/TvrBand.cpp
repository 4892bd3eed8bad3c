#include "engine/TvrPageBuilder.h"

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
#include "engine/TvrSubReportView.h"
#include "engine/TvrReport.h"
#include "engine/TOstraVisibleControlLst.h"

namespace vr {

namespace {

// The data band whose data set serves a band type; false for types that
// keep the report's data set.
bool DataBandOf(int bandType, int& dataBand) {
  switch (bandType) {
    case btReportTitle: case btReportSummary: case btPageHeader: case btPageFooter: case btMasterHeader:
    case btMasterData: case btMasterFooter: case btGroupHeader: case btGroupFooter:
      dataBand = btMasterData;
      return true;
    case btDetailData: case btDetailFooter: dataBand = btDetailData; return true;
    case btSubDetailData: case btSubDetailFooter: dataBand = btSubDetailData; return true;
    case btCrossDataBand: case btCrossFooterBand: dataBand = btCrossDataBand; return true;
    default: return false;
  }
}

// Makes the band and its object current for the objects that print, and
// puts the previous ones back.
class CurrentBandScope {
 public:
  explicit CurrentBandScope(TvrBand& band)
      : band_(Engine().CurBand, &band), link_(Engine().BandLink, &band), page_(Engine().PageLink, &band.Page) {}

 private:
  TRestore<TvrBand*> band_;
  TRestore<TvrBandLink*> link_;
  TRestore<TvrPageLink*> page_;
};

// Aggregate keys of cross-tab cells start with one more part, the column
// number ("0" for the entry every column is made from).
bool IsColumnKey(const AnsiString& key) { return std::count(key.begin(), key.end(), '\x01') > 4; }

// The name of the band that shows the aggregate.
AnsiString BandNamePart(const AnsiString& key) {
  size_t from = 0;
  if (IsColumnKey(key)) from = key.find('\x01') + 1;
  return key.substr(from, key.find('\x01', from) - from);
}

void RunBandScript(TvrBand& band) {
  auto& e = Engine();
  if (band.View && e.GlobalInterpreter && band.View->Script.Count() > 0) e.GlobalInterpreter->DoScript(band.View->Script);
}

}  // namespace

TvrBand::TvrBand(int bandType, TvrPageBuilder& page) : Page(page), Typ(bandType) { Objects.Sorted = true; }

TvrBand::~TvrBand() {
  if (DataSource) DataSource->Done();
  if (CrossDataSource) CrossDataSource->Done();
}

TvrBandLink* BandLinkOf(TvrBand* band) { return band; }

TvrDataset* TvrBand::GroupDataSource(TvrDataset* reportSource) {
  // Of several data bands of a level, the one whose records the band shows;
  // a master band without a data set of its own walks the report's.
  int dataBand = 0;
  if (!DataBandOf(Typ, dataBand)) return reportSource;
  const TvrBand* data = Page.DataBandFor(this, dataBand);
  if (data && data->DataSource) return data->DataSource;
  return dataBand != btMasterData ? nullptr : reportSource;
}

int TvrBand::RecordNo() { return Page.RecordNo; }

bool TvrBand::SetPlaceValue(const AnsiString& n, const Variant& value) {
  if (n == "LEFT") X = value.AsInteger();
  else if (n == "TOP") Y = value.AsInteger();
  else if (n == "WIDTH") DX = value.AsInteger();
  else if (n == "HEIGHT") DY = value.AsInteger();
  else if (n == "VISIBLE") IsBandVisible = value.AsBoolean();
  else return false;
  return true;
}

bool TvrBand::GetPlaceValue(const AnsiString& n, Variant& value) {
  if (n == "LEFT") value = Variant(X);
  else if (n == "TOP") value = Variant(Y);
  else if (n == "WIDTH") value = Variant(DX);
  else if (n == "HEIGHT") value = Variant(DY);
  else if (n == "VISIBLE") value = Variant(IsBandVisible);
  else if (n == "EOF") value = Variant(DataSource ? DataSource->Eof() : true);
  else return false;
  return true;
}

void TvrBand::RebindDataSource(const AnsiString& name, std::vector<std::unique_ptr<TvrDataset>>& retired) {
  if (DataSource) DataSource->Done();
  if (CrossDataSource) CrossDataSource->Done();
  if (OwnedDataSource) retired.push_back(std::move(OwnedDataSource));
  SetDataSource(name);
}

void TvrBand::LinkChildBand(const Variant& value) {
  TvrView* child = value.IsNullOrEmpty() ? nullptr : Page.FindObject(Trim(value.AsString()));
  ChildBandLink = child && child->ObjectType == gtBand ? Page.RunBandOf(child) : nullptr;
}

void TvrBand::SetDataSource(const AnsiString& name) {
  if (Typ == btGroupHeader) {
    GroupCondition = name;
    return;
  }
  DataSource = nullptr;
  OwnedDataSource.reset();
  if (!Trim(name).empty() && name.find(';') == AnsiString::npos && Page.FindDataSet)
    DataSource = Page.FindDataSet(Trim(name), OwnedDataSource);
  if (!DataSource && Typ == btMasterData) DataSource = Page.ReportDataset;
  if (DataSource) DataSource->Init();
}

bool TvrBand::Draw() {
  // The height and the split mark a print sets, and the current object, go
  // back when the print ends, however it ends.
  TRestore<int32_t> height(DY);
  TRestore<bool> breaked(Breaked);
  bool result = false;
  auto& e = Engine();
  TRestore<TvrView*> view(e.CurView);
  CurrentBandScope scope(*this);
  try {
    if (Flags & bfAutoHeight) DY = CalcAutoHeight();
    e.CurView = View;
    CalculatedHeight = -1;
    measured_ = false;
    if (PrintsChain())
      for (TvrBand* b = Next.get(); b && !b->DataSource; b = b->Next.get()) {
        b->CalculatedHeight = -1;
        b->measured_ = false;
      }
    NewPageCount = NewColumnCount = 0;
    if (Page.Report.OnBeginBand) Page.Report.OnBeginBand(this);
    // After a band printed in columns, the next band starts below them.
    if (TvrBand* last = Page.LastPrintedBand; last && last != this && Page.BandExists(last) && last->CurrentColumn > 1) {
      Page.ColumnX = last->ColumnStart;
      Page.CurY = SumOfSizes(Page.CurY, last->DY);
      last->CurrentColumn = 1;
    }
    // The script's new pages and columns are counted while it runs and
    // started before the band prints.
    ScriptSetY = false;
    if (!SkipScriptOnce && View && e.GlobalInterpreter && View->Script.Count() > 0)
      e.GlobalInterpreter->DoScript(View->Script);
    SkipScriptOnce = false;
    const int scriptY = Page.CurY;
    if (!Page.State.Terminated()) {
      const int newPages = NewPageCount, newColumns = NewColumnCount;
      const bool setY = ScriptSetY;
      NewPageCount = NewColumnCount = 0;
      // A band shown again while its own requests are carried out (a page
      // header asking for a new page) does not start them once more.
      if (!carryingOutRequests_) {
        {
          TRestore<bool> carrying(carryingOutRequests_, true);
          for (int i = 0; i < newPages && !Page.State.Terminated(); ++i) {
            Page.CurColumn = Page.Layout.Columns - 1;
            Page.NewColumn(this);
          }
          for (int i = 0; i < newColumns && !Page.State.Terminated(); ++i) Page.NewColumn(this);
        }
        if (setY) Page.CurY = scriptY;
      }
      e.CurView = View;
      if (!IsBandVisible) {
        if (ChildBandLink && PrintChildIfInvisible) ChildBandLink->Draw();
        if (IsDataBand()) DoAggregate();
      } else {
        if (Typ == btColumnHeader) Page.ColumnTop = Page.CurY;
        if (Typ == btPageFooter) Y = Page.CurBottom;
        if (Page.BandExists(this)) {
          CalculatedHeight = std::max(CalculatedHeight, DY);
          if (!FixedY() && Typ != btColumnFooter && !Breaked) {
            const int need = CalcHeight();
            if (SumOfSizes(Page.CurY, need) > Page.CurBottom) {
              if (Page.SubReportPage) {
                // The band continues on the parent page's next page; one that
                // does not fit even at the top of a new page prints here, so
                // that the build ends.
                if (Page.SubReportFreshTop < 0 || Page.CurY > Page.SubReportFreshTop) return true;
              } else if (need > SumOfSizes(Page.CurBottom, -int64_t{Page.TopLimit()}) && Page.CurY == Page.TopLimit()) {
                Breaked = true;
              } else {
                result = true;
                CheckPageBreak(0, 10000);
                // Still too tall on the new page (below its header): it is
                // split rather than moved on again.
                if (SumOfSizes(Page.CurY, need) > Page.CurBottom) Breaked = true;
              }
            }
          }
          SubReportsFinished = true;
          if (PrintsChain()) {
            // One record laid out over several bands: the data band and
            // the bands chained after it without data of their own.
            DoDraw();
            for (TvrBand* b = Next.get(); b && !b->DataSource; b = b->Next.get()) {
              if (!b->IsBandVisible) continue;
              CurrentBandScope chained(*b);
              e.CurView = b->View;
              b->DoDraw();
            }
            e.CurView = View;
          } else {
            DoDraw();
            if (ChildBandLink) ChildBandLink->Draw();
            if (!IsDataBand() && Typ != btGroupHeader && ForceNewPage && IsBandVisible) Page.NewPage();
          }
          if (!SubReportsFinished) result = true;
        }
      }
      // The footer starts its aggregates again; a page footer keeps its run
      // over the whole report and starts again only on the last page. A
      // group header remembers the value its group breaks on.
      if (Repeating) {
      } else if (Typ == btGroupHeader) {
        for (TvrBand* b = this; b; b = b->Next.get()) b->RememberGroupValue();
      } else if (!IsDataBand() && (Typ != btPageFooter || Page.PrintingLastPageFooter())) {
        Page.ResetAggregates(Name);
      }
      if (Page.Report.OnEndBand) Page.Report.OnEndBand(this);
    }
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
  }
  return result;
}

int TvrBand::CalcAutoHeight() {
  int h = 0;
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrView* v = Objects[i];
    if (v->ParentBand && v->ParentBand != this) continue;
    if (dynamic_cast<TvrStretcheable*>(v) && v->IsVisible()) h = std::max(h, SumOfSizes(v->Top, v->Height));
  }
  return h < 1 ? DY : h;
}

void TvrBand::RestoreStretchedObjects() {
  for (int i = 0; i < Objects.Count() && i < static_cast<int>(savedHeights_.size()); ++i)
    if (savedHeights_[static_cast<size_t>(i)] >= 0) Objects[i]->SetHeight(savedHeights_[static_cast<size_t>(i)]);
  savedHeights_.clear();
}

void TvrBand::DoDraw() {
  if (!Page.BandExists(this)) return;
  const int savedY = Y;
  try {
    if (!FixedY()) Y = Page.CurY;
    int h = DY;
    if (IsStretched && !FixedY()) {
      // Measured once for the print (measuring runs the objects' scripts).
      h = measured_ ? CalculatedHeight : OwnHeight();
      savedHeights_.clear();
      for (int i = 0; i < Objects.Count(); ++i) {
        TvrView* v = Objects[i];
        if ((v->Flags & flStretched) && dynamic_cast<TvrStretcheable*>(v) && v->Height > 0) {
          savedHeights_.push_back(v->Height);
          v->SetHeight(std::max(v->Height, SumOfSizes(h, -int64_t{v->Top})));
        } else {
          savedHeights_.push_back(-1);
        }
      }
      UsedHeight = h;
    } else {
      UsedHeight = std::max(DY, CalculatedHeight);
    }
    if (!FixedY() && !Breaked) {
      CheckPageBreak(Y, h);
      Y = Page.CurY;
    }
    bool subReportsRan = false;
    if (Breaked) {
      DrawPageBreak();
    } else {
      subReportsRan = DrawObjects();
      if (Typ != btPageFooter && !Page.CrossPrinting && HasCrossObjects()) DrawCross();
    }
    RestoreStretchedObjects();
    // Sub-reports move the current Y themselves.
    if (!FixedY() && !Breaked && !subReportsRan) Page.CurY = SumOfSizes(Page.CurY, h);
    // A band object of several columns prints its records side by side.
    if (Page.LastPrintedBand != this) CurrentColumn = 1;
    Page.LastPrintedBand = this;
    if (auto* bv = dynamic_cast<TvrBandView*>(View); bv && bv->Columns > 1 && bv->NewColumnAfter == 1) {
      if (CurrentColumn == 1) ColumnStart = Page.ColumnX;
      ++CurrentColumn;
      const int next =
          SumOfSizes(ColumnStart, int64_t{CurrentColumn - 1} * SumOfSizes(bv->ColumnWidth, bv->ColumnGap));
      // Only the columns the page can show: one that would start beyond
      // its right edge (a template's count of a billion, say) is not used,
      // and the next record starts a new row.
      if (CurrentColumn > bv->Columns || next > Page.RightLimit()) {
        Page.ColumnX = ColumnStart;
        CurrentColumn = 1;
      } else {
        Page.ColumnX = next;
        Page.CurY = SumOfSizes(Page.CurY, -int64_t{h});
      }
    }
    Y = savedY;
    if (IsDataBand()) DoAggregate();
  } catch (const std::exception& ex) {
    RestoreStretchedObjects();
    Y = savedY;
    ReportCalcError(ex);
  }
}

void TvrBand::DoAggregate() {
  TvrParser* parser = Engine().GlobalParser;
  std::map<AnsiString, Variant> evaluated;  // each expression once per record
  // While its cross-tab cells print, a band adds to the entries of the
  // current column (made from the "0" entries the first time); otherwise
  // to its entries without a column.
  const bool perColumn = Page.CrossPrinting && HasCrossObjects();
  AnsiString column;
  if (perColumn) {
    column = IntToStr(Page.ColumnNo) + '\x01';
    std::vector<std::pair<AnsiString, TAggregate>> made;
    for (const auto& [key, a] : Values) {
      if (key.compare(0, 2, "0\x01") != 0 || !IsColumnKey(key)) continue;
      AnsiString own = column + key.substr(2);
      if (Values.count(own)) continue;
      TAggregate c = a;
      c.Value = Variant(a.Code == kAggMin ? kAggregateMinStart : 0.0);
      c.Count = 0;
      made.emplace_back(std::move(own), std::move(c));
    }
    for (auto& m : made) Values.insert(std::move(m));
  }
  for (auto& [key, a] : Values) {
    if (perColumn ? key.compare(0, column.size(), column) != 0 : IsColumnKey(key)) continue;
    if (!IsBandVisible && !a.CountInvisible) continue;
    ++a.Count;
    if (a.Code == kAggCount) {
      a.Value = Variant(a.Value.AsFloat() + 1);
      continue;
    }
    auto it = evaluated.find(a.Expression);
    if (it == evaluated.end()) it = evaluated.emplace(a.Expression, parser ? parser->Calculate(a.Expression) : Variant()).first;
    // Null counts as 0, and so does text that is blank: the display format
    // shows both as nothing, and a column of no declared type gives its
    // Nulls as empty text.
    const Variant& x = it->second;
    const bool blank = x.IsNullOrEmpty() || (x.IsString() && Trim(x.RawString()).empty());
    const double v = blank ? 0.0 : x.AsFloat();
    const double cur = a.Value.IsNullOrEmpty() ? 0.0 : a.Value.AsFloat();
    if (a.Code == kAggMin) a.Value = Variant(std::min(cur, v));
    else if (a.Code == kAggMax) a.Value = Variant(a.Count == 1 ? v : std::max(cur, v));
    else a.Value = Variant(cur + v);
  }
}

void TvrBand::ResetAggregates(const AnsiString& footerName) {
  for (auto& [key, a] : Values) {
    if (!SameText(BandNamePart(key), footerName)) continue;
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
      Page.CurY = SumOfSizes(Page.CurY, std::max(CalculatedHeight, 0));
    } else {
      InitSubReports();
      RunSubReports();
    }
    if (Page.PreparedPages.Count() == startPages) Page.CurY = std::max(Page.CurY, SumOfSizes(startY, DY));
    Engine().PageLink = &Page;
    return true;
  }
  return false;
}

// ---- sub-reports ------------------------------------------------------------

bool TvrBand::IsSubReportVisible(const TvrView& view) const {
  TOstraVisibleControlLst* states = Engine().DrillDownStates;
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
    sub->PrepareSubReport(Page, SumOfSizes(v->Left, Page.ColumnX), SumOfSizes(v->Top, Y));
    v->Finished = false;
    subReports_.push_back({v, sub});
  }
  Page.PendingBand = nullptr;
}

void TvrBand::RunSubReports(bool resumed) {
  TRestore<bool> running(runningSubReports_, true);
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
  Page.CurY = SumOfSizes(Page.CurY, std::max(SumOfSizes(SubReportMaxY, -int64_t{Page.CurY}), std::max(CalculatedHeight, 0)));
  Page.PendingBand = nullptr;
}

void TvrBand::DrawObject(TvrView& view) {
  if (view.ParentBand && view.ParentBand != this) return;
  if (view.ObjectType == gtSubReport) return;  // it prints its page's bands, never itself
  auto& e = Engine();
  e.CurView = &view;
  try {
    auto* memo = AsMemoView(&view);
    if (e.DrawingDisabled && !Breaked) {
      // A first pass only counts pages: scripts run, nothing is stored. A
      // text already measured or cut over pages ran its script then.
      if (e.GlobalInterpreter && view.Script.Count() > 0 && !(memo && memo->DrawMode != dmPrintWhole))
        e.GlobalInterpreter->DoScript(view.Script);
      return;
    }
    const bool wholeOrMeasured = memo && memo->DrawMode != dmCutOverPages;
    if (Page.PreparedPages.Count() > 0) {
      // The object prints at its place on the page; the template keeps its
      // own place, also when the print fails.
      TRestore<int32_t> left(view.Left, SumOfSizes(view.Left, Page.ColumnX, -int64_t{Page.LeftLimit()}));
      TRestore<int32_t> top(view.Top, SumOfSizes(view.Top, Y));
      view.PrintToStream(Page.CurrentStream());
    }
    if (wholeOrMeasured) {
      e.CurView = &view;
      for (TvrView* hook : EngineGlobals().HookViewList) hook->HookView();
    }
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
  }
}

// A band allowed to split over pages. On each page the objects that fit are
// printed; a stretchable object crossing the page bottom prints the part
// that fits (its text lines that fit) and continues on the next page with
// its rest, the objects below it moving down by the part of the cut that
// whole lines did not fill; other objects that do not fit move to the next
// page. An object that cannot be cut and is taller than a whole page is
// printed at the top of a page, cut off at its bottom, so the split always
// ends.
void TvrBand::DrawPageBreak() {
  struct TPart {
    TvrView* View;
    TvrStretcheable* Cut;  // can be cut over pages
    int Left, Top, Width, Height;
    uint8_t Align;
    bool Pending = true, AtEnd = false, TextReady = false;
  };
  std::vector<TPart> parts;
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrView* v = Objects[i];
    TPart p{v, dynamic_cast<TvrStretcheable*>(v), v->Left, v->Top, v->Width, v->Height, v->BandAlign};
    p.TextReady = p.Cut && p.Cut->DrawMode == dmHeightCalculated;
    // Bottom-aligned objects sit at the bottom of the whole band; the split
    // places them from there.
    if (v->BandAlign == baBottom) {
      v->Top = SumOfSizes(std::max(CalculatedHeight, DY), -int64_t{v->Height});
      v->BandAlign = baNone;
    }
    parts.push_back(p);
  }
  // A part of a stretchable object prints the lines that fit its height;
  // its text is prepared once, before its first part.
  auto printPart = [this](TPart& p) {
    if (p.Cut) {
      if (!p.TextReady) {
        Engine().CurView = p.View;
        p.Cut->CalcHeight();
        p.TextReady = true;
      }
      p.Cut->DrawMode = dmCutOverPages;
    }
    DrawObject(*p.View);
  };
  int used = UsedHeight;
  if (!CheckPageBreak(Y, UsedHeight, true)) {
    DrawObjects();
  } else {
    for (int pageNo = 0; !Page.State.Terminated(); ++pageNo) {
      const int footer = Page.ColumnFooterHeight();
      const int avail = SumOfSizes(Page.CurBottom, -int64_t{footer}, -int64_t{Y} - 2);
      // Nothing of the band can move higher than the top of a new page.
      const bool freshSpace = pageNo > 0 || Y == Page.TopLimit();
      int highest = 0;
      for (TPart& p : parts) {
        if (!p.Pending) continue;
        TvrView& v = *p.View;
        const int bottom = SumOfSizes(v.Top, v.Height);
        if (avail < 1 && freshSpace) {
          // A page without room: printed where it is, once.
          DrawObject(v);
          p.Pending = false;
        } else if (v.Top <= avail && (v.Top >= 0 || !p.Cut)) {
          if (bottom < avail) {
            DrawObject(v);
            p.Pending = false;
            highest = std::max(highest, bottom);
          } else if (p.Cut) {
            const int full = v.Height;
            v.Height = SumOfSizes(avail, -int64_t{v.Top}, 1);
            const int slack = p.Cut->CalcSlackHeight();
            if (v.Height > p.Cut->CalcMinHeight()) {
              printPart(p);
              highest = std::max(highest, SumOfSizes(v.Top, v.Height));
              v.Height = full;
              ShiftObjectsBelow(&v, slack);
              v.Height = SumOfSizes(full, slack);
            } else if (freshSpace && v.Top <= 0) {
              // Not one line fits a whole page: what fits is all it gets.
              printPart(p);
              highest = std::max(highest, SumOfSizes(v.Top, v.Height));
              p.Pending = false;
            } else {
              v.Height = full;
              ShiftObjectsBelow(&v, slack);
              v.Height = SumOfSizes(full, slack);
            }
          } else if (freshSpace && v.Top <= 0) {
            // Cannot be cut and never fits: printed at the top of this
            // page, cut off at the page's bottom.
            v.Height = SumOfSizes(avail, -int64_t{v.Top});
            DrawObject(v);
            highest = std::max(highest, avail);
            p.Pending = false;
          } else {
            v.Top = avail;
          }
        } else if (v.Top < 0 && bottom >= 0 && p.Cut) {
          // The rest of an object cut on an earlier page.
          if (bottom < avail) {
            v.Top = 0;
            v.Height = bottom;
            highest = std::max(highest, bottom);
            p.Pending = false;
            if (v.Flags & flStretched) p.AtEnd = true;  // takes the height of the band's last part
            else printPart(p);
          } else {
            const int top = v.Top, full = v.Height;
            v.Top = 0;
            v.Height = SumOfSizes(avail, 1);
            const int slack = p.Cut->CalcSlackHeight();
            const bool lineFits = v.Height > p.Cut->CalcMinHeight();
            printPart(p);
            highest = std::max(highest, v.Height);
            v.Top = top;
            v.Height = full;
            if (lineFits) {
              ShiftObjectsBelow(&v, slack);
              v.Height = SumOfSizes(full, slack);
            } else {
              p.Pending = false;  // a page shorter than one line: the rest cannot be printed
            }
          }
        } else if (v.Top < 0) {
          DrawObject(v);
          p.Pending = false;
        }
      }
      // Rests that end on this page reach down to the bottom of the band's
      // part on it.
      for (TPart& p : parts)
        if (p.AtEnd) {
          p.View->Height = highest;
          printPart(p);
          p.AtEnd = false;
        }
      used = highest;
      bool anyPending = false;
      for (TPart& p : parts)
        if (p.Pending) {
          p.View->Top = SumOfSizes(p.View->Top, -int64_t{avail});
          anyPending = true;
        }
      if (!anyPending) break;
      const int pagesBefore = Page.PreparedPages.Count(), columnBefore = Page.CurColumn;
      CheckPageBreak(0, 10000);
      Y = Page.CurY;
      if (Page.PreparedPages.Count() == pagesBefore && Page.CurColumn == columnBefore) {
        // No new page or column came (a sub-report page goes on with its
        // parent's pages; a refused break has stopped the build): the
        // rest prints where it stands, once, so that the band ends.
        if (!Page.State.Terminated())
          for (TPart& p : parts)
            if (p.Pending) {
              p.View->Top = SumOfSizes(p.View->Top, avail);
              DrawObject(*p.View);
              p.Pending = false;
            }
        break;
      }
    }
  }
  for (TPart& p : parts) {
    p.View->Left = p.Left;
    p.View->Top = p.Top;
    p.View->Width = p.Width;
    p.View->Height = p.Height;
    p.View->BandAlign = p.Align;
  }
  UsedHeight = used;
  Page.CurY = SumOfSizes(Page.CurY, used);
}

void TvrBand::ShiftObjectsBelow(TvrView* view, int by) {
  if (by == 0) return;
  const int bottom = SumOfSizes(view->Top, view->Height);
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrView* o = Objects[i];
    if (o == view) continue;
    if (o->Top >= bottom && o->Left >= view->Left && o->Left < SumOfSizes(view->Left, view->Width))
      o->Top = SumOfSizes(o->Top, by);
  }
}

bool TvrBand::CheckPageBreak(int y, int height, bool testOnly) {
  if (Typ == btColumnFooter) return false;
  const bool fits = SumOfSizes(y, height, Page.ColumnFooterHeight()) <= Page.CurBottom;
  // A sub-report page goes on with its parent's pages, never its own.
  if (!fits && !testOnly && !Page.SubReportPage) Page.NewColumn(this);
  return !fits;
}

int TvrBand::CalcStretchedHeight() {
  if (Typ != btPageFooter && HasCrossObjects()) {
    Page.ColumnNo = 1;
    Page.Report.DoBeginColumn(this);
    TvrBand* cd = Page.Bands[btCrossDataBand].get();
    TvrDataset* columns = Page.BandExists(cd) ? (cd->DataSource ? cd->DataSource : CrossDataSource) : nullptr;
    if (columns) {
      const int h = CalcCrossHeight(*columns);
      if (h >= 0) return h;
    }
  }
  int h = DY;
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrView* v = Objects[i];
    if (v->ParentBand && v->ParentBand != this) continue;
    if (auto* s = dynamic_cast<TvrStretcheable*>(v); s && s->IsVisible()) {
      const int savedTop = v->Top;
      h = std::max(h, SumOfSizes(savedTop, s->CalcHeight()));
    }
  }
  return h;
}

int TvrBand::OwnHeight() {
  const int h = IsStretched ? CalcStretchedHeight() : DY;
  measured_ = IsStretched;
  CalculatedHeight = std::max(CalculatedHeight, h);
  return CalculatedHeight;
}

bool TvrBand::PrintsChain() const { return IsDataBand() && DataSource && Next && !Next->DataSource; }

int TvrBand::CalcHeight() {
  if (!PrintsChain()) return OwnHeight();
  // The whole record: this band and the bands chained after it. Each
  // keeps its own height for its print.
  int sum = OwnHeight();
  for (TvrBand* b = Next.get(); b && !b->DataSource; b = b->Next.get())
    if (b->IsBandVisible && Page.BandExists(b)) sum = SumOfSizes(sum, b->OwnHeight());
  return sum;
}

void TvrBand::RememberGroupValue() {
  if (Typ != btGroupHeader) return;
  try {
    LastGroupValue = Engine().GlobalParser ? Engine().GlobalParser->Calculate(GroupCondition) : Variant();
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
  }
}

// ---- cross-tab bands --------------------------------------------------------

void TvrBand::SetCrossDataSource(const AnsiString& name) {
  if (CrossDataSource) CrossDataSource->Done();
  CrossDataSource = nullptr;
  OwnedCrossDataSource.reset();
  if (!Trim(name).empty() && Page.FindDataSet) CrossDataSource = Page.FindDataSet(Trim(name), OwnedCrossDataSource);
  if (CrossDataSource) CrossDataSource->Init();
}

bool TvrBand::HasCrossObjects() const {
  if (IsCrossBand()) return false;
  for (int i = 0; i < Objects.Count(); ++i) {
    TvrBandLink* owner = Objects[i]->ParentBand;
    if (owner && owner != this && IsCrossBandType(owner->BandType())) return true;
  }
  return false;
}

// Measures every stretchable object of the band once per column; -1 when
// there is no column to measure.
int TvrBand::CalcCrossHeight(TvrDataset& columns) {
  int h = DY;
  int measured = 0;
  for (columns.First(); !columns.Eof() && !Page.State.Terminated(); columns.Next()) {
    int width = 0;
    Page.Report.DoPrintColumn(Page.ColumnNo, width);
    for (int i = 0; i < Objects.Count(); ++i) {
      auto* s = dynamic_cast<TvrStretcheable*>(Objects[i]);
      if (!s || !s->IsVisible()) continue;
      h = std::max(h, SumOfSizes(s->Top, s->CalcHeight()));
      s->DrawMode = dmPrintWhole;
    }
    ++Page.ColumnNo;
    ++measured;
  }
  return measured > 0 ? h : -1;
}

void TvrBand::DrawCross() {
  auto& e = Engine();
  TRestore<TvrView*> view(e.CurView);
  Page.BeginCross();
  try {
    Page.Report.DoBeginColumn(this);
    int x = 0;
    Page.ColumnNo = 1;
    if (TvrBand* ch = Page.Bands[btCrossHeaderBand].get(); Page.BandExists(ch)) {
      RunBandScript(*ch);
      DrawCrossCell(*ch, ch->X);
      x = ch->X + ch->DX;
    }
    TvrBand* cd = Page.Bands[btCrossDataBand].get();
    if (Page.BandExists(cd) && !Page.State.Terminated()) {
      if (x == 0) x = cd->X;
      TvrDataset* columns = cd->DataSource ? cd->DataSource : CrossDataSource;
      // A master footer after the rows' columns ran out prints as many
      // columns as the widest row had.
      std::unique_ptr<TvrUserDataset> standIn;
      if (columns && Typ == btMasterFooter) {
        columns->First();
        if (columns->Eof()) {
          standIn = std::make_unique<TvrUserDataset>(nullptr);
          standIn->RangeEnd = reCount;
          standIn->RangeEndCount = cd->CrossColumnLimit;
          columns = standIn.get();
        }
      }
      if (columns) {
        const int designWidth = cd->DX;
        int count = 0;
        for (columns->First(); !columns->Eof() && !Page.State.Terminated(); columns->Next()) {
          e.CurView = cd->View;
          int width = designWidth;
          Page.Report.DoPrintColumn(Page.ColumnNo, width);
          cd->DX = width;
          RunBandScript(*cd);
          CheckCrossPageBreak(x, width);
          DrawCrossCell(*cd, x);
          cd->DoAggregate();
          if (IsDataBand()) DoAggregate();
          x += width;
          ++Page.ColumnNo;
          ++count;
        }
        cd->DX = designWidth;
        cd->CrossColumnLimit = std::max(cd->CrossColumnLimit, count);
      }
    }
    if (TvrBand* cf = Page.Bands[btCrossFooterBand].get(); Page.BandExists(cf) && !Page.State.Terminated()) {
      if (x == 0) x = cf->X;
      RunBandScript(*cf);
      CheckCrossPageBreak(x, cf->DX);
      DrawCrossCell(*cf, x);
      Page.ResetAggregates(cf->Name);
    }
  } catch (...) {
    Page.EndCross();
    throw;
  }
  Page.EndCross();
}

void TvrBand::CheckCrossPageBreak(int& x, int width) {
  // A column that does not fit even at the left limit stays where it is.
  if (x + width <= Page.RightLimit() || x <= Page.LeftLimit()) return;
  Page.CrossShift += x - Page.LeftLimit();
  x = Page.LeftLimit();
  Page.ContinueCrossColumns();
  if (TvrBand* ch = Page.Bands[btCrossHeaderBand].get(); Page.BandExists(ch) && (ch->Flags & bfRepeatHeader)) {
    DrawCrossCell(*ch, x);
    x += ch->DX;
  }
}

void TvrBand::DrawCrossCell(TvrBand& cross, int x) {
  auto& e = Engine();
  CurrentBandScope scope(cross);
  TRestore<TvrBand*> cell(Page.CrossCellBand, &cross);
  cross.Y = Y;
  cross.DY = DY;
  cross.Positionno = Positionno;
  cross.RecordCounter = RecordCounter;
  if (cross.Typ == btCrossDataBand) cross.RowBand = this;
  for (int i = 0; i < cross.Objects.Count() && !Page.State.Terminated(); ++i) {
    TvrView& view = *cross.Objects[i];
    if (Objects.IndexOf(&view) < 0) continue;
    e.CurView = &view;
    try {
      auto* memo = dynamic_cast<TvrMemoView*>(&view);
      if (e.DrawingDisabled) {
        if (e.GlobalInterpreter && view.Script.Count() > 0 && !(memo && memo->DrawMode != dmPrintWhole))
          e.GlobalInterpreter->DoScript(view.Script);
        continue;
      }
      const bool wholeOrMeasured = memo && memo->DrawMode != dmCutOverPages;
      if (Page.PreparedPages.Count() > 0) {
        // As in DrawObject: the template keeps its place.
        TRestore<int32_t> left(view.Left, SumOfSizes(view.Left, x));
        TRestore<int32_t> top(view.Top, SumOfSizes(view.Top, Y));
        view.PrintToStream(Page.CurrentStream());
      }
      view.ParentBand = &cross;
      if (wholeOrMeasured) {
        e.CurView = &view;
        for (TvrView* hook : EngineGlobals().HookViewList) hook->HookView();
      }
    } catch (const std::exception& ex) {
      ReportCalcError(ex);
    }
  }
}

}  // namespace vr
