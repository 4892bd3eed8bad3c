// libVessaReports.so: the C interface over the report server's classes.
//
// The handle table maps 32-bit ids to the objects; each entry counts its
// references. Every entry point catches what the classes raise and answers a
// status, keeping the message for VessaReports_GetErrorInfo. The dispatch
// table names every method with its dispatch id so that a scripting host can
// call the classes by name; the typed entry points and Invoke run the same
// calls.
#include "server/VessaReports.h"

#include <cstring>
#include <map>
#include <mutex>
#include <variant>

#include "engine/EngineContext.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "server/TDataEngine.h"
#include "server/TEngine.h"
#include "server/TScriptingContext.h"
#include "server/TVessaReportsGlobal.h"
#include "server/VessaReportsTypeLib.h"

namespace vr {
namespace {

// Calls from a host arrive here as plain C values and leave as a status plus an optional result. A
// typed entry point packs its arguments into tagged values and hands them to the general call by
// dispatch id, which checks count and kinds against the dispatch table, converts UTF-8 to the
// server's code page and runs the table's function on the object behind the handle. Results take
// the way back through the same value type. Process-wide state is the handle table and one engine
// context; the error text is kept per thread. An object must be created first, and its handle
// released once for each reference held.
enum class TClass { Global, Engine, DataEngine };

// Declared ahead because table entries hold the adapter, while the adapter's own methods look
// handles up in the table.
class TAbiContext;

// One object of the table. A page engine keeps the context adapter of its
// page beside it.
struct TObjectEntry {
  // Tells which one of the three object pointers below is set; the other two stay null.
  TClass Class;
  std::shared_ptr<TVessaReportsGlobal> Global;
  std::shared_ptr<TEngine> Engine;
  std::shared_ptr<TDataEngine> Data;
  std::shared_ptr<TAbiContext> Context;
  // Starts at 1, the reference that belongs to whoever receives the new handle.
  int References = 1;
};

// An error of this interface itself (a bad handle or argument); carries
// its status.
struct TAbiError {
  vr_status Status;
  std::string Message;
};

// Each public method takes the lock for its own short work, and no object's method runs under it.
// The mutex is not recursive, so a call made with it held would deadlock as soon as the host's
// callback led back here, as StaticObject does.
class THandleTable {
 public:
  vr_handle Add(TObjectEntry entry) {
    std::lock_guard<std::mutex> hold(lock_);
    vr_handle h;
    // Skips 0, which stands for "no object", and ids still in use. Should the counter wrap round
    // to 0 while handle 1 is alive, 0 and 1 are passed over and 2 is given out.
    do h = next_++;
    while (h == 0 || objects_.count(h));
    objects_.emplace(h, std::move(entry));
    return h;
  }
  // A copy of the entry (its shared references keep the object alive for
  // the call, even when another thread releases the handle meanwhile).
  TObjectEntry Get(vr_handle h, TClass wanted) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = objects_.find(h);
    // A missing handle and one of another class get the same status, so callers can use the
    // matching pointer of the returned entry without a further check.
    if (it == objects_.end() || it->second.Class != wanted)
      throw TAbiError{VR_E_HANDLE, "No object of the right class has the handle " + std::to_string(h)};
    return it->second;
  }
  TClass ClassOf(vr_handle h) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = objects_.find(h);
    if (it == objects_.end()) throw TAbiError{VR_E_HANDLE, "No object has the handle " + std::to_string(h)};
    return it->second.Class;
  }
  void SetContext(vr_handle h, std::shared_ptr<TAbiContext> context) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = objects_.find(h);
    // A handle that has gone meanwhile is no error here: the engine's call has already run, and
    // the adapter is simply dropped.
    if (it != objects_.end()) it->second.Context = std::move(context);
  }
  void AddRef(vr_handle h) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = objects_.find(h);
    if (it == objects_.end()) throw TAbiError{VR_E_HANDLE, "No object has the handle " + std::to_string(h)};
    ++it->second.References;
  }
  void Release(vr_handle h) {
    // Declared outside the inner block so that it outlives the lock. A destructor that came back
    // to this table would otherwise wait for itself.
    TObjectEntry gone{TClass::Global};
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = objects_.find(h);
      if (it == objects_.end()) throw TAbiError{VR_E_HANDLE, "No object has the handle " + std::to_string(h)};
      // With two references the first release leaves 1 and returns here; the second reaches 0 and
      // takes the entry out.
      if (--it->second.References > 0) return;
      gone = std::move(it->second);
      objects_.erase(it);
    }
    // gone's objects are destroyed here, outside the lock.
  }
  // Counts objects, not references: one object held three times counts once.
  size_t Count() {
    std::lock_guard<std::mutex> hold(lock_);
    return objects_.size();
  }

 private:
  std::mutex lock_;
  std::map<vr_handle, TObjectEntry> objects_;
  vr_handle next_ = 1;
};

