// Test fixtures: OLE container forms written from the published layouts of
// the presentation stream and the container header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/TvrOLEView.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/rtl/TCompoundFile.h"

namespace vr::fixtures {

inline void Add32(std::string& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A presentation stream holding an enhanced metafile of a red square.
inline std::string RedSquarePresentation() {
  TEmfBuilder emf(0, 0, 2540, 2540);
  emf.Brush(1, 0x0000FF).Select(1).Polygon16({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  const std::string pic = emf.Bytes();
  std::string p;
  // Clipboard format (enhanced metafile), no target device, content aspect,
  // index, advise flags, reserved, extent, data size.
  for (uint32_t v : {0xFFFFFFFFu, 14u, 4u, 1u, 0xFFFFFFFFu, 0u, 0u, 2540u, 2540u}) Add32(p, v);
  Add32(p, static_cast<uint32_t>(pic.size()));
  return p + pic;
}

// The container form of a compound file of these streams.
inline std::string OleContainer(const std::vector<TCompoundStream>& streams) {
  const std::string file = WriteCompoundFile(streams);
  std::string c;
  for (uint32_t v : {kOleStreamSignature, kOleAspectContent, static_cast<uint32_t>(file.size())}) Add32(c, v);
  return c + file;
}

}  // namespace vr::fixtures
