/*
 * Gives the band object its designer side: property rows, record, picture on the design page,
 * popup menu and XML start tag. During a build a run-time band may stand for the object. Position,
 * size and visibility are then read from and written to that band first, while setters such as the
 * data source or the condition update both the run-time band and the object's own field. Without a
 * run-time band, only the object's fields take part. The type lists near the top decide by band
 * type which property rows are offered and which menu items appear, so both follow a change to a
 * list.
 */
#include "engine/TvrBandView.h"

#include <algorithm>

#include "engine/DesignerHooks.h"
#include "engine/EngineUtils.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrGlobals.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {
constexpr int kTextAutoHeight = 55494, kTextShowHeaderBand = 55495, kTextFormNewPage = 55194,
              kTextPrintIfSubsetEmpty = 55195, kTextBreaked = 55196, kTextOnFirstPage = 55231,
              kTextOnLastPage = 55232, kTextRepeatHeader = 55233, kTextPrintChildIfInvisible = 55440;
// The tab lies outside the band's rectangle, left of a normal band and above a cross band.
// TitleRect and the edge lines in Draw share this value, and the caption offsets 15 and 17 in Draw
// must stay below it to keep the text on the tab.
constexpr int kTitleTabWidth = 18;
// Object version from which a band record carries the master name.
constexpr int kBandMasterObjectVersion = 20;

// The length is deduced from the array, so a type can be added to a list below without touching a
// count.
template <size_t N>
bool In(int t, const int (&set)[N]) {
  return std::find(std::begin(set), std::end(set), t) != std::end(set);
}
// Band types that may stretch to their objects (and offer "auto height").
constexpr int kStretchTypes[] = {btReportTitle,     btReportSummary, btPageHeader,    btMasterHeader,
                                 btMasterData,      btMasterFooter,  btDetailHeader,  btDetailData,
                                 btDetailFooter,    btSubDetailHeader, btSubDetailData, btSubDetailFooter,
                                 btGroupHeader,     btGroupFooter,   btCrossHeaderBand, btChild};
// Band types that may start a new page after they print.
constexpr int kNewPageTypes[] = {btReportTitle,   btReportSummary, btMasterData,    btMasterFooter, btDetailData,
                                 btDetailFooter,  btSubDetailData, btSubDetailFooter, btGroupHeader};
// Band types that may be split across a page break.
constexpr int kBreakTypes[] = {btReportTitle,  btReportSummary,   btMasterHeader,  btMasterData,      btMasterFooter,
                               btDetailHeader, btDetailData,      btDetailFooter,  btSubDetailHeader, btSubDetailData,
                               btSubDetailFooter, btGroupHeader, btGroupFooter,   btChild};
// Header band types that may repeat on every page.
constexpr int kRepeatTypes[] = {btMasterHeader, btDetailHeader, btSubDetailHeader, btGroupHeader, btCrossHeaderBand};

// An unfilled rectangle in the canvas's pen, right and bottom edges excluded.
void Outline(TCanvas& c, const TRect& r) {
  // The corners are pulled in by one pixel: a rectangle from 0,0 to 10,5 is drawn through 9,0 and
  // 9,4 and 0,4. Callers that want the line on Left + Width therefore pass Left + Width + 1.
  c.Polyline({{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1},
              {r.Left, r.Top}});
}

// Changes one bit and leaves the others alone. The complement is computed as int, hence the cast
// back to 16 bits.
void SetFlag(TvrView& v, uint16_t bit, bool on) {
  if (on) v.Flags |= bit;
  else v.Flags &= static_cast<uint16_t>(~bit);
}
}  // namespace


// The band type is the index, so the order of the entries matters: 5 gives TvrMasterData, 21 gives
// TvrChild. Master, detail and sub-detail headers share one tag, and so do their footers, so the
// tag alone does not tell the type. An empty string, also given for a type out of range, makes
// SaveToLr3 write nothing.
const char* BandXmlTag(int t) {
  static const char* const tags[kBandTypeCount] = {
      "TvrReportTitle", "TvrReportSummary", "TvrPageHeader", "TvrPageFooter", "TvrHeader",
      "TvrMasterData",  "TvrFooter",        "TvrHeader",     "TvrDetailData", "TvrFooter",
      "TvrHeader",      "TvrSubDetailData", "TvrFooter",     "",              "TvrColumnHeader",
      "TvrColumnFooter", "TvrGroupHeader",  "TvrGroupFooter", "",             "",
      "",               "TvrChild",         ""};
  return t >= 0 && t < kBandTypeCount ? tags[t] : "";
}

