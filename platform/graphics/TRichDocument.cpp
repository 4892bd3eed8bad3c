// The formatted-text document, its RTF reader and its RTF writer.
#include "platform/graphics/TRichDocument.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

// ---- the document ---------------------------------------------------------

namespace {

// Characters of a run: a picture is one.
int RunChars(const TRichRun& r) {
  // Characters, not bytes, are the unit of every position in this class. CharLength steps over a
  // whole character, so a double-byte CP936 character counts once. A picture run has no text but
  // counts as one, which lets Range and Replace address it like a letter.
  if (r.Picture >= 0) return 1;
  int n = 0;
  for (size_t i = 0; i < r.Text.size(); i += CharLength(r.Text, i)) ++n;
  return n;
}

// Byte offset of the character `index` of a text run.
size_t ByteOfChar(const AnsiString& s, int index) {
  // An index past the end of the text stops at s.size(), so RangeOf can pass the end of a run as
  // its upper bound and hand the result straight to substr.
  size_t i = 0;
  for (int k = 0; k < index && i < s.size(); ++k) i += CharLength(s, i);
  return i;
}

// The paragraph's own mark is not counted here. CharCount and RangeOf add it themselves, because
// the last paragraph has none.
int ParagraphChars(const TRichParagraph& p) {
  int n = 0;
  for (const TRichRun& r : p.Runs) n += RunChars(r);
  return n;
}

// Joins text to the previous run when both are text in the same format, so neighbouring text runs
// added here differ in format. Empty text is dropped, while a picture run gets past that test by
// its index and is never merged. Code that builds text one character at a time, such as Replace,
// relies on this joining.
void AddRun(TRichParagraph& p, TRichRun run) {
  if (run.Picture < 0 && run.Text.empty()) return;
  if (run.Picture < 0 && !p.Runs.empty() && p.Runs.back().Picture < 0 && p.Runs.back().Format == run.Format) {
    p.Runs.back().Text += run.Text;
    return;
  }
  p.Runs.push_back(std::move(run));
}

}  // namespace

// Only runs count: a document of several blank paragraphs is still empty, although its CharCount
// is above zero.
bool TRichDocument::Empty() const {
  for (const TRichParagraph& p : Paragraphs)
    if (!p.Runs.empty()) return false;
  return true;
}

int TRichDocument::CharCount() const {
  // One position for the mark between two paragraphs and none after the last. Paragraphs "ab" and
  // "c" give 1 + 2 + 1 = 4. Range, FormatAt and Replace use the same numbering of positions.
  int n = Paragraphs.empty() ? 0 : static_cast<int>(Paragraphs.size()) - 1;
  for (const TRichParagraph& p : Paragraphs) n += ParagraphChars(p);
  return n;
}

AnsiString TRichDocument::Text(const AnsiString& paragraphBreak) const {
  AnsiString s;
  for (size_t k = 0; k < Paragraphs.size(); ++k) {
    if (k > 0) s += paragraphBreak;
    for (const TRichRun& r : Paragraphs[k].Runs) {
      if (r.Picture >= 0) {
        // A picture becomes one blank, the same single position it takes in CharCount. A line
        // break inside a paragraph is written as a whole paragraphBreak, so with a break longer
        // than one byte, offsets in this string no longer match document positions.
        s += ' ';
        continue;
      }
      for (char c : r.Text) {
        if (c == '\v') s += paragraphBreak;
        else s += c;
      }
    }
  }
  return s;
}

TRichDocument TRichDocument::Range(int from, int to) const { return RangeOf(from, to, nullptr); }

// Cuts a range that can be shown on its own. Numbers depend on the paragraphs before them, so they
// are taken from the markers of the whole document and frozen as text: a part that starts at the
// third paragraph of a numbered list shows that paragraph's own number instead of starting again.
// Range leaves the numbering live.
TRichDocument TRichDocument::Part(int from, int to) const {
  std::vector<int> origin;
  TRichDocument out = RangeOf(from, to, &origin);
  const std::vector<AnsiString> markers = Markers();
  for (size_t k = 0; k < out.Paragraphs.size() && k < origin.size(); ++k) {
    TRichNumbering& n = out.Paragraphs[k].Numbering;
    // Bullets and fixed text do not depend on earlier paragraphs, so they can stay as they are.
    if (n.Style == rnNone || n.Style == rnBullet || n.Style == rnText) continue;
    n.Style = rnText;
    n.Text = markers[static_cast<size_t>(origin[k])];
    // The text from Markers already holds Before and After, so keeping them would leave the same
    // characters in two places. Leaving the list as well keeps the frozen paragraph out of any
    // later counting.
    n.Before.clear();
    n.After.clear();
    n.List = 0;
  }
  return out;
}

TRichDocument TRichDocument::RangeOf(int from, int to, std::vector<int>* origin) const {
  TRichDocument out;
  // The tables are copied whole, even where the range uses few of their entries. Runs and
  // paragraphs refer to fonts, colours, pictures and rows by index, and the indices stay valid
  // only while the tables keep their order.
  out.Fonts = Fonts;
  out.Colors = Colors;
  out.Pictures = Pictures;
  out.Rows = Rows;
  out.Paragraphs.clear();
  const int total = CharCount();
  from = std::clamp(from, 0, total);
  // The lower bound is the already clamped from, so a reversed range becomes an empty one at from.
  to = std::clamp(to, from, total);
  int pos = 0;
  for (const TRichParagraph& p : Paragraphs) {
    const int start = pos;
    const int end = start + ParagraphChars(p);  // the index of the paragraph's mark
    // The next paragraph starts after this one's mark. With "ab" and "cd" the first spans 0 to 2
    // with its mark at 2, and the second starts at 3. Range(2, 4) then yields an empty paragraph
    // and "c", which again measures two characters.
    pos = end + 1;
    if (end < from) continue;  // the paragraph and its mark lie before the range
    // A paragraph that starts exactly at to is still taken, with no runs. It stands for the mark
    // just before it: Range(0, 3) of "ab" and "cd" gives "ab" and an empty paragraph, three
    // positions in all.
    if (start > to) break;
    TRichParagraph q = p;
    q.Runs.clear();
    // A part ending at a paragraph's start holds it empty, and without its
    // marker, which the next part shows (the last part shows it itself).
    if (origin && start == to && start > from && to < total) q.Numbering = TRichNumbering{};
    if (start < from) {
      // A continued paragraph: its lines go on at the left indent, its
      // marker stays with its first line.
      q.FirstIndent = 0;
      q.Numbering = TRichNumbering{};
    }
    int c = start;
    for (const TRichRun& r : p.Runs) {
      const int n = RunChars(r);
      // The overlap of the run with the range, in document positions. Subtracting c turns it into
      // character offsets within the run, and ByteOfChar turns those into bytes, so a double-byte
      // character is never cut in half.
      const int a = std::max(from, c), b = std::min(to, c + n);
      if (a < b) {
        TRichRun piece = r;
        if (r.Picture < 0) {
          const size_t ba = ByteOfChar(r.Text, a - c), bb = ByteOfChar(r.Text, b - c);
          piece.Text = r.Text.substr(ba, bb - ba);
        }
        AddRun(q, std::move(piece));
      }
      c += n;
    }
    out.Paragraphs.push_back(std::move(q));
    // p refers to an element of Paragraphs itself, so the pointer difference is its index. Part
    // uses it to find the right marker.
    if (origin) origin->push_back(static_cast<int>(&p - Paragraphs.data()));
    if (end >= to) break;  // its mark is not in the range
  }
  // This happens when the document has no paragraphs at all. Callers such as Replace take
  // Paragraphs.back() of the result, so at least one must exist.
  if (out.Paragraphs.empty()) {
    out.Paragraphs.emplace_back();
    if (origin) origin->push_back(0);
  }
  return out;
}

