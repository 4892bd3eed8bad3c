// libVessaDesignUtils.so: the design library's five exports. Each is a thin
// wrapper over the library's entry operations (DesignLibrary.h); none
// catches an exception, which reaches the host through the call.
#include "designer/host/DesignLibrary.h"
#include "designer/host/TOstraDesignReportImpl.h"
#include "designer/host/TfNewReport.h"
#include "engine/TvrEditorRegistry.h"
#include "foundation/DesignLibraryAbi.h"

using namespace vr;

extern "C" {

int32_t InitDesignerDll(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals) {
  // The library keeps what binding registered until Exp_UnInstDesignerForm.
  DesignLibrary().Editors = BindDesignLibrary(mainWindow, globals);
  return DesignLibrary().Editors ? kDesignTrue : kDesignFalse;
}

TOstraReportBase* Exp_InitDesignerForm() { return CreateDesignBridge(); }

void Exp_UnInstDesignerForm() { ReleaseDesignLibrary(); }

int32_t VessaDesigneDllVer() { return kDesignLibraryVersion; }

// The new-report dialog over the host's project; false without a host or
// a record, or when the user cancels.
int32_t Exp_ShowNewReportForm(TXmlReportInfo* info) {
  TReportsFormBase* mainWindow = DesignLibrary().MainWindow;
  if (!mainWindow || !info) return kDesignFalse;
  return ShowNewReportForm(*mainWindow, *info) ? kDesignTrue : kDesignFalse;
}

}
