// THashInt: the sorted table from 32-bit signed keys to 32-bit signed values.
//
// The PDF writer's font side keeps all its integer-keyed maps in it (character
// map, widths, PDF code widths). A value may carry an object reference; the
// table never frees what it refers to, the owner does.
#pragma once

#include "output/TSortedTable.h"

namespace vr {

class THashInt : public TSortedTable<int32_t> {
 public:
  VR_CLASS_NAME(THashInt)
};

}  // namespace vr
