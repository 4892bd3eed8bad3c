#include "engine/TvrPageBuilder.h"

#include <algorithm>

#include "engine/DataSetHelpers.h"
#include "engine/TAggregateFunctionsSplitter.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrParser.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrReport.h"

namespace vr {

namespace {

TvrDataset* DefaultFindDataSet(const AnsiString& name, std::unique_ptr<TvrDataset>& owned) {
  bool isVirtual = false;
  return GetDataSetByName(name, isVirtual, owned);
}

// Makes a page the one whose build answers the report's names and
// aggregate calls, and puts the previous one back.
class PageContextScope {
 public:
  PageContextScope(TvrReport& report, TvrPageBuilder& page, TvrAggregateHook hook)
      : context_(report.BuildContext, &page), link_(Engine().PageLink, &page), hook_(AggregateHook()) {
    if (hook) AggregateHook() = std::move(hook);
  }

 private:
  TRestore<TvrBuildContext*> context_;
  TRestore<TvrPageLink*> link_;
  TRestore<TvrAggregateHook> hook_;
};

}  // namespace

bool TvrBuildState::Terminated() const { return Master && Master->Terminated; }

TvrPageBuilder::TvrPageBuilder(TvrReport& report, TvrEMFPages& pages, TvrBuildState& state,
                               const TvrPageLayout& layout)
    : Report(report), PreparedPages(pages), State(state), Layout(layout), FindDataSet(DefaultFindDataSet) {
  if (Layout.Page) Layout.Page->Builder = this;
}

TvrPageBuilder::~TvrPageBuilder() {
  if (Layout.Page && Layout.Page->Builder == this) Layout.Page->Builder = nullptr;
  if (hookInstalled_) AggregateHook() = nullptr;
  if (Report.BuildContext == this) Report.BuildContext = nullptr;
  if (Engine().PageLink == this) Engine().PageLink = nullptr;
}

TvrView* TvrPageBuilder::FindObject(const AnsiString& name) {
  for (int i = 0; i < Layout.Objects->Count(); ++i)
    if (SameText((*Layout.Objects)[i]->Name, name)) return (*Layout.Objects)[i];
  return nullptr;
}

TvrBand* TvrPageBuilder::RunBandOf(const TvrView* bandObject) const {
  for (const auto& first : Bands)
    for (TvrBand* b = first.get(); b; b = b->Next.get())
      if (b->View == bandObject) return b;
  return nullptr;
}

int TvrPageBuilder::BottomLimit() const {
  const TvrBand* pf = Bands[btPageFooter].get();
  return SumOfSizes(Layout.Bottom, -int64_t{BandExists(pf) ? pf->DY : 0});
}

bool TvrPageBuilder::BandExists(const TvrBand* band) const {
  if (!band) return false;
  if (band->Typ == btNone) return band->Objects.Count() > 0;
  return band->View != nullptr;
}

TMemoryStream& TvrPageBuilder::CurrentStream() {
  const int index = CurrentPageIndex();
  Engine().PreparedPageNo = index;
  TMemoryStream& s = PreparedPages.PageStream(index);
  s.Seek(0, TSeekOrigin::soEnd);
  currentStream_ = &s;
  currentStreamPage_ = index;
  currentKeepsValues_ = PreparedPages.TypedValuesKnown(index);
  return s;
}

void TvrPageBuilder::NoteTypedValue(TStream& stream, int64_t offset, int64_t oldSize, int64_t newSize,
                                    const TvrTypedValue* value, size_t textHash) {
  // A record written anywhere else (another builder's page, a copy) keeps no value.
  if (&stream != currentStream_ || currentStreamPage_ < 0 || currentStreamPage_ >= PreparedPages.Count()) return;
  PreparedPages.NoteTypedValue(currentStreamPage_, offset, oldSize, newSize, value, textHash);
}

bool TvrPageBuilder::KeepsTypedValues() {
  // As the page was when its stream was taken: a page may stop keeping
  // values since (NoteTypedValue then keeps none), never start again.
  return currentKeepsValues_;
}

void TvrPageBuilder::PairBands(int header, int data, int footer) {
  for (TvrBand* h = Bands[header].get(); h; h = h->Next.get()) {
    for (TvrBand* d = Bands[data].get(); d; d = d->Next.get())
      if (d->Y > SumOfSizes(h->Y, h->DY)) {
        if (!d->HeaderBand) d->HeaderBand = h;
        break;
      }
  }
  for (TvrBand* f = Bands[footer].get(); f; f = f->Next.get()) {
    TvrBand* before = nullptr;
    bool found = false;
    for (TvrBand* d = Bands[data].get(); d; d = d->Next.get()) {
      if (SumOfSizes(d->Y, d->DY) > f->Y) {
        found = true;
        break;
      }
      before = d;
    }
    if (!found) before = Bands[data] ? Bands[data]->LastBand : nullptr;
    if (before && !before->FooterBand) before->FooterBand = f;
  }
}

void TvrPageBuilder::InitBands() {
  TReportObjectList& objs = *Layout.Objects;
  std::vector<bool> assigned(static_cast<size_t>(objs.Count()), false);
  auto& e = Engine();
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* v = objs[i];
    v->PreparedMode = true;
    v->ParentBand = nullptr;
    // Objects that watch the others printing (a hook view) are told of each.
    if (v->Flags & mfHookList) {
      auto& hooks = EngineGlobals().HookViewList;
      if (std::find(hooks.begin(), hooks.end(), v) == hooks.end()) hooks.push_back(v);
    }
    // Highlight and link conditions are evaluated in postfix form on every
    // print; they are compiled once here.
    if (auto* m = dynamic_cast<TvrMemoView*>(v); m && e.GlobalParser) {
      try {
        if (!m->HighlightStr.empty()) m->HighlightStr = e.GlobalParser->ToPostfix(m->HighlightStr);
        if (!m->ReportLink.Condition.empty())
          m->ReportLink.Condition = e.GlobalParser->ToPostfix(m->ReportLink.Condition);
      } catch (const std::exception& ex) {
        ReportCalcError(ex);
      }
    }
    // Scripts run in their prepared form; compile errors are listed in
    // the shared line buffer.
    if (v->Script.Count() > 0 && e.GlobalInterpreter) {
      TStringList compiled;
      e.GlobalInterpreter->PrepareScript(v->Script, compiled, EngineGlobals().WrappedLines);
      v->Script = compiled;
    }
    // A sub-report object's page is built only from the object.
    if (auto* sr = dynamic_cast<TvrSubReportView*>(v); sr && FindPageBuilder)
      if (TvrPageBuilder* target = FindPageBuilder(sr->SubPage); target && target != this) target->MarkSubReportPage();
  }
  // Bands of each type in list order, then their objects by top.
  std::array<std::vector<std::unique_ptr<TvrBand>>, kBandTypeCount> byType;
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* v = objs[i];
    if (v->ObjectType != gtBand) continue;
    assigned[static_cast<size_t>(i)] = true;
    const int t = v->FrameTyp & 0xFF;
    if (t < 0 || t >= kBandTypeCount || t == btNone || IsCrossBandType(t)) continue;
    auto b = std::make_unique<TvrBand>(t, *this);
    b->View = v;
    b->Flags = v->Flags;
    b->X = v->Left;
    b->Y = v->Top;
    b->DX = v->Width;
    b->DY = v->Height;
    b->Name = v->Name;
    b->IsBandVisible = v->IsVisible();
    b->IsStretched = (v->Flags & bfStretched) != 0;
    b->PrintIfSubsetEmpty = (v->Flags & bfPrintIfSubsetEmpty) != 0;
    b->PrintChildIfInvisible = (v->Flags & bfPrintChildIfInvisible) != 0;
    b->ForceNewPage = (v->Flags & bfFormNewPage) != 0 && !SubReportPage;
    b->Breaked = (v->Flags & bfBreaked) != 0 && !SubReportPage;
    byType[static_cast<size_t>(t)].push_back(std::move(b));
  }
  // Cross bands: vertical strips, one band of each type (a later band
  // object of a type refills it). The objects within a strip are its
  // cells, left made relative; they stay free for the horizontal bands.
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* v = objs[i];
    const int t = v->FrameTyp & 0xFF;
    if (v->ObjectType != gtBand || !IsCrossBandType(t)) continue;
    auto& b = Bands[static_cast<size_t>(t)];
    if (!b) b = std::make_unique<TvrBand>(t, *this);
    b->View = v;
    b->Flags = v->Flags;
    b->X = v->Left;
    b->DX = v->Width;
    b->Name = v->Name;
    b->IsBandVisible = v->IsVisible();
    b->LastBand = b.get();
    b->SetDataSource(v->FormatText);
    for (int k = 0; k < objs.Count(); ++k) {
      TvrView* o = objs[k];
      if (assigned[static_cast<size_t>(k)] || o->ParentBand) continue;
      if (o->Left >= b->X && SumOfSizes(o->Left, o->Width) <= SumOfSizes(b->X, b->DX)) {
        o->Left = SumOfSizes(o->Left, -int64_t{b->X});
        o->ParentBand = b.get();
        b->Objects.Add(o);
      }
    }
  }
  for (auto& list : byType) {
    for (auto& b : list) {
      for (int i = 0; i < objs.Count(); ++i) {
        TvrView* v = objs[i];
        if (assigned[static_cast<size_t>(i)]) continue;
        if (v->Top >= b->Y && v->Top <= SumOfSizes(b->Y, b->DY)) {
          v->Top = SumOfSizes(v->Top, -int64_t{b->Y});
          // A cross-tab cell belongs to both bands and stays linked to
          // its cross band.
          if (!(v->ParentBand && IsCrossBandType(v->ParentBand->BandType()))) v->ParentBand = b.get();
          b->Objects.Add(v);
          assigned[static_cast<size_t>(i)] = true;
        }
      }
    }
    // Sorted by top with a selection sort (the first of equal tops in the
    // current order moves forward), then chained.
    for (size_t k = 0; k < list.size(); ++k) {
      size_t lowest = k;
      for (size_t m = k + 1; m < list.size(); ++m)
        if (list[m]->Y < list[lowest]->Y) lowest = m;
      std::swap(list[k], list[lowest]);
    }
  }
  for (int t = 0; t < kBandTypeCount; ++t) {
    auto& list = byType[static_cast<size_t>(t)];
    if (list.empty()) continue;
    TvrBand* last = list.back().get();
    for (size_t k = list.size(); k-- > 1;) {
      list[k]->Prev = list[k - 1].get();
      list[k - 1]->Next = std::move(list[k]);
    }
    Bands[static_cast<size_t>(t)] = std::move(list[0]);
    Bands[static_cast<size_t>(t)]->LastBand = last;
  }
  // Objects in no band print on every page at their own place.
  auto none = std::make_unique<TvrBand>(btNone, *this);
  for (int i = 0; i < objs.Count(); ++i) {
    if (assigned[static_cast<size_t>(i)]) continue;
    // A cross band's object in no row is no cell: it keeps its place.
    if (auto* cross = dynamic_cast<TvrBand*>(objs[i]->ParentBand); cross && cross->IsCrossBand()) {
      objs[i]->Left += cross->X;
      cross->Objects.Delete(cross->Objects.IndexOf(objs[i]));
    }
    objs[i]->ParentBand = none.get();
    none->Objects.Add(objs[i]);
  }
  none->LastBand = none.get();
  Bands[btNone] = std::move(none);

  PairBands(btMasterHeader, btMasterData, btMasterFooter);
  PairBands(btDetailHeader, btDetailData, btDetailFooter);
  PairBands(btSubDetailHeader, btSubDetailData, btSubDetailFooter);
  // Group headers pair with footers from the innermost out.
  std::vector<TvrBand*> headers, footers;
  for (TvrBand* b = Bands[btGroupHeader].get(); b; b = b->Next.get()) headers.push_back(b);
  for (TvrBand* b = Bands[btGroupFooter].get(); b; b = b->Next.get()) footers.push_back(b);
  for (size_t k = 0; k < headers.size() && k < footers.size(); ++k) headers[headers.size() - 1 - k]->FooterBand = footers[k];
  // Data sources, conditions, child bands, groups to their data bands.
  for (auto& first : Bands) {
    for (TvrBand* b = first.get(); b; b = b->Next.get()) {
      if (!b->View) continue;
      if (b->IsDataBand() || b->Typ == btGroupHeader) b->SetDataSource(b->View->FormatText);
      // The child is the run-time band of the object of that name, of
      // whatever type.
      const Variant child = b->View->GetPropertyValue("CHILDBAND");
      if (!child.IsNull() && !child.AsString().empty())
        if (TvrView* cv = FindObject(child.AsString()); cv && cv->ObjectType == gtBand) b->ChildBandLink = RunBandOf(cv);
    }
  }
  // Cross data sources: "band=source;" pairs in the cross data band's
  // text, read as far as they are complete.
  if (TvrBand* cd = Bands[btCrossDataBand].get(); cd && cd->View && cd->View->FormatText.find(';') != AnsiString::npos) {
    const AnsiString& text = cd->View->FormatText;
    size_t pos = 0;
    for (;;) {
      const size_t eq = text.find('=', pos);
      const size_t semi = text.find(';', pos);
      if (eq == AnsiString::npos || semi == AnsiString::npos || semi < eq) break;
      const AnsiString name = Trim(text.substr(pos, eq - pos));
      const AnsiString source = text.substr(eq + 1, semi - eq - 1);
      for (int t = btMasterHeader; t <= btChild; ++t)
        for (TvrBand* b = Bands[static_cast<size_t>(t)].get(); b; b = b->Next.get())
          if (b->View && SameText(b->View->Name, name)) b->SetCrossDataSource(source);
      pos = semi + 1;
    }
  }
  // Groups belong to the data band (master, detail or sub-detail) their
  // master name gives, else to the first master data band.
  if (Bands[btMasterData]) {
    for (TvrBand* g = Bands[btGroupHeader].get(); g; g = g->Next.get()) {
      TvrBand* target = Bands[btMasterData].get();
      const Variant master = g->View->GetPropertyValue("MASTER");
      if (!master.IsNull() && !master.AsString().empty())
        if (TvrView* mv = FindObject(master.AsString()); mv && mv->ObjectType == gtBand)
          if (TvrBand* d = RunBandOf(mv); d && d->IsDataBand()) target = d;
      target->Groups.push_back(g);
    }
  }
  // The page script runs in its prepared form at each build of the page.
  pageScript_.Clear();
  if (Layout.Script && Layout.Script->Count() > 0 && e.GlobalInterpreter)
    e.GlobalInterpreter->PrepareScript(*Layout.Script, pageScript_, EngineGlobals().WrappedLines);
  // Columns of at least a pixel each: a template's count or gap that leaves
  // none (a billion columns, a gap wider than the page) prints in one.
  const int width = SumOfSizes(Layout.Right, -int64_t{Layout.Left});
  if (Layout.Columns <= 0 || Layout.Columns > std::max(width, 1)) Layout.Columns = 1;
  columnWidth_ = SumOfSizes((int64_t{width} - int64_t{Layout.Columns - 1} * Layout.ColumnGap) / Layout.Columns, 0);
  if (Layout.Columns > 1 && columnWidth_ < 1) {
    Layout.Columns = 1;
    columnWidth_ = width;
  }
  RecordNo = 1;
  ColumnNo = 1;
}