AnsiString RichNumberText(TRichNumberStyle style, int number) {
  switch (style) {
    case rnDecimal: return std::to_string(number);
    case rnLowerLetter:
    case rnUpperLetter: {
      if (number <= 0) return std::to_string(number);
      // a .. z, aa .. az, ba ...
      std::string s;
      // Letters count without a zero digit, hence the n - 1 in both places. For 28 the remainder
      // of 27 gives "b" and the quotient 1 gives "a", so "ab"; 52 gives "az" and 53 gives "ba".
      // Zero and negative numbers have no letters and were returned as decimals above.
      for (int n = number; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('a' + (n - 1) % 26));
      if (style == rnUpperLetter)
        for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
      return s;
    }
    case rnLowerRoman:
    case rnUpperRoman: {
      // Numbers without a Roman form in this table fall back to decimal digits.
      if (number <= 0 || number >= 4000) return std::to_string(number);
      static const std::pair<int, const char*> kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                           {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                           {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                           {1, "i"}};
      std::string s;
      int n = number;
      // Greedy from the largest value down; the subtractive pairs stand in the table as values of
      // their own. 1994 takes m, leaving 994, then cm, leaving 94, then xc, leaving 4, then iv:
      // "mcmxciv".
      for (const auto& [value, digits] : kRoman)
        for (; n >= value; n -= value) s += digits;
      if (style == rnUpperRoman)
        for (char& c : s) c = static_cast<char>(c - 'a' + 'A');
      return s;
    }
    default: return AnsiString();
  }
}

// Works out the marker text of each paragraph in one pass from the top, because numbers follow
// from earlier paragraphs. Two schemes exist side by side: paragraphs with a List id count in that
// list's own counters wherever they stand, and the others continue only the paragraph directly
// before them.
std::vector<AnsiString> TRichDocument::Markers() const {
  std::vector<AnsiString> out(Paragraphs.size());
  // Lists: the last number given at each level (0: none yet).
  std::map<int, std::array<int, kMaxRichListLevel + 1>> lists;
  const TRichNumbering* prev = nullptr;  // the paragraph before, when numbered
  int prevNumber = 0;
  for (size_t k = 0; k < Paragraphs.size(); ++k) {
    const TRichNumbering& n = Paragraphs[k].Numbering;
    switch (n.Style) {
      // The continue belongs to the for loop, so it also skips the assignment of prev at the end.
      // An unnumbered paragraph therefore breaks a run, and the next number without a list starts
      // at its Start again.
      case rnNone: prev = nullptr; continue;
      case rnBullet: out[k] = n.Text.empty() ? Utf16ToCp936Lossy(u"\u2022") : n.Text; break;
      case rnText: out[k] = n.Text; break;
      default: {
        // The level indexes the counter array, so it is brought into range first.
        const int level = std::clamp(n.Level, 0, kMaxRichListLevel);
        int number;
        if (n.List > 0) {
          auto [it, added] = lists.try_emplace(n.List);
          if (added) it->second.fill(0);
          auto& counters = it->second;
          number = counters[level] > 0 ? counters[level] + 1 : n.Start;
          counters[level] = std::max(number, 1);
          // A new number at one level restarts the deeper ones. After 1, then two sub-items, then
          // 2, the next sub-item finds its counter at 0 and takes its own Start.
          for (int l = level + 1; l <= kMaxRichListLevel; ++l) counters[l] = 0;
        } else {
          // Without a list id, a number goes on only from a neighbour of the same style, level and
          // surrounding text. "1." followed by "(1)" differs in Before and After, so the second
          // starts afresh. A bullet between two numbers also breaks the run, since its style
          // differs.
          const bool continues = prev && prev->List == 0 && prev->Style == n.Style && prev->Level == n.Level &&
                                 prev->Before == n.Before && prev->After == n.After;
          number = continues ? prevNumber + 1 : n.Start;
        }
        prevNumber = number;
        out[k] = n.Before + RichNumberText(n.Style, number) + n.After;
      }
    }
    prev = &n;
  }
  return out;
}

// Walks the runs with the positions of CharCount. At a paragraph's mark, and past the end, it
// gives the format last passed. An empty first paragraph has none before it and answers with its
// own EndFormat, which FromText depends on.
TRichCharFormat TRichDocument::FormatAt(int index) const {
  int pos = 0;
  const TRichCharFormat* last = nullptr;
  for (const TRichParagraph& p : Paragraphs) {
    for (const TRichRun& r : p.Runs) {
      const int n = RunChars(r);
      if (index < pos + n) return r.Format;
      pos += n;
      last = &r.Format;
    }
    if (index == pos) return last ? *last : p.EndFormat;
    ++pos;
    last = &p.EndFormat;
  }
  return last ? *last : TRichCharFormat{};
}

// Joins the first paragraph of other onto the last one here, which keeps its own alignment,
// indents, numbering and row and takes over only the runs and the EndFormat. Indices are not
// translated, so both documents must use the same font, colour and picture tables. The paragraphs
// of other are moved from.
void TRichDocument::AppendJoined(TRichDocument&& other) {
  if (other.Paragraphs.empty()) return;
  if (Paragraphs.empty()) {
    Paragraphs = std::move(other.Paragraphs);
    return;
  }
  TRichParagraph& last = Paragraphs.back();
  for (TRichRun& r : other.Paragraphs[0].Runs) AddRun(last, std::move(r));
  last.EndFormat = other.Paragraphs[0].EndFormat;
  for (size_t k = 1; k < other.Paragraphs.size(); ++k) Paragraphs.push_back(std::move(other.Paragraphs[k]));
}

// Rebuilds the document from the part before the range, the new text and the part after it. Both
// outer parts come from Range and so carry the same tables, which AppendJoined needs. A count that
// is negative or too large is clamped.
void TRichDocument::Replace(int from, int count, const AnsiString& text) {
  const int total = CharCount();
  from = std::clamp(from, 0, total);
  count = std::clamp(count, 0, total - from);
  // New text takes the format of the first replaced character. At the very end there is no such
  // character, so the one before the insertion point gives it.
  const TRichCharFormat format = FormatAt(from == total && from > 0 ? from - 1 : from);
  TRichDocument result = Range(0, from);
  TRichDocument tail = Range(from + count, total);
  // The new text: paragraphs with the properties of the one it starts in.
  TRichDocument middle;
  TRichParagraph para = result.Paragraphs.back();
  para.Runs.clear();
  // Only paragraphs created by line ends in the text get this indent. The first of them is merged
  // into an existing paragraph, which keeps its own.
  para.FirstIndent = 0;
  para.EndFormat = format;
  middle.Paragraphs.assign(1, para);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair makes one break, as does a lone CR or a lone LF. "x\r\ny" inserted in a
      // paragraph ends it after x, and y goes in front of the remaining text.
      i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      middle.Paragraphs.push_back(para);
      continue;
    }
    const size_t len = CharLength(text, i);
    AddRun(middle.Paragraphs.back(), TRichRun{text.substr(i, len), format, -1});
    i += len;
  }
  result.AppendJoined(std::move(middle));
  result.AppendJoined(std::move(tail));
  *this = std::move(result);
}

// Sets up one font, one colour and an empty paragraph, then lets Replace split the text. The
// EndFormat must be set before that call: the document holds no characters yet, so FormatAt(0)
// finds the format there and nowhere else.
TRichDocument TRichDocument::FromText(const AnsiString& text, const TFont& font) {
  TRichDocument doc;
  TRichCharFormat f;
  f.FontIndex = doc.FontIndexOf(font.Name, font.Charset);
  f.SizeHalfPoints = font.Size * 2;
  f.Style = font.Style;
  doc.Colors.push_back(clNone);
  f.ColorIndex = doc.ColorIndexOf(font.Color);
  doc.Paragraphs[0].EndFormat = f;
  doc.Replace(0, 0, text);
  return doc;
}

TFont TRichDocument::FontOf(const TRichCharFormat& format) const {
  TFont font;
  if (format.FontIndex >= 0 && static_cast<size_t>(format.FontIndex) < Fonts.size()) {
    font.Name = Fonts[format.FontIndex].Name;
    font.Charset = Fonts[format.FontIndex].Charset;
  }
  // Sizes are stored in half points and rounded up to whole points: 21 half points give 22 / 2 =
  // 11. The upper bound of 1638 matches the 3276 half points that the reader accepts.
  font.Size = std::clamp((format.SizeHalfPoints + 1) / 2, 1, 1638);
  font.Style = format.Style;
  // Index 0 and indices beyond the table both mean the automatic colour, which is shown as black.
  // The reader accepts a colour number without looking at the table, so the check is needed here.
  const TColor c = (format.ColorIndex > 0 && static_cast<size_t>(format.ColorIndex) < Colors.size())
                       ? Colors[format.ColorIndex]
                       : clNone;
  font.Color = c == clNone ? clBlack : c;
  return font;
}

int TRichDocument::FontIndexOf(const AnsiString& name, uint8_t charset) {
  // Entries are matched by name alone. The charset is used only for a new entry, so a second call
  // with the same name and another charset returns the existing one.
  for (size_t i = 0; i < Fonts.size(); ++i)
    if (Fonts[i].Name == name) return static_cast<int>(i);
  Fonts.push_back({name, charset});
  return static_cast<int>(Fonts.size()) - 1;
}

int TRichDocument::ColorIndexOf(TColor color) {
  // Entry 0 is reserved for the automatic colour. Black maps to it, and the search starts at 1 so
  // that a real colour never takes that place.
  if (Colors.empty()) Colors.push_back(clNone);
  if (color == clBlack || color == clNone) return 0;
  for (size_t i = 1; i < Colors.size(); ++i)
    if (Colors[i] == color) return static_cast<int>(i);
  Colors.push_back(color);
  return static_cast<int>(Colors.size()) - 1;
}

// ---- reading ----------------------------------------------------------------

namespace {

// Unicode of the Windows Latin code page's bytes 0x80..0x9F (0: unused).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Both limits count bytes. EndFontEntry shortens a longer name at a character boundary, while a
// marker text over its limit is dropped whole.
constexpr size_t kMaxFontName = 255;
constexpr size_t kMaxMarkerBytes = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The reader uses -1 both to reject a bad \' escape and to pass over line ends and blanks
  // between a picture's hex digits.
  return -1;
}

// dNumbering: a paragraph's numbering ("\pn"), dNumberText its text before
// or after the number; dMarker: the marker as the producer wrote it
// ("\pntext", "\listtext"), for readers that do not number.
enum TDest : uint8_t { dText, dFontTable, dFontEntry, dColorTable, dPicture, dNumbering, dNumberText, dMarker, dSkip };

// What an RTF group scopes. Parse pushes a copy at each opening brace and takes it back at the
// closing one, so a change made inside a group ends with it. Anything that must outlive its group,
// such as a font entry or a marker, is kept in the reader's own fields.
struct TGroupState {
  TDest Dest = dText;
  TRichCharFormat Format;
  TRichParagraph Para;  // properties only
  bool InTable = false; // the paragraph lies in a table's cell
  int ListOverride = 0; // "\\ls": the paragraph is in a list
  int UnicodeSkip = 1;
  int FontEntry = -1;   // inside the font table: the entry being read
};

constexpr uint8_t kSymbolCharset = 2;

