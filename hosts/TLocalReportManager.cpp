// The local project mode's package builder and the URL mode's request state.
#include "hosts/TLocalReportManager.h"

#include <random>

#include "engine/EngineContext.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {

// Characters of the id that tells the package's data sources apart.
constexpr size_t kInstanceIdLength = 7;

bool HoldsAny(const AnsiString& text, const char* chars) { return text.find_first_of(chars) != AnsiString::npos; }

// A child element holding one text: plain when the text holds no markup
// character, else one CDATA section (false when not even that protects it).
bool AppendTextElement(AnsiString& out, const char* name, const AnsiString& text) {
  // Any text holding "]]>" also holds '>', so testing for the end mark only in the CDATA case
  // covers every input. The refusal comes before the first append and leaves out as it was.
  const bool cdata = HoldsAny(text, "<>&");
  if (cdata && text.find("]]>") != AnsiString::npos) return false;
  out += "<";
  out += name;
  out += ">";
  out += cdata ? "<![CDATA[" + text + "]]>" : text;
  out += "</";
  out += name;
  out += ">";
  return true;
}

// Looks only at the direct children of root and returns the first match in document order; a later
// duplicate is never reached. The node stays owned by its document, so the pointer ends with the
// loaded project.
TOstraXMLNode2* FindChildByName(const TOstraXMLNode2* root, const char* element, const char* attribute,
                                const AnsiString& name, bool lowerCase) {
  // A section the project file lacks, or a manager that has loaded nothing, arrives here as a null
  // root and simply finds nothing.
  if (!root) return nullptr;
  const AnsiString wanted = LowerCase(name);
  for (const auto& child : root->Children) {
    if (!SameText(child->Name, element)) continue;
    const AnsiString have = child->GetAttribute(attribute);
    if (lowerCase ? LowerCase(have) == wanted : SameText(have, name)) return child.get();
  }
  return nullptr;
}

}  // namespace

bool AppendPackageAttribute(AnsiString& out, const AnsiString& name, const AnsiString& value) {
  // Both refusals happen before anything is written, which is what lets BuildPackageXml retry the
  // same name on the same text.
  if (name.empty() || HoldsAny(name, "\"<>'= \t\r\n")) return false;
  // A value such as 5" pipe is delimited with apostrophes, while O'Neil keeps the double quotes.
  // An empty value is accepted and written as an empty attribute.
  const bool dquote = value.find('"') != AnsiString::npos;
  if (dquote && value.find('\'') != AnsiString::npos) return false;
  const char delim = dquote ? '\'' : '"';
  out += ' ';
  out += name;
  out += '=';
  out += delim;
  out += value;
  out += delim;
  return true;
}

TLocalReportManager::TLocalReportManager() : XmlParser(std::make_unique<TOstraXMLParser2>()) {}
// Defined here because the header only forward-declares TOstraXMLParser2, and destroying the
// unique_ptr needs the complete type.
TLocalReportManager::~TLocalReportManager() = default;

void TLocalReportManager::LoadProject() {
  if (ProjectPath.empty()) return;
  // Plain concatenation: without the separator at the end of ProjectPath the folder name would run
  // into the file name.
  const AnsiString file = ProjectPath + ProjectName + kLocalProjectExt;
  // Read into a document of its own: a file that loads neither way leaves
  // the project loaded before, and its sections, as they were.
  auto loaded = std::make_unique<TOstraXMLParser2>();
  try {
    loaded->LoadFromFile(file, true);
  } catch (...) {
    // The failed attempt may have left the document partly filled, so the plain load starts with a
    // new one. If it throws too, the exception leaves the method before any member has changed.
    loaded = std::make_unique<TOstraXMLParser2>();
    loaded->LoadFromFile(file, false);
  }
  // This destroys the previous document, and the four section pointers into it are stale until
  // they are set again below. Nothing may use them in between.
  XmlParser = std::move(loaded);
  // Set first, so that a missing, non-numeric or out-of-range version, for which stol throws,
  // keeps the default.
  ProjectVersion = kLocalDefaultProjectVersion;
  const AnsiString version = XmlParser->GetAttribute("Ostraversion");
  try {
    size_t used = 0;
    const long v = std::stol(version, &used);
    // stol stops at the first character that is no digit, so comparing used with the length
    // rejects a text like 12a. Only the low byte is kept: 266 becomes 10.
    if (used == version.size()) ProjectVersion = static_cast<int>(v & 0xFF);
  } catch (...) {
  }
  XmlReportsRoot = XmlParser->FindNode(kXmlReports, false);
  XmlDataSourcesRoot = XmlParser->FindNode(kXmlDataSourceSets, false);
  XmlParamsRoot = XmlParser->FindNode(kXmlParams, false);
  XmlFunsRoot = XmlParser->FindNode(kXmlFunctions, false);
}

