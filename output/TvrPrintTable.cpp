// The automatic table report.
#include "output/TvrPrintTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/TvrPreview.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrCompositeReport.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrDataset.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/ValueFormatting.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/graphics/TMeasureCanvas.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// The bands name their data source by text, so BuildReport puts these same names into the bands
// that the constructor gives to the two sources. Change them in one place only, here.
constexpr const char* kRowSourceName = "vrGridDBDataSet1";
constexpr const char* kColumnSourceName = "vrGridUserDataSet1";
constexpr const char* kPercentMessage = "The percent must be between 1 and 100";
// The width a text adds to a column around it.
constexpr int kCellPadding = 8;
// Band layout of the inner report: bands are this wide.
constexpr int kBandWidth = 1000;
// Horizontal gap of a cell's text.
constexpr int kCellGapX = 3;

// Decides the side a data cell is aligned to: PrepareCell puts these field types on the right and
// the rest on the left.
bool IsNumeric(const TField& f) {
  switch (f.DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftLargeint: case ftAutoInc: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

// The text a cell shows: a blob's value as a string, any other field's
// display text, trimmed.
AnsiString CellValue(const TField& f) { return Trim(f.IsBlob() ? f.AsString() : f.DisplayText()); }

// Canvas font of a section at 96 dots per inch.
TFont MeasureFont(const TFont& f) { return f; }

// Blanks around the keyword and its case do not matter, so " sum " gives akSum. An empty or
// unknown word gives akNone, which leaves the footer cell of that column empty.
TvrAggregateKind KindOf(const AnsiString& keyword) {
  const AnsiString k = UpperCase(Trim(keyword));
  if (k == "SUM") return akSum;
  if (k == "AVG") return akAvg;
  if (k == "COUNT") return akCount;
  if (k == "MIN") return akMin;
  if (k == "MAX") return akMax;
  return akNone;
}

// The section's line bits and the view's frame bits are separate sets, so they are translated one
// by one instead of being cast.
uint16_t FrameOf(TvrFrameLines lines) {
  uint16_t f = 0;
  if (lines & vrLeft) f |= frLeft;
  if (lines & vrTop) f |= frTop;
  if (lines & vrRight) f |= frRight;
  if (lines & vrBottom) f |= frBottom;
  return f;
}

// Gives the horizontal part alone; callers that want the text centred vertically add alMiddle
// themselves.
int32_t AlignmentOf(TAlignment a) {
  switch (a) {
    case taRightJustify: return alRight;
    case taCenter: return alCenter;
    default: return alLeft;
  }
}

}  // namespace

TvrSectionParams::TvrSectionParams() {
  Font.Name = Utf8ToCp936("宋体");
  Font.Size = 9;
}

// The lower bound matters to FitWidths, which divides by this percentage: a 0 would make its limit
// a division by zero. A refused value leaves the old one in place.
void TvrResizePercent::SetResizePercent(int value) {
  if (value < 1 || value > 100) throw EPercentError(kPercentMessage);
  value_ = value;
}

// The inner report and both data sources are created with this component as owner, so they live as
// long as it does and the handlers set in BuildReport may hold a plain pointer back to it.
TvrCustomPrintDataSet::TvrCustomPrintDataSet(TComponent* owner) : TComponent(owner) {
  Title.Font.Style = fsBold;
  Title.Font.Size = 12;
  Summary.Font.Style = fsItalic;
  Summary.Font.Size = 12;
  Header.Font.Style = fsBold;
  Header.Font.Color = clBlack;
  Header.Color = 0xF0F3F4;
  Footer.Font.Style = fsItalic;
  Footer.Color = 0xC0C0C0;
  report_ = new TvrReport(this);
  report_->SetName("vrGridReport");
  report_->PreviewButtons = PreviewButtons;
  rows_ = new TvrDBDataSet(this);
  rows_->SetName(kRowSourceName);
  columnsSource_ = new TvrUserDataset(this);
  columnsSource_->SetName(kColumnSourceName);
  // The column walk ends after a fixed count of steps; BuildReport supplies that count once the
  // shown columns are known.
  columnsSource_->RangeEnd = reCount;
}

TvrCustomPrintDataSet::~TvrCustomPrintDataSet() = default;

// Drops the pointers to a linked report or data set that is being removed, so that a later
// ShowReport does not use a destroyed object.
void TvrCustomPrintDataSet::Notification(TComponent* component, TOperation op) {
  TComponent::Notification(component, op);
  if (op != TOperation::opRemove) return;
  if (component == ReportBefore) ReportBefore = nullptr;
  if (component == ReportAfter) ReportAfter = nullptr;
  if (static_cast<void*>(component) == static_cast<void*>(DataSet)) DataSet = nullptr;
}

// The result follows the field order of the data set, not the order of VisibleFields. Names match
// without regard to case, names that match no field are passed over, and an empty list selects
// every field.
std::vector<TField*> TvrCustomPrintDataSet::ShownFields() const {
  std::vector<TField*> shown;
  if (!DataSet) return shown;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* f = DataSet->Fields(i);
    if (VisibleFields.empty() ||
        std::any_of(VisibleFields.begin(), VisibleFields.end(), [&](const AnsiString& n) { return SameText(n, f->FieldName()); }))
      shown.push_back(f);
  }
  return shown;
}

