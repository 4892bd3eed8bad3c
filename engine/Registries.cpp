// The extension tables and the object factory.
//
// Registration is counted per class (add-in kinds, function libraries) and per
// object (export filters): when two units register the same class, the entry
// stays until both have unregistered, so one unit's end never drops an entry
// that another still relies on, and a second registration never adds a twin.
#include "engine/Registries.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrReportLink.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"

namespace vr {

// Stays null until a routine is installed; Dormant tests for that, so registrations made earlier
// simply leave their bitmaps as they are.
void (*MakeBitmapDormant)(TBitmap* bmp) = nullptr;

// An installed hook replaces the message box entirely and also gets the current report's name,
// empty when no report is current. The level reaches the hook only.
void ReportError(const AnsiString& caption, const AnsiString& message, int level) {
  TvrEngineState& e = Engine();
  if (e.ReportErrorHook) {
    e.ReportErrorHook(caption, message, e.CurReport ? ReportLinkOf(e.CurReport)->ReportInfoName() : AnsiString(), level);
    return;
  }
  UiService().ShowError(caption, message);
}

TvrRegistries::TvrRegistries() = default;
TvrRegistries::~TvrRegistries() = default;

// Per context: see the header.
TvrRegistries& Registries() { return CurrentContextPart<TvrRegistries>(); }

namespace {
// Guards the kinds: shared by creators, held alone by registrations.
std::shared_mutex& KindLock() {
  // A function-local static is built on first use, so the lock exists even when a kind is
  // registered during static initialisation of another unit.
  static std::shared_mutex lock;
  return lock;
}
}  // namespace

TvrKindRegistry& KindRegistry() {
  static TvrKindRegistry kinds;  // process-wide: see the header
  return kinds;
}

namespace {

// Registration counts, kept beside the tables so that the entry records stay
// as the tables describe them.
std::vector<std::pair<TvrViewClass, int>>& AddInCounts() { return KindRegistry().AddInCounts; }
// Belongs to the current context, like the libraries it counts, whereas AddInCounts is shared by
// the whole process.
std::vector<std::pair<AnsiString, int>>& LibraryCounts() { return Registries().LibraryCounts; }

// Compares the text, not the pointers: two class references with equal names count as the same
// class throughout these tables.
bool SameClassName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void Dormant(TBitmap* bmp) {
  if (bmp && MakeBitmapDormant) MakeBitmapDormant(bmp);
}

// Enters a kind once and counts repeats. A repeat keeps the first bitmap, hint and isControl and
// only raises the count. The lock is held alone to the end and is not recursive, so the routine
// behind MakeBitmapDormant must not call back into the kind functions that lock.
void AddInObject(TvrViewClass cls, TBitmap* bmp, const AnsiString& hint, bool isControl) {
  std::unique_lock<std::shared_mutex> lock(KindLock());
  auto& t = KindRegistry().AddInObjects;
  for (const auto& e : t)
    if (SameClassName(e.ClassRef->Name, cls->Name)) {
      for (auto& [c, n] : AddInCounts())
        if (SameClassName(c->Name, cls->Name)) ++n;
      return;
    }
  // Checked after the search for a twin, so a full table still accepts another registration of a
  // known class.
  if (static_cast<int>(t.size()) >= kMaxAddInObjects)
    throw EListError(Format("Too many object kinds registered (at most %d)", kMaxAddInObjects));
  Dormant(bmp);
  t.push_back(TvrAddInObjectInfo{cls, bmp, hint, isControl});
  AddInCounts().emplace_back(cls, 1);
}

}  // namespace

void RegisterBuiltInView(uint8_t typ, TvrViewClass cls) {
  std::unique_lock<std::shared_mutex> lock(KindLock());
  // BuiltInViews has five slots, 0 to gtLine (4); a larger code such as gtAddIn (10) is ignored
  // instead of writing past the array. The slots are atomic because readers take no lock, and the
  // release store publishes the class to a reader that loads with acquire.
  if (typ <= gtLine) KindRegistry().BuiltInViews[typ].store(cls, std::memory_order_release);
}

TvrViewClass FindAddInKind(const AnsiString& className) {
  // A shared lock lets several threads look up kinds at once. The class reference is returned, not
  // the table entry, so the result does not depend on the vector once the lock is gone.
  std::shared_lock<std::shared_mutex> lock(KindLock());
  for (const auto& info : KindRegistry().AddInObjects)
    if (info.ClassRef->Name == className) return info.ClassRef;
  return nullptr;
}

void RegisterAddInObject(TvrViewClass cls, TBitmap* bmp, const AnsiString& hint) {
  AddInObject(cls, bmp, hint, false);
}

void RegisterDialogControl(TvrViewClass cls, TBitmap* bmp, const AnsiString& hint) {
  AddInObject(cls, bmp, hint, true);
}

void UnregisterAddInObject(TvrViewClass cls) {
  std::unique_lock<std::shared_mutex> lock(KindLock());
  auto& counts = AddInCounts();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (!SameClassName(it->first->Name, cls->Name)) continue;
    // With two registrations the first call lowers the count from 2 to 1 and stops here; the
    // second reaches 0 and goes on to drop the count and the table entry.
    if (--it->second > 0) return;
    counts.erase(it);
    break;
  }
  auto& t = KindRegistry().AddInObjects;
  t.erase(std::remove_if(t.begin(), t.end(),
                         [&](const TvrAddInObjectInfo& e) { return SameClassName(e.ClassRef->Name, cls->Name); }),
          t.end());
}

