// libVessaDesignForms.so: the design-forms library's fourteen exports. The
// dialogs behind them are still to come: until then each dialog export
// answers as a dialog the user cancelled (0, the caller's record left
// untouched), the SQL builder is not made (none), and closing it does
// nothing. None catches an exception.
#include "design-forms/DesignFormsLibrary.h"
#include "foundation/DesignLibraryAbi.h"

using namespace vr;

extern "C" {

int32_t VessaDesigneDllVer() { return kDesignLibraryVersion; }
int32_t Exp_ShowProceBuilderForm(TOstraXMLNode2*) { return kDesignFalse; }
void Exp_CloseSQLBuilderForm() {}
TOstraSQLBuilderFormBase* Exp_CreateSQLBuilderForm(void*) { return nullptr; }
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