int TvrCustomPrintDataSet::ColumnCount() const {
  if (!DataSet) return 0;
  const size_t shown = ShownFields().size();
  return static_cast<int>(shown ? shown : static_cast<size_t>(DataSet->FieldCount()));
}

// k counts from 0. An index outside the shown fields yields the data set's first field, so null
// comes back only when there is no data set or it has no fields.
TField* TvrCustomPrintDataSet::ColumnField(int k) const {
  const std::vector<TField*> shown = ShownFields();
  if (k >= 0 && k < static_cast<int>(shown.size())) return shown[static_cast<size_t>(k)];
  return DataSet && DataSet->FieldCount() > 0 ? DataSet->Fields(0) : nullptr;
}

void TvrCustomPrintDataSet::SelectFields() {
  if (!DataSet || !ChooseFields) return;
  std::vector<AnsiString> names;
  for (int i = 0; i < DataSet->FieldCount(); ++i) names.push_back(DataSet->Fields(i)->FieldName());
  std::vector<bool> selected(names.size(), false);
  // A cancelled choice leaves VisibleFields as it was, and so does a choice with nothing ticked,
  // because an empty list would mean all fields.
  if (!ChooseFields(names, selected)) return;
  std::vector<AnsiString> chosen;
  for (size_t i = 0; i < names.size(); ++i)
    if (i < selected.size() && selected[i]) chosen.push_back(names[i]);
  if (!chosen.empty()) VisibleFields = chosen;
}

// Reads the totals left by MeasureColumns, so it is meaningful only after that walk. A column
// without an aggregate, or an index out of range, gives an empty text.
AnsiString TvrCustomPrintDataSet::FooterText(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
  const TvrColumnInfo& c = columns_[static_cast<size_t>(column)];
  if (c.Kind == akNone) return {};
  // Over no record there is no average, smallest or largest value.
  if ((c.Kind == akAvg || c.Kind == akMin || c.Kind == akMax) && !c.HasValue) return {};
  return FloatToStr(c.Value);
}

// The width is remembered after the handler has had its say, because PrepareCell later sizes the
// cells of the column from columnWidth_.
void TvrCustomPrintDataSet::ColumnWidth(int columnNo, int& width) {
  if (OnPrintColumn) OnPrintColumn(columnNo, width);
  columnWidth_ = width;
}

