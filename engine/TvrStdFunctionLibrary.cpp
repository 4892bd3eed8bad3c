// The standard and database function libraries.
#include "engine/TvrStdFunctionLibrary.h"

#include "engine/EngineHelpers.h"
#include "engine/TOstraLocalize.h"
#include "engine/ValueFormatting.h"
#include "engine/vrFuncRoutines.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

namespace {

enum StdFunction {
  fAvg, fCount, fDayOf, fFormatDateTime, fFormatFloat, fFormatText, fInput, fLength, fLowerCase, fMax,
  fMaxNum, fMessageBox, fMin, fMinNum, fMonthOf, fNameCase, fPos, fSum, fTrim, fUpperCase, fYearOf
};

const char* const kStdNames[] = {"AVG",  "COUNT",  "DAYOF",     "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT",
                                 "INPUT", "LENGTH", "LOWERCASE", "MAX",            "MAXNUM",      "MESSAGEBOX",
                                 "MIN",  "MINNUM", "MONTHOF",   "NAMECASE",       "POS",         "SUM",
                                 "TRIM", "UPPERCASE", "YEAROF"};

// Category and description ids of the functions the standard library
// describes, in registration order.
struct Desc {
  const char* name;
  int category;
  int text;
};
const Desc kDescriptions[] = {
    {"AVG", 55349, 55360},          {"COUNT", 55349, 55361},       {"DAYOF", 55350, 55362},
    {"FORMATDATETIME", 55351, 55363}, {"FORMATFLOAT", 55351, 55364}, {"FORMATTEXT", 55351, 55416},
    {"INPUT", 55352, 55365},        {"LENGTH", 55351, 55366},      {"LOWERCASE", 55351, 55367},
    {"MAX", 55349, 55368},          {"MIN", 55349, 55369},         {"MONTHOF", 55350, 55370},
    {"NAMECASE", 55351, 55371},     {"STRTODATE", 55350, 55372},   {"STRTOTIME", 55350, 55373},
    {"SUM", 55349, 55374},          {"TRIM", 55351, 55375},        {"UPPERCASE", 55351, 55376},
    {"YEAROF", 55350, 55377},       {"MAXNUM", 55353, 55412},      {"MINNUM", 55353, 55413},
    {"POS", 55351, 55414},          {"MESSAGEBOX", 55352, 55415},  {"IF", 55352, 55378},
    {"COPY", 55351, 55379},         {"MOD", 55353, 55380},         {"STR", 55351, 55381},
    {"NOT", 55354, 55382},          {"AND", 55354, 55383},         {"OR", 55354, 55384},
    {"ROUND", 55353, 55385},        {"FRAC", 55353, 55386},        {"INT", 55353, 55387},
    {"TRUE", 55354, 55388},         {"FALSE", 55354, 55389},       {"PAGE#", 55352, 55390},
    {"DATE", 55350, 55391},         {"TIME", 55350, 55392},        {"LINE#", 55352, 55393},
    {"LINETHROUGH#", 55352, 55394}, {"COLUMN#", 55352, 55395},     {"TOTALPAGES", 55352, 55396},
    {"REPORTCOMMENT", 55622, 55623}, {"REPORTNAME", 55622, 55624}, {"REPORTAUTOR", 55622, 55625},
    {"VMAJOR", 55622, 55626},       {"VMINOR", 55622, 55627},      {"VRELEASE", 55622, 55628},
    {"VBUILD", 55622, 55629},       {"REPORTDATE", 55622, 55630},  {"REPORTLASTCHANGE", 55622, 55631},
    {"MROK", 55355, 55397},         {"MRCANCEL", 55355, 55398},    {"CURY", 55355, 55399},
    {"FREESPACE", 55355, 55400},    {"FINALPASS", 55355, 55401},   {"PAGEHEIGHT", 55355, 55402},
    {"PAGEWIDTH", 55355, 55403},    {"PROGRESS", 55355, 55404},    {"MODALRESULT", 55355, 55405},
    {"STOPREPORT", 55355, 55406},   {"NEWPAGE", 55355, 55407},     {"NEWCOLUMN", 55355, 55408},
    {"SHOWBAND", 55355, 55409},     {"INC", 55355, 55410},         {"DEC", 55355, 55411},
};

AnsiString Text(const Variant& v) { return v.IsNullOrEmpty() ? AnsiString() : v.AsString(); }

AnsiString TrimControls(const AnsiString& s) { return Trim(s); }

}  // namespace

TvrAggregateHook& AggregateHook() {
  static TvrAggregateHook hook;
  return hook;
}

AnsiString AggregateKey(const AnsiString& bandPart, char code, const AnsiString& expression, const AnsiString& flag) {
  const char sep = '\x01';
  return bandPart + sep + code + sep + expression + sep + flag + sep;
}

