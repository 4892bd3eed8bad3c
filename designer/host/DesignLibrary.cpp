// The design library's entry operations.
#include "designer/host/DesignLibrary.h"

#include "designer/dialogs/DesignerEditors.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/host/TOstraDataBaseList.h"
#include "designer/host/TOstraDesignReportImpl.h"
#include "designer/host/TReportComp.h"
#include "engine/EngineStart.h"
#include "engine/Registries.h"
#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPictureView.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "objects/ObjectKinds.h"
#include "objects/forms/ObjectEditors.h"
#include "output/forms/EngineWindows.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

TDesignLibraryState& DesignLibrary() {
  static TDesignLibraryState state;
  return state;
}

TComponent* FindDataSetOwner(const AnsiString& name) {
  TDesignLibraryState& s = DesignLibrary();
  if (s.CustomerData && SameText(name, s.CustomerData->Name())) return s.CustomerData.get();
  return FindGlobalComponent(name);
}

std::unique_ptr<TvrEditorRegistration> BindDesignLibrary(TReportsFormBase* mainWindow,
                                                         TVessaFormBaseVarGlobals* globals) {
  TDesignLibraryState& s = DesignLibrary();
  // Dialogs of the library are made with the main window as their parent,
  // which makes them modal over it.
  s.MainWindow = mainWindow;
  s.Globals = globals;

  // What the library puts into the engine, once per process.
  InstallQtEngineWindows();
  InstallObjectKinds();
  StartEngine();
  // The editors and the designer window class, for as long as the library
  // is bound: the window's editors go last, over the plain ones they fall
  // back on.
  auto editors = std::make_unique<TvrEditorRegistration>();
  InstallQtObjectEditors(*editors);
  InstallQtDesignerEditors(*editors);
  RegisterDesignerForm(*editors);

  s.CustomerData = std::make_unique<TDataModule>();
  mainWindow->Project().CustomerData = s.CustomerData.get();
  s.ConnectionList = NewDataBaseList(*mainWindow);
  mainWindow->ConnectionList = s.ConnectionList.get();
  s.CustomerData->SetName(kCustomerDataName);

  Engine().ReportErrorHook = [mainWindow](const AnsiString& caption, const AnsiString& message,
                                          const AnsiString&, int) {
    mainWindow->ShowReportError(caption, message, AnsiString(), true);
  };
  OstraHackGlobals().DataSetListHook = [mainWindow](const AnsiString& ownerName, AnsiString& name, bool& include,
                                                    TComponent* c) -> TComponent* {
    mainWindow->CheckDataSetName(ownerName, name, include);
    return c;
  };
  OstraHackGlobals().FindComponentHook = [](const AnsiString& name, AnsiString&) -> TComponent* {
    return FindDataSetOwner(name);
  };
  RegisterProjectFunctionLibrary();
  // The project's functions run from the main window's project: without it
  // every call would give the empty result.
  if (TOstraProFunctionLibrary* functions = TOstraProFunctionLibrary::Instance())
    functions->Project = &mainWindow->Project();
  return editors;
}

TOstraDesignReportImpl* CreateDesignBridge() {
  TDesignLibraryState& s = DesignLibrary();
  if (!s.RegistrarForm) {
    s.RegistrarForm = std::make_unique<TReportComp>();
    ++s.RegistrarsMade;
  }
  auto bridge = std::make_unique<TOstraDesignReportImpl>(*s.MainWindow);
  bridge->Globals = s.Globals;
  bridge->RegisterDesignerTools();
  // The library refers only to the last bridge; an earlier one stays alive
  // (a host may still hold it) until the library is released.
  if (s.CurrentBridge) s.EarlierBridges.push_back(std::move(s.CurrentBridge));
  s.CurrentBridge = std::move(bridge);
  return s.CurrentBridge.get();
}

void ReleaseDesignLibrary() {
  TDesignLibraryState& s = DesignLibrary();
  // The list's entries refer to connections of the data module: drop them
  // first, so the module frees each connection once.
  if (s.ConnectionList) ClearDataBaseList(*s.ConnectionList);
  if (s.MainWindow) {
    if (TOstraProFunctionLibrary* functions = TOstraProFunctionLibrary::Instance();
        functions && functions->Project == &s.MainWindow->Project())
      functions->Project = nullptr;
    s.MainWindow->Project().CustomerData = nullptr;
    s.MainWindow->ConnectionList = nullptr;
  }
  // Nothing of this library's code may stay behind in the engine once it
  // is unloaded: its hooks, its registration (editors and designer class)
  // and its designer tools go.
  OstraHackGlobals().FindComponentHook = nullptr;
  OstraHackGlobals().DataSetListHook = nullptr;
  Engine().ReportErrorHook = nullptr;
  s.Editors.reset();
  if (s.CurrentBridge) s.CurrentBridge->UnregisterDesignerTools();
  s.CustomerData.reset();
  s.ConnectionList.reset();
  s.RegistrarForm.reset();
  s.CurrentBridge.reset();
  s.EarlierBridges.clear();
}

}  // namespace vr