THandleTable& Handles() {
  static THandleTable table;
  return table;
}

// Kept per thread, so the message must be fetched on the thread whose call failed. A successful
// call does not clear it.
thread_local std::string tLastError;

// Brings a caller's text into code page 936. Null counts as empty text, and malformed UTF-8
// becomes an argument error instead of the general failure Guard would make of it.
AnsiString In(const char* utf8) {
  if (!utf8) return {};
  try {
    return Utf8ToCp936(utf8);
  } catch (const EEncodingError& e) {
    throw TAbiError{VR_E_INVALIDARG, std::string("A text is no UTF-8: ") + e.what()};
  }
}

char* OutText(const AnsiString& text) {
  const std::string utf8 = Cp936ToUtf8Lossy(text);
  // Taken with malloc because the caller gives it back through VessaReports_FreeString, which
  // calls free. The extra byte holds the terminating zero.
  char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (!out) throw std::bad_alloc();
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return out;
}

// The host's context behind the page engine's interface.
class TAbiContext : public TScriptingContext {
 public:
  explicit TAbiContext(const vr_scripting_context& c) : c_(c) {}
  AnsiString ServerVariable(const AnsiString& name) override {
    // A callback the host left null answers empty text, as does one that returns null. The lossy
    // conversion is used because this runs in the middle of a page, where the strict In would
    // raise an error for a badly encoded server variable.
    return c_.server_variable ? InLossy(c_.server_variable(c_.user, Cp936ToUtf8Lossy(name).c_str())) : AnsiString();
  }
  std::shared_ptr<TVessaReportsGlobal> StaticObject(const AnsiString& name) override {
    if (!c_.static_object) return nullptr;
    const vr_handle h = c_.static_object(c_.user, Cp936ToUtf8Lossy(name).c_str());
    if (h == 0) return nullptr;
    try {
      // The returned shared pointer keeps the project holder alive for the engine even if the host
      // releases its handle later.
      return Handles().Get(h, TClass::Global).Global;
    } catch (const TAbiError&) {
      return nullptr;  // not a project holder
    }
  }
  AnsiString MapPath(const AnsiString& virtualPath) override {
    return c_.map_path ? InLossy(c_.map_path(c_.user, Cp936ToUtf8Lossy(virtualPath).c_str())) : AnsiString();
  }
  void Write(std::string_view bytes) override {
    if (!c_.write) return;
    // The length handed on is that of the converted text, not of the input: a Chinese character of
    // two bytes in code page 936 takes three in UTF-8.
    const std::string utf8 = Cp936ToUtf8Lossy(bytes);
    c_.write(c_.user, utf8.data(), utf8.size());
  }

 private:
  static AnsiString InLossy(const char* utf8) { return utf8 ? Utf8ToCp936Lossy(utf8) : AnsiString(); }
  // A copy, so the host's structure itself may go after the start call. What its user pointer and
  // functions refer to must stay valid for as long as the page uses this adapter.
  vr_scripting_context c_;
};

// Runs a call, turning what it raises into a status and a message.
// The engine context every call of this interface runs in, whichever of
// the host's threads makes it: the objects a host made on one thread (their
// data modules, function libraries and hooks) are there on the next. Calls
// run one at a time, as the host's own threads take them; made once and
// never freed, so that a call at the end of the process still has it.
TvrEngineContext& AbiContext() {
  static TvrEngineContext* context = new TvrEngineContext;
  return *context;
}