// Answers the IsPrint() call in the title's script. With no OnPrintRow handler the answer is true,
// and any other function name leaves the value untouched.
void TvrCustomPrintDataSet::UserFunction(const AnsiString& name, Variant& value) {
  if (!SameText(name, "ISPRINT")) return;
  bool isPrint = true;
  if (OnPrintRow) OnPrintRow(isPrint);
  value = Variant(isPrint);
}

// Changes widths_ in place so that the columns together come close to pageWidth. It leaves them
// alone when the difference is zero or beyond the limit, or when widening is ruled out by
// vrsoShrinkOnly.
void TvrCustomPrintDataSet::FitWidths(int pageWidth) {
  const int count = std::min<int>(ColumnCount(), static_cast<int>(widths_.size()));
  long long total = 0;
  for (int i = 0; i < count; ++i) total += widths_[static_cast<size_t>(i)];
  // A table of no width has nothing to fit (and would divide by 0).
  if (total == 0 || count == 0) return;
  const long long diff = pageWidth - total;
  // A smaller percentage allows a larger difference: for a page of 700, 100 percent gives a limit
  // of 700 and 50 percent gives 1400.
  const long long limit = static_cast<long long>(pageWidth / (FitWidth.ResizePercent() / 100.0));
  if (std::llabs(diff) > limit || diff == 0) return;
  if ((FitWidth.ShrinkOptions & vrsoShrinkOnly) && diff >= 0) return;
  std::vector<int> chosen;
  double factor = 0;
  if (!Trim(FitWidth.Fields).empty()) {
    TStringList names;
    AnsiString rest = FitWidth.Fields;
    // Splits the list at semicolons, so "A; B" becomes "A" and "B". The text after the last
    // semicolon is added below the loop.
    for (size_t at; (at = rest.find(';')) != AnsiString::npos; rest.erase(0, at + 1)) names.Add(Trim(rest.substr(0, at)));
    names.Add(Trim(rest));
    long long s = 0;
    for (int i = 0; i < count; ++i) {
      TField* f = ColumnField(i);
      for (int n = 0; n < names.Count(); ++n)
        if (f && !names[n].empty() && names[n] == f->FieldName()) {
          chosen.push_back(i);
          s += widths_[static_cast<size_t>(i)];
          // Stops at the first match, so a field listed twice is chosen once and its width enters
          // the sum once.
          break;
        }
    }
    // The chosen columns cannot absorb an excess larger than their own sum. With a total of 900, a
    // page of 700 and chosen columns of 150 together, 200 exceeds 150 and nothing changes.
    if (s == 0 || total - pageWidth > s) return;
    // The chosen columns take the whole difference while the others keep their width. For a total
    // of 900, a page of 700 and a chosen sum of 400 the factor is -200 / 400 + 1 = 0.5.
    factor = double(pageWidth - total) / s + 1;
  } else {
    for (int i = 0; i < count; ++i) chosen.push_back(i);
    factor = double(pageWidth) / total;
  }
  const long long n = static_cast<long long>(chosen.size());
  for (int i : chosen) {
    int& w = widths_[static_cast<size_t>(i)];
    // Proportional fitting scales the width: 200 at factor 0.5 becomes 99. Otherwise the
    // difference is shared equally. The extra 1 covers the lost remainder: -201 over 4 columns
    // gives -50 each, which would leave 1 too many, while -51 each takes off 204.
    const long long fitted = (FitWidth.ShrinkOptions & vrsoProportional) ? static_cast<long long>(std::trunc(w * factor)) - 1
                                                                         : w + diff / n - 1;
    // A column never gets a width below 0.
    w = static_cast<int>(std::max<long long>(0, fitted));
  }
}

