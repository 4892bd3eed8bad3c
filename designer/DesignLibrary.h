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
// Ownership: the data module CustomerData, the connection list, the
// registrar and the current bridge belong to this state; the main window
// holds plain references to the first two, which Release clears. Release
// drops the connection list's entries first (the data module owns the
// connections they refer to), then the data module, the list, the
// registrar and the bridge.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TComponent;
class TDataModule;
class TReportComp;
class TReportsFormBase;
class TOstraDesignReportImpl;
class TVessaFormBaseVarGlobals;

// The data module's component name, the owner part of every data-set
// reference of a designed report.
inline constexpr const char* kCustomerDataName = "CustomerData";

struct TDesignLibraryState {
  TReportsFormBase* MainWindow = nullptr;     // the host's main window; not owned
  TVessaFormBaseVarGlobals* Globals = nullptr;  // the host's globals; not owned
  std::unique_ptr<TDataModule> CustomerData;
  std::unique_ptr<TObject> ConnectionList;
  std::unique_ptr<TReportComp> RegistrarForm;    // made by the first Exp_InitDesignerForm
  std::unique_ptr<TOstraDesignReportImpl> CurrentBridge;  // the last one made
  // Bridges made before the last one, kept until Release so that no bridge
  // a host still holds is freed under it, and none leaks.
  std::vector<std::unique_ptr<TOstraDesignReportImpl>> EarlierBridges;
  int RegistrarsMade = 0;                        // how often a registrar was created
};

// The library's one state.
TDesignLibraryState& DesignLibrary();

// InitDesignerDll: binds the library to the host; always true.
bool BindDesignLibrary(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals);
// Exp_InitDesignerForm: the registrar once, then a new bridge.
TOstraDesignReportImpl* CreateDesignBridge();
// Exp_UnInstDesignerForm.
void ReleaseDesignLibrary();

// The owner lookup of a dotted data-set reference: the data module for its
// own name in any case, else the platform's global lookup.
TComponent* FindDataSetOwner(const AnsiString& name);

// The connection list's part of the library.
// A new, empty list for the main window's project (none where the list is
// not part of the build).
std::unique_ptr<TObject> NewDataBaseList(TReportsFormBase& mainWindow);
// Drops the list's entries without touching the connections they refer to,
// which the data module owns and frees.
void ClearDataBaseList(TObject& list);

}  // namespace vr