template <class F>
vr_status Guard(F f) {
  // Entered before the call and left after the catch blocks, so an object destroyed by a release
  // also goes while the engine context is current.
  TEngineContextScope scope(AbiContext());
  try {
    f();
    return VR_OK;
  } catch (const TAbiError& e) {
    // TAbiError has no base class, so the handler for std::exception would miss it. Its message is
    // UTF-8 already and is stored unconverted, unlike the text of the other exceptions.
    tLastError = e.Message;
    return e.Status;
  } catch (const std::exception& e) {
    tLastError = Cp936ToUtf8Lossy(e.what());
    return VR_E_FAIL;
  } catch (...) {
    tLastError = "Unknown error";
    return VR_E_FAIL;
  }
}

void Require(const void* p) {
  if (!p) throw TAbiError{VR_E_INVALIDARG, "A required pointer is null"};
}

// These three return a shared pointer that lives to the end of the calling expression, so in
// EngineOf(h)->BindReports() the engine survives a release from another thread.
std::shared_ptr<TVessaReportsGlobal> GlobalOf(vr_handle h) { return Handles().Get(h, TClass::Global).Global; }
std::shared_ptr<TEngine> EngineOf(vr_handle h) { return Handles().Get(h, TClass::Engine).Engine; }
std::shared_ptr<TDataEngine> DataOf(vr_handle h) { return Handles().Get(h, TClass::DataEngine).Data; }

// Accepts a class name or its class id in braces, in any case; DllGetClassObject depends on the
// second form. The object is built before it enters the table, so a constructor that raises uses
// up no handle.
vr_handle Create(const AnsiString& name) {
  TObjectEntry e{TClass::Global};
  if (SameText(name, "VessaReportsGlobal") || SameText(name, kVessaReportsGlobalClassId)) {
    e.Global = std::make_shared<TVessaReportsGlobal>();
  } else if (SameText(name, "Engine") || SameText(name, kEngineClassId)) {
    e.Class = TClass::Engine;
    e.Engine = std::make_shared<TEngine>();
  } else if (SameText(name, "DataEngine") || SameText(name, kDataEngineClassId)) {
    e.Class = TClass::DataEngine;
    e.Data = std::make_shared<TDataEngine>();
  } else {
    throw TAbiError{VR_E_CLASSNOTAVAILABLE, "No class \"" + Cp936ToUtf8Lossy(name) + "\" in this library"};
  }
  return Handles().Add(std::move(e));
}

// ---- the calls behind both the typed entry points and Invoke ----

void StartPage(vr_handle h, const vr_scripting_context* context) {
  Require(context);
  auto engine = EngineOf(h);
  auto adapter = std::make_shared<TAbiContext>(*context);
  // The engine gets only a reference to the adapter. The table entry takes ownership on the next
  // line and keeps it until the page ends or another page starts on this handle.
  engine->OnStartPage(*adapter);
  Handles().SetContext(h, std::move(adapter));
}

void EndPage(vr_handle h) {
  // The adapter is dropped only after this returns, since the engine may still reach the host
  // through it while ending the page.
  EngineOf(h)->OnEndPage();
  Handles().SetContext(h, nullptr);
}

vr_handle DataEngineOf(vr_handle h, const AnsiString& name) {
  std::shared_ptr<TDataEngine> d = EngineOf(h)->GetDataEngine(name);
  // A name without a data engine is no error: the call succeeds with handle 0. Otherwise each call
  // adds a new entry with its own reference, even for a data engine handed out before, and the
  // caller must release each one.
  if (!d) return 0;
  TObjectEntry e{TClass::DataEngine};
  e.Data = std::move(d);
  return Handles().Add(std::move(e));
}

// ---- the dispatch table ----

enum class TArg { Text, Int, Context };
// Int, Bool and Handle all travel in OutInt; the kind decides only how Invoke tags the result.
enum class TResult { None, Text, Int, Bool, Handle };

// Arguments are sorted by kind, so an index counts within its kind and not over the whole list.
// The fourth argument of CreateNewDataEngine is a number and lands in Ints[0]; the fifth, a text,
// is Texts[3].
struct TCallValues {
  std::vector<AnsiString> Texts;
  std::vector<int32_t> Ints;
  // Borrowed from the caller for the length of the call; StartPage makes its own copy of the
  // structure.
  const vr_scripting_context* Context = nullptr;
  AnsiString OutText;
  int32_t OutInt = 0;
};

