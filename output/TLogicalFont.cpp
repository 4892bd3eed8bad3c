// TLogicalFont: the merge rule of a font without a face of its own style.
#include "output/TLogicalFont.h"

#include "output/TPhysicalFont.h"

namespace vr {

bool TLogicalFont::IsMerged() const {
  return !IsOwnBase() && (Embedded || (Physical && Physical->IsRaster()));
}

}  // namespace vr