// A new band starts with both page flags set; SaveToLr3 relies on this sense and writes
// PrintOnFirstPage and PrintOnLastPage only when a flag is cleared.
TvrBandView::TvrBandView() {
  ObjectType = gtBand;
  BaseName = "Band";
  Flags = bfOnFirstPage | bfOnLastPage;
  FormatCode = 0;
}

TvrBandView::~TvrBandView() = default;

// ---- properties ----------------------------------------------------------------

TvrRunBand* TvrBandView::RunBand() const { return FindRunBand(*this); }

// Returns true only when a run-time band exists and accepts the name, which ends the assignment in
// SetPropertyValue. The name must already be in upper case. On false, the value goes on to the
// property tables.
bool TvrBandView::SetRunBandValue(const AnsiString& n, const Variant& value) {
  TvrRunBand* band = RunBand();
  // Position, size and visibility are the run-time band's; the object keeps
  // its own.
  return band && band->SetPlaceValue(n, value);
}

// The run-time band's position, size and visibility come first; the rest
// goes through the tables.
void TvrBandView::SetPropertyValue(const AnsiString& name, const Variant& value) {
  if (SetRunBandValue(UpperCase(name), value)) return;
  TvrView::SetPropertyValue(name, value);
}

// Mirrors the setter: during a build a script reads the place the run-time band has now, not the
// designed one. Names the run-time band does not answer fall through to the tables.
Variant TvrBandView::GetPropertyValue(const AnsiString& name) {
  if (TvrRunBand* band = RunBand()) {
    Variant value;
    if (band->GetPlaceValue(UpperCase(name), value)) return value;
  }
  return TvrView::GetPropertyValue(name);
}

// A group header is left out because its FormatText holds a condition, not the name of a source.
// The caller stores the name in FormatText in either case.
void TvrBandView::BindRunDataSource(const AnsiString& name) {
  TvrRunBand* band = RunBand();
  if (!band || band->RunBandType() == btGroupHeader) return;
  // A source the band owned stays alive (the data loop may still be on it)
  // until the object goes.
  band->RebindDataSource(name, retiredSources_);
}

void TvrBandView::LinkRunChildBand(const Variant& value) {
  if (TvrRunBand* band = RunBand()) band->LinkChildBand(value);
}

