// TMD5: the MD5 message digest (RFC 1321) that the PDF standard security
// handler hashes passwords, keys and object numbers with.
//
// One object serves for a chain of digests: after Final() the next Update()
// starts a fresh message, so the security handler can hash, take the result
// and hash again without creating objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/TObject.h"

namespace vr {

class TMD5 : public TObject {
 public:
  VR_CLASS_NAME(TMD5)
  // Length of a digest in bytes.
  static constexpr size_t kDigestSize = 16;
  // Bytes per transformed block; BlockCount holds this value once finished.
  static constexpr uint32_t kBlockSize = 64;

  TMD5() { Init(); }

  // Standard initial state, nothing pending, no bits counted.
  void Init();
  void Update(const void* bytes, size_t count);
  void UpdateText(std::string_view text) { Update(text.data(), text.size()); }
  // The 16-byte digest; a second Final() without Update() gives it again.
  std::string Final();

 private:
  void Transform(const uint8_t* block);

  uint32_t State[4];        // A, B, C, D
  uint8_t Block[kBlockSize];  // pending input
  uint32_t BlockCount = 0;  // bytes pending, or kBlockSize once finished
  uint64_t BitCount = 0;    // message length in bits
};

}  // namespace vr
