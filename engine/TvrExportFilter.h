// TvrExportFilter: the base component of every export filter.
#pragma once

#include "platform/rtl/TComponent.h"

namespace vr {

class TvrExportFilter : public TComponent {
 public:
  VR_CLASS_NAME(TvrExportFilter)
  using TComponent::TComponent;
};

}  // namespace vr
