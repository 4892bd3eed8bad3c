// TViewerPageSource: the page reader of vessa-viewer. See TViewerPageSource.h.
#include "viewer/host/TViewerPageSource.h"

#include <charconv>
#include <cstring>
#include <map>

#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// A call's source text is kept for messages; longer texts are cut here.
constexpr size_t kMaxCallSource = 160;

// Only the ASCII letters change. Bytes of 0x80 and above, as in UTF-8 or GB text, pass through
// untouched, and no locale plays a part.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Letters match in either case; other bytes, those beyond ASCII included, must be equal.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string TrimAscii(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Position of `needle` in `s` from `from` without regard to ASCII case, or npos.
size_t FindNoCase(std::string_view s, std::string_view needle, size_t from) {
  // An empty needle counts as not found, and so does a `from` too close to the end for the needle
  // to fit.
  if (needle.empty() || s.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= s.size(); ++i)
    if (SameAscii(s.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

// The caller keeps `cp` at or below 0x10FFFF, as the last branch does not check it. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Lone surrogates are written in the same three-byte form: such a text is
    // no UTF-8, and every later conversion refuses it rather than guessing.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr uint32_t kReplacement = 0xFFFD;

// The named character references a page is likely to carry.
const std::map<std::string, uint32_t, std::less<>>& NamedEntities() {
  // Built once, on the first call. std::less<> lets a lookup take a string_view without building a
  // string. Names match by exact case, so "&AMP;" is not found and stays as written.
  static const std::map<std::string, uint32_t, std::less<>> names = {
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
      {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"shy", 0xAD},     {"deg", 0xB0},
      {"plusmn", 0xB1},  {"middot", 0xB7},  {"laquo", 0xAB},   {"raquo", 0xBB},   {"times", 0xD7},
      {"divide", 0xF7},  {"yen", 0xA5},     {"pound", 0xA3},   {"cent", 0xA2},    {"sect", 0xA7},
      {"para", 0xB6},    {"euro", 0x20AC},  {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
      {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"ensp", 0x2002},
      {"emsp", 0x2003},  {"thinsp", 0x2009}, {"bull", 0x2022}, {"trade", 0x2122}, {"larr", 0x2190},
      {"rarr", 0x2192},
  };
  return names;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only. WalkMarkup asks this too, to tell a tag's '<' from one that is plain text.
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsIdentPart(char c) { return IsIdentStart(c) || IsDigit(c); }

// Call it only after IsHex has accepted `c`: every other character falls into the last line and
// gives a meaningless number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// ---- HTML side ----

struct TTag {
  std::string Name;  // lower case
  std::vector<std::pair<std::string, std::string>> Attrs;  // names lower case, values decoded
  bool SelfClosing = false;
  bool End = false;

  // The first attribute of that name wins when a tag repeats it. `name` must be given in lower
  // case. Null means absent, which callers keep apart from an empty value; the pointer lives no
  // longer than the tag.
  const std::string* Attr(std::string_view name) const {
    for (const auto& a : Attrs)
      if (a.first == name) return &a.second;
    return nullptr;
  }
};

// Reads a tag that starts at s[pos] == '<'; pos ends past its '>' (or at the
// end of the text). `decode` decodes attribute values.
TTag ReadTag(std::string_view s, size_t& pos, bool decode) {
  TTag tag;
  size_t i = pos + 1;
  if (i < s.size() && s[i] == '/') {
    tag.End = true;
    ++i;
  }
  const size_t nameStart = i;
  while (i < s.size() && !IsSpace(s[i]) && s[i] != '>' && s[i] != '/') ++i;
  tag.Name = LowerAscii(s.substr(nameStart, i - nameStart));
  while (i < s.size()) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == '/')) {
      // Only a '/' directly before the '>' marks the tag as self-closing; other slashes between
      // attributes are skipped like blanks.
      if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>') tag.SelfClosing = true;
      ++i;
    }
    if (i >= s.size()) break;
    if (s[i] == '>') {
      ++i;
      break;
    }
    const size_t an = i;
    while (i < s.size() && !IsSpace(s[i]) && s[i] != '>' && s[i] != '=' && !(s[i] == '/' && i > an)) ++i;
    if (i == an) ++i;  // a stray '=' : skip it
    std::string name = LowerAscii(s.substr(an, i - an));
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && IsSpace(s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        // Inside quotes neither a blank nor a '>' ends the value. Without a closing quote the
        // value runs to the end of the text.
        const char q = s[i++];
        const size_t vs = i;
        while (i < s.size() && s[i] != q) ++i;
        value = std::string(s.substr(vs, i - vs));
        if (i < s.size()) ++i;
      } else {
        // An unquoted value ends only at a blank or '>', so a '/' belongs to it: width=100/> gives
        // "100/" and the tag does not count as self-closing.
        const size_t vs = i;
        while (i < s.size() && !IsSpace(s[i]) && s[i] != '>') ++i;
        value = std::string(s.substr(vs, i - vs));
      }
    }
    if (!name.empty()) tag.Attrs.emplace_back(std::move(name), decode ? DecodeHtmlEntities(value) : value);
  }
  pos = i;
  return tag;
}

// The content of a raw-text element that starts at pos, up to its end tag;
// pos ends past the end tag.
std::string_view RawContent(std::string_view s, size_t& pos, std::string_view name) {
  // The end tag's '>' is left out of the search text because blanks or a '/' may stand before it.
  const std::string endTag = "</" + std::string(name);
  size_t end = pos;
  for (;;) {
    end = FindNoCase(s, endTag, end);
    // Without an end tag the rest of the page is the content, and the walk over the markup ends
    // with it.
    if (end == std::string_view::npos) {
      std::string_view content = s.substr(pos);
      pos = s.size();
      return content;
    }
    const size_t after = end + endTag.size();
    // The name must end here, or the match is only the start of a longer one: "</scripts>" does
    // not close a script, and the search goes on after it.
    if (after >= s.size() || IsSpace(s[after]) || s[after] == '>' || s[after] == '/') break;
    end = after;
  }
  std::string_view content = s.substr(pos, end - pos);
  // ReadTag is called just to move `pos` past the end tag's '>'; the tag it returns is not needed.
  // The view returned points into `s`, so it is valid only as long as that text is.
  pos = end;
  ReadTag(s, pos, false);
  return content;
}

// What the walk over a page's markup collects.
struct TMarkup {
  // Stays empty until a <meta> names a set; the first one that does wins.
  std::string MetaCharset;
  bool HasObject = false;
  std::string ObjectId, Width, Height, Title;
  bool HasTitle = false;
  std::vector<std::pair<std::string, std::string>> Params;
  // The scripts' texts in document order, exactly as they stand in the page: character references
  // are not decoded in them.
  std::vector<std::string> Scripts;
  std::map<std::string, std::string> Values;  // textarea and input values by id and by name
};

// One pass from front to back. Each branch leaves `pos` past what it has read, and raw-text
// elements are taken whole, so a '<' inside a script or textarea never starts a tag. `decode` is
// false for the first look at bytes not yet converted, and true for the UTF-8 text.
void WalkMarkup(std::string_view s, TMarkup& out, bool decode) {
  size_t pos = 0;
  bool inObject = false;
  while (pos < s.size()) {
    const size_t lt = s.find('<', pos);
    if (lt == std::string_view::npos) break;
    pos = lt;
    if (s.compare(pos, 4, "<!--") == 0) {
      const size_t end = s.find("-->", pos + 4);
      // A comment that is never closed hides the rest of the page.
      pos = end == std::string_view::npos ? s.size() : end + 3;
      continue;
    }
    if (pos + 1 < s.size() && (s[pos + 1] == '!' || s[pos + 1] == '?')) {
      const size_t end = s.find('>', pos);
      pos = end == std::string_view::npos ? s.size() : end + 1;
      continue;
    }
    const bool endTag = pos + 1 < s.size() && s[pos + 1] == '/';
    if (pos + 1 >= s.size() || !(IsIdentStart(s[pos + 1 + (endTag ? 1 : 0)]))) {
      // This '<' is plain text, as in "a < b". Stepping over it alone lets the next search find a
      // tag right behind it.
      ++pos;
      continue;
    }
    TTag tag = ReadTag(s, pos, decode);
    if (tag.End) {
      if (tag.Name == "object") inObject = false;
      continue;
    }
    const std::string* id = tag.Attr("id");
    const std::string* name = tag.Attr("name");
    // Files a value under the element's id and also under its name, as a script may use either.
    // The first element to claim a key keeps it, so a later duplicate changes nothing.
    auto keep = [&](const std::string& value) {
      if (id && !out.Values.count(*id)) out.Values[*id] = value;
      if (name && !out.Values.count(*name)) out.Values[*name] = value;
    };
    if (tag.Name == "script") {
      // A self-closing script has no content to take. Reading on from it would swallow the markup
      // up to the next </script>.
      if (!tag.SelfClosing) out.Scripts.emplace_back(RawContent(s, pos, "script"));
    } else if (tag.Name == "style") {
      // The content is dropped, but it has to be read past so that nothing in it is taken for a
      // tag.
      if (!tag.SelfClosing) RawContent(s, pos, "style");
    } else if (tag.Name == "textarea") {
      const std::string_view content = RawContent(s, pos, "textarea");
      keep(decode ? DecodeHtmlEntities(content) : std::string(content));
    } else if (tag.Name == "title") {
      const std::string_view content = RawContent(s, pos, "title");
      // A flag, not a test for an empty Title, so that an empty first title still wins over a
      // later one.
      if (!out.HasTitle) {
        out.HasTitle = true;
        out.Title = TrimAscii(decode ? DecodeHtmlEntities(content) : std::string(content));
      }
    } else if (tag.Name == "input") {
      const std::string* value = tag.Attr("value");
      // An input without a value attribute is kept with an empty text. A call that reads it then
      // gets "", where an unknown element would make the call not understood.
      keep(value ? *value : std::string());
    } else if (tag.Name == "meta") {
      if (out.MetaCharset.empty()) {
        // A charset attribute settles this tag: http-equiv is looked at only when the attribute is
        // absent.
        if (const std::string* cs = tag.Attr("charset")) {
          out.MetaCharset = LowerAscii(TrimAscii(*cs));
        } else if (const std::string* equiv = tag.Attr("http-equiv"); equiv && SameAscii(TrimAscii(*equiv), "content-type")) {
          if (const std::string* content = tag.Attr("content")) out.MetaCharset = CharsetOfContentType(*content);
        }
      }
    } else if (tag.Name == "object") {
      const std::string* classId = tag.Attr("classid");
      // Only the first object with the viewer's class id counts; case and surrounding blanks in
      // the id are ignored.
      if (!out.HasObject && classId && SameAscii(TrimAscii(*classId), kViewerObjectClassId)) {
        out.HasObject = true;
        // The id goes before the name. With neither, ObjectId stays empty and Parse reads no
        // calls, as scripts have nothing to address the object by.
        if (id) out.ObjectId = *id;
        else if (name) out.ObjectId = *name;
        if (const std::string* w = tag.Attr("width")) out.Width = TrimAscii(*w);
        if (const std::string* h = tag.Attr("height")) out.Height = TrimAscii(*h);
        // A self-closing object has no children, so the params after it are not taken as its own.
        inObject = !tag.SelfClosing;
      }
    } else if (tag.Name == "param") {
      // A param without a name is dropped, and one without a value gets an empty text. Repeated
      // names are all kept, in page order.
      if (inObject && name) {
        const std::string* value = tag.Attr("value");
        out.Params.emplace_back(*name, value ? *value : std::string());
      }
    }
  }
}

// ---- script side ----

struct TToken {
  // Punct always holds exactly one character, on which IsPunct relies when it reads Text[0].
  // String is the only kind whose Text may be empty.
  enum Kind { End, Ident, Number, String, Punct };
  Kind TokKind = End;
  std::string Text;  // identifier, number as written, decoded string, or the punctuation character
  // Offsets into the script, Finish being one past the last character. They cover a string's
  // quotes and escapes, so SourceText can quote a call as it was written.
  size_t Begin = 0, Finish = 0;
};

// Decodes a script string literal starting at s[i] (the quote); i ends past it.
std::string ReadScriptString(std::string_view s, size_t& i) {
  const char q = s[i++];
  std::string out;
  // Zero means that none is waiting, which is unambiguous since a high surrogate is at least
  // 0xD800.
  uint32_t pendingHigh = 0;  // a high surrogate waiting for its partner
  auto flushHigh = [&] {
    if (pendingHigh) AppendUtf8(out, pendingHigh);
    pendingHigh = 0;
  };
  auto emit = [&](uint32_t cp) {
    if (cp >= 0xDC00 && cp <= 0xDFFF && pendingHigh) {
      const uint32_t full = 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00);
      pendingHigh = 0;
      AppendUtf8(out, full);
      return;
    }
    // Anything but a low surrogate ends the wait, so an unpaired high one is written out first and
    // the order of the text is kept.
    flushHigh();
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      pendingHigh = cp;
      return;
    }
    AppendUtf8(out, cp);
  };
  while (i < s.size() && s[i] != q) {
    const char c = s[i];
    if (c == '\n') break;  // an unterminated literal ends at its line
    if (c != '\\') {
      // Plain characters are copied byte by byte, which carries multi-byte UTF-8 through
      // unchanged.
      flushHigh();
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= s.size()) break;
    const char e = s[i++];
    switch (e) {
      case 'n': emit('\n'); break;
      case 'r': emit('\r'); break;
      case 't': emit('\t'); break;
      case 'b': emit('\b'); break;
      case 'f': emit('\f'); break;
      case 'v': emit('\v'); break;
      case '0':
        if (i < s.size() && IsDigit(s[i])) emit('0');  // an old octal escape: not read
        else emit(0);
        break;
      case 'x':
        if (i + 1 < s.size() && IsHex(s[i]) && IsHex(s[i + 1])) {
          emit(static_cast<uint32_t>(HexValue(s[i]) * 16 + HexValue(s[i + 1])));
          i += 2;
        } else {
          emit('x');
        }
        break;
      case 'u':
        if (i < s.size() && s[i] == '{') {
          size_t j = i + 1;
          uint32_t cp = 0;
          while (j < s.size() && IsHex(s[j]) && cp <= 0x10FFFF) cp = cp * 16 + HexValue(s[j++]);
          if (j < s.size() && s[j] == '}' && j > i + 1 && cp <= 0x10FFFF) {
            emit(cp);
            i = j + 1;
          } else {
            emit('u');
          }
        } else if (i + 3 < s.size() && IsHex(s[i]) && IsHex(s[i + 1]) && IsHex(s[i + 2]) && IsHex(s[i + 3])) {
          emit(static_cast<uint32_t>(HexValue(s[i]) << 12 | HexValue(s[i + 1]) << 8 | HexValue(s[i + 2]) << 4 |
                                     HexValue(s[i + 3])));
          i += 4;
        } else {
          emit('u');
        }
        break;
      // A backslash before a line end continues the literal, and CR LF counts as one line end.
      case '\r':
        if (i < s.size() && s[i] == '\n') ++i;
        break;
      case '\n': break;  // a continued line
      default:
        // Any other escaped character stands for itself, as in \" or \\.
        flushHigh();
        out += e;
        break;
    }
  }
  flushHigh();
  // The closing quote is passed only if it is there. A literal cut off by its line leaves `i` on
  // the line feed, where the tokenizer goes on.
  if (i < s.size() && s[i] == q) ++i;
  return out;
}

