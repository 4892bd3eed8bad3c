// The grid-table object: its record, bands, drawing in the designer and the
// build hook that turns its cells into report objects. See TOstraGrideView.h.
#include "objects/TOstraGrideView.h"

#include <algorithm>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// Size of the title tab drawn above the grid.
constexpr int kTitleTabWidth = 50, kTitleTabHeight = 18;
// The least Top the object takes.
constexpr int kLeastTop = 2;

// The report's build hook as the grid-table objects set it. One hook serves
// every grid-table object of the report; Users counts the live objects bound
// to it, and lives exactly as long as the hook does (the report's member),
// so an object that outlives its report's hook never touches the report.
struct TGridTableBuildHook {
  TvrReport* Report;
  std::shared_ptr<int> Users;
  void operator()() const { TOstraGrideView::BuildHookHandler(*Report); }
};

}  // namespace

TGridBand::TGridBand() = default;
TGridBand::~TGridBand() = default;

TOstraGrideView::TOstraGrideView() {
  ObjectType = gtAddIn;
  BaseName = "GridTable";
  // The grid object itself is kept out of the output; the copies made by GenerateObjects get
  // Visible 0xFFFF instead.
  Visible = 0;
  FrameTyp = frAll;
  PrintVisible = false;
  Report = Engine().CurReport;
  grid_ = std::make_unique<TRMGridEx>();
  grid_->SetParentReport(Report);
  grid_->AssignCellNames();
  // The band has to go while the row still has its old index, because RemoveBand finds it by that
  // index. Row deletions during a load or save leave Bands alone.
  grid_->OnBeforeDeleteRow = [this](TRMGridEx&, int32_t row) {
    if (!Loading) RemoveBand(row);
  };
  grid_->OnSizeChange = [](TRMGridEx&) {
    if (TvrReportDesigner* d = Engine().CurDesigner) d->SetModified(true);
  };
  SyncBandTexts();
  if (Report) {
    std::shared_ptr<int> users;
    // target() gives null for an empty hook or one of another type; in both cases a new counter
    // and a new hook are set. Otherwise the object joins the counter already in use.
    if (auto* hook = Report->BuildHook.target<TGridTableBuildHook>()) users = hook->Users;
    if (!users) {
      users = std::make_shared<int>(0);
      Report->BuildHook = TGridTableBuildHook{Report, users};
    }
    ++*users;
    // Only the hook holds the counter for good. Once the hook is destroyed, lock() in the
    // destructor gives null and Report is not used.
    hookUsers_ = users;
  }
}

// Clears the hook of the object's own report, and only when no other
// grid-table object of that report is left.
TOstraGrideView::~TOstraGrideView() {
  Design.reset();
  // Published holds plain pointers to views, so they must leave the page's list before the grid
  // and its cells are destroyed.
  UnpublishViews();
  if (std::shared_ptr<int> users = hookUsers_.lock()) {
    // With two grid tables the count goes from 2 to 1 and the hook stays; the second destructor
    // reaches 0 and clears it. Comparing Users makes sure that a hook set later with another
    // counter is left in place.
    if (--*users == 0) {
      auto* hook = Report->BuildHook.target<TGridTableBuildHook>();
      if (hook && hook->Users == users) Report->BuildHook = nullptr;
    }
  }
}

// ---- properties ---------------------------------------------------------------

namespace {
TOstraGrideView& Grid(TvrObject& o) { return static_cast<TOstraGrideView&>(o); }
// The grid lists only its place and its title column; the view's other
// rows still answer scripts.
const TvrPropertyDef kGridProperties[] = {
    {.Name = "Name", .PropType = ptString | ptOneObject, .List = ListViewName},
    {.Name = "Left", .PropType = ptPixels},
    {.Name = "Top", .PropType = ptPixels},
    {.Name = "Width", .PropType = ptPixels},
    {.Name = "Height", .PropType = ptPixels},
    {.Name = "ShowTitle", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Grid(o).ShowTitle()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Grid(o).SetShowTitle(v.AsBoolean()); }},
};
}  // namespace

const TvrPropertyTable TOstraGrideView::Properties =
    MakePropertyTable("TOstraGrideView", &TvrView::Properties, kGridProperties, false);

