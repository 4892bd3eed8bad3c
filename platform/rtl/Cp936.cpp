// System text <-> Unicode over iconv. The system's text is GB18030, the
// superset of CP936 that keeps every CP936 byte sequence and gives every
// other character one four-byte sequence. The two differ in one place: the
// single byte 0x80 is the euro sign in CP936 and no character in GB18030, and
// GB18030 writes the euro sign as A2 E3. We keep CP936's meaning: 0x80 reads
// as U+20AC, and U+20AC is written as 0x80 (A2 E3 still reads as U+20AC).
// One converter descriptor per direction and thread, opened on first use.
#include "platform/rtl/Cp936.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace vr {

size_t Utf8CharLength(const unsigned char* p, size_t left) {
  const unsigned char c = p[0];
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return length;
}

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from), utf8In_(std::strcmp(from, "UTF-8") == 0) {
    cd_ = iconv_open(to, from);
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw EEncodingError(std::string("Cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Bytes written in place of a lone input byte 0x80 that iconv refuses (the
  // euro sign in the output encoding); empty when the input is not system text.
  void SetEuro(std::string_view bytes) { euro_ = bytes; }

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
      if (!euro_.empty() && static_cast<unsigned char>(*src) == 0x80) {
        ++src;
        --srcLeft;
        if (out.size() - used < euro_.size() + 8) out.resize(out.size() * 2 + euro_.size());
        std::memcpy(out.data() + used, euro_.data(), euro_.size());
        used += euro_.size();
        continue;
      }
      if (!replacement)
        throw EEncodingError("Text cannot be converted from " + std::string(from_) + " to " + to_ +
                             " at byte " + std::to_string(offset));
      // A whole character that has no form in the output stands for one
      // replacement, as in UTF-16; a byte that is no UTF-8 for one each.
      size_t skip = std::min(unit, srcLeft);
      if (utf8In_) skip = std::max<size_t>(1, Utf8CharLength(reinterpret_cast<const unsigned char*>(src), srcLeft));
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
  bool utf8In_;
  std::string_view euro_;
};

constexpr char kSystemEncoding[] = "GB18030";
// The euro sign: CP936's single byte, and its UTF-8 and UTF-16LE forms.
constexpr std::string_view kEuroSystem = "\x80";
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr std::string_view kEuroUtf16 = std::string_view("\xAC\x20", 2);

enum Direction { kToUtf8, kFromUtf8, kToUtf16, kFromUtf16 };

Converter& Get(Direction which) {
  thread_local Converter c0("UTF-8", kSystemEncoding);
  thread_local Converter c1(kSystemEncoding, "UTF-8");
  thread_local Converter c2("UTF-16LE", kSystemEncoding);
  thread_local Converter c3(kSystemEncoding, "UTF-16LE");
  thread_local bool ready = [] {
    c0.SetEuro(kEuroUtf8);
    c2.SetEuro(kEuroUtf16);
    return true;
  }();
  (void)ready;
  switch (which) {
    case kToUtf8: return c0;
    case kFromUtf8: return c1;
    case kToUtf16: return c2;
    default: return c3;
  }
}

// Converts Unicode text (UTF-8 or UTF-16LE bytes) to system text, writing
// each euro sign as CP936's byte 0x80 rather than GB18030's A2 E3. The text
// is cut at each euro sign (a whole unit in either form, so no character is
// split) and the pieces are converted one by one.
std::string FromUnicode(Converter& c, std::string_view in, std::string_view euro, const char* replacement,
                        size_t replLen, size_t unit) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t p = in.find(euro, start);
    while (p != std::string_view::npos && (p - start) % unit != 0) p = in.find(euro, p + 1);
    size_t end = p == std::string_view::npos ? in.size() : p;
    if (end > start) out += c.Run(in.data() + start, end - start, replacement, replLen, unit);
    if (p == std::string_view::npos) break;
    out += kEuroSystem;
    start = p + euro.size();
  }
  return out;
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

bool IsAscii(std::string_view s) {
  // Eight bytes at a time, then the rest one by one.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t eight;
    std::memcpy(&eight, s.data() + i, 8);
    if (eight & kHighBits) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

std::string Cp936ToUtf8(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return Get(kToUtf8).Run(s.data(), s.size(), nullptr, 0, 1);
}

std::string Utf8ToCp936(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return FromUnicode(Get(kFromUtf8), s, kEuroUtf8, nullptr, 0, 1);
}

namespace {
// ASCII is the same characters in every form: texts that are all ASCII
// (most of what reports hold) are widened or narrowed without iconv.
bool IsAscii16(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80) return false;
  return true;
}
std::u16string WidenAscii(std::string_view s) { return std::u16string(s.begin(), s.end()); }
std::string NarrowAscii(std::u16string_view s) {
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(s[i]);
  return out;
}
}  // namespace

std::u16string Cp936ToUtf16(std::string_view s) {
  if (IsAscii(s)) return WidenAscii(s);
  return BytesToU16(Get(kToUtf16).Run(s.data(), s.size(), nullptr, 0, 1));
}

std::string Utf16ToCp936(std::u16string_view s) {
  if (IsAscii16(s)) return NarrowAscii(s);
  std::string b = U16ToBytes(s);
  return FromUnicode(Get(kFromUtf16), b, kEuroUtf16, nullptr, 0, 2);
}

std::string Utf8ToCp936Lossy(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  // Bytes that are not UTF-8 (a stray continuation byte, a truncated or
  // overlong sequence, an encoded surrogate) become '?', one for each such
  // byte; a character without a system form, one '?'.
  return FromUnicode(Get(kFromUtf8), s, kEuroUtf8, "?", 1, 1);
}

std::string Utf16ToCp936Lossy(std::u16string_view s) {
  // Only a surrogate without its partner becomes '?'.
  if (IsAscii16(s)) return NarrowAscii(s);
  std::string b = U16ToBytes(s);
  return FromUnicode(Get(kFromUtf16), b, kEuroUtf16, "?", 1, 2);
}

std::string Cp936ToUtf8Lossy(std::string_view s) {
  if (IsAscii(s)) return std::string(s);
  return Get(kToUtf8).Run(s.data(), s.size(), "\xEF\xBF\xBD", 3, 1);
}

std::u16string Cp936ToUtf16Lossy(std::string_view s) {
  if (IsAscii(s)) return WidenAscii(s);
  return BytesToU16(Get(kToUtf16).Run(s.data(), s.size(), "\xFD\xFF", 2, 1));
}

char32_t NextCodePoint(std::u16string_view utf16, size_t& i) {
  const char32_t u = utf16[i++];
  if (u >= 0xD800 && u < 0xDC00 && i < utf16.size() && utf16[i] >= 0xDC00 && utf16[i] < 0xE000)
    return 0x10000 + ((u - 0xD800) << 10) + (char32_t(utf16[i++]) - 0xDC00);
  return u;
}

}  // namespace vr