namespace {

// The cast is unchecked. It holds because these functions are used by rows of the band's own
// table, so they must not be reused for objects of another class.
TvrBandView& Band(TvrObject& o) { return static_cast<TvrBandView&>(o); }

// The flag bit comes from the row's Arg, so one getter and one setter serve all plain flag rows.
Variant GetBandFlag(TvrObject& o, int32_t bit) { return Variant((Band(o).Flags & bit) != 0); }
// Only the object's flag changes here; a run-time band is not told. A flag that it must learn of
// at once needs its own setter, as Breaked has.
void SetBandFlag(TvrObject& o, const Variant& v, int32_t bit) { SetFlag(Band(o), static_cast<uint16_t>(bit), v.AsBoolean()); }

// The listing of a row offered only to some band types.
template <const auto& Types>
bool ForTypes(TvrObject& o, TvrPropListing&) {
  // The list is a template argument, so each use is an ordinary function without captures that can
  // stand in a row's List field.
  return In(Band(o).GetBandType(), Types);
}

// The names of the page's other bands whose type passes, each followed by
// ";", collected only while designing; the names are the values.
AnsiString BandNames(TvrBandView& self, bool (*pick)(int)) {
  // Two fitting bands give "Child1;Child2;", with the separator after the last name too. Outside
  // designing, or without a page, the result is empty.
  AnsiString names;
  TvrPageLink* page = Engine().PageLink;
  if (page && Engine().DocMode == dmDesigning) {
    TReportObjectList& objs = page->Objects();
    for (int i = 0; i < objs.Count(); ++i) {
      TvrView* v = objs[i];
      // The band type is the low byte of FrameTyp, so it is masked before the test. The band
      // itself is skipped, so it is not offered as its own child or master.
      if (v && v != &self && v->ObjectType == gtBand && pick(v->FrameTyp & 0xFF)) names += v->Name + ";";
    }
  }
  return names;
}

bool NotPageFooter(TvrObject& o, TvrPropListing&) { return Band(o).GetBandType() != btPageFooter; }
bool IsType(TvrObject& o, int type) { return Band(o).GetBandType() == type; }

// List decides by band type whether a row is offered, but the getters and setters in the rows do
// not test the type. A script that names a row reaches the field even where the designer would not
// show it.
const TvrPropertyDef kBandProperties[] = {
    {.Name = "ChildBand", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).ChildBand); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Handing the value to the run-time band affects the build in progress; the name stored
       // next is what SaveToStream writes.
       Band(o).LinkRunChildBand(v);
       Band(o).ChildBand = v.AsString();
     },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) {
       if (!NotPageFooter(o, l)) return false;
       l.EnumNames = BandNames(Band(o), [](int bt) { return bt == btChild; });
       return true;
     }},
    {.Name = "PrintChildIfInvisible", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag,
     .Arg = bfPrintChildIfInvisible, .List = NotPageFooter},
    // The value is the view's.
    {.Name = "Stretched", .PropType = ptBoolean,
     .List = [](TvrObject& o, TvrPropListing& l) {
       // The type must be able to stretch, and the row is left out when FindProperty already
       // returns an entry of that name.
       return ForTypes<kStretchTypes>(o, l) && o.FindProperty("Stretched") == nullptr;
     }},
    {.Name = "FormNewPage", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag, .Arg = bfFormNewPage,
     .List = ForTypes<kNewPageTypes>},
    {.Name = "PrintIfSubsetEmpty", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag,
     .Arg = bfPrintIfSubsetEmpty,
     .List = [](TvrObject& o, TvrPropListing&) { return IsType(o, btMasterData) || IsType(o, btDetailData); }},
    {.Name = "ShowHeaderBand", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag,
     .Arg = bfShowHeaderBand,
     .List = [](TvrObject& o, TvrPropListing&) { return IsType(o, btMasterData) || IsType(o, btDetailData); }},
    {.Name = "Breaked", .PropType = ptBoolean, .Get = GetBandFlag,
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // The run-time band gets the new value directly, besides the flag, so a script can switch
       // splitting while the report is being built.
       if (TvrRunBand* band = Band(o).RunBand()) band->SetBreaked(v.AsBoolean());
       SetBandFlag(o, v, bfBreaked);
     },
     .Arg = bfBreaked, .List = ForTypes<kBreakTypes>},
    {.Name = "OnFirstPage", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag, .Arg = bfOnFirstPage,
     .List = [](TvrObject& o, TvrPropListing&) { return IsType(o, btPageHeader) || IsType(o, btPageFooter); }},
    {.Name = "OnLastPage", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag, .Arg = bfOnLastPage,
     .List = [](TvrObject& o, TvrPropListing&) { return IsType(o, btPageFooter); }},
    {.Name = "RepeatHeader", .PropType = ptBoolean, .Get = GetBandFlag, .Set = SetBandFlag, .Arg = bfRepeatHeader,
     .List = ForTypes<kRepeatTypes>},
    // The cross-data band's source; the value is the data source row's below.
    {.Name = "DataSource", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::CrossDataSource>(), true);
       return IsType(o, btCrossDataBand);
     }},
    {.Name = "Columns", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).Columns); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Band(o).Columns = v.AsInteger(); },
     .List = [](TvrObject& o, TvrPropListing&) { return IsDataBandType(Band(o).GetBandType()); }},
    {.Name = "ColumnWidth", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).ColumnWidth); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Band(o).ColumnWidth = v.AsInteger(); },
     .List = [](TvrObject& o, TvrPropListing&) { return IsDataBandType(Band(o).GetBandType()); }},
    {.Name = "ColumnGap", .PropType = ptPixels,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).ColumnGap); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Band(o).ColumnGap = v.AsInteger(); },
     .List = [](TvrObject& o, TvrPropListing&) { return IsDataBandType(Band(o).GetBandType()); }},
    // The source's name is kept in FormatText; while building, the run-time
    // band binds the new source (not a group header's).
    {.Name = "DataSource", .PropType = ptEditor,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).FormatText); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       Band(o).BindRunDataSource(v.AsString());
       Band(o).FormatText = v.AsString();
     },
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataSource>(), true);
       return IsDataBandType(Band(o).GetBandType());
     }},
    // A group header's condition, kept in FormatText: typed in, or built in
    // the designer's group editor.
    {.Name = "Condition", .PropType = ptString,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).FormatText); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       // Condition and DataSource share FormatText, and the band type decides which meaning it
       // has. Setting Condition on a data band would therefore overwrite the name of its source.
       if (TvrRunBand* band = Band(o).RunBand()) band->SetGroupCondition(v.AsString());
       Band(o).FormatText = v.AsString();
     },
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::GroupCondition>());
       return IsType(o, btGroupHeader);
     }},
    {.Name = "Master", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).Master); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Band(o).Master = v.AsString(); },
     .Flags = pdEnumByName,
     .List = [](TvrObject& o, TvrPropListing& l) {
       if (!IsType(o, btGroupHeader)) return false;
       l.EnumNames = BandNames(Band(o), [](int bt) { return IsDataBandType(bt); });
       return true;
     }},
    // Without a run-time band (designing) there is no data: the band is at
    // its end.
    {.Name = "EOF", .PropType = ptNone, .Get = [](TvrObject&, int32_t) { return Variant(true); }},
    // Scripts only.
    {.Name = "NewColumnAfter",
     .Get = [](TvrObject& o, int32_t) { return Variant(Band(o).NewColumnAfter); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Band(o).NewColumnAfter = v.AsInteger(); },
     .Flags = pdUnlisted},
};

}  // namespace

