// The process's report-model hooks.
#include "engine/DataModelHooks.h"

namespace vr {

TvrDataModelHooks& DataModelHooks() {
  static TvrDataModelHooks hooks;
  return hooks;
}

}  // namespace vr