TvrStdFunctionLibrary::TvrStdFunctionLibrary() {
  for (const char* n : kStdNames) List.Add(n);
  for (const auto& d : kDescriptions) AddFunctionDesc(d.name, LoadLocaleStr(d.category), LoadLocaleStr(d.text));
}

void TvrStdFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                                       Variant& value) {
  value = Variant("0");
  auto aggregate = [&](char code) {
    TvrAggregateCall call;
    call.Code = code;
    if (code == kAggCount) {
      call.BandName = Text(Calc(p1));
      call.Flag = Text(Calc(p2));
    } else {
      call.Expression = Text(p1);
      call.BandName = Text(Calc(p2));
      call.Flag = Text(Calc(p3));
    }
    if (AggregateHook()) AggregateHook()(call, value);
  };
  switch (fno) {
    case fAvg: aggregate(kAggAvg); break;
    case fCount: aggregate(kAggCount); break;
    case fSum: aggregate(kAggSum); break;
    case fMin: aggregate(kAggMin); break;
    case fMax: aggregate(kAggMax); break;
    case fDayOf:
    case fMonthOf:
    case fYearOf: {
      int y, m, d;
      DecodeDate(Calc(p1).AsDateTime(), y, m, d);
      value = Variant(fno == fDayOf ? d : fno == fMonthOf ? m : y);
      break;
    }
    case fFormatDateTime: value = Variant(FormatDateTimeText(Text(Calc(p1)), Calc(p2).AsDateTime())); break;
    case fFormatFloat: value = Variant(FormatFloat(Text(Calc(p1)), Calc(p2).AsFloat())); break;
    case fFormatText: value = Variant(FormatMaskText(Text(Calc(p1)), Text(Calc(p2)))); break;
    case fInput: {
      AnsiString v = Text(Calc(p2));
      AnsiString edited = v;
      if (!UiService().InputQuery("", Text(Calc(p1)), edited)) edited = v;
      value = Variant(edited);
      break;
    }
    case fLength: value = Variant(static_cast<int>(Text(Calc(p1)).size())); break;
    case fLowerCase: value = Variant(LowerCase(Text(Calc(p1)))); break;
    case fUpperCase: value = Variant(UpperCase(Text(Calc(p1)))); break;
    case fNameCase: {
      AnsiString s = LowerCase(Text(Calc(p1)));
      if (!s.empty()) s = UpperCase(s.substr(0, 1)) + s.substr(1);
      value = Variant(s);
      break;
    }
    case fTrim: value = Variant(TrimControls(Text(Calc(p1)))); break;
    case fPos: value = Variant(static_cast<int>(Pos(Text(Calc(p1)), Text(Calc(p2))))); break;
    case fMaxNum:
    case fMinNum: {
      Variant a = Calc(p1), b = Calc(p2);
      TVarCompare c = VarCompare(a, b);
      bool takeA = fno == fMaxNum ? c == TVarCompare::Greater : c == TVarCompare::Less;
      value = takeA ? a : b;
      break;
    }
    case fMessageBox:
      value = Variant(UiService().MessageBox(Text(Calc(p1)), Text(Calc(p2)), Calc(p3).AsInteger()));
      break;
    default: break;
  }
}

std::function<bool(const AnsiString& path)>& TDatabaseFunctionLibrary::FieldIsNullHook() {
  static std::function<bool(const AnsiString&)> hook;
  return hook;
}

TDatabaseFunctionLibrary::TDatabaseFunctionLibrary() { List.Add("FIELDISNULL"); }

void TDatabaseFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant&, const Variant&,
                                          Variant& value) {
  value = Variant(0);
  if (fno != 0) return;
  AnsiString path = Text(Calc(p1));
  auto& hook = FieldIsNullHook();
  if (hook) {
    value = Variant(hook(path));
    return;
  }
  // A data set or field that cannot be found counts as null.
  try {
    value = Variant(IsFieldNull(path));
  } catch (const std::exception&) {
    value = Variant(true);
  }
}

AnsiString FormatMaskText(const AnsiString& mask, const AnsiString& text) {
  AnsiString r;
  size_t t = 0;
  int caseMode = 0;  // 1 upper, -1 lower
  for (size_t i = 0; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '\\' && i + 1 < mask.size()) {
      r += mask[++i];
      continue;
    }
    if (m == '>') {
      caseMode = (i + 1 < mask.size() && mask[i + 1] == '<') ? (++i, 0) : 1;
      continue;
    }
    if (m == '<') {
      caseMode = -1;
      continue;
    }
    if (std::string_view("09#LlAaCc").find(m) != std::string_view::npos) {
      char c = t < text.size() ? text[t++] : ' ';
      if (caseMode > 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (caseMode < 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      r += c;
    } else {
      r += m;
    }
  }
  return r;
}

}  // namespace vr
