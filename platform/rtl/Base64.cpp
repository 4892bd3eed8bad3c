// Base64 encoding and decoding: see Base64.h.
#include "platform/rtl/Base64.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace vr {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 for bytes outside it.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::string_view bytes, size_t lineLength) {
  assert(lineLength % 4 == 0);
  const size_t chars = (bytes.size() + 2) / 3 * 4;
  const size_t breaks = (lineLength && chars) ? (chars - 1) / lineLength : 0;
  std::string out;
  out.resize(chars + 2 * breaks);
  char* p = out.data();
  size_t onLine = 0;
  auto put4 = [&](char a, char b, char c, char d) {
    if (lineLength && onLine == lineLength) {
      *p++ = '\r';
      *p++ = '\n';
      onLine = 0;
    }
    p[0] = a, p[1] = b, p[2] = c, p[3] = d;
    p += 4;
    onLine += 4;
  };
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(s[i]) << 16) | (uint32_t(s[i + 1]) << 8) | s[i + 2];
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest == 1) {
    const uint32_t v = uint32_t(s[i]) << 16;
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '=');
  } else if (rest == 2) {
    const uint32_t v = (uint32_t(s[i]) << 16) | (uint32_t(s[i + 1]) << 8);
    put4(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '=');
  }
  assert(p == out.data() + out.size());
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int have = 0;
  for (unsigned char c : text) {
    const int v = kDecode[c];
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++have == 4) {
      out.push_back(static_cast<char>((acc >> 16) & 0xFF));
      out.push_back(static_cast<char>((acc >> 8) & 0xFF));
      out.push_back(static_cast<char>(acc & 0xFF));
      acc = 0;
      have = 0;
    }
  }
  if (have == 3) {
    out.push_back(static_cast<char>((acc >> 10) & 0xFF));
    out.push_back(static_cast<char>((acc >> 2) & 0xFF));
  } else if (have == 2) {
    out.push_back(static_cast<char>((acc >> 4) & 0xFF));
  }
  return out;
}

}  // namespace vr