// Splits a script into flat tokens and drops blanks and comments. Nothing is rejected: characters
// with no kind of their own, those of operators included, come out as single Punct tokens, so "=="
// is two of them.
std::vector<TToken> Tokenize(std::string_view s) {
  std::vector<TToken> tokens;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      const size_t nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl + 1;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      continue;
    }
    // The old habit of hiding a script in an HTML comment: both markers
    // read as line comments.
    if (s.compare(i, 4, "<!--") == 0 || s.compare(i, 3, "-->") == 0) {
      const size_t nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl + 1;
      continue;
    }
    TToken t;
    t.Begin = i;
    if (IsIdentStart(c)) {
      while (i < s.size() && IsIdentPart(s[i])) ++i;
      t.TokKind = TToken::Ident;
      t.Text = std::string(s.substr(t.Begin, i - t.Begin));
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      // Takes the longest run that could be a number, so "12px" stays one token for ReadNumber to
      // refuse. A sign belongs to it only after a decimal exponent: "1e+5" is one token, but in
      // "0x1E+5" the E is a digit and the number ends before the '+'.
      while (i < s.size() && (IsIdentPart(s[i]) || s[i] == '.' ||
                              ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                               !(s[t.Begin] == '0' && t.Begin + 1 < s.size() && Lower(s[t.Begin + 1]) == 'x'))))
        ++i;
      t.TokKind = TToken::Number;
      t.Text = std::string(s.substr(t.Begin, i - t.Begin));
    } else if (c == '"' || c == '\'') {
      t.TokKind = TToken::String;
      t.Text = ReadScriptString(s, i);
    } else {
      t.TokKind = TToken::Punct;
      t.Text = std::string(1, c);
      ++i;
    }
    t.Finish = i;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// Reads a number literal as a script does: decimal with fraction and