// Keeps a plain pointer to the filter, so the registrar must unregister it before destroying it. A
// second filter of the same class is passed over without an error, and nothing is counted.
void RegisterExportFilter(TvrExportFilter* filter, const AnsiString& desc, const AnsiString& ext) {
  auto& t = Registries().ExportFilters;
  for (const auto& e : t)
    if (SameClassName(e.Filter->ClassName(), filter->ClassName())) return;
  if (static_cast<int>(t.size()) >= kMaxExportFilters)
    throw EListError(Format("Too many export filters registered (at most %d)", kMaxExportFilters));
  t.push_back(TvrExportFilterInfo{filter, desc, ext});
}

void UnregisterExportFilter(TvrExportFilter* filter) {
  // Only the entry of this very filter object: a second filter of the same
  // class was never entered, and its end must not drop the first one's entry.
  auto& t = Registries().ExportFilters;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const TvrExportFilterInfo& e) { return e.Filter == filter; }),
          t.end());
}

// The first registration in a context creates the library object, which the table then owns; a
// repeat only raises the count. The limit is checked before Create, so a refused class is never
// instantiated.
void RegisterFunctionLibrary(TvrFunctionLibraryClass cls) {
  auto& t = Registries().FunctionLibraries;
  for (const auto& lib : t)
    if (SameClassName(lib->ClassName(), cls->Name)) {
      for (auto& [n, c] : LibraryCounts())
        if (n == cls->Name) ++c;
      return;
    }
  if (static_cast<int>(t.size()) >= kMaxFunctionLibraries)
    throw EListError(Format("Too many function libraries registered (at most %d)", kMaxFunctionLibraries));
  t.emplace_back(cls->Create());
  LibraryCounts().emplace_back(cls->Name, 1);
}

void UnregisterFunctionLibrary(TvrFunctionLibraryClass cls) {
  auto& counts = LibraryCounts();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->first != cls->Name) continue;
    // Other registrations still rely on the library, so object and descriptions stay.
    if (--it->second > 0) return;
    counts.erase(it);
    break;
  }
  auto& t = Registries().FunctionLibraries;
  for (auto it = t.begin(); it != t.end();) {
    if (SameClassName((*it)->ClassName(), cls->Name)) {
      // Must precede the erase: RemoveLibrary calls ClassName() through each description's library
      // pointer, and the erase destroys that object.
      Registries().InstalledFunctions.RemoveLibrary(cls->Name);
      it = t.erase(it);
    } else {
      ++it;
    }
  }
}

