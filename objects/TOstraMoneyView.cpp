// TOstraMoneyView.
#include "objects/TOstraMoneyView.h"

#include <cmath>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TCustomMoneyConvert.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPropertyTable.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// "￥" in the system's text (code page 936 A3 A4).
constexpr char kYuanSign[] = "\xA3\xA4";

// Rounds down where C++ division rounds toward zero: FloorDiv(-7, 2) starts from -3 and becomes
// -4. DrawGridLines needs that for positions left of the base. `b` must not be 0; Draw sees to it
// by drawing lines between cells only while the step is positive.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The value a text starts with, as the run time reads a number from the
// front of a text: blanks, a sign, digits, a point, digits, an exponent;
// 0 when it starts with none.
double LeadingNumber(const AnsiString& s) {
  size_t i = 0;
  const size_t n = s.size();
  auto digit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  while (i < n && s[i] == ' ') ++i;
  const size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // A lone sign or point is no number: "-" and "." give 0.
  if (digits == 0) return 0;
  size_t end = i;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t k = i + 1;
    if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
    // An "e" belongs to the number only when a digit follows it, after an optional sign. For "12e"
    // or "12em" the end stays before the "e" and the result is 12.
    if (digit(k)) {
      while (digit(k)) ++k;
      end = k;
    }
  }
  double v = 0;
  // An exponent too large for a double, as in "1e999", gives 0 here, so IntegerText is not handed
  // an infinity.
  if (!TryStrToFloat(s.substr(start, end - start), v) || !std::isfinite(v)) return 0;
  return v;
}

// Cuts toward zero: 1234.99 gives "1234" and -0.5 gives "0". The bound of 9e18 keeps the cast
// inside the range of long long; larger values are written from the double itself.
AnsiString IntegerText(double v) {
  const double t = std::trunc(v);
  if (std::fabs(t) < 9e18) return IntToStr(static_cast<long long>(t));
  return Format("%.0f", t);
}

}  // namespace

TOstraMoneyGeometry MoneyGridGeometry(int32_t width, int32_t digits, int32_t lineWidth) {
  if (digits <= 0) return {};
  // There is one line fewer than there are cells. Width 200 with 12 digits and line width 1 leaves
  // 200 - 11 = 189 pixels: cells of 15 and a remainder of 9, which CellX puts left of the first
  // cell. Lines wider than the object make the room, and perhaps the cell, negative.
  const int64_t room = int64_t{width} - int64_t{digits - 1} * lineWidth;
  const int64_t cell = room / digits;  // toward zero
  return {ClampToInt(cell), ClampToInt(room - cell * digits)};
}

AnsiString MoneyGridCells(const AnsiString& text, int32_t digits, int32_t decimals, bool hasSymbol) {
  AnsiString s = text;
  // Only without decimals is the text read as a number, so text that starts with none shows "0".
  // With decimals the text is kept as it stands, and a sign or a grouping comma takes up a cell
  // like a digit.
  if (decimals == 0) s = IntegerText(LeadingNumber(s));
  const size_t point = s.find('.');
  if (point != AnsiString::npos) {
    // "1234.567" with 2 decimals has its point at index 4, so 4 + 1 + 2 = 7 characters stay:
    // "1234.56". "1234.5" gets a zero appended.
    s = Copy(s, 1, static_cast<long long>(point) + 1 + decimals);
    while (static_cast<int64_t>(s.size() - point - 1) < decimals) s += '0';
  } else if (decimals > 0) {
    s += "." + StringOfChar('0', static_cast<size_t>(decimals));
  }
  // The characters other than the point.
  size_t chars = 0;
  // Counted in characters, not bytes, since a double-byte character fills one cell.
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) ++chars;
  if (s.find('.') != AnsiString::npos) --chars;
  // The symbol needs a free cell left of the value, so with a symbol the characters must number
  // fewer than the cells. "1234.56" has 6 and does not fit 6 cells with a symbol; it becomes five
  // asterisks, leaving one cell for the symbol.
  const bool fits = hasSymbol ? chars < static_cast<size_t>(digits) : chars <= static_cast<size_t>(digits);
  if (!fits) {
    const int64_t whole = int64_t{digits} - decimals - (hasSymbol ? 1 : 0);
    s = StringOfChar('*', static_cast<size_t>(std::max<int64_t>(whole, 0))) + "." +
        StringOfChar('*', static_cast<size_t>(decimals));
  }
  const size_t at = s.find('.');
  if (at != AnsiString::npos) s.erase(at, 1);
  return s;
}

