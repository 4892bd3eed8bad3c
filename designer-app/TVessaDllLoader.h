// TVessaDllLoader: loads the two design libraries, binds them to the main
// window and checks their interface version; every other part of the
// program reaches an export of either library through the wrappers here.
//
// Libraries are loaded only by full path from the program's own folder
// (and the optional one from its ext folder): never through the library
// search path, the working folder or LD_LIBRARY_PATH, so a planted library
// of the same name is never run.
//
// Each wrapper works only while its library is loaded: it looks its export
// up by name on first use and keeps it; with the library not loaded or the
// export missing it does nothing and answers 0 (false, none), which every
// caller takes as a cancelled dialog.
//
// Destroying the loader unloads nothing; FreeAll does.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/DesignLibraryAbi.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TVessaDllLoader {
 public:
  // folder: where both libraries and the ext folder are (with or without a
  // trailing "/").
  explicit TVessaDllLoader(AnsiString folder);
  ~TVessaDllLoader() = default;
  TVessaDllLoader(const TVessaDllLoader&) = delete;
  TVessaDllLoader& operator=(const TVessaDllLoader&) = delete;

  // Loads the design-forms library, then (only when that one bound) the
  // design library, then the optional ext library; checks the versions
  // when both bound. A library that does not load or bind (no entry, a
  // refusal, or an exception from its binding, which is released and
  // unloaded with it) is named with the reason on stderr. The fatal message goes to OnFatal when the versions
  // do not match, after which everything is unloaded. True when both
  // libraries bound and their versions match.
  bool LoadAll(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals);
  bool CheckVersions();
  void FreeAll();

  // Shows the fatal message (the main window's error display).
  std::function<void()> OnFatal;

  bool FormsLoaded() const { return Forms_.Loaded; }
  bool UtilsLoaded() const { return Utils_.Loaded; }
  bool ExtLoaded() const { return Ext_.Loaded; }
  const AnsiString& Folder() const { return Folder_; }

  // ---- the wrappers (export name without "Exp_") ----
  TOstraReportBase* InitDesignerForm();
  void UnInstDesignerForm();
  bool ShowNewReportForm(TXmlReportInfo* info);
  bool SelectDataSourceForm(TXmlReportInfo* info);
  bool ShowMastDataSourceForm(TXmlDataSourceRecord* rec);
  bool CreateNewDataSourceForm(TXmlDataSourceRecord* rec);
  bool CreateNewParamForm(TXmlParamInfo* info);
  bool ShowScriptEditorForm(TXmlFunctionsInfo* info);
  void ShowSQLForm(TXmlDataSourceRecord* rec);
  TOstraSQLBuilderFormBase* CreateSQLBuilderForm(void* parentControl);
  void CloseSQLBuilderForm();
  bool ShowProceBuilderForm(TOstraXMLNode2* node);

 private:
  struct TLibrary {
    const char* Name = nullptr;  // below the folder
    void* Handle = nullptr;
    bool Loaded = false;
  };
  // Loads a library by its full path (unloading an earlier copy first);
  // false, with the reason on stderr when `tell`, when it does not load.
  bool Load(TLibrary& lib, bool tell);
  void Free(TLibrary& lib);
  // Loads and binds one design library.
  bool LoadDesignLibrary(TLibrary& lib, TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals);
  bool VersionMatches(TLibrary& lib);
  // The export of a loaded library, kept in `cache`; none when not loaded.
  void* Export(TLibrary& lib, const char* name, void*& cache);
  AnsiString Path(const TLibrary& lib) const;

  AnsiString Folder_;
  // The design library is bound and not released yet.
  bool UtilsBound_ = false;
  TLibrary Forms_{kDesignFormsLibrary};
  TLibrary Utils_{kDesignUtilsLibrary};
  TLibrary Ext_{kDesignExtLibrary};

  // Cached exports; forgotten when their library is unloaded.
  void* InitFormsProc_ = nullptr;
  void* InitUtilsProc_ = nullptr;
  void* InitDesignerFormProc_ = nullptr;
  void* UnInstDesignerFormProc_ = nullptr;
  void* ShowNewReportFormProc_ = nullptr;
  void* SelectDataSourceFormProc_ = nullptr;
  void* ShowMastDataSourceFormProc_ = nullptr;
  void* CreateNewDataSourceFormProc_ = nullptr;
  void* CreateNewParamFormProc_ = nullptr;
  void* ShowScriptEditorFormProc_ = nullptr;
  void* ShowSQLFormProc_ = nullptr;
  void* CreateSQLBuilderFormProc_ = nullptr;
  void* CloseSQLBuilderFormProc_ = nullptr;
  void* ShowProceBuilderFormProc_ = nullptr;
};

}  // namespace vr
