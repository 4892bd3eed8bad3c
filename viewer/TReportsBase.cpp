// The run-time project document.
#include "viewer/TReportsBase.h"

#include "engine/TVessaParser.h"
#include "engine/TvrDBDataSet.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "platform/data/TxQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "viewer/Ostra_CommUtil.h"
#include "viewer/TOstraReportBase.h"

namespace vr {

namespace {

constexpr const char* kReportsFolder = "reports";
constexpr const char* kReportExt = ".lrf";

// Finds or makes the section child of the document's root.
TOstraXMLNode2* EnsureSection(TOstraXMLParser2& doc, TOstraXMLNode2*& ref, const char* name) {
  // ref is one of the cached section pointers, taken by reference: the first add creates the
  // section and stores it there, so the Find methods see the new nodes at once. The document owns
  // the section; ref only points into it.
  if (!ref) {
    ref = doc.FindNode(name, false);
    if (!ref) ref = doc.AddNode(std::make_unique<TOstraXMLNode2>(name));
  }
  return ref;
}

TOstraXMLParser2& Document(const std::unique_ptr<TOstraXMLParser2>& doc) {
  if (!doc) throw Exception("No project is open");
  return *doc;
}

// Frees a component of the data module, swallowing what its destructor raises.
template <class F>
void FreeQuietly(TComponent* c, F before) {
  // A null component is accepted, so callers can pass a lookup result unchecked. The two try
  // blocks are separate so that a failing before step still leads to the delete.
  if (!c) return;
  try {
    before(c);
  } catch (...) {
  }
  try {
    delete c;
  } catch (...) {
  }
}

bool IsIntegerParam(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsFloatParam(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }

// The value of a numeric parameter as a number: the text form writes only
// what a number's text holds, and a value that is no number raises.
Variant NumericValue(const TParameter& p) {
  // Integer kinds go through AsInt64 because a double loses digits above 2^53.
  if (IsIntegerParam(p.DataType)) return Variant(p.Value.AsInt64());
  return Variant(p.Value.AsFloat());
}

// A text as one string literal: in double quotes when it holds an apostrophe
// and no double quote, otherwise in apostrophes with each apostrophe doubled.
AnsiString QuotedText(const AnsiString& s) {
  const bool apostrophe = s.find('\'') != AnsiString::npos;
  const bool quote = s.find('"') != AnsiString::npos;
  // For example, O'Neil becomes "O'Neil", while a'b"c holds both marks and becomes 'a''b"c'.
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
      // ParamByName is called for the error it raises on an unknown name. The error is stored, not
      // thrown, so that callers can finish with the parameters found so far and rethrow it at the
      // end.
      try {
        params.ParamByName(name);
      } catch (...) {
        missing = std::current_exception();
      }
      // Stopping here keeps out a gapless prefix of names: entry k always belongs to marker k.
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
  // Example: "a=:x and b=:y" is parsed to "a=? and b=?", which gives the positions 2 and 10. These
  // are offsets in the parsed text, not in sql.
  std::vector<size_t> out;
  size_t i = 0, j = 0;
  while (i < sql.size() && j < parsed.size() && out.size() < names.size()) {
    // Both tests are needed. A "?" that sql itself contains stands opposite a "?", and a copied
    // ":" stands opposite a ":", so neither counts as a marker.
    if (parsed[j] == '?' && sql[i] == ':') {
      const AnsiString& name = names[out.size()];
      out.push_back(j);
      // Skips the whole marker in sql: the colon and the name, plus two quotes in the quoted form.
      // The marker :x takes 2 characters, and :"x y" takes 6, its name being 3 long.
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
  // Emptiness is tested before any conversion, so an empty value never reaches AsFloat or
  // AsDateTime. An empty date or boolean takes the string branch here, not NULL.
  if (p.Value.IsNullOrEmpty()) return IsIntegerParam(t) || IsFloatParam(t) ? AnsiString("NULL") : QuotedText("");
  if (IsIntegerParam(t) || IsFloatParam(t)) return NumericValue(p).AsString();
  if (t == ftBoolean) return p.Value.AsBoolean() ? "True" : "False";
  // All three types are cut to their date part. BindSqlParams applies the same DateOf, so change
  // both together or the text form and the bound form will differ.
  if (t == ftDate || t == ftTime || t == ftDateTime) return DateToStr(DateOf(p.Value.AsDateTime()));
  // Strings, any-typed (array) values and every other type: one string
  // literal, so no character of the value is read as SQL.
  return QuotedText(p.Value.AsString());
}

TReportsBase::TReportsBase(TComponent* owner) : TComponent(owner), StringParser(new TVessaParser(this)) {}

TReportsBase::~TReportsBase() = default;  // StringParser goes with the child components

void TReportsBase::OpenProject() {
  XmlParser = std::make_unique<TOstraXMLParser2>();
  try {
    XmlParser->LoadFromFile(CurrProjectName, true);
  } catch (...) {
    // The second attempt gets a new document, so nothing read by the failed load is left in it.
    XmlParser = std::make_unique<TOstraXMLParser2>();
    try {
      XmlParser->LoadFromFile(CurrProjectName, false);
    } catch (...) {
      XmlParser.reset();
      throw;
    }
  }
  // The header pass sets the version and the section pointers for the new document before the host
  // is asked to load its functions.
  ReadProjectHeader();
  if (ReportHost) ReportHost->LoadProjectFunctions();
}

void TReportsBase::ReadProjectHeader() {
  int version = 0;
  // Text that is no number, a negative number or one above 255 counts as unversioned. The upper
  // limit matters because the field is a uint8_t: 256 would wrap to 0 in the cast below.
  if (!XmlParser || !TryStrToInt(XmlParser->GetAttribute(kXmlProjectVersion), version) || version < 0 ||
      version > 255)
    version = kUnversionedProject;
  ProjectVersion = static_cast<uint8_t>(version);
  // The pointers are cleared before the check for a document, so with none open they end up null
  // rather than pointing into a freed tree.
  BaseDataConnection = nullptr;
  XmlDataSourcesRoot = XmlReportsRoot = XmlParamsRoot = XmlFunsRoot = nullptr;
  if (!XmlParser) return;
  // The legacy connection node is looked up only for versions up to the last one that used it; for
  // newer projects BaseDataConnection stays null.
  if (ProjectVersion <= kLastLegacyConnectionVersion)
    BaseDataConnection = XmlParser->FindNode(kXmlLegacyConnection, false);
  XmlDataSourcesRoot = XmlParser->FindNode(kXmlDataSourceSets, false);
  XmlReportsRoot = XmlParser->FindNode(kXmlReports, false);
  XmlParamsRoot = XmlParser->FindNode(kXmlParams, false);
  XmlFunsRoot = XmlParser->FindNode(kXmlFunctions, false);
}

void TReportsBase::CopyProjectVersion(const TOstraXMLNode2* sourceRoot) {
  if (!sourceRoot || !XmlParser) return;
  // The attribute is copied as raw text and checked by ReadProjectHeader. That call also repeats
  // the section lookups, since the version decides whether the legacy connection is used.
  XmlParser->SetAttribute(kXmlProjectVersion, sourceRoot->GetAttribute(kXmlProjectVersion));
  ReadProjectHeader();
}

void TReportsBase::CloseProject() {
  // This has to come first, because XmlFunsRoot is the sign that the project has functions and it
  // is cleared below.
  if (XmlFunsRoot && ReportHost) ReportHost->ClearProjectFunctions();
  XmlParser.reset();
  BaseDataConnection = nullptr;
  XmlDataSourcesRoot = XmlReportsRoot = XmlParamsRoot = XmlFunsRoot = nullptr;
  if (ReportHost) ReportHost->ClearReportXmlData();
}

bool TReportsBase::WriteProjectHeader() {
  // Only the document in memory is changed; nothing is saved here. The version written is the
  // current one, whatever version was loaded.
  if (!XmlParser) return false;
  XmlParser->Declaration->SetAttribute("version", kXMLDefaultVersion);
  XmlParser->SetAttribute(kXmlProjectVersion, IntToStr(kCurrentProjectVersion));
  ProjectVersion = kCurrentProjectVersion;
  return true;
}

// Zero and negative values become 1, so the dialog is never given a delay below one second.
void TReportsBase::SetErrorAutoCloseSeconds(int32_t value) { ErrorAutoCloseSeconds = value < 1 ? 1 : value; }

AnsiString TReportsBase::GetReportFileName(const TOstraXMLNode2* reportNode) {
  TXmlReportInfo info;
  ReadReportNode(reportNode, info);
  return GetReportInfoFileName(info);
}

AnsiString TReportsBase::GetReportInfoFileName(const TXmlReportInfo& info) {
  // The folder sits beside the project file: with the project /work/p.xml, the report Sales gives
  // /work/reports/Sales.lrf.
  return IncludeTrailingPathDelimiter(ExtractFilePath(CurrProjectName) + kReportsFolder) + info.Name + kReportExt;
}

// ---- lookups ----

TOstraXMLNode2* TReportsBase::FindNamedChild(const TOstraXMLNode2* section, const AnsiString& name) const {
  // Reports, parameters and functions share this lookup. It ignores case and the child's tag,
  // returns the first match, and treats a missing section as "not found".
  if (!section) return nullptr;
  const AnsiString wanted = LowerCase(name);
  for (const auto& child : section->Children)
    if (LowerCase(child->GetAttribute("Name")) == wanted) return child.get();
  return nullptr;
}

TOstraXMLNode2* TReportsBase::FindDataSourceNode(const AnsiString& sourceName) const {
  if (!XmlDataSourcesRoot) return nullptr;
  // Data sources need their own loop because they are keyed by "SourceName" rather than "Name",
  // and children with another tag are passed over.
  for (const auto& child : XmlDataSourcesRoot->Children)
    if (SameText(child->Name, kXmlDataSource) && SameText(child->GetAttribute("SourceName"), sourceName))
      return child.get();
  return nullptr;
}

void TReportsBase::ReadDataSourceByName(const AnsiString& sourceName, TXmlDataSourceRecord& rec) const {
  ReadDataSourceNode(FindDataSourceNode(sourceName), rec);
}

TOstraXMLNode2* TReportsBase::FindReportNode(const AnsiString& name) const { return FindNamedChild(XmlReportsRoot, name); }
TOstraXMLNode2* TReportsBase::FindParamNode(const AnsiString& name) const { return FindNamedChild(XmlParamsRoot, name); }
TOstraXMLNode2* TReportsBase::FindFunctionNode(const AnsiString& name) const { return FindNamedChild(XmlFunsRoot, name); }

TComponent* TReportsBase::FindHiddenComponent(const AnsiString& name, uint8_t kind) const {
  if (!CustomerData) return nullptr;
  // Kinds 0 to 2 each put their own prefix before the name. Any other value, such as the 3 used by
  // FreeDataSourceObjects, takes the name as a complete component name.
  AnsiString full = kind == 0   ? kHiddenRealPrefix + name
                    : kind == 1 ? kHiddenDataSourcePrefix + name
                    : kind == 2 ? kHiddenXQueryPrefix + name
                                : name;
  full = LowerCase(full);
  for (int i = 0; i < CustomerData->ComponentCount(); ++i)
    if (LowerCase(CustomerData->Components(i)->Name()) == full) return CustomerData->Components(i);
  return nullptr;
}

TComponent* TReportsBase::FindDataSourceComponent(const TXmlDataSourceRecord& rec, uint8_t kind) const {
  // The plain source name wins over the instance name when both have a component.
  if (TComponent* c = FindHiddenComponent(rec.SourceName, kind)) return c;
  // An empty instance name must not be searched for: it would look for the bare prefix or, with
  // kind 3, match a component that has no name.
  if (rec.SourceInstanceName.empty()) return nullptr;
  return FindHiddenComponent(rec.SourceInstanceName, kind);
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
  // The node is appended without a check for duplicates; MergeSection makes that check before it
  // calls the add function. The document takes ownership, and the returned pointer lives as long
  // as the node does.
  return EnsureSection(Document(XmlParser), XmlReportsRoot, kXmlReports)->AddNode(std::move(node));
}

TOstraXMLNode2* TReportsBase::AddDataSourceNode(const TXmlDataSourceRecord& rec) {
  return EnsureSection(Document(XmlParser), XmlDataSourcesRoot, kXmlDataSourceSets)->AddNode(NewDataSourceNode(rec));
}

TOstraXMLNode2* TReportsBase::AddParamNode(const TXmlParamInfo& info) {
  return EnsureSection(Document(XmlParser), XmlParamsRoot, kXmlParams)->AddNode(NewParamNode(info));
}

TOstraXMLNode2* TReportsBase::AddFunctionNode(const TXmlFunctionsInfo& info) {
  return EnsureSection(Document(XmlParser), XmlFunsRoot, kXmlFunctions)->AddNode(NewFunctionNode(info));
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
    // The lookup is repeated for each record, so it also sees records added earlier in this loop.
    // Of two incoming records with the same name, the second counts as existing.
    bool exists = find(rec) != nullptr;
    if (event) event(rec, exists, true);
    // exists is read after the first event, so a handler that takes it by reference can prevent or
    // force the add.
    if (!exists) add(rec);
    // The second event also fires for records that were not added. For one just added exists is
    // still false, which lets a handler tell new records from old ones.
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
        // The add function is skipped for functions that already exist, so the host is told only
        // of those newly written to the document.
        AddFunctionNode(r);
        if (ReportHost) ReportHost->AddProjectFunction(r);
      });
}

// ---- parameters ----

Variant TReportsBase::GetParamValue(const AnsiString& name) const {
  // An unknown name and a missing section both give an empty text value, so callers cannot tell
  // them from a parameter that is empty.
  if (!XmlParamsRoot) return Variant(AnsiString());
  for (const auto& child : XmlParamsRoot->Children) {
    TXmlParamInfo info;
    ReadParamNode(child.get(), info);
    if (UpperCase(info.Name) == UpperCase(name)) return info.Value;
  }
  return Variant(AnsiString());
}

void TReportsBase::SetParamValue(const AnsiString& name, const AnsiString& value) {
  TOstraXMLNode2* node = FindParamNode(name);
  // An unknown name is ignored; no parameter is created. For a known one the whole record is read
  // first, so writing it back changes only the value.
  if (!node) return;
  TXmlParamInfo info;
  ReadParamNode(node, info);
  info.Value = Variant(value);
  UpdateParamNode(info, *node);
}

void TReportsBase::ApplyParamTypes(TParameters& params) {
  for (int i = 0; i < params.Count(); ++i) {
    TParameter& p = params.Items(i);
    if (p.Name.empty()) continue;
    const TOstraXMLNode2* node = FindParamNode(p.Name);
    if (!node) continue;
    TXmlParamInfo info;
    ReadParamNode(node, info);
    // The type set here picks the branch in SqlParamLiteral and BindSqlParams, so this has to run
    // before them. A value 7 is written as 7 under type 0 but as '7' under type 2. Unlisted codes
    // keep the type the parameter already had.
    switch (info.Type) {
      case 0: p.DataType = ftInteger; break;
      case 1: p.DataType = ftFloat; break;
      case 2: p.DataType = ftString; break;
      case 3: p.DataType = ftDate; break;
      case 4: p.DataType = ftArray; break;
      default: break;
    }
  }
}

void TReportsBase::ExpandSqlParams(const AnsiString& sql, TParameters& params, AnsiString& text) {
  std::vector<AnsiString> names;
  const AnsiString parsed = ParseSqlParameters(sql, names);
  std::exception_ptr failure;
  AnsiString out;
  size_t marker = 0, from = 0;
  try {
    // found points into params, so params may be cleared only after the last literal has been
    // written.
    std::vector<const TParameter*> found = MarkerParams(names, params, failure);
    // One pass over the parsed text, at the markers' own places: a "?" of a
    // literal, written or substituted, is never one.
    const std::vector<size_t> markers = MarkerPositions(sql, parsed, names);
    // Example: "id=:id" is parsed to "id=?" with its marker at 3. The loop copies "id=", appends 7
    // and sets from to 4, just past the "?".
    for (; marker < found.size() && marker < markers.size(); ++marker) {
      out.append(parsed, from, markers[marker] - from);
      out += SqlParamLiteral(*found[marker]);
      from = markers[marker] + 1;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Copies what follows the last replaced marker. When a parameter is missing, its marker and all
  // later ones stay in the text as "?".
  out.append(parsed, from, AnsiString::npos);
  // text is assigned only after sql has been read for the last time, so a caller may pass the same
  // string for both.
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
    // params must not be the query's own collection: found points into params, and this call would
    // empty it before the values are read.
    query.Params.Clear();
    for (const TParameter* p : found) {
      // A name used at several markers is bound once.
      if (query.Params.FindParam(p->Name)) continue;
      Variant v = p->Value;
      // Null and empty values are passed on unconverted, since a conversion to a number or a date
      // could raise.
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
    // The text keeps its ":name" markers. A value that fails to convert skips this line, leaving
    // the old SQL in place; a missing parameter does not, as its error is rethrown only below.
    query.SQL = sql;
  } catch (...) {
    failure = std::current_exception();
  }
  params.Clear();
  if (failure) std::rethrow_exception(failure);
}

// ---- data-source components ----

void TReportsBase::FreeReportDataSources(TOstraReportBase& host) {
  // Adding the host's instance id limits the cleanup to the components of its own package.
  for (const auto& source : host.ReportXmlInfo().UseSources) FreeDataSourceObjects(source + host.InstanceID);
}

void TReportsBase::FreeDataSourceObjects(const AnsiString& sourceName) {
  if (!CustomerData) return;
  const AnsiString name = LowerCase(sourceName);
  // The adapter goes first and lets go of its data set before any set is deleted below, so it is
  // not left pointing at a freed one. Each component is looked up just before it is freed, and an
  // absent one is skipped.
  FreeQuietly(FindHiddenComponent(kHiddenAdapterPrefix + name, 3), [](TComponent* c) {
    if (auto* adapter = dynamic_cast<TvrDBDataSet*>(c)) adapter->SetDataSet(nullptr);
  });
  FreeQuietly(FindHiddenComponent(name, 3), [](TComponent*) {});
  // The query is closed before its delete, and while the component of kind 0, freed last, still
  // exists.
  FreeQuietly(FindHiddenComponent(name, 2), [](TComponent* c) {
    if (auto* q = dynamic_cast<TDataSet*>(c)) q->Close();
  });
  FreeQuietly(FindHiddenComponent(name, 0), [](TComponent*) {});
}

// ---- errors ----

void TReportsBase::ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                                   bool flag) {
  // The dialog and the callback are independent: either, both or neither may run, the dialog
  // first. The flag reaches only the callback.
  if (ShowErrorDialog) {
    std::unique_ptr<TfOstraReportErrorForm> form = CreateTfOstraReportErrorForm();
    form->AutoCloseSeconds = ErrorAutoCloseSeconds;
    form->DetailTitle = detailTitle;
    form->ShowError(caption, message);
  }
  if (OnReportError) OnReportError(caption, message, detailTitle, flag);
}

}  // namespace vr