struct TDispatchEntry {
  TClass Class;
  const char* Name;
  int32_t DispId;
  std::vector<TArg> Args;
  TResult Result;
  // A plain function pointer, so the lambdas in the table cannot capture anything: all they need
  // comes in through the handle and the values.
  void (*Call)(vr_handle, TCallValues&);
};

// Built on first use and kept to the end of the process, which is why FindEntry may return
// references into it. The order of Args must agree with the indexes the lambda uses, because
// Invoke fills the vectors from Args alone and nothing else checks the match.
const std::vector<TDispatchEntry>& DispatchTable() {
  static const std::vector<TDispatchEntry> table = {
      // IEngine
      {TClass::Engine, "OnStartPage", kDispOnStartPage, {TArg::Context}, TResult::None,
       [](vr_handle h, TCallValues& v) { StartPage(h, v.Context); }},
      {TClass::Engine, "OnEndPage", kDispOnEndPage, {}, TResult::None, [](vr_handle h, TCallValues&) { EndPage(h); }},
      {TClass::Engine, "CreateReportViewer", kDispCreateReportViewer, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { EngineOf(h)->CreateReportViewer(v.Texts[0]); }},
      {TClass::Engine, "InsertReport", kDispInsertReport, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { EngineOf(h)->InsertReport(v.Texts[0]); }},
      {TClass::Engine, "BindReports", kDispBindReports, {}, TResult::None,
       [](vr_handle h, TCallValues&) { EngineOf(h)->BindReports(); }},
      {TClass::Engine, "SetReportParam", kDispSetReportParam, {TArg::Text, TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { EngineOf(h)->SetReportParam(v.Texts[0], v.Texts[1]); }},
      {TClass::Engine, "GetDataEngine", kDispGetDataEngine, {TArg::Text}, TResult::Handle,
       [](vr_handle h, TCallValues& v) { v.OutInt = static_cast<int32_t>(DataEngineOf(h, v.Texts[0])); }},
      {TClass::Engine, "toStringBuffer", kDispToStringBuffer, {}, TResult::Text,
       [](vr_handle h, TCallValues& v) { EngineOf(h)->toStringBuffer(v.OutText); }},
      // IVessaReportsGlobal
      {TClass::Global, "getIISName", kDispGetIISName, {}, TResult::Text,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->getIISName(v.OutText); }},
      {TClass::Global, "getInstance", kDispGetInstance, {}, TResult::Int,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->getInstance(v.OutInt); }},
      {TClass::Global, "setIISName", kDispSetIISName, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->setIISName(v.Texts[0]); }},
      {TClass::Global, "setViewerVer", kDispSetViewerVer, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->setViewerVer(v.Texts[0]); }},
      {TClass::Global, "setReportProject", kDispSetReportProject, {TArg::Text, TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->setReportProject(v.Texts[0], v.Texts[1]); }},
      {TClass::Global, "setDataBasePath", kDispSetDataBasePath, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->setDataBasePath(v.Texts[0]); }},
      {TClass::Global, "loadReportConfig", kDispLoadReportConfig, {}, TResult::None,
       [](vr_handle h, TCallValues&) { GlobalOf(h)->loadReportConfig(); }},
      {TClass::Global, "getInstanc", kDispGetInstanc, {}, TResult::Bool,
       [](vr_handle h, TCallValues& v) {
         // The method wants a bool by reference, so it gets a local one; the assignment below
         // turns it into 0 or 1.
         bool b = false;
         GlobalOf(h)->getInstanc(b);
         v.OutInt = b;
       }},
      {TClass::Global, "setServerPath", kDispSetServerPath, {TArg::Text}, TResult::None,
       [](vr_handle h, TCallValues& v) { GlobalOf(h)->setServerPath(v.Texts[0]); }},
      // IDataEngine
      {TClass::DataEngine, "CreateNewDataEngine", kDispCreateNewDataEngine,
       {TArg::Text, TArg::Text, TArg::Text, TArg::Int, TArg::Text, TArg::Text, TArg::Text, TArg::Text}, TResult::Int,
       [](vr_handle h, TCallValues& v) {
         v.OutInt = DataOf(h)->CreateNewDataEngine(v.Texts[0], v.Texts[1], v.Texts[2], v.Ints[0], v.Texts[3],
                                                   v.Texts[4], v.Texts[5], v.Texts[6]);
       }},
  };
  return table;
}

