// libVessaReportViewer.so: the C interface over the report viewer control.
//
// The handle table maps 32-bit ids to controls. Each entry holds the control
// widget and what the library adds around it: the page adapter that turns
// the host's page callbacks into the page window and document the control
// talks to, the event sink that hands the control's events to the host's
// callbacks and to the JSON event lines, the dispatch table and the JSON
// command channel. A call keeps its entry alive to its end, so a host that
// releases a control from inside one of its callbacks does not pull it away
// under the running call.
//
// The control's widget may have a parent of the host's, which then owns it
// as Qt parents do: when the parent goes first, the entry notices (the
// widget is watched) and answers VRV_E_HANDLE from then on.
#include "viewer/control/abi/VessaReportViewer.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "viewer/TViewerPage.h"
#include "viewer/control/TJsonCommandChannel.h"
#include "viewer/control/TVessaReportDispatch.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "output/forms/TQtPreview.h"
#include "output/forms/TQtPreviewForm.h"

namespace vr {
namespace {

// An error of this interface itself (a bad handle or argument); carries its
// status.
struct TAbiError {
  vrv_status Status;
  std::string Message;
};

thread_local std::string tLastError;

// The names InitApplication's arguments give the page's objects.
constexpr const char* kPageWindowName = "window";
constexpr const char* kPageDocumentName = "document";

std::string Out(const AnsiString& cp936) { return Cp936ToUtf8Lossy(cp936); }

AnsiString In(const char* utf8) {
  if (!utf8) return {};
  try {
    return Utf8ToCp936(utf8);
  } catch (const EEncodingError& e) {
    throw TAbiError{VRV_E_INVALIDARG, std::string("A text is no UTF-8: ") + e.what()};
  }
}

char* OutText(const std::string& utf8) {
  char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
  if (!out) throw std::bad_alloc();
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  return out;
}

// The host's page behind the page window and document. The control keeps
// pointers to it for as long as it lives, so it lives as long as the entry;
// a new page only replaces the callbacks.
class TAbiPage : public TViewerPageWindow, public TViewerPageDocument {
 public:
  vrv_page Page{};

  void SetStatusText(const AnsiString& text) override {
    if (Page.set_status_text) Page.set_status_text(Page.user, Out(text).c_str());
  }
  void Open(const AnsiString& url, const AnsiString& target, const AnsiString& features, bool replace) override {
    if (Page.open) Page.open(Page.user, Out(url).c_str(), Out(target).c_str(), Out(features).c_str(), replace ? 1 : 0);
  }
  void Close() override {
    if (Page.close) Page.close(Page.user);
  }
  void SetTitle(const AnsiString& title) override {
    if (Page.set_title) Page.set_title(Page.user, Out(title).c_str());
  }
};

// The one sink connected to the control: the host's callbacks first (they
// may change a pressed key), then the JSON event lines.
class TAbiEventSink : public IVessaReportFormXEvents {
 public:
  vrv_event_sink Sink{};
  IVessaReportFormXEvents* Lines = nullptr;

  void OnActivate() override { Raise(Sink.on_activate, &IVessaReportFormXEvents::OnActivate); }
  void OnClick() override { Raise(Sink.on_click, &IVessaReportFormXEvents::OnClick); }
  void OnCreate() override { Raise(Sink.on_create, &IVessaReportFormXEvents::OnCreate); }
  void OnDblClick() override { Raise(Sink.on_dbl_click, &IVessaReportFormXEvents::OnDblClick); }
  void OnDestroy() override { Raise(Sink.on_destroy, &IVessaReportFormXEvents::OnDestroy); }
  void OnDeactivate() override { Raise(Sink.on_deactivate, &IVessaReportFormXEvents::OnDeactivate); }
  void OnPaint() override { Raise(Sink.on_paint, &IVessaReportFormXEvents::OnPaint); }
  void OnKeyPress(int16_t& key) override {
    if (Sink.on_key_press) Sink.on_key_press(Sink.user, &key);
    if (Lines) Lines->OnKeyPress(key);
  }

