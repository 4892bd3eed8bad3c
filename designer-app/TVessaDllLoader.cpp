// The loader of the design libraries.
#include "designer-app/TVessaDllLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <string>

namespace vr {

namespace {
// Opens the design libraries with dlopen, binds each to the main window and passes calls on to
// their exports. LoadAll drives the order: LoadDesignLibrary loads a library and runs its binding
// entry, then CheckVersions compares the interface numbers. Wrappers go through Export, which
// yields null unless the library's Loaded flag is set, so a wrapper called too early or after Free
// does nothing. Free is the counterpart of Load and resets the handle, the flag and the cached
// entries together. Failures are reported as one line on stderr.
void Tell(const std::string& text) {
  std::fprintf(stderr, "VessaDesigner: %s\n", text.c_str());
  std::fflush(stderr);
}
}  // namespace

TVessaDllLoader::TVessaDllLoader(AnsiString folder) : Folder_(std::move(folder)) {
  // The empty case comes first because back() needs at least one character. An empty folder
  // becomes "./" and "/opt/app" becomes "/opt/app/", so Path can simply append the library name
  // and always holds a "/".
  if (Folder_.empty()) Folder_ = ".";
  if (Folder_.back() != '/') Folder_ += '/';
}

AnsiString TVessaDllLoader::Path(const TLibrary& lib) const { return Folder_ + lib.Name; }

bool TVessaDllLoader::Load(TLibrary& lib, bool tell) {
  // Loading again starts from a clean state: the earlier handle is closed and its cached entries
  // are forgotten before the new handle is stored.
  Free(lib);
  const AnsiString path = Path(lib);
  // A path with a "/" is never looked up along the search path. The code
  // stays mapped after a release (RTLD_NODELETE): Qt keeps what a library
  // registers with it (the meta types of its widgets' values among them),
  // and would read it from an unmapped library afterwards.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // dlerror may return null, which must not reach the string concatenation; hence the fallback
    // text.
    const char* why = ::dlerror();
    if (tell) Tell("cannot load " + path + ": " + (why ? why : "unknown reason"));
    return false;
  }
  lib.Handle = handle;
  lib.Loaded = true;
  return true;
}

void TVessaDllLoader::Free(TLibrary& lib) {
  // Makes repeated calls harmless, so FreeAll and the failure paths need not know what is still
  // loaded.
  if (!lib.Loaded) return;
  // A design library that was bound and never released leaves its code in
  // the engine's hooks: release it before its code goes.
  if (&lib == &Utils_ && UtilsBound_) UnInstDesignerForm();
  // Cleared here as well, because UnInstDesignerForm leaves the flag set when the release export
  // is missing.
  if (&lib == &Utils_) UtilsBound_ = false;
  ::dlclose(lib.Handle);
  lib.Handle = nullptr;
  lib.Loaded = false;
  // The entries of an unloaded library are gone with it.
  if (&lib == &Forms_) {
    // Export returns a non-null cache without a new lookup, so an entry kept here would be used
    // unchecked after the next Load. A new wrapper's cache field has to be added to the list of
    // its library.
    InitFormsProc_ = SelectDataSourceFormProc_ = ShowMastDataSourceFormProc_ = nullptr;
    CreateNewDataSourceFormProc_ = CreateNewParamFormProc_ = ShowScriptEditorFormProc_ = nullptr;
    ShowSQLFormProc_ = CreateSQLBuilderFormProc_ = CloseSQLBuilderFormProc_ = ShowProceBuilderFormProc_ = nullptr;
  } else if (&lib == &Utils_) {
    InitUtilsProc_ = InitDesignerFormProc_ = UnInstDesignerFormProc_ = ShowNewReportFormProc_ = nullptr;
  }
}

void* TVessaDllLoader::Export(TLibrary& lib, const char* name, void*& cache) {
  if (!lib.Loaded) return nullptr;
  // Only a found entry is remembered; a missing export stays null and is looked up again on the
  // next call.
  if (!cache) cache = ::dlsym(lib.Handle, name);
  return cache;
}

bool TVessaDllLoader::LoadDesignLibrary(TLibrary& lib, TReportsFormBase* mainWindow,
                                        TVessaFormBaseVarGlobals* globals) {
  if (!Load(lib, true)) return false;
  // Both libraries export their binding entry under the same name, so each needs a cache of its
  // own; a shared one would run the first library's entry for the second.
  void*& cache = &lib == &Forms_ ? InitFormsProc_ : InitUtilsProc_;
  auto init = reinterpret_cast<TInitDesignerDllProc>(Export(lib, kExpInitDesignerDll, cache));
  if (!init) {
    Tell(Path(lib) + " has no " + kExpInitDesignerDll);
    return false;
  }
  // Whatever the binding left behind is released with the library, also
  // when it fails half-way.
  if (&lib == &Utils_) UtilsBound_ = true;
  int32_t bound = 0;
  try {
    // The call enters library code that may throw or answer 0. Both end in Free, which for the
    // design library runs its release export first because UtilsBound_ is already set.
    bound = init(mainWindow, globals);
  } catch (const std::exception& e) {
    // The library counts as not loaded.
    Tell(Path(lib) + ": " + kExpInitDesignerDll + " failed: " + e.what());
    Free(lib);
    return false;
  }
  if (bound == 0) {
    Tell(Path(lib) + ": " + kExpInitDesignerDll + " refused to bind");
    Free(lib);
    return false;
  }
  return true;
}

