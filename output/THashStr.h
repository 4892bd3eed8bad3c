// THashStr: the sorted table from 32-bit signed keys to 8-bit texts (the text
// twin of THashInt).
//
// The font side keeps glyph names by code and, in the subset builder, glyph
// data by glyph number and table bytes by tag in it. The texts are owned by
// the table.
#pragma once

#include "output/TSortedTable.h"

namespace vr {

class THashStr : public TSortedTable<AnsiString> {
 public:
  VR_CLASS_NAME(THashStr)
};

}  // namespace vr
