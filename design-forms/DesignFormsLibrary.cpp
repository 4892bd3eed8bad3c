// The design-forms library's entry state.
#include "design-forms/DesignFormsLibrary.h"

namespace vr {

// The state is constructed on the first call, and every caller shares that one object.
TDesignFormsState& DesignFormsLibrary() {
  static TDesignFormsState state;
  return state;
}

// A later call replaces both pointers; the result is always true.
bool BindDesignForms(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals) {
  TDesignFormsState& s = DesignFormsLibrary();
  s.MainWindow = mainWindow;
  s.Globals = globals;
  return true;
}

}  // namespace vr
