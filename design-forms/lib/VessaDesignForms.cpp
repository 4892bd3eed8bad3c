// libVessaDesignForms.so: the design-forms library's fourteen exports. The
// SQL builder is made, returned and freed here; the other dialogs behind
// them are still to come: until then each dialog export answers as a
// dialog the user cancelled (0, the caller's record left untouched). None
// catches an exception.
#include <QtWidgets/QWidget>

#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/TOstraQueryDesignerForm.h"
#include "foundation/DesignLibraryAbi.h"

using namespace vr;

extern "C" {

int32_t VessaDesigneDllVer() { return kDesignLibraryVersion; }
int32_t Exp_ShowProceBuilderForm(TOstraXMLNode2*) { return kDesignFalse; }
void Exp_CloseSQLBuilderForm() { CloseSQLBuilderForm(); }
// parent: the host's page (a QWidget) to embed the builder into, or none.
TOstraSQLBuilderFormBase* Exp_CreateSQLBuilderForm(void* parent) {
  return CreateSQLBuilderForm(static_cast<QWidget*>(parent));
}
int32_t Exp_ShowSQLBuilderForm(void*) { return kDesignFalse; }
void Exp_ShowSQLForm(TXmlDataSourceRecord*) {}
int32_t Exp_ShowScriptEditorForm(TXmlFunctionsInfo*) { return kDesignFalse; }
int32_t Exp_CreateNewParamForm(TXmlParamInfo*) { return kDesignFalse; }
int32_t Exp_CreateNewDataSourceForm(TXmlDataSourceRecord*) { return kDesignFalse; }
int32_t Exp_ShowMastDataSourceForm(TXmlDataSourceRecord*) { return kDesignFalse; }
int32_t Exp_SelectMastDataSource(TXmlDataSourceRecord*) { return kDesignFalse; }
int32_t Exp_SelectOtherDataSourceForm(TXmlDataSourceRecord*) { return kDesignFalse; }
int32_t Exp_SelectDataSourceForm(TXmlReportInfo*) { return kDesignFalse; }
int32_t InitDesignerDll(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals) {
  return BindDesignForms(mainWindow, globals) ? kDesignTrue : kDesignFalse;
}

}
