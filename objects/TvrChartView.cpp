// TvrChartView: collecting, top-N grouping, drawing and the record.
#include "objects/TvrChartView.h"

#include <algorithm>
#include <cctype>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPropertyTable.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// The thousands separator of the system's fixed number format.
constexpr char kThousandsSeparator = ',';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty line stays empty, because a lone ";" would split into one blank item where "" splits
// into none. With the closing ";" in place, the number of semicolons equals the number of items,
// and BuildChart relies on that when it compares the two lines.
AnsiString EndWithSemicolon(AnsiString line) {
  if (!line.empty() && line.back() != ';') line += ';';
  return line;
}

// The first `limit` bytes of a text, never ending inside a character.
AnsiString CutToBytes(const AnsiString& s, size_t limit) {
  // `end` moves by whole characters and stops before the one that would pass the limit. With a
  // limit of 255, a two-byte character starting at byte 254 is left out and 254 bytes are
  // returned.
  size_t end = 0;
  while (end < s.size()) {
    const size_t n = CharLength(s, end);
    if (end + n > limit) break;
    end += n;
  }
  return s.substr(0, end);
}

// Puts `a` in the first "%s" and `b` in the next one. A text with fewer placeholders simply drops
// what does not fit, so a translation may leave one out.
AnsiString Replace2(AnsiString text, const AnsiString& a, const AnsiString& b) {
  for (const AnsiString* part : {&a, &b}) {
    const size_t at = text.find("%s");
    if (at == AnsiString::npos) break;
    text.replace(at, 2, *part);
  }
  return text;
}

}  // namespace

// Blank items between semicolons are kept, since captions and values are matched by position:
// "a;;b;" gives "a", "" and "b". After a closing ";" `start` equals the size and the loop ends, so
// no extra blank item appears.
std::vector<AnsiString> SplitChartItems(const AnsiString& line) {
  std::vector<AnsiString> items;
  size_t start = 0;
  while (start < line.size()) {
    const size_t semi = line.find(';', start);
    if (semi == AnsiString::npos) {
      items.push_back(line.substr(start));
      break;
    }
    items.push_back(line.substr(start, semi - start));
    start = semi + 1;
  }
  return items;
}

// Finds the span from the first "-" or digit to the last digit, then converts it without its
// separators. "USD -5.50 net" gives -5.5, while "12-5" keeps its inner "-" and fails to convert.
bool ChartItemNumber(const AnsiString& item, double& value) {
  value = 0;
  const AnsiString t = Trim(item);
  // Walk whole characters: a four-byte character may hold digit bytes.
  size_t first = AnsiString::npos, last = 0;
  for (size_t i = 0; i < t.size(); i += CharLength(t, i)) {
    const bool single = CharLength(t, i) == 1;
    if (single && first == AnsiString::npos && (t[i] == '-' || IsDigit(t[i]))) first = i;
    if (single && IsDigit(t[i]) && first != AnsiString::npos) last = i + 1;
  }
  // A text with a "-" but no digit leaves `last` at 0, so it is refused here along with texts that
  // hold neither.
  if (first == AnsiString::npos || last <= first) return false;
  AnsiString number;
  for (size_t i = first; i < last; ++i)
    if (t[i] != kThousandsSeparator) number += t[i];
  // The value is set back to 0 on failure, as callers add it to the chart whether or not the
  // conversion succeeded.
  return TryStrToFloat(number, value) || (value = 0, false);
}