void TvrPageBuilder::PrepareAggregates() {
  static const std::vector<int> kCovered[] = {
      {btPageFooter, btColumnFooter, btMasterFooter, btGroupFooter, btReportSummary},
      {btPageFooter, btColumnFooter, btMasterFooter, btDetailFooter, btGroupFooter, btReportSummary},
      {btPageFooter, btColumnFooter, btMasterFooter, btDetailFooter, btSubDetailFooter, btGroupFooter, btReportSummary}};
  static constexpr int kData[] = {btMasterData, btDetailData, btSubDetailData};
  BindDataFields();
  AggregateHook() = [this](const TvrAggregateCall& call, Variant& value) { AnswerAggregate(call, value); };
  hookInstalled_ = true;
  auto& links = Engine();
  links.CollectingAggregates = true;
  TvrParser* parser = Engine().GlobalParser;
  for (int level = 0; level < 3 && parser; ++level) {
    for (TvrBand* d = Bands[static_cast<size_t>(kData[level])].get(); d; d = d->Next.get()) {
      if (d != Bands[static_cast<size_t>(kData[level])].get() && !d->DataSource) break;
      collectingFor_ = d;
      for (int type : kCovered[level]) {
        // Every band of the type with the child bands chained to it: a page
        // of several data bands has a footer for each, and each footer its
        // children. Which data band keeps a call is AnswerAggregate's to say.
        std::vector<TvrBand*> covered;
        for (TvrBand* f = Bands[static_cast<size_t>(type)].get(); f; f = f->Next.get())
          for (TvrBand* c = f; c && std::find(covered.begin(), covered.end(), c) == covered.end(); c = c->ChildBandLink)
            covered.push_back(c);
        for (TvrBand* f : covered) {
          collectingFrom_ = f;
          RegisterAggregates(*f, *parser);
        }
      }
    }
  }
  // Cross footers total the cross data band's columns.
  if (TvrBand* cd = Bands[btCrossDataBand].get(); cd && parser) {
    collectingFor_ = cd;
    if (TvrBand* cf = Bands[btCrossFooterBand].get()) {
      collectingFrom_ = cf;
      RegisterAggregates(*cf, *parser);
    }
  }
  collectingFor_ = collectingFrom_ = nullptr;
  links.CollectingAggregates = false;
}