bool TVessaDllLoader::LoadAll(TReportsFormBase* mainWindow, TVessaFormBaseVarGlobals* globals) {
  bool ok = LoadDesignLibrary(Forms_, mainWindow, globals);
  // When this second step fails, the design-forms library stays loaded and its wrappers keep
  // working, although LoadAll answers false; FreeAll unloads it.
  if (ok) ok = LoadDesignLibrary(Utils_, mainWindow, globals);
  Load(Ext_, false);  // optional; nothing of it is called
  if (ok && !CheckVersions()) {
    Tell("the design libraries in " + Folder_ + " are not of interface version " +
         std::to_string(kDesignLibraryVersion));
    // The message is shown while the libraries are still loaded; unloading follows once the
    // handler returns.
    if (OnFatal) OnFatal();
    FreeAll();
    ok = false;
  }
  return ok;
}

bool TVessaDllLoader::VersionMatches(TLibrary& lib) {
  // Looked up afresh for each test.
  void* scratch = nullptr;
  auto ver = reinterpret_cast<TDesignerDllVerProc>(Export(lib, kExpDesignerDllVer, scratch));
  // A library without the version export counts as a mismatch.
  return ver && ver() == kDesignLibraryVersion;
}

bool TVessaDllLoader::CheckVersions() {
  // The design-forms library is required, while the design library is compared only if loaded.
  // With just the first one loaded and matching, the answer is true.
  bool ok = Forms_.Loaded && VersionMatches(Forms_);
  if (ok && Utils_.Loaded) ok = VersionMatches(Utils_);
  return ok;
}

void TVessaDllLoader::FreeAll() {
  Free(Forms_);
  Free(Utils_);
  Free(Ext_);
}

// ---- wrappers ----

TOstraReportBase* TVessaDllLoader::InitDesignerForm() {
  auto f = reinterpret_cast<TInitDesignerFormProc>(Export(Utils_, kExpInitDesignerForm, InitDesignerFormProc_));
  return f ? f() : nullptr;
}

void TVessaDllLoader::UnInstDesignerForm() {
  auto f = reinterpret_cast<TUnInstDesignerFormProc>(Export(Utils_, kExpUnInstDesignerForm, UnInstDesignerFormProc_));
  if (!f) return;
  // The flag drops before the call, so a Free reached afterwards does not release the binding a
  // second time. Free relies on this method while Loaded is still true, since Export would
  // otherwise find nothing.
  UtilsBound_ = false;
  f();
}

bool TVessaDllLoader::ShowNewReportForm(TXmlReportInfo* info) {
  auto f = reinterpret_cast<TShowNewReportFormProc>(Export(Utils_, kExpShowNewReportForm, ShowNewReportFormProc_));
  // The export answers with a number; any nonzero value counts as true, and a missing export gives
  // false without a call. The other bool wrappers follow the same pattern.
  return f && f(info) != 0;
}

bool TVessaDllLoader::SelectDataSourceForm(TXmlReportInfo* info) {
  auto f = reinterpret_cast<TReportInfoFormProc>(Export(Forms_, kExpSelectDataSourceForm, SelectDataSourceFormProc_));
  return f && f(info) != 0;
}

bool TVessaDllLoader::ShowMastDataSourceForm(TXmlDataSourceRecord* rec) {
  auto f = reinterpret_cast<TDataSourceFormProc>(
      Export(Forms_, kExpShowMastDataSourceForm, ShowMastDataSourceFormProc_));
  return f && f(rec) != 0;
}

bool TVessaDllLoader::CreateNewDataSourceForm(TXmlDataSourceRecord* rec) {
  auto f = reinterpret_cast<TDataSourceFormProc>(
      Export(Forms_, kExpCreateNewDataSourceForm, CreateNewDataSourceFormProc_));
  return f && f(rec) != 0;
}

bool TVessaDllLoader::CreateNewParamForm(TXmlParamInfo* info) {
  auto f = reinterpret_cast<TParamFormProc>(Export(Forms_, kExpCreateNewParamForm, CreateNewParamFormProc_));
  return f && f(info) != 0;
}

bool TVessaDllLoader::ShowScriptEditorForm(TXmlFunctionsInfo* info) {
  auto f = reinterpret_cast<TFunctionFormProc>(Export(Forms_, kExpShowScriptEditorForm, ShowScriptEditorFormProc_));
  return f && f(info) != 0;
}

void TVessaDllLoader::ShowSQLForm(TXmlDataSourceRecord* rec) {
  auto f = reinterpret_cast<TShowSQLFormProc>(Export(Forms_, kExpShowSQLForm, ShowSQLFormProc_));
  if (f) f(rec);
}

TOstraSQLBuilderFormBase* TVessaDllLoader::CreateSQLBuilderForm(void* parentControl) {
  auto f = reinterpret_cast<TCreateSQLBuilderFormProc>(
      Export(Forms_, kExpCreateSQLBuilderForm, CreateSQLBuilderFormProc_));
  return f ? f(parentControl) : nullptr;
}

void TVessaDllLoader::CloseSQLBuilderForm() {
  auto f = reinterpret_cast<TCloseSQLBuilderFormProc>(
      Export(Forms_, kExpCloseSQLBuilderForm, CloseSQLBuilderFormProc_));
  if (f) f();
}

bool TVessaDllLoader::ShowProceBuilderForm(TOstraXMLNode2* node) {
  auto f = reinterpret_cast<TProceBuilderFormProc>(
      Export(Forms_, kExpShowProceBuilderForm, ShowProceBuilderFormProc_));
  return f && f(node) != 0;
}

}  // namespace vr