// Rewrites both lines in place. Captions "A;B;C;D;" with values "5;9;5;1;", topCount 2 and others
// "Rest" become "B;A;Rest;" and "9;5;6;": A stays ahead of C because it was collected first, and 5
// + 1 goes into the rest.
void ChartTopGroups(AnsiString& captions, AnsiString& values, int topCount, const AnsiString& others,
                    std::vector<AnsiString>* notNumbers) {
  const std::vector<AnsiString> c = SplitChartItems(captions), v = SplitChartItems(values);
  struct TPair {
    double Value;
    AnsiString Caption;
  };
  std::vector<TPair> pairs;
  // Pairs are formed up to the shorter line. BuildChart has already refused lines of different
  // counts, but another caller would lose the surplus items.
  for (size_t i = 0; i < c.size() && i < v.size(); ++i) {
    double number = 0;
    if (!ChartItemNumber(v[i], number) && notNumbers) notNumbers->push_back(v[i]);
    pairs.push_back({number, c[i]});
  }
  // Numbers compare as numbers; equal ones keep their order, and none is lost.
  std::stable_sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) { return a.Value > b.Value; });
  captions.clear();
  values.clear();
  // A negative topCount counts as 0, which would otherwise turn into a huge size_t and keep each
  // pair.
  const size_t kept = std::min(pairs.size(), static_cast<size_t>(std::max(0, topCount)));
  for (size_t i = 0; i < kept; ++i) {
    values += FloatToStr(pairs[i].Value) + ";";
    captions += CutToBytes(pairs[i].Caption, kChartCaptionLimit) + ";";
  }
  double rest = 0;
  for (size_t i = kept; i < pairs.size(); ++i) rest += pairs[i].Value;
  if (!others.empty()) {
    captions += others + ";";
    values += FloatToStr(rest) + ";";
  }
}

TvrChartView::TvrChartView() {
  ObjectType = gtAddIn;
  BaseName = "Chart";
  Flags |= mfHookList;
  Chart.FrameVisible = false;
}

