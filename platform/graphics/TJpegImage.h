// TJpegImage: a JPEG picture: the pixels decoded from a JPEG file, which
// draw like any bitmap, together with the file's bytes exactly as stored, so
// that an output that takes JPEG data as they are (the PDF writer's DCT
// images) carries the picture without decoding and coding it again.
#pragma once

#include <string>

#include "platform/graphics/TBitmap.h"

namespace vr {

class TJpegImage : public TBitmap {
 public:
  // Decodes the file's bytes and keeps them; raises EInvalidGraphic for
  // bytes that do not decode.
  explicit TJpegImage(std::string bytes);

  // The JPEG file as it was stored. The pixels are what it decodes to; a
  // TJpegImage is held read-only by the pictures that make it, so the two
  // never part.
  const std::string& JpegBytes() const { return bytes_; }
  const TJpegInfo& Info() const { return info_; }
  // Whether every reader's DCT filter takes the bytes as they are: eight
  // bits per sample, grey or colour (1 or 3 components), Huffman coded.
  // Other files (CMYK, twelve-bit or arithmetic-coded data) go out as
  // their decoded pixels.
  bool PassesAsIs() const {
    return info_.Precision == 8 && (info_.Components == 1 || info_.Components == 3) && !info_.Arithmetic;
  }

 private:
  std::string bytes_;
  TJpegInfo info_;
};

}  // namespace vr
