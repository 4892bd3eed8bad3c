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
#include "engine/TvrReport.h"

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
    if (View && e.GlobalInterpreter && View->Script.Count() > 0) e.GlobalInterpreter->DoScript(View->Script);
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
            if (need > Page.CurBottom - Page.TopLimit() && Page.CurY == Page.TopLimit()) {
              Breaked = true;
            } else {
              result = true;
              CheckPageBreak(0, 10000);
            }
          }
        }
        DoDraw();
        if (ChildBandLink) ChildBandLink->Draw();
        if (!IsDataBand() && Typ != rbGroupHeader && ForceNewPage && IsBandVisible) Page.NewPage();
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
  if (Breaked) {
    DrawPageBreak();
  } else {
    DrawObjects();
    if (Typ != rbPageFooter && !Page.CrossPrinting && HasCrossObjects()) DrawCross();
  }
  if (!savedHeights_.empty()) {
    for (int i = 0; i < Objects.Count() && i < static_cast<int>(savedHeights_.size()); ++i)
      if (savedHeights_[static_cast<size_t>(i)] >= 0) Objects[i]->SetHeight(savedHeights_[static_cast<size_t>(i)]);
    savedHeights_.clear();
  }
  if (!FixedY() && !Breaked) Page.CurY += h;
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
    const double v = it->second.IsNullOrEmpty() ? 0.0 : it->second.AsFloat();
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

void TvrBand::DrawObjects() {
  for (int i = 0; i < Objects.Count() && !Page.State.Terminated(); ++i) DrawObject(*Objects[i]);
}

void TvrBand::DrawObject(TvrView& view) {
  if (view.ParentBand && view.ParentBand != this) return;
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
  if (!fits && !testOnly) Page.NewColumn(this);
  return !fits;
}

int TvrBand::CalcStretchedHeight() {
  if (Typ != rbPageFooter && HasCrossObjects()) {
    Page.ColumnNo = 1;
    Page.Report.DoBeginColumn(this);
    TvrBand* cd = Page.Bands[btCrossData].get();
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
      h = std::max(h, s->Top + s->CalcHeight());
      s->DrawMode = dmPrintWhole;
    }
    ++Page.ColumnNo;
    ++measured;
  }
  return measured > 0 ? h : -1;
}

void TvrBand::DrawCross() {
  auto& e = Engine();
  TvrView* savedView = e.CurView;
  Page.BeginCross();
  try {
    Page.Report.DoBeginColumn(this);
    int x = 0;
    Page.ColumnNo = 1;
    if (TvrBand* ch = Page.Bands[btCrossHeader].get(); Page.BandExists(ch)) {
      RunBandScript(*ch);
      DrawCrossCell(*ch, ch->X);
      x = ch->X + ch->DX;
    }
    TvrBand* cd = Page.Bands[btCrossData].get();
    if (Page.BandExists(cd) && !Page.State.Terminated()) {
      if (x == 0) x = cd->X;
      TvrDataset* columns = cd->DataSource ? cd->DataSource : CrossDataSource;
      // A master footer after the rows' columns ran out prints as many
      // columns as the widest row had.
      std::unique_ptr<TvrUserDataset> standIn;
      if (columns && Typ == rbMasterFooter) {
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
    if (TvrBand* cf = Page.Bands[btCrossFooter].get(); Page.BandExists(cf) && !Page.State.Terminated()) {
      if (x == 0) x = cf->X;
      RunBandScript(*cf);
      CheckCrossPageBreak(x, cf->DX);
      DrawCrossCell(*cf, x);
      Page.ResetAggregates(cf->Name);
    }
  } catch (...) {
    Page.EndCross();
    e.CurView = savedView;
    throw;
  }
  Page.EndCross();
  e.CurView = savedView;
}

void TvrBand::CheckCrossPageBreak(int& x, int width) {
  // A column that does not fit even at the left limit stays where it is.
  if (x + width <= Page.RightLimit() || x <= Page.LeftLimit()) return;
  Page.CrossShift += x - Page.LeftLimit();
  x = Page.LeftLimit();
  Page.ContinueCrossColumns();
  if (TvrBand* ch = Page.Bands[btCrossHeader].get(); Page.BandExists(ch) && (ch->Flags & bnRepeatHeader)) {
    DrawCrossCell(*ch, x);
    x += ch->DX;
  }
}

void TvrBand::DrawCrossCell(TvrBand& cross, int x) {
  auto& e = Engine();
  CurrentBandScope scope(cross);
  TvrBand* savedCell = Page.CrossCellBand;
  Page.CrossCellBand = &cross;
  cross.Y = Y;
  cross.DY = DY;
  cross.Positionno = Positionno;
  cross.RecordCounter = RecordCounter;
  if (cross.Typ == btCrossData) cross.RowBand = this;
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
      const int savedLeft = view.Left, savedTop = view.Top;
      view.Left = view.Left + x;
      view.Top = view.Top + Y;
      const bool wholeOrMeasured = memo && memo->DrawMode != dmCutOverPages;
      if (Page.PreparedPages.Count() > 0) view.PrintToStream(Page.CurrentStream());
      view.Left = savedLeft;
      view.Top = savedTop;
      view.ParentBand = &cross;
      if (wholeOrMeasured) {
        e.CurView = &view;
        for (TvrView* hook : EngineGlobals().HookViewList) hook->HookView();
      }
    } catch (const std::exception& ex) {
      ReportCalcError(ex);
    }
  }
  Page.CrossCellBand = savedCell;
}

}  // namespace vr