void RegisterDesignerTool(const AnsiString& caption, TBitmap* bmp, TNotifyEvent onClick) {
  auto& t = Registries().DesignerTools;
  Dormant(bmp);
  for (auto& e : t)
    if (e.Caption == caption) {
      e.ButtonBmp = bmp;
      e.OnClick = std::move(onClick);
      return;
    }
  if (static_cast<int>(t.size()) >= kMaxDesignerTools)
    throw EListError(Format("Too many designer tools registered (at most %d)", kMaxDesignerTools));
  t.push_back(TvrDesignerToolInfo{caption, bmp, std::move(onClick)});
}

void RegisterFunctionDesc(TvrFunctionLibrary* lib, const AnsiString& name, const AnsiString& category,
                          const AnsiString& desc) {
  Registries().InstalledFunctions.Add(lib, name, category, desc);
}

void UnregisterFunctionDesc(const AnsiString& name) { Registries().InstalledFunctions.Remove(name); }

// --- TvrInstalledFunctions ---

// A library's descriptions go to the current context's table.
void TvrFunctionLibrary::AddFunctionDesc(const AnsiString& funcName, const AnsiString& category,
                                         const AnsiString& description) {
  RegisterFunctionDesc(this, funcName, category, description);
}

void TvrFunctionLibrary::RemoveFunctionDesc(const AnsiString& funcName) { UnregisterFunctionDesc(funcName); }

// The name check is exact while Find ignores case: "Sum" and "SUM" can both be entered, and Find
// then returns whichever came first.
void TvrInstalledFunctions::Add(TvrFunctionLibrary* lib, const AnsiString& name, const AnsiString& category,
                                const AnsiString& desc) {
  if (category.empty()) return;
  for (const auto& d : items_)
    if (d.FuncName == name) return;
  items_.push_back(TvrFunctionDescription{lib, name, category, desc});
}

void TvrInstalledFunctions::Remove(const AnsiString& name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->FuncName == name) {
      items_.erase(it);
      // Leaves at once because erase has invalidated the iterator.
      return;
    }
}

void TvrInstalledFunctions::RemoveLibrary(const char* libraryClassName) {
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const TvrFunctionDescription& d) {
                                // Descriptions added without a library have no class to compare
                                // and stay.
                                return d.FunctionLibrary &&
                                       SameClassName(d.FunctionLibrary->ClassName(), libraryClassName);
                              }),
               items_.end());
}

// The result points into items_, so it must not be kept across a later Add or Remove, which may
// move or delete the entry.
const TvrFunctionDescription* TvrInstalledFunctions::Find(const AnsiString& name) const {
  for (const auto& d : items_)
    if (SameText(d.FuncName, name)) return &d;
  return nullptr;
}

AnsiString TvrInstalledFunctions::GetDescription(const AnsiString& name) const {
  const TvrFunctionDescription* d = Find(name);
  // An unknown name and an empty description give the same result; use Find to tell them apart.
  return d ? d->Description : AnsiString();
}

void TvrInstalledFunctions::GetCategories(TStringList& list) const {
  list.Clear();
  // Each description adds its category, so repeats are left to the sorted list to drop. Its
  // duplicate setting is not touched here; pass a list that does not accept duplicates.
  list.SetSorted(true);
  for (const auto& d : items_) list.Add(d.Category);
}

void TvrInstalledFunctions::GetFunctions(const AnsiString& category, TStringList& list,
                                         const AnsiString& allCategories) const {
  list.Clear();
  list.SetSorted(true);
  // Accepts duplicates so that names the list regards as equal are all shown.
  list.SetDuplicates(TDuplicates::dupAccept);
  // The label for all categories must match exactly, unlike a real category, and an empty
  // allCategories switches that label off.
  bool all = category.empty() || (!allCategories.empty() && category == allCategories);
  for (const auto& d : items_)
    if (all || SameText(d.Category, category)) list.Add(d.FuncName);
}

}  // namespace vr
