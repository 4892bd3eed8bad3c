// See TQtHostControl.h. The destructor is defined here, so the class has
// one type identity in the program and in the libraries it loads.
#include "output/forms/TQtHostControl.h"

namespace vr {

TQtHostControl::~TQtHostControl() = default;

}  // namespace vr