void TvrPageBuilder::RegisterAggregates(TvrBand& footer, TvrParser& parser) {
  // The band's own script, then its objects' texts and scripts.
  for (int i = -1; i < footer.Objects.Count(); ++i) {
    TvrView* v = i < 0 ? footer.View : footer.Objects[i];
    if (!v) continue;
    TStringList found;
    TAggregateFunctionsSplitter splitter(&found);
    if (i >= 0) splitter.SplitMemoLines(v->Memo);
    splitter.SplitScript(v->Script);
    // A cell in the cross data band's column keeps one total per column.
    collectingColumn_ = i >= 0 && v->ParentBand && v->ParentBand->BandType() == btCrossDataBand && !footer.IsCrossBand();
    for (int k = 0; k < found.Count(); ++k) {
      try {
        parser.Calculate(found[k]);
      } catch (const std::exception& ex) {
        ReportCalcError(ex);
      }
    }
    collectingColumn_ = false;
  }
}

const TvrBand* TvrPageBuilder::ChildRoot(const TvrBand* band) const {
  // A chain of children that leads back to itself ends where it closes.
  for (int steps = 0; band && band->Typ == btChild && steps < 1000; ++steps) {
    const TvrBand* parent = nullptr;
    for (const auto& first : Bands)
      for (const TvrBand* b = first.get(); b && !parent; b = b->Next.get())
        if (b->ChildBandLink == band && b != band) parent = b;
    if (!parent) break;
    band = parent;
  }
  return band;
}

