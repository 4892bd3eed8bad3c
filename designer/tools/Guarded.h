// Guarded: runs what a tool window's own event starts (a command of its
// strip, a conversion, an editor, the designer's handler). An error goes to
// the error display, as no exception may unwind through Qt's event loop;
// called directly, the handlers pass errors on unchanged.
#pragma once

#include "platform/rtl/Exceptions.h"

namespace vr {

// Shows the error under the "错误" caption.
void ShowToolWindowError(const Exception& e);

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    ShowToolWindowError(e);
  }
}

}  // namespace vr
