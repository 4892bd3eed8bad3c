// The engine's extension tables: add-in object kinds and dialog controls,
// export filters, function libraries with their function descriptions, and
// designer tools.
//
// Each table holds a fixed number of entries (kMaxAddInObjects, ...); a
// registration beyond that raises EListError. Class names compare exactly.
//
// The kinds of objects (KindRegistry) are the process's: registered at
// start-up, read-only afterwards and shared by every engine context, under a
// lock so that a late registration never meets a reader on another thread.
// The other tables (Registries) are the current engine context's: its
// function libraries (objects whose functions read the context's report),
// the export filters and designer tools that objects of that context
// register, and the descriptions of its installed functions.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TvrView;
class TvrExportFilter;
class TvrFunctionLibrary;
class TBitmap;
class TStringList;

using TvrViewClass = const TClassRef<TvrView>*;
using TvrFunctionLibraryClass = const TClassRef<TvrFunctionLibrary>*;

// Object type codes stored in every object record.
inline constexpr uint8_t gtMemo = 0;
inline constexpr uint8_t gtPicture = 1;
inline constexpr uint8_t gtBand = 2;
inline constexpr uint8_t gtSubReport = 3;
inline constexpr uint8_t gtLine = 4;
inline constexpr uint8_t gtAddIn = 10;

inline constexpr int kMaxAddInObjects = 32;
inline constexpr int kMaxExportFilters = 32;
inline constexpr int kMaxFunctionLibraries = 64;
inline constexpr int kMaxDesignerTools = 32;

struct TvrAddInObjectInfo {
  TvrViewClass ClassRef = nullptr;
  TBitmap* ButtonBmp = nullptr;  // owned by the kind's unit; may be none
  AnsiString ButtonHint;         // a text id in decimal digits, or plain text
  bool IsControl = false;        // false: report object; true: dialog-page control
};

struct TvrExportFilterInfo {
  TvrExportFilter* Filter = nullptr;  // owned by its registrar
  AnsiString FilterDesc;
  AnsiString FilterExt;  // such as "*.txt"
};

// A click handler of a designer tool (the sender is the tool button).
using TNotifyEvent = std::function<void(TObject* sender)>;

struct TvrDesignerToolInfo {
  AnsiString Caption;
  TBitmap* ButtonBmp = nullptr;
  TNotifyEvent OnClick;
};

// One function description of the installed-functions list.
struct TvrFunctionDescription {
  TvrFunctionLibrary* FunctionLibrary = nullptr;
  AnsiString FuncName;
  AnsiString Category;
  AnsiString Description;
};

// The descriptions of every installed function, as the expression editor
// lists them.
class TvrInstalledFunctions {
 public:
  // Appends a description unless the category is empty or a description of
  // exactly that name exists.
  void Add(TvrFunctionLibrary* lib, const AnsiString& name, const AnsiString& category, const AnsiString& desc);
  // Deletes the first description of exactly that name.
  void Remove(const AnsiString& name);
  // Deletes every description whose library is of the named class.
  void RemoveLibrary(const char* libraryClassName);
  // The first description whose name matches without regard to case.
  const TvrFunctionDescription* Find(const AnsiString& name) const;
  AnsiString GetDescription(const AnsiString& name) const;
  // The distinct categories, sorted.
  void GetCategories(TStringList& list) const;
  // The names of the functions of a category (ASCII case ignored), sorted;
  // the empty category, or `allCategories`, selects every function.
  void GetFunctions(const AnsiString& category, TStringList& list, const AnsiString& allCategories = "") const;
  int Count() const { return static_cast<int>(items_.size()); }
  const TvrFunctionDescription& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }

 private:
  std::vector<TvrFunctionDescription> items_;
};

// The tables of an engine context. Function libraries are owned by their
// table.
struct TvrRegistries {
  std::vector<TvrExportFilterInfo> ExportFilters;
  std::vector<std::unique_ptr<TvrFunctionLibrary>> FunctionLibraries;
  std::vector<TvrDesignerToolInfo> DesignerTools;
  TvrInstalledFunctions InstalledFunctions;
  // Registration counts of the function libraries, by class name.
  std::vector<std::pair<AnsiString, int>> LibraryCounts;
  TvrRegistries();
  ~TvrRegistries();
};

// The current engine context's tables.
TvrRegistries& Registries();

// The process's object kinds, shared by every context.
struct TvrKindRegistry {
  std::vector<TvrAddInObjectInfo> AddInObjects;
  // Creators of the built-in kinds (codes 0 to 4), installed by their units;
  // read without the lock (every page read back looks them up).
  std::atomic<TvrViewClass> BuiltInViews[5] = {};
  // Registration counts of the add-in kinds.
  std::vector<std::pair<TvrViewClass, int>> AddInCounts;
};

// The process's kinds. Read it freely once start-up is over; the register
// and create routines below take its lock themselves.
TvrKindRegistry& KindRegistry();

// The registered add-in class of exactly that name; nullptr when none is.
// The factory of stored objects over these kinds is CreateViewByType
// (TvrView.h).
TvrViewClass FindAddInKind(const AnsiString& className);
// Installs the class of a built-in kind (type code 0 to 4).
void RegisterBuiltInView(uint8_t typ, TvrViewClass cls);

void RegisterAddInObject(TvrViewClass cls, TBitmap* buttonBmp, const AnsiString& hint);
void RegisterDialogControl(TvrViewClass cls, TBitmap* buttonBmp, const AnsiString& hint);
void UnregisterAddInObject(TvrViewClass cls);
void RegisterExportFilter(TvrExportFilter* filter, const AnsiString& desc, const AnsiString& ext);
void UnregisterExportFilter(TvrExportFilter* filter);
void RegisterFunctionLibrary(TvrFunctionLibraryClass cls);
void UnregisterFunctionLibrary(TvrFunctionLibraryClass cls);
void RegisterDesignerTool(const AnsiString& caption, TBitmap* buttonBmp, TNotifyEvent onClick);
void RegisterFunctionDesc(TvrFunctionLibrary* lib, const AnsiString& name, const AnsiString& category,
                          const AnsiString& desc);
void UnregisterFunctionDesc(const AnsiString& name);

// A bitmap handed to a registry is made dormant (its screen resources
// released); the graphics layer installs the routine that does it.
extern void (*MakeBitmapDormant)(TBitmap* bmp);

}  // namespace vr
