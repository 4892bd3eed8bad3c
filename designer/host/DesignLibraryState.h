// The design library's state: what its exports keep of the host that bound
// it, and what the library made for it. The library's dialogs read their
// host here; only the binding (DesignLibrary.cpp, which defines these
// functions) fills and empties it.
//
// Ownership: the data module CustomerData, the connection list, the
// registrar, the current bridge and the editor registration belong to this
// state; the main window holds plain references to the first two, which
// Release (DesignLibrary.h) clears. Release drops the connection list's
// entries first (the data module owns the connections they refer to), then
// the data module, the list, the registrar and the bridge.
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
class TvrEditorRegistration;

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
  // What binding put into the editor registry; destroying it takes it out.
  std::unique_ptr<TvrEditorRegistration> Editors;
};

// The library's one state.
TDesignLibraryState& DesignLibrary();

// The owner lookup of a dotted data-set reference: the data module for its
// own name in any case, else the platform's global lookup.
TComponent* FindDataSetOwner(const AnsiString& name);

}  // namespace vr
