// The formatted-text document, its RTF reader and its RTF writer.
#include "platform/graphics/TRichDocument.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

// ---- the document ---------------------------------------------------------

namespace {

// Characters of a run: a picture is one.
int RunChars(const TRichRun& r) {
  if (r.Picture >= 0) return 1;
  int n = 0;
  for (size_t i = 0; i < r.Text.size(); i += CharLength(r.Text, i)) ++n;
  return n;
}

// Byte offset of the character `index` of a text run.
size_t ByteOfChar(const AnsiString& s, int index) {
  size_t i = 0;
  for (int k = 0; k < index && i < s.size(); ++k) i += CharLength(s, i);
  return i;
}

int ParagraphChars(const TRichParagraph& p) {
  int n = 0;
  for (const TRichRun& r : p.Runs) n += RunChars(r);
  return n;
}

void AddRun(TRichParagraph& p, TRichRun run) {
  if (run.Picture < 0 && run.Text.empty()) return;
  if (run.Picture < 0 && !p.Runs.empty() && p.Runs.back().Picture < 0 && p.Runs.back().Format == run.Format) {
    p.Runs.back().Text += run.Text;
    return;
  }
  p.Runs.push_back(std::move(run));
}

}  // namespace

bool TRichDocument::Empty() const {
  for (const TRichParagraph& p : Paragraphs)
    if (!p.Runs.empty()) return false;
  return true;
}

