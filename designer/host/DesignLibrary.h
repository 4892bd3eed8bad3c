// The design library's entry: the state that its exports keep and the three
// operations behind them. The exports themselves (lib/) are thin C wrappers.
//
// Life of a binding, as the host drives it:
//   loaded ─InitDesignerDll─> bound ─Exp_InitDesignerForm─> ready
//          ─Exp_UnInstDesignerForm─> released ─> unloaded.
// Binding registers everything the library puts into the engine (object
// kinds, editors, windows, the project-function library), never a static
// initialiser, so loading alone changes nothing.
//
// Binding returns the registration of the library's editors and designer
// window class (engine/TvrEditorRegistry.h); the library's state keeps it,
// and Release destroys it, which takes them out of the engine. The state
// itself (DesignLibraryState.h) is what the library's dialogs read of their
// host.
#pragma once

#include <memory>

#include "designer/host/DesignLibraryState.h"

namespace vr {

class TvrEditorRegistration;

// InitDesignerDll: binds the library to the host; the registration of what
// it put into the editor registry (never none: binding always succeeds).
std::unique_ptr<TvrEditorRegistration> BindDesignLibrary(TReportsFormBase* mainWindow,
                                                         TVessaFormBaseVarGlobals* globals);
// Exp_InitDesignerForm: the registrar once, then a new bridge.
TOstraDesignReportImpl* CreateDesignBridge();
// Exp_UnInstDesignerForm; destroys the state's registration (Editors).
void ReleaseDesignLibrary();

}  // namespace vr
