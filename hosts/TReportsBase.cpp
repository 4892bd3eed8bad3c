// The run-time project document.
#include "hosts/TReportsBase.h"

#include "hosts/Ostra_CommUtil.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TxQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

bool IsIntegerParam(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatParam(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }

// The value of a numeric parameter as a number: the text form writes only
// what a number's text holds, and a value that is no number raises.
Variant NumericValue(const TParameter& p) {
  if (IsIntegerParam(p.DataType)) return Variant(p.Value.AsInt64());
  return Variant(p.Value.AsFloat());
}

// A text as one string literal: in double quotes when it holds an apostrophe
// and no double quote, otherwise in apostrophes with each apostrophe doubled.
AnsiString QuotedText(const AnsiString& s) {
  const bool apostrophe = s.find('\'') != AnsiString::npos;
  const bool quote = s.find('"') != AnsiString::npos;
  if (apostrophe && !quote) return '"' + s + '"';
  AnsiString out = "'";
  for (char c : s) out += c == '\'' ? AnsiString("''") : AnsiString(1, c);
  return out + "'";
}

// Looks up each marker's parameter in order; the names, and the parameters
// (nullptr from the first name that params lacks, whose error is kept).
std::vector<const TParameter*> MarkerParams(const std::vector<AnsiString>& names, TParameters& params,
                                            std::exception_ptr& missing) {
  std::vector<const TParameter*> out;
  for (const auto& name : names) {
    const TParameter* p = params.FindParam(name);
    if (!p) {
      try {
        params.ParamByName(name);
      } catch (...) {
        missing = std::current_exception();
      }
      break;
    }
    out.push_back(p);
  }
  return out;
}

// Where the markers stand in the text ParseSqlParameters made of sql: it
// copies every other byte as it is and writes one "?" per marker, so walking
// both texts side by side finds each marker where sql has its ":".
std::vector<size_t> MarkerPositions(std::string_view sql, const AnsiString& parsed,
                                    const std::vector<AnsiString>& names) {
  std::vector<size_t> out;
  size_t i = 0, j = 0;
  while (i < sql.size() && j < parsed.size() && out.size() < names.size()) {
    if (parsed[j] == '?' && sql[i] == ':') {
      const AnsiString& name = names[out.size()];
      out.push_back(j);
      i += i + 1 < sql.size() && sql[i + 1] == '"' ? name.size() + 3 : name.size() + 1;
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return out;
}

}  // namespace

AnsiString SqlParamLiteral(const TParameter& p) {
  const TFieldType t = p.DataType;
  if (p.Value.IsNullOrEmpty()) return IsIntegerParam(t) || IsFloatParam(t) ? AnsiString("NULL") : QuotedText("");
  if (IsIntegerParam(t) || IsFloatParam(t)) return NumericValue(p).AsString();
  if (t == ftBoolean) return p.Value.AsBoolean() ? "True" : "False";
  // A date is one quoted literal: bare, 2026-12-15 would be a subtraction.
  if (t == ftDate || t == ftTime || t == ftDateTime) return QuotedText(DateToStr(DateOf(p.Value.AsDateTime())));
  // Strings, any-typed (array) values and every other type: one string
  // literal, so no character of the value is read as SQL.
  return QuotedText(p.Value.AsString());
}

TReportsBase::TReportsBase(TComponent* owner) : TProjectDocument(owner) {}

TReportsBase::~TReportsBase() = default;

void TReportsBase::OpenProject() {
  try {
    XmlParser = std::make_unique<TOstraXMLParser2>();
    try {
      XmlParser->LoadFromFile(CurrProjectName, true);
    } catch (...) {
      XmlParser = std::make_unique<TOstraXMLParser2>();
      XmlParser->LoadFromFile(CurrProjectName, false);
    }
    ReadProjectHeader();
    if (ReportHost) ReportHost->LoadProjectFunctions();
  } catch (...) {
    ForgetProject();
    throw;
  }
}

// ---- writers ----

TOstraXMLNode2* TReportsBase::AddReportNode(const TXmlReportInfo& info) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlReport);
  node->SetAttribute("Name", info.Name);
  node->SetAttribute("Path", info.Path);
  node->SetAttribute("DisplayName", info.DisplayName);
  node->SetAttribute("Type", IntToStr(info.Type));
  node->SetAttribute("AutoRun", IntToStr(info.AutoRun));
  node->SetAttribute("AlreadyRun", XMLBoolText(info.AlreadyRun));
  node->SetAttribute("AutoRunType", IntToStr(info.AutoRunType));
  node->SetAttribute("ProjectName", info.ProjectName);
  TOstraXMLNode2* uses = node->AddNode(std::make_unique<TOstraXMLNode2>("UseSources"));
  for (const auto& s : info.UseSources)
    uses->AddNode(std::make_unique<TOstraXMLNode2>("UseSource"))->SetAttribute("Name", s);
  return EnsureList(XmlReportsRoot, kXmlReports)->AddNode(std::move(node));
}

// ---- merging ----

template <class Rec, class Read, class Find, class Add>
void TReportsBase::MergeSection(const TOstraXMLNode2& sourceRoot, const char* section, const TMergeEvent<Rec>& event,
                                Read read, Find find, Add add) {
  const TOstraXMLNode2* list = sourceRoot.FindNode(section, false);
  if (!list) return;
  for (const auto& child : list->Children) {
    Rec rec;
    read(child.get(), rec);
    bool exists = find(rec) != nullptr;
    if (event) event(rec, exists, true);
    if (!exists) add(rec);
    if (event) event(rec, exists, false);
  }
}

