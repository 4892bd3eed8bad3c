// Drawing a prepared page in the object tests: straight onto a bitmap and
// through a recording played back, which must give the same pixels.
#pragma once

#include <filesystem>
#include <string>

#include "engine/TvrEMFPages.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Streams.h"

namespace vr::testing {

// Draws the first prepared page onto `straight` (as much of it as the
// bitmap holds), saves that as PNG_NAME in the build's objects folder for a
// person to look at, draws the page again through a recording played onto a
// bitmap of the same size, and answers how many pixels of the two differ.
inline int DrawFirstPageBothWays(TvrEMFPages& pages, TBitmap& straight, const char* pngName) {
  const TvrPrnInfo& info = pages.Pages(0).PrnInfo;
  const TRect full{0, 0, info.PageWidth, info.PageHeight};
  pages.Pages(0).Visible = 1;  // shown, as the preview marks it
  pages.Draw(0, straight.Canvas(), full, nullptr, false);
  const auto dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects";
  std::filesystem::create_directories(dir);
  TMemoryStream png;
  straight.SaveToPng(png);
  png.SaveToFile((dir / pngName).string());

  TMetafile recording(info.PageWidth, info.PageHeight);
  {
    TMetafileCanvas recorder(recording);
    pages.Draw(0, recorder, full, nullptr, false);
  }
  TBitmap played(straight.Width(), straight.Height(), clWhite);
  recording.Play(played.Canvas(), full);
  int differing = 0;
  for (int y = 0; y < straight.Height(); ++y)
    for (int x = 0; x < straight.Width(); ++x) differing += straight.Pixel(x, y) != played.Pixel(x, y) ? 1 : 0;
  return differing;
}

}  // namespace vr::testing
