// The XML document: parser, writer and encoded form. See TOstraXMLParser2.h.
#include "foundation/TOstraXMLParser2.h"

#include <vector>

#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scrambler.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";
// What "]]>" inside a text becomes: the section ends after "]]" and the next
// one starts with ">". The parser joins adjacent sections.
constexpr std::string_view kCDataSplit = "]]]]><![CDATA[>";
// The writer's buffer starts at this size.
constexpr size_t kWriterInitialCapacity = 65536;
constexpr size_t npos = std::string::npos;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// An element name: a letter, '_', ':' or a byte of a double-byte character
// first, then those, digits, '-' and '.'.
bool IsXMLName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    if (!start && (i == 0 || !((c >= '0' && c <= '9') || c == '-' || c == '.'))) return false;
  }
  return true;
}

[[noreturn]] void Fail(const AnsiString& message) { throw EOstraXMLError(message); }

// Reads attribute text (name="value" pairs, either quote) into node.
void ReadAttributes(std::string_view text, TOstraXMLNode2& node, bool decode) {
  std::string_view t = TrimView(text);
  while (!t.empty()) {
    const size_t eq = t.find('=');
    if (eq == npos) Fail(kXMLMissingEquals);
    if (eq + 1 >= t.size() || !IsQuote(t[eq + 1])) Fail(kXMLMissingDelimiter);
    const char quote = t[eq + 1];
    const size_t close = t.find(quote, eq + 2);
    if (close == npos) Fail(Format(kXMLExpectedClosing, quote));
    const std::string_view value = t.substr(eq + 2, close - eq - 2);
    if (decode)
      node.SetAttribute(TrimView(t.substr(0, eq)), DecodeXMLEntities(value));
    else
      node.SetAttribute(TrimView(t.substr(0, eq)), value);
    t = TrimView(t.substr(close + 1));
  }
}

// The position of the '>' that ends the tag opened at lt, npos when none.
// Up to the first blank (any byte up to ' ', as the parser splits the name)
// the tag is the element's name; after it, a '>' inside a quoted value
// (="..." or ='...') does not end the tag. The scan follows the attribute
// reader's own steps, so a tag the reader accepts never ends early, and a tag
// it would refuse ends at the first '>' as it always did. Had the name run to
// the first ' ' only, a tab or control byte before the attributes would put
// the scan's quotes out of step with the reader's: the reader then took a '>'
// into an attribute name, and the written document no longer read back.
size_t FindTagEnd(std::string_view s, size_t lt) {
  size_t i = lt + 1;
  while (i < s.size() && !IsBlank(s[i]) && s[i] != '>') ++i;
  if (i >= s.size()) return npos;
  while (i < s.size()) {
    const size_t j = s.find_first_of("=>", i);
    if (j == npos || s[j] == '>') return j;
    if (j + 1 < s.size() && IsQuote(s[j + 1])) {
      const size_t close = s.find(s[j + 1], j + 2);
      if (close != npos) {
        i = close + 1;
        continue;
      }
    }
    return s.find('>', j);  // the reader refuses this tag anyway
  }
  return npos;
}

