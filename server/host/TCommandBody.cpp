// Command bodies: splitting and joining.
#include "server/host/TCommandBody.h"

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// Cuts a command body into its text and named blocks, puts it together again, and checks the text
// for characters XML cannot hold. Payloads stay in base64 through splitting and joining; they are
// decoded when Data asks and encoded when Add appends. The control check is separate from the
// blocks: it decodes the command text and scans the XML for raw bytes and character references.
TCommandBody TCommandBody::Split(std::string_view body) {
  TCommandBody out;
  const size_t first = body.find('@');
  out.CommandText = std::string(body.substr(0, first));
  if (first == std::string_view::npos) return out;
  size_t i = first;
  while (i < body.size()) {
    if (body[i] != '@') {
      ++i;
      continue;
    }
    // The seven bytes after "@" are the rest of the marker; they are not
    // checked, as the viewer does not check them either.
    if (body.size() - i < kDataBlockStart.size()) break;
    i += kDataBlockStart.size();
    size_t nameEnd = body.find('>', i);
    if (nameEnd == std::string_view::npos) nameEnd = body.size();
    TBlock block;
    block.Name = AnsiString(body.substr(i, nameEnd - i));
    i = nameEnd + 2;  // past ">$"
    if (block.Name.empty()) continue;
    if (i > body.size()) i = body.size();
    size_t payloadEnd = body.find(']', i);
    if (payloadEnd == std::string_view::npos) payloadEnd = body.size();
    block.Payload = std::string(body.substr(i, payloadEnd - i));
    out.Blocks.push_back(std::move(block));
    // Steps over the closing "@" as well, or it would be read as the start of a block. In
    // "QQ==@[<Data=ab>$WA==]@" the name starts at 12, the payload at 16 and "]" is at 20, so i
    // becomes 22, the body's end.
    i = payloadEnd + 2;  // past "]@"
  }
  return out;
}

std::string TCommandBody::Join() const {
  std::string s = CommandText;
  for (const auto& b : Blocks) {
    s += kDataBlockStart;
    s += b.Name;
    s += ">$";
    s += b.Payload;
    s += "]@";
  }
  return s;
}

// The pointer leads into Blocks, so a later Add may invalidate it.
const TCommandBody::TBlock* TCommandBody::Find(std::string_view name) const {
  for (const auto& b : Blocks)
    if (name.empty() || SameText(b.Name, name)) return &b;
  return nullptr;
}

std::string TCommandBody::Data(std::string_view name) const {
  const TBlock* b = Find(name);
  return b ? DecodeBase64(b->Payload) : std::string();
}

void TCommandBody::Add(const AnsiString& name, std::string_view bytes) {
  if (name.empty() || name.find('>') != AnsiString::npos)
    throw Exception("A data block name must not be empty or hold \">\"");
  // Names are not checked for duplicates; Find and Data see only the first of them.
  Blocks.push_back({name, EncodeBase64(bytes)});
}

namespace {

bool XmlCanCarry(uint64_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

std::string Hex(uint64_t c) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02llX", static_cast<unsigned long long>(c));
  return buf;
}

}  // namespace

bool XmlTextHoldsControl(std::string_view xml, std::string& reason) {
  for (size_t i = 0; i < xml.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(xml[i]);
    if (b < 0x20 && !XmlCanCarry(b)) {
      reason = "The command holds the control byte 0x" + Hex(b) + " at offset " + std::to_string(i) +
               ", which XML cannot carry";
      return true;
    }
    if (b != '&' || i + 2 >= xml.size() || xml[i + 1] != '#') continue;
    size_t j = i + 2;
    const bool hex = xml[j] == 'x' || xml[j] == 'X';
    if (hex) ++j;
    uint64_t code = 0;
    size_t digits = 0;
    // Twelve digits at most keep the code within 64 bits: twelve hex digits fill 48.
    for (; j < xml.size() && digits < 12; ++j, ++digits) {
      const char c = xml[j];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      code = code * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (digits == 0 || j >= xml.size() || xml[j] != ';') continue;  // not a reference
    // For "&#x1F;" two digits give 31, a control character, so the text is refused; "&#10;" is a
    // line feed and passes.
    if (digits >= 12 || !XmlCanCarry(code)) {
      reason = "The command holds the character reference " + std::string(xml.substr(i, j + 1 - i)) +
               " at offset " + std::to_string(i) + ", which XML cannot carry";
      return true;
    }
  }
  return false;
}

// The offset in reason counts in the decoded XML, not in the base64 text.
bool CommandTextHoldsControl(std::string_view commandText, std::string& reason) {
  return XmlTextHoldsControl(TOstraXMLParser2::DecodeText(commandText, false), reason);
}

}  // namespace vr
