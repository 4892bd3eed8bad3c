// TPdfArray: a PDF array. Members are referred to, not owned; an array is
// written in place unless something numbered it.
#pragma once

#include <vector>

#include "output/pdf/TPdfObject.h"

namespace vr {

class TPdfArray : public TPdfObject {
 public:
  VR_CLASS_NAME(TPdfArray)
  TPdfArray() = default;
  // Integers, reals, objects and texts (as TPdfObject(text)); any other kind
  // raises an internal error.
  explicit TPdfArray(TPdfValues values);

  void WriteBody() override;
  void Add(TPdfObject* item);
  int Count() const { return int(Items.size()); }

  std::vector<TPdfObject*> Items;  // members in order
};

}  // namespace vr