const TvrPropertyTable TvrBandView::Properties =
    MakePropertyTable("TvrBandView", &TvrView::Properties, kBandProperties);

// The view's own methods go first, and any result other than null ends the call. NEXT, PRIOR and
// FIRST are tried only after that, in any letter case, and need a run-time band with a data
// source.
Variant TvrBandView::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                const Variant& p3) {
  Variant result = TvrView::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  TvrRunBand* band = RunBand();
  TvrDataset* data = band ? band->RunDataSource() : nullptr;
  if (!data) return result;
  const AnsiString m = UpperCase(methodName);
  // This moves the run-time band's own source, not a copy of its position, so records a script
  // skips here are gone for the band's further printing as well.
  if (m == "NEXT") data->Next();
  else if (m == "PRIOR") data->Prior();
  else if (m == "FIRST") data->First();
  // The result is still null after a successful move, so the caller cannot tell a move from an
  // unknown method name.
  return result;
}

// ---- record --------------------------------------------------------------------

void TvrBandView::SaveToStream(TStream& s) {
  // Must be set before the view's part is saved, because loading uses the sub-format to decide
  // whether a Master name follows. The fields below carry no names or lengths of their own here,
  // so their order has to match LoadFromStream exactly.
  RecordSubFormat = 1;
  TvrView::SaveToStream(s);
  WriteString(s, ChildBand);
  WriteInteger(s, Columns);
  WriteInteger(s, ColumnWidth);
  WriteInteger(s, ColumnGap);
  WriteInteger(s, NewColumnAfter);
  WriteString(s, Master);
}

void TvrBandView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  // Older streams hold only the view's part. Reading on would consume bytes of whatever follows,
  // so the band's fields keep the values they had.
  if (Engine().StreamVersion < kVersionRecordHeader) return;
  ChildBand = ReadString(s);
  Columns = ReadInteger(s);
  // Width and gap pass through HeldExtent, while the column counts are taken as read. Code that
  // loops over Columns, such as Draw, therefore has to limit itself.
  ColumnWidth = HeldExtent(ReadInteger(s));
  ColumnGap = HeldExtent(ReadInteger(s));
  NewColumnAfter = ReadInteger(s);
  // Format 2 with sub-format 0 gives 20 and has no Master; sub-format 1 gives 21 and the name is
  // read. In the first case Master stays as it was.
  if (RecordFormat * 10 + RecordSubFormat > kBandMasterObjectVersion) Master = ReadString(s);
}