// The Unicode character a bullet font's byte stands for.
char16_t SymbolFontChar(bool wingdings, unsigned char b) {
  if (wingdings) {
    switch (b) {
      case 0x6C: return 0x25CF;  // black circle
      case 0x6E: return 0x25A0;  // black square
      case 0x6F: return 0x25A1;  // white square
      case 0x71: return 0x2751;
      case 0x76: return 0x2756;
      case 0xA7: return 0x25AA;  // small black square
      case 0xA8: return 0x25FB;
      case 0xD8: return 0x27A2;  // arrowhead
      case 0xE0: return 0x2192;
      case 0xFB: return 0x2717;  // ballot x
      case 0xFC: return 0x2713;  // check mark
      default: return 0x2022;
    }
  }
  switch (b) {
    case 0xB7: return 0x2022;    // bullet
    case 0xA7: return 0x2663;
    case 0xA8: return 0x2666;
    case 0xA9: return 0x2665;
    case 0xAA: return 0x2660;
    case 0xAE: return 0x2192;
    case 0xDE: return 0x21D2;
    case 0xE0: return 0x25CA;
    // In fonts other than the Wingdings kind, an unlisted byte below 0x80 stays itself, so a digit
    // or bracket in a marker survives. Other unknown bytes become a plain bullet.
    default: return b < 0x80 ? b : 0x2022;
  }
}

// Destinations whose content is not shown.
bool IsSkippedDestination(std::string_view w) {
  static const char* const kSkipped[] = {
      "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
      "footerf", "footnote", "annotation", "listtable", "listoverridetable", "rsidtbl", "generator",
      "xmlnstbl", "mmathPr", "themedata", "colorschememapping", "latentstyles", "datastore", "pgdsctbl",
      "fldinst", "nonshppict", "nonesttables", "nesttableprops", "objdata", "xe", "tc", "txe", "private", "author",
      "operator", "title", "subject", "keywords", "comment", "doccomm", "revtbl", "filetbl", "bkmkstart",
      "bkmkend", "pnseclvl", "atnid", "atnauthor", "fontemb", "fontfile", "falt", "panose",
      "userprops", "shpinst", "sp", "wgrffmtfilter", "defchp", "defpap", "pgptbl", "ftnsep", "ftnsepc",
      "aftnsep", "aftnsepc", "template", "docvar", "background", "leveltext", "levelnumbers"};
  // The comparison is exact and case-sensitive. A destination that is neither listed here nor
  // introduced by \* is treated as an ordinary word, and its content would then appear in the
  // document as text.
  for (const char* s : kSkipped)
    if (w == s) return true;
  return false;
}

// Reads RTF in one pass. Parse handles groups, ControlWord splits off words and escapes, Word acts
// on them according to the group's destination, and TextByte takes plain characters. Text waits in
// pendingBytes_ or pendingU16_ until a flush converts it to CP936 and passes it to Emit. An object
// serves one Read, which moves the finished document out.
class TRtfReader {
 public:
  explicit TRtfReader(std::string_view b) : b_(b) {}

  TRichDocument Read(size_t* groupEnd) {
    if (b_.size() > kMaxRtfBytes) throw ERtfError("RTF text of " + std::to_string(b_.size()) + " bytes is too long");
    size_t i = 0;
    while (i < b_.size() && (b_[i] == ' ' || b_[i] == '\r' || b_[i] == '\n' || b_[i] == '\t')) ++i;
    if (b_.substr(i, 5) != "{\\rtf") throw ERtfError("The text is not RTF: it does not begin with {\\rtf");
    doc_.Paragraphs.clear();
    doc_.Paragraphs.emplace_back();
    pos_ = i;
    Parse();
    // pos_ stands just behind the closing brace of the document's group, so a caller can go on
    // reading whatever follows the RTF.
    if (groupEnd) *groupEnd = pos_;
    Finish();
    return std::move(doc_);
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw ERtfError("RTF text is damaged at byte " + std::to_string(pos_) + ": " + what);
  }

  void Parse() {
    std::vector<TGroupState> stack;
    TGroupState st;
    while (true) {
      if (pos_ >= b_.size()) Fail("the document's group does not close");
      const char c = b_[pos_];
      if (c == '{') {
        // Waiting text belongs to the outer group and has to be emitted with its state before the
        // new group can change the format.
        Flush(st);
        if (stack.size() >= static_cast<size_t>(kMaxRtfDepth)) Fail("groups nest too deep");
        stack.push_back(st);
        ++pos_;
        pendingSkip_ = 0;
        // Groups inside a skipped one inherit its destination, so there is nothing further to look
        // at.
        if (st.Dest == dSkip) continue;
        // A group whose first word starts a destination that is not shown.
        if (pos_ + 1 < b_.size() && b_[pos_] == '\\' && b_[pos_ + 1] == '*') {
          // Only the \* is passed over here. The word after it is merely peeked at, and the loop
          // reads it again as a normal control word.
          pos_ += 2;
          // The picture of shapes is the one picture shown; its plain
          // alternative (\nonshppict) is skipped instead.
          size_t w = pos_;
          while (w < b_.size() && (b_[w] == ' ' || b_[w] == '\r' || b_[w] == '\n')) ++w;
          // A paragraph's numbering is read too.
          const std::string_view word = WordAt(w);
          if (word != "shppict" && !(word == "pn" && st.Dest == dText)) st.Dest = dSkip;
        }
        // Each group inside the font table starts an entry with no number yet. The number comes
        // with \f, and tables written without inner groups reach the same state through Word.
        if (st.Dest == dFontTable) {
          st.Dest = dFontEntry;
          st.FontEntry = -1;
        }
        continue;
      }
      if (c == '}') {
        Flush(st);
        // Nested groups inherit the destination, so a picture, marker or font entry is complete
        // only when the enclosing group has another destination. For a group nested within \pict,
        // both are dPicture and the data goes on.
        const TDest closed = st.Dest, parent = stack.empty() ? dText : stack.back().Dest;
        if (closed == dPicture && parent != dPicture) EndPicture(st);
        if (closed == dFontEntry && st.FontEntry >= 0 && parent != dFontEntry) EndFontEntry(st);
        if (closed == dMarker && parent != dMarker) EndMarker(st);
        ++pos_;
        pendingSkip_ = 0;
        // The stack cannot be empty here: Read has checked that the text begins with a brace, and
        // Parse returns as soon as the last group closes.
        st = std::move(stack.back());
        stack.pop_back();
        // Runs after the outer state is back, because the numbering must be stored there. Put into
        // the closing group's state, it would be lost with it.
        if (closed == dNumbering && parent == dText) EndNumbering(st);
        if (stack.empty()) return;  // the document's own group has closed
        continue;
      }
      if (c == '\\') {
        ControlWord(st);
        continue;
      }
      // Line ends in the file are layout, not text, and do not use up a fallback character either.
      if (c == '\r' || c == '\n') {
        ++pos_;
        continue;
      }
      ++pos_;
      if (st.Dest == dSkip) continue;
      if (pendingSkip_ > 0) {
        --pendingSkip_;
        continue;
      }
      TextByte(st, c);
    }
  }

  // The control word that starts at bytes[at] ("" when none does).
  std::string_view WordAt(size_t at) const {
    if (at >= b_.size() || b_[at] != '\\') return {};
    size_t e = at + 1;
    while (e < b_.size() && IsAlpha(b_[e]) && e - at <= 32) ++e;
    return b_.substr(at + 1, e - at - 1);
  }

  // Reads an optional signed number parameter after a control word.
  bool Param(int& value) {
    bool neg = false;
    size_t p = pos_;
    if (p < b_.size() && b_[p] == '-') {
      neg = true;
      ++p;
    }
    // Without a digit pos_ stays put, so a minus sign that follows a word remains text.
    if (p >= b_.size() || !IsDigit(b_[p])) return false;
    int64_t v = 0;
    int digits = 0;
    while (p < b_.size() && IsDigit(b_[p])) {
      // Digits after the tenth are read but not used, which keeps the sum within 64 bits.
      // 99999999999 gives 9999999999 and is then capped to INT32_MAX; its negation still fits an
      // int.
      if (++digits <= 10) v = v * 10 + (b_[p] - '0');
      ++p;
    }
    v = std::min<int64_t>(v, INT32_MAX);
    value = static_cast<int>(neg ? -v : v);
    pos_ = p;
    return true;
  }