// Returns the orientation for the measured widths without storing it. A paper size given by hand,
// or the option switched off, keeps the current setting. The report's pages are cleared on the
// way, so this has to run before BuildReport adds its page.
uint8_t TvrCustomPrintDataSet::ChooseOrientation() {
  if (!AutoOrientation.Enabled || PageWidth != 0 || PageHeight != 0) return Orientation;
  report_->Pages.Clear();
  // A temporary page, added just to learn the printable width and height; it is removed again
  // before the decision.
  TvrPage& page = report_->Pages.Add();
  // Without a usable printer the new page has no paper: it takes the
  // table's own paper size.
  if (page.PrnInfo.PageWidth <= 0) page.SetPaper(PageSize, 0, 0, 0, kDefaultBin);
  const int W = page.RightLimit() - page.LeftLimit();
  const int Hh = page.BottomLimit() - page.TopLimit();
  long long T = 0;
  for (int i = 0; i < ColumnCount() && i < static_cast<int>(widths_.size()); ++i) T += widths_[static_cast<size_t>(i)];
  report_->Pages.Clear();
  uint8_t result = Orientation;
  // Both values serve as divisors below, and without measured widths there is nothing to decide
  // by.
  if (T == 0 || W <= 0) return result;
  const int limit = 100 - AutoOrientation.ResizePercent();
  if (T > W && Orientation == 0) {
    if (double(W) * 100 / T > limit) result = 1;
  } else if (T < Hh && Orientation == 1) {
    if (double(T) * 100 / W < limit) result = 0;
  }
  return result;
}

