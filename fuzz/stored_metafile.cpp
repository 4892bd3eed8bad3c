// Fuzz target for stored Windows metafiles (enhanced and 16-bit): the
// reader, then whatever it accepted played onto a small raster canvas and
// into a PDF page.
// Corpus: an enhanced metafile with a brush, a polygon, a font, a text and a
// polyline, a placeable 16-bit one with two brushes and a rectangle, both
// written record by record from the published layouts (as the tests'
// TEmfBuilder writes them).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kRaster = (vr::InstallQtGraphics(), true);
  (void)kRaster;
  vr::TEnhMetafile mf;
  try {
    mf = vr::TEnhMetafile::Read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vr::Exception&) {
    return 0;
  }
  if (mf.Records.size() > 256 || mf.Empty()) return 0;
  vr::TBitmap target(32, 32);
  target.Canvas().StretchDraw(vr::Rect(0, 0, 32, 32), mf);
  vr::TMemoryStream out;
  vr::TPdfContext pdf(out, 100, 100);
  pdf.NewPage()->PlayMetafile(0, 0, 50, 50, mf);
  return 0;
}