  void ControlWord(TGroupState& st) {
    ++pos_;  // the backslash
    if (pos_ >= b_.size()) Fail("a backslash ends the text");
    const char c = b_[pos_];
    if (!IsAlpha(c)) {
      ++pos_;
      if (c == '\'') {
        if (pos_ + 2 > b_.size()) Fail("\\' without its two hex digits");
        const int h = HexValue(b_[pos_]), l = HexValue(b_[pos_ + 1]);
        if (h < 0 || l < 0) Fail("\\' without its two hex digits");
        pos_ += 2;
        if (st.Dest == dSkip) return;
        if (pendingSkip_ > 0) {
          --pendingSkip_;
          return;
        }
        TextByte(st, static_cast<char>(h * 16 + l));
        return;
      }
      if (st.Dest == dSkip) return;
      if (pendingSkip_ > 0 && c != '*') {
        --pendingSkip_;
        return;
      }
      switch (c) {
        case '\\': case '{': case '}': TextByte(st, c); break;
        case '~': TextByte(st, ' '); break;
        case '_': TextByte(st, '-'); break;
        case '\r': case '\n': Break(st); break;  // a backslash before a line end is \par
        case '\t': TextByte(st, '\t'); break;
        default: break;  // \- \| \: and others show nothing
      }
      return;
    }
    const size_t start = pos_;
    while (pos_ < b_.size() && IsAlpha(b_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = b_.substr(start, pos_ - start);
    int value = 0;
    const bool has = Param(value);
    // Exactly one blank belongs to the word. A second one is text.
    if (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    // Handled before the test for skipped groups, because the raw bytes may contain braces and
    // backslashes. Parsed as syntax, they would shift the group nesting even where nothing is
    // shown.
    if (word == "bin") {
      // Binary data: `value` raw bytes that are never syntax.
      if (!has || value < 0 || static_cast<size_t>(value) > b_.size() - pos_) Fail("\\bin runs past the text");
      if (st.Dest == dPicture) {
        Flush(st);
        picture_.Data.append(b_.substr(pos_, static_cast<size_t>(value)));
      }
      pos_ += static_cast<size_t>(value);
      return;
    }
    if (st.Dest == dSkip) return;
    if (pendingSkip_ > 0 && word != "u") {
      --pendingSkip_;
      return;
    }
    if (word == "u") {
      if (pendingSkip_ > 0) --pendingSkip_;
      FlushBytes(st);
      // RTF writes these values as signed 16-bit numbers: -3913 becomes 0xF0B7.
      if (has) pendingU16_ += static_cast<char16_t>(static_cast<uint16_t>(value));
      pendingSkip_ = st.UnicodeSkip;
      return;
    }
    if (word != "'") FlushUnicode(st);
    Word(st, word, has, value);
  }

  // Looks at the destination first, so the same word can mean different things: \f selects a font
  // in the text but begins an entry in the font table. Unknown words fall through to the end and
  // have no effect.
  void Word(TGroupState& st, std::string_view w, bool has, int v) {
    TRichCharFormat& f = st.Format;
    TRichParagraph& p = st.Para;
    // A toggle such as \b switches on when it has no number or any number but 0, and \b0 switches
    // it off.
    const bool on = !has || v != 0;
    auto style = [&](uint8_t bit) { f.Style = on ? (f.Style | bit) : (f.Style & ~bit); };
    // Destinations.
    // Destinations start in the document's text only; inside a table or a
    // picture their words mean nothing.
    if (st.Dest == dText) {
      if (w == "fonttbl") { st.Dest = dFontTable; return; }
      if (w == "colortbl") { st.Dest = dColorTable; colorPending_ = false; return; }
      if (w == "pict") { st.Dest = dPicture; picture_ = TRichPicture{}; picture_.Kind.clear(); return; }
      if (w == "pn") { st.Dest = dNumbering; pn_ = TRichNumbering{}; pn_.Style = rnDecimal; pnFont_ = -1; pnBefore_.clear(); pnAfter_.clear(); return; }
      if (w == "pntext" || w == "listtext") { st.Dest = dMarker; marker_.clear(); return; }
    }
    if (st.Dest == dNumbering || st.Dest == dNumberText) {
      NumberingWord(st, w, has, v);
      return;
    }
    if (IsSkippedDestination(w)) { st.Dest = dSkip; return; }
    if (st.Dest == dFontEntry || st.Dest == dFontTable) {
      if (w == "f" && has) {
        st.Dest = dFontEntry;
        st.FontEntry = v;
        fontName_.clear();
        fontCharset_ = DEFAULT_CHARSET;
      } else if (w == "fcharset" && has) {
        fontCharset_ = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
      return;
    }
    if (st.Dest == dColorTable) {
      if (w == "red" || w == "green" || w == "blue") {
        // colorPending_ tells an entry with components from an empty one. \red255\green128\blue0
        // builds 0x0080FF with red in the low byte, while a bare semicolon adds the automatic
        // colour instead of black.
        if (!colorPending_) color_ = 0;
        colorPending_ = true;
        const int c = std::clamp(v, 0, 255);
        const int shift = w == "red" ? 0 : w == "green" ? 8 : 16;
        color_ = (color_ & ~(0xFF << shift)) | (c << shift);
      }
      return;
    }
    if (st.Dest == dPicture) {
      if (w == "pngblip" || w == "jpegblip" || w == "emfblip" || w == "macpict" || w == "wmetafile" ||
          w == "dibitmap" || w == "wbitmap" || w == "pmmetafile") {
        // The number stays part of the kind, as in wmetafile8, so that WriteRtf can put the word
        // back as it was read.
        picture_.Kind = std::string(w) + (has ? std::to_string(v) : std::string());
      } else if (w == "picw") picture_.PicW = v;
      else if (w == "pich") picture_.PicH = v;
      else if (w == "picwgoal") picture_.WidthGoal = v;
      else if (w == "pichgoal") picture_.HeightGoal = v;
      else if (w == "picscalex") picture_.ScaleX = v;
      else if (w == "picscaley") picture_.ScaleY = v;
      return;
    }
    // The document.
    if (w == "ansicpg" && has) { codePage_ = v; return; }
    if (w == "deff" && has) { defaultFont_ = v; return; }
    if (w == "uc" && has) { st.UnicodeSkip = std::clamp(v, 0, 16); return; }
    // Characters.
    if (w == "plain") { f = TRichCharFormat{}; f.FontIndex = MapFont(defaultFont_); return; }
    if (w == "b") return style(fsBold);
    if (w == "i") return style(fsItalic);
    if (w == "strike" || w == "striked") return style(fsStrikeOut);
    if (w == "ulnone") { f.Style &= ~fsUnderline; return; }
    if (w.substr(0, 2) == "ul" && w != "ulc") return style(fsUnderline);
    if (w == "f" && has) { f.FontIndex = MapFont(v); return; }
    if (w == "fs" && has) { f.SizeHalfPoints = std::clamp(v, 1, 3276); return; }
    // Bounded only by the largest table size; FontOf checks the index against the actual colours
    // when the format is used.
    if (w == "cf" && has) { f.ColorIndex = std::clamp(v, 0, static_cast<int>(kMaxRtfTableEntries)); return; }
    // Paragraphs.
    if (w == "pard") {
      p.Alignment = raLeft;
      p.LeftIndent = p.RightIndent = p.FirstIndent = 0;
      p.Tabs.clear();
      p.Numbering = TRichNumbering{};
      st.InTable = false;
      st.ListOverride = 0;
      return;
    }
    if (TableWord(st, w, has, v)) return;
    if (w == "ls" && has) { st.ListOverride = std::max(v, 0); return; }
    if (w == "ql") { p.Alignment = raLeft; return; }
    if (w == "qc") { p.Alignment = raCenter; return; }
    if (w == "qr") { p.Alignment = raRight; return; }
    if (w == "qj") { p.Alignment = raJustify; return; }
    if ((w == "li" || w == "lin") && has) { p.LeftIndent = ClampTwips(v); return; }
    if ((w == "ri" || w == "rin") && has) { p.RightIndent = ClampTwips(v); return; }
    if (w == "fi" && has) { p.FirstIndent = ClampTwips(v); return; }
    if ((w == "tx" || w == "tb") && has) {
      if (p.Tabs.size() < 256) {
        const int t = ClampTwips(v);
        // Keeps the stops in ascending order whatever order the file gives them in. Equal stops
        // are kept.
        p.Tabs.insert(std::upper_bound(p.Tabs.begin(), p.Tabs.end(), t), t);
      }
      return;
    }
    // Special characters.
    if (w == "par" || w == "sect" || w == "page") return Break(st);
    if (w == "cell") return EndCell(st);
    if (w == "row") return EndRow(st);
    // Tables nested in a cell are shown flat: their cells as tabs, their
    // rows as line breaks.
    if (w == "nestcell") return TextByte(st, '\t');
    if (w == "nestrow") return TextByte(st, '\v');
    if (w == "line") return TextByte(st, '\v');
    if (w == "tab") return TextByte(st, '\t');
    static const std::pair<const char*, char16_t> kChars[] = {
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}};
    for (const auto& [name, code] : kChars)
      if (w == name) {
        pendingU16_ += code;
        FlushUnicode(st);
        return;
      }
  }

  // Limits a measure to 22 inches either way, at 1440 twips to the inch.
  static int ClampTwips(int v) { return std::clamp(v, -31680, 31680); }

  int MapFont(int number) {
    // Font numbers in the file are arbitrary, while runs hold positions in doc_.Fonts. If the
    // first entry is \f5, number 5 maps to 0. Unknown numbers map to the first entry too.
    auto it = fontMap_.find(number);
    return it == fontMap_.end() ? 0 : it->second;
  }

  uint8_t CharsetOf(const TGroupState& st) const {
    // A font's name is decoded with the charset of the entry being read, because the entry is not
    // in the table yet.
    if (st.Dest == dFontEntry) return fontCharset_;
    const size_t k = static_cast<size_t>(st.Format.FontIndex);
    return k < doc_.Fonts.size() ? doc_.Fonts[k].Charset : DEFAULT_CHARSET;
  }

  // Whether bytes of this group are code page 936 text.
  bool Cp936Bytes(const TGroupState& st) const {
    const uint8_t cs = CharsetOf(st);
    // The font's charset decides first, then the code page. A font with the default charset counts
    // as CP936 when the file names that page or none, and as Western under \ansicpg1252.
    if (cs == GB2312_CHARSET) return true;
    if (cs == 0 || cs == 2) return false;   // Western, symbol
    return codePage_ == 936 || codePage_ == 0;
  }

  void TextByte(TGroupState& st, char c) {
    if (st.Dest == dNumberText || st.Dest == dMarker) {
      bool wingdings = false;
      // A bullet font's characters; a tab stays a tab.
      if (static_cast<unsigned char>(c) >= 0x20 && SymbolFont(MarkerFont(st), wingdings)) {
        // Earlier text of the marker must be in the buffer before this character is appended to it
        // directly.
        Flush(st);
        MarkerTarget(st) += SymbolFontChar(wingdings, static_cast<unsigned char>(c));
        return;
      }
    }
    if (st.Dest == dPicture) {
      if (HexValue(c) >= 0) {
        if (picture_.Data.size() >= kMaxRtfBytes) Fail("a picture is too large");
        // Holds the first digit of a pair across calls, so a line end between the two digits of a
        // byte does no harm.
        hex_ += c;
        if (hex_.size() == 2) {
          picture_.Data += static_cast<char>(HexValue(hex_[0]) * 16 + HexValue(hex_[1]));
          hex_.clear();
        }
      }
      return;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      FlushUnicode(st);
      // High bytes are collected instead of converted one by one: a character given as \'d6\'d0
      // arrives in two calls and has to be decoded as a whole.
      pendingBytes_ += c;
      return;
    }
    Flush(st);
    if (st.Dest == dFontEntry) {
      if (c == ';') EndFontEntry(st);
      else if (fontName_.size() < kMaxFontName) fontName_ += c;
      return;
    }
    if (st.Dest == dColorTable) {
      if (c == ';') {
        if (doc_.Colors.size() >= kMaxRtfTableEntries) Fail("the colour table is too long");
        // Entries are added in file order, semicolon by semicolon, so \cf numbers can be used as
        // indices directly.
        doc_.Colors.push_back(colorPending_ ? color_ : clNone);
        colorPending_ = false;
      }
      return;
    }
    if (st.Dest == dNumberText || st.Dest == dMarker) {
      MarkerTarget(st) += static_cast<char16_t>(c);
      return;
    }
    if (st.Dest != dText) return;
    Emit(st, AnsiString(1, c));
  }

  void FlushBytes(TGroupState& st) {
    if (pendingBytes_.empty()) return;
    std::string bytes;
    bytes.swap(pendingBytes_);
    AnsiString text;
    if (Cp936Bytes(st)) {
      text = Utf16ToCp936Lossy(Cp936ToUtf16Lossy(bytes));
    } else {
      std::u16string u;
      // Western bytes from 0xA0 up equal their Unicode values. Those from 0x80 to 0x9F go through
      // the table, so 0x93 becomes 0x201C, and unused places become a question mark.
      for (unsigned char b : bytes) u += b >= 0x80 && b < 0xA0 ? (kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : u'?') : char16_t(b);
      text = Utf16ToCp936Lossy(u);
    }
    EmitText(st, text);
  }
  void FlushUnicode(TGroupState& st) {
    if (pendingU16_.empty()) return;
    std::u16string u;
    u.swap(pendingU16_);
    if (st.Dest == dNumberText || st.Dest == dMarker) {
      // A bullet font's characters may come as its private-use codes.
      bool wingdings = false;
      const bool symbol = SymbolFont(MarkerFont(st), wingdings);
      // In a symbol font 0xF0B7 stands for the byte 0xB7, which becomes a bullet. In any other
      // font the code is left as it is.
      for (char16_t& c : u)
        if (symbol && c >= 0xF020 && c <= 0xF0FF) c = SymbolFontChar(wingdings, static_cast<unsigned char>(c & 0xFF));
      MarkerTarget(st) += u;
      return;
    }
    EmitText(st, Utf16ToCp936Lossy(u));
  }
  void Flush(TGroupState& st) {
    FlushBytes(st);
    FlushUnicode(st);
  }

  void EmitText(TGroupState& st, const AnsiString& text) {
    if (st.Dest == dNumberText || st.Dest == dMarker) {
      MarkerTarget(st) += Cp936ToUtf16Lossy(text);
      return;
    }
    if (st.Dest == dFontEntry) {
      if (fontName_.size() < kMaxFontName) fontName_ += text;
      return;
    }
    if (st.Dest == dText) Emit(st, text);
  }

  void Emit(const TGroupState& st, const AnsiString& text) {
    TRichParagraph& p = doc_.Paragraphs.back();
    AddRun(p, TRichRun{text, st.Format, -1});
    // EndFormat follows the last text, so a paragraph that never gets its mark still has a
    // sensible format at its end.
    p.EndFormat = st.Format;
    SetParagraph(st);
  }

  // Copies the group's current paragraph properties to the open paragraph. It runs with each piece
  // of text and again at the mark, so the properties in force last are the ones that count.
  void SetParagraph(const TGroupState& st) {
    TRichParagraph& p = doc_.Paragraphs.back();
    p.Alignment = st.Para.Alignment;
    p.LeftIndent = st.Para.LeftIndent;
    p.RightIndent = st.Para.RightIndent;
    p.FirstIndent = st.Para.FirstIndent;
    p.Tabs = st.Para.Tabs;
    // The numbering the paragraph's properties give; else the marker the
    // producer wrote; else, in a list, a bullet.
    p.Numbering = st.Para.Numbering;
    // A \pn numbering comes first because Markers can count it; the literal marker is fixed text.
    // A plain bullet is the last resort for a paragraph known only to be in some list.
    if (p.Numbering.Style == rnNone && hasLiteral_) {
      p.Numbering.Style = rnText;
      p.Numbering.Text = literal_;
      p.Numbering.FontIndex = literalFont_;
    } else if (p.Numbering.Style == rnNone && st.ListOverride > 0) {
      p.Numbering.Style = rnBullet;
      p.Numbering.Text = Utf16ToCp936Lossy(u"\u2022");
    }
    if (st.InTable) {
      // The first table paragraph opens the row, so rows come into being from text and not from
      // \trowd alone.
      EnsureRow();
      p.Row = currentRow_;
      p.Cell = cellIndex_;
    } else {
      p.Row = -1;
      p.Cell = 0;
    }
  }

  // Ends the paragraph; `cell`: at a cell's mark, which puts it in a row.
  void Break(TGroupState& st, bool cell = false) {
    if (st.Dest != dText) return;
    Flush(st);
    SetParagraph(st);
    TRichParagraph& closed = doc_.Paragraphs.back();
    closed.EndFormat = st.Format;
    if (cell) {
      EnsureRow();
      closed.Row = currentRow_;
      closed.Cell = cellIndex_;
      // Extra cells in an overlong row all share the last index, which keeps the index below
      // kMaxRichRowCells.
      cellIndex_ = std::min(cellIndex_ + 1, static_cast<int>(kMaxRichRowCells) - 1);
    }
    // A literal marker serves one paragraph. It must be cleared before SetParagraph below, or the
    // new paragraph would show it as well.
    hasLiteral_ = false;
    doc_.Paragraphs.emplace_back();
    doc_.Paragraphs.back().EndFormat = st.Format;
    // Without a \pard, the next paragraph takes over the properties of this one, including its
    // numbering.
    SetParagraph(st);
  }

  // ---- tables

  void EnsureRow() {
    if (currentRow_ >= 0) return;
    currentRow_ = static_cast<int>(doc_.Rows.size());
    // A first copy of the definition, so that the row's index exists while its cells are filled.
    // FinishRow puts in the final one.
    doc_.Rows.push_back(rowDef_);
    cellIndex_ = 0;
  }

  void EndCell(TGroupState& st) { Break(st, true); }

  void EndRow(TGroupState& st) {
    if (st.Dest != dText) return;
    Flush(st);
    // A last cell whose mark is missing ends here.
    if (!doc_.Paragraphs.back().Runs.empty() && doc_.Paragraphs.back().Row >= 0) EndCell(st);
    if (currentRow_ >= 0) FinishRow();
    TRichParagraph& after = doc_.Paragraphs.back();
    // The last cell's mark has already opened another paragraph and placed it in this row. It lies
    // behind the row now, and the next table text will start a new row for it.
    after.Row = -1;
    after.Cell = 0;
  }

  // The row's definition as it stands at its end (producers may give it
  // again just before the row's mark).
  void FinishRow() {
    TRichRow& row = doc_.Rows[static_cast<size_t>(currentRow_)];
    // A repeated \trowd that brought no cells does not wipe out the columns stored when the row
    // was opened.
    if (!rowDef_.Cells.empty() || row.Cells.empty()) row = rowDef_;
    if (rowBorders_ && !row.Cells.empty()) {
      for (size_t k = 0; k < row.Cells.size(); ++k) {
        TRichCell& c = row.Cells[k];
        const uint8_t before = c.Borders;
        // Row borders are spread over the cells, since only cells carry lines in the document.
        // With inner vertical lines and three cells, the first gets a right side, the middle one
        // both and the last a left side.
        if (rowBorders_ & kRowTop) c.Borders |= rbTop;
        if (rowBorders_ & kRowBottom) c.Borders |= rbBottom;
        if (rowBorders_ & kRowInnerH) c.Borders |= rbTop | rbBottom;
        if ((rowBorders_ & kRowLeft) && k == 0) c.Borders |= rbLeft;
        if ((rowBorders_ & kRowRight) && k + 1 == row.Cells.size()) c.Borders |= rbRight;
        if ((rowBorders_ & kRowInnerV) && k > 0) c.Borders |= rbLeft;
        if ((rowBorders_ & kRowInnerV) && k + 1 < row.Cells.size()) c.Borders |= rbRight;
        // Width and colour of the row go only to cells that had no border of their own, because a
        // cell holds just one of each.
        if (!before && c.Borders) {
          c.BorderWidth = rowBorderWidth_;
          c.BorderColor = rowBorderColor_;
        }
      }
    }
    currentRow_ = -1;
    cellIndex_ = 0;
  }

  enum : uint8_t { kRowTop = 1, kRowLeft = 2, kRowBottom = 4, kRowRight = 8, kRowInnerH = 16, kRowInnerV = 32 };
  enum TBorderTarget : uint8_t { btNone, btCell, btRow };

  bool TableWord(TGroupState& st, std::string_view w, bool has, int v) {
    // Starts a new definition but leaves currentRow_ alone, so a definition repeated before \row
    // still applies to the row being filled.
    if (w == "trowd") {
      rowDef_ = TRichRow{};
      cell_ = TRichCell{};
      cellWidthSet_ = false;
      rowBorders_ = 0;
      rowBorderWidth_ = 15;
      rowBorderColor_ = 0;
      borderTarget_ = btNone;
      return true;
    }
    if (w == "intbl") { st.InTable = true; return true; }
    if (w == "itap" && has) { st.InTable = v > 0; return true; }
    if (w == "trleft" && has) { rowDef_.Left = ClampTwips(v); return true; }
    if (w == "trgaph" && has) { rowDef_.Gap = std::clamp(v, 0, 31680); return true; }
    // The sign is dropped: a negative height, which RTF uses for an exact one, is kept as a
    // minimum.
    if (w == "trrh" && has) { rowDef_.MinHeight = std::clamp(v < 0 ? -v : v, 0, 31680); return true; }
    if (w == "trql") { rowDef_.Alignment = raLeft; return true; }
    if (w == "trqc") { rowDef_.Alignment = raCenter; return true; }
    if (w == "trqr") { rowDef_.Alignment = raRight; return true; }
    if (w == "cellx" && has) {
      // \cellx ends a cell's definition, so the border words before it belong to this cell. Cells
      // beyond the limit are left out, but the state is reset all the same.
      if (rowDef_.Cells.size() < kMaxRichRowCells) {
        cell_.Right = ClampTwips(v);
        rowDef_.Cells.push_back(cell_);
      }
      cell_ = TRichCell{};
      cellWidthSet_ = false;
      borderTarget_ = btNone;
      return true;
    }
    static const std::pair<const char*, uint8_t> kCellSides[] = {
        {"clbrdrt", rbTop}, {"clbrdrl", rbLeft}, {"clbrdrb", rbBottom}, {"clbrdrr", rbRight}};
    for (const auto& [name, bit] : kCellSides)
      if (w == name) {
        borderTarget_ = btCell;
        borderBit_ = bit;
        // Naming a side switches it on at once. A following \brdrnone or \brdrnil clears it again
        // through borderBit_.
        cell_.Borders |= bit;
        return true;
      }
    static const std::pair<const char*, uint8_t> kRowSides[] = {{"trbrdrt", kRowTop},    {"trbrdrl", kRowLeft},
                                                                {"trbrdrb", kRowBottom}, {"trbrdrr", kRowRight},
                                                                {"trbrdrh", kRowInnerH}, {"trbrdrv", kRowInnerV}};
    for (const auto& [name, bit] : kRowSides)
      if (w == name) {
        borderTarget_ = btRow;
        borderBit_ = bit;
        rowBorders_ |= bit;
        return true;
      }
    if (w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "brdrbox" || w == "brdrbtw" ||
        w == "brdrbar") {
      borderTarget_ = btNone;  // a paragraph's border: not drawn here
      return true;
    }
    if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") {
      if (borderTarget_ == btCell) cell_.Borders &= static_cast<uint8_t>(~borderBit_);
      if (borderTarget_ == btRow) rowBorders_ &= static_cast<uint8_t>(~borderBit_);
      return true;
    }
    if (w == "brdrw" && has) {
      // cellWidthSet_ tells a width that was read from the default one: the first width replaces
      // the default even when it is smaller, and later ones can only raise it.
      const int width = std::clamp(v, 1, 1440);
      // A cell has one width: its widest side's.
      if (borderTarget_ == btCell) cell_.BorderWidth = cellWidthSet_ ? std::max(cell_.BorderWidth, width) : width;
      if (borderTarget_ == btCell) cellWidthSet_ = true;
      if (borderTarget_ == btRow) rowBorderWidth_ = width;
      return true;
    }
    if (w == "brdrcf" && has) {
      const int color = std::clamp(v, 0, static_cast<int>(kMaxRtfTableEntries));
      // The first colour other than 0 stays for the whole cell. Finish checks the index once the
      // colour table is complete.
      if (borderTarget_ == btCell && cell_.BorderColor == 0) cell_.BorderColor = color;
      if (borderTarget_ == btRow) rowBorderColor_ = color;
      return true;
    }
    return false;
  }

  // ---- numbering

  // The font of a numbering's or marker's text, as a document font index.
  int MarkerFont(const TGroupState& st) const { return st.Dest == dNumberText ? pnFont_ : st.Format.FontIndex; }

  std::u16string& MarkerTarget(const TGroupState& st) {
    if (st.Dest == dMarker) return marker_;
    return pnAfterTarget_ ? pnAfter_ : pnBefore_;
  }

  // Whether a font shows symbols in place of letters (the bullets' fonts).
  bool SymbolFont(int index, bool& wingdings) const {
    wingdings = false;
    if (index < 0 || static_cast<size_t>(index) >= doc_.Fonts.size()) return false;
    const TRichFontEntry& f = doc_.Fonts[static_cast<size_t>(index)];
    const std::string_view name = f.Name;
    // The prefix also covers the numbered members of the Wingdings family. Webdings is read with
    // the same character table.
    wingdings = (name.size() >= 9 && SameText(name.substr(0, 9), "Wingdings")) || SameText(name, "Webdings");
    return wingdings || f.Charset == kSymbolCharset || SameText(name, "Symbol");
  }

  void NumberingWord(TGroupState& st, std::string_view w, bool has, int v) {
    if (w == "pntxtb" || w == "pntxta") {
      st.Dest = dNumberText;
      pnAfterTarget_ = w == "pntxta";
      return;
    }
    // Inside the text before or after a number, only the two words above have a meaning.
    if (st.Dest != dNumbering) return;
    if (w == "pnlvlblt") pnBullet_ = true;
    else if (w == "pnlvlcont") pnContinue_ = true;
    else if (w == "pnlvlbody") pn_.Level = 0;
    else if (w == "pnlvl" && has) pn_.Level = std::clamp(v - 1, 0, kMaxRichListLevel);
    else if (w == "pndec" || w == "pncard" || w == "pnord" || w == "pnordt" || w == "pncardt") pn_.Style = rnDecimal;
    else if (w == "pnucltr") pn_.Style = rnUpperLetter;
    else if (w == "pnlcltr") pn_.Style = rnLowerLetter;
    else if (w == "pnucrm") pn_.Style = rnUpperRoman;
    else if (w == "pnlcrm") pn_.Style = rnLowerRoman;
    else if (w == "pnstart" && has) pn_.Start = std::clamp(v, 0, kMaxRichNumberStart);
    else if (w == "pnindent" && has) pn_.Indent = std::clamp(v, 0, 31680);
    else if (w == "pnf" && has) pnFont_ = MapFont(v);
  }

  // The numbering group has closed: the paragraph's numbering.
  void EndNumbering(TGroupState& parent) {
    // No control characters in a numbering's texts.
    for (std::u16string* t : {&pnBefore_, &pnAfter_})
      t->erase(std::remove_if(t->begin(), t->end(), [](char16_t c) { return c < 0x20; }), t->end());
    TRichNumbering n = pn_;
    bool wingdings = false;
    // Characters of a symbol font have already been turned into Unicode, so the marker must not be
    // shown in that font again. -1 leaves it to the paragraph's font.
    n.FontIndex = SymbolFont(pnFont_, wingdings) ? -1 : pnFont_;
    if (pnContinue_) {
      n = TRichNumbering{};
    } else if (pnBullet_) {
      n.Style = rnBullet;
      n.Text = Utf16ToCp936Lossy(pnBefore_.empty() ? std::u16string(u"\u2022") : pnBefore_);
    } else {
      n.Before = Utf16ToCp936Lossy(pnBefore_);
      n.After = Utf16ToCp936Lossy(pnAfter_);
    }
    // An overlong text is dropped instead of shortened, which avoids cutting a double-byte
    // character. A bullet that loses its text this way gets the standard one back below.
    if (n.Text.size() > kMaxMarkerBytes) n.Text.clear();
    if (n.Before.size() > kMaxMarkerBytes) n.Before.clear();
    if (n.After.size() > kMaxMarkerBytes) n.After.clear();
    if (n.Style == rnBullet && n.Text.empty()) n.Text = Utf16ToCp936Lossy(u"\u2022");
    // The caller has already restored the outer group, so this is the state from which
    // SetParagraph takes the numbering.
    parent.Para.Numbering = n;
    pn_ = TRichNumbering{};
    pnBullet_ = pnContinue_ = false;
    pnBefore_.clear();
    pnAfter_.clear();
    pnFont_ = -1;
  }

  // The marker group has closed: the current paragraph's marker, its
  // trailing tab left out.
  void EndMarker(const TGroupState& st) {
    std::u16string m;
    for (char16_t c : marker_)
      if (c >= 0x20) m += c;
      else if (c == u'\t') m += u' ';  // the tab that ends it, or one inside
    marker_.clear();
    while (!m.empty() && m.back() == u' ') m.pop_back();
    while (!m.empty() && m.front() == u' ') m.erase(m.begin());
    literal_ = Utf16ToCp936Lossy(m);
    if (literal_.size() > kMaxMarkerBytes) literal_.clear();
    bool wingdings = false;
    literalFont_ = SymbolFont(st.Format.FontIndex, wingdings) ? -1 : st.Format.FontIndex;
    // A marker that is empty after trimming counts as none, which lets SetParagraph fall back to
    // the list bullet.
    hasLiteral_ = !literal_.empty();
    if (hasLiteral_ && doc_.Paragraphs.back().Numbering.Style == rnNone && !doc_.Paragraphs.back().Runs.empty()) {
      // A marker given after the paragraph's first text still belongs to it.
      TRichNumbering& n = doc_.Paragraphs.back().Numbering;
      n.Style = rnText;
      n.Text = literal_;
      n.FontIndex = literalFont_;
    }
  }

  void EndFontEntry(TGroupState& st) {
    // The semicolon has usually ended the entry before its group closes. The -1 set below then
    // keeps it from being added twice.
    if (st.FontEntry < 0) return;
    // At most kMaxFontName bytes, never part of a character.
    size_t keep = 0;
    while (keep < fontName_.size() && keep + CharLength(fontName_, keep) <= kMaxFontName) keep += CharLength(fontName_, keep);
    // The name can be over the limit here, because EmitText appends a whole piece once there is
    // any room left.
    fontName_.resize(keep);
    while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
    if (doc_.Fonts.size() >= kMaxRtfTableEntries) Fail("the font table is too long");
    if (!fontMap_.count(st.FontEntry)) {
      // Taken before the entry is pushed, so it is the new entry's index. When a number is defined
      // twice, the first definition stays.
      fontMap_[st.FontEntry] = static_cast<int>(doc_.Fonts.size());
      doc_.Fonts.push_back({fontName_, fontCharset_});
    }
    st.FontEntry = -1;
    fontName_.clear();
  }

  void EndPicture(TGroupState& st) {
    // An odd last digit is dropped, so it cannot pair up with the next picture's first one.
    hex_.clear();
    if (picture_.Kind.empty() || picture_.Data.empty()) return;
    if (doc_.Pictures.size() >= kMaxRtfTableEntries) Fail("too many pictures");
    doc_.Pictures.push_back(std::move(picture_));
    picture_ = TRichPicture{};
    // The picture stands in the text of the group that holds it.
    TRichParagraph& p = doc_.Paragraphs.back();
    p.Runs.push_back(TRichRun{AnsiString(), st.Format, static_cast<int>(doc_.Pictures.size()) - 1});
  }

  // Repairs what can be judged only when the whole text is known: a row without its end mark, the
  // surplus last paragraph, and indices that point beyond the font or colour table.
  void Finish() {
    if (currentRow_ >= 0) FinishRow();
    // A document that ends with a paragraph mark has no empty paragraph
    // after it, as the edit control shows it.
    if (doc_.Paragraphs.size() > 1 && doc_.Paragraphs.back().Runs.empty()) doc_.Paragraphs.pop_back();
    // A default font that the table lacks: the first entry.
    for (TRichParagraph& p : doc_.Paragraphs) {
      for (TRichRun& r : p.Runs)
        if (static_cast<size_t>(r.Format.FontIndex) >= doc_.Fonts.size()) r.Format.FontIndex = 0;
      if (static_cast<size_t>(p.EndFormat.FontIndex) >= doc_.Fonts.size()) p.EndFormat.FontIndex = 0;
      if (p.Numbering.FontIndex >= static_cast<int>(doc_.Fonts.size())) p.Numbering.FontIndex = -1;
      // A marker's texts are written in its font (or the paragraph's): when
      // that turns out to be a bullet font (the font table came after the
      // marker, or lacked the marker's font), its private-use characters
      // are taken as that font's symbols now, as reading the written text
      // will take them, and the marker keeps no font of its own, as one
      // read in a bullet font does.
      TRichNumbering& n = p.Numbering;
      if (n.Style != rnNone && (!n.Text.empty() || !n.Before.empty() || !n.After.empty())) {
        const TRichCharFormat& f = p.Runs.empty() ? p.EndFormat : p.Runs.front().Format;
        bool wingdings = false;
        if (SymbolFont(n.FontIndex >= 0 ? n.FontIndex : f.FontIndex, wingdings)) {
          for (AnsiString* text : {&n.Text, &n.Before, &n.After}) {
            std::u16string u = Cp936ToUtf16Lossy(*text);
            for (char16_t& c : u)
              if (c >= 0xF020 && c <= 0xF0FF) c = SymbolFontChar(wingdings, static_cast<unsigned char>(c & 0xFF));
            *text = Utf16ToCp936Lossy(u);
          }
          n.FontIndex = -1;
        }
      }
    }
    for (TRichRow& row : doc_.Rows)
      for (TRichCell& c : row.Cells)
        if (c.BorderColor >= static_cast<int>(doc_.Colors.size())) c.BorderColor = 0;
    if (doc_.Fonts.empty()) doc_.Fonts.push_back({"Arial", DEFAULT_CHARSET});
  }

  std::string_view b_;
  size_t pos_ = 0;
  TRichDocument doc_;
  // 0 until \ansicpg is read, which Cp936Bytes treats like 936.
  int codePage_ = 0;
  int defaultFont_ = 0;
  int pendingSkip_ = 0;
  std::string pendingBytes_;
  std::u16string pendingU16_;
  std::map<int, int> fontMap_;
  AnsiString fontName_;
  uint8_t fontCharset_ = DEFAULT_CHARSET;
  TColor color_ = 0;
  bool colorPending_ = false;
  TRichPicture picture_;
  std::string hex_;
  // Numbering being read, and the marker text of the current paragraph.
  TRichNumbering pn_;
  bool pnBullet_ = false, pnContinue_ = false, pnAfterTarget_ = false;
  int pnFont_ = -1;
  std::u16string pnBefore_, pnAfter_, marker_;
  AnsiString literal_;
  int literalFont_ = -1;
  // Set by EndMarker, used by SetParagraph and cleared at each paragraph break.
  bool hasLiteral_ = false;
  // Tables: the row definition being read, the row being filled.
  TRichRow rowDef_;
  TRichCell cell_;         // the next \cellx's cell
  bool cellWidthSet_ = false;
  uint8_t rowBorders_ = 0;
  int rowBorderWidth_ = 15, rowBorderColor_ = 0;
  TBorderTarget borderTarget_ = btNone;
  uint8_t borderBit_ = 0;
  int currentRow_ = -1;    // into doc_.Rows
  int cellIndex_ = 0;
};

}  // namespace

TRichDocument ReadRtf(std::string_view bytes, size_t* groupEnd) { return TRtfReader(bytes).Read(groupEnd); }

// Finds the end of an RTF group without decoding it, so RTF embedded in other data can be cut out.
// The result is the offset just behind the closing brace: 7 for "{a{b}c}x". npos means that the
// text does not begin with a brace, nests too deep, does not close, or has binary data running
// past its end.
size_t FindRtfGroupEnd(std::string_view b) {
  if (b.empty() || b[0] != '{') return std::string_view::npos;
  int depth = 0;
  for (size_t i = 0; i < b.size();) {
    const char c = b[i];
    if (c == '{') {
      if (++depth > kMaxRtfDepth) return std::string_view::npos;
      ++i;
    } else if (c == '}') {
      ++i;
      if (--depth == 0) return i;
    } else if (c == '\\') {
      ++i;
      if (i >= b.size()) break;
      if (!IsAlpha(b[i])) {
        // Stepping over the symbol keeps an escaped brace from being counted. For \'hh the two
        // digits are then passed as ordinary text.
        ++i;  // an escaped symbol, brace or backslash
        continue;
      }
      const size_t start = i;
      while (i < b.size() && IsAlpha(b[i]) && i - start < 32) ++i;
      const bool isBin = b.substr(start, i - start) == "bin";
      int64_t v = 0;
      bool neg = false;
      if (i < b.size() && b[i] == '-') {
        neg = true;
        ++i;
      }
      while (i < b.size() && IsDigit(b[i])) {
        // Stops growing at INT32_MAX, which keeps the value far inside 64 bits however many digits
        // follow.
        if (v < INT32_MAX) v = v * 10 + (b[i] - '0');
        ++i;
      }
      if (i < b.size() && b[i] == ' ') ++i;
      if (isBin && !neg) {
        if (static_cast<uint64_t>(v) > b.size() - i) return std::string_view::npos;
        // Raw data may contain braces that are not syntax. In "{\bin3 }}}}" the first three
        // closing braces are data and the fourth ends the group, at offset 11.
        i += static_cast<size_t>(v);
      }
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

// ---- writing ----------------------------------------------------------------

std::string RtfText(const AnsiString& text) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    const size_t len = CharLength(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (len == 1 && c < 0x20) {
      // Control bytes as hex escapes: a bare line end is no text in RTF.
      static const char kHex[] = "0123456789abcdef";
      s += "\\'";
      s += kHex[c >> 4];
      s += kHex[c & 15];
    } else if (len == 1 && c < 0x80) {
      // These three characters are RTF syntax and would open a group, close one or begin a word if
      // written bare.
      if (c == '\\' || c == '{' || c == '}') s += '\\';
      s += static_cast<char>(c);
    } else {
      for (char16_t u : Cp936ToUtf16Lossy(text.substr(i, len)))
        s += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
    }
    i += len;
  }
  return s;
}

namespace {

const char* AlignmentWord(TRichAlignment a) {
  switch (a) {
    case raCenter: return "\\qc";
    case raRight: return "\\qr";
    case raJustify: return "\\qj";
    default: return "\\ql";
  }
}

std::string FormatWords(const TRichCharFormat& f) {
  // Starting with \plain makes each run's format complete in itself, so only what is switched on
  // needs a word and nothing carries over. There is no blank at the end; callers that go on with
  // text add the delimiter.
  std::string s = "\\plain\\f" + std::to_string(f.FontIndex) + "\\fs" + std::to_string(f.SizeHalfPoints);
  if (f.Style & fsBold) s += "\\b";
  if (f.Style & fsItalic) s += "\\i";
  if (f.Style & fsUnderline) s += "\\ul";
  if (f.Style & fsStrikeOut) s += "\\strike";
  if (f.ColorIndex > 0) s += "\\cf" + std::to_string(f.ColorIndex);
  return s;
}

const char* NumberStyleWord(TRichNumberStyle style) {
  switch (style) {
    case rnUpperLetter: return "\\pnucltr";
    case rnLowerLetter: return "\\pnlcltr";
    case rnUpperRoman: return "\\pnucrm";
    case rnLowerRoman: return "\\pnlcrm";
    default: return "\\pndec";
  }
}

// A marker's text with every character as a Unicode escape, so that no
// font of the group (a bullet font among them) changes what it reads as.
std::string RtfMarkerText(const AnsiString& text) {
  std::string s;
  for (char16_t u : Cp936ToUtf16Lossy(text)) {
    s += "\\u" + std::to_string(static_cast<int16_t>(u)) + " ";  // the blank ends the number
    const bool plain = u > 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}';
    s += plain ? static_cast<char>(u) : '?';
  }
  return s;
}

// The font words of a paragraph's marker.
std::string MarkerFontWords(const TRichParagraph& p) {
  TRichCharFormat f = p.Runs.empty() ? p.EndFormat : p.Runs.front().Format;
  if (p.Numbering.FontIndex >= 0) f.FontIndex = p.Numbering.FontIndex;
  return FormatWords(f);
}

// The marker as shown (for readers that do not number), then the numbering.
std::string NumberingWords(const TRichParagraph& p, const AnsiString& marker) {
  const TRichNumbering& n = p.Numbering;
  if (n.Style == rnNone) return std::string();
  std::string s = "{\\pntext" + MarkerFontWords(p) + " " + RtfMarkerText(marker) + "\\tab}";
  // A list counted across the document is written as the markers it shows.
  if (n.Style == rnText || n.List > 0) return s;
  s += "{\\*\\pn";
  // Levels count from 0 in the document and from 1 in RTF: Level 2 is written as \pnlvl3, and
  // NumberingWord subtracts the one again.
  s += n.Style == rnBullet ? "\\pnlvlblt" : n.Level > 0 ? "\\pnlvl" + std::to_string(n.Level + 1) : "\\pnlvlbody";
  if (n.FontIndex >= 0) s += "\\pnf" + std::to_string(n.FontIndex);
  s += "\\pnindent" + std::to_string(n.Indent);
  if (n.Style == rnBullet) return s + "{\\pntxtb " + RtfMarkerText(n.Text) + "}}";
  s += "\\pnstart" + std::to_string(n.Start);
  s += NumberStyleWord(n.Style);
  if (!n.Before.empty()) s += "{\\pntxtb " + RtfMarkerText(n.Before) + "}";
  if (!n.After.empty()) s += "{\\pntxta " + RtfMarkerText(n.After) + "}";
  return s + "}";
}

// A row's definition.
std::string RowWords(const TRichDocument& doc, const TRichParagraph& p) {
  const TRichRow* row = doc.RowOf(p);
  const TRichRow none;
  // A paragraph whose row cannot be found still gets a definition, built from the default row
  // without cells.
  if (!row) row = &none;
  std::string s = "\\trowd\\trgaph" + std::to_string(row->Gap) + "\\trleft" + std::to_string(row->Left);
  if (row->MinHeight) s += "\\trrh" + std::to_string(row->MinHeight);
  if (row->Alignment == raCenter) s += "\\trqc";
  if (row->Alignment == raRight) s += "\\trqr";
  for (const TRichCell& c : row->Cells) {
    static const std::pair<uint8_t, const char*> kSides[] = {
        {rbTop, "\\clbrdrt"}, {rbLeft, "\\clbrdrl"}, {rbBottom, "\\clbrdrb"}, {rbRight, "\\clbrdrr"}};
    for (const auto& [bit, word] : kSides) {
      if (!(c.Borders & bit)) continue;
      // The side has to come first, because width and colour apply to the side named last. \cellx
      // closes the cell and so follows all of its borders.
      s += word;
      s += "\\brdrs\\brdrw" + std::to_string(c.BorderWidth);
      if (c.BorderColor > 0) s += "\\brdrcf" + std::to_string(c.BorderColor);
    }
    s += "\\cellx" + std::to_string(c.Right);
  }
  return s + "\r\n";
}

}  // namespace

// Writes text that ReadRtf can read back. Fonts and colours are written in table order, so the
// indices in runs serve directly as \f and \cf numbers. Paragraph properties begin with \pard and
// run formats with \plain, so no state has to be tracked from one to the next.
std::string WriteRtf(const TRichDocument& doc) {
  std::string s = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
  // At least one font is written, since the header names \f0 as the default.
  const size_t fonts = std::max<size_t>(doc.Fonts.size(), 1);
  for (size_t i = 0; i < fonts; ++i) {
    const TRichFontEntry f = i < doc.Fonts.size() ? doc.Fonts[i] : TRichFontEntry{"Arial", DEFAULT_CHARSET};
    s += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(f.Charset) + " " + RtfText(f.Name) + ";}";
  }
  s += "}";
  if (!doc.Colors.empty()) {
    s += "{\\colortbl";
    for (TColor c : doc.Colors) {
      if (c != clNone)
        s += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
             std::to_string((c >> 16) & 0xFF);
      s += ";";
    }
    s += "}";
  }
  s += "\r\n";
  const std::vector<AnsiString> markers = doc.Markers();
  for (size_t k = 0; k < doc.Paragraphs.size(); ++k) {
    const TRichParagraph& p = doc.Paragraphs[k];
    const TRichParagraph* prev = k > 0 ? &doc.Paragraphs[k - 1] : nullptr;
    const TRichParagraph* next = k + 1 < doc.Paragraphs.size() ? &doc.Paragraphs[k + 1] : nullptr;
    const bool inRow = p.Row >= 0;
    // A row is a stretch of neighbouring paragraphs with the same Row. Its definition is written
    // before the first of them, and \row after the last.
    const bool rowStarts = inRow && (!prev || prev->Row != p.Row);
    const bool rowEnds = inRow && (!next || next->Row != p.Row);
    if (rowStarts) s += RowWords(doc, p);
    s += "\\pard";
    if (inRow) s += "\\intbl";
    s += AlignmentWord(p.Alignment);
    if (p.LeftIndent) s += "\\li" + std::to_string(p.LeftIndent);
    if (p.RightIndent) s += "\\ri" + std::to_string(p.RightIndent);
    if (p.FirstIndent) s += "\\fi" + std::to_string(p.FirstIndent);
    for (int t : p.Tabs) s += "\\tx" + std::to_string(t);
    s += NumberingWords(p, markers[k]);
    for (const TRichRun& r : p.Runs) {
      s += FormatWords(r.Format);
      if (r.Picture >= 0 && static_cast<size_t>(r.Picture) < doc.Pictures.size()) {
        const TRichPicture& pic = doc.Pictures[r.Picture];
        s += "{\\pict\\" + pic.Kind + "\\picw" + std::to_string(pic.PicW) + "\\pich" + std::to_string(pic.PicH);
        if (pic.WidthGoal) s += "\\picwgoal" + std::to_string(pic.WidthGoal);
        if (pic.HeightGoal) s += "\\pichgoal" + std::to_string(pic.HeightGoal);
        if (pic.ScaleX != 100) s += "\\picscalex" + std::to_string(pic.ScaleX);
        if (pic.ScaleY != 100) s += "\\picscaley" + std::to_string(pic.ScaleY);
        // The line end also closes the last control word. Without it, the first hex digits would
        // be read as part of that word's number.
        s += "\r\n";
        static const char kHex[] = "0123456789abcdef";
        for (size_t i = 0; i < pic.Data.size(); ++i) {
          const unsigned char b = static_cast<unsigned char>(pic.Data[i]);
          s += kHex[b >> 4];
          s += kHex[b & 15];
          if (i % 64 == 63) s += "\r\n";
        }
        s += "}";
        continue;
      }
      s += " ";
      size_t from = 0;
      // Tabs and line breaks as their control words.
      for (size_t i = 0; i <= r.Text.size(); ++i) {
        // The loop runs one step past the end so that the text after the last tab or break is
        // written as well. Each control word carries its own blank, which the reader takes as the
        // delimiter and not as text.
        if (i < r.Text.size() && r.Text[i] != '\t' && r.Text[i] != '\v') continue;
        s += RtfText(r.Text.substr(from, i - from));
        if (i < r.Text.size()) s += r.Text[i] == '\t' ? "\\tab " : "\\line ";
        from = i + 1;
      }
    }
    // Every paragraph ends with its mark (a cell's last with the cell's);
    // the reader drops the empty one after the last.
    s += FormatWords(p.EndFormat);
    // A cell may hold several paragraphs. Only the last gets \cell, recognised by the next
    // paragraph having another Cell or by the end of the row. rowEnds is tested first because next
    // may be null there.
    if (inRow && (rowEnds || next->Cell != p.Cell)) s += "\\cell";
    else s += "\\par";
    s += rowEnds ? "\\row\r\n" : "\r\n";
  }
  s += "}";
  return s;
}

}  // namespace vr
