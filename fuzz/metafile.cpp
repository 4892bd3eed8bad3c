// Fuzz target for recorded pages: the metafile stream reader, then a replay
// of whatever it accepted onto a small raster canvas and a write-back.
// Corpus: pages written by TMetafile::SaveToStream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/qt/QtGraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kRaster = (vr::InstallQtGraphics(), true);  // the raster canvas replayed onto
  (void)kRaster;
  vr::TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  vr::TMetafile mf;
  try {
    mf.LoadFromStream(in);
  } catch (const vr::Exception&) {
    return 0;
  }
  vr::TMemoryStream out;
  mf.SaveToStream(out);
  if (mf.Records.size() <= 64 && mf.Width() > 0 && mf.Height() > 0) {
    vr::TBitmap target(32, 32);
    mf.Play(target.Canvas(), vr::Rect(0, 0, 32, 32));
  }
  return 0;
}
