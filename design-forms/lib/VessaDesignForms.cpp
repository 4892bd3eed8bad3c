// libVessaDesignForms.so: the design-forms library's fourteen exports.
//
// Every dialog export follows one pattern: the dialog is made with the
// bound main window as its parent (so it is modal over it, and the project
// it reads is the window's), it works on a copy of the caller's record, and
// only an OK writes the copy back; the form lives only for the call, and
// the result is true (all bits set) for OK alone. None catches an
// exception: one raised inside a dialog reaches the designer program.
//
// The SQL builder is made, returned and freed here.
#include <QtWidgets/QWidget>

#include "design-forms/sources/DataSourceSelection.h"
#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/builder/TOstraQueryDesignerForm.h"
#include "design-forms/sources/TProcedureParamForm.h"
#include "design-forms/sources/TfEditorScriptForm.h"
#include "design-forms/sources/TfMastDataSource.h"
#include "design-forms/sources/TfNewDataSource.h"
#include "design-forms/sources/TfParam.h"
#include "design-forms/sources/TfShowSQLForm.h"
#include "foundation/DesignLibraryAbi.h"
#include "hosts/forms/TReportsFormBase.h"

using namespace vr;

namespace {

int32_t Bool(bool value) { return value ? kDesignTrue : kDesignFalse; }
TReportsFormBase& Window() { return *DesignFormsLibrary().MainWindow; }

}  // namespace

extern "C" {

int32_t VessaDesigneDllVer() { return kDesignLibraryVersion; }
int32_t Exp_ShowProceBuilderForm(TOstraXMLNode2* node) {
  return Bool(TProcedureParamForm::Execute(Window(), node));
}
void Exp_CloseSQLBuilderForm() { CloseSQLBuilderForm(); }
// parent: the host's page (a QWidget) to embed the builder into, or none.
TOstraSQLBuilderFormBase* Exp_CreateSQLBuilderForm(void* parent) {
  return CreateSQLBuilderForm(static_cast<QWidget*>(parent));
}
int32_t Exp_ShowSQLBuilderForm(void*) { return kDesignFalse; }
void Exp_ShowSQLForm(TXmlDataSourceRecord* rec) { TfShowSQLForm::Execute(&Window(), *rec); }
int32_t Exp_ShowScriptEditorForm(TXmlFunctionsInfo* info) {
  return Bool(TfEditorScriptForm::Execute(Window(), DesignFormsLibrary().Globals, *info));
}
int32_t Exp_CreateNewParamForm(TXmlParamInfo* info) { return Bool(TfParam::Execute(Window(), *info)); }
int32_t Exp_CreateNewDataSourceForm(TXmlDataSourceRecord* rec) {
  return Bool(TfNewDataSource::Execute(Window(), *rec));
}
int32_t Exp_ShowMastDataSourceForm(TXmlDataSourceRecord* rec) {
  return Bool(TfMastDataSource::Execute(Window(), *rec));
}
int32_t Exp_SelectMastDataSource(TXmlDataSourceRecord* rec) { return Bool(SelectMasterSource(Window(), *rec)); }
int32_t Exp_SelectOtherDataSourceForm(TXmlDataSourceRecord* rec) {
  return Bool(SelectParentSources(Window(), *rec));
}
int32_t Exp_SelectDataSourceForm(TXmlReportInfo* info) { return Bool(SelectReportSources(Window(), *info)); }
int32_t InitDesignerDll(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals) {
  return BindDesignForms(mainWindow, globals) ? kDesignTrue : kDesignFalse;
}

}
