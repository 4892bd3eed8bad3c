// TPdfGlyphTracer: FreeType rendering and the region-style rectangle list.
#include "output/pdf/TPdfGlyphTracer.h"

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vr {

// On failure the pointer concerned is reset to null, which is what Draw and the destructor test.
// pixelHeight_ then keeps its default of 72 * 96 / 72 = 96.
TPdfGlyphTracer::TPdfGlyphTracer(const std::string& path, int faceIndex) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  if (FT_New_Face(library_, path.c_str(), faceIndex, &face_) != 0) {
    face_ = nullptr;
    return;
  }
  FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  if (FT_IS_SCALABLE(face_)) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelHeight_));
  } else if (face_->num_fixed_sizes > 0) {
    // A bitmap face: the strike nearest to the trace size.
    int best = 0;
    for (int i = 1; i < face_->num_fixed_sizes; ++i)
      if (std::abs(face_->available_sizes[i].height - pixelHeight_) <
          std::abs(face_->available_sizes[best].height - pixelHeight_))
        best = i;
    FT_Select_Size(face_, best);
    // A strike has a fixed size, so the pixel height follows it and glyphs still scale to 1000
    // units per em height. The minimum of 1 keeps it usable as a divisor.
    pixelHeight_ = std::max<int>(1, face_->available_sizes[best].height);
  }
  // FreeType gives the ascender in 1/64 pixel, hence the shift by 6.
  ascent_ = int(face_->size->metrics.ascender >> 6);
}

TPdfGlyphTracer::~TPdfGlyphTracer() {
  // The face goes first: closing the library also frees its faces, so the other order would free
  // the face twice.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

namespace {

// v * 1000 / h rounded down, so that the squares of rows and columns above
// or left of the origin tile as those below and right of it do.
int Scale(int v, int h) {
  // With h = 96, v = -1 gives -(1095 / 96) = -11, where plain division would give -10. The product
  // is 64-bit so that a large v cannot overflow.
  const int64_t n = int64_t{v} * 1000;
  return int(n >= 0 ? n / h : -((-n + h - 1) / h));
}

}  // namespace

TGlyphInk TPdfGlyphTracer::Draw(char32_t code) {
  TGlyphInk ink;
  // A blank bitmap of the least size is ready before loading, so a failed load still returns valid
  // rows.
  ink.Rows.assign(size_t(pixelHeight_), std::vector<bool>(kMinBitmapWidth, false));
  if (!face_ || FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return ink;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  // With the baseline at row 77, a glyph rising 80 pixels gets top = -3. ink.Top becomes -3 too,
  // and its first row lands in Rows[0].
  const int left = face_->glyph->bitmap_left, top = ascent_ - face_->glyph->bitmap_top;
  // Rows and columns of the work bitmap: the em square and the glyph.
  ink.Top = std::min(0, top);
  ink.Left = std::min(0, left);
  const int bottom = std::max(pixelHeight_, top + int(bitmap.rows));
  const int right = std::max(kMinBitmapWidth, left + int(bitmap.width));
  ink.Rows.assign(size_t(bottom - ink.Top), std::vector<bool>(size_t(right - ink.Left), false));
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const unsigned char* line = bitmap.buffer + int(r) * bitmap.pitch;
    std::vector<bool>& row = ink.Rows[size_t(top + int(r) - ink.Top)];
    for (unsigned c = 0; c < bitmap.width; ++c) {
      // Mono rows hold eight pixels a byte, leftmost in the high bit: column 10 is bit 5 of byte
      // 1. Other modes are read as one byte a pixel, with ink from 128 up.
      const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[c / 8] >> (7 - c % 8)) & 1 : line[c] >= 128;
      if (on) row[size_t(left + int(c) - ink.Left)] = true;
    }
  }
  return ink;
}

std::string TPdfGlyphTracer::Rectangles(const TGlyphInk& ink, int pixelHeight) {
  using Runs = std::vector<std::pair<int, int>>;  // [first, last] ink columns
  auto runsOf = [](const std::vector<bool>& row) {
    Runs runs;
    for (int x = 0; x < int(row.size()); ++x) {
      if (!row[size_t(x)]) continue;
      int end = x;
      while (end + 1 < int(row.size()) && row[size_t(end + 1)]) ++end;
      runs.emplace_back(x, end);
      x = end;
    }
    return runs;
  };
  const int h = std::max(1, pixelHeight);
  std::string out;
  const int rows = int(ink.Rows.size());
  for (int y = 0; y < rows;) {
    Runs runs = runsOf(ink.Rows[size_t(y)]);
    int last = y;
    while (last + 1 < rows && runsOf(ink.Rows[size_t(last + 1)]) == runs) ++last;
    // Edges are scaled, not sizes, so neighbouring bands share an edge without gap or overlap.
    // With h = 96, rows 0, 1 and 2 span 0 to 10, 10 to 20 and 20 to 31.
    const int top = Scale(ink.Top + y, h), bottom = Scale(ink.Top + last + 1, h);
    for (const auto& [first, end] : runs) {
      const int l = Scale(ink.Left + first, h), r = Scale(ink.Left + end + 1, h);
      // The operator takes the lower left corner, so the band's bottom edge gives y. A lone pixel
      // at row 0, column 0 with h = 96 yields " 0 990 10 10 re".
      out += " " + std::to_string(l) + " " + std::to_string(1000 - bottom) + " " + std::to_string(r - l) + " " +
             std::to_string(bottom - top) + " re";
    }
    y = last + 1;
  }
  return out;
}

std::array<int, 4> TPdfGlyphTracer::GlyphBox(const TGlyphInk& ink, int pixelHeight, int width) {
  const int h = std::max(1, pixelHeight);
  std::array<int, 4> box{0, 0, width, 1000};
  for (size_t y = 0; y < ink.Rows.size(); ++y)
    for (size_t x = 0; x < ink.Rows[y].size(); ++x) {
      if (!ink.Rows[y][x]) continue;
      // Each edge only moves outward, so blank ink leaves the box at 0 0 width 1000.
      box[0] = std::min(box[0], Scale(ink.Left + int(x), h));
      box[2] = std::max(box[2], Scale(ink.Left + int(x) + 1, h));
      box[1] = std::min(box[1], 1000 - Scale(ink.Top + int(y) + 1, h));
      box[3] = std::max(box[3], 1000 - Scale(ink.Top + int(y), h));
    }
  return box;
}

}  // namespace vr