// Order matters here: the field choice decides which columns are measured, and measuring may
// change Orientation and clear the report's pages, so both come before the page is set up. Without
// a data set the handlers are connected but no layout is made.
void TvrCustomPrintDataSet::BuildReport() {
  if (ShowSelectFields) SelectFields();
  MeasureColumns();
  TvrReport& r = *report_;
  r.OnBeforePrint = [this](TStringList& memo, TvrView* view) { PrepareCell(memo, view); };
  r.OnPrintColumn = [this](int colNo, int& width) { ColumnWidth(colNo, width); };
  r.OnUserFunction = [this](const AnsiString& name, const Variant&, const Variant&, const Variant&, Variant& v) {
    UserFunction(name, v);
  };
  r.OnBeginDoc = OnBeginDoc;
  r.OnEndDoc = OnEndDoc;
  r.OnBeginPage = OnBeginPage;
  r.OnEndPage = OnEndPage;
  r.Preview = Preview;
  r.PreviewButtons = PreviewButtons;
  if (!DataSet) return;
  rows_->SetDataSet(DataSet);
  rows_->OnFirst = OnFirst;
  rows_->OnNext = OnNext;
  rows_->OnPrior = OnPrior;
  rows_->OnCheckEOF = OnCheckEOF;
  // One step of the column walk for each table column; PrepareCell turns the step number into a
  // field.
  columnsSource_->RangeEndCount = ColumnCount();

  r.Clear();
  TvrPage& page = r.Pages.Add();
  // Margins are scaled by 3.6 and rounded to whole units, so 7 becomes 25.2 and then 25. Dividing
  // by 5.0 keeps the fraction until the rounding.
  page.pgMargins = Rect(RoundToEven(PageMargins.Left * 18 / 5.0), RoundToEven(PageMargins.Top * 18 / 5.0),
                        RoundToEven(PageMargins.Right * 18 / 5.0), RoundToEven(PageMargins.Bottom * 18 / 5.0));
  page.SetPaper(PageSize, PageWidth * 10, PageHeight * 10, Orientation, kDefaultBin);
  // With no left margin the columns start at the printer's own offset, the edge of what it can
  // print.
  const int x0 = page.pgMargins.Left != 0 ? page.pgMargins.Left : page.PrnInfo.OffsetX;
  const int pageWidth = page.RightLimit() - page.LeftLimit();
  // Fitting needs the paper set above. Done before the handler, it leaves the last word to
  // OnCustomizeWidths; done after, it fits the widths the handler chose.
  if (FitWidth.Enabled && FitWidth.ApplyBeforeOnCustomize) FitWidths(pageWidth);
  if (OnCustomizeWidths) OnCustomizeWidths(widths_, ColumnCount(), pageWidth);
  if (FitWidth.Enabled && !FitWidth.ApplyBeforeOnCustomize) FitWidths(pageWidth);

  // One counter serves bands and texts alike, which keeps the names distinct: a title gives
  // vrGridBand1 and vrGridMemo2.
  int number = 1;
  auto band = [&](int type, int left, int top, int width, int height, const AnsiString& source, uint16_t flags) {
    auto* b = page.AddObject(std::make_unique<TvrBandView>());
    b->SetBandType(type);
    b->SetBounds(left, top, width, height);
    b->FormatText = source;
    b->Flags = flags;
    b->Name = "vrGridBand" + IntToStr(number++);
    return b;
  };
  auto text = [&](int left, int top, int width, int height, const AnsiString& t, const TvrSectionParams& style,
                  int32_t alignment) {
    auto* m = page.AddObject(std::make_unique<TvrMemoView>());
    m->SetBounds(left, top, width, height);
    m->Memo.Add(t);
    m->Font = style.Font;
    m->FillColor = style.Color;
    m->FrameTyp = FrameOf(style.Frame);
    m->FrameWidth = static_cast<float>(style.FrameWidth);
    m->Alignment = alignment;
    m->Flags |= flStretched | mfWordWrap;
    m->Name = "vrGridMemo" + IntToStr(number++);
    return m;
  };
  // The bands lie apart from each other so that every text object falls
  // into the band it belongs to.
  if (!Title.Text.empty()) {
    band(btReportTitle, 0, 0, kBandWidth, 30, "", flStretched);
    auto* m = text(0, 0, kBandWidth, 20, Title.Text, Title, AlignmentOf(Title.Align) | alMiddle);
    m->BandAlign = baWidth;
    m->Script.Add("begin");
    // The script reaches UserFunction through OnUserFunction, so an OnPrintRow handler can hide
    // the title.
    m->Script.Add(" Visible := IsPrint()");
    m->Script.Add("end");
  }
  if (PrintOptions & vrpoHeader) {
    band(btMasterHeader, 0, 40, kBandWidth, 30, "",
         flStretched | ((PrintOptions & vrpoHeaderOnEveryPage) ? kBandRepeatOnEveryPage : 0));
    // The bracketed words are markers that PrepareCell recognises and replaces by the column's
    // real text. The width of 20 is a placeholder too and gives way to columnWidth_.
    text(x0, 40, 20, 30, "[Header]", Header, alCenter | alMiddle);
  }
  band(btMasterData, 0, 80, kBandWidth, 18, kRowSourceName, flStretched);
  // This band stands upright across the others and repeats per column, while the master data band
  // repeats per record. The single "[Cell]" text lies where they cross, so it prints once for
  // every record and column; the header and footer texts lie in it too and repeat per column.
  band(btCrossDataBand, x0, 0, 20, kBandWidth, kColumnSourceName, 0);
  text(x0, 80, 20, 18, "[Cell]", Body, alLeft)->GapX = kCellGapX;
  if (PrintOptions & vrpoFooter) {
    band(btMasterFooter, 0, 110, kBandWidth, 30, "", 0);
    text(x0, 110, 20, 30, "[Footer]", Footer, alCenter | alMiddle);
  }
  if (!PageHeader.Text.empty()) {
    band(btPageHeader, 0, 150, kBandWidth, 30, "", 0);
    text(0, 150, 20, 20, PageHeader.Text, PageHeader, AlignmentOf(PageHeader.Align))->BandAlign = baWidth;
  }
  if (!PageFooter.Text.empty()) {
    band(btPageFooter, 0, 190, kBandWidth, 30, "", 0);
    text(0, 190, 20, 20, PageFooter.Text, PageFooter, AlignmentOf(PageFooter.Align))->BandAlign = baWidth;
  }
  if (!Summary.Text.empty()) {
    band(btReportSummary, 0, 230, kBandWidth, 30, "", flStretched);
    text(0, 230, kBandWidth, 20, Summary.Text, Summary, AlignmentOf(Summary.Align) | alMiddle)->BandAlign = baWidth;
  }
}

