// The byte scrambler of the encoded documents and report packages.
//
// Every byte is combined by exclusive or with one key byte that depends on
// the length of the data alone, so the same call scrambles and unscrambles.
// Project files, connection lists, plug-in lists, command documents and report
// packages cross between all programs of the suite: the key derivation below
// is the one every program uses and must never change.
#pragma once

#include <cstdint>

namespace vr {

class TStream;

// The constant the key is derived from.
inline constexpr unsigned kScramblerKeyBase = 0x5A;

// The key byte for data of `size` bytes: (size + 0x5A) mod 256.
uint8_t ScramblerKey(int64_t size);

// Reads Source from its beginning to its end and writes each byte, XOR-ed with
// ScramblerKey(Source size), to Dest at Dest's current position. Stream errors
// are those of the streams.
void XorCopyStream(TStream& Source, TStream& Dest);

}  // namespace vr