void TReportsBase::MergeDataSources(const TOstraXMLNode2& sourceRoot) {
  MergeSection<TXmlDataSourceRecord>(
      sourceRoot, kXmlDataSourceSets, OnMergeDataSource,
      [](TOstraXMLNode2* n, TXmlDataSourceRecord& r) { ReadDataSourceNode(n, r); },
      [this](const TXmlDataSourceRecord& r) { return FindDataSourceNode(r.SourceName); },
      [this](const TXmlDataSourceRecord& r) { AddDataSourceNode(r); });
}

void TReportsBase::MergeReports(const TOstraXMLNode2& sourceRoot) {
  MergeSection<TXmlReportInfo>(
      sourceRoot, kXmlReports, OnMergeReport, [](const TOstraXMLNode2* n, TXmlReportInfo& r) { ReadReportNode(n, r); },
      [this](const TXmlReportInfo& r) { return FindReportNode(r.Name); },
      [this](const TXmlReportInfo& r) { AddReportNode(r); });
}

void TReportsBase::MergeParams(const TOstraXMLNode2& sourceRoot) {
  MergeSection<TXmlParamInfo>(
      sourceRoot, kXmlParams, OnMergeParam, [](const TOstraXMLNode2* n, TXmlParamInfo& r) { ReadParamNode(n, r); },
      [this](const TXmlParamInfo& r) { return FindParamNode(r.Name); },
      [this](const TXmlParamInfo& r) { AddParamNode(r); });
}

void TReportsBase::MergeFunctions(const TOstraXMLNode2& sourceRoot) {
  MergeSection<TXmlFunctionsInfo>(
      sourceRoot, kXmlFunctions, OnMergeFunction,
      [](const TOstraXMLNode2* n, TXmlFunctionsInfo& r) { ReadFunctionNode(n, r); },
      [this](const TXmlFunctionsInfo& r) { return FindFunctionNode(r.Name); },
      [this](const TXmlFunctionsInfo& r) {
        AddFunctionNode(r);
        if (ReportHost) ReportHost->AddProjectFunction(r);
      });
}

// ---- SQL parameters ----

void TReportsBase::ExpandSqlParams(const AnsiString& sql, TParameters& params, AnsiString& text) {
  std::vector<AnsiString> names;
  const AnsiString parsed = ParseSqlParameters(sql, names);
  std::exception_ptr failure;
  AnsiString out;
  size_t marker = 0, from = 0;
  try {
    std::vector<const TParameter*> found = MarkerParams(names, params, failure);
    // One pass over the parsed text, at the markers' own places: a "?" of a
    // literal, written or substituted, is never one.
    const std::vector<size_t> markers = MarkerPositions(sql, parsed, names);
    for (; marker < found.size() && marker < markers.size(); ++marker) {
      out.append(parsed, from, markers[marker] - from);
      out += SqlParamLiteral(*found[marker]);
      from = markers[marker] + 1;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  out.append(parsed, from, AnsiString::npos);
  text = out;
  params.Clear();
  if (failure) std::rethrow_exception(failure);
}

void TReportsBase::BindSqlParams(const AnsiString& sql, TParameters& params, TxQuery& query) {
  std::vector<AnsiString> names;
  ParseSqlParameters(sql, names);
  std::exception_ptr failure;
  try {
    std::vector<const TParameter*> found = MarkerParams(names, params, failure);
    query.Params.Clear();
    for (const TParameter* p : found) {
      if (query.Params.FindParam(p->Name)) continue;
      Variant v = p->Value;
      if (!v.IsNullOrEmpty()) {
        // The same value the text form writes, as a value of its kind.
        if (IsIntegerParam(p->DataType) || IsFloatParam(p->DataType)) v = NumericValue(*p);
        else if (p->DataType == ftBoolean) v = Variant(v.AsBoolean());
        else if (p->DataType == ftDate || p->DataType == ftTime || p->DataType == ftDateTime)
          v = Variant::FromDateTime(DateOf(v.AsDateTime()));
        else v = Variant(v.AsString());
      }
      query.Params.CreateParameter(p->Name, p->DataType, pdInput, 0, v);
    }
    query.SQL = sql;
  } catch (...) {
    failure = std::current_exception();
  }
  params.Clear();
  if (failure) std::rethrow_exception(failure);
}

void LinkMasterDataSource(const TProjectDocument& document, TDataSet* detail, const TXmlDataSourceRecord& rec,
                          const TMasterSourceLookup& masterSource) {
  const AnsiString& masterName = rec.MastSource.MastSourceName;
  if (!detail || masterName.empty() || !document.FindDataSourceNode(masterName)) return;
  TXmlDataSourceRecord master;
  document.ReadDataSourceByName(masterName, master);
  TDataSource* source = masterSource(master);
  if (!source) return;
  detail->SetMasterSource(source);
  detail->SetMasterFields(rec.MastSource.MastIndexName);
  detail->SetIndexFieldNames(AnsiString());
  TIndexDef def;
  def.Name = rec.SourceName + "_IndexDef";
  ParseDetailIndex(rec.MastSource.DetailIndexName, def.Fields, def.DescFields);
  std::vector<TIndexDef>& defs = detail->IndexDefs();
  std::erase_if(defs, [&](const TIndexDef& d) { return SameText(d.Name, def.Name); });
  defs.push_back(def);
  detail->SetIndexName(def.Name);
}

}  // namespace vr