// Prints the table as part of a composite: ReportBefore, the table itself, then ReportAfter. A
// report without pages is left out.
void TvrCustomPrintDataSet::ShowReport() {
  TvrCompositeReport composite(this);
  composite.PreviewButtons = PreviewButtons;
  composite.DoublePassReport = DoublePassReport ? 1 : 0;
  BuildReport();
  if (DataSet) DataSet->DisableControls();
  // Enables the data set's controls again on leaving the method, also when printing throws.
  struct TEnable {
    TDataSet* ds;
    ~TEnable() {
      if (ds) ds->EnableControls();
    }
  } enable{DataSet};
  if (report_->Pages.Count() > 0) report_->Pages[0].PrintToPrevPage = 0xFFFF;
  if (ReportBefore && ReportBefore->Pages.Count() > 0) composite.Reports.push_back(ReportBefore);
  if (report_->Pages.Count() > 0) composite.Reports.push_back(report_);
  if (ReportAfter && ReportAfter->Pages.Count() > 0) composite.Reports.push_back(ReportAfter);
  composite.Preview = report_->Preview;
  composite.ShowReport();
  // A preview panel keeps showing the pages after the composite is gone:
  // they pass to the table's own report.
  if (composite.Preview) {
    composite.Preview->HandOver(&composite, report_);
    // Built again for another printer, the table's own report makes the same
    // pages when it was the composite's only report.
    report_->CanRebuild = composite.CanRebuild && composite.Reports.size() == 1;
  }
}

// ---- the table of TvrPrintTable --------------------------------------------

void TvrPrintTable::MeasureColumns() {
  if (!DataSet) return;
  if (!AutoWidth && AggregateFields.Count() == 0) return;
  DataSet->DisableControls();
  struct TEnable {
    TDataSet* ds;
    ~TEnable() { ds->EnableControls(); }
  } enable{DataSet};
  TCanvas& canvas = EngineGlobals().MeasureCanvas();
  TRestore<TFont> restore(canvas.Font, MeasureFont(Header.Font));
  const std::vector<TField*> shown = [&] {
    std::vector<TField*> s;
    for (int i = 0; i < ColumnCount(); ++i) s.push_back(ColumnField(i));
    return s;
  }();
  // Starts from empty totals, so printing a second time does not add to the results of the first.
  columns_.assign(shown.size(), TvrColumnInfo{});
  widths_.assign(shown.size(), 0);
  aggregates_ = false;
  DataSet->First();
  for (size_t k = 0; k < shown.size(); ++k) {
    TvrColumnInfo& c = columns_[k];
    c.Field = shown[k];
    c.Kind = KindOf(AggregateFields.Values(c.Field->FieldName()));
    if (!Trim(AggregateFields.Values(c.Field->FieldName())).empty()) aggregates_ = true;
    // The heading sets the starting width, and the values can only widen it.
    widths_[k] = canvas.TextWidth(c.Field->DisplayLabel()) + kCellPadding;
  }
  // Headings were measured in the header's font; from here on the texts are measured in the body's
  // font.
  canvas.Font = MeasureFont(Body.Font);
  recordCount_ = 0;
  for (; !DataSet->Eof(); DataSet->Next()) {
    for (size_t k = 0; k < shown.size(); ++k) {
      TvrColumnInfo& c = columns_[k];
      widths_[k] = std::max(widths_[k], canvas.TextWidth(CellValue(*c.Field)) + kCellPadding);
      if (!aggregates_) continue;
      // A null counts as 0, so the values 4, null and 8 give a minimum of 0. Columns that are
      // counted or have no aggregate are never converted to a number, so a text field can be
      // counted.
      const double v = c.Kind == akNone || c.Kind == akCount || c.Field->IsNull() ? 0 : c.Field->AsFloat();
      switch (c.Kind) {
        case akSum:
        case akAvg:
          c.Value += v;
          c.HasValue = true;
          break;
        case akMin:
          // The first record is taken whatever it holds; without HasValue the initial value would
          // compete as if it were data.
          if (!c.HasValue || v < c.Value) c.Value = v;
          c.HasValue = true;
          break;
        case akMax:
          if (!c.HasValue || v > c.Value) c.Value = v;
          c.HasValue = true;
          break;
        default:
          break;
      }
    }
    ++recordCount_;
  }
  if (aggregates_)
    for (size_t k = 0; k < shown.size(); ++k) {
      TvrColumnInfo& c = columns_[k];
      // The sum is divided by the number of records, nulls included: 4, null and 8 average to 4.
      // This has to come before FooterText, which formats the finished value.
      if (c.Kind == akAvg && recordCount_ > 0) c.Value /= recordCount_;
      if (c.Kind == akCount) c.Value = recordCount_, c.HasValue = true;
      const AnsiString t = FooterText(static_cast<int>(k));
      // A result can be longer than any single value, as a sum often is, so the column is widened
      // to hold it.
      if (!t.empty()) widths_[k] = std::max(widths_[k], canvas.TextWidth(t) + kCellPadding);
    }
  // Goes back to the first record after the walk. The orientation comes last because it depends on
  // the final widths.
  DataSet->First();
  Orientation = ChooseOrientation();
}

