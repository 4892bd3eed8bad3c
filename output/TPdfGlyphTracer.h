// TPdfGlyphTracer: turns the glyphs of a raster face into the outlines of a
// Type 3 font. Each glyph is drawn in black on a white work bitmap at 72
// points on a 96-dpi screen; every ink pixel becomes a square of a
// 1000-unit glyph space, and the squares are joined into the banded
// rectangles a region would hold (runs within a row, equal rows merged).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace vr {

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
  // The ink of one character drawn at the top-left corner: PixelHeight()
  // rows of at least kMinBitmapWidth columns, true = ink.
  std::vector<std::vector<bool>> Draw(char16_t code);
  // " l b w h re" for every rectangle of the joined ink, in band order,
  // with y turned upward in the 1000-unit glyph space.
  static std::string Rectangles(const std::vector<std::vector<bool>>& ink, int pixelHeight);

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  int pixelHeight_ = kTracePoints * kScreenDpi / 72;
  int ascent_ = 0;  // baseline row
};

}  // namespace vr
