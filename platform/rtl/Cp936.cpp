// CP936 <-> Unicode over iconv. One converter descriptor per direction and
// thread, opened on first use.
#include "platform/rtl/Cp936.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) {
    cd_ = iconv_open(to, from);
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw EEncodingError(std::string("Cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in into out. When `replacement` is null a failure throws;
  // otherwise each unconvertible input unit (of `unit` bytes, or one byte of
  // an invalid sequence) is replaced by the replacement bytes.
  std::string Run(const char* in, size_t inLen, const char* replacement, size_t replLen, size_t unit) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(inLen * 2 + 16);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (truncated sequence at the end).
      size_t offset = inLen - srcLeft;
      if (!replacement)
        throw EEncodingError("Text cannot be converted from " + std::string(from_) + " to " + to_ +
                             " at byte " + std::to_string(offset));
      size_t skip = std::min(unit, srcLeft);
      src += skip;
      srcLeft -= skip;
      if (out.size() - used < replLen + 8) out.resize(out.size() * 2 + replLen);
      std::memcpy(out.data() + used, replacement, replLen);
      used += replLen;
    }
    // Flush shift state (none for these encodings, but harmless).
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    used = out.size() - dstLeft;
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
  const char* to_;
  const char* from_;
};

Converter& Get(int which) {
  thread_local Converter c0("UTF-8", "CP936");
  thread_local Converter c1("CP936", "UTF-8");
  thread_local Converter c2("UTF-16LE", "CP936");
  thread_local Converter c3("CP936", "UTF-16LE");
  switch (which) {
    case 0: return c0;
    case 1: return c1;
    case 2: return c2;
    default: return c3;
  }
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::u16string BytesToU16(const std::string& b) {
  std::u16string r(b.size() / 2, u'\0');
  for (size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8));
  return r;
}

std::string U16ToBytes(std::u16string_view s) {
  std::string b(s.size() * 2, '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    b[2 * i] = static_cast<char>(s[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return b;
}

}  // namespace

std::string Cp936ToUtf8(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return Get(0).Run(s.data(), s.size(), nullptr, 0, 1);
}

std::string Utf8ToCp936(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return Get(1).Run(s.data(), s.size(), nullptr, 0, 1);
}

std::u16string Cp936ToUtf16(std::string_view s) {
  return BytesToU16(Get(2).Run(s.data(), s.size(), nullptr, 0, 1));
}

std::string Utf16ToCp936(std::u16string_view s) {
  std::string b = U16ToBytes(s);
  return Get(3).Run(b.data(), b.size(), nullptr, 0, 2);
}

std::string Utf8ToCp936Lossy(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  try {
    return Get(1).Run(s.data(), s.size(), nullptr, 0, 1);
  } catch (const EEncodingError&) {
  }
  // An unconvertible UTF-8 character is skipped one byte at a time; skip the
  // continuation bytes that follow so that each character yields one '?'.
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    // Take a run of whole characters and convert it strictly; on failure fall
    // back character by character.
    unsigned char c = static_cast<unsigned char>(s[j]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (j + len > s.size()) len = s.size() - j;
    try {
      out += Get(1).Run(s.data() + j, len, nullptr, 0, 1);
    } catch (const EEncodingError&) {
      out += '?';
    }
    i = j + len;
  }
  return out;
}

std::string Utf16ToCp936Lossy(std::u16string_view s) {
  std::string b = U16ToBytes(s);
  return Get(3).Run(b.data(), b.size(), "?", 1, 2);
}

std::string Cp936ToUtf8Lossy(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return Get(0).Run(s.data(), s.size(), "\xEF\xBF\xBD", 3, 1);
}

}  // namespace vr
