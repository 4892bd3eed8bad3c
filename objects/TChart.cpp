// TChart: series, drawing and the settings stream.
#include "objects/TChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ChartTexts.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"

namespace vr {

namespace {

// A settings text longer than this is refused as damaged.
constexpr uint32_t kMaxSettingsBytes = 16 * 1024 * 1024;
constexpr double kPi = 3.14159265358979323846;
// Mark boxes: a light yellow ground, a gray edge.
constexpr TColor kMarkFill = 0xE1FFFF;
constexpr TColor kWallEdge = clGray;
constexpr TColor kGridColor = clSilver;

// Indexed by the series type, so the order must be that of the enumeration. SettingsText writes
// these words and SetSettingsText turns the position of a word back into the type; a changed word
// makes stored charts unreadable.
const char* const kSeriesTypeNames[kChartSeriesTypeCount] = {"Line", "Area", "Point", "Bar", "HorizBar", "Pie"};

// Scales each colour part with whole-number division: a part of 200 at 70 percent becomes 140. The
// colour goes through ColorToRGB first because the parts can be taken only from a plain RGB value.
// A percent above 100 could overflow the 8 bits of a part.
TColor Darker(TColor c, int percent = 70) {
  const TColor rgb = ColorToRGB(c);
  auto part = [percent](int v) { return static_cast<uint8_t>(v * percent / 100); };
  return RGB(part(GetRValue(rgb)), part(GetGValue(rgb)), part(GetBValue(rgb)));
}

// Halves round away from zero, so 2.5 gives 3. Infinities and NaN give 0, and the clamp keeps the
// result within the range of int, where the cast would otherwise be undefined.
int Round(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// ---- the settings text --------------------------------------------------------

AnsiString Escape(const AnsiString& s) {
  AnsiString out;
  for (char ch : s) {
    // The settings text holds one key to a line, so line breaks inside a value must not stay as
    // they are. The backslash itself is doubled, or a value holding a real backslash and an n
    // would come back as a line break.
    if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out;
}

AnsiString Unescape(const AnsiString& s) {
  AnsiString out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    // Any character other than n and r stands for itself, which also turns a doubled backslash
    // back into one.
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

// Gives for example "8,0,0,1,Arial". The name comes last and without a closing comma, so that a
// comma within it does no harm when ParseFont reads it back.
AnsiString FontText(const TFont& f) {
  return Format("%d,%d,%d,%d,", f.Size, f.Style, f.Color, f.Charset) + f.Name;
}

// Puts the offending text in place of the first %s of the message; a message without that mark is
// thrown unchanged. It does not return, so code after a failed check can count on a good value.
[[noreturn]] void BadSettings(const AnsiString& what) {
  AnsiString message = ChartMessageText(TChartMessage::cmBadSettings);
  const size_t at = message.find("%s");
  if (at != AnsiString::npos) message.replace(at, 2, what);
  throw EReadError(message);
}

// The whole value must be a number; anything else ends the reading with the key and value in the
// message.
int Number(const AnsiString& key, const AnsiString& value) {
  int v = 0;
  if (!TryStrToInt(value, v)) BadSettings(key + "=" + value);
  return v;
}

bool Flag(const AnsiString& key, const AnsiString& value) { return Number(key, value) != 0; }

// Reads what FontText wrote: four numbers, each ended by a comma, and then everything that is left
// as the name. A missing comma or a part that is no number throws.
TFont ParseFont(const AnsiString& key, const AnsiString& value) {
  TFont f;
  size_t start = 0;
  int parts[4];
  for (int& part : parts) {
    const size_t comma = value.find(',', start);
    if (comma == AnsiString::npos) BadSettings(key + "=" + value);
    part = Number(key, value.substr(start, comma - start));
    start = comma + 1;
  }
  f.Size = parts[0];
  // Only the low four style bits are taken over, so other bits in a stored number cannot get into
  // the font.
  f.Style = static_cast<TFontStyles>(parts[1] & 0x0F);
  f.Color = parts[2];
  f.Charset = static_cast<uint8_t>(parts[3]);
  f.Name = value.substr(start);
  return f;
}

// ---- drawing -----------------------------------------------------------------

void Solid(TCanvas& c, TColor fill, TColor edge) {
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = fill;
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Width = 1;
  c.Pen.Color = edge;
}

void Text(TCanvas& c, int x, int y, const AnsiString& text) {
  // The clear brush keeps the ground of the text from painting over what lies below. It stays set
  // afterwards, so a filled shape drawn next needs Solid again.
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(x, y, text);
}

// A boxed mark centred on x with its bottom edge at y.
void Mark(TCanvas& c, const TFont& font, int x, int y, const AnsiString& text) {
  if (text.empty()) return;
  c.Font = font;
  // Three pixels at each side and one above and below the text. DrawPie and DrawPlot add the same
  // 6 and 2 when they place marks, so these numbers must change together.
  const int w = c.TextWidth(text) + 6, h = c.TextHeight(text) + 2;
  Solid(c, kMarkFill, kWallEdge);
  // Subtracting w / 2 and then adding all of w keeps odd widths exact: 25 pixels around x reach
  // from x - 12 to x + 13.
  const TRect box{x - w / 2, y - h, x - w / 2 + w, y};
  c.Rectangle(box);
  Text(c, box.Left + 3, box.Top + 1, text);
}

// The centre of a box `w` wide moved, where it must be, to lie between left
// and right (a box wider than that starts at left).
int KeepInside(int centre, int w, int left, int right) {
  // With a width of 20 between 0 and 100, a centre of 95 moves to 90. The left edge is tested last
  // and therefore wins when the box does not fit.
  if (centre + w - w / 2 > right) centre = right - (w - w / 2);
  if (centre - w / 2 < left) centre = left + w / 2;
  return centre;
}

// Serves one drawing: Paint sets depth_ and then calls the legend and either DrawPie or DrawPlot,
// which both read it. It keeps references to the chart and the canvas, so both must outlive it.
class TChartPainter {
 public:
  TChartPainter(TChart& chart, TCanvas& canvas) : ch_(chart), c_(canvas) {}
  void Paint(const TRect& r);

 private:
  struct TLegendEntry {
    AnsiString Text;
    TColor Color;
  };
  // A series without a colour of its own takes the palette colour of its place in the chart, so
  // moving a series can change its colour.
  TColor SeriesColor(int s) const {
    const TChartSeries& ser = *ch_.Series[static_cast<size_t>(s)];
    return ser.SeriesColor != clNone ? ser.SeriesColor : ChartAutoColor(s);
  }
  // The point's own colour comes first, then the palette by point index for pies and many-coloured
  // series, and last the colour of the series.
  TColor PointColor(int s, int i) const {
    const TChartSeries& ser = *ch_.Series[static_cast<size_t>(s)];
    const TChartValue& v = ser.Values[static_cast<size_t>(i)];
    if (v.Color != clNone) return v.Color;
    if (ser.ColorEachPoint || ser.SeriesType == cstPie) return ChartAutoColor(i);
    return SeriesColor(s);
  }
  AnsiString MarkText(const TChartSeries& ser, int i) const;
  // The first series alone decides. If it is a pie the rest are not drawn, and a pie further down
  // the list is passed over by DrawPlot.
  bool PieMode() const { return !ch_.Series.empty() && ch_.Series.front()->SeriesType == cstPie; }
  std::vector<TLegendEntry> LegendEntries() const;
  // The legend at the right of area (drawn when `paint`); answers the rest.
  TRect DrawLegend(const TRect& area, bool paint);
  void DrawPie(const TRect& area);
  void DrawPlot(const TRect& area);
  // The edge is a darker shade of the fill, so neighbouring faces of the same colour stay apart.
  void Face(const std::vector<TPoint>& points, TColor fill) {
    Solid(c_, fill, Darker(fill, 60));
    c_.Polygon(points);
  }

  TChart& ch_;
  TCanvas& c_;
  // How far, in pixels, the back of the chart is shifted right and up; 0 draws flat. Paint takes
  // it from the shorter side of the plot: 200 pixels at 15 percent give 15, and 100 percent would
  // give half the side.
  int depth_ = 0;
};

// Shares are taken of the sum of absolute values, as the slices of a pie are: 30 and -10 read 75%
// and 25%. A sum of zero reads 0% and is not divided by. Styles that show a label fall back on the
// value or the percentage where the label is empty.
AnsiString TChartPainter::MarkText(const TChartSeries& ser, int i) const {
  const TChartValue& v = ser.Values[static_cast<size_t>(i)];
  double total = 0;
  for (const TChartValue& each : ser.Values) total += std::fabs(each.Value);
  const AnsiString percent = total > 0 ? Format("%.0f%%", std::fabs(v.Value) * 100 / total) : AnsiString("0%");
  switch (ser.MarksStyle) {
    case smsPercent: return percent;
    case smsLabel: return v.Label.empty() ? ChartValueText(v.Value) : v.Label;
    case smsLabelPercent: return v.Label.empty() ? percent : v.Label + " " + percent;
    case smsLabelValue: return v.Label.empty() ? ChartValueText(v.Value) : v.Label + " " + ChartValueText(v.Value);
    case smsValue:
    default: return ChartValueText(v.Value);
  }
}

std::vector<TChartPainter::TLegendEntry> TChartPainter::LegendEntries() const {
  std::vector<TLegendEntry> out;
  if (ch_.Series.empty()) return out;
  const TChartSeries& first = *ch_.Series.front();
  // One series in many colours lists its points; otherwise the series.
  if (PieMode() || (ch_.SeriesCount() == 1 && first.ColorEachPoint)) {
    for (int i = 0; i < static_cast<int>(first.Values.size()); ++i) {
      const TChartValue& v = first.Values[static_cast<size_t>(i)];
      out.push_back({v.Label.empty() ? ChartValueText(v.Value) : v.Label, PointColor(0, i)});
    }
    return out;
  }
  for (int s = 0; s < ch_.SeriesCount(); ++s) {
    const AnsiString& title = ch_.Series[static_cast<size_t>(s)]->Title;
    // Series without a title are numbered from 1, though their index starts at 0.
    out.push_back({title.empty() ? ChartTranslate("Series") + IntToStr(s + 1) : title, SeriesColor(s)});
  }
  return out;
}

// Called twice by Paint with the same area: first to learn what space remains, then to draw. Both
// calls work out the same box, so the plot and the legend agree.
TRect TChartPainter::DrawLegend(const TRect& area, bool paint) {
  const std::vector<TLegendEntry> entries = LegendEntries();
  if (!ch_.LegendVisible || entries.empty()) return area;
  c_.Font = ch_.LegendFont;
  int textWidth = 0;
  // At least 12 pixels, so that the colour box of 10 fits in a row however small the font is.
  const int rowHeight = std::max(c_.TextHeight("Wg") + 2, 12);
  for (const TLegendEntry& e : entries) textWidth = std::max(textWidth, c_.TextWidth(e.Text));
  // The 26 pixels hold the colour box and the margins around the text. A long text may take at
  // most half of the area.
  const int w = std::min(textWidth + 26, area.Width() / 2);
  // Entries that do not fit in the height are left out, but one row is kept: a height of 100 with
  // rows of 14 has room for (100 - 8) / 14 = 6.
  const int rows = std::min(static_cast<int>(entries.size()), std::max(1, (area.Height() - 8) / rowHeight));
  const int h = rows * rowHeight + 6;
  // Centred in the height; a box taller than the area starts at its top instead of above it.
  const TRect box{area.Right - w, area.Top + std::max(0, (area.Height() - h) / 2), area.Right,
                  area.Top + std::max(0, (area.Height() - h) / 2) + h};
  TRect rest = area;
  rest.Right = box.Left - 8;
  if (!paint) return rest;
  Solid(c_, clWhite, clBlack);
  c_.Rectangle(box);
  for (int i = 0; i < rows; ++i) {
    const int y = box.Top + 3 + i * rowHeight;
    Solid(c_, entries[static_cast<size_t>(i)].Color, clBlack);
    c_.Rectangle({box.Left + 4, y + (rowHeight - 10) / 2, box.Left + 16, y + (rowHeight - 10) / 2 + 10});
    c_.Font = ch_.LegendFont;
    // Cuts off text wider than the box, which happens when the width was limited to half the area.
    c_.SetClipRect({box.Left + 20, box.Top, box.Right - 2, box.Bottom});
    Text(c_, box.Left + 20, y, entries[static_cast<size_t>(i)].Text);
    // The colour box of the next row lies left of this clip and would not show if it stayed in
    // force.
    c_.SetClipRegion(nullptr);
  }
  return rest;
}

void TChartPainter::DrawPie(const TRect& area) {
  const TChartSeries& ser = *ch_.Series.front();
  double total = 0;
  // Negative values count by their size, so each gets a slice like a positive one.
  for (const TChartValue& v : ser.Values) total += std::fabs(v.Value);
  // The font must be set before the measuring below, since text sizes depend on it.
  c_.Font = ser.MarksFont;
  // Room above and below the pie for the 12 pixels of line and the mark at its end.
  const int markRoom = ser.MarksVisible ? c_.TextHeight("Wg") + 18 : 4;
  int markWidth = 0;
  if (ser.MarksVisible)
    for (int i = 0; i < static_cast<int>(ser.Values.size()); ++i)
      markWidth = std::max(markWidth, c_.TextWidth(MarkText(ser, i)) + 6);
  // In 3-D the circle is pressed into an ellipse, as if seen from a slant, and the rim gives it
  // thickness.
  const double flatten = ch_.View3D ? 0.65 : 1.0;
  const int rim = ch_.View3D ? std::max(2, depth_ / 2) : 0;
  // Marks stand outside the rim, as wide as the widest one beside it. A
  // chart too narrow for a column of marks at each side of a pie of a fifth
  // of its side stacks them under the pie, when it is tall enough for that.
  const int markHeight = c_.TextHeight("Wg") + 3;
  const int count = static_cast<int>(ser.Values.size());
  const int minimum = std::min(area.Width(), area.Height()) / 5;
  const int stackHeight = count * markHeight;
  // An area of 100 by 200 with marks 40 wide has a minimum of 20, and 2 * (40 + 20 + 14) = 148 is
  // more than 100. Four marks of 15 leave 200 - 60 - 12 = 128 for a flat pie, which is at least
  // 40, so the marks are stacked.
  const bool stacked = ser.MarksVisible && 2 * (markWidth + minimum + 14) > area.Width() &&
                       area.Height() - stackHeight - rim - 12 >= 2 * Round(minimum * flatten);
  // In an area of 300 by 200 with marks 40 wide and a markRoom of 31 the radius is the smaller of
  // 96 and 69. It does not go below a fifth of the shorter side, even if the marks then lack room.
  int rx = std::max({1, minimum, std::min(area.Width() / 2 - 14 - markWidth, area.Height() / 2 - markRoom)});
  if (stacked)
    rx = std::max(1, std::min(area.Width() / 2 - 4,
                              static_cast<int>((area.Height() - stackHeight - rim - 12) / 2 / flatten)));
  const int ry = std::max(1, Round(rx * flatten));
  const int cx = (area.Left + area.Right) / 2;
  // The rim hangs below the ellipse, so the centre moves up by half of it to keep the whole pie in
  // the middle. With stacked marks the pie goes to the top instead.
  const int cy = stacked ? area.Top + ry + 2 : (area.Top + area.Bottom - rim) / 2;
  // Nothing to share out, and the sweep below would divide by zero.
  if (total <= 0) return;
  // The point of the rim at an angle, moved down by dy for the lower face. The sine is subtracted
  // because y grows downwards on the canvas.
  auto at = [&](double angle, int dy) {
    return TPoint{cx + Round(rx * std::cos(angle)), cy + dy - Round(ry * std::sin(angle))};
  };
  struct TSlice {
    double From, To;
    TColor Color;
  };
  std::vector<TSlice> slices;
  double angle = kPi / 2;  // the first slice starts at the top, going round counter-clockwise
  for (int i = 0; i < static_cast<int>(ser.Values.size()); ++i) {
    // A value of 1 in a total of 4 sweeps a quarter of the circle.
    const double sweep = 2 * kPi * std::fabs(ser.Values[static_cast<size_t>(i)].Value) / total;
    slices.push_back({angle, angle + sweep, PointColor(0, i)});
    angle += sweep;
  }
  // The centre followed by points along the arc, about one for every two degrees and two steps at
  // the least. Both ends of the arc are included, so neighbouring slices meet at the same point.
  auto wedge = [&](const TSlice& s, int dy) {
    std::vector<TPoint> pts{{cx, cy + dy}};
    const int steps = std::max(2, static_cast<int>((s.To - s.From) / (kPi / 90)) + 1);
    for (int k = 0; k <= steps; ++k) pts.push_back(at(s.From + (s.To - s.From) * k / steps, dy));
    return pts;
  };
  // Painted from back to front: the lower face, then the rim, then the top faces further down,
  // which cover what should be hidden.
  if (rim > 0) {
    for (const TSlice& s : slices)
      if (s.To > s.From) Face(wedge(s, rim), Darker(s.Color));
    // The rim of the front half: strips between the top and the bottom edge.
    for (const TSlice& s : slices) {
      // The same number of steps as in wedge, so the corners of the strips fall on the corners of
      // the faces.
      const int steps = std::max(2, static_cast<int>((s.To - s.From) / (kPi / 90)) + 1);
      for (int k = 0; k < steps; ++k) {
        const double a = s.From + (s.To - s.From) * k / steps, b = s.From + (s.To - s.From) * (k + 1) / steps;
        if (std::sin((a + b) / 2) >= 0) continue;  // the back half is hidden
        const TColor shade = Darker(s.Color, 80);
        // Edge and fill have the same colour, so a slice's rim shows no lines between its strips.
        Solid(c_, shade, shade);
        c_.Polygon({at(a, 0), at(b, 0), at(b, rim), at(a, rim)});
      }
    }
  }
  for (const TSlice& s : slices)
    if (s.To > s.From) Face(wedge(s, 0), s.Color);
  if (!ser.MarksVisible) return;
  if (stacked) {
    // In slice order under the pie, centred; the legend and the colours tell
    // which slice each is.
    int bottom = cy + ry + rim + 8;
    for (int i = 0; i < count; ++i) {
      const AnsiString text = MarkText(ser, i);
      const int w = c_.TextWidth(text) + 6;
      // Moved on before drawing, because Mark takes the bottom edge of the box and not its top.
      bottom += markHeight;
      Mark(c_, ser.MarksFont, KeepInside(cx, w, area.Left, area.Right), bottom, text);
    }
    return;
  }
  // Each mark beside its slice, at the end of a short line from the rim;
  // marks on one side that would cover each other are moved apart
  // downwards (and the side's column up again where it runs out of room).
  struct TPieMark {
    TPoint Rim, Out;
    AnsiString Text;
    int X, Bottom, W, H;
    bool Right;
  };
  std::vector<TPieMark> marks;
  c_.Font = ser.MarksFont;
  for (int i = 0; i < static_cast<int>(slices.size()); ++i) {
    const double mid = (slices[static_cast<size_t>(i)].From + slices[static_cast<size_t>(i)].To) / 2;
    TPieMark m;
    // In the lower half the line starts at the lower edge of the rim, so that it does not cross
    // it.
    m.Rim = at(mid, std::sin(mid) < 0 ? rim : 0);
    // Twelve pixels straight out from the rim point, in the direction of the slice's middle.
    m.Out = {m.Rim.X + Round(12 * std::cos(mid)), m.Rim.Y - Round(12 * std::sin(mid))};
    m.Text = MarkText(ser, i);
    m.H = c_.TextHeight(m.Text) + 2;
    m.W = c_.TextWidth(m.Text) + 6;
    m.Right = std::cos(mid) >= 0;
    // X is the centre of the box, so half the width is added on the right and taken off on the
    // left to put the near edge at the line's end.
    m.X = KeepInside(m.Right ? m.Out.X + m.W / 2 : m.Out.X - m.W / 2, m.W, area.Left, area.Right);
    // In the upper half the mark stands on the end of its line, in the lower half it hangs from
    // it.
    m.Bottom = std::sin(mid) >= 0 ? m.Out.Y : m.Out.Y + m.H;
    marks.push_back(m);
  }
  // In a narrow chart the two sides' marks reach over each other: then they
  // are moved apart as one column.
  bool oneColumn = false;
  // Compares the right edge of each mark on the left with the left edge of each on the right; one
  // overlapping pair is enough.
  for (const TPieMark& a : marks)
    for (const TPieMark& b : marks)
      if (!a.Right && b.Right && a.X - a.W / 2 + a.W > b.X - b.W / 2) oneColumn = true;
  for (const bool right : {false, true}) {
    // The first pass has already taken the marks of both sides.
    if (oneColumn && right) break;
    // Points into marks, so nothing may be added to marks while these pointers are in use.
    std::vector<TPieMark*> side;
    for (TPieMark& m : marks)
      if (oneColumn || m.Right == right) side.push_back(&m);
    // Stable, so marks at the same height keep the order of their slices.
    std::stable_sort(side.begin(), side.end(), [](const TPieMark* a, const TPieMark* b) { return a->Bottom < b->Bottom; });
    int below = area.Top;  // the lowest edge so far
    for (TPieMark* m : side) {
      // With a height of 15 and the edge so far at 100, a mark with its bottom at 105 moves down
      // to 115.
      m->Bottom = std::max(m->Bottom, below + m->H);
      below = m->Bottom + 1;
    }
    // Back up from the bottom where the column ran past it.
    int limit = area.Bottom;
    // Goes through the column from its lowest mark: with the limit at 200, a bottom of 210 becomes
    // 200, and the next mark of height 15 must end by 184. The top of the area wins over the
    // limit, so in a column too tall for it the marks overlap there.
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
      (*it)->Bottom = std::max(area.Top + (*it)->H, std::min((*it)->Bottom, limit));
      limit = (*it)->Bottom - (*it)->H - 1;
    }
  }
  for (const TPieMark& m : marks) {
    c_.Pen.Color = clBlack;
    c_.Pen.Style = TPenStyle::psSolid;
    c_.MoveTo(m.Rim.X, m.Rim.Y);
    // To the middle of the mark's near edge.
    const int edgeX = m.Right ? m.X - m.W / 2 : m.X - m.W / 2 + m.W;
    // The line is drawn before the box, so the box lies over its end.
    c_.LineTo(edgeX, m.Bottom - m.H / 2);
    Mark(c_, ser.MarksFont, m.X, m.Bottom, m.Text);
  }
}

void TChartPainter::DrawPlot(const TRect& area) {
  bool horizontal = false;
  int categories = 0, barSeries = 0;
  // Both start at 0, so the value axis includes zero even if all values are far from it. Bars and
  // areas need that as their base.
  double lo = 0, hi = 0;
  for (const auto& s : ch_.Series) {
    if (s->SeriesType == cstPie) continue;
    // A single horizontal bar series turns the whole plot, lines and points included.
    horizontal = horizontal || s->SeriesType == cstHorizBar;
    if (s->SeriesType == cstBar || s->SeriesType == cstHorizBar) ++barSeries;
    categories = std::max(categories, static_cast<int>(s->Values.size()));
    for (const TChartValue& v : s->Values)
      if (std::isfinite(v.Value)) lo = std::min(lo, v.Value), hi = std::max(hi, v.Value);
  }
  // With all values zero the range would be empty; the axis then runs from 0 to 1.
  if (hi <= lo) hi = lo + 1;
  // Category captions from the first series that has them.
  std::vector<AnsiString> captions(static_cast<size_t>(categories));
  for (const auto& s : ch_.Series)
    for (size_t i = 0; i < s->Values.size(); ++i)
      if (captions[i].empty()) captions[i] = s->Values[i].Label;

  // Horizontal bars keep room at the right for the marks at their ends.
  int markRoom = 0;
  if (horizontal)
    for (const auto& s : ch_.Series)
      if (s->MarksVisible && s->SeriesType == cstHorizBar) {
        // Marks have a font of their own, and the width must be measured in it.
        c_.Font = s->MarksFont;
        for (int i = 0; i < static_cast<int>(s->Values.size()); ++i)
          markRoom = std::max(markRoom, c_.TextWidth(MarkText(*s, i)) + 10);
        c_.Font = ch_.AxisFont;
      }
  // At most a quarter of the width goes to the marks; they may then reach over the bars, but
  // KeepInside holds them in the area.
  markRoom = std::min(markRoom, area.Width() / 4);
  c_.Font = ch_.AxisFont;
  const int th = c_.TextHeight("0");
  // Room for a tick label: its height up the side, its width along the bottom
  // (of what the captions at the left and the marks at the right leave).
  const int valueSide = horizontal ? area.Width() * 2 / 3 - markRoom : area.Height();
  const int labelRoom = horizontal ? std::max(c_.TextWidth(ChartValueText(lo)), c_.TextWidth(ChartValueText(hi))) * 2 + 8
                                   : th * 3;
  // Between 2 and 10 ticks are asked for, as many as the labels leave room for. Values from 0 to
  // 87 with 5 ticks give a step of 20.
  const double step = ChartNiceStep(hi - lo, std::clamp(valueSide / std::max(1, labelRoom), 2, 10));
  // Both ends move outwards to a whole step, so 87 becomes 100 at a step of 20. The small
  // tolerance keeps an end that already lies on a tick from gaining another step through rounding.
  lo = std::floor(lo / step + 1e-9) * step;
  hi = std::ceil(hi / step - 1e-9) * step;
  if (hi <= lo) hi = lo + step;

  int leftMargin = 4, bottomMargin = 4;
  if (ch_.AxisVisible) {
    int labelWidth = 0;
    if (horizontal) {
      for (const AnsiString& cap : captions) labelWidth = std::max(labelWidth, c_.TextWidth(cap));
    } else {
      // The half step added to the end lets the last tick through when the summed steps come out
      // slightly above hi. The drawing loop below must use the same bound.
      for (double v = lo; v <= hi + step / 2; v += step) labelWidth = std::max(labelWidth, c_.TextWidth(ChartValueText(v)));
    }
    // Long captions may take at most a third of the width.
    leftMargin = std::min(labelWidth + 8, area.Width() / 3);
    bottomMargin = th + 8;
  }
  const int d = depth_;
  // The front face of the plot. The depth is kept free at the top and right for the shifted back
  // wall, and half a text line at the top for the highest label.
  TRect p{area.Left + leftMargin, area.Top + d + th / 2, area.Right - d - 4 - markRoom, area.Bottom - bottomMargin};
  // No room is left between the margins; the functions below count on a positive width and height.
  if (p.Right <= p.Left || p.Bottom <= p.Top) return;
  // Greater than zero after the checks above, so it can be divided by. The range covers finite
  // values only; an infinite or NaN value comes out of Round as 0 and is placed at the lo end.
  const double span = hi - lo;
  // Where a value lands along the value axis (y downwards, or x).
  auto valueY = [&](double v) { return p.Bottom - Round((v - lo) / span * p.Height()); };
  auto valueX = [&](double v) { return p.Left + Round((v - lo) / span * p.Width()); };

  // Walls.
  auto wall = [&](const std::vector<TPoint>& pts, TColor color) {
    c_.Pen.Style = TPenStyle::psSolid;
    c_.Pen.Width = 1;
    c_.Pen.Color = kWallEdge;
    // A wall colour of clNone leaves the wall unfilled but keeps its edge.
    c_.Brush.Style = color == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
    c_.Brush.Color = color == clNone ? clWhite : color;
    c_.Polygon(pts);
  };
  // The front face shifted right and up by the depth. In a flat chart both are the same, and this
  // wall is then the ground of the plot.
  const TRect back{p.Left + d, p.Top - d, p.Right + d, p.Bottom - d};
  if (d > 0 && ch_.View3DWalls) {
    wall({{p.Left, p.Top}, {back.Left, back.Top}, {back.Left, back.Bottom}, {p.Left, p.Bottom}}, ch_.LeftWallColor);
    wall({{p.Left, p.Bottom}, {back.Left, back.Bottom}, {back.Right, back.Bottom}, {p.Right, p.Bottom}},
         ch_.BottomWallColor);
  }
  wall({{back.Left, back.Top}, {back.Right, back.Top}, {back.Right, back.Bottom}, {back.Left, back.Bottom}},
       ch_.BackWallColor);

  // Grid and axis labels.
  if (ch_.AxisVisible) {
    for (double v = lo; v <= hi + step / 2; v += step) {
      // Repeated adding can leave a tiny remainder where the tick should be zero, which is shown
      // as a plain 0.
      const AnsiString label = ChartValueText(std::fabs(v) < step * 1e-9 ? 0 : v);
      c_.Pen.Color = kGridColor;
      c_.Font = ch_.AxisFont;
      if (horizontal) {
        const int x = valueX(v);
        c_.MoveTo(x + d, back.Top);
        c_.LineTo(x + d, back.Bottom);
        // In 3-D the grid line bends at the foot of the back wall and runs forward to the label at
        // the front edge.
        if (d > 0) c_.LineTo(x, p.Bottom);
        Text(c_, x - c_.TextWidth(label) / 2, p.Bottom + 4, label);
      } else {
        const int y = valueY(v);
        c_.MoveTo(p.Left, y);
        // The slanted piece from the label at the front to the back wall, where the line goes on
        // level.
        if (d > 0) c_.LineTo(back.Left, y - d);
        c_.LineTo(back.Right, y - d);
        Text(c_, p.Left - 4 - c_.TextWidth(label), y - th / 2, label);
      }
    }
    c_.Font = ch_.AxisFont;
    // Captions that would run into each other show every k-th one.
    int captionWidth = 0;
    for (const AnsiString& cap : captions) captionWidth = std::max(captionWidth, c_.TextWidth(cap));
    // Pixels for one category; the lower bound of 1 avoids a division by zero when there are none.
    const int room = (horizontal ? p.Height() : p.Width()) / std::max(1, categories);
    // Division rounded up: captions 50 wide with 20 pixels to a category give (56 + 19) / 20 = 3,
    // so every third one is shown. Horizontal plots stack the captions and go by the text height
    // instead.
    const int every = horizontal ? std::max(1, (th + 2 + room - 1) / std::max(1, room))
                                 : std::max(1, (captionWidth + 6 + room - 1) / std::max(1, room));
    for (int i = 0; i < categories; i += every) {
      const AnsiString& cap = captions[static_cast<size_t>(i)];
      if (horizontal) {
        // The middle of the category's slot; the first category is at the top.
        const int y = p.Top + Round((i + 0.5) * p.Height() / categories);
        Text(c_, p.Left - 4 - c_.TextWidth(cap), y - th / 2, cap);
      } else {
        const int x = p.Left + Round((i + 0.5) * p.Width() / categories);
        Text(c_, x - c_.TextWidth(cap) / 2, p.Bottom + 4, cap);
      }
    }
    // The axis lines come after the grid, so that they lie over its gray.
    c_.Pen.Color = clBlack;
    c_.MoveTo(p.Left, p.Top);
    c_.LineTo(p.Left, p.Bottom);
    c_.LineTo(p.Right, p.Bottom);
  }
  // A chart without values still shows its walls and axes. The slot size below would divide by
  // zero.
  if (categories == 0) return;

  // Series put their marks here as they are drawn. X is the centre of the mark and Y its bottom
  // edge, except with FromLeft, where they are its left edge and its middle.
  struct TPendingMark {
    int X, Y;
    AnsiString Text;
    // Points into the series, which does not change during the drawing.
    const TFont* Font;
    bool FromLeft = false;  // a horizontal bar's mark starts at its end
  };
  std::vector<TPendingMark> marks;
  int barIndex = 0;
  // Kept as a fraction: rounding it to pixels would add up to a visible shift over many
  // categories.
  const double slot = static_cast<double>(horizontal ? p.Height() : p.Width()) / categories;
  for (int s = 0; s < ch_.SeriesCount(); ++s) {
    const TChartSeries& ser = *ch_.Series[static_cast<size_t>(s)];
    const int n = static_cast<int>(ser.Values.size());
    if (ser.SeriesType == cstPie || n == 0) continue;
    auto centre = [&](int i) { return Round((i + 0.5) * slot); };
    if (ser.SeriesType == cstBar || ser.SeriesType == cstHorizBar) {
      // The bars of one category share 70 percent of its slot, with 15 percent left free at each
      // side.
      const double bw = slot * 0.7 / std::max(1, barSeries);
      for (int i = 0; i < n; ++i) {
        const double v = ser.Values[static_cast<size_t>(i)].Value;
        const TColor color = PointColor(s, i);
        // With a slot of 100 and two bar series, the second bar of the first category runs from 50
        // to 85. Both ends are rounded from the full position, so neighbouring bars meet without a
        // gap.
        const int a = Round(i * slot + slot * 0.15 + barIndex * bw), b = Round(i * slot + slot * 0.15 + (barIndex + 1) * bw);
        TRect bar;
        if (horizontal) {
          // Bars grow from zero. For a negative value the two ends change places, and the smaller
          // one becomes the left edge.
          const int x0 = valueX(std::clamp(0.0, lo, hi)), x1 = valueX(v);
          bar = {std::min(x0, x1), p.Top + a, std::max(x0, x1), p.Top + b};
        } else {
          const int y0 = valueY(std::clamp(0.0, lo, hi)), y1 = valueY(v);
          bar = {p.Left + a, std::min(y0, y1), p.Left + b, std::max(y0, y1)};
        }
        if (d > 0) {
          // Bars are less deep than the plot, two thirds of it, so the back wall stays visible
          // behind them.
          const int bd = std::max(1, d * 2 / 3);
          // The slanted faces get different shades, 85 percent on top and 65 at the side, which
          // makes the bar look solid.
          Face({{bar.Left, bar.Top}, {bar.Left + bd, bar.Top - bd}, {bar.Right + bd, bar.Top - bd}, {bar.Right, bar.Top}},
               Darker(color, 85));
          Face({{bar.Right, bar.Top}, {bar.Right + bd, bar.Top - bd}, {bar.Right + bd, bar.Bottom - bd},
                {bar.Right, bar.Bottom}},
               Darker(color, 65));
        }
        Solid(c_, color, Darker(color, 60));
        // The right and bottom edges of a rectangle are not part of what is drawn, hence the 1. It
        // also leaves a bar of value zero visible as a thin line.
        c_.Rectangle({bar.Left, bar.Top, bar.Right + 1, bar.Bottom + 1});
        if (ser.MarksVisible) {
          if (horizontal) marks.push_back({bar.Right + d + 4, (bar.Top + bar.Bottom) / 2, MarkText(ser, i), &ser.MarksFont, true});
          else marks.push_back({(bar.Left + bar.Right) / 2 + d / 2, (v >= 0 ? bar.Top : bar.Bottom) - d / 2 - 3,
                                MarkText(ser, i), &ser.MarksFont});
        }
      }
      // Moves on for bar series only, so a line between two bar series takes no place in the slot.
      ++barIndex;
      continue;
    }
    // Lines, areas and points run through the slot centres.
    std::vector<TPoint> pts;
    for (int i = 0; i < n; ++i) {
      const double v = ser.Values[static_cast<size_t>(i)].Value;
      pts.push_back(horizontal ? TPoint{valueX(v), p.Top + centre(i)} : TPoint{p.Left + centre(i), valueY(v)});
    }
    const TColor color = SeriesColor(s);
    // The base line from which areas are filled.
    const int zero = horizontal ? valueX(std::clamp(0.0, lo, hi)) : valueY(std::clamp(0.0, lo, hi));
    if (ser.SeriesType == cstArea) {
      std::vector<TPoint> poly;
      // The outline goes from the base line under the first point, along all points, and back down
      // to it under the last one.
      poly.push_back(horizontal ? TPoint{zero, pts.front().Y} : TPoint{pts.front().X, zero});
      poly.insert(poly.end(), pts.begin(), pts.end());
      poly.push_back(horizontal ? TPoint{zero, pts.back().Y} : TPoint{pts.back().X, zero});
      // The upper surface comes first, so the front of the area covers whatever of it lies behind.
      if (d > 0)
        for (size_t i = 0; i + 1 < pts.size(); ++i)
          Face({pts[i], pts[i + 1], {pts[i + 1].X + d, pts[i + 1].Y - d}, {pts[i].X + d, pts[i].Y - d}}, Darker(color, 85));
      Face(poly, color);
    } else if (ser.SeriesType == cstLine) {
      if (d > 0) {
        // In 3-D a line is a ribbon: each piece between two points becomes a four-sided face
        // reaching back by the depth.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
          Face({pts[i], pts[i + 1], {pts[i + 1].X + d, pts[i + 1].Y - d}, {pts[i].X + d, pts[i].Y - d}}, color);
      } else {
        c_.Pen.Style = TPenStyle::psSolid;
        c_.Pen.Color = color;
        c_.Pen.Width = 2;
        c_.Polyline(pts);
        // Back to one pixel, so the double width is not carried over to what is drawn next.
        c_.Pen.Width = 1;
      }
    } else {  // points
      for (int i = 0; i < n; ++i) {
        const TColor pc = PointColor(s, i);
        const TPoint q = pts[static_cast<size_t>(i)];
        // A darker copy shifted right and up, drawn first, gives the point its thickness.
        if (d > 0) {
          Solid(c_, Darker(pc), Darker(pc));
          c_.Ellipse({q.X - 4 + d / 3, q.Y - 4 - d / 3, q.X + 5 + d / 3, q.Y + 5 - d / 3});
        }
        Solid(c_, pc, Darker(pc, 60));
        // From -4 to +5 because the right and bottom edges are left out; the circle is then
        // centred on the point.
        c_.Ellipse({q.X - 4, q.Y - 4, q.X + 5, q.Y + 5});
      }
    }
    if (ser.MarksVisible)
      for (int i = 0; i < n; ++i)
        marks.push_back({pts[static_cast<size_t>(i)].X + d / 2, pts[static_cast<size_t>(i)].Y - d / 2 - 6,
                         MarkText(ser, i), &ser.MarksFont});
  }
  // Marks last, over every series, and inside the plot's area (never under
  // the legend or past the chart's edge).
  for (const TPendingMark& m : marks) {
    c_.Font = *m.Font;
    const int w = c_.TextWidth(m.Text) + 6, h = c_.TextHeight(m.Text) + 2;
    // A mark given by its left edge is turned into one given by its centre, which is what
    // KeepInside and Mark expect.
    const int x = KeepInside(m.FromLeft ? m.X + w / 2 : m.X, w, area.Left, area.Right);
    // The upper bound is raised to the lower one where the area is lower than the mark, because
    // clamp needs its bounds in order.
    const int y = std::clamp(m.FromLeft ? m.Y + h / 2 : m.Y, area.Top + h, std::max(area.Top + h, area.Bottom));
    Mark(c_, *m.Font, x, y, m.Text);
  }
}

void TChartPainter::Paint(const TRect& r) {
  // Nothing is drawn in an empty or reversed rectangle.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  c_.Brush.Style = TBrushStyle::bsSolid;
  c_.Brush.Color = ch_.Color;
  c_.FillRect(r);
  if (ch_.FrameVisible) {
    Solid(c_, clWhite, clGray);
    // Solid has set a white fill, which would wipe out the chart's ground; the frame needs the pen
    // alone.
    c_.Brush.Style = TBrushStyle::bsClear;
    c_.Rectangle(r);
  }
  TRect area{r.Left + 6, r.Top + 4, r.Right - 6, r.Bottom - 4};
  c_.Font = ch_.TitleFont;
  for (int i = 0; i < ch_.Title.Count(); ++i) {
    const AnsiString& line = ch_.Title[i];
    // Measured on fixed letters, so an empty title line takes the same height as a written one.
    const int h = c_.TextHeight("Wg");
    if (!line.empty()) Text(c_, (area.Left + area.Right - c_.TextWidth(line)) / 2, area.Top, line);
    area.Top += h;
  }
  // The legend goes over the plot, so that no mark hides it.
  const TRect legendArea = area;
  // The title has been taken off the top by now, so the legend is centred beside the plot and not
  // beside the title.
  area = DrawLegend(legendArea, false);
  // A chart too small for a plot shows its ground, frame and title, without a legend.
  if (area.Width() <= 8 || area.Height() <= 8) return;
  // The plot's size may be any stored width or height: the product in 64 bits.
  depth_ = ch_.View3D ? std::max(0, ClampToInt(int64_t{std::min(area.Width(), area.Height())} *
                                               std::clamp(ch_.Chart3DPercent, 0, 100) / 200))
                      : 0;
  if (PieMode()) DrawPie(area);
  else DrawPlot(area);
  DrawLegend(legendArea, true);
}

}  // namespace

// Rounds the plain step up to 1, 2, 5 or 10 times a power of ten, so there are no more steps in
// the span than asked for. For a span of 87 and 5 ticks, 17.4 is 1.74 times 10, which gives 20.
double ChartNiceStep(double span, int maxTicks) {
  // Written as a negation so that NaN, which fails each comparison, is caught too.
  if (!(span > 0) || !std::isfinite(span) || maxTicks < 1) return 1;
  const double raw = span / maxTicks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  // A small tolerance so that 0.3 / 3 reads as 0.1, not as a hair above it.
  const double nice = f <= 1 + 1e-9 ? 1 : f <= 2 + 1e-9 ? 2 : f <= 5 + 1e-9 ? 5 : 10;
  return nice * magnitude;
}

TColor ChartAutoColor(int index) {
  static constexpr TColor kPalette[] = {0x3030E0, 0x30A030, 0x00C8F0, 0xC06020, 0xA040A0, 0x20A0A0,
                                        0x6080F0, 0x808000, 0x0080FF, 0x606060, 0xF0A060, 0x4040A0};
  constexpr int n = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);
  // The second remainder brings negative indexes into range: with 12 colours, -1 gives the last
  // one and 12 the first again.
  return kPalette[((index % n) + n) % n];
}

// Whole numbers get no decimals and others at most two, without closing zeros: 3 reads "3" and
// 2.50 reads "2.5". Infinities and NaN read "0".
AnsiString ChartValueText(double value) {
  if (!std::isfinite(value)) return "0";
  // Adding 0.0 turns a negative zero into a plain one, so no minus sign shows.
  if (std::fabs(value - std::round(value)) < 1e-9 && std::fabs(value) < 1e15) return Format("%.0f", value + 0.0);
  AnsiString s = Format("%.2f", value);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The zeros are gone by now; 3.001 has become "3." and loses its point here.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// ---- TChart --------------------------------------------------------------------

TChart::TChart() {
  for (TFont* f : {&TitleFont, &LegendFont, &AxisFont}) {
    f->Name = "Arial";
    f->Size = 8;
  }
  // After the loop, which gave this font the same size as the others.
  TitleFont.Size = 10;
  TitleFont.Style = fsBold;
}

// Each series is held by its own pointer, so the reference stays good when more are added. It ends
// with the series, for example when Assign replaces the list.
TChartSeries& TChart::AddSeries(TChartSeriesType type) {
  auto s = std::make_unique<TChartSeries>();
  s->SeriesType = type;
  s->MarksFont.Name = "Arial";
  s->MarksFont.Size = 8;
  Series.push_back(std::move(s));
  return *Series.back();
}

void TChart::Assign(const TChart& o) {
  // Clearing the series below would empty the source as well.
  if (&o == this) return;
  Color = o.Color;
  FrameVisible = o.FrameVisible;
  View3D = o.View3D;
  Chart3DPercent = o.Chart3DPercent;
  View3DWalls = o.View3DWalls;
  Orthogonal = o.Orthogonal;
  Elevation = o.Elevation;
  Rotation = o.Rotation;
  LegendVisible = o.LegendVisible;
  AxisVisible = o.AxisVisible;
  LeftWallColor = o.LeftWallColor;
  BottomWallColor = o.BottomWallColor;
  BackWallColor = o.BackWallColor;
  AllowZoom = o.AllowZoom;
  AllowPanning = o.AllowPanning;
  Title = o.Title;
  TitleFont = o.TitleFont;
  LegendFont = o.LegendFont;
  AxisFont = o.AxisFont;
  // Each series is copied into a new object, so the two charts share none. A new setting must be
  // added to this method, or it is lost on loading too, because SetSettingsText hands over its
  // result through Assign. The error list is not copied.
  Series.clear();
  for (const auto& s : o.Series) Series.push_back(std::make_unique<TChartSeries>(*s));
}

// Writes the header, the chart's keys and then a block for each series. Values and the data source
// itself are not written, just the names of the fields they come from.
AnsiString TChart::SettingsText() const {
  AnsiString out = AnsiString(kChartSettingsHeader) + "\r\n";
  // Each value passes through Escape here, so a title of several lines stays on one line of the
  // text.
  auto put = [&out](const char* key, const AnsiString& value) { out += AnsiString(key) + "=" + Escape(value) + "\r\n"; };
  auto num = [&put](const char* key, int v) { put(key, IntToStr(v)); };
  num("Color", Color);
  num("Frame", FrameVisible);
  num("View3D", View3D);
  num("Percent3D", Chart3DPercent);
  num("Walls3D", View3DWalls);
  num("Orthogonal", Orthogonal);
  num("Elevation", Elevation);
  num("Rotation", Rotation);
  num("Legend", LegendVisible);
  num("Axes", AxisVisible);
  num("LeftWall", LeftWallColor);
  num("BottomWall", BottomWallColor);
  num("BackWall", BackWallColor);
  num("Zoom", AllowZoom);
  num("Panning", AllowPanning);
  put("Title", Title.Text());
  put("TitleFont", FontText(TitleFont));
  put("LegendFont", FontText(LegendFont));
  put("AxisFont", FontText(AxisFont));
  // Series must follow all chart keys: once a [Series] line has been read, names used by both,
  // such as Title and Color, belong to the series.
  for (const auto& s : Series) {
    out += "[Series]\r\n";
    put("Type", kSeriesTypeNames[s->SeriesType]);
    put("Title", s->Title);
    num("Color", s->SeriesColor);
    num("ColorEach", s->ColorEachPoint);
    num("Marks", s->MarksVisible);
    num("MarksStyle", s->MarksStyle);
    put("MarksFont", FontText(s->MarksFont));
    put("XLabels", s->XLabelsSource);
    put("YValues", s->YValuesSource);
  }
  return out;
}

// All lines are read into a separate chart, and this one takes it over at the end. A damaged line
// throws before that and leaves this chart as it was.
void TChart::SetSettingsText(const AnsiString& text) {
  // Keys the text leaves out keep this chart's values.
  TChart read;
  read.Assign(*this);
  // Settings are kept as defaults but series are not; those in the text replace the old ones
  // completely.
  read.FreeAllSeries();
  TStringList lines;
  lines.SetText(text);
  // An empty text is refused as well, and the message then has no line to quote.
  if (lines.Count() == 0 || Trim(lines[0]) != kChartSettingsHeader) BadSettings(lines.Count() ? lines[0] : AnsiString());
  // Null while the keys still belong to the chart itself; afterwards the series that the last
  // [Series] line began.
  TChartSeries* series = nullptr;
  for (int i = 1; i < lines.Count(); ++i) {
    const AnsiString& line = lines[i];
    if (line.empty()) continue;
    if (line == "[Series]") {
      // A series without a Type key stays a bar series.
      series = &read.AddSeries(cstBar);
      continue;
    }
    // The first equals sign ends the key, so a value may contain more of them.
    const size_t eq = line.find('=');
    if (eq == AnsiString::npos) BadSettings(line);
    const AnsiString key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
    if (series) {
      TChartSeries& s = *series;
      if (key == "Type") {
        const auto* found = std::find(std::begin(kSeriesTypeNames), std::end(kSeriesTypeNames), value);
        if (found == std::end(kSeriesTypeNames)) {
          AnsiString message = ChartMessageText(TChartMessage::cmBadSeriesType);
          const size_t at = message.find("%s");
          if (at != AnsiString::npos) message.replace(at, 2, value);
          throw EReadError(message);
        }
        s.SeriesType = static_cast<TChartSeriesType>(found - std::begin(kSeriesTypeNames));
      } else if (key == "Title") s.Title = value;
      else if (key == "Color") s.SeriesColor = Number(key, value);
      else if (key == "ColorEach") s.ColorEachPoint = Flag(key, value);
      else if (key == "Marks") s.MarksVisible = Flag(key, value);
      else if (key == "MarksStyle") {
        const int style = Number(key, value);
        // Checked before the cast, because MarkText chooses by this value and the enumeration has
        // no member for others.
        if (style < 0 || style >= kMarksStyleCount) BadSettings(line);
        s.MarksStyle = static_cast<TSeriesMarksStyle>(style);
      } else if (key == "MarksFont") s.MarksFont = ParseFont(key, value);
      else if (key == "XLabels") s.XLabelsSource = value;
      else if (key == "YValues") s.YValuesSource = value;
      // Keys of later versions are skipped.
      continue;
    }
    if (key == "Color") read.Color = Number(key, value);
    else if (key == "Frame") read.FrameVisible = Flag(key, value);
    else if (key == "View3D") read.View3D = Flag(key, value);
    else if (key == "Percent3D") read.Chart3DPercent = std::clamp(Number(key, value), 0, 100);
    else if (key == "Walls3D") read.View3DWalls = Flag(key, value);
    else if (key == "Orthogonal") read.Orthogonal = Flag(key, value);
    else if (key == "Elevation") read.Elevation = Number(key, value);
    else if (key == "Rotation") read.Rotation = Number(key, value);
    else if (key == "Legend") read.LegendVisible = Flag(key, value);
    else if (key == "Axes") read.AxisVisible = Flag(key, value);
    else if (key == "LeftWall") read.LeftWallColor = Number(key, value);
    else if (key == "BottomWall") read.BottomWallColor = Number(key, value);
    else if (key == "BackWall") read.BackWallColor = Number(key, value);
    else if (key == "Zoom") read.AllowZoom = Flag(key, value);
    else if (key == "Panning") read.AllowPanning = Flag(key, value);
    else if (key == "Title") read.Title.SetText(value);
    else if (key == "TitleFont") read.TitleFont = ParseFont(key, value);
    else if (key == "LegendFont") read.LegendFont = ParseFont(key, value);
    else if (key == "AxisFont") read.AxisFont = ParseFont(key, value);
  }
  Assign(read);
}

// The length in bytes comes first, as 32 bits, so LoadFromStream knows where the text ends and
// other data may follow it.
void TChart::SaveToStream(TStream& s) const {
  const AnsiString text = SettingsText();
  s.WriteU32(static_cast<uint32_t>(text.size()));
  s.WriteBytes(text);
}

void TChart::LoadFromStream(TStream& s) {
  const uint32_t n = s.ReadU32();
  // Checked before reading, so a damaged length does not ask for a huge buffer or read past the
  // end. The comparison is made in 64 bits, as the stream's sizes are.
  if (n > kMaxSettingsBytes || int64_t{n} > s.Size() - s.Position())
    BadSettings(Format("%u bytes, %lld left", n, static_cast<long long>(s.Size() - s.Position())));
  SetSettingsText(s.ReadBytes(n));
}

void TChart::FillFromDataSources() {
  DataSourceErrors.Clear();
  for (const auto& s : Series) {
    // Series without a data source keep the values they were given directly.
    if (!s->DataSource) continue;
    auto* data = dynamic_cast<TDataSet*>(s->DataSource);
    if (!data) {
      AnsiString message = ChartMessageText(TChartMessage::cmInvalidDataSource);
      const size_t at = message.find("%s");
      if (at != AnsiString::npos) message.replace(at, 2, s->DataSource->Name());
      DataSourceErrors.Add(message);
      // The old values stay, since they are cleared only once the source is known to be a data
      // set.
      continue;
    }
    s->Values.clear();
    try {
      // A data set that had to be opened stays open afterwards.
      if (!data->Active()) data->Open();
      TField* labels = s->XLabelsSource.empty() ? nullptr : data->FindField(s->XLabelsSource);
      TField* values = s->YValuesSource.empty() ? nullptr : data->FindField(s->YValuesSource);
      // A field name that is set but not found is reported once for each name. The rows are still
      // read, with 0 for the value or an empty label.
      for (const AnsiString* name : {&s->XLabelsSource, &s->YValuesSource}) {
        if (name->empty() || data->FindField(*name)) continue;
        AnsiString message = ChartMessageText(TChartMessage::cmMissingField);
        const size_t at = message.find("%s");
        if (at != AnsiString::npos) message.replace(at, 2, *name);
        DataSourceErrors.Add(message);
      }
      // Walks through all rows and leaves the data set at its end, so the caller's position in it
      // is not kept.
      for (data->First(); !data->Eof(); data->Next())
        s->Add(values ? values->AsFloat() : 0, labels ? labels->AsString() : AnsiString());
    } catch (const std::exception& e) {
      // A data set that cannot be read draws an empty series; the reason stays.
      DataSourceErrors.Add(e.what());
    }
  }
}

// The data is read again at each drawing, so the picture follows the data sets and the error list
// is that of the last drawing.
void TChart::Draw(TCanvas& canvas, const TRect& r) {
  FillFromDataSources();
  // Paint changes pen, brush and font freely and does not put them back, so this object has to
  // live until the painting is done.
  TCanvasToolsRestore keep(canvas);
  TChartPainter(*this, canvas).Paint(r);
}

void TChart::RenderTo(TMetafile& picture, int w, int h) {
  picture.Clear();
  // Negative sizes become 0. Paint then draws nothing, but the data sources are still read.
  picture.SetSize(std::max(0, w), std::max(0, h));
  TMetafileCanvas recorder(picture);
  Draw(recorder, {0, 0, std::max(0, w), std::max(0, h)});
}

}  // namespace vr