// The writer's output: one buffer, grown geometrically and never by less
// than kWriterInitialCapacity, so writing stays linear in the size.
class TXMLWriter {
 public:
  TXMLWriter() { out_.reserve(kWriterInitialCapacity); }
  void Put(std::string_view s) { out_.append(s); }
  void Put(char c) { out_.push_back(c); }
  void Indent(size_t depth) { out_.append(2 * depth, ' '); }
  void Attribute(std::string_view name, std::string_view value) {
    // Delimit with apostrophes when the value holds a double quote.
    char quote = '"';
    if (value.find('"') != npos) {
      if (value.find('\'') != npos) Fail(Format(kXMLBothQuotes, AnsiString(name).c_str()));
      quote = '\'';
    }
    Put(name);
    Put('=');
    Put(quote);
    Put(value);
    Put(quote);
  }
  void CData(std::string_view text) {
    Put(kCDataOpen);
    for (size_t p = 0;;) {
      const size_t q = text.find(kCDataClose, p);
      if (q == npos) {
        Put(text.substr(p));
        break;
      }
      Put(text.substr(p, q - p));
      Put(kCDataSplit);
      p = q + kCDataClose.size();
    }
    Put(kCDataClose);
  }
  // Writes node's start tag; an element without children is written whole.
  void Start(const TOstraXMLNode2& node, size_t depth) {
    Indent(depth);
    Put('<');
    Put(node.Name);
    for (const auto& a : node.Attributes) {
      Put(' ');
      Attribute(a->Name, a->Value);
    }
    if (node.Children.Empty() && node.Text.empty()) {
      Put("/>");
      return;
    }
    Put('>');
    if (node.IsCData)
      CData(node.Text);
    else
      Put(node.Text);
    if (node.Children.Empty()) End(node);
  }
  void End(const TOstraXMLNode2& node) {
    Put("</");
    Put(node.Name);
    Put('>');
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

std::string DecodeXMLEntities(std::string_view text) {
  if (text.find('&') == npos) return std::string(text);
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool done = false;
    for (const auto& [name, byte] : kNamed) {
      if (rest.substr(0, name.size()) == name) {
        out += byte;
        i += 1 + name.size();
        done = true;
        break;
      }
    }
    if (!done && !rest.empty() && rest[0] == '#') {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      size_t j = hex ? 2 : 1;
      unsigned value = 0;
      const size_t first = j;
      while (j < rest.size() && j - first < 4) {
        const char c = rest[j];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        ++j;
      }
      if (j > first && j < rest.size() && rest[j] == ';' && value < 256) {
        out += static_cast<char>(value);
        i += 1 + j + 1;
        done = true;
      }
    }
    if (!done) out += text[i++];
  }
  return out;
}

TOstraXMLParser2::TOstraXMLParser2() : Declaration(std::make_unique<TOstraXMLNode2>()) {}

TOstraXMLParser2::~TOstraXMLParser2() = default;

AnsiString TOstraXMLParser2::GetXMLText() const {
  TXMLWriter w;
  AnsiString version = Declaration->GetAttribute("version");
  AnsiString encoding = Declaration->GetAttribute("encoding");
  w.Put("<?xml ");
  w.Attribute("version", version.empty() ? kXMLDefaultVersion : version);
  w.Put(' ');
  w.Attribute("encoding", encoding.empty() ? kXMLDefaultEncoding : encoding);
  w.Put(" ?>\r\n");

  // Elements, without recursion: the stack holds each open element with the
  // index of its next child; the depth of a child is the stack's height.
  w.Start(*this, 0);
  if (Children.Empty()) return w.Take();
  std::vector<std::pair<const TOstraXMLNode2*, int>> open{{this, 0}};
  while (!open.empty()) {
    auto& [node, next] = open.back();
    const size_t depth = open.size();
    if (next < node->Children.Count()) {
      const TOstraXMLNode2* child = node->Children[next++];
      w.Put("\r\n");
      w.Start(*child, depth);
      if (!child->Children.Empty()) open.emplace_back(child, 0);
    } else {
      w.Put("\r\n");
      w.Indent(depth - 1);
      w.End(*node);
      open.pop_back();
    }
  }
  return w.Take();
}

std::string TOstraXMLParser2::EncodeText(std::string_view text, bool scrambled) {
  if (!scrambled) return EncodeBase64(text);
  TMemoryStream plain{std::string(text)};
  TMemoryStream mixed;
  XorCopyStream(plain, mixed);
  return EncodeBase64(mixed.Bytes());
}

std::string TOstraXMLParser2::DecodeText(std::string_view encoded, bool scrambled) {
  std::string bytes = DecodeBase64(encoded);
  if (!scrambled) return bytes;
  TMemoryStream mixed(std::move(bytes));
  TMemoryStream plain;
  XorCopyStream(mixed, plain);
  return std::move(plain.Bytes());
}

void TOstraXMLParser2::SaveToStream(TStream& stream, bool scrambled) const {
  stream.WriteBytes(EncodeText(GetXMLText(), scrambled));
}

void TOstraXMLParser2::SaveToFile(const AnsiString& fileName, bool scrambled) const {
  // The whole text first: a document that cannot be written leaves the file
  // untouched, and the file is replaced only once the new one is complete.
  const std::string encoded = EncodeText(GetXMLText(), scrambled);
  if (scrambled) {
    const AnsiString dir = ExtractFileDir(NormalizeSlashes(fileName));
    if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir))
      throw EInOutError("Cannot create folder \"" + dir + "\"");
  }
  SaveFileAtomically(fileName, [&](TStream& s) { s.WriteBytes(encoded); });
}