int TRichDocument::CharCount() const {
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

TRichDocument TRichDocument::Range(int from, int to) const {
  TRichDocument out;
  out.Fonts = Fonts;
  out.Colors = Colors;
  out.Pictures = Pictures;
  out.Paragraphs.clear();
  from = std::clamp(from, 0, CharCount());
  to = std::clamp(to, from, CharCount());
  int pos = 0;
  for (const TRichParagraph& p : Paragraphs) {
    const int start = pos;
    const int end = start + ParagraphChars(p);  // the index of the paragraph's mark
    pos = end + 1;
    if (end < from) continue;  // the paragraph and its mark lie before the range
    if (start > to) break;
    TRichParagraph q = p;
    q.Runs.clear();
    if (start < from) q.FirstIndent = 0;  // a continued paragraph: its lines go on at the left indent
    int c = start;
    for (const TRichRun& r : p.Runs) {
      const int n = RunChars(r);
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
    if (end >= to) break;  // its mark is not in the range
  }
  if (out.Paragraphs.empty()) out.Paragraphs.emplace_back();
  return out;
}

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

void TRichDocument::Replace(int from, int count, const AnsiString& text) {
  const int total = CharCount();
  from = std::clamp(from, 0, total);
  count = std::clamp(count, 0, total - from);
  const TRichCharFormat format = FormatAt(from == total && from > 0 ? from - 1 : from);
  TRichDocument result = Range(0, from);
  TRichDocument tail = Range(from + count, total);
  // The new text: paragraphs with the properties of the one it starts in.
  TRichDocument middle;
  TRichParagraph para = result.Paragraphs.back();
  para.Runs.clear();
  para.FirstIndent = 0;
  para.EndFormat = format;
  middle.Paragraphs.assign(1, para);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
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
  font.Size = std::clamp((format.SizeHalfPoints + 1) / 2, 1, 1638);
  font.Style = format.Style;
  const TColor c = (format.ColorIndex > 0 && static_cast<size_t>(format.ColorIndex) < Colors.size())
                       ? Colors[format.ColorIndex]
                       : clNone;
  font.Color = c == clNone ? clBlack : c;
  return font;
}

int TRichDocument::FontIndexOf(const AnsiString& name, uint8_t charset) {
  for (size_t i = 0; i < Fonts.size(); ++i)
    if (Fonts[i].Name == name) return static_cast<int>(i);
  Fonts.push_back({name, charset});
  return static_cast<int>(Fonts.size()) - 1;
}

int TRichDocument::ColorIndexOf(TColor color) {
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

constexpr size_t kMaxFontName = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum TDest : uint8_t { dText, dFontTable, dFontEntry, dColorTable, dPicture, dSkip };

struct TGroupState {
  TDest Dest = dText;
  TRichCharFormat Format;
  TRichParagraph Para;  // properties only
  int UnicodeSkip = 1;
  int FontEntry = -1;   // inside the font table: the entry being read
};

// Destinations whose content is not shown.
bool IsSkippedDestination(std::string_view w) {
  static const char* const kSkipped[] = {
      "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
      "footerf", "footnote", "annotation", "listtable", "listoverridetable", "rsidtbl", "generator",
      "xmlnstbl", "mmathPr", "themedata", "colorschememapping", "latentstyles", "datastore", "pgdsctbl",
      "fldinst", "pntext", "listtext", "nonshppict", "objdata", "xe", "tc", "txe", "private", "author",
      "operator", "title", "subject", "keywords", "comment", "doccomm", "revtbl", "filetbl", "bkmkstart",
      "bkmkend", "pn", "pnseclvl", "atnid", "atnauthor", "fontemb", "fontfile", "falt", "panose",
      "userprops", "shpinst", "sp", "wgrffmtfilter", "defchp", "defpap", "pgptbl", "ftnsep", "ftnsepc",
      "aftnsep", "aftnsepc", "template", "docvar", "background", "leveltext", "levelnumbers"};
  for (const char* s : kSkipped)
    if (w == s) return true;
  return false;
}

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
        Flush(st);
        if (stack.size() >= static_cast<size_t>(kMaxRtfDepth)) Fail("groups nest too deep");
        stack.push_back(st);
        ++pos_;
        pendingSkip_ = 0;
        if (st.Dest == dSkip) continue;
        // A group whose first word starts a destination that is not shown.
        if (pos_ + 1 < b_.size() && b_[pos_] == '\\' && b_[pos_ + 1] == '*') {
          pos_ += 2;
          // The picture of shapes is the one picture shown; its plain
          // alternative (\nonshppict) is skipped instead.
          size_t w = pos_;
          while (w < b_.size() && (b_[w] == ' ' || b_[w] == '\r' || b_[w] == '\n')) ++w;
          if (b_.substr(w, 8) != "\\shppict") st.Dest = dSkip;
        }
        if (st.Dest == dFontTable) {
          st.Dest = dFontEntry;
          st.FontEntry = -1;
        }
        continue;
      }
      if (c == '}') {
        Flush(st);
        if (st.Dest == dPicture && (stack.empty() || stack.back().Dest != dPicture)) EndPicture(st);
        if (st.Dest == dFontEntry && st.FontEntry >= 0 && (stack.empty() || stack.back().Dest != dFontEntry))
          EndFontEntry(st);
        ++pos_;
        pendingSkip_ = 0;
        st = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) return;  // the document's own group has closed
        continue;
      }
      if (c == '\\') {
        ControlWord(st);
        continue;
      }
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

  // Reads an optional signed number parameter after a control word.
  bool Param(int& value) {
    bool neg = false;
    size_t p = pos_;
    if (p < b_.size() && b_[p] == '-') {
      neg = true;
      ++p;
    }
    if (p >= b_.size() || !IsDigit(b_[p])) return false;
    int64_t v = 0;
    int digits = 0;
    while (p < b_.size() && IsDigit(b_[p])) {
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
    if (pos_ < b_.size() && b_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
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
      if (has) pendingU16_ += static_cast<char16_t>(static_cast<uint16_t>(value));
      pendingSkip_ = st.UnicodeSkip;
      return;
    }
    if (word != "'") FlushUnicode(st);
    Word(st, word, has, value);
  }

  void Word(TGroupState& st, std::string_view w, bool has, int v) {
    TRichCharFormat& f = st.Format;
    TRichParagraph& p = st.Para;
    const bool on = !has || v != 0;
    auto style = [&](uint8_t bit) { f.Style = on ? (f.Style | bit) : (f.Style & ~bit); };
    // Destinations.
    // Destinations start in the document's text only; inside a table or a
    // picture their words mean nothing.
    if (st.Dest == dText) {
      if (w == "fonttbl") { st.Dest = dFontTable; return; }
      if (w == "colortbl") { st.Dest = dColorTable; colorPending_ = false; return; }
      if (w == "pict") { st.Dest = dPicture; picture_ = TRichPicture{}; picture_.Kind.clear(); return; }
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
    if (w == "cf" && has) { f.ColorIndex = std::clamp(v, 0, static_cast<int>(kMaxRtfTableEntries)); return; }
    // Paragraphs.
    if (w == "pard") {
      p.Alignment = raLeft;
      p.LeftIndent = p.RightIndent = p.FirstIndent = 0;
      p.Tabs.clear();
      return;
    }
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
        p.Tabs.insert(std::upper_bound(p.Tabs.begin(), p.Tabs.end(), t), t);
      }
      return;
    }
    // Special characters.
    if (w == "par" || w == "sect" || w == "page" || w == "row") return Break(st);
    if (w == "line") return TextByte(st, '\v');
    if (w == "tab" || w == "cell") return TextByte(st, '\t');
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

  static int ClampTwips(int v) { return std::clamp(v, -31680, 31680); }

  int MapFont(int number) {
    auto it = fontMap_.find(number);
    return it == fontMap_.end() ? 0 : it->second;
  }

  uint8_t CharsetOf(const TGroupState& st) const {
    if (st.Dest == dFontEntry) return fontCharset_;
    const size_t k = static_cast<size_t>(st.Format.FontIndex);
    return k < doc_.Fonts.size() ? doc_.Fonts[k].Charset : DEFAULT_CHARSET;
  }

  // Whether bytes of this group are code page 936 text.
  bool Cp936Bytes(const TGroupState& st) const {
    const uint8_t cs = CharsetOf(st);
    if (cs == GB2312_CHARSET) return true;
    if (cs == 0 || cs == 2) return false;   // Western, symbol
    return codePage_ == 936 || codePage_ == 0;
  }

  void TextByte(TGroupState& st, char c) {
    if (st.Dest == dPicture) {
      if (HexValue(c) >= 0) {
        if (picture_.Data.size() >= kMaxRtfBytes) Fail("a picture is too large");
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
        doc_.Colors.push_back(colorPending_ ? color_ : clNone);
        colorPending_ = false;
      }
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
      for (unsigned char b : bytes) u += b >= 0x80 && b < 0xA0 ? (kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : u'?') : char16_t(b);
      text = Utf16ToCp936Lossy(u);
    }
    EmitText(st, text);
  }
  void FlushUnicode(TGroupState& st) {
    if (pendingU16_.empty()) return;
    std::u16string u;
    u.swap(pendingU16_);
    EmitText(st, Utf16ToCp936Lossy(u));
  }
  void Flush(TGroupState& st) {
    FlushBytes(st);
    FlushUnicode(st);
  }

  void EmitText(TGroupState& st, const AnsiString& text) {
    if (st.Dest == dFontEntry) {
      if (fontName_.size() < kMaxFontName) fontName_ += text;
      return;
    }
    if (st.Dest == dText) Emit(st, text);
  }

  void Emit(const TGroupState& st, const AnsiString& text) {
    TRichParagraph& p = doc_.Paragraphs.back();
    AddRun(p, TRichRun{text, st.Format, -1});
    p.EndFormat = st.Format;
    SetParagraph(st);
  }

  void SetParagraph(const TGroupState& st) {
    TRichParagraph& p = doc_.Paragraphs.back();
    p.Alignment = st.Para.Alignment;
    p.LeftIndent = st.Para.LeftIndent;
    p.RightIndent = st.Para.RightIndent;
    p.FirstIndent = st.Para.FirstIndent;
    p.Tabs = st.Para.Tabs;
  }

  void Break(TGroupState& st) {
    if (st.Dest != dText) return;
    Flush(st);
    SetParagraph(st);
    doc_.Paragraphs.back().EndFormat = st.Format;
    doc_.Paragraphs.emplace_back();
    doc_.Paragraphs.back().EndFormat = st.Format;
    SetParagraph(st);
  }

  void EndFontEntry(TGroupState& st) {
    if (st.FontEntry < 0) return;
    // At most kMaxFontName bytes, never part of a character.
    size_t keep = 0;
    while (keep < fontName_.size() && keep + CharLength(fontName_, keep) <= kMaxFontName) keep += CharLength(fontName_, keep);
    fontName_.resize(keep);
    while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
    if (doc_.Fonts.size() >= kMaxRtfTableEntries) Fail("the font table is too long");
    if (!fontMap_.count(st.FontEntry)) {
      fontMap_[st.FontEntry] = static_cast<int>(doc_.Fonts.size());
      doc_.Fonts.push_back({fontName_, fontCharset_});
    }
    st.FontEntry = -1;
    fontName_.clear();
  }

  void EndPicture(TGroupState& st) {
    hex_.clear();
    if (picture_.Kind.empty() || picture_.Data.empty()) return;
    if (doc_.Pictures.size() >= kMaxRtfTableEntries) Fail("too many pictures");
    doc_.Pictures.push_back(std::move(picture_));
    picture_ = TRichPicture{};
    // The picture stands in the text of the group that holds it.
    TRichParagraph& p = doc_.Paragraphs.back();
    p.Runs.push_back(TRichRun{AnsiString(), st.Format, static_cast<int>(doc_.Pictures.size()) - 1});
  }

  void Finish() {
    // A document that ends with a paragraph mark has no empty paragraph
    // after it, as the edit control shows it.
    if (doc_.Paragraphs.size() > 1 && doc_.Paragraphs.back().Runs.empty()) doc_.Paragraphs.pop_back();
    // A default font that the table lacks: the first entry.
    for (TRichParagraph& p : doc_.Paragraphs) {
      for (TRichRun& r : p.Runs)
        if (static_cast<size_t>(r.Format.FontIndex) >= doc_.Fonts.size()) r.Format.FontIndex = 0;
      if (static_cast<size_t>(p.EndFormat.FontIndex) >= doc_.Fonts.size()) p.EndFormat.FontIndex = 0;
    }
    if (doc_.Fonts.empty()) doc_.Fonts.push_back({"Arial", DEFAULT_CHARSET});
  }

  std::string_view b_;
  size_t pos_ = 0;
  TRichDocument doc_;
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
};

}  // namespace

