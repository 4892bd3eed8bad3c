// The design-forms library's entry: the host's main window and globals that
// InitDesignerDll keeps for every dialog the library opens. Binding creates
// nothing; each dialog lives only for its call, with the main window as its
// parent (so it is modal over it) and as the project it reads.
#pragma once

namespace vr {

class TReportsFormBase;
class TVessaFormBaseVarGlobals;

struct TDesignFormsState {
  TReportsFormBase* MainWindow = nullptr;       // not owned
  TVessaFormBaseVarGlobals* Globals = nullptr;  // not owned
};

TDesignFormsState& DesignFormsLibrary();

// InitDesignerDll: keeps both references; always true.
bool BindDesignForms(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals);

}  // namespace vr
