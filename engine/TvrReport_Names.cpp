// The report component's names: its dictionary's variables, its objects and
// template pages by name and number, the value and function callbacks of the
// global parser during a build (system variables, script variables, named
// constants, object properties) and the procedures scripts call.
#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/TvrBuildContext.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrParser.h"
#include "engine/TvrReport.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

namespace {

AnsiString Text(const Variant& v) { return v.IsNullOrEmpty() ? AnsiString() : v.AsString(); }

Variant Calculate(const AnsiString& text) {
  TvrParser* p = Engine().GlobalParser;
  return p ? p->Calculate(text) : Variant();
}

}  // namespace

bool TvrReport::GetDictionaryValue(const AnsiString& name, Variant& value) {
  if (Dictionary.GetCachedFieldValue(name, value)) return true;
  if (!Dictionary.IsVariable(name)) return false;
  Dictionary.GetValue(name, value);
  return true;
}

bool TvrReport::SetDictionaryValue(const AnsiString& name, const Variant& value) {
  const int i = Dictionary.Variables.IndexOf(name);
  if (i < 0) return false;
  Dictionary.Variables.SetValue(i, value);
  return true;
}

TvrObject* TvrReport::FindObject(const AnsiString& name) {
  for (int p = 0; p < Pages.Count(); ++p)
    if (TvrView* v = Pages[p].FindObject(name)) return v;
  return nullptr;
}

TvrObject* TvrReport::PageObject(int pageNo) {
  return pageNo >= 1 && pageNo <= Pages.Count() ? Pages.Pages(pageNo - 1) : nullptr;
}

// The report whose callbacks the global parser holds, so that a report going
// away takes them with it and no later expression calls into a freed report.
// Per context, as the parser is.
namespace {
struct TParserBinding {
  TvrReport* Report = nullptr;
};
TvrReport*& ParserBoundReport() { return CurrentContextPart<TParserBinding>().Report; }
}  // namespace

void UnbindGlobalParser(TvrReport* report) {
  if (ParserBoundReport() != report) return;
  ParserBoundReport() = nullptr;
  if (TvrParser* p = Engine().GlobalParser) {
    p->OnGetValue = nullptr;
    p->OnCallFunction = nullptr;
  }
}

void TvrReport::BindGlobalParser() {
  TvrParser* p = Engine().GlobalParser;
  if (!p) return;
  ParserBoundReport() = this;
  p->OnGetValue = [this](const AnsiString& n, Variant& v) { GetVariableValue(n, v); };
  p->OnCallFunction = [this](const AnsiString& n, const Variant& a, const Variant& b, const Variant& c, Variant& v) {
    CallReportFunction(n, a, b, c, v);
  };
}

void TvrReport::GetVariableValue(const AnsiString& name, Variant& value) {
  // A data field found before, as most names of a build are, answers at
  // once when no handler of the caller's comes first.
  if (!OnGetValue && Dictionary.GetCachedFieldValue(name, value)) return;
  auto& ns = NameState();
  value = Variant();
  if (OnGetValue) OnGetValue(name, value);
  if (!value.IsEmpty()) return;
  value = Variant(0);
  if (GetDictionaryValue(name, value)) return;
  if (name == "VALUE") {
    value = ns.CurValue;
    return;
  }
  for (const char* sys : SystemVariableNames) {
    if (!*sys || name != sys) continue;
    if (name == "DATE" || name == "TIME") {
      // A build answers with the moment it started; outside one, the clock.
      if (BuildContext && BuildContext->GetBuildValue(name, value)) return;
      value = Variant::FromDateTime(name == "DATE" ? DateOf(Now()) : TimeOf(Now()));
    } else if (name == "REPORTCOMMENT") value = Variant(ReportComment);
    else if (name == "REPORTNAME") value = Variant(ReportName);
    else if (name == "REPORTAUTOR") value = Variant(ReportAuthor);
    else if (name == "VMAJOR") value = Variant(ReportVersionMajor);
    else if (name == "VMINOR") value = Variant(ReportVersionMinor);
    else if (name == "VRELEASE") value = Variant(ReportVersionRelease);
    else if (name == "VBUILD") value = Variant(ReportVersionBuild);
    else if (name == "REPORTDATE") value = Variant::FromDateTime(ReportCreated);
    else if (name == "REPORTLASTCHANGE") value = Variant::FromDateTime(ReportModified);
    else if (!(BuildContext && BuildContext->GetBuildValue(name, value))) value = Variant(0);
    return;
  }
  if (name == "CALCWIDTH") {
    if (!(BuildContext && BuildContext->GetBuildValue(name, value))) value = Variant(0);
    return;
  }
  int i = ns.ScriptVariables.IndexOf(name);
  if (i >= 0) {
    value = ns.ScriptVariables.GetValue(i);
    return;
  }
  value = Variant();
  GetSystemVariable(name, value);
  if (!value.IsEmpty()) return;
  if (name != ns.EvaluatingName) {
    ns.EvaluatingName = name;
    try {
      value = Calculate(name);
    } catch (...) {
      ns.EvaluatingName.clear();
      throw;
    }
    ns.EvaluatingName.clear();
  }
}

