// Command bodies: splitting and joining.
#include "server/host/TCommandBody.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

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
  Blocks.push_back({name, EncodeBase64(bytes)});
}

}  // namespace vr