TvrRunBand* FindRunBand(const TvrBandView& view) {
  auto& e = Engine();
  if (e.DocMode != dmPrinting) return nullptr;
  // The builds of the pages of the reports being built, then the page
  // being built (a build without a template page of a report).
  for (TvrReport* report : {e.CurReport, e.MasterReport}) {
    for (int i = 0; report && i < report->Pages.Count(); ++i)
      if (TvrPageBuilder* builder = report->Pages[i].Builder)
        if (TvrBand* band = builder->RunBandOf(&view)) return band;
  }
  if (auto* page = dynamic_cast<TvrPageBuilder*>(e.PageLink)) return page->RunBandOf(&view);
  return nullptr;
}

TvrBand* TvrPageBuilder::DataBandFor(const TvrBand* band, int dataType) const {
  TvrBand* first = Bands[static_cast<size_t>(dataType)].get();
  band = ChildRoot(band);
  if (!band || !first) return first;
  // A chained band without a data source of its own prints the first's records.
  auto own = [first](TvrBand* d) { return d->DataSource ? d : first; };
  for (TvrBand* d = first; d; d = d->Next.get()) {
    if (d == band || d->HeaderBand == band || d->FooterBand == band) return own(d);
    for (const TvrBand* g : d->Groups)
      if (g == band || g->FooterBand == band) return own(d);
  }
  return first;
}

TvrBand* TvrPageBuilder::TotalledBand(const TvrBand* band) const {
  const TvrBand* root = ChildRoot(band);
  if (!root) return nullptr;
  switch (root->Typ) {
    case btReportSummary: case btPageFooter: case btColumnFooter: case btMasterFooter: case btGroupFooter:
      return DataBandFor(root, btMasterData);
    case btDetailFooter: return DataBandFor(root, btDetailData);
    case btSubDetailFooter: return DataBandFor(root, btSubDetailData);
    case btCrossFooterBand: return DataBandFor(root, btCrossDataBand);
    default: return nullptr;
  }
}

TvrBand* TvrPageBuilder::DataBandNamed(const AnsiString& name) const {
  for (int t : {btMasterData, btDetailData, btSubDetailData, btCrossDataBand})
    for (TvrBand* d = Bands[static_cast<size_t>(t)].get(); d; d = d->Next.get())
      if (SameText(d->Name, name)) return d;
  return nullptr;
}

bool TvrPageBuilder::TotalsCall(const TvrBand* data, const AnsiString& bandName, const TvrBand* band) const {
  // A call may name the data band it totals (a missing argument reads "0").
  const AnsiString named = Trim(bandName);
  if (!named.empty() && named != "0") return SameText(named, data->Name);
  return TotalledBand(band) == data;
}

void TvrPageBuilder::AnswerAggregate(const TvrAggregateCall& call, Variant& value) {
  if (collectingFor_) {
    // Registration: the footer shows it, the data band that totals it keeps
    // it (with several data bands of a level, one only: each band's footer
    // totals that band).
    if (!TotalsCall(collectingFor_, call.BandName, collectingFrom_)) return;
    TvrBand::TAggregate a;
    a.Code = call.Code;
    a.Expression = call.Expression;
    a.CountInvisible = call.Flag == "1";
    a.Value = Variant(call.Code == kAggMin ? kAggregateMinStart : 0.0);
    const AnsiString bandPart = (collectingColumn_ ? AnsiString("0\x01") : AnsiString()) + collectingFrom_->Name;
    collectingFor_->Values.emplace(AggregateKey(bandPart, call.Code, call.Expression, call.Flag), a);
    return;
  }
  // The band being drawn shows the result (a child band printed after its
  // parent is drawn in its own right); a cross band's cell answers for the
  // row band it prints with.
  TvrBand* footer = Engine().CurBand;
  if (!footer || footer->IsCrossBand() || &footer->Page != this) footer = PrintingBand;
  AnsiString bandPart;
  // A cross-tab cell: a column's total of the row band, or a cross
  // footer's total over the columns.
  if (TvrBand* cell = CrossCellBand) {
    if (cell->Typ == btCrossDataBand && cell->RowBand) {
      footer = cell->RowBand;
      bandPart = IntToStr(ColumnNo) + '\x01' + footer->Name;
    } else if (cell->Typ == btCrossFooterBand) {
      footer = cell;
    }
  }
  if (!footer) return;
  if (bandPart.empty()) bandPart = footer->Name;
  const AnsiString key = AggregateKey(bandPart, call.Code, call.Expression, call.Flag);
  auto answer = [&](const TvrBand::TAggregate& a) {
    if (a.Code == kAggAvg) value = Variant(a.Count > 0 ? a.Value.AsFloat() / a.Count : 0.0);
    else value = a.Value;
  };
  // The data band the call was registered with: the band it names, or the
  // one that totals the footer's calls. Several data bands may keep a call
  // of the same key (COUNT(MasterData1) and COUNT(MasterData2) in one
  // summary are both "COUNT of nothing" there).
  const AnsiString named = Trim(call.BandName);
  if (TvrBand* keeper = !named.empty() && named != "0" ? DataBandNamed(named) : TotalledBand(footer)) {
    if (auto it = keeper->Values.find(key); it != keeper->Values.end()) answer(it->second);
    return;
  }
  for (auto& first : Bands) {
    for (TvrBand* d = first.get(); d; d = d->Next.get()) {
      if (!d->IsDataBand() && d->Typ != btCrossDataBand) break;
      auto it = d->Values.find(key);
      if (it == d->Values.end()) continue;
      answer(it->second);
      return;
    }
  }
}

