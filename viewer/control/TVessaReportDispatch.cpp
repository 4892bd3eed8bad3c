// The dispatch table of the viewer control: the member list with its
// dispatch ids and kinds, the checks of the arguments, and the calls of the
// control. Nothing raised inside the control reaches the caller: it becomes
// a failing status with the message.
#include "viewer/control/TVessaReportDispatch.h"

#include <exception>
#include <iterator>
#include <utility>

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
  // Each list holds just the arguments of its own kinds, in call order, so an index counts within
  // the list and not within the call. ExportToFile takes Text, Text, Bool, Text, which land as
  // Texts[0], Texts[1], Bools[0] and Texts[2].
  std::vector<AnsiString> Texts;
  std::vector<int32_t> Ints;  // Int, Color, BorderStyle, PrintScale
  std::vector<bool> Bools;
  // Both page pointers stay null when the caller passes Empty, which is how a call says it has no
  // page object. They are borrowed from the resolver, and nothing here deletes them.
  TViewerPageWindow* Window = nullptr;
  TViewerPageDocument* Document = nullptr;
};

// The index counts from 0 but the message counts from 1: i = 0 reads "argument 1".
AnsiString ArgName(const TDispMember& m, size_t i) {
  return AnsiString(m.Name) + ": argument " + IntToStr(static_cast<long long>(i + 1));
}

// Always throws, so the checks that call it need no return or else branch after it.
[[noreturn]] void WrongKind(const TDispMember& m, size_t i, const char* wanted) {
  throw TCallError{kHrTypeMismatch, ArgName(m, i) + " must be " + wanted};
}

int32_t AsInt(const TDispMember& m, size_t i, const TDispValue& v) {
  if (v.Kind != TDispValue::vkInt && v.Kind != TDispValue::vkBool) WrongKind(m, i, "a number");
  return v.Int;
}