bool TOstraGrideView::ShowTitle() const { return grid_->GetShowTitle(); }

void TOstraGrideView::SetShowTitle(bool show) {
  // This comes before the test for a change, so even a call with the current value takes the
  // published cells off the page.
  UnpublishViews();
  if (show == grid_->GetShowTitle()) return;
  grid_->SetShowTitle(show);
  SyncBandTexts();
}

int32_t TOstraGrideView::TitleWidth() const { return grid_->GetShowTitle() ? grid_->ColWidths(0) : 0; }

void TOstraGrideView::SetLeft(int v) {
  // Left may be negative as long as the title column's right edge is not: with a title 30 wide,
  // -30 is taken and -31 is ignored. The 64-bit sum cannot overflow.
  if (int64_t{v} + TitleWidth() < 0) return;
  TvrView::SetLeft(v);
  PlacePublishedViews();
}

void TOstraGrideView::SetTop(int v) {
  // A smaller value is ignored rather than raised to the limit, so the object stays where it was.
  if (v < kLeastTop) return;
  TvrView::SetTop(v);
  PlacePublishedViews();
}

void TOstraGrideView::SetWidth(int v) {
  TvrView::SetWidth(v);
  grid_->ClientWidth = std::max(SumOfSizes(v, -1), 0);
}

void TOstraGrideView::SetHeight(int v) {
  TvrView::SetHeight(v);
  grid_->ClientHeight = std::max(SumOfSizes(v, -1), 0);
}

// ---- drawing in the designer ------------------------------------------------------

void TOstraGrideView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  ApplyBandAlign(&canvas);
  DrawRect = TRect{Left, Top, Left + Width, Top + Height};
  canvas.FillRect(DrawRect);
  // The tab starts where the title column ends. With Left 100 and a title 30 wide, it runs from
  // 130 to 180, directly above Top.
  const int x = ClampToInt(int64_t{Left} + TitleWidth());
  canvas.Font = ObjectCaptionFont();
  canvas.Pen = TPen{clBtnFace, 1, TPenStyle::psSolid};
  canvas.Brush.Style = TBrushStyle::bsClear;
  // The outline reaches one pixel past Width and Height; GetClipRegion adds the same pixel.
  canvas.Rectangle(TRect{Left, Top, Left + Width + 1, Top + Height + 1});
  canvas.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
  canvas.FillRect(TRect{x, Top - kTitleTabHeight, x + kTitleTabWidth, Top});
  canvas.Pen = TPen{clBtnShadow, 1, TPenStyle::psSolid};
  canvas.MoveTo(x + kTitleTabWidth - 2, Top - kTitleTabHeight);
  canvas.LineTo(x + kTitleTabWidth - 2, Top);
  canvas.Pen.Color = clBlack;
  canvas.MoveTo(x + kTitleTabWidth - 1, Top - kTitleTabHeight);
  canvas.LineTo(x + kTitleTabWidth - 1, Top);
  // A clear brush lets the caption be written without painting a background over the tab.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(x + 4, Top - kTitleTabHeight + 1, LoadLocaleStr(kTextGridTableTab));
  BeginDraw();
  DrawBackground();
  DrawFrame();
  EndDraw();
}

TRegion TOstraGrideView::GetClipRegion(bool grow) {
  const int64_t m = grow ? 10 : 0;
  TRegion r(TRect{ClampToInt(Left - m), ClampToInt(Top - m), ClampToInt(int64_t{Left} + Width + 1 + m),
                  ClampToInt(int64_t{Top} + Height + 1 + m)});
  const int x = ClampToInt(int64_t{Left} + TitleWidth());
  // The tab lies above Top and so outside the object's rectangle. It is added separately, and the
  // margin of 10 does not apply to it.
  r.Add(TRect{x, Top - kTitleTabHeight, x + kTitleTabWidth, Top});
  return r;
}

void TOstraGrideView::ShowEditor() {
  if (auto& hook = Editor<TvrEditorId::GridTable>()) hook(this);
}

// ---- the designer's side ---------------------------------------------------------------

