// Fuzz target for picture files: the Windows bitmap reader, the JPEG reader
// (libjpeg) and the PNG reader (libpng), each given the same bytes; and a
// JPEG picture as the PDF writer takes it, which keeps the bytes it was read
// from and, when they pass as they are, writes them whole into the file.
// Corpus: a 3 x 2 picture written by TBitmap as BMP, JPEG and PNG, and a
// 4 x 3 grey and a 4 x 3 arithmetic-coded JPEG written by libjpeg through
// the tests' JPEG fixture (platform/graphics/tests/JpegFixture.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TJpegImage.h"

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
  try {
    const vr::TJpegImage jpeg(bytes);
    if (jpeg.JpegBytes() != bytes) std::abort();
    vr::TMemoryStream out;
    vr::TPdfContext pdf(out, 100, 100);
    pdf.NewPage()->DrawImage(0, 0, 50, 50, jpeg);
    pdf.Finish(false);
    if (jpeg.PassesAsIs() && out.Bytes().find(bytes) == std::string::npos) std::abort();
  } catch (const vr::Exception&) {
  }
  return 0;
}
