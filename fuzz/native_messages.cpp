// Fuzz target of the messages the viewer's native host reads from the
// browser extension: the input is the host's standard input. Every message
// taken is whole (its length as written, within the limit, no line break),
// the buffer only ever shrinks by what was taken, and a length beyond the
// limit stops the reading.
#include <string>

#include "fuzz/FuzzReader.h"
#include "viewer/host/TNativeMessages.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // A small limit as well as the real one, so that both ends are reached.
  for (const uint32_t limit : {uint32_t{64}, vr::kMaxNativeMessageBytes}) {
    std::string buffer(reinterpret_cast<const char*>(bytes), size);
    std::string message;
    for (;;) {
      const size_t before = buffer.size();
      const vr::TNativeTake taken = vr::TakeNativeMessage(buffer, message, limit);
      if (taken != vr::TNativeTake::Message) {
        Check(buffer.size() == before);
        break;
      }
      Check(message.size() <= limit);
      Check(buffer.size() == before - 4 - message.size());
      Check(message.find_first_of("\r\n") == std::string::npos);
      // What the host writes reads back as the same message.
      std::string again = vr::NativeMessage(message), back;
      Check(vr::TakeNativeMessage(again, back, limit) == vr::TNativeTake::Message && back == message && again.empty());
    }
  }
  return 0;
}
