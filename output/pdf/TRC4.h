// TRC4: the RC4 stream cipher with which PDF strings and streams are
// enciphered under the standard security handler. Enciphering and
// deciphering are the same operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/TObject.h"

namespace vr {

class TRC4 : public TObject {
 public:
  VR_CLASS_NAME(TRC4)
  explicit TRC4(std::string_view key) { SetKey(key); }

  // Standard key schedule; the counters restart. The key is never empty.
  void SetKey(std::string_view key);
  // Enciphers count bytes in place; the state runs on across calls.
  void Crypt(void* buffer, size_t count);
  std::string CryptText(std::string_view text);

 private:
  uint8_t S[256];  // the permutation
  uint8_t I = 0;   // counters of the output generator
  uint8_t J = 0;
};

}  // namespace vr