void TvrPageBuilder::ResetAggregates(const AnsiString& footerName) {
  for (int t : {btMasterData, btDetailData, btSubDetailData, btCrossDataBand})
    for (TvrBand* d = Bands[static_cast<size_t>(t)].get(); d; d = d->Next.get()) d->ResetAggregates(footerName);
}

void TvrPageBuilder::RewindDataSources() {
  for (auto& first : Bands)
    for (TvrBand* b = first.get(); b; b = b->Next.get()) {
      if (b->DataSource) b->DataSource->First();
      for (auto& [key, a] : b->Values) {
        a.Value = Variant(a.Code == kAggMin ? kAggregateMinStart : 0.0);
        a.Count = 0;
      }
    }
}

void TvrPageBuilder::AddPreparedPage() {
  crossPagesAhead_ = 0;
  PreparedPages.Add(Layout.Paper);
  Engine().PreparedPageNo = PreparedPages.Count() - 1;
  if (OnBeginPage) OnBeginPage(State.FinishedPages);
}

void TvrPageBuilder::ShowBand(TvrBand* band) {
  // The band of objects outside bands prints only when it holds some.
  if (!band || (band->Typ == btNone && !BandExists(band))) return;
  if (Mode == kModeRecord) {
    AddRecord(band, raShow);
    return;
  }
  TRestore<TvrBand*> printing(PrintingBand, band);
  band->Draw();
}

void TvrPageBuilder::ResetBandCounters(TvrBand* band, int value) {
  if (!band) return;
  band->Positionno = value;
  // Repeated values are suppressed again from the first record on.
  for (int i = 0; i < band->Objects.Count(); ++i)
    if (auto* m = dynamic_cast<TvrMemoView*>(band->Objects[i])) m->LastValue.clear();
}

void TvrPageBuilder::RunPageScript() {
  auto& e = Engine();
  if (pageScript_.Count() == 0 || !e.GlobalInterpreter) return;
  Report.BuildContext = this;
  Engine().PageLink = this;
  e.CurView = nullptr;
  e.GlobalInterpreter->DoScript(pageScript_);
}

int TvrPageBuilder::ColumnFooterHeight() const {
  const TvrBand* cf = Bands[btColumnFooter].get();
  return !summaryPrinting_ && BandExists(cf) ? cf->DY : 0;
}

bool TvrPageBuilder::MasterDataEmpty() const {
  TvrBand* first = Bands[btMasterData].get();
  if (!first || !first->DataSource) return false;
  // Each master band over a data set of its own (the bands chained to the
  // first without one print its records).
  for (TvrBand* b = first; b; b = b->Next.get()) {
    if (!b->DataSource) continue;
    b->DataSource->First();
    if (!b->DataSource->Eof()) return false;
  }
  return true;
}

void TvrPageBuilder::FormPage() {
  Report.BuildContext = this;
  Engine().PageLink = this;
  if (hookInstalled_) AggregateHook() = OwnAggregateHook();
  if (!PrintIfEmpty && MasterDataEmpty()) {
    if (State.AppendPage && Mode == kModePrint) ++State.FinishedPages;
    return;
  }
  ColumnFooterDone = false;
  // A host that builds the page itself replaces the title, the data loop
  // and the summary.
  const bool manual = static_cast<bool>(Report.OnManualBuild);
  // A sub-report page only records the bands of its data loop.
  if (Mode == kModeRecord) {
    if (!manual) DataLoop(1);
    return;
  }
  RunPageScript();
  if (State.AppendPage && State.SavedCurY == State.SavedBottom) {
    State.AppendPage = State.AppendFull = false;
    State.FinishedPages = PreparedPages.Count();
  }
  CurBottom = (State.AppendPage && State.AppendFull) ? State.SavedBottom : BottomLimit();
  CurColumn = 0;
  ColumnX = LeftLimit();
  const int finishedBefore = State.FinishedPages;
  if (!State.AppendPage) {
    AddPreparedPage();
    CurY = TopLimit();
    ShowBand(Bands[btOverlay].get());
    ShowBand(Bands[btNone].get());
  } else {
    CurY = State.SavedCurY;
  }
  if (!manual) ShowBand(Bands[btReportTitle].get());
  if (State.FinishedPages == finishedBefore && PreparedPages.Count() <= finishedBefore + 1) {
    TvrBand* ph = Bands[btPageHeader].get();
    if (ph && (ph->Flags & bfOnFirstPage)) ShowBand(ph);
    ShowBand(Bands[btColumnHeader].get());
  }
  if (!manual) {
    DataLoop(1);
    ColumnFooterDone = true;
    ShowBand(Bands[btColumnFooter].get());
    // The column footer is printed already: the summary may use its room.
    summaryPrinting_ = true;
    ShowBand(Bands[btReportSummary].get());
    summaryPrinting_ = false;
    ColumnFooterDone = false;
  } else {
    Report.OnManualBuild(Layout.Page);
  }
  State.SavedCurY = CurY;
  State.SavedBottom = CurBottom;
  if (CurColumn > 0) State.SavedCurY = BottomLimit();
  CurColumn = 0;
  ColumnX = LeftLimit();
  const int n = State.FinishedPages;
  State.AppendFull = false;
  TvrBand* pf = Bands[btPageFooter].get();
  if (!manual && pf && ((State.FinishedPages == 0 && (pf->Flags & bfOnFirstPage)) || (pf->Flags & bfOnLastPage))) {
    // The template's footer keeps its own flags.
    TRestore<uint16_t> flags(pf->Flags, static_cast<uint16_t>(pf->Flags | bfOnFirstPage));
    State.AppendFull = BandExists(pf);
    TRestore<bool> closing(closingLastPage_, true);
    if (State.AppendFull) ShowPageFooters();
  }
  if (OnEndPage) OnEndPage(n);
  State.FinishedPages = n + 1;
}