void TvrReport::GetSystemVariable(const AnsiString& name, Variant& value) {
  if (name == "FINALPASS") {
    TvrReport* master = Engine().MasterReport ? Engine().MasterReport : this;
    value = Variant(master->FinalPass);
    return;
  }
  if (name == "CURY" || name == "FREESPACE" || name == "PAGEHEIGHT" || name == "PAGEWIDTH") {
    if (BuildContext && BuildContext->GetBuildValue(name, value)) return;
  }
  TvrObject* obj = nullptr;
  AnsiString prop;
  SplitObjectProperty(name, obj, prop);
  if (obj) {
    Variant v = obj->GetPropertyValue(UpperCase(prop));
    if (!v.IsNull()) {
      value = v;
      return;
    }
  }
  int i = NameState().ConstantsList.IndexOf(name);
  if (i >= 0) value = NameState().ConstantsList.GetValue(i);
}

void TvrReport::CallReportFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                   Variant& value) {
  value = Variant("0");
  for (const auto& lib : Registries().FunctionLibraries)
    if (lib->OnFunction(name, p1, p2, p3, value)) return;
  CallScriptProcedure(name, p1, p2, p3, value);
  if (OnUserFunction) OnUserFunction(name, p1, p2, p3, value);
}

void TvrReport::CallScriptProcedure(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                    Variant& value) {
  auto& ns = NameState();
  AnsiString a1 = Trim(Text(p1));
  if (name == "STOPREPORT") {
    if (Engine().CurReport) Engine().CurReport->Terminated = true;
    return;
  }
  if (name == "NEWPAGE" || name == "NEWCOLUMN" || name == "SHOWBAND") {
    // SHOWBAND(Child1) names the band by the text written, not by a value;
    // the name written as a quoted text, SHOWBAND('Child1'), still names it.
    AnsiString band = name == "SHOWBAND" ? a1 : AnsiString();
    if (band.size() >= 2 && band.front() == '\'' && band.back() == '\'') band = band.substr(1, band.size() - 2);
    if (BuildContext) BuildContext->CallBuildProcedure(name, band);
    return;
  }
  if (name == "INC" || name == "DEC") {
    Variant v;
    GetVariableValue(UpperCase(a1), v);
    v = name == "INC" ? VarAdd(v, Variant(1)) : VarSub(v, Variant(1));
    if (Engine().GlobalInterpreter) Engine().GlobalInterpreter->SetValue(a1, v);
    return;
  }
  if (name == "SETARRAY" || name == "GETARRAY") {
    if (a1.find('.') != AnsiString::npos) {
      TvrObject* obj = nullptr;
      AnsiString prop;
      SplitObjectProperty(a1, obj, prop);
      if (!obj) return;
      Variant index = Calculate(Text(p2));
      if (name == "SETARRAY") obj->CallMethod("SETINDEXPROPERTY", Variant(UpperCase(prop)), index, Calculate(Text(p3)));
      else value = obj->CallMethod("GETINDEXPROPERTY", Variant(UpperCase(prop)), index, Variant());
      return;
    }
    Variant index = Calculate(Text(p2));
    AnsiString indexText = index.IsString() ? index.RawString() : IntToStr(index.AsInt64());
    AnsiString var = "Arr_" + a1 + "_" + indexText;
    if (name == "SETARRAY") ns.ScriptVariables.SetVariable(var, Calculate(Text(p3)));
    else value = ns.ScriptVariables.GetVariable(var);
    return;
  }
  // Object.Method, or a method of the current view (Hide, CalcHeight ...);
  // whatever the method answers, Null included, is the result.
  TvrObject* obj = nullptr;
  AnsiString method;
  SplitObjectProperty(name, obj, method);
  if (obj) value = obj->CallMethod(UpperCase(method), p1, p2, p3);
}

}  // namespace vr
