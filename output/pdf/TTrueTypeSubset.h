// TTrueTypeSubset: builds the TrueType program that a PDF font resource
// embeds, holding only the glyphs of the resource's characters.
//
// It reads the source face through a TTrueTypeReader (one table at a time,
// one glyph at a time), keeps the glyphs of the given codes and every glyph
// a kept composite uses, renumbers them densely in source order, rebuilds
// the tables that depend on glyph numbers and leaves the complete font file
// in the reader's buffer. The subset is addressed by Unicode code points
// through a Windows Unicode format-4 'cmap'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/THashInt.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TTrueTypeReader;

class TTrueTypeSubset {
 public:
  // 'glyf' tables at least this long get a long-format 'loca'.
  static constexpr uint32_t kLongLocaThreshold = 0x20000;

  // Builds the subset of the reader's selected face for Codes (ascending,
  // each with a non-zero glyph in CharacterMap) named FontName. When 'hhea',
  // 'head' or 'loca' is missing, the buffer is left empty. Never raises.
  static void Build(TTrueTypeReader& Reader, const THashInt& CharacterMap, const std::vector<int>& Codes,
                    const AnsiString& FontName);
};

}  // namespace vr
