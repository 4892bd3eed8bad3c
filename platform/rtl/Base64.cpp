// Base64 encoding and decoding: see Base64.h.
#include "platform/rtl/Base64.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>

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

// The two characters of each 12 bits.
constexpr std::array<std::array<char, 2>, 4096> MakePairs() {
  std::array<std::array<char, 2>, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return t;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairs();

}  // namespace

std::string EncodeBase64(std::string_view bytes, size_t lineLength) {
  assert(lineLength % 4 == 0);
  const size_t chars = (bytes.size() + 2) / 3 * 4;
  const size_t breaks = (lineLength && chars) ? (chars - 1) / lineLength : 0;
  std::string out;
  out.resize(chars + 2 * breaks);
  char* p = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  // The whole groups of three bytes a line at a time, each group two
  // look-ups of a pair of characters.
  size_t groups = bytes.size() / 3;
  const size_t lineGroups = lineLength ? lineLength / 4 : groups;
  size_t onLine = 0;  // groups on the line written last
  while (groups) {
    if (onLine) {
      *p++ = '\r';
      *p++ = '\n';
    }
    onLine = std::min(lineGroups, groups);
    groups -= onLine;
    for (const unsigned char* end = s + 3 * onLine; s != end; s += 3, p += 4) {
      const uint32_t v = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
      std::memcpy(p, kPairs[v >> 12].data(), 2);
      std::memcpy(p + 2, kPairs[v & 0xFFF].data(), 2);
    }
  }
  const size_t rest = bytes.size() % 3;
  if (rest && lineLength && onLine == lineGroups) {
    *p++ = '\r';
    *p++ = '\n';
  }
  if (rest == 1) {
    const uint32_t v = uint32_t(s[0]) << 16;
    p[0] = kAlphabet[v >> 18], p[1] = kAlphabet[(v >> 12) & 63], p[2] = '=', p[3] = '=';
    p += 4;
  } else if (rest == 2) {
    const uint32_t v = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8);
    p[0] = kAlphabet[v >> 18], p[1] = kAlphabet[(v >> 12) & 63], p[2] = kAlphabet[(v >> 6) & 63], p[3] = '=';
    p += 4;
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
