// TRC4: RC4 key schedule and output generation.
#include "output/pdf/TRC4.h"

#include <cassert>
#include <utility>

namespace vr {

// Shuffles the permutation S by the key, whose bytes repeat over the 256 steps, then XORs each
// buffer byte with an entry picked from it; since every byte moves the state on, deciphering must
// start from a freshly set key.
void TRC4::SetKey(std::string_view key) {
  assert(!key.empty());
  for (int i = 0; i < 256; ++i) S[i] = uint8_t(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = uint8_t(j + S[i] + uint8_t(key[i % key.size()]));
    std::swap(S[i], S[j]);
  }
  I = J = 0;
}

void TRC4::Crypt(void* buffer, size_t count) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  for (size_t n = 0; n < count; ++n) {
    I = uint8_t(I + 1);
    J = uint8_t(J + S[I]);
    std::swap(S[I], S[J]);
    p[n] ^= S[uint8_t(S[I] + S[J])];
  }
}

std::string TRC4::CryptText(std::string_view text) {
  std::string out(text);
  Crypt(out.data(), out.size());
  return out;
}

}  // namespace vr