// exponent, or 0x hexadecimal. False when the text is no number.
bool ReadNumber(const std::string& text, double& value) {
  // from_chars takes no "0x" prefix, hence the step of two characters. A value beyond 64 bits is
  // refused, and a bare "0x" falls through to the decimal reading, which stops at the 'x' and
  // fails.
  if (text.size() > 2 && text[0] == '0' && Lower(text[1]) == 'x') {
    uint64_t v = 0;
    const auto r = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = static_cast<double>(v);
    return true;
  }
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12px" stops after "12" and is refused.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Finds the calls on the control in one script by scanning its tokens for references to the
// object. Nothing is run or nested into statements, so a call inside a function or a branch is
// recorded like any other. The reader keeps references to the markup and the id and must not
// outlive them.
class TCallReader {
 public:
  TCallReader(std::string_view script, const TMarkup& markup, const std::string& objectId)
      : script_(script), t_(Tokenize(script)), markup_(markup), id_(objectId) {}

  // Appends to `calls`, so one list can gather several scripts. `i` marks the start of a candidate
  // and `j` reads ahead; a candidate that does not fit moves `i` by one token only, so no later
  // start is missed.
  void Read(std::vector<TPageCall>& calls) {
    for (size_t i = 0; i < t_.size();) {
      size_t j = i;
      std::string target;
      if (!ReadElementRef(j, target) || target != id_) {
        ++i;
        continue;
      }
      // document.<id> . Member ...
      TPageCall call;
      // A mere mention of the object, such as handing it to a variable, is no call and is not
      // reported.
      if (!IsPunct(j, '.') || !IsKind(j + 1, TToken::Ident)) {
        ++i;
        continue;
      }
      call.Method = t_[j + 1].Text;
      j += 2;
      if (!IsPunct(j, '(')) {
        // A property being read or set: document.X.Caption = "a" is kept with Method "Caption" and
        // Source "document.X.Caption", and the scan goes on at the '='.
        call.Understood = false;
        call.Problem = "not a method call";
        call.Source = SourceText(i, j);
        calls.push_back(std::move(call));
        i = j;
        continue;
      }
      // Remembered so that a call that fails halfway through its arguments can still be skipped as
      // a whole.
      const size_t open = j++;
      bool ok = true;
      if (IsPunct(j, ')')) {
        ++j;
      } else {
        for (;;) {
          TPageCallArg arg;
          std::string why;
          if (!ReadArg(j, arg, why)) {
            ok = false;
            call.Problem = why;
            break;
          }
          call.Args.push_back(std::move(arg));
          if (IsPunct(j, ',')) {
            ++j;
            continue;
          }
          if (IsPunct(j, ')')) {
            ++j;
            break;
          }
          // ReadArg took a value but more follows it: in M(1+2) the 1 is read and then a '+'
          // stands where ',' or ')' must be.
          ok = false;
          call.Problem = "an argument is more than a literal or a page value";
          break;
        }
      }
      if (!ok) {
        // Goes on after the whole call, so nothing nested in its arguments is recorded as a call
        // of its own. The arguments read so far are dropped, as half a list must not pass for a
        // full one.
        j = SkipToClose(open);
        call.Understood = false;
        call.Args.clear();
      }
      call.Source = SourceText(i, j);
      calls.push_back(std::move(call));
      i = j;
    }
  }

 private:
  // An index past the last token is simply no match, which lets the callers look several tokens
  // ahead without checking bounds.
  bool IsKind(size_t i, TToken::Kind k) const { return i < t_.size() && t_[i].TokKind == k; }
  bool IsPunct(size_t i, char c) const { return IsKind(i, TToken::Punct) && t_[i].Text[0] == c; }
  bool IsIdent(size_t i, std::string_view name) const { return IsKind(i, TToken::Ident) && t_[i].Text == name; }

  // The script's own text for the tokens from `first` up to, but not including, `past`. Line ends
  // and tabs become blanks so that a message stays on one line.
  std::string SourceText(size_t first, size_t past) const {
    if (first >= t_.size()) return {};
    const size_t end = past == 0 ? t_[first].Finish : (past <= t_.size() ? t_[past - 1].Finish : script_.size());
    std::string text(script_.substr(t_[first].Begin, end > t_[first].Begin ? end - t_[first].Begin : 0));
    for (char& c : text)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    // The limit counts bytes, and the dots come on top: at most 160 + 3.
    if (text.size() > kMaxCallSource) {
      text.resize(kMaxCallSource);
      text += "...";
    }
    return text;
  }

  // Past the ')' that closes the '(' at `open` (or the end of the script).
  size_t SkipToClose(size_t open) const {
    // `open` must be the index of a '('. Over (a,(b),c) the depth goes 1, 2, 1, 0 and the last ')'
    // ends it. Parentheses inside string literals do not count, as each literal is a single token.
    int depth = 0;
    for (size_t k = open; k < t_.size(); ++k) {
      if (IsPunct(k, '(')) ++depth;
      if (IsPunct(k, ')') && --depth == 0) return k + 1;
    }
    return t_.size();
  }

  // document.X | document.all.X | document.all["X"] | document.all("X") |
  // document.getElementById("X"): the element's name in `name`.
  bool ReadElementRef(size_t& j, std::string& name) const {
    // `j` and `name` change only on success, when `j` stands on the token after the reference.
    if (!IsIdent(j, "document") || !IsPunct(j + 1, '.') || !IsKind(j + 2, TToken::Ident)) return false;
    const std::string& member = t_[j + 2].Text;
    if (member == "all") {
      if (IsPunct(j + 3, '.') && IsKind(j + 4, TToken::Ident)) {
        name = t_[j + 4].Text;
        j += 5;
        return true;
      }
      if ((IsPunct(j + 3, '[') && IsKind(j + 4, TToken::String) && IsPunct(j + 5, ']')) ||
          (IsPunct(j + 3, '(') && IsKind(j + 4, TToken::String) && IsPunct(j + 5, ')'))) {
        name = t_[j + 4].Text;
        j += 6;
        return true;
      }
      return false;
    }
    if (member == "getElementById") {
      if (IsPunct(j + 3, '(') && IsKind(j + 4, TToken::String) && IsPunct(j + 5, ')')) {
        name = t_[j + 4].Text;
        j += 6;
        return true;
      }
      return false;
    }
    // Every other member passes for an element name, document.title too. Read compares it with the
    // object's id, and ReadArg demands ".value" after it.
    name = member;
    j += 3;
    return true;
  }

  // Reads one argument. On success `j` is past it, and the caller checks that ',' or ')' follows;
  // on failure `j` stays and `why` gives the reason.
  bool ReadArg(size_t& j, TPageCallArg& arg, std::string& why) const {
    if (IsKind(j, TToken::String)) {
      arg.ArgKind = TPageCallArg::String;
      arg.Text = t_[j++].Text;
      return true;
    }
    bool negative = false;
    size_t k = j;
    // The tokenizer never puts a leading sign into the number, so it is picked up here. A minus is
    // kept in Text, while a plus is dropped.
    if (IsPunct(k, '-') || IsPunct(k, '+')) {
      negative = t_[k].Text[0] == '-';
      ++k;
    }
    if (IsKind(k, TToken::Number)) {
      double v = 0;
      if (!ReadNumber(t_[k].Text, v)) {
        why = "\"" + t_[k].Text + "\" is not a number";
        return false;
      }
      arg.ArgKind = TPageCallArg::Number;
      arg.Value = negative ? -v : v;
      arg.Text = (negative ? "-" : "") + t_[k].Text;
      j = k + 1;
      return true;
    }
    if (k != j) {
      why = "a sign before something that is not a number";
      return false;
    }
    if (IsIdent(j, "true") || IsIdent(j, "false")) {
      arg.ArgKind = TPageCallArg::Boolean;
      arg.Value = t_[j].Text == "true" ? 1 : 0;
      arg.Text = t_[j++].Text;
      return true;
    }
    // Both words give the same Null argument, with no text.
    if (IsIdent(j, "null") || IsIdent(j, "undefined")) {
      arg.ArgKind = TPageCallArg::Null;
      ++j;
      return true;
    }
    // Only the bare word is the window; with a member after it, it falls through to the refusal at
    // the end.
    if (IsIdent(j, "window") && !IsPunct(j + 1, '.') && !IsPunct(j + 1, '[')) {
      arg.ArgKind = TPageCallArg::Window;
      ++j;
      return true;
    }
    if (IsIdent(j, "document") && !IsPunct(j + 1, '.') && !IsPunct(j + 1, '[')) {
      arg.ArgKind = TPageCallArg::Document;
      ++j;
      return true;
    }
    // A copy, so that `j` stays put should the reference not work out.
    size_t e = j;
    std::string element;
    if (ReadElementRef(e, element)) {
      if (!IsPunct(e, '.') || !IsIdent(e + 1, "value")) {
        why = "only the value of a page element is read";
        return false;
      }
      // This is the value the page's markup gives. What a script may assign to the element before
      // the call is not seen.
      const auto found = markup_.Values.find(element);
      if (found == markup_.Values.end()) {
        why = "the page has no textarea or input \"" + element + "\"";
        return false;
      }
      arg.ArgKind = TPageCallArg::String;
      arg.Text = found->second;
      j = e + 2;
      return true;
    }
    why = "an argument is more than a literal or a page value";
    return false;
  }

  // The tokens hold offsets into this text, so both must come from the same script.
  std::string_view script_;
  std::vector<TToken> t_;
  const TMarkup& markup_;
  const std::string& id_;
};

// Expects a trimmed lower-case name, as PageTextToUtf8 prepares it; the same holds for
// IsLatinCharset.
bool IsGbCharset(std::string_view cs) {
  static const char* const names[] = {"gb2312", "gbk", "gb18030", "cp936", "x-gbk", "euc-cn", "csgb2312",
                                      "ms936", "windows-936", "x-euc-cn", "iso-ir-58", "chinese"};
  for (const char* n : names)
    if (cs == n) return true;
  return false;
}

bool IsLatinCharset(std::string_view cs) {
  static const char* const names[] = {"iso-8859-1", "latin1", "l1", "us-ascii", "ascii", "windows-1252",
                                      "cp1252", "iso8859-1", "iso_8859-1"};
  for (const char* n : names)
    if (cs == n) return true;
  return false;
}

// UTF-8 with every byte that does not belong to a well-formed sequence
// replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // C0 and C1, which could only start overlong forms, stray continuation bytes and F5 and above
    // match no range. They leave len at 0 and are replaced.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF. Example: ED A0 80 decodes to
    // 0xD800 and comes out as three U+FFFD, one for each byte.
    if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      ok = false;
    if (!ok) {
      AppendUtf8(out, kReplacement);
      // Only the lead byte is given up, so good text right behind it survives: E4 41 gives U+FFFD
      // and then 'A'.
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// A single pass that does not read its own output again: "&amp;lt;" becomes "&lt;" and not "<".
std::string DecodeHtmlEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    const size_t semi = text.find(';', i + 1);
    // The limit of 32 keeps a lone '&' from pairing with a semicolon far off in the text. Here and
    // below just the '&' is copied, so what follows is still examined: "&&lt;" gives "&<".
    if (semi == std::string_view::npos || semi - i > 32) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view body = text.substr(i + 1, semi - i - 1);
    if (body.size() >= 2 && body[0] == '#') {
      const bool hex = body[1] == 'x' || body[1] == 'X';
      const std::string_view digits = body.substr(hex ? 2 : 1);
      bool ok = !digits.empty();
      uint64_t cp = 0;
      for (char d : digits) {
        if (hex ? !IsHex(d) : !IsDigit(d)) {
          ok = false;
          break;
        }
        // Once past the last code point the value grows no more, so long digit runs cannot wrap
        // round to a valid one. The remaining characters are still checked to be digits.
        if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + static_cast<uint64_t>(hex ? HexValue(d) : d - '0');
      }
      if (!ok) {
        out += c;
        ++i;
        continue;
      }
      // Zero, surrogates and numbers beyond Unicode are well-formed references without a usable
      // character, so they become U+FFFD and are not left as written.
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
      AppendUtf8(out, static_cast<uint32_t>(cp));
      i = semi + 1;
      continue;
    }
    const auto& names = NamedEntities();
    const auto found = names.find(body);
    if (found == names.end()) {
      out += c;
      ++i;
      continue;
    }
    AppendUtf8(out, found->second);
    i = semi + 1;
  }
  return out;
}

