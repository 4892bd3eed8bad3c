// TvrReport: the report component's own matters (what it forgets when a
// component it names goes away) and its value formatting: one bracketed
// expression of a text object evaluated and turned into text by the current
// view's format. Its other roles live beside it in TvrReport_<role>.cpp:
// the template, the names, the build, the delivery and the export.
#include "engine/TvrReport.h"

#include <cctype>

#include "engine/EngineState.h"
#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPreview.h"
#include "engine/TvrMemoView.h"
#include "engine/ValueFormatting.h"

namespace vr {

namespace {

// Format words set by a " #" format after an expression.
constexpr int32_t kInlineNumber = 0x01000000;   // number, index 0
constexpr int32_t kInlineDate = 0x02040000;     // date, custom pattern
constexpr int32_t kInlineBoolean = 0x04040000;  // Boolean, custom pattern
constexpr const char* kInlineFormatMark = " #";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Applies a " #" format spec to the format word and text.
void ApplyInlineFormat(AnsiString spec, int32_t& code, AnsiString& text) {
  if (spec.empty()) return;
  const char c = spec[0];
  if (IsDigit(c) || c == 'N' || c == 'n') {
    if (IsDigit(c)) spec = "N" + spec;
    code = kInlineNumber;
    const bool fixed = spec.size() > 1 && IsDigit(spec[1]);
    if (fixed) code = MakeFormatCode(kFormatCategoryNumber, kNumberFixed, 0, 0);
    if (spec.size() > 1) {
      // The last of ",", "-", "." from the second character on is the
      // decimal separator; it is written as "." in the pattern.
      size_t sepPos = AnsiString::npos;
      for (size_t k = 1; k < spec.size(); ++k)
        if (spec[k] == ',' || spec[k] == '-' || spec[k] == '.') sepPos = k;
      if (sepPos != AnsiString::npos) {
        code = (code & ~0xFF) | static_cast<unsigned char>(spec[sepPos]);
        spec[sepPos] = '.';
        if (fixed) {
          int decimals = 0;
          for (size_t k = sepPos + 1; k < spec.size() && IsDigit(spec[k]); ++k)
            decimals = std::min(decimals * 10 + (spec[k] - '0'), 255);
          code = (code & ~0xFF00) | (decimals << 8);
        }
      }
    }
    if (!fixed) {
      spec.erase(0, 1);
      code = (code & ~0x00FF0000) | (kFormatIndexCustom << 16);
      text = spec;
    }
  } else if (c == 'D' || c == 'T' || c == 'd' || c == 't') {
    code = kInlineDate;
    text = spec.substr(1);
  } else if (c == 'B' || c == 'b') {
    code = kInlineBoolean;
    text = spec.substr(1);
  }
}

}  // namespace

TvrReport::TvrReport(TComponent* owner) : TComponent(owner) {
  FileName = LoadLocaleStr(kTextUntitled);
  ResetReportInfo();
  InitPreparedPages();
}

TvrReportLink* ReportLinkOf(TvrReport* report) { return report; }

TvrReport::~TvrReport() {
  // Objects leave the report's events as they go, so they go while the
  // events are still there.
  Pages.Clear();
  auto& st = Engine();
  if (st.CurReport == this) {
    // The page, band and object it left current go with it: a later call
    // (a script procedure of a project function, say) must not reach them.
    st.CurReport = nullptr;
    st.CurPage = nullptr;
    st.CurBand = nullptr;
    st.CurView = nullptr;
  }
  if (st.MasterReport == this) st.MasterReport = nullptr;
  UnbindGlobalParser(this);
}

void TvrReport::Clear() {
  Pages.Clear();
  Dictionary.Clear();
  DoublePassReport = 0;
}

AnsiString TvrReport::CalcFormattedValue(const AnsiString& expression) {
  auto& names = NameState();
  names.EvaluatingName.clear();
  TvrView* view = Engine().CurView;
  int32_t code = view ? view->FormatCode : MakeFormatCode(kFormatCategoryText, 0, 0, 0);
  AnsiString text = view ? view->FormatText : AnsiString();
  // The name goes without its inline format, when it has one.
  const AnsiString* name = &expression;
  AnsiString cut;
  const size_t mark = expression.find(kInlineFormatMark);
  if (mark != AnsiString::npos) {
    ApplyInlineFormat(expression.substr(mark + 2), code, text);
    cut = expression.substr(0, mark);
    name = &cut;
  }
  names.CurValue = Variant(0);
  Variant value;
  GetVariableValue(*name, value);
  names.CurValue = std::move(value);
  names.CurFormatCode = code;
  names.CurFormatText = std::move(text);
  auto* memo = AsMemoView(view);
  if (memo && (memo->Flags & mfHideZeros)) {
    try {
      const Variant& v = names.CurValue;
      if (!v.IsString() && !v.IsNullOrEmpty() && v.AsFloat() == 0) names.CurValue = Variant(AnsiString());
    } catch (...) {
      // a value that is no number is shown as it is
    }
  }
  if (Engine().CollectingAggregates) return {};
  return FormatValue(names.CurValue, code, names.CurFormatText);
}

void TvrReport::Notification(TComponent* component, bool removing) {
  if (!removing || !component) return;
  if (Dataset && component == static_cast<TComponent*>(Dataset)) Dataset = nullptr;
  // The preview window is not a component of its own here: the host passes
  // the component that wraps it.
  if (Preview && static_cast<const void*>(component) == static_cast<const void*>(Preview)) Preview = nullptr;
}

}  // namespace vr