// The class is part of the key because ids repeat: 201 is OnStartPage for an engine,
// setReportProject for a project holder, and unknown for a data engine.
const TDispatchEntry& FindEntry(TClass c, int32_t dispid) {
  for (const auto& e : DispatchTable())
    if (e.Class == c && e.DispId == dispid) return e;
  throw TAbiError{VR_E_UNKNOWNNAME, "No method has the dispatch id " + std::to_string(dispid)};
}

}  // namespace
}  // namespace vr

using namespace vr;

// Both pointers are checked before anything is written. After that *object is 0 until creation
// succeeds, so a failed call never leaves an old handle in it.
VR_API vr_status VessaReports_CreateObject(const char* name, vr_handle* object) {
  return Guard([&] {
    Require(name);
    Require(object);
    *object = 0;
    *object = Create(In(name));
  });
}

VR_API vr_status VessaReports_AddRef(vr_handle object) {
  return Guard([&] { Handles().AddRef(object); });
}

VR_API vr_status VessaReports_Release(vr_handle object) {
  return Guard([&] { Handles().Release(object); });
}

// Runs without Guard, so asking for the message cannot replace it. Longer text is cut to fit: with
// a size of 5, four bytes and the terminating zero are written.
VR_API vr_status VessaReports_GetErrorInfo(char* buffer, size_t size) {
  if (!buffer || size == 0) return VR_E_INVALIDARG;
  const size_t n = std::min(size - 1, tLastError.size());
  std::memcpy(buffer, tLastError.data(), n);
  buffer[n] = 0;
  return VR_OK;
}

VR_API void VessaReports_FreeString(char* text) { std::free(text); }

VR_API vr_status VessaReports_GetIDsOfNames(vr_handle object, const char* name, int32_t* dispid) {
  return Guard([&] {
    Require(name);
    Require(dispid);
    // The search stays within the object's own class, so a method name of another interface is
    // reported as unknown. On failure *dispid is left as it was.
    const TClass c = Handles().ClassOf(object);
    for (const auto& e : DispatchTable())
      if (e.Class == c && SameText(e.Name, name)) {
        *dispid = e.DispId;
        return;
      }
    throw TAbiError{VR_E_UNKNOWNNAME, std::string("No method is named \"") + name + "\""};
  });
}

VR_API vr_status VessaReports_Invoke(vr_handle object, int32_t dispid, const vr_value* args, int32_t count,
                                     vr_value* result) {
  return Guard([&] {
    // Cleared before any check, so a failed call leaves an empty value and the caller finds no
    // text to free or handle to release.
    if (result) *result = vr_value{VR_VT_EMPTY, 0, nullptr, nullptr};
    const TDispatchEntry& entry = FindEntry(Handles().ClassOf(object), dispid);
    // The count must match exactly, as there are no optional arguments. A negative count fails
    // here too, before the loop.
    if (count != static_cast<int32_t>(entry.Args.size()))
      throw TAbiError{VR_E_BADPARAMCOUNT, std::string(entry.Name) + " takes " + std::to_string(entry.Args.size()) +
                                              " arguments"};
    if (count > 0) Require(args);
    TCallValues values;
    for (int32_t i = 0; i < count; ++i) {
      const vr_value& a = args[i];
      const TArg kind = entry.Args[static_cast<size_t>(i)];
      // An empty value may stand for a text and is passed on as empty text. Numbers and contexts
      // must carry exactly their own tag; nothing is converted between kinds.
      const bool ok = (kind == TArg::Text && (a.vt == VR_VT_BSTR || a.vt == VR_VT_EMPTY)) ||
                      (kind == TArg::Int && a.vt == VR_VT_I4) || (kind == TArg::Context && a.vt == VR_VT_UNKNOWN);
      if (!ok)
        throw TAbiError{VR_E_TYPEMISMATCH,
                        std::string(entry.Name) + ": argument " + std::to_string(i + 1) + " is of the wrong kind"};
      if (kind == TArg::Text) values.Texts.push_back(a.vt == VR_VT_BSTR ? In(a.s) : AnsiString());
      else if (kind == TArg::Int) values.Ints.push_back(a.i);
      else values.Context = static_cast<const vr_scripting_context*>(a.p);
    }
    // Whatever this raises goes to Guard, and the result stays empty.
    entry.Call(object, values);
    if (!result) return;
    switch (entry.Result) {
      case TResult::None: break;
      // Ownership of the text passes to the caller, who frees it with VessaReports_FreeString.
      // Without a result pointer the line above has returned, so no such copy is made.
      case TResult::Text: *result = vr_value{VR_VT_BSTR, 0, OutText(values.OutText), nullptr}; break;
      case TResult::Int: *result = vr_value{VR_VT_I4, values.OutInt, nullptr, nullptr}; break;
      case TResult::Bool: *result = vr_value{VR_VT_BOOL, values.OutInt, nullptr, nullptr}; break;
      case TResult::Handle: *result = vr_value{VR_VT_DISPATCH, values.OutInt, nullptr, nullptr}; break;
    }
  });
}