TOstraMoneyView::TOstraMoneyView() {
  ObjectType = gtAddIn;
  BaseName = "MoneyMemo";
  CurrencySymbol = kYuanSign;
  // The captions are not part of the saved record; they come from the string table whenever an
  // object is made.
  for (int i = 0; i < kMoneyPlaceCaptions; ++i) PlaceCaptions.Add(LoadLocaleStr(kTextMoneyPlaceFirst + i));
  for (int i = 0; i < kMoneyFractionCaptions; ++i)
    FractionCaptions.Add(LoadLocaleStr(kTextMoneyFractionFirst + i));
}

int32_t TOstraMoneyView::DrawnDecimals() const {
  // The inner max keeps the upper bound from falling below 0 for a negative digit count, since
  // std::clamp is undefined when its bounds are reversed. 5 digits with 8 decimals give 5.
  return std::clamp(DecimalNumber, int32_t{0}, std::max(DigitalNumber, int32_t{0}));
}

// ---- properties ----------------------------------------------------------------

namespace {
// The cast is unchecked: the accessors below rely on being handed a TOstraMoneyView.
TOstraMoneyView& Money(TvrObject& o) { return static_cast<TOstraMoneyView&>(o); }
// The setters store numbers as given; limits are applied when drawing, as in DrawnDecimals, so a
// property reads back what was set.
const TvrPropertyDef kMoneyProperties[] = {
    {.Name = "CurrencySymbol", .PropType = ptString,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).CurrencySymbol); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).CurrencySymbol = v.AsString(); }},
    {.Name = "IsTitle", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).IsTitle); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).IsTitle = v.AsBoolean(); }},
    {.Name = "DigitalNumber", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).DigitalNumber); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).DigitalNumber = v.AsInteger(); }},
    {.Name = "DecimalNumber", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).DecimalNumber); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).DecimalNumber = v.AsInteger(); }},
    {.Name = "GridLineWidth", .PropType = ptInteger,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).GridLineWidth); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).GridLineWidth = v.AsInteger(); }},
    {.Name = "DecimalSeparatorColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).DecimalSeparatorColor); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).DecimalSeparatorColor = v.AsInteger(); }},
    {.Name = "KilobitSeparatorColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).KilobitSeparatorColor); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).KilobitSeparatorColor = v.AsInteger(); }},
    {.Name = "GridLineColor", .PropType = ptColor,
     .Get = [](TvrObject& o, int32_t) { return Variant(Money(o).GridLineColor); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { Money(o).GridLineColor = v.AsInteger(); }},
};
}  // namespace

// Chained straight to the text object's table, because the base class in between declares no
// properties of its own.
const TvrPropertyTable TOstraMoneyView::Properties =
    MakePropertyTable("TOstraMoneyView", &TvrMemoView::Properties, kMoneyProperties);

// ---- record --------------------------------------------------------------------

void TOstraMoneyView::SaveToStream(TStream& s) {
  TOstraMoneyBaseView::SaveToStream(s);
  // The fields carry no names or tags, so their order is the format: a change here must be matched
  // in LoadFromStream. CellWidth and Remainder are left out because Draw recomputes them.
  WriteWord(s, 0);  // reserved
  WriteInteger(s, DecimalSeparatorColor);
  WriteInteger(s, KilobitSeparatorColor);
  WriteInteger(s, GridLineColor);
  WriteBool(s, IsTitle);
  WriteInteger(s, GridLineWidth);
  WriteInteger(s, DigitalNumber);
  WriteInteger(s, DecimalNumber);
  WriteString(s, CurrencySymbol);
}

void TOstraMoneyView::LoadFromStream(TStream& s) {
  TOstraMoneyBaseView::LoadFromStream(s);
  // Must be read although its value is dropped; otherwise the fields after it would be taken from
  // the wrong place.
  ReadWord(s);  // reserved
  DecimalSeparatorColor = ReadInteger(s);
  KilobitSeparatorColor = ReadInteger(s);
  GridLineColor = ReadInteger(s);
  IsTitle = ReadBool(s);
  GridLineWidth = ReadInteger(s);
  DigitalNumber = ReadInteger(s);
  DecimalNumber = ReadInteger(s);
  CurrencySymbol = ReadTemplateString(s);
}

// ---- drawing -------------------------------------------------------------------

int32_t TOstraMoneyView::CellX(int cell) const {
  // With Left 10, Remainder 9, CellWidth 15 and line width 1, cell 2 starts at 10 + 9 + 16 * 2 =
  // 51. The sum is made in 64 bits and clamped at the end, as stored sizes may be extreme.
  return ClampToInt(int64_t{Left} + Remainder + (int64_t{CellWidth} + GridLineWidth) * cell);
}

void TOstraMoneyView::Draw(TCanvas& canvas) {
  // An export takes the value as the text object gives it: the cells are a
  // drawing, and an export that got only them would lose the amount.
  if (Exporting) {
    TOstraMoneyBaseView::Draw(canvas);
    return;
  }
  Canvas = &canvas;
  ApplyBandAlign(&canvas);
  // Draws from a copy, so the template text in Memo stays as it is.
  EvaluatedText = Memo;
  BeginDraw();
  DrawBackground();
  DrawFrame();
  // No cells at all (a digit count of 0 or less), or cells that would not
  // step rightwards: the background and frame only.
  const TOstraMoneyGeometry g = MoneyGridGeometry(Width, DigitalNumber, GridLineWidth);
  // Set before any cell is drawn: CellX and the drawing methods below read these fields.
  CellWidth = g.CellWidth;
  Remainder = g.Remainder;
  // A single cell needs no step. With several, the step must be positive because DrawGridLines
  // divides by it: width 5, 12 digits and line width 0 give a step of 0 and no cells.
  const bool cells = DigitalNumber == 1 || (DigitalNumber > 1 && int64_t{CellWidth} + GridLineWidth > 0);
  if (cells) {
    DrawGridLines();
    if (IsTitle) {
      DrawCaptions();
    } else {
      const AnsiString text = Trim(EvaluatedText.Text());
      // An empty value leaves the cells blank, without a symbol; MoneyGridCells would otherwise
      // pad it into zeros.
      if (!text.empty()) DrawValue(text);
    }
    // Drawn again over the text, so characters wider than their cell do not cover the lines.
    DrawGridLines();
  }
  EndDraw();
}

void TOstraMoneyView::DrawGridLines() {
  const int32_t n = DigitalNumber;
  if (n <= 1 || !Canvas) return;
  TCanvas& c = *Canvas;
  TRestore<TPen> pen(c.Pen);
  TRestore<TPoint> pos(c.PenPos);
  const int32_t g = GridLineWidth;
  const int32_t decimals = DrawnDecimals();
  // Line i lies at base + step * i. Only the lines inside the object and
  // the canvas's visible part are drawn (at most one per pixel), so a digit
  // count or line width far beyond the object's width costs nothing.
  const int64_t step = int64_t{CellWidth} + g;
  // Puts line i just left of cell i, at CellX(i) - g.
  const int64_t base = int64_t{Left} - g + Remainder;
  const TRect clip = c.ClipBounds();
  const int64_t lo = std::max<int64_t>(Left, clip.Left);
  const int64_t hi = std::min<int64_t>(int64_t{Left} + Width, clip.Right);
  const int64_t first = std::max<int64_t>(1, -FloorDiv(base - lo, step));
  const int64_t last = std::min<int64_t>(n - 1, FloorDiv(hi - base, step));
  c.Pen.Width = g;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t k = int64_t{n} - decimals - i;
    TColor color = GridLineColor;
    if (k == 0) color = DecimalSeparatorColor;
    else if (k % 3 == 0) color = KilobitSeparatorColor;
    c.Pen.Color = color;
    c.Pen.Style = color == clNone ? TPenStyle::psClear : TPenStyle::psSolid;
    const int x = ClampToInt(base + step * i);
    c.MoveTo(x, Top);
    c.LineTo(x, ClampToInt(int64_t{Top} + Height));
  }
}