namespace {
const TvrPropertyDef kChartProperties[] = {
    {.Name = "Chart", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* v = static_cast<TvrChartView*>(&o);
       // The callback holds a bare pointer to the object, so it must not be run after the object
       // is destroyed.
       l.Editor = [v] { v->ShowEditor(); };
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TvrChartView::Properties = MakePropertyTable("TvrChartView", &TvrView::Properties, kChartProperties);

// Compares the engine's current view with the two source names and appends its first text line to
// a line of Memo. With one series per caption, the sequence Q1, 5, 7, Q2, 3 gives "Q1;Q2;", "5;7;"
// and "3;". A caption object must therefore be hooked before the values that belong to it.
void TvrChartView::HookView() {
  TvrView* v = Engine().CurView;
  if (!v) return;
  if (!LegendObjectName.empty() && !ValueObjectName.empty() && Memo.Count() < 2) {
    Memo.Clear();
    Memo.Add(AnsiString());
    Memo.Add(AnsiString());
  }
  int target = -1;
  if (SameText(v->Name, LegendObjectName)) {
    ++SeriesCounter;
    target = 0;
  } else if (SameText(v->Name, ValueObjectName)) {
    target = SeriesCounter;
  }
  if (Options.SingleSeries) SeriesCounter = 1;
  if (target < 0) return;
  while (Memo.Count() <= target) Memo.Add(AnsiString());
  // An empty first line still adds its ";" and so keeps its position. A text without lines adds
  // nothing, which leaves the counts unequal.
  if (v->EvaluatedText.Count() > 0) Memo.SetString(target, Memo[target] + v->EvaluatedText[0] + ";");
}

// The set is kept per chart object and keyed by the item's text, so two points with the same
// unreadable text lead to one warning.
void TvrChartView::Report(const std::vector<AnsiString>& notNumbers) {
  auto& warn = OstraHackGlobals().WarningHook;
  for (const AnsiString& item : notNumbers) {
    // Each item is told once, however often the page is drawn.
    if (!reported_.insert(item).second || !warn) continue;
    warn(Replace2(LoadLocaleStr(kTextChartNotANumber), Name, item));
  }
}

void TvrChartView::Paint() {
  Chart.Color = FillColor == clNone ? clWhite : FillColor;
  TMetafile picture;
  // The layout depends on the saved object size alone. DrawRect only scales the finished picture,
  // so a zoomed page does not rearrange the chart.
  Chart.RenderTo(picture, SavedCoords.Width, SavedCoords.Height);
  if (Canvas) Canvas->StretchDraw(DrawRect, picture);
}

bool TvrChartView::BuildChart() {
  // Without data the stored picture is drawn, or else Chart as it stands. Both cases return true,
  // so Draw does not paint the background over them.
  if (!HasDataMode()) {
    if (Picture.Width() > 0 && Picture.Graphic()) {
      if (Canvas) Canvas->StretchDraw(DrawRect, *Picture.Graphic());
    } else {
      Paint();
    }
    return true;
  }
  TChart& ch = Chart;
  // Chart lives as long as the object, so the series of an earlier drawing would pile up if they
  // were not removed first.
  ch.FreeAllSeries();
  ch.FrameVisible = false;
  ch.LeftWallColor = ch.BottomWallColor = ch.BackWallColor = clNone;
  ch.View3D = Options.Show3D;
  ch.LegendVisible = Options.ShowLegend;
  const uint8_t charset = static_cast<uint8_t>(EngineGlobals().DefaultCharset);
  for (TFont* f : {&ch.TitleFont, &ch.LegendFont, &ch.AxisFont}) f->Charset = charset;
  ch.AxisVisible = Options.ShowAxes;
  const bool pie = Options.ChartType == cstPie;
  ch.View3DWalls = !pie;
  ch.Orthogonal = !pie;
  ch.Elevation = 315;
  ch.Rotation = 360;
  // The type is a raw byte from the record. It is checked before the cast, and an unknown one
  // makes Draw show just background and frame; an unknown marks style below falls back to showing
  // values.
  if (Options.ChartType >= kChartSeriesTypeCount) return false;
  const auto type = static_cast<TChartSeriesType>(Options.ChartType);
  const auto marks =
      static_cast<TSeriesMarksStyle>(Options.MarksStyle < kMarksStyleCount ? Options.MarksStyle : uint8_t{smsValue});
  AnsiString captions = Memo.Count() > 0 ? Memo[0] : AnsiString();
  AnsiString values = Memo.Count() > 1 ? Memo[1] : AnsiString();
  if (captions.empty() || values.empty()) return false;
  captions = EndWithSemicolon(captions);
  values = EndWithSemicolon(values);
  auto newSeries = [&]() -> TChartSeries& {
    TChartSeries& s = ch.AddSeries(type);
    s.MarksVisible = Options.ShowMarks;
    s.MarksStyle = marks;
    s.MarksFont.Charset = charset;
    return s;
  };
  std::vector<AnsiString> notNumbers;
  if (Options.SingleSeries) {
    TChartSeries& s = newSeries();
    s.ColorEachPoint = Options.ColorEachPoint;
    const auto p = static_cast<int>(std::count(captions.begin(), captions.end(), ';'));
    if (p != static_cast<int>(std::count(values.begin(), values.end(), ';'))) return false;
    // Grouping runs only when it would leave something out: with 5 items a TopCount of 5 or more
    // changes nothing, and neither does 0.
    if (Options.TopCount > 0 && Options.TopCount < p)
      ChartTopGroups(captions, values, Options.TopCount, OthersCaption, &notNumbers);
    const std::vector<AnsiString> c = SplitChartItems(captions), v = SplitChartItems(values);
    for (size_t i = 0; i < c.size() && i < v.size(); ++i) {
      double number = 0;
      // After grouping the values are number texts already, so this finds unreadable items just in
      // lines that were not grouped. Such an item is still added, as 0, to keep the points and
      // captions aligned.
      if (!ChartItemNumber(v[i], number)) notNumbers.push_back(v[i]);
      s.Add(number, c[i]);
    }
  } else {
    const std::vector<AnsiString> c = SplitChartItems(captions);
    if (Memo.Count() != static_cast<int>(c.size()) + 1) return false;
    for (size_t k = 1; k <= c.size(); ++k) {
      TChartSeries& s = newSeries();
      s.Title = c[k - 1];
      for (const AnsiString& item : SplitChartItems(EndWithSemicolon(Memo[static_cast<int>(k)]))) {
        double number = 0;
        if (!ChartItemNumber(item, number)) notNumbers.push_back(item);
        s.Add(number);
      }
    }
  }
  Report(notNumbers);
  Paint();
  return true;
}

// `drawn` stays false when drawing is disabled, when BuildChart refuses the data and when it
// raises. In each case the background takes the chart's place, and the frame and EndDraw still
// follow.
void TvrChartView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  EvaluatedText = Memo;
  BeginDraw();
  bool drawn = false;
  if (!Engine().DrawingDisabled) {
    try {
      drawn = BuildChart();
    } catch (const std::exception& e) {
      // A chart that cannot be drawn shows its ground and frame; a drawing
      // never raises out of a page.
      if (auto& warn = OstraHackGlobals().WarningHook) warn(Name + ": " + e.what());
    }
  }
  if (!drawn) DrawBackground();
  DrawFrame();
  EndDraw();
}

void TvrChartView::PrintToStream(TStream& stream) {
  // The base must print first, while Memo still holds the collected lines.
  TvrView::PrintToStream(stream);
  // The next occurrence collects afresh, its series counted from the first
  // again (else each later chart of one series per caption would hold empty
  // lines for the series before it, and draw nothing).
  Memo.Clear();
  SeriesCounter = 0;
}

// The field order is the record format and must match LoadFromStream step by step. The kind byte
// comes first because it decides how the rest is read.
void TvrChartView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  if (HasDataMode()) {
    WriteByte(s, kChartRecordData);
    const TvrChartOptions& o = Options;
    WriteByte(s, o.ChartType);
    for (bool b : {o.Show3D, o.SingleSeries, o.ShowLegend, o.ShowAxes, o.ShowMarks, o.ColorEachPoint}) WriteBool(s, b);
    WriteByte(s, o.MarksStyle);
    WriteInteger(s, o.TopCount);
    // The reserved bytes go back as they were read and fill the block to its fixed size: 1 + 6 + 1
    // + 4 + 36 = 48 bytes.
    s.WriteBuffer(o.Reserved.data(), o.Reserved.size());
    WriteString(s, LegendObjectName);
    WriteString(s, ValueObjectName);
    WriteString(s, OthersCaption);
    return;
  }
  WriteByte(s, kChartRecordPicture);
  // A picture read from a record goes back out as it came; only an object
  // without one records its chart.
  std::string bytes = Picture.Bytes();
  if (Picture.Empty()) {
    TMetafile picture;
    Chart.Color = FillColor == clNone ? clWhite : FillColor;
    Chart.RenderTo(picture, Width, Height);
    TMemoryStream out;
    picture.SaveToStream(out);
    bytes = out.Bytes();
  }
  WriteInteger(s, static_cast<int32_t>(bytes.size()));
  s.WriteBytes(bytes);
}

void TvrChartView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  // A prepared record's text is what was printed: it goes back out as read.
  if (PreparedMode) EvaluatedText = Memo;
  Picture.Clear();
  if (ReadByte(s) == kChartRecordPicture) {
    const int32_t n = ReadInteger(s);
    // The count is checked against what is left in the stream before anything is read, so a
    // damaged count raises an error instead of asking for a huge buffer. The comparison is done in
    // 64 bits.
    if (n < 0 || int64_t{n} > s.Size() - s.Position())
      throw EReadError(Name + ": the chart picture of " + IntToStr(n) + " bytes is longer than the record");
    if (n > 0) Picture.LoadFromBytes(s.ReadBytes(static_cast<size_t>(n)));
    return;
  }
  // The options are read into a local and assigned together, so a read that raises halfway leaves
  // the object's Options as they were.
  TvrChartOptions o;
  o.ChartType = ReadByte(s);
  for (bool* b : {&o.Show3D, &o.SingleSeries, &o.ShowLegend, &o.ShowAxes, &o.ShowMarks, &o.ColorEachPoint})
    *b = ReadBool(s);
  o.MarksStyle = ReadByte(s);
  o.TopCount = ReadInteger(s);
  s.ReadBuffer(o.Reserved.data(), o.Reserved.size());
  Options = o;
  LegendObjectName = ReadString(s);
  ValueObjectName = ReadString(s);
  OthersCaption = ReadString(s);
}

void TvrChartView::ShowEditor() {
  if (auto& editor = Editor<TvrEditorId::ChartView>()) editor(this);
}

}  // namespace vr
