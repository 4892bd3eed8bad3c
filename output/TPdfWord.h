// TPdfWord: one piece of text collected on a page, written with the page's
// other text when the document is finished. Its characters were registered
// with the font side when it was added, so the fonts know what to hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/TObject.h"

namespace vr {

class TLogicalFont;

class TPdfWord : public TObject {
 public:
  VR_CLASS_NAME(TPdfWord)
  std::u16string Text;
  TLogicalFont* Font = nullptr;  // the current logical font when added
  int Size = 0;                     // whole page units
  int Width = 0;                    // sum of the character widths, 1/1000 em
  int32_t Color = 0;
  int X = 0;       // top-left corner, hundredths of a page unit, y downward
  int Y = 0;
  int Ascent = 0;  // whole page units from the top of the text to its baseline
};

}  // namespace vr