void TvrPageBuilder::ShowPending() {
  std::vector<TvrBand*> list;
  list.swap(pending_);
  for (TvrBand* b : list)
    if (BandExists(b)) ShowBand(b);
}

bool TvrPageBuilder::GroupBreaks(TvrBand* group, TvrDataset* ds) {
  if (ds->Eof()) return true;
  if (group->LastGroupValue.IsEmpty() || group->LastGroupValue.IsNull()) return true;
  Variant now;
  try {
    if (Engine().GlobalParser) now = Engine().GlobalParser->Calculate(group->GroupCondition);
  } catch (const std::exception& ex) {
    ReportCalcError(ex);
    return true;
  }
  return now.AsString() != group->LastGroupValue.AsString();
}

void TvrPageBuilder::DataLoop(int level) {
  static constexpr int kDataType[] = {0, btMasterData, btDetailData, btSubDetailData};
  int deepest = 0;
  for (int l = 1; l <= 3; ++l)
    if (Bands[static_cast<size_t>(kDataType[l])]) deepest = l;
  if (level > deepest) return;
  for (TvrBand* b = Bands[static_cast<size_t>(kDataType[level])].get(); b; b = b->Next.get()) {
    TvrDataset* ds = b->DataSource;
    if (ds) ds->First();
    if (!ds || ds->Eof()) {
      // A master or detail band asks itself whether its header shows over
      // no records.
      if ((b->Typ == btMasterData || b->Typ == btDetailData) && (b->Flags & bfShowHeaderBand)) ShowBand(b->HeaderBand);
      continue;
    }
    if (Mode == kModeRecord) AddRecord(b, raRewind);
    ResetBandCounters(b, 1);
    b->RecordCounter = 1;
    for (TvrBand* g : b->Groups) {
      ResetBandCounters(g, 0);
      g->RecordCounter = 0;
    }
    // The groups wait for a record that prints. A group remembers the value
    // of its condition when its header prints; it takes it when it is
    // queued as well, so that a group whose header still waits (its first
    // record printed nothing) does not break on an empty value. Recorded
    // bands print only later, at the sub-report's replay.
    auto remember = [&](size_t from) {
      for (size_t k = from; k < b->Groups.size(); ++k) {
        TvrBand* g = b->Groups[k];
        g->RememberGroupValue();
        ++g->Positionno;
        pending_.push_back(g);
      }
    };
    remember(0);
    if (b->HeaderBand) pending_.push_back(b->HeaderBand);
    if (b->FooterBand) ResetAggregates(b->FooterBand->Name);
    while (!ds->Eof() && !State.Terminated()) {
      const size_t mark = pending_.size();
      pending_.push_back(b);
      if (b->PrintIfSubsetEmpty) ShowPending();
      bool printed = true;
      if (level < deepest) {
        DataLoop(level + 1);
        if (!pending_.empty()) {
          if (!b->PrintIfSubsetEmpty) {
            pending_.resize(std::min(pending_.size(), mark));
            printed = false;
          } else {
            ShowPending();
          }
        }
      } else {
        ShowPending();
      }
      ds->Next();
      // Groups, outermost first.
      for (size_t gi = 0; gi < b->Groups.size(); ++gi) {
        TvrBand* g = b->Groups[gi];
        if (!GroupBreaks(g, ds)) continue;
        const bool atEnd = ds->Eof();
        bool steppedBack = false;
        if (!atEnd) {
          try {
            ds->Prior();
            steppedBack = true;
          } catch (const std::exception&) {
          }
        }
        for (size_t k = b->Groups.size(); k-- > gi + 1;) {
          TvrBand* inner = b->Groups[k];
          if (inner->FooterBand) pending_.push_back(inner->FooterBand);
          ResetBandCounters(inner, 0);
          ResetBandCounters(inner->FooterBand, 0);
        }
        if (g->FooterBand) pending_.push_back(g->FooterBand);
        ShowPending();
        if (!atEnd) {
          if (steppedBack) ds->Next();
          if (g->ForceNewPage && g->IsBandVisible) NewPage();
          remember(gi);
          ResetBandCounters(b, 0);
        }
        break;
      }
      if (Mode == kModeRecord) {
        AddRecord(b, raNext);
      } else if (printed) {
        ++RecordNo;
        ++b->RecordCounter;
        ++b->Positionno;
        if (!ds->Eof() && b->ForceNewPage && b->IsBandVisible) NewPage();
      }
    }
    if (!pending_.empty()) pending_.pop_back();
    else ShowBand(b->FooterBand);
  }
}

namespace {

// What a band is, as a message names it.
const char* BandKindText(int type) {
  static const char* const kinds[kBandTypeCount] = {
      "report title",  "report summary",  "page header",      "page footer",       "master header",
      "master data",   "master footer",   "detail header",    "detail data",       "detail footer",
      "sub-detail header", "sub-detail data", "sub-detail footer", "overlay",      "column header",
      "column footer", "group header",    "group footer",     "cross header",      "cross data",
      "cross footer",  "child",           "band"};
  return type >= 0 && type < kBandTypeCount ? kinds[type] : "band";
}

}  // namespace

// A band asks for a new page or column while the one it asked for before is
// still being started: the bands the new page shows (its header, footer,
// overlay, the column's header and footer, the repeated group headers) ask
// for yet another one, page after page, and the build would never end. It
// stops with an error naming the band instead.
bool TvrPageBuilder::EnterBreak(const TvrBand* asking) {
  if (asking && std::find(breaksAsked_.begin(), breaksAsked_.end(), asking) != breaksAsked_.end()) {
    if (!State.Terminated()) {
      auto& e = Engine();
      e.LoadError = true;
      e.LoadErrorText = "The " + AnsiString(BandKindText(asking->Typ)) + " " + asking->Name +
                        " cannot be placed: each new page or column started for it asks for another (it does not fit "
                        "on a page, or it starts a new page itself)";
      if (State.Master) State.Master->Terminated = true;
    }
    return false;
  }
  breaksAsked_.push_back(asking);
  return true;
}

