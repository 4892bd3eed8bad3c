// Report names in expressions and scripts.
#include "engine/ReportNames.h"

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrBuildContext.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrReportLink.h"
#include "engine/TvrView.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

// Resolves the names that expressions and scripts use, and fills the list of named constants.
// Reads and calls go to the callbacks of the engine's global parser, except that FunParam names
// are looked up among the script variables first. Writes try a chain of targets and end by
// creating a script variable. Variables and constants live in a state kept per engine context, so
// the right context must be current. The table below is positional: its empty second entry holds a
// place.
const char* const SystemVariableNames[kSystemVariableCount] = {
    "PAGE#",         "",           "DATE",        "TIME",   "LINE#",  "LINETHROUGH#",
    "COLUMN#",       "CURRENT#",   "TOTALPAGES",  "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR",
    "VMAJOR",        "VMINOR",     "VRELEASE",    "VBUILD", "REPORTDATE", "REPORTLASTCHANGE"};

TvrNameState::TvrNameState() {
  ScriptVariables.SetSorted(true);
  ConstantsList.SetSorted(true);
  FillConstantsList(ConstantsList);
}

// Per context: the script variables and the value being formatted are a
// report's.
TvrNameState& NameState() { return CurrentContextPart<TvrNameState>(); }

void FillConstantsList(TvrVariables& list) {
  struct C {
    const char* name;
    long long value;
  };
  // Plain colours keep red in the lowest byte: clRed is 255 and clBlue is 255 * 65536 = 16711680.
  // The fs values are the bits that FontStyleToInt uses, so bold with italic is 2 + 1 = 3.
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
  // The position in the array is added to the base, so the order matters: clWindow at 5 becomes
  // -16777216 + 5 = -16777211. The limit 25 must follow the array's length.
  for (int i = 0; i < 25; ++i) list.SetVariable(kSystemColours[i], Variant(-16777216LL + i));
  list.SetVariable("CRLF", Variant("\r\n"));
  list.SetVariable("Null", Variant());
}

// Splits at the first dot only: Memo1.Font.Size gives the name Memo1 and the property Font.Size. A
// name without a dot belongs to the current view. The object comes back null when nothing matches,
// so callers must test it.
void SplitObjectProperty(const AnsiString& name, TvrObject*& object, AnsiString& propName) {
  auto& st = Engine();
  object = st.CurView;
  propName = name;
  size_t dot = name.find('.');
  if (dot != AnsiString::npos) {
    AnsiString objName = name.substr(0, dot);
    propName = name.substr(dot + 1, 255);
    AnsiString up = UpperCase(objName);
    TvrReportLink* r = ReportLinkOf(st.CurReport);
    // A digit must follow PAGE: Page2.Height asks for page object 2, while PageHeader.Height is
    // searched as an ordinary object name.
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
  // Cleared first, so that a name no callback answers reads as empty and not as the caller's old
  // value.
  value = Variant();
  TvrParser* p = Engine().GlobalParser;
  if (p && p->OnGetValue) p->OnGetValue(name, value);
}

void TInterpretator::CallFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                  Variant& value) {
  TvrParser* p = Engine().GlobalParser;
  if (p && p->OnCallFunction) p->OnCallFunction(name, p1, p2, p3, value);
}

// The first target that accepts the name takes the value, so an existing script variable hides a
// dictionary entry or a property of the same name.
void TInterpretator::SetValue(const AnsiString& name, const Variant& value) {
  auto& sv = NameState().ScriptVariables;
  int i = sv.IndexOf(name);
  if (i >= 0) {
    sv.SetValue(i, value);
    return;
  }
  TvrReportLink* r = ReportLinkOf(Engine().CurReport);
  if (r && r->SetDictionaryValue(name, value)) return;
  AnsiString up = UpperCase(name);
  // These three names end here even when no build is running: the value is then dropped and no
  // script variable is made.
  if (up == "MODALRESULT" || up == "CURY" || up == "PROGRESS") {
    if (r && r->RunningBuild()) r->RunningBuild()->SetBuildValue(up, value);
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
