// The dispatch table of the viewer control: the member list with its
// dispatch ids and kinds, the checks of the arguments, and the calls of the
// control. Nothing raised inside the control reaches the caller: it becomes
// a failing status with the message.
#include "viewer/control/TVessaReportDispatch.h"

#include <exception>

#include "viewer/control/VessaReportViewerTypeLib.h"

namespace vr {
namespace {

using namespace formx;
using T = TDispType;

// A failure of the call as the caller made it (count, kind or range).
struct TCallError {
  HRESULT Status;
  AnsiString Message;
};

// The arguments of one call, converted to the member's kinds.
struct TCallArgs {
  std::vector<AnsiString> Texts;
  std::vector<int32_t> Ints;  // Int, Color, BorderStyle, PrintScale
  std::vector<bool> Bools;
  TViewerPageWindow* Window = nullptr;
  TViewerPageDocument* Document = nullptr;
};

AnsiString ArgName(const TDispMember& m, size_t i) {
  return AnsiString(m.Name) + ": argument " + IntToStr(static_cast<long long>(i + 1));
}

[[noreturn]] void WrongKind(const TDispMember& m, size_t i, const char* wanted) {
  throw TCallError{kHrTypeMismatch, ArgName(m, i) + " must be " + wanted};
}

int32_t AsInt(const TDispMember& m, size_t i, const TDispValue& v) {
  if (v.Kind != TDispValue::vkInt && v.Kind != TDispValue::vkBool) WrongKind(m, i, "a number");
  return v.Int;
}

int32_t AsRange(const TDispMember& m, size_t i, const TDispValue& v, int32_t last) {
  const int32_t n = AsInt(m, i, v);
  if (n < 0 || n > last)
    throw TCallError{kHrInvalidArg, ArgName(m, i) + " must be from 0 to " + IntToStr(last) + ", not " + IntToStr(n)};
  return n;
}

// Converts the arguments of a call (or a put's one value) to the kinds of
// the member.
TCallArgs Convert(const TDispMember& m, const std::vector<TDispType>& kinds, const std::vector<TDispValue>& args,
                  const TPageResolver& pages) {
  if (args.size() != kinds.size())
    throw TCallError{kHrBadParamCount, AnsiString(m.Name) + " takes " + IntToStr(static_cast<long long>(kinds.size())) +
                                           " argument(s), not " + IntToStr(static_cast<long long>(args.size()))};
  TCallArgs out;
  for (size_t i = 0; i < args.size(); ++i) {
    const TDispValue& v = args[i];
    switch (kinds[i]) {
      case T::Text:
        if (v.Kind == TDispValue::vkText) out.Texts.push_back(v.Text);
        else if (v.Kind == TDispValue::vkEmpty) out.Texts.emplace_back();
        else WrongKind(m, i, "a text");
        break;
      case T::Bool:
        if (v.Kind != TDispValue::vkInt && v.Kind != TDispValue::vkBool) WrongKind(m, i, "a Boolean");
        out.Bools.push_back(v.Int != 0);
        break;
      case T::Int:
      case T::Color: out.Ints.push_back(AsInt(m, i, v)); break;
      case T::BorderStyle: out.Ints.push_back(AsRange(m, i, v, afbRaised)); break;
      case T::PrintScale: out.Ints.push_back(AsRange(m, i, v, poPrintToFit)); break;
      case T::PageWindow:
      case T::PageDocument: {
        if (v.Kind == TDispValue::vkEmpty) break;  // none
        if (v.Kind != TDispValue::vkText) WrongKind(m, i, "the name of a page object or empty");
        const bool window = kinds[i] == T::PageWindow;
        const bool found = window ? pages.Window && (out.Window = pages.Window(v.Text)) != nullptr
                                  : pages.Document && (out.Document = pages.Document(v.Text)) != nullptr;
        if (!found)
          throw TCallError{kHrNoInterface, ArgName(m, i) + ": \"" + v.Text + "\" names no page " +
                                               (window ? "window" : "document")};
        break;
      }
      case T::None: break;
    }
  }
  return out;
}

// The calls behind the properties: get fills result, put takes a.
HRESULT GetProperty(IVessaReportFormX& c, int32_t dispid, TDispValue& result) {
  bool b = false;
  int32_t n = 0;
  uint32_t colour = 0;
  AnsiString s;
  HRESULT hr = kHrOk;
  enum { kBool, kInt, kText } kind = kBool;
  switch (dispid) {
    case kDispVisible: hr = c.Get_Visible(b); break;
    case kDispAutoScroll: hr = c.Get_AutoScroll(b); break;
    case kDispAutoSize: hr = c.Get_AutoSize(b); break;
    case kDispAxBorderStyle: {
      TxActiveFormBorderStyle v = afbNone;
      hr = c.Get_AxBorderStyle(v);
      n = v, kind = kInt;
      break;
    }
    case kDispCaption: hr = c.Get_Caption(s), kind = kText; break;
    case kDispColor: hr = c.Get_Color(colour), n = static_cast<int32_t>(colour), kind = kInt; break;
    case kDispFont: hr = c.Get_Font(s), kind = kText; break;
    case kDispKeyPreview: hr = c.Get_KeyPreview(b); break;
    case kDispPixelsPerInch: hr = c.Get_PixelsPerInch(n), kind = kInt; break;
    case kDispPrintScale: {
      TxPrintScale v = poNone;
      hr = c.Get_PrintScale(v);
      n = v, kind = kInt;
      break;
    }
    case kDispScaled: hr = c.Get_Scaled(b); break;
    case kDispActive: hr = c.Get_Active(b); break;
    case kDispDropTarget: hr = c.Get_DropTarget(b); break;
    case kDispHelpFile: hr = c.Get_HelpFile(s), kind = kText; break;
    case kDispScreenSnap: hr = c.Get_ScreenSnap(b); break;
    case kDispSnapBuffer: hr = c.Get_SnapBuffer(n), kind = kInt; break;
    case kDispDoubleBuffered: hr = c.Get_DoubleBuffered(b); break;
    case kDispAlignDisabled: hr = c.Get_AlignDisabled(b); break;
    case kDispVisibleDockClientCount: hr = c.Get_VisibleDockClientCount(n), kind = kInt; break;
    case kDispEnabled: hr = c.Get_Enabled(b); break;
    default: return kHrUnknownName;
  }
  if (hr < 0) return hr;
  result = kind == kBool ? TDispValue::OfBool(b) : kind == kInt ? TDispValue::OfInt(n) : TDispValue::OfText(s);
  return kHrOk;
}

HRESULT PutProperty(IVessaReportFormX& c, int32_t dispid, const TCallArgs& a) {
  switch (dispid) {
    case kDispVisible: return c.Set_Visible(a.Bools[0]);
    case kDispAutoScroll: return c.Set_AutoScroll(a.Bools[0]);
    case kDispAutoSize: return c.Set_AutoSize(a.Bools[0]);
    case kDispAxBorderStyle: return c.Set_AxBorderStyle(static_cast<TxActiveFormBorderStyle>(a.Ints[0]));
    case kDispCaption: return c.Set_Caption(a.Texts[0]);
    case kDispColor: return c.Set_Color(static_cast<uint32_t>(a.Ints[0]));
    case kDispFont: return c.Set_Font(a.Texts[0]);
    case kDispKeyPreview: return c.Set_KeyPreview(a.Bools[0]);
    case kDispPixelsPerInch: return c.Set_PixelsPerInch(a.Ints[0]);
    case kDispPrintScale: return c.Set_PrintScale(static_cast<TxPrintScale>(a.Ints[0]));
    case kDispScaled: return c.Set_Scaled(a.Bools[0]);
    case kDispDropTarget: return c.Set_DropTarget(a.Bools[0]);
    case kDispHelpFile: return c.Set_HelpFile(a.Texts[0]);
    case kDispScreenSnap: return c.Set_ScreenSnap(a.Bools[0]);
    case kDispSnapBuffer: return c.Set_SnapBuffer(a.Ints[0]);
    case kDispDoubleBuffered: return c.Set_DoubleBuffered(a.Bools[0]);
    case kDispEnabled: return c.Set_Enabled(a.Bools[0]);
    default: return kHrMemberNotFound;
  }
}

HRESULT CallMethod(IVessaReportFormX& c, int32_t dispid, const TCallArgs& a, TDispValue& result) {
  const auto& s = a.Texts;
  const auto& n = a.Ints;
  HRESULT hr = kHrOk;
  switch (dispid) {
    case kDispReportInit: return c.ReportInit(s[0]);
    case kDispRePreviewReport: return c.RePreviewReport(n[0]);
    case kDispGetParamValue: {
      AnsiString v;
      if ((hr = c.GetParamValue(s[0], v)) >= 0) result = TDispValue::OfText(std::move(v));
      return hr;
    }
    case kDispInitApplication: return c.InitApplication(a.Window, a.Document);
    case kDispSetParamValue: return c.SetParamValue(s[0], s[1]);
    case kDispPrintOstraReport: return c.PrintOstraReport(s[0]);
    case kDispCloseApplicaion: return c.CloseApplicaion();
    case kDispVessaReportViewerType: return c.VessaReportViewerType(n[0]);
    case kDispInitVessaReportViewerEngine: return c.InitVessaReportViewerEngine(s[0]);
    case kDispInsertReport: return c.InsertReport(s[0]);
    case kDispPutReportParam: return c.PutReportParam(s[0], s[1]);
    case kDispLocal_LoadReportProject: return c.Local_LoadReportProject();
    case kDispShowVessaReportForm: return c.ShowVessaReportForm();
    case kDispInitReportEngineParams: return c.InitReportEngineParams();
    case kDispSubmitReportData: return c.SubmitReportData();
    case kDispCloseErrorFormNum: return c.CloseErrorFormNum(n[0]);
    case kDispExportToFile: return c.ExportToFile(s[0], s[1], a.Bools[0], s[2]);
    case kDispGetPageCount: {
      int32_t count = 0;
      if ((hr = c.GetPageCount(s[0], count)) >= 0) result = TDispValue::OfInt(count);
      return hr;
    }
    case kDispsetPrinter: return c.setPrinter(s[0]);
    case kDispGetVessaVersion: {
      int32_t version = 0;
      if ((hr = c.GetVessaVersion(version)) >= 0) result = TDispValue::OfInt(version);
      return hr;
    }
    default: return kHrUnknownName;
  }
}

}  // namespace

TVessaReportDispatch::TVessaReportDispatch(IVessaReportFormX& control, TPageResolver pages)
    : control_(control), pages_(std::move(pages)) {}

const std::vector<TDispMember>& TVessaReportDispatch::Members() {
  static const std::vector<TDispMember> members = {
      // properties: name, id, property, read-only, by reference, -, value
      {"Visible", kDispVisible, true, false, false, {}, T::Bool},
      {"AutoScroll", kDispAutoScroll, true, false, false, {}, T::Bool},
      {"AutoSize", kDispAutoSize, true, false, false, {}, T::Bool},
      {"AxBorderStyle", kDispAxBorderStyle, true, false, false, {}, T::BorderStyle},
      {"Caption", kDispCaption, true, false, false, {}, T::Text},
      {"Color", kDispColor, true, false, false, {}, T::Color},
      {"Font", kDispFont, true, false, true, {}, T::Text},
      {"KeyPreview", kDispKeyPreview, true, false, false, {}, T::Bool},
      {"PixelsPerInch", kDispPixelsPerInch, true, false, false, {}, T::Int},
      {"PrintScale", kDispPrintScale, true, false, false, {}, T::PrintScale},
      {"Scaled", kDispScaled, true, false, false, {}, T::Bool},
      {"Active", kDispActive, true, true, false, {}, T::Bool},
      {"DropTarget", kDispDropTarget, true, false, false, {}, T::Bool},
      {"HelpFile", kDispHelpFile, true, false, false, {}, T::Text},
      {"ScreenSnap", kDispScreenSnap, true, false, false, {}, T::Bool},
      {"SnapBuffer", kDispSnapBuffer, true, false, false, {}, T::Int},
      {"DoubleBuffered", kDispDoubleBuffered, true, false, false, {}, T::Bool},
      {"AlignDisabled", kDispAlignDisabled, true, true, false, {}, T::Bool},
      {"VisibleDockClientCount", kDispVisibleDockClientCount, true, true, false, {}, T::Int},
      {"Enabled", kDispEnabled, true, false, false, {}, T::Bool},
      // methods: name, id, -, -, -, arguments, result
      {"ReportInit", kDispReportInit, false, false, false, {T::Text}, T::None},
      {"RePreviewReport", kDispRePreviewReport, false, false, false, {T::Int}, T::None},
      {"GetParamValue", kDispGetParamValue, false, false, false, {T::Text}, T::Text},
      {"InitApplication", kDispInitApplication, false, false, false, {T::PageWindow, T::PageDocument}, T::None},
      {"SetParamValue", kDispSetParamValue, false, false, false, {T::Text, T::Text}, T::None},
      {"PrintOstraReport", kDispPrintOstraReport, false, false, false, {T::Text}, T::None},
      {"CloseApplicaion", kDispCloseApplicaion, false, false, false, {}, T::None},
      {"VessaReportViewerType", kDispVessaReportViewerType, false, false, false, {T::Int}, T::None},
      {"InitVessaReportViewerEngine", kDispInitVessaReportViewerEngine, false, false, false, {T::Text}, T::None},
      {"InsertReport", kDispInsertReport, false, false, false, {T::Text}, T::None},
      {"PutReportParam", kDispPutReportParam, false, false, false, {T::Text, T::Text}, T::None},
      {"Local_LoadReportProject", kDispLocal_LoadReportProject, false, false, false, {}, T::None},
      {"ShowVessaReportForm", kDispShowVessaReportForm, false, false, false, {}, T::None},
      {"InitReportEngineParams", kDispInitReportEngineParams, false, false, false, {}, T::None},
      {"SubmitReportData", kDispSubmitReportData, false, false, false, {}, T::None},
      {"CloseErrorFormNum", kDispCloseErrorFormNum, false, false, false, {T::Int}, T::None},
      {"ExportToFile", kDispExportToFile, false, false, false, {T::Text, T::Text, T::Bool, T::Text}, T::None},
      {"GetPageCount", kDispGetPageCount, false, false, false, {T::Text}, T::Int},
      {"setPrinter", kDispsetPrinter, false, false, false, {T::Text}, T::None},
      {"GetVessaVersion", kDispGetVessaVersion, false, false, false, {}, T::Int},
  };
  return members;
}

const TDispMember* TVessaReportDispatch::FindByName(std::string_view name) {
  for (const auto& m : Members())
    if (SameText(m.Name, name)) return &m;
  return nullptr;
}

const TDispMember* TVessaReportDispatch::FindById(int32_t dispid) {
  for (const auto& m : Members())
    if (m.DispId == dispid) return &m;
  return nullptr;
}

HRESULT TVessaReportDispatch::GetIDsOfNames(std::string_view name, int32_t& dispid) {
  const TDispMember* m = FindByName(name);
  if (!m) return kHrUnknownName;
  dispid = m->DispId;
  return kHrOk;
}

HRESULT TVessaReportDispatch::Invoke(int32_t dispid, int32_t flags, const std::vector<TDispValue>& args,
                                     TDispValue& result, AnsiString& error) {
  result = TDispValue{};
  error.clear();
  const TDispMember* m = FindById(dispid);
  if (!m) {
    error = "No member has the dispatch id " + IntToStr(dispid);
    return kHrUnknownName;
  }
  try {
    HRESULT hr = kHrOk;
    const bool putRef = (flags & kDispatchPropertyPutRef) != 0;
    if (putRef && !m->PutByReference)
      throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " takes no put by reference"};
    const bool put = (flags & (kDispatchPropertyPut | kDispatchPropertyPutRef)) != 0;
    const bool getOrCall = (flags & (kDispatchPropertyGet | kDispatchMethod)) != 0;
    if (m->IsProperty && put) {
      if (m->ReadOnly) throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " is read-only"};
      hr = PutProperty(control_, dispid, Convert(*m, {m->Result}, args, pages_));
    } else if (m->IsProperty && getOrCall) {
      Convert(*m, {}, args, pages_);
      hr = GetProperty(control_, dispid, result);
    } else if (!m->IsProperty && getOrCall && !put) {
      hr = CallMethod(control_, dispid, Convert(*m, m->Args, args, pages_), result);
    } else if (!m->IsProperty && put) {
      throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " is a method, not a property"};
    } else {
      throw TCallError{kHrInvalidArg, AnsiString(m->Name) + ": no call, get or put was asked"};
    }
    if (hr < 0) {
      result = TDispValue{};
      error = AnsiString(m->Name) + " failed (" + IntToHex(static_cast<uint32_t>(hr), 8) + ")";
    }
    return hr;
  } catch (const TCallError& e) {
    error = e.Message;
    return e.Status;
  } catch (const std::exception& e) {
    error = AnsiString(m->Name) + ": " + e.what();
    return kHrFail;
  } catch (...) {
    error = AnsiString(m->Name) + " failed";
    return kHrFail;
  }
}

}  // namespace vr
