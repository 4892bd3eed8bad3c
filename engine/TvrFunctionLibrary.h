// TvrFunctionLibrary: the base of the function libraries of expressions and
// scripts. Libraries are created through their class reference and owned by
// the function-library table.
#pragma once

#include "platform/rtl/TObject.h"

namespace vr {

class TvrFunctionLibrary : public TObject {
 public:
  VR_CLASS_NAME(TvrFunctionLibrary)
};

}  // namespace vr