// columnNo counts from 1, the widths from 0. Without a measured width, one is estimated from the
// longer of display width and label length: 10 characters at 7 pixels a digit give 70 + 8 = 78.
void TvrPrintTable::ColumnWidth(int columnNo, int& width) {
  const int k = columnNo - 1;
  if (AutoWidth && k >= 0 && k < static_cast<int>(widths_.size())) {
    width = widths_[static_cast<size_t>(k)];
  } else if (TField* f = ColumnField(k)) {
    TCanvas& canvas = EngineGlobals().MeasureCanvas();
    const int zero = [&] {
      TRestore<TFont> restore(canvas.Font, Body.Font);
      return canvas.TextWidth("0");
    }();
    width = std::max<int>(f->DisplayWidth(), static_cast<int>(f->DisplayLabel().size())) * zero + kCellPadding;
  }
  columnWidth_ = width;
  if (OnPrintColumn) {
    OnPrintColumn(columnNo, width);
    // Stored again because the handler may have changed the width, and PrepareCell must size the
    // cell to match.
    columnWidth_ = width;
  }
}

// Called for each object before it prints. A marker text is replaced by the value, label or
// aggregate of the current column and the view takes the column's width; other texts, such as the
// title, keep theirs and count as vrOther.
void TvrPrintTable::PrepareCell(TStringList& memo, TvrView* view) {
  const int column = columnsSource_->RecNo;  // 0-based record of the column walk
  TField* field = ColumnField(column);
  TvrDataSection section = vrOther;
  if (memo.Count() > 0 && field) {
    const AnsiString first = memo[0];
    auto* m = dynamic_cast<TvrMemoView*>(view);
    if (first == "[Cell]") {
      memo.Clear();
      memo.Add(CellValue(*field));
      // Only the horizontal bits are exchanged, so the vertical alignment stays as it was set.
      if (m) m->Alignment = (m->Alignment & ~alHorizontalMask) | (IsNumeric(*field) ? alRight : alLeft);
      section = vrData;
    } else if (first == "[Header]") {
      memo.Clear();
      memo.Add(field->DisplayLabel());
      section = vrHeader;
    } else if (first == "[Footer]") {
      memo.Clear();
      memo.Add(FooterText(column));
      section = vrFooter;
    }
    if (section != vrOther) view->Width = columnWidth_;
  }
  // Runs last, so the handler sees the final text and width and can still change them. The field
  // may be null here.
  if (OnPrintData) OnPrintData(field, memo, view, section);
}

}  // namespace vr