// ---- typed entry points ----

namespace {
// Runs the dispatch entry of dispid on an object that must be of class c
// (dispatch ids repeat between the interfaces).
vr_status Call(TClass c, vr_handle object, int32_t dispid, std::initializer_list<vr_value> args,
               vr_value* result = nullptr) {
  // Checks the class first, because Invoke goes by the object's real class: id 201 meant as
  // OnStartPage would run setReportProject on a project holder. This Guard ends before Invoke
  // enters its own.
  const vr_status st = Guard([&] {
    if (Handles().ClassOf(object) != c)
      throw TAbiError{VR_E_HANDLE, "The object of handle " + std::to_string(object) + " is of another class"};
  });
  if (st != VR_OK) return st;
  return VessaReports_Invoke(object, dispid, args.begin(), static_cast<int32_t>(args.size()), result);
}
// Borrows the caller's pointer for the call. A null is still tagged as text and arrives at the
// method as empty text.
vr_value Text(const char* s) { return vr_value{VR_VT_BSTR, 0, s, nullptr}; }
// Takes r by reference, because callers write Call(..., &r) and r in one argument list: the value
// is read only in here, after the call has filled it. On failure *out stays untouched.
vr_status TextOut(vr_status st, const vr_value& r, char** out) {
  if (st == VR_OK) *out = const_cast<char*>(r.s);
  return st;
}
// A global method without arguments that answers a whole number.
vr_status GlobalNumber(vr_handle g, int32_t disp, int32_t* out) {
  if (!out) return VR_E_INVALIDARG;
  // Left unset because Call may return before Invoke clears it; it is read only after VR_OK.
  vr_value r;
  const vr_status st = Call(TClass::Global, g, disp, {}, &r);
  if (st == VR_OK) *out = r.i;
  return st;
}
}  // namespace

VR_API vr_status VessaReportsGlobal_setReportProject(vr_handle g, const char* path, const char* name) {
  return Call(TClass::Global, g, kDispSetReportProject, {Text(path), Text(name)});
}
VR_API vr_status VessaReportsGlobal_setDataBasePath(vr_handle g, const char* path) {
  return Call(TClass::Global, g, kDispSetDataBasePath, {Text(path)});
}
VR_API vr_status VessaReportsGlobal_setIISName(vr_handle g, const char* iis_name) {
  return Call(TClass::Global, g, kDispSetIISName, {Text(iis_name)});
}
// On success the caller owns the text and frees it with VessaReports_FreeString.
VR_API vr_status VessaReportsGlobal_getIISName(vr_handle g, char** iis_name) {
  if (!iis_name) return VR_E_INVALIDARG;
  vr_value r;
  return TextOut(Call(TClass::Global, g, kDispGetIISName, {}, &r), r, iis_name);
}
VR_API vr_status VessaReportsGlobal_setViewerVer(vr_handle g, const char* ver_name) {
  return Call(TClass::Global, g, kDispSetViewerVer, {Text(ver_name)});
}
VR_API vr_status VessaReportsGlobal_setServerPath(vr_handle g, const char* server_path) {
  return Call(TClass::Global, g, kDispSetServerPath, {Text(server_path)});
}
VR_API vr_status VessaReportsGlobal_getInstance(vr_handle g, int32_t* instance) {
  return GlobalNumber(g, kDispGetInstance, instance);
}
// Answers 0 or 1: the method's bool travels in the same field as a whole number.
VR_API vr_status VessaReportsGlobal_getInstanc(vr_handle g, int32_t* ret_value) {
  return GlobalNumber(g, kDispGetInstanc, ret_value);
}
VR_API vr_status VessaReportsGlobal_loadReportConfig(vr_handle g) { return Call(TClass::Global, g, kDispLoadReportConfig, {}); }