void TvrPageBuilder::NewPage() {
  if (!EnterBreak(PrintingBand)) return;
  struct TLeave {
    std::vector<const TvrBand*>& asked;
    ~TLeave() { asked.pop_back(); }
  } leave{breaksAsked_};
  StartNewPage();
}

void TvrPageBuilder::StartNewPage() {
  if (State.Progress) State.Progress(State.FinishedPages + 1);
  if (!ColumnFooterDone) ShowBand(Bands[btColumnFooter].get());
  ShowPageFooters();
  CurBottom = BottomLimit();
  AddPreparedPage();
  State.AppendPage = false;
  ShowBand(Bands[btOverlay].get());
  ShowBand(Bands[btNone].get());
  CurY = TopLimit();
  ShowBand(Bands[btPageHeader].get());
  ShowBand(Bands[btColumnHeader].get());
}

void TvrPageBuilder::NewColumn(TvrBand* band) {
  if (!EnterBreak(band ? band : PrintingBand)) return;
  struct TLeave {
    std::vector<const TvrBand*>& asked;
    ~TLeave() { asked.pop_back(); }
  } leave{breaksAsked_};
  if (CurColumn < Layout.Columns - 1) {
    ShowBand(Bands[btColumnFooter].get());
    ++CurColumn;
    ColumnX = SumOfSizes(ColumnX, columnWidth_, Layout.ColumnGap);
    CurY = ColumnTop;
    ShowBand(Bands[btColumnHeader].get());
  } else {
    StartNewPage();
  }
  // The group headers above the band again; a group header that starts the
  // new column itself prints there once, in its own right.
  if (!ColumnFooterDone) {
    for (TvrBand* g = Bands[btGroupHeader].get(); g && g != band; g = g->Next.get()) {
      if (g->Flags & bfRepeatHeader) {
        g->Repeating = true;
        ShowBand(g);
        g->Repeating = false;
      }
    }
  }
  if (band && band->IsDataBand() && band->HeaderBand && (band->HeaderBand->Flags & bfRepeatHeader))
    ShowBand(band->HeaderBand);
}

void TvrPageBuilder::ShowPageFooters() {
  CurColumn = 0;
  ColumnX = LeftLimit();
  TvrBand* pf = Bands[btPageFooter].get();
  if (State.FinishedPages == 0 && !(pf && (pf->Flags & bfOnFirstPage))) {
    State.FinishedPages = PreparedPages.Count();
    return;
  }
  while (PreparedPages.Count() > State.FinishedPages) {
    if (!(State.AppendPage && State.AppendFull)) {
      if (OnEndPage) OnEndPage(State.FinishedPages);
      // The footer goes on the page it closes.
      TRestore<int> pageNo(Engine().PreparedPageNo);
      TRestore<int> target(pagesTarget_, State.FinishedPages);
      ShowBand(pf);
    }
    ++State.FinishedPages;
  }
}

TvrBand* TvrPageBuilder::DataBand() const {
  TvrBand* b = PrintingBand;
  if (!b || b->DataSource) return b;
  // A band without a data source of its own counts with the first band of
  // its type, to which it is chained.
  TvrBand* first = Bands[static_cast<size_t>(b->Typ)].get();
  return first ? first : b;
}

bool TvrPageBuilder::GetBuildValue(const AnsiString& name, Variant& value) {
  if (name == "PAGE#") value = Variant(CurrentPageIndex() + 1);
  else if (name == "TOTALPAGES") value = Variant(State.TotalPages);
  else if (name == "LINE#") value = Variant(DataBand() ? DataBand()->Positionno : 0);
  else if (name == "LINETHROUGH#") value = Variant(DataBand() ? DataBand()->RecordCounter : 0);
  else if (name == "COLUMN#") value = Variant(ColumnNo);
  else if (name == "CURRENT#") value = Variant(RecordNo);
  else if (name == "CURY") value = Variant(CurY);
  else if (name == "FREESPACE") value = Variant(CurBottom - CurY);
  else if (name == "PAGEHEIGHT") value = Variant(BottomLimit());
  else if (name == "PAGEWIDTH") value = Variant(RightLimit());
  else if (name == "DATE") value = Variant::FromDateTime(DateOf(State.Started));
  else if (name == "TIME") value = Variant::FromDateTime(TimeOf(State.Started));
  else if (name == "CALCWIDTH") value = Variant(CurrentViewWidth());
  else return false;
  return true;
}

int TvrPageBuilder::CurrentViewWidth() {
  TvrView* v = Engine().CurView;
  if (!v) return 0;
  // A text object measures its prepared text; a [CALCWIDTH] inside that
  // text, met while measuring, counts 0 instead of measuring again.
  if (auto* m = dynamic_cast<TvrMemoView*>(v)) {
    if (measuringWidth_) return 0;
    TRestore<bool> measuring(measuringWidth_, true);
    return m->PreparedTextWidth();
  }
  return v->GetWidth();
}

bool TvrPageBuilder::SetBuildValue(const AnsiString& name, const Variant& value) {
  if (name == "CURY") {
    // Set while the band had asked for new pages or columns, the position
    // applies on the last of them.
    if (TvrBand* b = Engine().CurBand; b && (b->NewPageCount > 0 || b->NewColumnCount > 0)) b->ScriptSetY = true;
    CurY = value.AsInteger();
    return true;
  }
  if (name == "PROGRESS") {
    TvrProgressForm& window = EngineGlobals().BuildProgressForm();
    window.SetMessage(value.IsNullOrEmpty() ? AnsiString() : value.AsString());
    window.ProcessMessages();
    return true;
  }
  // A report page has no dialog to close.
  if (name == "MODALRESULT") return true;
  return false;
}

bool TvrPageBuilder::CallBuildProcedure(const AnsiString& name, const AnsiString& p1) {
  // New pages and columns are counted on the band whose script asks for
  // them; the band starts them before it prints.
  if (name == "NEWPAGE") {
    if (TvrBand* b = Engine().CurBand) ++b->NewPageCount;
  } else if (name == "NEWCOLUMN") {
    if (TvrBand* b = Engine().CurBand) ++b->NewColumnCount;
  } else if (name == "SHOWBAND") {
    ShowBandByName(p1);
  } else return false;
  return true;
}

