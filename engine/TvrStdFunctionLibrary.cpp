// The standard and database function libraries.
#include "engine/TvrStdFunctionLibrary.h"

#include <vector>

#include "engine/DataSetHelpers.h"
#include "engine/EngineContext.h"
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

// Whether an aggregate's band argument is written as a plain name
// (COUNT(MasterData2)): it is then that band's name, which evaluated would
// give nothing; any other argument ('MasterData2', a variable in brackets)
// names the band by its value.
bool PlainBandName(const AnsiString& raw) {
  bool plain = !raw.empty() && !(raw[0] >= '0' && raw[0] <= '9');
  for (size_t i = 0; plain && i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
  }
  return plain;
}

}  // namespace

namespace {
struct TAggregateHookPart {
  TvrAggregateHook Hook;
};
struct TFieldIsNullHookPart {
  std::function<bool(const AnsiString&)> Hook;
};
}  // namespace

// Per context: the page being built installs it.
TvrAggregateHook& AggregateHook() { return CurrentContextPart<TAggregateHookPart>().Hook; }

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
    auto bandName = [](const Variant& arg) {
      const AnsiString raw = Trim(Text(arg));
      return PlainBandName(raw) ? raw : Text(Calc(arg));
    };
    if (code == kAggCount) {
      call.BandName = bandName(p1);
      call.Flag = Text(Calc(p2));
    } else {
      call.Expression = Text(p1);
      call.BandName = bandName(p2);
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
    // Literals not stored, a blank shown as a space.
    case fFormatText: value = Variant(FormatMaskText(Text(Calc(p1)) + ";0; ", Text(Calc(p2)))); break;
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

// Per context: it reads the data of the context's report.
std::function<bool(const AnsiString& path)>& TDatabaseFunctionLibrary::FieldIsNullHook() {
  return CurrentContextPart<TFieldIsNullHookPart>().Hook;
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

namespace {

// One place of an edit mask: a literal shown as it is, or a slot that takes
// one character of the text (with the case conversion in force there).
struct TMaskPlace {
  AnsiString Literal;  // empty for a slot
  int CaseMode = 0;    // slots: 1 upper, -1 lower, 0 as typed
};

// The byte length of the character at i (a double-byte character counts once).
size_t CharAt(const AnsiString& s, size_t i) { return IsLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1; }

AnsiString ConvertCase(AnsiString c, int caseMode) {
  if (caseMode > 0) return UpperCase(c);
  if (caseMode < 0) return LowerCase(c);
  return c;
}

}  // namespace

AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& text) {
  // The mask proper ends at the first ";" that no "\" escapes; the fields
  // after it are "save literals" and "blank", the last two counting.
  size_t end = editMask.size();
  for (size_t i = 0; i < editMask.size(); i += CharAt(editMask, i)) {
    if (editMask[i] == '\\') {
      if (++i >= editMask.size()) break;
      continue;
    }
    if (editMask[i] == ';') {
      end = i;
      break;
    }
  }
  std::vector<AnsiString> fields;
  if (end < editMask.size()) {
    size_t from = end + 1;
    for (;;) {
      size_t semi = editMask.find(';', from);
      fields.push_back(editMask.substr(from, semi == AnsiString::npos ? AnsiString::npos : semi - from));
      if (semi == AnsiString::npos) break;
      from = semi + 1;
    }
  }
  bool saveLiterals = true;
  char blank = '_';
  if (fields.size() >= 2) {
    saveLiterals = fields[fields.size() - 2].empty() || fields[fields.size() - 2][0] != '0';
    if (!fields.back().empty()) blank = fields.back()[0];
  } else if (fields.size() == 1) {
    saveLiterals = fields[0].empty() || fields[0][0] != '0';
  }

  // The places of the mask.
  std::vector<TMaskPlace> places;
  bool reverse = false;
  int caseMode = 0;
  for (size_t i = 0; i < end;) {
    const char m = editMask[i];
    const size_t n = CharAt(editMask, i);
    if (n == 2) {
      places.push_back({editMask.substr(i, 2)});
    } else if (m == '\\' && i + 1 < end) {
      const size_t k = CharAt(editMask, i + 1);
      places.push_back({editMask.substr(i + 1, k)});
      i += 1 + k;
      continue;
    } else if (m == '!') {
      reverse = true;  // the text fills the mask from its end
    } else if (m == '>') {
      if (i + 1 < end && editMask[i + 1] == '<') {
        caseMode = 0;
        ++i;
      } else {
        caseMode = 1;
      }
    } else if (m == '<') {
      caseMode = -1;
    } else if (std::string_view("LlAaCc09#").find(m) != std::string_view::npos) {
      places.push_back({AnsiString(), caseMode});
    } else if (m == '_') {
      places.push_back({" "});  // a blank written into the text
    } else if (m == '/') {
      places.push_back({"-"});  // the date separator
    } else {
      places.push_back({AnsiString(1, m)});
    }
    i += n;
  }

  // The characters of the text.
  std::vector<AnsiString> chars;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharAt(text, i);
    chars.push_back(text.substr(i, n));
    i += n;
  }

  // Lays the text over the places from the start, or from the end with "!".
  // A text that holds the literals (save literals) has them passed over
  // where they stand; characters beyond the mask are kept.
  std::vector<AnsiString> out(places.size());
  const size_t count = places.size();
  size_t taken = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t at = reverse ? count - 1 - k : k;
    const TMaskPlace& place = places[at];
    const bool more = taken < chars.size();
    const AnsiString& next = more ? chars[reverse ? chars.size() - 1 - taken : taken] : AnsiString();
    if (!place.Literal.empty()) {
      out[at] = place.Literal;
      if (saveLiterals && more && next == place.Literal) ++taken;
    } else if (more) {
      out[at] = ConvertCase(next, place.CaseMode);
      ++taken;
    } else {
      out[at] = AnsiString(1, blank);
    }
  }
  AnsiString rest;
  const size_t left = chars.size() - taken;
  for (size_t k = 0; k < left; ++k) rest += chars[reverse ? k : taken + k];
  AnsiString r;
  for (const AnsiString& o : out) r += o;
  return reverse ? rest + r : r + rest;
}

}  // namespace vr