void TOstraXMLParser2::LoadFromStream(TStream& stream, bool scrambled) {
  stream.SetPosition(0);
  std::string encoded = stream.ReadBytes(static_cast<size_t>(stream.Remaining()));
  Load(DecodeText(encoded, scrambled));
}

void TOstraXMLParser2::LoadFromFile(const AnsiString& fileName, bool scrambled) {
  Load(DecodeText(ReadFileBytes(fileName), scrambled));
}

void TOstraXMLParser2::LoadFromPlainFile(const AnsiString& fileName) { Load(ReadFileBytes(fileName)); }

void TOstraXMLParser2::SetXMLText(const AnsiString& text) { Load(text); }

void TOstraXMLParser2::Load(AnsiString text) {
  XMLText = std::move(text);
  Parse();
  ParseError.clear();
}

void TOstraXMLParser2::Parse() {
  Attributes.Clear();
  Children.Clear();
  Name.clear();
  Text.clear();
  IsCData = false;
  ParsePos = 1;

  const std::string_view s = XMLText;
  size_t pos = 0;  // 0-based; ParsePos is pos + 1
  auto fail = [&](const char* message) {
    ParsePos = pos + 1;
    Fail(message);
  };

  // The declaration.
  size_t lt = s.find('<');
  if (lt != npos && s.compare(lt, 5, "<?xml") == 0) {
    const size_t end = s.find("?>", lt);
    if (end == npos) {
      // Raised, not swallowed: an empty document here would be saved over
      // the real one by the next save.
      ParseError = kXMLMissingDeclEnd;
      fail(kXMLMissingDeclEnd);
    }
    pos = end + 2;
    ParsePos = pos + 1;
    const size_t from = lt + 6;
    if (from < end) ReadAttributes(s.substr(from, end - from), *Declaration, false);
  }

  TOstraXMLNode2* current = nullptr;
  for (;;) {
    lt = s.find('<', pos);
    if (lt == npos) fail(kXMLMissingLt);
    pos = lt;
    if (s.compare(lt + 1, 2, "!-") == 0) {
      const size_t end = s.find("-->", lt);
      if (end == npos) fail(kXMLMissingCommentEnd);
      pos = end;
      continue;
    }
    const size_t gt = FindTagEnd(s, lt);
    if (gt == npos) fail(kXMLMissingGt);
    std::string_view tag = s.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
    ParsePos = pos + 1;

    if (!tag.empty() && tag[0] == '/') {
      if (!current) fail(kXMLEndTagBeforeRoot);
      current = current->Parent;
      if (!current) return;  // the root is closed; the rest is ignored
      continue;
    }

    // The name runs up to the first blank, split off before the self-closing
    // mark is taken away: "< a=\"1\"/>" has no name, not the name a="1".
    const bool selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag = tag.substr(0, tag.size() - 1);
    size_t blank = 0;
    while (blank < tag.size() && !IsBlank(tag[blank])) ++blank;
    const std::string_view name = tag.substr(0, blank);
    if (!IsXMLName(name)) fail(kXMLBadName);
    TOstraXMLNode2* node = current ? current->AddNode(std::make_unique<TOstraXMLNode2>()) : this;
    node->SetName(name);
    if (blank < tag.size()) ReadAttributes(tag.substr(blank + 1), *node, DecodeEntities);
    if (selfClosing) {
      if (node == this) return;
      continue;
    }

    // The element's text: up to the next '<', or the CDATA section there
    // (adjacent sections are joined).
    lt = s.find('<', pos);
    if (lt == npos) fail(kXMLExpectedLtInText);
    if (s.compare(lt, kCDataOpen.size(), kCDataOpen) != 0) {
      const std::string_view text = TrimView(s.substr(pos, lt - pos));
      if (DecodeEntities)
        node->SetText(DecodeXMLEntities(text));
      else
        node->SetText(text);
      pos = lt;
    } else {
      std::string text;
      pos = lt;
      while (s.compare(pos, kCDataOpen.size(), kCDataOpen) == 0) {
        const size_t from = pos + kCDataOpen.size();
        const size_t end = s.find(kCDataClose, from);
        if (end == npos) fail(kXMLExpectedCDataEnd);
        text.append(s.substr(from, end - from));
        pos = end + kCDataClose.size();
      }
      node->SetText(TrimView(text));
    }
    ParsePos = pos + 1;
    current = node;
  }
}

}  // namespace vr
