// The interface between the designer program and its two design libraries,
// libVessaDesignForms.so and libVessaDesignUtils.so.
//
// The program loads both by full path from its own folder and binds each
// export by name; each library exports exactly the names below (C linkage)
// and nothing else. Every lower layer (platform, engine, object kinds,
// output, foundation, report hosts) exists once in the process: the program
// links and exports it, the libraries take it from the program, so the
// engine context, the globals object, the user-interface service and the
// type information are shared, and an exception raised inside an export
// reaches the program's caller.
//
// A Boolean result is a 32-bit value: all bits set (-1) for true, 0 for
// false; the program takes any non-zero value as true.
#ifndef VESSA_DESIGN_LIBRARY_ABI_H
#define VESSA_DESIGN_LIBRARY_ABI_H

#include <cstdint>

namespace vr {

class TReportsFormBase;
class TVessaFormBaseVarGlobals;
class TOstraReportBase;
class TOstraXMLNode2;
class TOstraSQLBuilderFormBase;
struct TXmlReportInfo;
struct TXmlDataSourceRecord;
struct TXmlParamInfo;
struct TXmlFunctionsInfo;

// The interface version both libraries answer and the program requires.
inline constexpr int32_t kDesignLibraryVersion = 2190;
// The 32-bit Booleans of the exports.
inline constexpr int32_t kDesignTrue = -1;
inline constexpr int32_t kDesignFalse = 0;

// The libraries' file names, in the program's folder.
inline constexpr const char* kDesignFormsLibrary = "libVessaDesignForms.so";
inline constexpr const char* kDesignUtilsLibrary = "libVessaDesignUtils.so";
// The optional library of the ext folder below the program's folder; none
// of its exports is called.
inline constexpr const char* kDesignExtLibrary = "ext/libVessaDesignExt.so";

// Exports of both libraries.
inline constexpr const char* kExpInitDesignerDll = "InitDesignerDll";
inline constexpr const char* kExpDesignerDllVer = "VessaDesigneDllVer";
// Exports of libVessaDesignUtils.so.
inline constexpr const char* kExpInitDesignerForm = "Exp_InitDesignerForm";
inline constexpr const char* kExpUnInstDesignerForm = "Exp_UnInstDesignerForm";
inline constexpr const char* kExpShowNewReportForm = "Exp_ShowNewReportForm";
// Exports of libVessaDesignForms.so.
inline constexpr const char* kExpShowProceBuilderForm = "Exp_ShowProceBuilderForm";
inline constexpr const char* kExpCloseSQLBuilderForm = "Exp_CloseSQLBuilderForm";
inline constexpr const char* kExpCreateSQLBuilderForm = "Exp_CreateSQLBuilderForm";
inline constexpr const char* kExpShowSQLBuilderForm = "Exp_ShowSQLBuilderForm";
inline constexpr const char* kExpShowSQLForm = "Exp_ShowSQLForm";
inline constexpr const char* kExpShowScriptEditorForm = "Exp_ShowScriptEditorForm";
inline constexpr const char* kExpCreateNewParamForm = "Exp_CreateNewParamForm";
inline constexpr const char* kExpCreateNewDataSourceForm = "Exp_CreateNewDataSourceForm";
inline constexpr const char* kExpShowMastDataSourceForm = "Exp_ShowMastDataSourceForm";
inline constexpr const char* kExpSelectMastDataSource = "Exp_SelectMastDataSource";
inline constexpr const char* kExpSelectOtherDataSourceForm = "Exp_SelectOtherDataSourceForm";
inline constexpr const char* kExpSelectDataSourceForm = "Exp_SelectDataSourceForm";

extern "C" {
typedef int32_t (*TInitDesignerDllProc)(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals);
typedef int32_t (*TDesignerDllVerProc)();
typedef TOstraReportBase* (*TInitDesignerFormProc)();
typedef void (*TUnInstDesignerFormProc)();
typedef int32_t (*TShowNewReportFormProc)(TXmlReportInfo* info);
typedef int32_t (*TReportInfoFormProc)(TXmlReportInfo* info);
typedef int32_t (*TDataSourceFormProc)(TXmlDataSourceRecord* rec);
typedef void (*TShowSQLFormProc)(TXmlDataSourceRecord* rec);
typedef int32_t (*TParamFormProc)(TXmlParamInfo* info);
typedef int32_t (*TFunctionFormProc)(TXmlFunctionsInfo* info);
typedef TOstraSQLBuilderFormBase* (*TCreateSQLBuilderFormProc)(void* parentControl);
typedef void (*TCloseSQLBuilderFormProc)();
typedef int32_t (*TShowSQLBuilderFormProc)(void* ignored);
typedef int32_t (*TProceBuilderFormProc)(TOstraXMLNode2* node);
}

}  // namespace vr

#endif
