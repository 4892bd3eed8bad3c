// QPDFPostScript: glyph names for the PDF writer's simple fonts.
//
// A PDF reader finds the glyph of a character code of a simple font through a
// glyph name, and a format 2.0 'post' table indexes the standard Macintosh
// glyph order. These three lookups are fixed data, shared read-only by every
// export.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The glyph-list name of a UTF-16 code unit, or "uniXXXX" (four upper-case
// hexadecimal digits) when the list has none.
AnsiString GlyphNameOf(int Code);
// The standard Macintosh glyph index of a code point: Code - 29 for 32..126,
// else the index of the glyph whose code point it is, or 0.
int MacGlyphIndexOf(int Code);
// The standard Macintosh glyph name at 0..257, else the empty text.
AnsiString MacGlyphName(int Index);

}  // namespace vr