// The bound is inclusive: 0 and last both pass, and a negative number is refused before the value
// can be cast to an enumeration.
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
  // The count is settled before the loop, because the loop runs over args but also indexes kinds
  // with the same i. There are no optional arguments: a shorter list fails like a longer one.
  if (args.size() != kinds.size())
    throw TCallError{kHrBadParamCount, AnsiString(m.Name) + " takes " + IntToStr(static_cast<long long>(kinds.size())) +
                                           " argument(s), not " + IntToStr(static_cast<long long>(args.size()))};
  TCallArgs out;
  for (size_t i = 0; i < args.size(); ++i) {
    const TDispValue& v = args[i];
    switch (kinds[i]) {
      case T::Text:
        // An Empty value still adds an empty text. Skipping it would shift the texts after it, and
        // CallMethod would read them at the wrong index.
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
      // The enumerated kinds share the Ints list with plain numbers, but are held to the range of
      // their enumeration here.
      case T::BorderStyle: out.Ints.push_back(AsRange(m, i, v, afbRaised)); break;
      case T::PrintScale: out.Ints.push_back(AsRange(m, i, v, poPrintToFit)); break;
      case T::PageWindow:
      case T::PageDocument: {
        // Nothing is stored, so the pointer in out keeps its null.
        if (v.Kind == TDispValue::vkEmpty) break;  // none
        if (v.Kind != TDispValue::vkText) WrongKind(m, i, "the name of a page object or empty");
        const bool window = kinds[i] == T::PageWindow;
        // The resolver function is tested before it is called, since calling an empty
        // std::function throws std::bad_function_call. With the default resolver, a named page
        // therefore ends in kHrNoInterface, while an Empty argument still works.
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

// The one value of a put, converted to the property's kind.
TDispValue PutValue(TDispType kind, const TCallArgs& a) {
  // Convert was given a single kind, so exactly one list has one entry, and index 0 is valid only
  // in the list that belongs to that kind. Numbers, colors and the two enumerations all come
  // through the default case.
  switch (kind) {
    case T::Bool: return TDispValue::OfBool(a.Bools[0]);
    case T::Text: return TDispValue::OfText(a.Texts[0]);
    default: return TDispValue::OfInt(a.Ints[0]);
  }
}

// The indexes used here rely on Convert having run with the member's own Args, so each case must
// agree with its row in Members(). Changing the arguments of a method means changing both places
// together.
HRESULT CallMethod(IVessaReportFormX& c, int32_t dispid, const TCallArgs& a, TDispValue& result) {
  const auto& s = a.Texts;
  const auto& n = a.Ints;
  HRESULT hr = kHrOk;
  switch (dispid) {
    case kDispReportInit: return c.ReportInit(s[0]);
    case kDispRePreviewReport: return c.RePreviewReport(n[0]);
    case kDispGetParamValue: {
      AnsiString v;
      // A status of 0 or more counts as success. The out-value is handed on only then, so a failed
      // call leaves the result as Invoke reset it.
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
    // Reached when a method has a row in the table but no case here.
    default: return kHrUnknownName;
  }
}

// Kept per thread, so the text one thread leaves behind is not reported by a call running on
// another.
thread_local AnsiString tControlErrorInfo;

}  // namespace

void SetControlErrorInfo(const AnsiString& text) { tControlErrorInfo = text; }

// Reading also clears the text, so one failure is not told twice.
AnsiString TakeControlErrorInfo() { return std::exchange(tControlErrorInfo, AnsiString()); }

TVessaReportDispatch::TVessaReportDispatch(IVessaReportFormX& control, TPageResolver pages)
    : control_(control), pages_(std::move(pages)) {}

const std::vector<TDispMember>& TVessaReportDispatch::Members() {
  // Built at the first use and constant from then on, which keeps the pointers returned by
  // FindByName and FindById valid for the rest of the program.
  static const std::vector<TDispMember> members = [] {
    // The properties are the control's table; the methods follow.
    std::vector<TDispMember> m;
    // Args stays empty for properties: a get takes nothing, and Invoke checks a put's one value
    // against the kind stored in Result.
    for (const TFormXProperty& p : FormXProperties())
      m.push_back({p.Name, p.DispId, true, p.ReadOnly(), p.PutByReference, {}, p.Type});
    const TDispMember methods[] = {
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
    m.insert(m.end(), std::begin(methods), std::end(methods));
    return m;
  }();
  return members;
}

const TDispMember* TVessaReportDispatch::FindByName(std::string_view name) {
  // A linear search in table order, so the first match wins. Names must differ by more than letter
  // case to be reachable.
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
  // An unknown name leaves dispid as the caller set it.
  if (!m) return kHrUnknownName;
  dispid = m->DispId;
  return kHrOk;
}

HRESULT TVessaReportDispatch::Invoke(int32_t dispid, int32_t flags, const std::vector<TDispValue>& args,
                                     TDispValue& result, AnsiString& error) {
  // Both outputs are reset first, so that an early return or a throw leaves no value or message
  // from a previous call.
  result = TDispValue{};
  error.clear();
  const TDispMember* m = FindById(dispid);
  if (!m) {
    error = "No member has the dispatch id " + IntToStr(dispid);
    return kHrUnknownName;
  }
  // Without this, a text stored by a call made outside Invoke could be attached to an unrelated
  // failure below.
  TakeControlErrorInfo();  // what an earlier call left
  try {
    HRESULT hr = kHrOk;
    const bool putRef = (flags & kDispatchPropertyPutRef) != 0;
    // Checked before anything else about the member. The rows of the methods carry false too, so a
    // put by reference to a method gets this message and not the one about methods further down.
    if (putRef && !m->PutByReference)
      throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " takes no put by reference"};
    const bool put = (flags & (kDispatchPropertyPut | kDispatchPropertyPutRef)) != 0;
    const bool getOrCall = (flags & (kDispatchPropertyGet | kDispatchMethod)) != 0;
    // A put wins when a property is asked with both put and get flags. The put by reference takes
    // the same path as a plain put once the check above has let it through.
    if (m->IsProperty && put) {
      if (m->ReadOnly) throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " is read-only"};
      hr = control_.PutProperty(dispid, PutValue(m->Result, Convert(*m, {m->Result}, args, pages_)));
    } else if (m->IsProperty && getOrCall) {
      // Converting against an empty list of kinds does one job here: it throws if the get came
      // with arguments.
      Convert(*m, {}, args, pages_);
      hr = control_.GetProperty(dispid, result);
    } else if (!m->IsProperty && getOrCall && !put) {
      // The get flag alone is enough to call a method, while a put flag rules the call out even
      // when the method flag is set too.
      hr = CallMethod(control_, dispid, Convert(*m, m->Args, args, pages_), result);
    } else if (!m->IsProperty && put) {
      throw TCallError{kHrMemberNotFound, AnsiString(m->Name) + " is a method, not a property"};
    } else {
      throw TCallError{kHrInvalidArg, AnsiString(m->Name) + ": no call, get or put was asked"};
    }
    // A negative status is a failure. The cast to unsigned makes the message show the familiar
    // form: kHrNoInterface would read "failed (80004002)".
    if (hr < 0) {
      result = TDispValue{};
      error = AnsiString(m->Name) + " failed (" + IntToHex(static_cast<uint32_t>(hr), 8) + ")";
      // Guarded in the control stores the text of a caught exception, and it is picked up here to
      // follow the status in the message.
      const AnsiString why = TakeControlErrorInfo();
      if (!why.empty()) error += ": " + why;
    }
    return hr;
  } catch (const TCallError& e) {
    // These errors are thrown before the control is called, so result is still the Empty value set
    // at the top.
    error = e.Message;
    return e.Status;
  } catch (const std::exception& e) {
    // Covers what was thrown outside the control's own guards, for instance by a page resolver.
    error = AnsiString(m->Name) + ": " + e.what();
    return kHrFail;
  } catch (...) {
    error = AnsiString(m->Name) + " failed";
    return kHrFail;
  }
}

}  // namespace vr