void TOstraMoneyView::DrawCaptions() {
  const int32_t n = DigitalNumber, decimals = DecimalNumber;
  // At either limit no caption is written at all, rather than a part of them.
  if (n >= kMoneyTitleMaxCells || decimals >= kMoneyTitleMaxDecimals || !Canvas) return;
  TCanvas& c = *Canvas;
  c.Font = Font;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t d = DrawnDecimals();
  const int32_t integers = n - d;
  // One caption is measured for all, so they share the same offset within their cells.
  const AnsiString sample = PlaceCaptions.Count() > 0 ? PlaceCaptions[0] : AnsiString();
  // Half of a difference of two ints fits an int; the difference may not (a
  // stored font size gives any text width).
  const int dx = static_cast<int>((int64_t{CellWidth} - c.TextWidth(sample)) / 2);
  const int dy = static_cast<int>((int64_t{Height} - c.TextHeight(sample)) / 2 + 1);
  for (int cell = 0; cell < n; ++cell) {
    // Integer cells above the fifteen place names have no caption.
    AnsiString caption;
    // Places count leftwards from the ones cell. With 12 cells and 2 decimals, cell 9 takes
    // PlaceCaptions[0], cell 0 takes PlaceCaptions[9], and cells 10 and 11 take the first two
    // fraction captions.
    if (cell < integers) {
      const int place = integers - 1 - cell;
      if (place < PlaceCaptions.Count()) caption = PlaceCaptions[place];
    } else if (cell - integers < FractionCaptions.Count()) {
      caption = FractionCaptions[cell - integers];
    }
    if (!caption.empty()) c.TextOut(ClampToInt(int64_t{CellX(cell)} + dx), ClampToInt(int64_t{Top} + dy), caption);
  }
}