std::string CharsetOfContentType(std::string_view contentType) {
  const size_t at = FindNoCase(contentType, "charset", 0);
  if (at == std::string_view::npos) return {};
  // 7 is the length of "charset". Blanks may stand on both sides of the '=', and the value may be
  // quoted: charset = "GBK" gives "gbk".
  size_t i = at + 7;
  while (i < contentType.size() && IsSpace(contentType[i])) ++i;
  if (i >= contentType.size() || contentType[i] != '=') return {};
  ++i;
  while (i < contentType.size() && (IsSpace(contentType[i]) || contentType[i] == '"' || contentType[i] == '\'')) ++i;
  const size_t b = i;
  while (i < contentType.size() && !IsSpace(contentType[i]) && contentType[i] != ';' && contentType[i] != '"' &&
         contentType[i] != '\'')
    ++i;
  return LowerAscii(contentType.substr(b, i - b));
}

bool PageTextToUtf8(std::string_view bytes, std::string_view charset, std::string& utf8) {
  const std::string cs = LowerAscii(TrimAscii(charset));
  if (cs.empty() || cs == "utf-8" || cs == "utf8") {
    utf8 = SanitizeUtf8(bytes);
    return true;
  }
  if (IsGbCharset(cs)) {
    // The system's own text: GB18030 keeps every GB2312 and GBK sequence.
    utf8 = Cp936ToUtf8Lossy(bytes);
    return true;
  }
  if (IsLatinCharset(cs)) {
    utf8.clear();
    // The cast to unsigned matters where char is signed: 0xE9 must reach AppendUtf8 as 233 and
    // come out as C3 A9, not as a huge number.
    for (char c : bytes) AppendUtf8(utf8, static_cast<unsigned char>(c));
    return true;
  }
  // `utf8` is left as it was.
  return false;
}