VR_API vr_status Engine_OnStartPage(vr_handle e, const vr_scripting_context* context) {
  // A null context passes the kind check in Invoke and is refused by StartPage as an invalid
  // argument.
  return Call(TClass::Engine, e, kDispOnStartPage, {vr_value{VR_VT_UNKNOWN, 0, nullptr, context}});
}
VR_API vr_status Engine_OnEndPage(vr_handle e) { return Call(TClass::Engine, e, kDispOnEndPage, {}); }
VR_API vr_status Engine_CreateReportViewer(vr_handle e, const char* view_param) {
  return Call(TClass::Engine, e, kDispCreateReportViewer, {Text(view_param)});
}
VR_API vr_status Engine_InsertReport(vr_handle e, const char* report_name) {
  return Call(TClass::Engine, e, kDispInsertReport, {Text(report_name)});
}
VR_API vr_status Engine_BindReports(vr_handle e) { return Call(TClass::Engine, e, kDispBindReports, {}); }
VR_API vr_status Engine_SetReportParam(vr_handle e, const char* name, const char* value) {
  return Call(TClass::Engine, e, kDispSetReportParam, {Text(name), Text(value)});
}
// Handle 0 together with VR_OK means that the page has no data engine of that name; with another
// status the call itself failed. Any other handle is the caller's to release.
VR_API vr_status Engine_GetDataEngine(vr_handle e, const char* data_name, vr_handle* data_engine) {
  if (!data_engine) return VR_E_INVALIDARG;
  vr_value r;
  const vr_status st = Call(TClass::Engine, e, kDispGetDataEngine, {Text(data_name)}, &r);
  *data_engine = st == VR_OK ? static_cast<vr_handle>(r.i) : 0;
  return st;
}
VR_API vr_status Engine_toStringBuffer(vr_handle e, char** ret_str) {
  if (!ret_str) return VR_E_INVALIDARG;
  vr_value r;
  return TextOut(Call(TClass::Engine, e, kDispToStringBuffer, {}, &r), r, ret_str);
}

VR_API int32_t DataEngine_CreateNewDataEngine(vr_handle d, const char* connection_name, const char* sql,
                                              const char* data_source_name, int32_t data_source_type,
                                              const char* parent_source_name, const char* mast_source_name,
                                              const char* mast_index_name, const char* mast_detail_name) {
  vr_value r;
  const vr_status st = Call(TClass::DataEngine, d, kDispCreateNewDataEngine,
                            {Text(connection_name), Text(sql), Text(data_source_name),
                             vr_value{VR_VT_I4, data_source_type, nullptr, nullptr}, Text(parent_source_name),
                             Text(mast_source_name), Text(mast_index_name), Text(mast_detail_name)},
                            &r);
  // The status has no way out through this signature, so a failure becomes -1 and its message
  // waits in VessaReports_GetErrorInfo.
  return st == VR_OK ? r.i : -1;
}

// Registering and unregistering change nothing and succeed.
VR_API vr_status DllRegisterServer(void) { return VR_OK; }
VR_API vr_status DllUnregisterServer(void) { return VR_OK; }
// Makes the object itself at once, not a factory for it, and the caller owns its first reference.
VR_API vr_status DllGetClassObject(const char* class_id, vr_handle* object) {
  return VessaReports_CreateObject(class_id, object);
}
// Answers VR_FALSE while the table holds at least one object, whatever its reference count.
VR_API vr_status DllCanUnloadNow(void) { return Handles().Count() == 0 ? VR_OK : VR_FALSE; }