TRichDocument ReadRtf(std::string_view bytes, size_t* groupEnd) { return TRtfReader(bytes).Read(groupEnd); }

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
        if (v < INT32_MAX) v = v * 10 + (b[i] - '0');
        ++i;
      }
      if (i < b.size() && b[i] == ' ') ++i;
      if (isBin && !neg) {
        if (static_cast<uint64_t>(v) > b.size() - i) return std::string_view::npos;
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
  std::string s = "\\plain\\f" + std::to_string(f.FontIndex) + "\\fs" + std::to_string(f.SizeHalfPoints);
  if (f.Style & fsBold) s += "\\b";
  if (f.Style & fsItalic) s += "\\i";
  if (f.Style & fsUnderline) s += "\\ul";
  if (f.Style & fsStrikeOut) s += "\\strike";
  if (f.ColorIndex > 0) s += "\\cf" + std::to_string(f.ColorIndex);
  return s;
}

}  // namespace

std::string WriteRtf(const TRichDocument& doc) {
  std::string s = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl";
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
  for (size_t k = 0; k < doc.Paragraphs.size(); ++k) {
    const TRichParagraph& p = doc.Paragraphs[k];
    s += "\\pard";
    s += AlignmentWord(p.Alignment);
    if (p.LeftIndent) s += "\\li" + std::to_string(p.LeftIndent);
    if (p.RightIndent) s += "\\ri" + std::to_string(p.RightIndent);
    if (p.FirstIndent) s += "\\fi" + std::to_string(p.FirstIndent);
    for (int t : p.Tabs) s += "\\tx" + std::to_string(t);
    for (const TRichRun& r : p.Runs) {
      s += FormatWords(r.Format);
      if (r.Picture >= 0 && static_cast<size_t>(r.Picture) < doc.Pictures.size()) {
        const TRichPicture& pic = doc.Pictures[r.Picture];
        s += "{\\pict\\" + pic.Kind + "\\picw" + std::to_string(pic.PicW) + "\\pich" + std::to_string(pic.PicH);
        if (pic.WidthGoal) s += "\\picwgoal" + std::to_string(pic.WidthGoal);
        if (pic.HeightGoal) s += "\\pichgoal" + std::to_string(pic.HeightGoal);
        if (pic.ScaleX != 100) s += "\\picscalex" + std::to_string(pic.ScaleX);
        if (pic.ScaleY != 100) s += "\\picscaley" + std::to_string(pic.ScaleY);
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
        if (i < r.Text.size() && r.Text[i] != '\t' && r.Text[i] != '\v') continue;
        s += RtfText(r.Text.substr(from, i - from));
        if (i < r.Text.size()) s += r.Text[i] == '\t' ? "\\tab " : "\\line ";
        from = i + 1;
      }
    }
    // Every paragraph ends with its mark; the reader drops the empty one
    // after the last.
    s += FormatWords(p.EndFormat) + "\\par\r\n";
  }
  s += "}";
  return s;
}

}  // namespace vr