TvrPage* TOstraGrideView::FindOwnPage() const {
  if (!Report) return nullptr;
  // The page is found by name, so the first page holding any object with this Name is returned.
  for (int p = 0; p < Report->Pages.Count(); ++p)
    if (Report->Pages[p].FindObject(Name)) return &Report->Pages[p];
  return nullptr;
}

// By the entry itself, not by name: an object of the page's own that
// happens to bear a cell's name stays where it is.
void TOstraGrideView::UnpublishViews() {
  for (TvrView* v : Published) {
    v->SetSelected(false);
    if (!PublishedOn) continue;
    TReportObjectList& list = PublishedOn->ObjectList;
    if (const int i = list.IndexOf(v); i >= 0) list.Delete(i);
  }
  // With the list empty, a further call does nothing, so callers can unpublish first without
  // asking whether anything is published.
  Published.clear();
  PublishedOn = nullptr;
}

void TOstraGrideView::PlacePublishedViews() {
  const int x = ClampToInt(int64_t{Left} + TitleWidth());
  // All published views share one spot, 1 by 1 pixel in size, so their bounds on the page say
  // nothing about where their cells lie in the grid.
  for (TvrView* v : Published) v->SetBounds(x, ClampToInt(int64_t{Top} + 10), 1, 1);
}

// ---- the record ---------------------------------------------------------------------

namespace {
// Loading stays set while the grid is read or written, also when that fails.
class TLoadingFlag {
 public:
  explicit TLoadingFlag(bool& flag) : flag_(flag) { flag_ = true; }
  // The flag is set to false, not to its earlier value, so two of these must not be nested on one
  // flag.
  ~TLoadingFlag() { flag_ = false; }

 private:
  bool& flag_;
};

std::unique_ptr<TvrBandView> NewBandObject() {
  std::unique_ptr<TvrView> made = CreateViewByType(gtBand, "");
  auto* band = dynamic_cast<TvrBandView*>(made.get());
  // The cast is tested before release(), so on failure `made` still owns the object and frees it
  // as the exception leaves.
  if (!band) throw EReadError("Grid table: no band object kind");
  made.release();
  std::unique_ptr<TvrBandView> owned(band);
  owned->OwnedByObject = true;
  return owned;
}
}  // namespace

void TOstraGrideView::LoadFromStream(TStream& s) {
  // The cells are made anew: none of the old ones may stay on the page.
  UnpublishViews();
  TvrView::LoadFromStream(s);
  const uint8_t version = Engine().StreamVersion;
  {
    // The inner scope ends the flag right after the grid is read; the bands that follow are read
    // with Loading off.
    TLoadingFlag loading(Loading);
    Bands.clear();
    grid_->LoadFromStream(s, version < kVersionGridBands);
  }
  if (grid_->GetShowTitle()) {
    if (version >= kVersionGridBands) {
      const int32_t n = ReadInteger(s);
      // The count is checked before any band is created, so a damaged one raises an error here and
      // is not used as the loop's limit.
      if (n < 0 || n > grid_->RowCount())
        throw ECorruptTemplate("Grid table " + Name + ": " + IntToStr(n) + " bands for " +
                               IntToStr(grid_->RowCount()) + " rows");
      for (int32_t i = 0; i < n; ++i) {
        auto b = std::make_unique<TGridBand>();
        b->Row = ReadInteger(s);
        b->FirstRow = ReadInteger(s);
        b->LastRow = ReadInteger(s);
        b->Band = NewBandObject();
        b->Band->LoadFromStream(s);
        b->Band->OwnedByObject = true;
        // The row is copied first because the order in which arguments are evaluated is not fixed:
        // reading b->Row in the call itself could happen after b has been moved from.
        const int32_t row = b->Row;
        AddBand(row, std::move(b));
      }
    } else {
      // The older layout has one string per row from row 1 on. An empty one means no band; any
      // other is followed by a band record, and that band covers just its own row.
      for (int32_t r = 1; r < grid_->RowCount(); ++r) {
        if (ReadTemplateString(s).empty()) continue;
        auto b = std::make_unique<TGridBand>();
        b->Row = b->FirstRow = b->LastRow = r;
        b->Band = NewBandObject();
        b->Band->LoadFromStream(s);
        b->Band->OwnedByObject = true;
        AddBand(r, std::move(b));
      }
    }
  }
  SyncBandTexts();
}

