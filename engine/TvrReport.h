// TvrReport: the report component.
#pragma once

#include "platform/rtl/TComponent.h"

namespace vr {

class TvrReport : public TComponent {
 public:
  VR_CLASS_NAME(TvrReport)
  using TComponent::TComponent;
  bool Terminated = false;  // set to stop the build at its next test
};

}  // namespace vr