// ---- drawing -------------------------------------------------------------------

AnsiString TvrBandView::Caption() const {
  // Gives for example "name:source", or "name:condition" for a group header. A type beyond the
  // table leaves the part before the colon empty.
  const int t = GetBandType();
  AnsiString name = t < kBandTypeCount ? EngineGlobals().BandNames[static_cast<size_t>(t)] : AnsiString();
  return name + ":" + FormatText;
}

// The text width plus 8 pixels, but at least 100: a caption of 120 pixels gives 128, one of 80
// gives 100. It is measured with the unrotated font, although Draw may turn the text.
int TvrBandView::GetTitleWidth() {
  TFont f = ObjectCaptionFont();
  return std::max(100, TTextMetrics::Instance().TextWidth(f, Caption()) + 8);
}

// A normal band at Left 0, Top 50 with a title of 100 gets the area from -18,50 to 0,150. For a
// cross band the long side is horizontal and the tab ends at the band's top edge.
TRect TvrBandView::TitleRect() {
  const int tw = GetTitleWidth();
  if (IsCrossBand()) return {Left, Top - kTitleTabWidth, Left + tw, Top};
  return {Left - kTitleTabWidth, Top, Left, Top + tw};
}

void TvrBandView::Draw(TCanvas& canvas) {
  auto& e = Engine();
  // Must stay ahead of everything else: the code below not only paints but also overwrites the
  // band's place, which must not happen outside designing.
  if (e.DocMode != dmDesigning) return;
  Canvas = &canvas;
  FrameWidth = 1;
  const bool free = !OwnedByObject;
  TvrPageLink* page = Engine().DesignerPageLink ? Engine().DesignerPageLink : Engine().PageLink;
  // A band that no other object owns always spans the page: a cross band its full height, another
  // band its full width. The stored Left and Width, or Top and Height, are replaced at each
  // drawing, so a page size change shows up by itself.
  if (free && page) {
    auto* p = dynamic_cast<TvrPage*>(page);
    if (IsCrossBand()) {
      Top = 0;
      if (p) Height = p->PrnInfo.PageHeight;
    } else {
      Left = 0;
      Width = p ? p->PrnInfo.PageWidth : page->RightLimit() + page->LeftLimit();
    }
  }
  TCanvas& c = canvas;
  c.Brush.Style = TBrushStyle::bsPattern;
  c.Brush.Color = clSilver;
  c.Brush.PatternBack = clWhite;
  // Neighbouring rows have opposite bits, which mixes silver and white pixel by pixel like a
  // chessboard.
  for (int i = 0; i < 8; ++i) c.Brush.Pattern[static_cast<size_t>(i)] = (i % 2) ? 0xAA : 0x55;
  c.FillRect({Left, Top, Left + Width + 1, Top + Height + 1});
  c.Font = ObjectCaptionFont();
  c.Pen = TPen{clBtnFace, 1, TPenStyle::psSolid};
  Outline(c, {Left, Top, Left + Width + 1, Top + Height + 1});
  if (Columns > 1 && page) {
    c.Pen = TPen{clBlack, 1, TPenStyle::psDot};
    // Only the columns the page can show: those that start inside the
    // band's width, and never more than it has pixels (a template may hold
    // any count, a billion columns or a step of zero or less).
    const int left = page->LeftLimit();
    const int right = SumOfSizes(Left, Width);
    // Added in 64 bits, since the sum of two large 32-bit values could overflow.
    const int64_t step = int64_t{ColumnWidth} + ColumnGap;
    const int64_t shown = std::min<int64_t>(Columns, std::max<int64_t>(1, int64_t{right} - left + 1));
    for (int64_t i = 0; i < shown; ++i) {
      const int x = SumOfSizes(left, i * step);
      // With the left limit at 40, the right edge at 700 and a step of 210, columns start at 40,
      // 250, 460 and 670; the next, at 880, ends the loop. A column that starts inside is drawn
      // even if it ends outside. A step of zero or less draws just the first one.
      if (x > right || (step <= 0 && i > 0)) break;
      Outline(c, {x, Top, SumOfSizes(x, ColumnWidth), SumOfSizes(Top, Height)});
    }
  }
  const AnsiString caption = Caption();
  const int tw = GetTitleWidth();
  if (e.ShowBandTitles && free) {
    c.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
    const TRect tab = TitleRect();
    c.FillRect(tab);
    if (!IsCrossBand()) {
      c.Pen = TPen{clBtnShadow, 1, TPenStyle::psSolid};
      c.MoveTo(Left - kTitleTabWidth, Top + tw - 2);
      c.LineTo(Left, Top + tw - 2);
      c.Pen.Color = clBlack;
      c.MoveTo(Left - kTitleTabWidth, Top + tw - 1);
      c.LineTo(Left, Top + tw - 1);
      c.Pen.Color = clBtnHighlight;
      c.MoveTo(Left - kTitleTabWidth, Top + tw - 1);
      c.LineTo(Left - kTitleTabWidth, Top);
      TFont f = ObjectCaptionFont();
      f.Orientation = 900;
      c.Font = f;
      // Orientation counts tenths of a degree, so 900 makes the text run upwards and it has to
      // start at its lower end. A caption of 120 pixels starts at Top + 124 and ends near Top + 4,
      // leaving 4 pixels at each end of the 128-pixel tab.
      c.TextOut(Left - 15, Top + TTextMetrics::Instance().TextWidth(ObjectCaptionFont(), caption) + 4, caption);
    } else {
      c.Pen = TPen{clBtnShadow, 1, TPenStyle::psSolid};
      c.MoveTo(Left + tw - 2, Top - kTitleTabWidth);
      c.LineTo(Left + tw - 2, Top);
      c.Pen.Color = clBlack;
      c.MoveTo(Left + tw - 1, Top - kTitleTabWidth);
      c.LineTo(Left + tw - 1, Top);
      c.TextOut(Left + 4, Top - 17, caption);
    }
  } else {
    // Without a tab the caption goes inside the band, with a clear brush so that the pattern shows
    // through behind the letters.
    c.Brush.Style = TBrushStyle::bsClear;
    if (IsCrossBand()) {
      TFont f = ObjectCaptionFont();
      f.Orientation = 900;
      c.Font = f;
      c.TextOut(Left + 2, Top + 94, caption);
    } else {
      c.TextOut(Left + 4, Top + 2, caption);
    }
  }
}

