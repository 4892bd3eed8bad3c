// Reading and writing XML data packets.
#include "platform/data/TXmlDataPacket.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/data/TDataSet.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// One element tag of the packet: its name and attributes, already unescaped.
struct Tag {
  AnsiString Name;
  std::vector<std::pair<AnsiString, AnsiString>> Attrs;
  bool Closing = false;      // </name>
  bool SelfClosing = false;  // <name/>
  // The first match wins when an attribute is repeated. The pointer leads into Attrs, so it holds
  // only until the tag is parsed again or destroyed.
  const AnsiString* Find(std::string_view attr) const {
    for (const auto& [k, v] : Attrs)
      if (SameText(k, attr)) return &v;
    return nullptr;
  }
};

// A forward cursor over the packet's text. It keeps a view and no copy, so the bytes must outlive
// it. Next, ParseTag and the helpers below share pos_, and each leaves it where the following one
// starts.
class PacketScanner {
 public:
  explicit PacketScanner(std::string_view text) : s_(text) {}

  // The offset is where the scan stands at the throw. For a complaint that ReadDataPacket raises
  // about a finished tag, that is the byte just after the tag.
  [[noreturn]] void Fail(const AnsiString& what) const {
    throw EDatabaseError("Data packet: " + what + " at byte " + IntToStr(static_cast<long long>(pos_)));
  }

  // Set by Next while it skips a declaration, so it is known before the attributes that follow are
  // unescaped. CodePointText reads it for numeric references, and ReadDataPacket reads it at the
  // end to convert names and values.
  bool utf8 = false;

  // How many row elements ("<ROW" and a blank, "/" or ">") the text holds
  // from here on: a quick count that reads no attribute.
  size_t CountRowsAhead() const {
    size_t n = 0;
    // The search works on its own index and leaves pos_ alone, so the rows can still be read
    // afterwards. The byte after the match sorts out longer names: "<ROWDATA" has a 'D' there and
    // is not counted, and "</ROW>" does not match at all.
    for (size_t at = s_.find("<ROW", pos_); at != std::string_view::npos; at = s_.find("<ROW", at + 4)) {
      const size_t after = at + 4;
      if (after < s_.size() && (IsSpace(s_[after]) || s_[after] == '/' || s_[after] == '>')) ++n;
    }
    return n;
  }

