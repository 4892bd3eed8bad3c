// Report names in expressions and scripts.
#include "engine/ReportNames.h"

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrBuildContext.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrReport.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

const char* const SystemVariableNames[kSystemVariableCount] = {
    "PAGE#",         "",           "DATE",        "TIME",   "LINE#",  "LINETHROUGH#",
    "COLUMN#",       "CURRENT#",   "TOTALPAGES",  "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR",
    "VMAJOR",        "VMINOR",     "VRELEASE",    "VBUILD", "REPORTDATE", "REPORTLASTCHANGE"};

TvrNameState::TvrNameState() {
  ScriptVariables.SetSorted(true);
  ConstantsList.SetSorted(true);
  FillConstantsList(ConstantsList);
}

TvrNameState& NameState() {
  static TvrNameState s;
  return s;
}

void FillConstantsList(TvrVariables& list) {
  struct C {
    const char* name;
    long long value;
  };
  static const C kInts[] = {
      {"clWhite", 16777215}, {"clBlack", 0},         {"clMaroon", 128},      {"clGreen", 32768},
      {"clOlive", 32896},    {"clNavy", 8388608},    {"clPurple", 8388736},  {"clTeal", 8421376},
      {"clGray", 8421504},   {"clSilver", 12632256}, {"clRed", 255},         {"clLime", 65280},
      {"clYellow", 65535},   {"clBlue", 16711680},   {"clFuchsia", 16711935}, {"clAqua", 16776960},
      {"clTransparent", 536870911},
      {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrYes", 6}, {"mrNo", 7},
      {"fsBold", 2}, {"fsItalic", 1}, {"fsUnderline", 4}, {"fsStrikeOut", 8},
      {"vrftNone", 0}, {"vrftRight", 1}, {"vrftBottom", 2}, {"vrftLeft", 4}, {"vrftTop", 8},
      {"vrtaLeft", 0}, {"vrtaRight", 1}, {"vrtaCenter", 2}, {"vrtaVertical", 4}, {"vrtaMiddle", 8},
      {"vrtaDown", 16},
      {"baNone", 0}, {"baLeft", 1}, {"baRight", 2}, {"baCenter", 3}, {"baWidth", 4}, {"baBottom", 5},
      {"baTop", 6}, {"baRest", 7},
      {"psSolid", 0}, {"psDash", 1}, {"psDot", 2}, {"psDashDot", 3}, {"psDashDotDot", 4}, {"psDouble", 5},
      {"mb_Ok", 0}, {"mb_OkCancel", 1}, {"mb_YesNo", 4}, {"mb_YesNoCancel", 3}, {"mb_IconError", 16},
      {"mb_IconQuestion", 32}, {"mb_IconInformation", 64}, {"mb_IconWarning", 48},
  };
  for (const auto& c : kInts) list.SetVariable(c.name, Variant(c.value));
  static const char* const kSystemColours[] = {
      "clScrollBar",   "clBackground",  "clActiveCaption", "clInactiveCaption", "clMenu",
      "clWindow",      "clWindowFrame", "clMenuText",      "clWindowText",      "clCaptionText",
      "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight",    "clHighlightText",
      "clBtnFace",     "clBtnShadow",   "clGrayText",      "clBtnText",         "clInactiveCaptionText",
      "clBtnHighlight", "cl3DDkShadow", "cl3DLight",       "clInfoText",        "clInfoBk"};
  for (int i = 0; i < 25; ++i) list.SetVariable(kSystemColours[i], Variant(-16777216LL + i));
  list.SetVariable("CRLF", Variant("\r\n"));
  list.SetVariable("Null", Variant());
}

// --- TvrReport: names and functions ---

namespace {

AnsiString Text(const Variant& v) { return v.IsNullOrEmpty() ? AnsiString() : v.AsString(); }

Variant Calculate(const AnsiString& text) {
  TvrParser* p = Engine().GlobalParser;
  return p ? p->Calculate(text) : Variant();
}

}  // namespace

void SplitObjectProperty(const AnsiString& name, TvrObject*& object, AnsiString& propName) {
  auto& st = Engine();
  object = st.CurView;
  propName = name;
  size_t dot = name.find('.');
  if (dot != AnsiString::npos) {
    AnsiString objName = name.substr(0, dot);
    propName = name.substr(dot + 1, 255);
    AnsiString up = UpperCase(objName);
    TvrReport* r = st.CurReport;
    if (up.size() > 4 && up.rfind("PAGE", 0) == 0 && up[4] >= '0' && up[4] <= '9') {
      int n = StrToIntDef(up.substr(4), 0);
      object = r ? r->PageObject(n) : nullptr;
    } else {
      object = r ? r->FindObject(objName) : nullptr;
      if (!object && st.CurView && st.CurView->HasProperty(UpperCase(objName))) {
        // A compound property such as Font.Name of the current view.
        object = st.CurView;
        propName = name;
      }
    }
  }
  if (object) object->EnsurePropertyList();
}

void TvrReport::BindGlobalParser() {
  TvrParser* p = Engine().GlobalParser;
  if (!p) return;
  p->OnGetValue = [this](const AnsiString& n, Variant& v) { GetVariableValue(n, v); };
  p->OnCallFunction = [this](const AnsiString& n, const Variant& a, const Variant& b, const Variant& c, Variant& v) {
    CallReportFunction(n, a, b, c, v);
  };
}

void TvrReport::GetVariableValue(const AnsiString& name, Variant& value) {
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

// --- TInterpretator ---

void TInterpretator::GetValue(const AnsiString& name, Variant& value) {
  auto& sv = NameState().ScriptVariables;
  if (name.size() >= 8 && SameText(name.substr(0, 8), "FunParam")) {
    int i = sv.IndexOf(name);
    if (i >= 0) {
      value = sv.GetValue(i);
      return;
    }
  }
  value = Variant();
  TvrParser* p = Engine().GlobalParser;
  if (p && p->OnGetValue) p->OnGetValue(name, value);
}

void TInterpretator::CallFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                  Variant& value) {
  TvrParser* p = Engine().GlobalParser;
  if (p && p->OnCallFunction) p->OnCallFunction(name, p1, p2, p3, value);
}

void TInterpretator::SetValue(const AnsiString& name, const Variant& value) {
  auto& sv = NameState().ScriptVariables;
  int i = sv.IndexOf(name);
  if (i >= 0) {
    sv.SetValue(i, value);
    return;
  }
  TvrReport* r = Engine().CurReport;
  if (r && r->SetDictionaryValue(name, value)) return;
  AnsiString up = UpperCase(name);
  if (up == "MODALRESULT" || up == "CURY" || up == "PROGRESS") {
    if (r && r->BuildContext) r->BuildContext->SetBuildValue(up, value);
    return;
  }
  TvrObject* obj = nullptr;
  AnsiString prop;
  SplitObjectProperty(name, obj, prop);
  if (obj && obj->HasProperty(UpperCase(prop))) {
    obj->SetPropertyValue(UpperCase(prop), value);
    return;
  }
  sv.SetVariable(name, value);
}

}  // namespace vr
