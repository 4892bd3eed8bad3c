// Shared engine routines.
#include "engine/EngineUtils.h"

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReportLink.h"
#include "engine/TvrView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// Per context: a run (the batch tool's, the main job's) installs its hooks
// for the reports it builds.
TOstraHackGlobals& OstraHackGlobals() { return CurrentContextPart<TOstraHackGlobals>(); }

// Text ids of the calculation error.
inline constexpr int kTextCalcError = 55200;   // "计算时发生错误"
inline constexpr int kTextReport = 55201;      // "报表:"
inline constexpr int kTextObject = 55202;      // "对象:"

// Expects to be called while CurView and CurReport still point at the failing object and its
// report, since the text is built from them; either may be null, and then its part stays empty.
void ReportCalcError(const std::exception& e) {
  auto& st = Engine();
  st.LoadError = true;
  st.LoadErrorText = LoadLocaleStr(kTextCalcError);
  AnsiString objectLine;
  if (st.CurView) {
    for (int i = 0; i < st.CurView->Memo.Count(); ++i) st.LoadErrorText += "\r" + st.CurView->Memo[i];
    objectLine = LoadLocaleStr(kTextObject) + " " + st.CurView->Name + "\r";
  }
  const char* msg = e.what();
  st.LoadErrorText += "\r\r" + LoadLocaleStr(kTextReport) + " " + (st.CurReport ? ReportLinkOf(st.CurReport)->Component().Name() : "") + "\r" +
                      objectLine + "\r" + msg;
  // The outermost report is told to stop, so an error in a nested report ends the whole build.
  // Without a master report the error is just recorded.
  if (st.MasterReport) ReportLinkOf(st.MasterReport)->Terminate();
}

namespace {

// Splits at the first dot: the part before, and the rest (at most 255 bytes).
void SplitAtDot(const AnsiString& name, AnsiString& first, AnsiString& rest) {
  // Without a dot p is npos, so `first` takes the whole name and `rest` is empty.
  size_t p = name.find('.');
  first = name.substr(0, p);
  rest = p == AnsiString::npos ? AnsiString() : name.substr(p + 1, 255);
}

// An undotted name is looked up in `owner`; a dotted one ignores `owner` and starts from a global
// container. "A.B" finds B in A, and "A.B.C" finds C in B in A. A fourth part is not split off:
// "A.B.C.D" looks for "C.D" in B.
TComponent* Resolve(TComponent* owner, const AnsiString& name) {
  auto& hook = OstraHackGlobals().FindComponentHook;
  if (name.find('.') == AnsiString::npos) {
    AnsiString compName = name;
    if (hook) hook(owner ? owner->Name() : AnsiString(), compName);
    return owner ? owner->FindComponent(compName) : nullptr;
  }
  AnsiString first, rest;
  SplitAtDot(name, first, rest);
  TComponent* container;
  if (hook) {
    AnsiString scratch;
    // An installed hook replaces the global lookup here: its result is the container, and a null
    // from it ends the search. The other hook calls ignore the result.
    container = hook(first, scratch);
  } else {
    container = FindGlobalComponent(first);
  }
  if (!container) return nullptr;
  if (rest.find('.') == AnsiString::npos) {
    if (hook) hook(first, rest);
    return container->FindComponent(rest);
  }
  AnsiString second, third;
  SplitAtDot(rest, second, third);
  TComponent* level2 = container->FindComponent(second);
  if (hook) hook(second, third);
  return level2 ? level2->FindComponent(third) : nullptr;
}

}  // namespace

TComponent* FindComponentByPath(TComponent* owner, const AnsiString& name) {
  try {
    return Resolve(owner, name);
  } catch (const std::exception&) {
    // Whatever was thrown, by a hook too, is replaced, and its own message is lost. A plain miss
    // returns null and does not pass here.
    throw EClassNotFound("Missing " + name);
  }
}

TComponent* FindReportComponent(const AnsiString& name) {
  // Without an owner a bare name finds nothing, while a dotted name can still be resolved.
  TvrReportLink* r = ReportLinkOf(Engine().CurReport);
  return FindComponentByPath(r ? r->Component().Owner() : nullptr, name);
}

void GetComponentNames(TComponent* owner, const std::function<bool(TComponent*)>& isOfClass, TStringList& list,
                       TComponent* excluded) {
  list.Clear();
  std::vector<TComponent*> containers;
  for (TComponent* g : GlobalComponents()) containers.push_back(g);
  // Data modules hosted by a design-time data-module form.
  for (TComponent* g : GlobalComponents())
    if (std::string_view(g->ClassName()) == "TDataModuleForm")
      for (TComponent* c : g->ComponentList())
        if (dynamic_cast<TDataModule*>(c)) containers.push_back(c);
  for (TComponent* cont : containers) {
    // A hidden container drops out with everything it owns.
    if (cont->Name().rfind(kHiddenComponentPrefix, 0) == 0) continue;
    for (TComponent* c : cont->ComponentList()) {
      // The caller's test runs last, so it never sees hidden or excluded components.
      if (c->Name().rfind(kHiddenComponentPrefix, 0) == 0 || c == excluded || !isOfClass(c)) continue;
      // These are forms that FindComponentByPath takes back with the same owner: "Query1" for the
      // owner's own component, "Data1.Query1" for one in container Data1. A null owner makes every
      // name qualified.
      list.Add(cont == owner ? c->Name() : cont->Name() + "." + c->Name());
    }
  }
}

AnsiString GetWindowsVersionText() { return {}; }

}  // namespace vr
