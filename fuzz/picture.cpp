// Fuzz target for picture files: the Windows bitmap reader, the JPEG reader
// (libjpeg) and the PNG reader (libpng), each given the same bytes.
// Corpus: a 3 x 2 picture written by TBitmap as BMP, JPEG and PNG.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/TBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int kind = 0; kind < 3; ++kind) {
    vr::TMemoryStream in(bytes);
    vr::TBitmap bmp;
    try {
      if (kind == 0) bmp.LoadFromStream(in);
      else if (kind == 1) bmp.LoadFromJpeg(in);
      else bmp.LoadFromPng(in);
    } catch (const vr::Exception&) {
      continue;
    }
    vr::TMemoryStream out;
    bmp.SaveToStream(out);
  }
  return 0;
}