void TOstraGrideView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  TLoadingFlag loading(Loading);
  grid_->SaveToStream(s);
  // LoadFromStream reads bands under the same condition, so this test and the order of the three
  // row numbers must match on both sides.
  if (!grid_->GetShowTitle()) return;
  WriteInteger(s, static_cast<int32_t>(Bands.size()));
  for (const auto& b : Bands) {
    WriteInteger(s, b->Row);
    WriteInteger(s, b->FirstRow);
    WriteInteger(s, b->LastRow);
    b->Band->PreparedMode = false;
    b->Band->SaveToStream(s);
  }
}

// ---- bands ------------------------------------------------------------------------------

void TOstraGrideView::AddBand(int32_t row, std::unique_ptr<TGridBand> band) {
  if (!grid_->GetShowTitle() || !band) return;
  band->Row = row;
  for (auto& b : Bands)
    if (b->FirstRow <= row && row <= b->LastRow) {
      b = std::move(band);
      return;
    }
  Bands.push_back(std::move(band));
}

void TOstraGrideView::RemoveBand(int32_t row) {
  if (!grid_->GetShowTitle()) return;
  if (row == kAllGridBands) {
    Bands.clear();
    return;
  }
  // A band is removed whole even when only one of its rows is named. The loop must end after
  // erase, which invalidates the iterator.
  for (auto it = Bands.begin(); it != Bands.end(); ++it)
    if ((*it)->FirstRow <= row && row <= (*it)->LastRow) {
      Bands.erase(it);
      return;
    }
}

// The result still belongs to Bands and is valid only until that band is replaced or removed. It
// is null without a title column or when no band covers the row.
TGridBand* TOstraGrideView::BandForRow(int32_t row) const {
  if (!grid_->GetShowTitle()) return nullptr;
  for (const auto& b : Bands)
    if (b->FirstRow <= row && row <= b->LastRow) return b.get();
  return nullptr;
}

// Column 0 only mirrors Bands, so this has to run after changes to bands or rows. Rows without a
// band get an empty text, which removes names left from before.
void TOstraGrideView::SyncBandTexts() {
  if (!grid_->GetShowTitle()) return;
  const auto& names = EngineGlobals().BandNames;
  for (int32_t r = 1; r < grid_->RowCount(); ++r) {
    const TGridBand* b = BandForRow(r);
    AnsiString text;
    if (b && b->Band) {
      // The mask keeps the low seven bits, so 130 is looked up as 2. An index beyond the names
      // leaves the text empty.
      const size_t t = static_cast<size_t>(b->Band->GetBandType() & 127);
      if (t < names.size()) text = names[t];
    }
    grid_->Cells(0, r)->SetText(text);
  }
}

// ---- commands of the grid editor ------------------------------------------------------

namespace {
void SetDesignerModified() {
  if (TvrReportDesigner* d = Engine().CurDesigner) d->SetModified(true);
}
}  // namespace

void TOstraGrideView::MergeCommand() {
  UnpublishViews();
  SetDesignerModified();
  grid_->MergeSelection();
  const TRect sel = grid_->Selection();
  // Only a selection that includes the title column changes a band's range. The band of the top
  // row is preferred, then that of the bottom row: with rows 2 to 4 selected and a band on row 4
  // alone, that band now covers 2 to 4.
  if (grid_->GetShowTitle() && sel.Left == 0) {
    TGridBand* b = BandForRow(sel.Top);
    if (!b) b = BandForRow(sel.Bottom);
    if (b) {
      b->FirstRow = sel.Top;
      b->LastRow = sel.Bottom;
    }
  }
}

void TOstraGrideView::SplitCommand() {
  UnpublishViews();
  SetDesignerModified();
  grid_->SplitCells(grid_->Selection());
}

