// TPdfGlyphTracer: FreeType rendering and the region-style rectangle list.
#include "output/TPdfGlyphTracer.h"

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vr {

// Failure does not throw: the null pointers left behind make Draw return blank ink and tell the
// destructor what to release. The height then stays at its initial 96 pixels.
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
    // Draw sizes its rows by this value and Rectangles scales by it, so it has to follow the
    // strike actually chosen.
    pixelHeight_ = std::max<int>(1, face_->available_sizes[best].height);
  }
  // FreeType gives the ascender in 64ths of a pixel: 5568 becomes row 87.
  ascent_ = int(face_->size->metrics.ascender >> 6);
}

TPdfGlyphTracer::~TPdfGlyphTracer() {
  // The face belongs to the library and has to be released first.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

std::vector<std::vector<bool>> TPdfGlyphTracer::Draw(char16_t code) {
  std::vector<std::vector<bool>> ink(size_t(pixelHeight_), std::vector<bool>(kMinBitmapWidth, false));
  if (!face_ || FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return ink;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  // bitmap_top counts upward from the baseline, rows count downward: ascent 87 and bitmap_top 69
  // put the first row at 18.
  const int left = face_->glyph->bitmap_left, top = ascent_ - face_->glyph->bitmap_top;
  const int width = std::max<int>(kMinBitmapWidth, left + int(bitmap.width));
  // Wide glyphs extend every row to the right, while ink above, below or left of the bitmap is
  // dropped.
  for (auto& row : ink) row.resize(size_t(width), false);
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const int y = top + int(r);
    if (y < 0 || y >= pixelHeight_) continue;
    const unsigned char* line = bitmap.buffer + int(r) * bitmap.pitch;
    for (unsigned c = 0; c < bitmap.width; ++c) {
      // Monochrome rows pack eight pixels a byte, leftmost in the high bit: column 10 is bit 5 of
      // byte 1. Other modes are read as one byte a pixel, ink from 128 up.
      const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[c / 8] >> (7 - c % 8)) & 1 : line[c] >= 128;
      const int x = left + int(c);
      if (on && x >= 0) ink[size_t(y)][size_t(x)] = true;
    }
  }
  return ink;
}

std::string TPdfGlyphTracer::Rectangles(const std::vector<std::vector<bool>>& ink, int pixelHeight) {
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
  // Edges are scaled, not sizes, so adjoining rectangles share the same rounded edge and leave no
  // gap. At height 96, rows 18 to 19 and columns 10 to 12 give " 104 792 31 21 re".
  auto scale = [h](int v) { return v * 1000 / h; };
  std::string out;
  const int rows = std::min<int>(pixelHeight, int(ink.size()));
  for (int y = 0; y < rows;) {
    Runs runs = runsOf(ink[size_t(y)]);
    int last = y;
    while (last + 1 < rows && runsOf(ink[size_t(last + 1)]) == runs) ++last;
    const int top = scale(y), bottom = scale(last + 1);
    for (const auto& [first, end] : runs) {
      const int l = scale(first), r = scale(end + 1);
      out += " " + std::to_string(l) + " " + std::to_string(1000 - bottom) + " " + std::to_string(r - l) + " " +
             std::to_string(bottom - top) + " re";
    }
    // Continues below the band; blank rows form bands too but write nothing.
    y = last + 1;
  }
  return out;
}

}  // namespace vr