// Parameters go as well as the report fragments, so they have to be added again before the next
// package is built.
void TLocalReportManager::Clear() {
  ParamItems.Clear();
  ReportItems.Clear();
  DataSourceItems.Clear();
  FunctionItems.Clear();
}

TOstraXMLNode2* TLocalReportManager::FindDataSourceNode(const AnsiString& sourceName) const {
  return FindChildByName(XmlDataSourcesRoot, kXmlDataSource, "SourceName", sourceName, false);
}
TOstraXMLNode2* TLocalReportManager::FindReportNode(const AnsiString& name) const {
  return FindChildByName(XmlReportsRoot, kXmlReport, "Name", name, true);
}
TOstraXMLNode2* TLocalReportManager::FindFunctionNode(const AnsiString& name) const {
  return FindChildByName(XmlFunsRoot, kXmlFunction, "Name", name, true);
}

// Works on local strings throughout and touches the lists only at the end. Nothing looks for
// earlier fragments, so adding the same report twice puts it into the package twice.
void TLocalReportManager::AddReport(const AnsiString& reportName) {
  const TOstraXMLNode2* node = FindReportNode(reportName);
  if (!node) return;
  TXmlReportInfo info;
  ReadReportNode(node, info);

  // Every fragment of the report is built first and added only when all of
  // them could be written.
  AnsiString report = "<Report";
  // Once one attribute is refused, ok stays false and the && chains skip the remaining writes. The
  // half-built text does no harm because it is dropped at the end.
  bool ok = AppendPackageAttribute(report, "Name", info.Name) && AppendPackageAttribute(report, "Path", info.Path) &&
            AppendPackageAttribute(report, "DisplayName", info.DisplayName) &&
            AppendPackageAttribute(report, "Type", std::to_string(info.Type));
  report += " ><UseSources >";
  for (const AnsiString& use : info.UseSources) {
    report += "<UseSource";
    ok = ok && AppendPackageAttribute(report, "Name", use);
    report += "/>";
  }
  report += "</UseSources></Report>";

  std::vector<AnsiString> sources;
  for (const AnsiString& use : info.UseSources) {
    TOstraXMLNode2* sourceNode = FindDataSourceNode(use);
    // A source the project does not define gets no fragment, though its name stays in the report's
    // UseSources list.
    if (!sourceNode) continue;
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(sourceNode, rec);
    AnsiString source = "<DataSource";
    // The key is lower-cased while the instance name keeps the project's spelling: Orders gives
    // orders and Orders.
    ok = ok && AppendPackageAttribute(source, "SourceName", LowerCase(rec.SourceName)) &&
         AppendPackageAttribute(source, "SourceInstanceName", rec.SourceName) &&
         AppendPackageAttribute(source, "Type", std::to_string(rec.Type)) &&
         AppendPackageAttribute(source, "ParentSourceName", rec.ParentSourceName);
    source += " >";
    ok = ok && AppendTextElement(source, "SourceDesc", rec.SourceDesc);
    source += "<MastSource";
    ok = ok && AppendPackageAttribute(source, "MastSourceName", rec.MastSource.MastSourceName) &&
         AppendPackageAttribute(source, "MastIndexName", rec.MastSource.MastIndexName) &&
         AppendPackageAttribute(source, "DetailIndexName", rec.MastSource.DetailIndexName);
    source += " /></DataSource>";
    sources.push_back(std::move(source));
  }

  AnsiString functions;
  for (const TXmlFunctions& fun : info.ReportFunctions) {
    const TOstraXMLNode2* funNode = FindFunctionNode(fun.Name);
    if (!funNode) continue;
    TXmlFunctionsInfo rec;
    ReadFunctionNode(funNode, rec);
    functions += "<Function";
    ok = ok && AppendPackageAttribute(functions, "Name", rec.Name) &&
         AppendPackageAttribute(functions, "DisplayName", rec.DisplayName) &&
         AppendPackageAttribute(functions, "ResultType", std::to_string(rec.ResultType));
    functions += " >";
    // The message is written as it stands and can be refused for holding "]]>". The description is
    // encoded first, and Base64 has no markup characters, so it always goes out as plain text.
    ok = ok && AppendTextElement(functions, "FunMessage", rec.FunMessage) &&
         AppendTextElement(functions, "FunDescInfo", EncodeBase64(rec.FunDescInfo, 0));
    functions += "</Function>";
  }
  if (!ok) return;
  ReportItems.Add(report);
  for (const AnsiString& s : sources) DataSourceItems.Add(s);
  // One entry holds all functions of the report; for a report without any it is empty and adds
  // nothing to the joined section.
  FunctionItems.Add(functions);
}