TViewerPageSource TViewerPageSource::Parse(std::string_view page, std::string_view contentType) {
  TViewerPageSource source;
  std::string charset = CharsetOfContentType(contentType);
  // The page's <meta> is consulted only if the HTTP answer names no set at all.
  if (charset.empty()) {
    // Structure characters are ASCII in every set read here, so the raw
    // bytes are walked once for the page's own <meta>.
    TMarkup meta;
    WalkMarkup(page, meta, false);
    charset = meta.MetaCharset;
  }
  std::string text;
  // A set that is not known here is read as UTF-8, which cannot fail, so `text` is filled either
  // way.
  if (!PageTextToUtf8(page, charset, text)) {
    PageTextToUtf8(page, "utf-8", text);
  }
  source.charset_ = charset.empty() ? "utf-8" : charset;
  TMarkup markup;
  WalkMarkup(text, markup, true);
  source.hasObject_ = markup.HasObject;
  source.objectId_ = markup.ObjectId;
  source.width_ = markup.Width;
  source.height_ = markup.Height;
  source.title_ = markup.Title;
  source.params_ = markup.Params;
  if (markup.HasObject && !markup.ObjectId.empty()) {
    // The scripts are read after the whole walk, when Values is complete; a call may thus use a
    // textarea that stands further down the page than its script.
    for (const std::string& script : markup.Scripts) TCallReader(script, markup, markup.ObjectId).Read(source.calls_);
  }
  return source;
}

}  // namespace vr