void TOstraGrideView::InsertCommand(bool rows, bool before, int32_t count) {
  UnpublishViews();
  SetDesignerModified();
  TRMGridEx& g = *grid_;
  if (rows) {
    const int32_t r = g.Row();
    // Repeating the insert at one index puts all new rows together. After the last row there is no
    // row r + 1 to insert at, so the grid is made longer: with 5 rows, current row 4 and count 2,
    // it gets 7.
    if (before) for (int32_t i = 0; i < count; ++i) g.InsertRow(r);
    else if (r == g.RowCount() - 1) g.SetRowCount(g.RowCount() + count);
    else for (int32_t i = 0; i < count; ++i) g.InsertRow(r + 1);
  } else {
    const int32_t c = g.Col();
    // Columns follow the same three cases as rows.
    if (before) for (int32_t i = 0; i < count; ++i) g.InsertColumn(c);
    else if (c == g.ColCount() - 1) g.SetColCount(g.ColCount() + count);
    else for (int32_t i = 0; i < count; ++i) g.InsertColumn(c + 1);
  }
  SyncBandTexts();
}

void TOstraGrideView::DeleteRowCommand() {
  UnpublishViews();
  SetDesignerModified();
  // The row's band is not removed here but by the OnBeforeDeleteRow handler set in the
  // constructor; the title texts are refreshed afterwards.
  grid_->DeleteRow(grid_->Row());
  SyncBandTexts();
}

void TOstraGrideView::DeleteColumnCommand() {
  UnpublishViews();
  SetDesignerModified();
  grid_->DeleteColumn(grid_->Col());
}

void TOstraGrideView::CellKindCommand(uint8_t kind, const AnsiString& className) {
  UnpublishViews();
  const TRect sel = grid_->Selection();
  for (int32_t r = sel.Top; r <= sel.Bottom; ++r)
    for (int32_t c = sel.Left; c <= sel.Right;) {
      TRMCellInfo* x = grid_->Cells(c, r);
      if (!x) break;
      // A merged cell appears in every row it spans, and the StartRow test changes it only in its
      // first one. Cells that start in the fixed columns, such as band titles, are left alone.
      if (x->StartRow == r && (x->StartCol >= grid_->FixedCols)) ChangeViewType(*x, kind, className);
      // Jumps past a merged cell: one over columns 2 to 4 continues at 5. The max makes sure that
      // c always advances.
      c = std::max(c + 1, x->EndCol + 1);
    }
  grid_->AssignCellNames();
  SetDesignerModified();
  grid_->InvalidateGrid();
}

void TOstraGrideView::ClearBandsCommand() {
  UnpublishViews();
  RemoveBand(kAllGridBands);
  SyncBandTexts();
  grid_->InvalidateGrid();
}

// ---- the build ----------------------------------------------------------------------------

void TOstraGrideView::BuildHookHandler(TvrReport& report) {
  // Cells the designer put on a page are no part of the build.
  std::vector<TOstraGrideView*> grids;
  // The grids are collected before any is unpublished, because unpublishing deletes entries from
  // the very lists this loop walks by index.
  for (int p = 0; p < report.Pages.Count(); ++p)
    for (int i = 0; i < report.Pages[p].ObjectList.Count(); ++i)
      if (auto* g = dynamic_cast<TOstraGrideView*>(report.Pages[p].ObjectList[i])) grids.push_back(g);
  for (TOstraGrideView* g : grids) g->UnpublishViews();
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    // Only the objects the page held when the build started; the copies
    // added on the way are no grid tables.
    const int count = page.ObjectList.Count();
    for (int i = 0; i < count; ++i)
      if (auto* g = dynamic_cast<TOstraGrideView*>(page.ObjectList[i])) g->GenerateObjects(page);
  }
}

// Both ends are included, and an empty range gives 0, so SumWidths(0, -1) is the offset of column
// 0. The sum is kept in 64 bits and clamped only at the end.
int32_t TOstraGrideView::SumWidths(int32_t first, int32_t last) const {
  int64_t sum = 0;
  for (int32_t i = first; i <= last; ++i) sum += grid_->ColWidths(i);
  return ClampToInt(sum);
}

int32_t TOstraGrideView::SumHeights(int32_t first, int32_t last) const {
  int64_t sum = 0;
  for (int32_t i = first; i <= last; ++i) sum += grid_->RowHeights(i);
  return ClampToInt(sum);
}

