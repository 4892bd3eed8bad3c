// The byte scrambler: see Scrambler.h.
#include "platform/rtl/Scrambler.h"

#include <vector>

#include "platform/rtl/Streams.h"

namespace vr {

uint8_t ScramblerKey(int64_t size) {
  return static_cast<uint8_t>((static_cast<uint64_t>(size) + kScramblerKeyBase) & 0xFF);
}

void XorCopyStream(TStream& Source, TStream& Dest) {
  const uint8_t key = ScramblerKey(Source.Size());
  Source.SetPosition(0);
  // Byte for byte in effect; copied in blocks so that large packages stay quick.
  std::vector<uint8_t> block(64 * 1024);
  for (;;) {
    const size_t n = Source.Read(block.data(), block.size());
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) block[i] ^= key;
    Dest.WriteBuffer(block.data(), n);
  }
}

}  // namespace vr
