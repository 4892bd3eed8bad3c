// TBitmap: a 32-bit raster picture with BMP, JPEG (libjpeg) and PNG files,
// and a canvas that draws into its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TGraphic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

// A picture file that cannot be read (names the format and the fault).
VR_EXCEPTION(EInvalidGraphic, Exception)

class TCanvas;

// What the header of a JPEG file says about its coded data.
struct TJpegInfo {
  int Components = 0;       // colour components: 1 grey, 3 colour, 4 CMYK
  int Precision = 0;        // bits per sample
  bool Arithmetic = false;  // arithmetic coding in place of Huffman coding
};

class TBitmap : public TGraphic {
 public:
  // Largest picture accepted from a file, in pixels (guards allocations).
  static constexpr int64_t kMaxPixels = 64 * 1024 * 1024;

  TBitmap();
  TBitmap(int width, int height, TColor fill = clWhite);
  ~TBitmap() override;
  TBitmap(const TBitmap& o);
  TBitmap& operator=(const TBitmap& o);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Resizes; the pixels become `fill`. Invalidates the canvas.
  void SetSize(int width, int height, TColor fill = clWhite);

  // Pixels as 0xAARRGGBB words, rows top to bottom (alpha 255 = opaque).
  uint32_t* Bits() { return pixels_.data(); }
  const uint32_t* Bits() const { return pixels_.data(); }
  TColor Pixel(int x, int y) const;             // 0x00BBGGRR, clNone outside
  void SetPixel(int x, int y, TColor color);    // ignored outside

  // A canvas drawing into the pixels, made on first use; it stays valid until
  // the next SetSize or assignment.
  TCanvas& Canvas();

  void DrawOn(TCanvas& canvas, const TRect& dest) const override;

  // Windows bitmap files (1, 4, 8, 24 and 32 bits; written as 24 bits).
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;
  // JPEG through libjpeg; quality 1..100. `info`, when given, receives what
  // the file's header says of its coded data.
  void LoadFromJpeg(TStream& s, TJpegInfo* info = nullptr);
  void SaveToJpeg(TStream& s, int quality = 90) const;
  // PNG through libpng.
  void LoadFromPng(TStream& s);
  void SaveToPng(TStream& s) const;

  bool operator==(const TBitmap& o) const {
    return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};

inline uint32_t ColorToArgb(TColor c) {
  TColor rgb = ColorToRGB(c);
  return 0xFF000000u | (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
}
inline TColor ArgbToColor(uint32_t argb) {
  return RGB(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
}

// The canvas over a bitmap's pixels comes from the drawing backend that a
// program installs at start (the Qt raster painter, platform/graphics/qt).
// A program that installed none cannot draw into a bitmap: CreateBitmapCanvas
// (and so TBitmap::Canvas) throws EInvalidGraphic. Measuring needs no pixels
// (TMeasureCanvas).
using TBitmapCanvasFactory = std::unique_ptr<TCanvas> (*)(TBitmap& bitmap);
// Installs a factory and returns the previous one.
TBitmapCanvasFactory InstallBitmapCanvasFactory(TBitmapCanvasFactory factory);
// Whether a factory is installed, so that bitmaps can be drawn into.
bool CanDrawIntoBitmaps();
std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& bitmap);

}  // namespace vr
