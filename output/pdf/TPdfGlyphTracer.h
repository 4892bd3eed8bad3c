// TPdfGlyphTracer: turns the glyphs of a raster face into the outlines of a
// Type 3 font. Each glyph is drawn in black on a white work bitmap at 72
// points on a 96-dpi screen; every ink pixel becomes a square of a
// 1000-unit glyph space, and the squares are joined into the banded
// rectangles a region would hold (runs within a row, equal rows merged).
//
// The work bitmap is sized to each glyph: at least the face's pixel height
// of rows and kMinBitmapWidth columns, and more wherever the glyph reaches
// beyond them (a bar below the descent, an accent above the ascent, a left
// overhang), so no ink is cut off; such ink lies outside the em square of
// the glyph space, and the glyph's box (GlyphBox) says so.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace vr {

// The ink of one glyph: Rows[r][c] is the pixel at row Top + r, column
// Left + c of the trace, where row 0 is the top of the em square and column
// 0 the glyph's origin.
struct TGlyphInk {
  std::vector<std::vector<bool>> Rows;  // true = ink
  int Top = 0;
  int Left = 0;
};

class TPdfGlyphTracer : public TObject {
 public:
  VR_CLASS_NAME(TPdfGlyphTracer)
  // Size the glyphs are drawn at, and the screen resolution.
  static constexpr int kTracePoints = 72;
  static constexpr int kScreenDpi = 96;
  // Least width of the work bitmap in pixels.
  static constexpr int kMinBitmapWidth = 200;

  // Opens face faceIndex of the file; a face that cannot be opened draws
  // no ink (its glyphs become empty procedures).
  TPdfGlyphTracer(const std::string& path, int faceIndex);
  ~TPdfGlyphTracer() override;
  TPdfGlyphTracer(const TPdfGlyphTracer&) = delete;
  TPdfGlyphTracer& operator=(const TPdfGlyphTracer&) = delete;

  // H: the face's pixel height at the trace size.
  int PixelHeight() const { return pixelHeight_; }
  // The ink of one character drawn at the top-left corner: rows 0 to
  // PixelHeight() - 1 and columns 0 to kMinBitmapWidth - 1 at least, and
  // every row and column the glyph reaches.
  TGlyphInk Draw(char32_t code);
  // " l b w h re" for every rectangle of the joined ink, in band order,
  // with y turned upward in the 1000-unit glyph space.
  static std::string Rectangles(const TGlyphInk& ink, int pixelHeight);
  // The glyph box (left, bottom, right, top) of a glyph of the given width:
  // 0 0 width 1000, widened to the ink.
  static std::array<int, 4> GlyphBox(const TGlyphInk& ink, int pixelHeight, int width);

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  int pixelHeight_ = kTracePoints * kScreenDpi / 72;
  int ascent_ = 0;  // baseline row
};

}  // namespace vr
