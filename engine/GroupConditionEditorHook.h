// The designer's editor of a group header's condition, which the band's
// "Condition" row in the inspector offers; empty without a designer.
#pragma once

#include <functional>

namespace vr {

class TvrView;

std::function<void(TvrView* view)>& GroupConditionEditorHook();

}  // namespace vr
