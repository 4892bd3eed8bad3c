// TPhysicalFamily: the faces of one family in the PDF writer's catalogue, one
// per style index. The family does not own its faces (the catalogue's list
// of physical fonts does).
#pragma once

#include <array>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TPhysicalFont;

class TPhysicalFamily : public TObject {
 public:
  VR_CLASS_NAME(TPhysicalFamily)
  explicit TPhysicalFamily(AnsiString Name) : Name(std::move(Name)) {}
  AnsiString Name;                        // face name with its spaces, as first registered
  std::array<TPhysicalFont*, 4> Fonts{};  // by style index; none where the family has no such face
};

}  // namespace vr