bool TLocalReportManager::AddLocalParam(const AnsiString& name, const AnsiString& value) {
  AnsiString param = "<Param";
  if (!AppendPackageAttribute(param, "Name", name) || HoldsAny(name, "\"<>") ||
      !AppendPackageAttribute(param, "DisplayName", kLocalParamDisplayName) ||
      !AppendPackageAttribute(param, "Type", kLocalParamType) || !AppendPackageAttribute(param, "Value", value))
    return false;
  param += " />";
  // The fragment is complete by now; a refused name or value has returned earlier with ParamItems
  // untouched.
  ParamItems.Add(param);
  return true;
}

AnsiString TLocalReportManager::NewInstanceID() {
  // Seeded once per process and then shared by all managers, so successive ids continue one random
  // sequence.
  static std::mt19937 generator(static_cast<unsigned>(std::random_device{}()));
  std::uniform_int_distribution<int> hundred(0, 99);
  AnsiString id = FloatToStr(Now()) + std::to_string(hundred(generator));
  // The end of the text is kept because there the clock's fast-changing digits and the random
  // number stand. For example, 45123.5678901 followed by 42 gives 7890142.
  return id.size() > kInstanceIdLength ? id.substr(id.size() - kInstanceIdLength) : id;
}

// Puts no separator between the entries: they are complete XML fragments and follow each other
// directly.
AnsiString TLocalReportManager::JoinLines(const TStringList& list) {
  AnsiString text;
  for (int i = 0; i < list.Count(); ++i) text += list[i];
  return text;
}

// Reads the fragment lists without changing them, so it can be called again, but every call draws
// a new InstanceID.
AnsiString TLocalReportManager::BuildPackageXml() {
  AnsiString text = kLocalPackageDecl;
  text += "<OstraReports";
  // Header values come from the control's settings; a value no delimiter
  // protects is left empty rather than breaking the package.
  const std::pair<const char*, AnsiString> header[] = {{"Ostraversion", std::to_string(ProjectVersion)},
                                                       {"InstanceID", NewInstanceID()},
                                                       {"HosAddress", HosAddress},
                                                       {"Port", Port},
                                                       {"ContextPath", ContextPath},
                                                       {"PageType", PageType},
                                                       {"ServerError", "False"}};
  // The second call cannot fail, since these names are plain and an empty value holds no quote.
  for (const auto& [name, value] : header)
    if (!AppendPackageAttribute(text, name, value)) AppendPackageAttribute(text, name, AnsiString());
  text += " >";
  // Each section element is written even when its list is empty.
  text += "<Reports>" + JoinLines(ReportItems) + "</Reports>";
  text += "<DataSourceSets>" + JoinLines(DataSourceItems) + "</DataSourceSets>";
  text += "<Params>" + JoinLines(ParamItems) + "</Params>";
  text += "<Functions>" + JoinLines(FunctionItems) + "</Functions>";
  text += "</OstraReports>";
  return text;
}

// The name is checked before it becomes part of a path. With ProjectPath "p/", report Sales and
// ext ".lrf" the answer is p/reports/Sales.lrf.
AnsiString TLocalReportManager::ReportFile(const AnsiString& reportName, const AnsiString& ext) const {
  if (!IsPlainFileName(reportName) || ProjectPath.empty()) return AnsiString();
  return ProjectPath + kLocalReportsFolder + "/" + reportName + ext;
}

// Uses DataSourcePath, which is set apart from ProjectPath, so a loaded project alone does not
// give data files a path.
AnsiString TLocalReportManager::DataSourceFile(const AnsiString& sourceName) const {
  if (!IsPlainFileName(sourceName) || DataSourcePath.empty()) return AnsiString();
  return DataSourcePath + sourceName + ".xml";
}

// Per engine context: the local project of the viewer that runs there.
TLocalReportManager& LocalReportManager() { return CurrentContextPart<TLocalReportManager>(); }

}  // namespace vr
