// Fuzz target for the TrueType side of the PDF writer: the table directory of
// a font file (or collection), the 'name', 'cmap' and 'post' readers, and a
// subset built from whatever the input maps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzReader.h"
#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeReader.h"
#include "output/pdf/TTrueTypeSubset.h"
#include "platform/rtl/TStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int faceIndex : {0, 1}) {
    auto face = vr::TFontFile::FromBytes(bytes, faceIndex);
    if (!face) continue;
    vr::TTrueTypeReader reader;
    reader.SelectFace(face.get());
    reader.GetPostScriptName();
    reader.GetFamilyName();
    auto map = reader.ReadCharacterMap();
    // The catalogue's question, answered without the map, as the map reads.
    vr::TTrueTypeReader asked;
    asked.SelectFace(face.get());
    fuzzing::Check(asked.HasCharacterMap() == (map && !map->Empty()));
    if (!map) continue;
    std::vector<int> codes;
    for (int i = 0; i < map->Count() && codes.size() < 255; ++i)
      if (map->Keys(i) > 0 && map->ValueAt(i) != 0) codes.push_back(map->Keys(i));
    vr::TStringList names;
    reader.ReadPostGlyphNames(codes, *map, names);
    if (codes.empty()) continue;
    vr::TTrueTypeSubset::Build(reader, *map, codes, "AAAAAA+Fuzz");
    // The subset must read back.
    auto subset = vr::TFontFile::FromBytes(reader.TableData());
    if (subset) {
      vr::TTrueTypeReader again;
      again.SelectFace(subset.get());
      again.ReadCharacterMap();
    }
  }
  return 0;
}
