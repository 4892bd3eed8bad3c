// Test fixtures: small enhanced and 16-bit metafiles written record by
// record from the published layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vr::fixtures {

class TEmfBuilder {
 public:
  // Frame in 0.01 mm; the reference device is 1000 x 1000 pixels of
  // 254 x 254 mm, so a logical unit is 0.254 mm (100 per inch).
  TEmfBuilder(int frameLeft, int frameTop, int frameRight, int frameBottom) {
    std::string h;
    I32(h, 0, 0, 100, 100);  // bounds
    I32(h, frameLeft, frameTop, frameRight, frameBottom);
    I32(h, 0x464D4520, 0x10000, 0, 0);  // signature, version, bytes, records (mended at the end)
    I32(h, 0, 0, 0, 0);                 // handles and reserved, description, its offset, palette
    I32(h, 1000, 1000, 254, 254);       // device in pixels, in millimetres
    Record(1, h);
  }
  TEmfBuilder& Record(uint32_t type, const std::string& body) {
    std::string r;
    I32(r, int32_t(type), int32_t(8 + body.size()));
    bytes_ += r + body;
    return *this;
  }
  TEmfBuilder& Ints(uint32_t type, std::vector<int32_t> v) {
    std::string b;
    for (int32_t x : v) I32(b, x);
    return Record(type, b);
  }
  TEmfBuilder& Pen(uint32_t index, int width, int32_t color) { return Ints(38, {int32_t(index), 0, width, 0, color}); }
  TEmfBuilder& Brush(uint32_t index, int32_t color) { return Ints(39, {int32_t(index), 0, color, 0}); }
  TEmfBuilder& Select(uint32_t index) { return Ints(37, {int32_t(index)}); }
  // Polygon (86) and poly-polyline (90) in 16-bit points.
  TEmfBuilder& Polygon16(const std::vector<std::pair<int, int>>& pts) {
    std::string b;
    I32(b, 0, 0, 0, 0);
    I32(b, int32_t(pts.size()));
    for (auto [x, y] : pts) I16(b, x, y);
    return Record(86, b);
  }
  TEmfBuilder& Polyline16(const std::vector<std::pair<int, int>>& pts) {
    std::string b;
    I32(b, 0, 0, 0, 0);
    I32(b, 1, int32_t(pts.size()), int32_t(pts.size()));
    for (auto [x, y] : pts) I16(b, x, y);
    return Record(90, b);
  }
  TEmfBuilder& Font(uint32_t index, int lfHeight, const std::u16string& face, bool bold = false) {
    std::string b;
    I32(b, int32_t(index), lfHeight, 0, 0, 0, bold ? 700 : 400);
    b += std::string(8, '\0');  // italic, underline, strike-out, charset, precisions, quality, pitch
    for (size_t i = 0; i < 32; ++i) I16(b, i < face.size() ? face[i] : 0);
    return Record(82, b);
  }
  // Text with its bounds' top-left corner at (left, top) and the reference
  // point elsewhere.
  TEmfBuilder& Text(int left, int top, const std::u16string& text) {
    std::string b;
    I32(b, left, top, left + 100, top + 20);  // bounds
    I32(b, 1, 0, 0);                          // graphics mode, scales (0.0f)
    I32(b, left + 3, top + 15);               // reference point
    I32(b, int32_t(text.size()), 76, 0);      // chars, string offset, options
    I32(b, 0, 0, 0, 0, 0);                    // rectangle, dx offset
    for (char16_t c : text) I16(b, c);
    while (b.size() % 4) b += '\0';
    return Record(84, b);
  }
  std::string Bytes() const {
    std::string out = bytes_;
    std::string eof;
    I32(eof, 14, 20, 0, 0, 20);
    out += eof;
    Put(out, 48, int32_t(out.size()));
    return out;
  }

  static void I32(std::string& s, std::initializer_list<int32_t> v) {
    for (int32_t x : v)
      for (int i = 0; i < 4; ++i) s += char(uint32_t(x) >> (8 * i));
  }
  template <class... T>
  static void I32(std::string& s, T... v) { I32(s, {int32_t(v)...}); }
  template <class... T>
  static void I16(std::string& s, T... v) {
    for (int x : {int(v)...}) s += char(x & 0xFF), s += char((x >> 8) & 0xFF);
  }

 private:
  static void Put(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(uint32_t(v) >> (8 * i));
  }
  std::string bytes_;
};

}  // namespace vr::fixtures