void TOstraGrideView::GenerateObjects(TvrPage& page) {
  TRMGridEx& g = *grid_;
  // Bands must come before cells: MakeBandCopy stores the Top that MakeCellCopy uses to place the
  // cells of that band.
  if (g.GetShowTitle())
    for (int32_t r = 1; r < g.RowCount(); ++r) MakeBandCopy(page, *g.Cells(0, r));
  for (int32_t r = g.FixedRows; r < g.RowCount(); ++r)
    for (int32_t c = g.FixedCols; c < g.ColCount();) {
      const TRMCellInfo* x = g.Cells(c, r);
      // A merged cell yields one copy, made in its first row from its top left cell.
      if (x->StartRow == r)
        if (const TRMCellInfo* origin = g.Cells(x->StartCol, x->StartRow)) MakeCellCopy(page, *origin);
      c = std::max(c + 1, x->EndCol + 1);
    }
}

void TOstraGrideView::MakeBandCopy(TvrPage& page, const TRMCellInfo& title) {
  const AnsiString name = Name + "Band" + IntToStr(title.StartRow);
  // A title merged over rows 2 to 4 is met three times with StartRow 2, and this check lets only
  // the first visit add a band. It also leaves an object already on the page under that name
  // untouched.
  if (page.FindObject(name)) return;
  TGridBand* b = BandForRow(title.StartRow);
  if (!b || !b->Band) return;
  std::unique_ptr<TvrView> copy = CreateViewByType(b->Band->ObjectType, "");
  if (!copy) return;
  copy->Assign(*b->Band);
  // Name, ownership and visibility are set after Assign so that nothing taken over from the source
  // replaces them. The copy belongs to the page, unlike the grid's own band.
  copy->Name = name;
  copy->OwnedByObject = false;
  copy->Visible = 0xFFFF;
  // The band starts below the rows above it, plus 2 pixels for each row between row 1 and its own.
  // With Top 100, rows 20 high and StartRow 3, that is 100 + 60 + 4 = 164.
  const int64_t top = int64_t{Top} + SumHeights(0, title.StartRow - 1) + 2 * (int64_t{title.StartRow} - 1);
  copy->SetBounds(0, ClampToInt(top), ClampToInt(int64_t{SumWidths(0, grid_->ColCount() - 1)} + 1),
                  SumHeights(title.StartRow, title.EndRow));
  // Must be read before the copy is moved into the page, as the pointer is null afterwards.
  b->Top = copy->Top;
  page.AddObject(std::move(copy));
}

void TOstraGrideView::MakeCellCopy(TvrPage& page, const TRMCellInfo& origin) {
  const AnsiString name = Name + "Memo" + IntToStr(origin.StartCol) + "_" + IntToStr(origin.StartRow);
  if (page.FindObject(name)) return;
  TvrView& source = *origin.View();
  std::unique_ptr<TvrView> copy =
      CreateViewByType(source.ObjectType, source.ObjectType == gtAddIn ? AnsiString(source.ClassName()) : AnsiString());
  if (!copy) return;
  copy->Assign(source);
  copy->Name = name;
  copy->OwnedByObject = false;
  copy->Visible = 0xFFFF;
  const TGridBand* b = BandForRow(origin.StartRow);
  const int64_t left = SumWidths(0, origin.StartCol - 1);
  // Inside a band the offset counts from the band's first row, otherwise from row 0. With a band
  // over rows 3 to 5 placed at 164 and rows 20 high, a cell in row 5 lands at 164 + 40 = 204.
  const int64_t top = b ? SumHeights(b->FirstRow, origin.StartRow - 1) : SumHeights(0, origin.StartRow - 1);
  // A cell in the grid's own colour gets no fill, so only cells coloured differently paint a
  // ground.
  copy->FillColor = origin.GetFillColor() != grid_->Color ? origin.GetFillColor() : clNone;
  if (auto* m = dynamic_cast<TvrMemoView*>(copy.get())) m->Font = origin.GetFont();
  copy->SetBounds(ClampToInt(int64_t{Left} + left), ClampToInt((b ? int64_t{b->Top} : int64_t{Top}) + top),
                  SumWidths(origin.StartCol, origin.EndCol), SumHeights(origin.StartRow, origin.EndRow));
  page.AddObject(std::move(copy));
}

}  // namespace vr