// With titles shown, the tab has to be added because it lies outside the band's rectangle;
// otherwise it would be missing from the area. The extra pixel without grow takes in the outline
// that Draw puts on Left + Width and Top + Height.
TRegion TvrBandView::GetClipRegion(bool grow) {
  if (!Engine().ShowBandTitles) return TvrView::GetClipRegion(grow);
  TRegion r;
  if (grow)
    r.Add({Left - 10, Top - 10, Left + Width + 10, Top + Height + 10});
  else
    r.Add({Left, Top, Left + Width + 1, Top + Height + 1});
  r.Add(TitleRect());
  return r;
}

// ---- designer menu ---------------------------------------------------------------

void TvrBandView::FillPopupMenu(TvrPopupMenu& menu) {
  const int t = GetBandType();
  // The view's common items are added only for types that can stretch. Auto height changes just
  // this band, and only when its restrictions allow it.
  if (In(t, kStretchTypes)) {
    TvrView::FillPopupMenu(menu);
    menu.AddCheck(LoadLocaleStr(kTextAutoHeight), (Flags & bfAutoHeight) != 0, true, [this](bool on) {
      if (Restrictions & vrNoModify) return;
      if (auto* d = Engine().CurDesigner) d->BeforeChange();
      SetFlag(*this, bfAutoHeight, on);
      if (auto* d = Engine().CurDesigner) d->AfterChange();
    });
  } else if (t == btPageFooter) {
    menu.AddSeparator();
  }
  // The check mark shows this band's flag, but a click changes the selected views, apart from
  // those restricted by vrNoModify. The callback captures the bit by value because it runs after
  // this method has returned.
  auto forSelected = [&menu](int text, uint16_t bit, bool checked) {
    menu.AddCheck(LoadLocaleStr(text), checked, true, [bit](bool on) {
      ChangeSelectedViews(vrNoModify, [bit, on](TvrView& v) { SetFlag(v, bit, on); });
    });
  };
  // Changes this band alone, between BeforeChange and AfterChange when there is a designer. The
  // callback keeps a pointer to the band, so the menu must not be used after the band is
  // destroyed.
  auto forThis = [this, &menu](int text, uint16_t bit) {
    menu.AddCheck(LoadLocaleStr(text), (Flags & bit) != 0, true, [this, bit](bool on) {
      if (Restrictions & vrNoModify) return;
      if (auto* d = Engine().CurDesigner) d->BeforeChange();
      SetFlag(*this, bit, on);
      if (auto* d = Engine().CurDesigner) d->AfterChange();
    });
  };
  if (In(t, kNewPageTypes)) forSelected(kTextFormNewPage, bfFormNewPage, (Flags & bfFormNewPage) != 0);
  if (t == btMasterData || t == btDetailData) {
    forSelected(kTextPrintIfSubsetEmpty, bfPrintIfSubsetEmpty, (Flags & bfPrintIfSubsetEmpty) != 0);
    forSelected(kTextShowHeaderBand, bfShowHeaderBand, (Flags & bfShowHeaderBand) != 0);
  }
  if (In(t, kBreakTypes)) forSelected(kTextBreaked, bfBreaked, (Flags & bfBreaked) != 0);
  if (t == btPageHeader || t == btPageFooter) forThis(kTextOnFirstPage, bfOnFirstPage);
  if (t == btPageFooter) forThis(kTextOnLastPage, bfOnLastPage);
  if (In(t, kRepeatTypes)) forThis(kTextRepeatHeader, bfRepeatHeader);
  if (t != btPageFooter) forThis(kTextPrintChildIfInvisible, bfPrintChildIfInvisible);
}