 private:
  void Raise(void (*callback)(void*), void (IVessaReportFormXEvents::*line)()) {
    if (callback) callback(Sink.user);
    if (Lines) (Lines->*line)();
  }
};

// One control of the table and what the library keeps beside it. The
// control goes first (its destruction may still raise events and talk to
// the page).
struct TControlEntry {
  TAbiPage Page;
  TAbiEventSink Events;
  TVessaReportMain* Control = nullptr;  // owned unless a parent took it
  QPointer<QWidget> Alive;              // empties when the widget is gone
  std::unique_ptr<TVessaReportDispatch> Dispatch;
  std::unique_ptr<TJsonCommandChannel> Channel;
  int References = 1;

  TPageResolver Resolver() {
    return {[this](const AnsiString& name) -> TViewerPageWindow* { return name == kPageWindowName ? &Page : nullptr; },
            [this](const AnsiString& name) -> TViewerPageDocument* {
              return name == kPageDocumentName ? &Page : nullptr;
            }};
  }

  ~TControlEntry() {
    Channel.reset();
    Dispatch.reset();
    if (Alive) delete Alive.data();
  }
};

class THandleTable {
 public:
  vrv_handle Add(std::shared_ptr<TControlEntry> entry) {
    std::lock_guard<std::mutex> hold(lock_);
    vrv_handle h;
    do h = next_++;
    while (h == 0 || entries_.count(h));
    entries_.emplace(h, std::move(entry));
    return h;
  }
  // The entry of a live control; the copy keeps it for the call.
  std::shared_ptr<TControlEntry> Get(vrv_handle h) {
    std::shared_ptr<TControlEntry> e;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = entries_.find(h);
      if (it != entries_.end()) e = it->second;
    }
    if (!e) throw TAbiError{VRV_E_HANDLE, "No control has the handle " + std::to_string(h)};
    if (!e->Alive)
      throw TAbiError{VRV_E_HANDLE, "The control of handle " + std::to_string(h) + " went with its parent widget"};
    return e;
  }
  void AddRef(vrv_handle h) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = entries_.find(h);
    if (it == entries_.end()) throw TAbiError{VRV_E_HANDLE, "No control has the handle " + std::to_string(h)};
    ++it->second->References;
  }
  void Release(vrv_handle h) {
    std::shared_ptr<TControlEntry> gone;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto it = entries_.find(h);
      if (it == entries_.end()) throw TAbiError{VRV_E_HANDLE, "No control has the handle " + std::to_string(h)};
      if (--it->second->References > 0) return;
      gone = std::move(it->second);
      entries_.erase(it);
    }
    // The control goes here, outside the lock (or at the end of a call
    // still running on it).
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
  }

 private:
  std::mutex lock_;
  std::map<vrv_handle, std::shared_ptr<TControlEntry>> entries_;
  vrv_handle next_ = 1;
};

THandleTable& Handles() {
  static THandleTable table;
  return table;
}

// Runs a call, turning what it raises into a status and a message.
template <class F>
vrv_status Guard(F f) {
  try {
    f();
    return VRV_OK;
  } catch (const TAbiError& e) {
    tLastError = e.Message;
    return e.Status;
  } catch (const std::exception& e) {
    tLastError = Cp936ToUtf8Lossy(e.what());
    return VRV_E_FAIL;
  } catch (...) {
    tLastError = "Unknown error";
    return VRV_E_FAIL;
  }
}

void Require(const void* p) {
  if (!p) throw TAbiError{VRV_E_INVALIDARG, "A required pointer is null"};
}

// Widgets live on the thread of the application.
void RequireGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app))
    throw TAbiError{VRV_E_INVALIDARG, "The host runs no QApplication: a control is a widget"};
  if (QThread::currentThread() != app->thread())
    throw TAbiError{VRV_E_INVALIDARG, "A control is called on the thread of the application only"};
}

std::shared_ptr<TControlEntry> EntryOf(vrv_handle h) {
  RequireGuiThread();
  return Handles().Get(h);
}

vrv_handle CreateControl(QWidget* parent) {
  RequireGuiThread();
  auto e = std::make_shared<TControlEntry>();
  e->Control = new TVessaReportMain(parent);
  e->Alive = e->Control;
  e->Control->SetEventSink(&e->Events);
  e->Dispatch = std::make_unique<TVessaReportDispatch>(*e->Control, e->Resolver());
  e->Channel = std::make_unique<TJsonCommandChannel>(*e->Control, e->Resolver());
  return Handles().Add(std::move(e));
}