void TvrPageBuilder::BindDataFields() {
  TReportObjectList& objs = *Layout.Objects;
  for (int i = 0; i < objs.Count(); ++i) {
    TvrView* v = objs[i];
    const AnsiString text = v->Memo.Text();
    if (text.size() <= 2 || text[0] != '[') continue;
    if (dynamic_cast<TvrMemoView*>(v) && (v->Flags & mfTextOnly)) continue;
    v->BoundDataSet = nullptr;
    v->BoundField.clear();
    const size_t close = text.rfind(']');
    if (close == AnsiString::npos || close < 1) continue;
    TDataSet* ds = nullptr;
    AnsiString field;
    try {
      if (!Report.Dictionary.FindField(text.substr(1, close - 1), ds, field)) continue;
    } catch (const std::exception&) {
      continue;  // a name that is no field leaves the object unbound
    }
    v->BoundDataSet = ds;
    v->BoundField = field;
  }
}

bool TvrPageBuilder::PrintingLastPageFooter() const {
  return closingLastPage_ && pagesTarget_ == PreparedPages.Count() - 1;
}

}  // namespace vr

namespace vr {

// ---- cross-tab bands --------------------------------------------------------

int TvrPageBuilder::CurrentPageIndex() const {
  if (pagesTarget_ >= 0) return pagesTarget_;
  if (CrossPrinting) return crossRowPage_ + CrossPageOffset;
  return PreparedPages.Count() - 1 - crossPagesAhead_;
}

void TvrPageBuilder::BeginCross() {
  crossRowPage_ = CurrentPageIndex();
  CrossPrinting = true;
  CrossPageOffset = 0;
}

void TvrPageBuilder::EndCross() {
  CrossPrinting = false;
  CrossPageOffset = 0;
  CrossShift = 0;
  Engine().PreparedPageNo = CurrentPageIndex();
}

void TvrPageBuilder::ContinueCrossColumns() {
  ++CrossPageOffset;
  const int target = crossRowPage_ + CrossPageOffset;
  if (target >= PreparedPages.Count()) {
    AddPreparedPage();
    crossPagesAhead_ = PreparedPages.Count() - 1 - crossRowPage_;
    ShowBand(Bands[btOverlay].get());
    ShowBand(Bands[btNone].get());
    TRestore<TvrBand*> last(LastPrintedBand);
    TRestore<int> y(CurY, TopLimit());
    TvrBand* ph = Bands[btPageHeader].get();
    if (ph && (crossRowPage_ > 0 || (ph->Flags & bfOnFirstPage))) ShowBand(ph);
  }
  Engine().PreparedPageNo = target;
  if (State.Progress) State.Progress(target + 1);
}

bool TvrPageBuilder::ShowBandByName(const AnsiString& name) {
  for (auto& first : Bands)
    for (TvrBand* b = first.get(); b; b = b->Next.get())
      if (b->View && SameText(b->Name, name)) {
        ShowBand(b);
        return true;
      }
  return false;
}

// ---- sub-reports ------------------------------------------------------------

void TvrPageBuilder::MarkSubReportPage() {
  SubReportPage = true;
  for (auto& first : Bands)
    for (TvrBand* b = first.get(); b; b = b->Next.get()) b->ForceNewPage = b->Breaked = false;
}

void TvrPageBuilder::PrepareSubReport(const TvrPageBuilder& parent, int x, int y) {
  ClearRecList();
  PendingBand = nullptr;
  Mode = kModeRecord;
  {
    PageContextScope scope(Report, *this, nullptr);
    FormPage();
  }
  CurY = y;
  CurBottom = parent.CurBottom;
  ColumnX = x;
  Layout.Left = parent.Layout.Left;
  Layout.Top = parent.Layout.Top;
  Layout.Right = parent.Layout.Right;
  Layout.Bottom = parent.Layout.Bottom;
  Layout.Paper.Margins = parent.Layout.Paper.Margins;
  Layout.Paper.UseMargins = parent.Layout.Paper.UseMargins;
  Layout.Columns = 1;
  CurColumn = 0;
  columnWidth_ = SumOfSizes(Layout.Right, -int64_t{Layout.Left});
  LastPrintedBand = nullptr;
}

TvrAggregateHook TvrPageBuilder::OwnAggregateHook() {
  return [this](const TvrAggregateCall& call, Variant& value) { AnswerAggregate(call, value); };
}

void TvrPageBuilder::AddRecord(TvrBand* band, int action) { RecList.push_back({band, action}); }

void TvrPageBuilder::ClearRecList() {
  RecList.clear();
  PlayPosition = 0;
}

bool TvrPageBuilder::PlayRecList() {
  PageContextScope scope(Report, *this, hookInstalled_ ? OwnAggregateHook() : TvrAggregateHook());
  // The recorded bands print now (and what they show in turn).
  TRestore<int> mode(Mode, kModePrint);
  bool stopped = false;
  while (PlayPosition < RecList.size() && !State.Terminated()) {
    const TRecord r = RecList[PlayPosition];
    if (r.Action == raShow) {
      if (PendingBand) {
        // A band of this page whose own sub-reports continue here.
        PendingBand->RunSubReports(true);
      } else {
        const bool needsPage = [&] {
          TRestore<TvrBand*> printing(PrintingBand, r.Band);
          return r.Band->Draw();
        }();
        if (needsPage && !PendingBand) {
          // It prints on the next page; its script has run already.
          r.Band->SkipScriptOnce = true;
          stopped = true;
          break;
        }
      }
      if (PendingBand) {
        stopped = true;
        break;
      }
    } else if (r.Action == raRewind) {
      if (r.Band->DataSource) r.Band->DataSource->First();
      r.Band->Positionno = r.Band->RecordCounter = 1;
    } else if (r.Action == raNext) {
      if (r.Band->DataSource) r.Band->DataSource->Next();
      ++RecordNo;
      ++r.Band->RecordCounter;
      ++r.Band->Positionno;
    }
    ++PlayPosition;
  }
  return stopped;
}

}  // namespace vr