// ---- XML report form ---------------------------------------------------------------

void TvrBandView::SaveToLr3(TStream& s) {
  const int t = GetBandType();
  const AnsiString tag = BandXmlTag(t);
  if (tag.empty()) return;
  AnsiString out = "<" + tag;
  // Values are inserted as they are. Free text such as the name or condition must go through
  // EscapeXmlText first, or a quote in it would end the attribute early; numbers need no escaping.
  auto attr = [&out](const char* name, const AnsiString& value) {
    out += AnsiString(" ") + name + "=\"" + value + "\"";
  };
  attr("Name", EscapeXmlText(Name));
  attr("Left", IntToStr(Left));
  attr("Top", IntToStr(Top));
  attr("Width", IntToStr(Width));
  attr("Height", IntToStr(Height));
  attr("Columns", IntToStr(Columns));
  attr("ColumnWidth", IntToStr(ColumnWidth));
  attr("ColumnGap", IntToStr(ColumnGap));
  // From here on an attribute appears only when it has something to say: a hidden band, a set
  // flag, or a cleared page flag. A visible band with the constructor's flags gets none of them.
  if (!IsVisible()) attr("Visible", "False");
  if (Flags & bfStretched) attr("Stretched", "True");
  if (Flags & bfFormNewPage) attr("StartNewPage", "True");
  if (Flags & bfPrintIfSubsetEmpty) attr("PrintIfDetailEmpty", "True");
  if (Flags & bfBreaked) attr("AllowSplit", "True");
  if (!(Flags & bfOnFirstPage)) attr("PrintOnFirstPage", "False");
  if (!(Flags & bfOnLastPage)) attr("PrintOnLastPage", "False");
  if (Flags & bfRepeatHeader) attr("ReprintOnNewPage", "True");
  if (Flags & bfPrintChildIfInvisible) attr("PrintChildIfInvisible", "True");
  // Writes the name of a handler, not the script text: a band called Band1 with a script gets
  // "Band1OnBeforePrint".
  if (Script.Count() > 0) attr("OnBeforePrint", EscapeXmlText(Name) + "OnBeforePrint");
  if (IsDataBandType(t)) attr("DataSet", EscapeXmlText(FormatText));
  if (t == btGroupHeader) attr("Condition", EscapeXmlText(FormatText));
  // The text ends after the last attribute with the tag still open, so whatever is written to the
  // stream next continues this tag.
  s.WriteBytes(out);
}

}  // namespace vr