void TOstraMoneyView::DrawValue(const AnsiString& text) {
  if (!Canvas) return;
  TCanvas& c = *Canvas;
  c.Font = Font;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t n = DigitalNumber;
  if (n > kMoneyMaxValueCells || n > Width) return;
  // DrawnDecimals, not DecimalNumber, is passed because MoneyGridCells requires decimals within
  // 0..digits.
  const std::vector<AnsiString> chars =
      WholeChars(MoneyGridCells(text, n, DrawnDecimals(), !CurrencySymbol.empty()));
  // Aligns to the right: "1234.56" gives 6 characters, so in 12 cells they start at cell 6 and the
  // symbol goes into cell 5.
  const int64_t firstCell = int64_t{n} - static_cast<int64_t>(chars.size());
  const int dx = static_cast<int>((int64_t{CellWidth} - c.TextWidth("0")) / 2);
  const int dy = static_cast<int>((int64_t{Height} - c.TextHeight("0")) / 2 + 1);
  const int y = ClampToInt(int64_t{Top} + dy);
  for (size_t j = 0; j < chars.size(); ++j) {
    const int64_t cell = firstCell + static_cast<int64_t>(j);
    if (cell < 0) continue;
    c.TextOut(ClampToInt(int64_t{CellX(static_cast<int>(cell))} + dx), y, chars[j]);
  }
  // No cell may be left for the symbol: with 2 digits, both decimals, "1.50" becomes two asterisks
  // that fill the row.
  if (CurrencySymbol.empty() || firstCell < 1) return;
  const int cx = CellX(static_cast<int>(firstCell - 1));
  const int sx = static_cast<int>((int64_t{CellWidth} - c.TextWidth(CurrencySymbol)) / 2);
  const int sy = static_cast<int>((int64_t{Height} - c.TextHeight(CurrencySymbol)) / 2 + 1);
  // A symbol wider than its cell gets a negative sx and may reach out to the left, but is cut at
  // the cell's right edge so that it does not run into the first digit. At 20 pixels in a cell of
  // 15, sx is -2.
  const TRect clip{ClampToInt(int64_t{cx} + sx - GridLineWidth), ClampToInt(int64_t{Top} + sy),
                   ClampToInt(int64_t{cx} + CellWidth), ClampToInt(int64_t{Top} + Height - sy)};
  c.TextRect(clip, ClampToInt(int64_t{cx} + sx), ClampToInt(int64_t{Top} + sy), CurrencySymbol);
}

}  // namespace vr
