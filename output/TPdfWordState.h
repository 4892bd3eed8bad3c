// TPdfWordState: page content (graphics-state operators such as " q", a
// transform, " Q") replayed between the text blocks of a page, so text drawn
// inside a transformed picture is written under the same transform.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TPdfWordState : public TObject {
 public:
  VR_CLASS_NAME(TPdfWordState)
  explicit TPdfWordState(AnsiString text) : Text(std::move(text)) {}
  AnsiString Text;
};

}  // namespace vr