vrv_status StatusOf(HRESULT hr) {
  if (hr >= 0) return VRV_OK;
  switch (hr) {
    case kHrUnknownName: return VRV_E_UNKNOWNNAME;
    case kHrBadParamCount: return VRV_E_BADPARAMCOUNT;
    case kHrTypeMismatch: return VRV_E_TYPEMISMATCH;
    case kHrMemberNotFound: return VRV_E_MEMBERNOTFOUND;
    case kHrInvalidArg: return VRV_E_INVALIDARG;
    default: return VRV_E_FAIL;
  }
}

TDispValue ValueIn(const vrv_value& v, int32_t index) {
  switch (v.vt) {
    case VRV_VT_EMPTY:
    case VRV_VT_NULL: return TDispValue{};
    case VRV_VT_I2: return TDispValue::OfInt(static_cast<int16_t>(v.i));
    case VRV_VT_I4: return TDispValue::OfInt(v.i);
    case VRV_VT_BOOL: return TDispValue::OfBool(v.i != 0);
    case VRV_VT_BSTR: return TDispValue::OfText(In(v.s));
    default:
      throw TAbiError{VRV_E_TYPEMISMATCH, "Argument " + std::to_string(index + 1) + " is of a kind (" +
                                              std::to_string(v.vt) + ") that no member takes"};
  }
}

vrv_value ValueOut(const TDispValue& v) {
  switch (v.Kind) {
    case TDispValue::vkEmpty: break;
    case TDispValue::vkInt: return vrv_value{VRV_VT_I4, v.Int, nullptr};
    case TDispValue::vkBool: return vrv_value{VRV_VT_BOOL, v.Int != 0 ? VRV_TRUE : 0, nullptr};
    case TDispValue::vkText: return vrv_value{VRV_VT_BSTR, 0, OutText(Out(v.Text))};
  }
  return vrv_value{VRV_VT_EMPTY, 0, nullptr};
}

bool IsOurClass(const AnsiString& id) {
  AnsiString bare = formx::kClassId;  // with braces
  bare = bare.substr(1, bare.size() - 2);
  return SameText(id, formx::kClassId) || SameText(id, bare) || SameText(id, formx::kClassName);
}

}  // namespace
}  // namespace vr

using namespace vr;

VRV_API vrv_status VessaViewer_CreateControl(void* parent, vrv_handle* control) {
  return Guard([&] {
    Require(control);
    *control = 0;
    *control = CreateControl(static_cast<QWidget*>(parent));
  });
}

VRV_API vrv_status VessaViewer_GetWidget(vrv_handle control, void** widget) {
  return Guard([&] {
    Require(widget);
    *widget = nullptr;
    *widget = static_cast<QWidget*>(EntryOf(control)->Control);
  });
}

VRV_API vrv_status VessaViewer_AddRef(vrv_handle control) {
  return Guard([&] { Handles().AddRef(control); });
}

VRV_API vrv_status VessaViewer_Release(vrv_handle control) {
  return Guard([&] {
    RequireGuiThread();
    Handles().Release(control);
  });
}

VRV_API vrv_status VessaViewer_GetErrorInfo(char* buffer, size_t size) {
  if (!buffer || size == 0) return VRV_E_INVALIDARG;
  const size_t n = std::min(size - 1, tLastError.size());
  std::memcpy(buffer, tLastError.data(), n);
  buffer[n] = 0;
  return VRV_OK;
}

VRV_API void VessaViewer_FreeString(char* text) { std::free(text); }

VRV_API void VessaViewer_ClearValue(vrv_value* value) {
  if (!value) return;
  if (value->vt == VRV_VT_BSTR) std::free(const_cast<char*>(value->s));
  *value = vrv_value{VRV_VT_EMPTY, 0, nullptr};
}

VRV_API vrv_status VessaViewer_GetIDsOfNames(vrv_handle control, const char* name, int32_t* dispid) {
  return Guard([&] {
    Require(name);
    Require(dispid);
    EntryOf(control);
    if (TVessaReportDispatch::GetIDsOfNames(name, *dispid) != kHrOk)
      throw TAbiError{VRV_E_UNKNOWNNAME, std::string("No member is named \"") + name + "\""};
  });
}

