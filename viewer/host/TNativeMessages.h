// TNativeMessages: the messages a browser extension's native host reads on
// its standard input: each a length (32 bits, this machine's byte order)
// and that many bytes of JSON text, one at a time.
#pragma once

#include <cstdint>
#include <string>

namespace vr {

// The longest message taken.
inline constexpr uint32_t kMaxNativeMessageBytes = uint32_t(32) << 20;

enum class TNativeTake {
  Message,  // one whole message was taken out of the buffer
  Partial,  // the buffer holds no whole message yet
  TooLong,  // the next length is beyond the limit: no later message can be found
};

// Takes the first whole message out of `buffer` into `message`, with its
// line breaks made blanks (JSON has none outside its strings, and none
// unescaped inside them), so that it is one command line.
TNativeTake TakeNativeMessage(std::string& buffer, std::string& message, uint32_t limit = kMaxNativeMessageBytes);

// The bytes of one message as the host writes them.
std::string NativeMessage(const std::string& json);

}  // namespace vr
