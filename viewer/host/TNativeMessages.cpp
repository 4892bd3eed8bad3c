/*
 * Cuts length-prefixed messages out of a growing byte buffer and builds the same framing for
 * output, so both functions must agree on the four-byte prefix in native order.
 */
#include "viewer/host/TNativeMessages.h"

#include <cstring>

namespace vr {

TNativeTake TakeNativeMessage(std::string& buffer, std::string& message, uint32_t limit) {
  if (buffer.size() < 4) return TNativeTake::Partial;
  uint32_t length = 0;
  std::memcpy(&length, buffer.data(), sizeof length);
  if (length > limit) return TNativeTake::TooLong;
  // The size is at least 4 here, so the subtraction can't wrap.
  if (buffer.size() - 4 < size_t{length}) return TNativeTake::Partial;
  message.assign(buffer, 4, length);
  buffer.erase(0, 4 + size_t{length});
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  return TNativeTake::Message;
}

std::string NativeMessage(const std::string& json) {
  const uint32_t length = static_cast<uint32_t>(json.size());
  std::string out(reinterpret_cast<const char*>(&length), sizeof length);
  return out + json;
}

}  // namespace vr