VRV_API vrv_status VessaViewer_Invoke(vrv_handle control, int32_t dispid, int32_t flags, const vrv_value* args,
                                      int32_t count, vrv_value* result, int32_t* hresult) {
  if (result) *result = vrv_value{VRV_VT_EMPTY, 0, nullptr};
  if (hresult) *hresult = kHrOk;
  return Guard([&] {
    auto e = EntryOf(control);
    if (count < 0) throw TAbiError{VRV_E_INVALIDARG, "A negative number of arguments"};
    if (count > 0) Require(args);
    std::vector<TDispValue> in;
    for (int32_t i = 0; i < count; ++i) in.push_back(ValueIn(args[i], i));
    TDispValue out;
    AnsiString error;
    const HRESULT hr = e->Dispatch->Invoke(dispid, flags, in, out, error);
    if (hresult) *hresult = hr;
    if (hr < 0) throw TAbiError{StatusOf(hr), Out(error)};
    if (result) *result = ValueOut(out);
  });
}

VRV_API vrv_status VessaViewer_SetEventSink(vrv_handle control, const vrv_event_sink* sink) {
  return Guard([&] {
    auto e = EntryOf(control);
    e->Events.Sink = sink ? *sink : vrv_event_sink{};
    // The control was created before the host listened: the host's
    // callbacks hear of it once they connect.
    if (sink && sink->on_create) sink->on_create(sink->user);
  });
}

VRV_API vrv_status VessaViewer_SetPage(vrv_handle control, const vrv_page* page) {
  return Guard([&] {
    auto e = EntryOf(control);
    e->Page.Page = page ? *page : vrv_page{};
  });
}

VRV_API vrv_status VessaViewer_RunCommand(vrv_handle control, const char* line, char** answer) {
  return Guard([&] {
    Require(line);
    Require(answer);
    *answer = nullptr;
    auto e = EntryOf(control);
    *answer = OutText(e->Channel->Run(line));
  });
}

VRV_API vrv_status VessaViewer_SetEventLines(vrv_handle control, vrv_event_line callback, void* user) {
  return Guard([&] {
    auto e = EntryOf(control);
    if (!callback) {
      e->Events.Lines = nullptr;
      e->Channel->SetEventWriter(nullptr);
      return;
    }
    e->Channel->SetEventWriter([callback, user](const std::string& line) { callback(user, line.c_str()); });
    const bool connects = e->Events.Lines == nullptr;
    e->Events.Lines = &e->Channel->Events();
    if (connects) e->Events.Lines->OnCreate();
  });
}

// Nothing is registered: there is no system registry of controls here, and a
// host finds the control by loading this library. Both succeed.
VRV_API vrv_status DllRegisterServer(void) { return VRV_OK; }
VRV_API vrv_status DllUnregisterServer(void) { return VRV_OK; }

VRV_API vrv_status DllGetClassObject(const char* class_id, vrv_handle* control) {
  return Guard([&] {
    Require(class_id);
    Require(control);
    *control = 0;
    if (!IsOurClass(In(class_id)))
      throw TAbiError{VRV_E_CLASSNOTAVAILABLE, std::string("No class \"") + class_id + "\" in this library"};
    *control = CreateControl(nullptr);
  });
}

VRV_API vrv_status DllCanUnloadNow(void) { return Handles().Count() == 0 ? VRV_OK : VRV_FALSE; }

VRV_API vrv_status VessaViewer_FindText(vrv_handle control, const char* text, int32_t* x, int32_t* y) {
  return Guard([&] {
    Require(text);
    Require(x);
    Require(y);
    const auto e = EntryOf(control);
    auto* preview = dynamic_cast<TQtPreview*>(e->Control->CurrentPreview());
    if (!preview) throw TAbiError{VRV_E_FAIL, "The control shows no report"};
    TQtPreviewForm& window = preview->Window();
    window.StartSearch(In(text), true, true);
    const TRect mark = window.MarkRect();
    if (!window.Found() || mark.IsEmpty())
      throw TAbiError{VRV_E_FAIL, std::string("No text of the shown report holds \"") + text + "\""};
    const QPoint centre((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2);
    const QPoint at = window.PBox->mapTo(e->Control, centre);
    *x = at.x();
    *y = at.y();
  });
}