  // The next tag, skipping text, comments and the declaration; false at the end.
  bool Next(Tag& tag) {
    for (;;) {
      size_t lt = s_.find('<', pos_);
      if (lt == std::string_view::npos) {
        pos_ = s_.size();
        return false;
      }
      pos_ = lt + 1;
      // Comments must be tested before the general '!' case below: a comment may contain '>', and
      // that case would end it at the first one and read the rest as tags.
      if (s_.substr(pos_, 3) == "!--") {
        size_t end = s_.find("-->", pos_);
        if (end == std::string_view::npos) Fail("unterminated comment");
        pos_ = end + 3;
        continue;
      }
      if (pos_ < s_.size() && (s_[pos_] == '?' || s_[pos_] == '!')) {
        size_t end = s_.find('>', pos_);
        if (end == std::string_view::npos) Fail("unterminated declaration");
        std::string_view decl = s_.substr(pos_, end - pos_);
        if (decl.find("UTF-8") != std::string_view::npos || decl.find("utf-8") != std::string_view::npos)
          utf8 = true;
        pos_ = end + 1;
        continue;
      }
      ParseTag(tag);
      return true;
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void SkipSpace() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }

  AnsiString ReadName() {
    size_t start = pos_;
    while (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '=' && s_[pos_] != '>' && s_[pos_] != '/')
      ++pos_;
    // An empty name must fail here. ParseTag's loop relies on each name taking at least one byte.
    if (pos_ == start) Fail("a name is missing");
    return AnsiString(s_.substr(start, pos_ - start));
  }

  void ParseTag(Tag& tag) {
    // ReadDataPacket passes the same Tag again and again, so the old contents have to go;
    // otherwise one row's attributes would show up in the next.
    tag = Tag{};
    if (pos_ < s_.size() && s_[pos_] == '/') {
      tag.Closing = true;
      ++pos_;
    }
    tag.Name = ReadName();
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail("unterminated element <" + tag.Name + ">");
      if (s_[pos_] == '>') {
        ++pos_;
        return;
      }
      if (s_[pos_] == '/') {
        if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '>') Fail("bad element end");
        tag.SelfClosing = true;
        pos_ += 2;
        return;
      }
      AnsiString name = ReadName();
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '=') Fail("attribute " + name + " has no value");
      ++pos_;
      SkipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) Fail("attribute " + name + " is not quoted");
      // Either quote may open a value and the same one must close it, so the other kind can stand
      // inside unescaped.
      char q = s_[pos_++];
      size_t end = s_.find(q, pos_);
      if (end == std::string_view::npos) Fail("unterminated value of " + name);
      std::string_view raw = s_.substr(pos_, end - pos_);
      // The test runs on the raw text, before unescaping, so a value that writes the character as
      // "&lt;" passes.
      if (raw.find('<') != std::string_view::npos) Fail("'<' inside the value of " + name);
      // pos_ still stands at the start of the value while Unescape runs, so a bad reference is
      // reported at that byte.
      tag.Attrs.emplace_back(std::move(name), Unescape(raw));
      pos_ = end + 1;
    }
  }

  AnsiString Unescape(std::string_view raw) {
    AnsiString out;
    out.reserve(raw.size());
    // One pass from left to right, and text that a reference produced is not looked at again:
    // "&amp;lt;" becomes "&lt;" and not "<".
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      size_t semi = raw.find(';', i);
      if (semi == std::string_view::npos) Fail("unterminated character reference");
      std::string_view ent = raw.substr(i + 1, semi - i - 1);
      if (ent == "amp") out += '&';
      else if (ent == "quot") out += '"';
      else if (ent == "lt") out += '<';
      else if (ent == "gt") out += '>';
      else if (ent == "apos") out += '\'';
      else if (!ent.empty() && ent[0] == '#') out += CodePointText(ent.substr(1));
      else Fail("unknown character reference &" + AnsiString(ent) + ";");
      // The loop's own step then moves past the semicolon.
      i = semi;
    }
    return out;
  }

  // A numeric reference as UTF-8 (the whole text is converted later when
  // the packet is UTF-8) or CP936.
  AnsiString CodePointText(std::string_view digits) {
    unsigned long cp = 0;
    bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
    if (hex) digits.remove_prefix(1);
    // Eight digits at most keep cp from overflowing even where unsigned long has 32 bits: the
    // largest input is FFFFFFFF. The "x" of a hexadecimal reference is already removed and does
    // not count.
    if (digits.empty() || digits.size() > 8) Fail("bad character reference");
    for (char c : digits) {
      int v = (c >= '0' && c <= '9') ? c - '0'
              : hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                              : -1;
      if (v < 0) Fail("bad character reference");
      cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
    }
    // Zero, the surrogate range and anything above the last Unicode code point stand for no
    // character, so they are refused before the encoding below.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("bad character reference");
    std::string u8;
    // Encodes by range into one to four bytes. For example "&#20013;" is 0x4E2D and takes the
    // three-byte branch: 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0x2D give E4 B8 AD.
    if (cp < 0x80) {
      u8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      u8 += static_cast<char>(0xC0 | (cp >> 6));
      u8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      u8 += static_cast<char>(0xE0 | (cp >> 12));
      u8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      u8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      u8 += static_cast<char>(0xF0 | (cp >> 18));
      u8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      u8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      u8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // In a UTF-8 packet the bytes must stay UTF-8, because ReadDataPacket converts the whole value
    // later and would otherwise convert this character twice. ASCII is the same in both encodings.
    if (utf8 || cp < 0x80) return u8;
    return Utf8ToCp936(u8);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

struct TypeName {
  const char* Name;
  TFieldType Type;
};
const TypeName kPacketTypes[] = {
    {"i4", ftInteger},      {"i2", ftSmallint},      {"i1", ftSmallint},   {"ui1", ftWord},
    {"ui2", ftWord},        {"ui4", ftLargeint},     {"i8", ftLargeint},   {"ui8", ftLargeint},
    {"r8", ftFloat},        {"r4", ftFloat},         {"fixed", ftBCD},     {"fixedFMT", ftFMTBcd},
    {"string", ftString},   {"string.uni", ftWideString}, {"boolean", ftBoolean},
    {"date", ftDate},       {"time", ftTime},        {"datetime", ftDateTime}, {"dateTime", ftDateTime},
    {"bin.hex", ftBlob},
};

// The field type of a packet type name and its optional subtype ("Money",
// "Text").
TFieldType PacketFieldType(const AnsiString& name, const AnsiString* subtype) {
  // The subtype refines a type that the table has already found: "r8" or "fixed" with "Money"
  // becomes currency and "bin.hex" with "Text" becomes a memo. With any other pairing the subtype
  // is ignored.
  for (const auto& t : kPacketTypes) {
    if (!SameText(name, t.Name)) continue;
    if (subtype && SameText(*subtype, "Money") && (t.Type == ftFloat || t.Type == ftBCD)) return ftCurrency;
    if (subtype && SameText(*subtype, "Text") && t.Type == ftBlob) return ftMemo;
    return t.Type;
  }
  throw EDatabaseError("Data packet: unknown field type \"" + name + "\"");
}

// "yyyy-mm-ddThh:mm:ss", "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd", "yyyymmdd" or
// "yyyymmddThh:mm:ssmmm".
bool ParsePacketDate(std::string_view v, TDateTime& out) {
  std::string s(v);
  size_t t = s.find('T');
  if (t != std::string::npos) s[t] = ' ';
  // Handles the form without separators by putting the dashes in. "20240131T08:05:09123" has its
  // 'T' turned into a blank above, becomes "2024-01-31 08:05:09123" here and is then cut to 19
  // characters, "2024-01-31 08:05:09". A bare "20240131" ends up as "2024-01-31".
  if (s.size() >= 8 && s.find('-') == std::string::npos && s.find('/') == std::string::npos) {
    std::string date = s.substr(0, 8);
    for (char c : date)
      if (c < '0' || c > '9') return false;
    s = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + s.substr(8);
    if (s.size() > 19) s.resize(19);  // the milliseconds glued to the seconds
  }
  return TryStrToDateTime(s, out);
}

// The value's text for a message: at most 60 bytes, no character split.
AnsiString QuotedValue(const AnsiString& text) {
  constexpr size_t kShown = 60;
  if (text.size() <= kShown) return "\"" + text + "\"";
  // Counts whole characters: if a two-byte character would start at byte 59, it would end at 61,
  // so the message shows 59 bytes.
  size_t end = 0;
  while (end < text.size() && end + CharLength(text, end) <= kShown) end += CharLength(text, end);
  return "\"" + text.substr(0, end) + "...\"";
}

// typeName: the packet's name of the field's type; row: from 1.
Variant PacketValue(const AnsiString& text, TFieldType type, const AnsiString& field, const AnsiString& typeName,
                    size_t row) {
  // Always throws. The Variant return type is there so that callers can write "return bad();" in a
  // function that returns a value.
  auto bad = [&]() -> Variant {
    throw EDatabaseError("Data packet: row " + IntToStr(static_cast<long long>(row)) + ", field " + field + ": " +
                         QuotedValue(text) + " is no value of the type " + typeName);
  };
  // Text kinds must be settled before the test for empty text below: an empty string is a value
  // for them, while for the other kinds it means Null.
  if (IsTextFieldType(type) || type == ftMemo || type == ftWideString) return Variant(text);
  if (text.empty()) return Variant::Null();
  if (IsIntegerFieldType(type)) {
    // A whole number that a 64-bit integer holds (beyond it, or not a
    // number at all, it has no value of the kind to convert to).
    constexpr double kIntegerLimit = 9223372036854775808.0;  // 2 to the 63
    double d;
    // The range test has to come before the cast, since converting a double outside the range of
    // long long is undefined. Writing it as a negated "inside" test also refuses a NaN. The lower
    // limit is included and the upper is not, because the largest 64-bit integer is 2 to the 63
    // less one. "12.0" passes and "12.5" fails the comparison.
    if (!TryStrToFloat(text, d) || !(d >= -kIntegerLimit && d < kIntegerLimit) ||
        d != static_cast<double>(static_cast<long long>(d)))
      return bad();
    return Variant(static_cast<long long>(d));
  }
  if (IsFloatFieldType(type) || type == ftCurrency || type == ftBCD || type == ftFMTBcd) {
    double d;
    if (!TryStrToFloat(text, d)) return bad();
    return Variant(d);
  }
  if (type == ftBoolean) {
    if (SameText(text, "TRUE") || text == "1") return Variant(true);
    if (SameText(text, "FALSE") || text == "0") return Variant(false);
    return bad();
  }
  if (IsDateTimeFieldType(type)) {
    TDateTime dt;
    if (type == ftTime) {
      // StrToTime reports bad text by throwing, so its error is turned into the one that names the
      // row, the field and the value.
      try {
        return Variant::FromDateTime(StrToTime(text));
      } catch (const EConvertError&) {
        return bad();
      }
    }
    if (!ParsePacketDate(text, dt)) return bad();
    return Variant::FromDateTime(dt);
  }
  // Kinds that no branch above has taken keep the packet's text as it stands.
  return Variant(text);
}

// XML name characters beyond ASCII (XML 1.0, fifth edition).
bool IsNameStartCodePoint(unsigned long c) {
  // ASCII is left to the caller, IsDataPacketFieldName. The gaps are deliberate parts of the rule:
  // 0xD7 and 0xF7, the multiplication and division signs, are not letters.
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
// These extra characters, the middle dot and combining marks among them, may follow a first
// character but may not be one.
bool IsNameCodePoint(unsigned long c) {
  return IsNameStartCodePoint(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The code points of UTF-8 text known to be well formed (the converter's).
std::vector<unsigned long> CodePoints(std::string_view u8) {
  std::vector<unsigned long> out;
  for (size_t i = 0; i < u8.size();) {
    unsigned char b = static_cast<unsigned char>(u8[i]);
    // The lead byte alone decides the length, and continuation bytes are not checked, so the input
    // must already be valid UTF-8. The bound in the loop below keeps a cut last character from
    // being read past the end.
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned long c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + static_cast<size_t>(k) < u8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(u8[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

// The piece begins with the quote that closes the attrname value. The string piece ends inside an
// open width value, which AppendDataPacketField must fill in and close.
const char* PacketTypePiece(TPacketFieldKind kind) {
  switch (kind) {
    case TPacketFieldKind::Integer: return "\" fieldtype=\"i4\" ";
    case TPacketFieldKind::Float: return "\" fieldtype=\"r8\" ";
    case TPacketFieldKind::DateTime: return "\" fieldtype=\"datetime\" ";
    case TPacketFieldKind::Date: return "\" fieldtype=\"date\" ";
    case TPacketFieldKind::String: break;
  }
  return "\" fieldtype=\"string\"  width=\"";
}

}  // namespace

namespace {

// -1 until the first read or set: then the environment's value, or the
// default.
std::atomic<int64_t> gDataPacketBudget{-1};

AnsiString Megabytes(int64_t bytes) {
  // Works in tenths of a megabyte, with half a unit added for rounding. 268435456 bytes give 2560
  // tenths and print as "256 MB"; 1572864 bytes give 15 and print as "1.5 MB".
  const int64_t tenths = (bytes * 10 + (int64_t{1} << 19)) >> 20;
  return IntToStr(tenths / 10) + (tenths % 10 ? "." + IntToStr(tenths % 10) : AnsiString()) + " MB";
}

[[noreturn]] void OverBudget(int64_t budget) {
  throw EDatabaseError("Data packet: its rows take more than the " + Megabytes(budget) +
                       " a data packet may take (" + kDataPacketBudgetVariable + " sets the megabytes)");
}

}  // namespace

int64_t DataPacketBudget() {
  int64_t b = gDataPacketBudget.load(std::memory_order_relaxed);
  if (b > 0) return b;
  b = kDefaultDataPacketBudget;
  if (const char* v = std::getenv(kDataPacketBudgetVariable); v && *v) {
    char* end = nullptr;
    const long long mb = std::strtoll(v, &end, 10);
    // The text must parse to its very end and be positive, otherwise the default stays. The upper
    // bound keeps the shift within 64 bits. "64" gives 67108864 bytes.
    if (end && !*end && mb > 0 && mb < (int64_t{1} << 40)) b = int64_t{mb} << 20;
  }
  int64_t unset = -1;
  // Stores the value only if the budget is still unset. When another thread has set one in the
  // meantime, that one stays, and the load below returns it to this caller too.
  gDataPacketBudget.compare_exchange_strong(unset, b);
  return gDataPacketBudget.load(std::memory_order_relaxed);
}

// Zero and negative budgets become 1, because DataPacketBudget takes a value above zero as the
// sign that a budget has been set.
void SetDataPacketBudget(int64_t bytes) { gDataPacketBudget.store(std::max<int64_t>(bytes, 1)); }

AnsiString DataPacketValueText(const Variant& v, TFieldType type) {
  if (v.IsNullOrEmpty()) return {};
  if (IsDateTimeFieldType(type)) {
    AnsiString t = DateTimeToFullStr(v.AsDateTime());
    // Index 10 is the place between the ten characters of the date and the time: "2024-01-31
    // 08:05:09" becomes "2024-01-31T08:05:09".
    t[10] = 'T';
    return t;
  }
  return v.AsString();
}

bool IsDataPacketFieldName(std::string_view name) {
  if (name.empty()) return false;
  std::vector<unsigned long> cps;
  try {
    // The rules for names are ranges of code points, so the CP936 name goes through UTF-8 first.
    // Testing its bytes would judge the halves of a two-byte character separately.
    cps = CodePoints(Cp936ToUtf8(name));
  } catch (const Exception&) {
    return false;  // bytes that are no text
  }
  for (size_t i = 0; i < cps.size(); ++i) {
    unsigned long c = cps[i];
    bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || IsNameStartCodePoint(c);
    bool inner = start || (c >= '0' && c <= '9') || c == '-' || c == '.' || IsNameCodePoint(c);
    // The first character is held to the narrower set: "a1" passes and "1a" does not. A colon is
    // in neither set.
    if (!(i == 0 ? start : inner)) return false;
  }
  return true;
}

void CheckDataPacketFieldNames(const std::vector<AnsiString>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (!IsDataPacketFieldName(names[i]))
      throw EDatabaseError("The field name \"" + names[i] +
                           "\" cannot be written to a data packet: give the column a name of letters, digits "
                           "and \"_\" that starts with a letter (an alias in the SQL)");
    // Compares with all earlier names. Case is folded because packet attributes are lower-cased:
    // "ID" and "Id" would become the same attribute twice in one ROW.
    for (size_t j = 0; j < i; ++j)
      if (LowerCase(names[j]) == LowerCase(names[i]))
        throw EDatabaseError("Two fields are named \"" + LowerCase(names[i]) +
                             "\": a data packet needs a name of its own for each field");
  }
}

void AppendDataPacketHead(AnsiString& out) {
  out += "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
         "<METADATA><FIELDS>";
}

void AppendDataPacketField(AnsiString& out, std::string_view name, TPacketFieldKind kind, long long width,
                           std::string_view displayName) {
  out += "<FIELD attrname=\"";
  out += EscapeDataPacketValue(name);
  out += PacketTypePiece(kind);
  if (kind == TPacketFieldKind::String) {
    out += IntToStr(width);
    out += "\" ";
  }
  out += " displayname=\"";
  out += EscapeDataPacketValue(displayName);
  out += "\"/>";
}

void AppendDataPacketFieldsEnd(AnsiString& out) { out += "</FIELDS><PARAMS/></METADATA><ROWDATA>"; }

void AppendDataPacketRow(AnsiString& out, const std::vector<AnsiString>& names,
                         const std::vector<AnsiString>& escapedValues) {
  out += "<ROW";
  // If the lists differ in length, the surplus entries of the longer one are ignored.
  const size_t n = std::min(names.size(), escapedValues.size());
  for (size_t i = 0; i < n; ++i) {
    if (names[i].empty()) continue;
    out += ' ';
    out += names[i];
    out += "=\"";
    out += escapedValues[i];
    out += '"';
  }
  // The line break lies between tags, where ReadDataPacket's scanner skips it as text, so it adds
  // nothing to the data.
  out += "></ROW>\r\n";
}

void AppendDataPacketTail(AnsiString& out) { out += "</ROWDATA></DATAPACKET>"; }

AnsiString EscapeDataPacketValue(std::string_view text) {
  AnsiString out;
  out.reserve(text.size());
  // Going byte by byte suits CP936: the second byte of its characters is 0x40 or above, and every
  // character replaced here lies below that. An '&' that an escape brings in is written to out and
  // not seen again. Unescape reverses the result.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

void CheckDataPacketSize(uint64_t bytes) {
  const int64_t budget = DataPacketBudget();
  // The size is capped for the message at a sixteenth of the int64 range, because Megabytes
  // multiplies it by ten.
  if (bytes > static_cast<uint64_t>(budget))
    throw EDatabaseError("Data packet: " + Megabytes(static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX >> 4))) +
                         ", more than the " + Megabytes(budget) + " a data packet may take (" +
                         kDataPacketBudgetVariable + " sets the megabytes)");
}

TDataPacket ReadDataPacket(std::string_view bytes) {
  const int64_t budget = DataPacketBudget();
  CheckDataPacketSize(bytes.size());
  // What the text and the rows read so far hold in memory: the text, each
  // row's cells and the bytes of its values.
  int64_t charged = static_cast<int64_t>(bytes.size());
  PacketScanner sc(bytes);
  TDataPacket p;
  Tag tag;
  // This first call also skips the XML declaration, so the scanner knows the encoding before it
  // unescapes any attribute.
  if (!sc.Next(tag) || tag.Closing || tag.Name != "DATAPACKET") sc.Fail("no DATAPACKET element");
  // Where the reader stands. A usual packet goes from kTop to kMetadata, kFields, back to
  // kMetadata and kTop, then to kRowData, kTop and kDone. Each branch checks the state it may
  // start from, so the fields are known before the rows that use them.
  enum { kTop, kMetadata, kFields, kRowData, kDone } where = kTop;
  bool sawFields = false;
  std::unordered_map<std::string, size_t> keys;  // lower-cased attribute name -> field
  std::vector<AnsiString> typeNames;             // the packet's type name of each field
  size_t rowNumber = 0;
  while (where != kDone && sc.Next(tag)) {
    if (tag.Name == "DATAPACKET" && tag.Closing) {
      where = kDone;
    } else if (tag.Name == "METADATA") {
      if (where != (tag.Closing ? kMetadata : kTop)) sc.Fail("misplaced METADATA");
      where = tag.Closing ? kTop : kMetadata;
    } else if (tag.Name == "FIELDS") {
      if (where != (tag.Closing ? kFields : kMetadata)) sc.Fail("FIELDS outside METADATA");
      sawFields = true;
      where = (tag.Closing || tag.SelfClosing) ? kMetadata : kFields;
    } else if (tag.Name == "FIELD" && !tag.Closing) {
      if (where != kFields) sc.Fail("FIELD outside FIELDS");
      const AnsiString* name = tag.Find("attrname");
      const AnsiString* type = tag.Find("fieldtype");
      if (!name || name->empty()) sc.Fail("a FIELD has no attrname");
      if (!type) sc.Fail("field " + *name + " has no fieldtype");
      TFieldDef def;
      def.Name = *name;
      def.DataType = PacketFieldType(*type, tag.Find("subtype"));
      if (const AnsiString* w = tag.Find("width")) {
        int width = 0;
        if (!TryStrToInt(*w, width) || width < 0) sc.Fail("field " + *name + " has a bad width");
        def.Size = width;
      }
      // Must run before the field is added: p.Fields.size() is then the index the field is about
      // to get. The key is lower-cased, so two names that differ only in case count as a
      // duplicate.
      if (!keys.emplace(LowerCase(*name), p.Fields.size()).second) sc.Fail("field " + *name + " is defined twice");
      typeNames.push_back(*type);
      charged += static_cast<int64_t>(sizeof(TFieldDef) + name->size());
      p.Fields.push_back(std::move(def));
      if (!tag.SelfClosing) {
        // Nested descriptions (PARAM elements) until </FIELD>.
        Tag inner;
        // If the text ends before </FIELD>, this loop stops, the outer one stops as well, and the
        // check after it reports the missing end.
        while (sc.Next(inner) && !(inner.Closing && inner.Name == "FIELD")) {
        }
      }
    } else if (tag.Name == "PARAMS" || tag.Name == "PARAM") {
      // Packet properties: nothing the data set keeps.
    } else if (tag.Name == "ROWDATA") {
      if (where == kFields || where == kMetadata) sc.Fail("ROWDATA inside METADATA");
      if (where != (tag.Closing ? kRowData : kTop)) sc.Fail("misplaced ROWDATA");
      where = (tag.Closing || tag.SelfClosing) ? kTop : kRowData;
      if (where == kRowData) {
        // Each row ahead takes its cells at least: rows that cannot fit
        // are refused before the first is read, not when memory is spent.
        const int64_t perRow = static_cast<int64_t>(sizeof(std::vector<Variant>) + p.Fields.size() * sizeof(Variant));
        const int64_t room = budget - charged;
        if (room < 0 || static_cast<int64_t>(sc.CountRowsAhead()) > room / perRow) OverBudget(budget);
      }
    } else if (tag.Name == "ROW" && !tag.Closing) {
      if (where != kRowData) sc.Fail("ROW outside ROWDATA");
      ++rowNumber;
      // Charged and tested before the cells are allocated. The bytes of the values are added in
      // the loop below and tested again before the row is kept.
      charged += static_cast<int64_t>(sizeof(std::vector<Variant>) + p.Fields.size() * sizeof(Variant));
      if (charged > budget) OverBudget(budget);
      // Starts with every cell Null, which is what a field keeps when the row does not name it.
      std::vector<Variant> row(p.Fields.size(), Variant::Null());
      for (const auto& [k, v] : tag.Attrs) {
        std::string lk = LowerCase(k);
        // Row state is bookkeeping and no field. Without this line the lookup below would refuse
        // it as an unknown name.
        if (lk == "rowstate") continue;
        auto at = keys.find(lk);
        if (at == keys.end()) sc.Fail("a ROW names the unknown field " + k);
        const size_t i = at->second;
        charged += static_cast<int64_t>(v.size());
        // Values are converted according to the declared type of their field. An attribute
        // repeated in a row overwrites the earlier one.
        row[i] = PacketValue(v, p.Fields[i].DataType, p.Fields[i].Name, typeNames[i], rowNumber);
      }
      if (charged > budget) OverBudget(budget);
      p.Rows.push_back(std::move(row));
    } else if (tag.Name == "ROW" && tag.Closing) {
    } else {
      sc.Fail("unexpected element <" + tag.Name + ">");
    }
  }
  // Reached with another state when the text ran out early, so a packet that was cut short is
  // refused and not returned in part.
  if (where != kDone) sc.Fail("the packet ends before </DATAPACKET>");
  if (!sawFields || p.Fields.empty()) sc.Fail("the packet defines no fields");
  if (sc.utf8) {
    // Conversion waits until here because field names and row attributes were matched in the
    // packet's own encoding. Cells that hold no string, Nulls included, are left alone.
    for (auto& f : p.Fields) f.Name = Utf8ToCp936(f.Name);
    for (auto& r : p.Rows)
      for (auto& v : r)
        if (v.IsString()) v = Variant(Utf8ToCp936(v.RawString()));
  }
  return p;
}

AnsiString WriteDataPacket(TDataSet& ds) {
  struct Out {
    TFieldType Type;
    TPacketFieldKind Kind;
    long long Width;
  };
  std::vector<Out> fields;
  std::vector<AnsiString> names;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const TFieldDef& d = ds.FieldDefs()[static_cast<size_t>(i)];
    // -1 marks a field that is written without a width; the row loop below widens only those from
    // 0 up.
    long long width = -1;
    TPacketFieldKind kind = TPacketFieldKind::String;
    // The order of the tests matters: ftDate has to be picked out before the general date and time
    // test, or it would be written as "datetime". A text field without a size starts at 40, a blob
    // at 10.
    if (IsIntegerFieldType(d.DataType)) kind = TPacketFieldKind::Integer;
    else if (IsFloatFieldType(d.DataType)) kind = TPacketFieldKind::Float;
    else if (d.DataType == ftDate) kind = TPacketFieldKind::Date;
    else if (IsDateTimeFieldType(d.DataType)) kind = TPacketFieldKind::DateTime;
    else if (IsBlobFieldType(d.DataType) || d.DataType == ftWideString || IsTextFieldType(d.DataType))
      width = d.Size > 0 ? d.Size : (IsBlobFieldType(d.DataType) ? 10 : 40);
    else
      width = 40;
    fields.push_back({d.DataType, kind, width});
    names.push_back(LowerCase(d.Name));
  }
  // Done before the data set is touched, so a name that cannot be written costs no pass over the
  // records.
  CheckDataPacketFieldNames(names);
  // Rows first: a text field's width grows to its longest escaped value.
  AnsiString rows;
  std::vector<AnsiString> values(fields.size());
  // Taken before First moves the position, so that the caller's record can be found again after
  // the loop.
  TBookmark keep = ds.GetBookmark();
  ds.DisableControls();
  try {
    for (ds.First(); !ds.Eof(); ds.Next()) {
      for (size_t i = 0; i < fields.size(); ++i) {
        values[i] = EscapeDataPacketValue(DataPacketValueText(ds.FieldValue(static_cast<int>(i)), fields[i].Type));
        // The width counts escaped bytes: for a field of size 3, the value "A&B" is written as
        // "A&amp;B" and raises the width to 7.
        if (fields[i].Width >= 0 && static_cast<long long>(values[i].size()) > fields[i].Width)
          fields[i].Width = static_cast<long long>(values[i].size());
      }
      AppendDataPacketRow(rows, names, values);
    }
    // The position is restored while the controls are still disabled, and only if the bookmark
    // still leads to a record.
    if (keep.Valid() && ds.BookmarkValid(keep)) ds.GotoBookmark(keep);
  } catch (...) {
    // Balances DisableControls when reading a record throws, then passes the error on unchanged.
    ds.EnableControls();
    throw;
  }
  ds.EnableControls();

  AnsiString out;
  AppendDataPacketHead(out);
  // The field list stands ahead of the rows in the text, but its widths are final only now, which
  // is why the rows were gathered in a string of their own.
  for (size_t i = 0; i < fields.size(); ++i) AppendDataPacketField(out, names[i], fields[i].Kind, fields[i].Width);
  AppendDataPacketFieldsEnd(out);
  out += rows;
  AppendDataPacketTail(out);
  return out;
}

}  // namespace vr
