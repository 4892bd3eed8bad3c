// The fields a template names, checked against its data sets. See
// TemplateFields.h.
#include "tool/run/TemplateFields.h"

#include <algorithm>
#include <string_view>

#include "engine/DataSetHelpers.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

bool NameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool NamePart(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9'); }

// One chain of names joined by dots: its parts, the last one's quotes
// taken off, and whether the last was written in double quotes.
struct TChain {
  std::vector<AnsiString> Parts;
  bool QuotedField = false;
  AnsiString Text;  // as written
};

// The chains of two parts or more in an expression text; text in single
// quotes is a string and holds none.
std::vector<TChain> Chains(std::string_view text) {
  std::vector<TChain> chains;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    // A name after a digit is part of a number or a format ("1e5", "N0").
    if (!NameStart(c) || (i > 0 && NamePart(static_cast<unsigned char>(text[i - 1])))) {
      i += CharLength(text, i);
      continue;
    }
    TChain chain;
    const size_t from = i;
    for (;;) {
      const size_t start = i;
      while (i < text.size() && NamePart(static_cast<unsigned char>(text[i]))) i += CharLength(text, i);
      chain.Parts.emplace_back(text.substr(start, i - start));
      if (i + 1 >= text.size() || text[i] != '.') break;
      if (text[i + 1] == '"') {
        const size_t end = text.find('"', i + 2);
        if (end == std::string_view::npos) break;
        chain.Parts.emplace_back(text.substr(i + 2, end - i - 2));
        chain.QuotedField = true;
        i = end + 1;
        break;
      }
      if (!NameStart(static_cast<unsigned char>(text[i + 1]))) break;
      ++i;
    }
    chain.Text = AnsiString(text.substr(from, i - from));
    if (chain.Parts.size() >= 2) chains.push_back(std::move(chain));
  }
  return chains;
}

// The text between square brackets (at any depth) of an object's text,
// each bracketed expression on its own.
std::vector<AnsiString> BracketedExpressions(const AnsiString& text) {
  std::vector<AnsiString> found;
  std::vector<size_t> open;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == '[') open.push_back(i);
    else if (text[i] == ']' && !open.empty()) {
      found.push_back(text.substr(open.back() + 1, i - open.back() - 1));
      open.pop_back();
    }
  }
  return found;
}

class TFieldCheck {
 public:
  TFieldCheck(TvrReport& report, TMissingField& missing) : report_(report), missing_(missing) {}

  // Checks the chains of one text; true when one names a missing field.
  bool Check(const AnsiString& object, const AnsiString& text, bool quotedOnly) {
    for (const TChain& chain : Chains(text)) {
      if (quotedOnly && !chain.QuotedField) continue;
      AnsiString dataSetName;
      for (size_t k = 0; k + 1 < chain.Parts.size(); ++k) dataSetName += (k ? "." : "") + chain.Parts[k];
      // Looked up as the build looks it up.
      TDataSet* ds = nullptr;
      try {
        ds = FindDataSetByName(dataSetName);
      } catch (const std::exception&) {
      }
      // Only a data set the run has opened: one the template opens itself (a
      // query of its dialog page) takes its parameters when the page has run.
      if (!ds || !ds->Active()) continue;
      const AnsiString& field = chain.Parts.back();
      if (ds->FieldCount() == 0 || ds->FindField(field)) continue;
      // An alias of the data dictionary stands for a field of another name.
      TDataSet* aliased = nullptr;
      AnsiString real;
      try {
        if (report_.Dictionary.FindField(chain.Text, aliased, real) && aliased && !real.empty()) continue;
      } catch (const std::exception&) {
      }
      missing_.Object = object;
      missing_.DataSet = dataSetName;
      missing_.Field = field;
      missing_.Fields.clear();
      for (const TFieldDef& def : ds->FieldDefs()) missing_.Fields.push_back(def.Name);
      return true;
    }
    return false;
  }

 private:
  TvrReport& report_;
  TMissingField& missing_;
};

}  // namespace

bool FindMissingField(TvrReport& report, TMissingField& missing) {
  // The data dictionary and the component lookup answer for this report.
  TvrReport*& current = Engine().CurReport;
  struct TRestore {
    TvrReport*& At;
    TvrReport* Was;
    ~TRestore() { At = Was; }
  } restore{current, current};
  current = &report;
  TFieldCheck check(report, missing);
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      TvrView* v = page.ObjectList[i];
      if (!v) continue;
      for (const AnsiString& e : BracketedExpressions(v->Memo.Text()))
        if (check.Check(v->Name, e, false)) return true;
      if (check.Check(v->Name, v->Script.Text(), true)) return true;
      if (auto* memo = dynamic_cast<TvrMemoView*>(v); memo && check.Check(v->Name, memo->HighlightStr, false))
        return true;
      if (auto* band = dynamic_cast<TvrBandView*>(v);
          band && band->GetBandType() == btGroupHeader && check.Check(v->Name, band->FormatText, false))
        return true;
    }
  }
  const TvrVariables& vars = report.Dictionary.Variables;
  for (int i = 0; i < vars.Count(); ++i) {
    const Variant value = vars.GetValue(i);
    if (value.IsNullOrEmpty() || !value.IsString()) continue;
    if (check.Check("the dictionary variable " + vars.GetName(i), value.AsString(), false)) return true;
  }
  return false;
}

}  // namespace vr
