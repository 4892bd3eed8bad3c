// QPDFPostScript: the glyph-name tables, kept as constant data and looked up
// by bisection (the data is sorted by code point).
#include "output/QPDFPostScript.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace vr {

namespace {

struct UnicodeGlyphName {
  uint16_t Code;
  const char* Name;
};

struct MacGlyphCode {
  uint16_t Code;
  int Index;
};

#include "output/QPDFGlyphNames.inc"

}  // namespace

AnsiString GlyphNameOf(int Code) {
  char buf[12];
  // Past the 16-bit range the name is "u" and five or six hexadecimal digits.
  if (Code > 0xFFFF) {
    std::snprintf(buf, sizeof buf, "u%05X", static_cast<unsigned>(Code));
    return buf;
  }
  auto it = std::lower_bound(std::begin(kUnicodeGlyphNames), std::end(kUnicodeGlyphNames), Code,
                             [](const UnicodeGlyphName& e, int c) { return e.Code < c; });
  if (it != std::end(kUnicodeGlyphNames) && it->Code == Code) return it->Name;
  std::snprintf(buf, sizeof buf, "uni%04X", static_cast<unsigned>(Code & 0xFFFF));
  return buf;
}

int MacGlyphIndexOf(int Code) {
  if (Code >= 32 && Code < 127) return Code - 29;
  auto it = std::lower_bound(std::begin(kMacGlyphCodes), std::end(kMacGlyphCodes), Code,
                             [](const MacGlyphCode& e, int c) { return e.Code < c; });
  if (it != std::end(kMacGlyphCodes) && it->Code == Code) return it->Index;
  return 0;
}

AnsiString MacGlyphName(int Index) {
  if (Index < 0 || Index >= 258) return {};
  return kMacGlyphNames[Index];
}

}  // namespace vr
