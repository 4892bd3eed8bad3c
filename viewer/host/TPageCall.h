// A call of a page's script on the viewer control, as the browser
// extension passes it to vessa-viewer (see TViewerHostWindow.h).
#pragma once

#include <string>
#include <vector>

namespace vr {

// One argument of a page call.
struct TPageCallArg {
  enum Kind { String, Number, Boolean, Null, Window, Document };
  Kind ArgKind = Null;
  std::string Text;   // String: the text (UTF-8); Number: the literal as written
  double Value = 0;   // Number; Boolean: 1 or 0
};

// One call of the page's script on the control.
struct TPageCall {
  std::string Method;
  std::vector<TPageCallArg> Args;
};

}  // namespace vr
