// Reading and writing the project file's report, data-source, parameter and
// function elements.
#include "foundation/ProjectRecords.h"

#include "foundation/TOstraXMLNode2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// Child and attribute names, in the order writers put them.
constexpr const char* kUseSources = "UseSources";
// Entry names such as this one serve the writers only: EachListEntry takes every child of a list
// without looking at its name.
constexpr const char* kUseSource = "UseSource";
constexpr const char* kReportParams = "ReportParams";
constexpr const char* kReportParam = "ReportParam";
constexpr const char* kReportFunctions = "ReportFunctions";
constexpr const char* kReportFunction = "ReportFunction";
constexpr const char* kRunTimeOperation = "RunTimeOperation";
constexpr const char* kSourceDesc = "SourceDesc";
constexpr const char* kDesignSourceDesc = "DesignSourceDesc";
constexpr const char* kDataParams = "DataParams";
constexpr const char* kDataParam = "DataParam";
constexpr const char* kMastSource = "MastSource";
constexpr const char* kFunMessage = "FunMessage";
constexpr const char* kFunDescInfo = "FunDescInfo";
// The older attribute of a parameter element, read by ReadParamNode and deleted by
// UpdateParamNode. The "Value" attribute that AddDataParams writes belongs to a data source's
// entries and stays in use.
constexpr const char* kValue = "Value";

// Filled in the order attribute text, attribute name, element name, for example "'x' is not a
// valid Type value of element Report".
constexpr const char* kConvertError = "'%s' is not a valid %s value of element %s";

// An integer attribute that must be there: EConvertError otherwise, also
// for a value outside lo..hi.
int RequiredInt(const TOstraXMLNode2& node, const char* name, int lo, int hi) {
  AnsiString text = node.GetAttribute(name);
  int v = 0;
  // Both bounds are inclusive, and v is compared only after the text has parsed. ReadReportNode
  // passes 0 and 255, so "255" is returned and "256" raises; this is what keeps its cast to
  // uint8_t free of loss.
  if (!TryStrToInt(text, v) || v < lo || v > hi)
    throw EConvertError(Format(kConvertError, text.c_str(), name, node.Name.c_str()));
  return v;
}

// An unusable value falls back to def instead of being cut to a byte: "300" gives def, not 44.
uint8_t ByteOr(const TOstraXMLNode2& node, const char* name, uint8_t def) {
  int v = 0;
  if (!TryStrToInt(node.GetAttribute(name), v) || v < 0 || v > 255) return def;
  return static_cast<uint8_t>(v);
}

// Unlike RequiredInt this accepts any integer that parses, negative ones included, and checks no
// range, so callers get weekNum or hourNum just as the element has them.
int32_t IntOr(const TOstraXMLNode2& node, const char* name, int32_t def) {
  int v = 0;
  return TryStrToInt(node.GetAttribute(name), v) ? v : def;
}

// Every child of the list child listName, in document order, whatever their
// element names.
template <class F>
void EachListEntry(const TOstraXMLNode2& node, const char* listName, F f) {
  // An element without the list is valid input: f is not called and the record's vector stays as
  // the Init function left it, empty.
  if (const TOstraXMLNode2* list = node.FindNode(listName, false))
    for (const auto& child : list->Children) f(*child);
}

// The parent takes ownership of the new node. The returned pointer is only borrowed, for filling
// the node in, and must not be used once the parent has deleted that child.
TOstraXMLNode2* AddChild(TOstraXMLNode2& parent, const char* name) {
  return parent.AddNode(std::make_unique<TOstraXMLNode2>(name));
}

// Removes every direct child named name.
void DeleteChildren(TOstraXMLNode2& node, const char* name) {
  while (TOstraXMLNode2* child = node.FindNode(name, false)) node.DeleteNode(child);
}

// Sets the text of the first child named name, appending it when missing.
void SetChildText(TOstraXMLNode2& node, const char* name, std::string_view text) {
  // Only the first match is rewritten, and it keeps its place among the children. Further children
  // of the same name are left alone.
  TOstraXMLNode2* child = node.FindNode(name, false);
  if (!child) child = AddChild(node, name);
  child->SetText(text);
}

// A list child of one Name-attribute entry per name.
template <class List, class NameOf>
void AddNameList(TOstraXMLNode2& node, const char* listName, const char* entryName, const List& list,
                 NameOf nameOf) {
  // The list child is created before the loop, so an empty list still leaves its empty element in
  // the file.
  TOstraXMLNode2* child = AddChild(node, listName);
  for (const auto& entry : list) AddChild(*child, entryName)->SetAttribute("Name", nameOf(entry));
}

// Shared by NewReportNode and UpdateReportNode, so an attribute added here reaches both. The
// numbers go out as decimal text, which RequiredInt and ByteOr parse back.
void WriteReportAttributes(const TXmlReportInfo& info, TOstraXMLNode2& node) {
  node.SetAttribute("Name", info.Name);
  node.SetAttribute("Path", info.Path);
  node.SetAttribute("DisplayName", info.DisplayName);
  node.SetAttribute("Type", IntToStr(info.Type));
  node.SetAttribute("AutoRun", IntToStr(info.AutoRun));
  node.SetAttribute("AlreadyRun", XMLBoolText(info.AlreadyRun));
  node.SetAttribute("AutoRunType", IntToStr(info.AutoRunType));
}

// Appends without looking for existing lists, so the element must have none of these four
// children: it is either fresh or cleared by UpdateReportNode first.
void AddReportLists(const TXmlReportInfo& info, TOstraXMLNode2& node) {
  AddNameList(node, kUseSources, kUseSource, info.UseSources, [](const AnsiString& s) { return s; });
  AddNameList(node, kReportParams, kReportParam, info.ReportParams, [](const TXmlReportParams& p) { return p.Name; });
  AddNameList(node, kReportFunctions, kReportFunction, info.ReportFunctions,
              [](const TXmlFunctions& f) { return f.Name; });
  TOstraXMLNode2* run = AddChild(node, kRunTimeOperation);
  run->SetAttribute("TimeType", IntToStr(info.TimeType));
  run->SetAttribute("weekNum", IntToStr(info.weekNum));
  run->SetAttribute("dayNum", IntToStr(info.dayNum));
  run->SetAttribute("hourNum", IntToStr(info.hourNum));
  run->SetAttribute("minuteNum", IntToStr(info.minuteNum));
}

void WriteDataSourceAttributes(const TXmlDataSourceRecord& rec, TOstraXMLNode2& node) {
  node.SetAttribute("SourceName", rec.SourceName);
  node.SetAttribute("SourceInstanceName", rec.SourceInstanceName);
  node.SetAttribute("DisplayName", rec.DisplayName);
  node.SetAttribute("Type", IntToStr(rec.Type));
  node.SetAttribute("ParentSourceName", rec.ParentSourceName);
  node.SetAttribute("UseDataBase", rec.UseDataBase);
  node.SetAttribute("Path", rec.Path);
  node.SetAttribute("ExpandClass", rec.ExpandClass);
  node.SetAttribute("VisibleSQL", XMLBoolText(rec.VisibleSQL));
  node.SetAttribute("Active", XMLBoolText(rec.Active));
}

// Like AddReportLists, this only appends; UpdateDataSourceNode has to delete the old DataParams
// child before calling it.
void AddDataParams(const TXmlDataSourceRecord& rec, TOstraXMLNode2& node) {
  TOstraXMLNode2* list = AddChild(node, kDataParams);
  for (const auto& p : rec.DataParams) {
    TOstraXMLNode2* entry = AddChild(*list, kDataParam);
    entry->SetAttribute("Name", p.Name);
    entry->SetAttribute("Value", p.Value);
    entry->SetAttribute("Type", p.Type);
  }
}

void WriteMastSource(const TXmlDataSourceMastSourceInfo& m, TOstraXMLNode2& node) {
  node.SetAttribute("MastSourceName", m.MastSourceName);
  node.SetAttribute("MastIndexName", m.MastIndexName);
  node.SetAttribute("DetailIndexName", m.DetailIndexName);
}

// The text is the encoded form that ReadParamNode decodes, but that reader prefers a non-empty
// Value attribute. On an existing element the attribute therefore has to be removed as well, as
// UpdateParamNode does.
void WriteParam(const TXmlParamInfo& info, TOstraXMLNode2& node) {
  node.SetAttribute("Name", info.Name);
  node.SetAttribute("DisplayName", info.DisplayName);
  node.SetAttribute("Type", IntToStr(info.Type));
  node.SetText(EncodeBase64(info.Value.AsString(), kBase64LineLength));
}

void WriteFunctionAttributes(const TXmlFunctionsInfo& info, TOstraXMLNode2& node) {
  node.SetAttribute("Name", info.Name);
  node.SetAttribute("DisplayName", info.DisplayName);
  node.SetAttribute("ResultType", IntToStr(info.ResultType));
}

}  // namespace

// The words are tried first, then a number, so "TRUE", "1" and "-1" are true and "0" is false.
// Empty text is neither and gives def, which is how a missing attribute gets its default.
bool ReadXmlBoolean(std::string_view text, bool def) {
  if (SameText(text, kXMLTrue)) return true;
  if (SameText(text, kXMLFalse)) return false;
  int v = 0;
  if (TryStrToInt(text, v)) return v != 0;
  return def;
}

// Assigning a fresh record also empties the three lists. The reader appends to them, so without
// this a reused record would keep the entries of the element read before.
void InitReportInfo(TXmlReportInfo& info) { info = TXmlReportInfo(); }

void InitDataSourceRecord(TXmlDataSourceRecord& rec) { rec = TXmlDataSourceRecord(); }

// The reset comes first because it would wipe the names. Type stays kDataSourceTypeUnread until
// the caller chooses one.
void InitDataSourceRecord(TXmlDataSourceRecord& rec, const AnsiString& name) {
  InitDataSourceRecord(rec);
  rec.SourceName = name;
  rec.SourceInstanceName = name;
  rec.DisplayName = name;
}

// Fields are reset one by one, not by assigning a fresh record, because that would clear Value
// too. A caller that reuses a record therefore still sees the previous Value after ReadParamNode
// is given no node.
void InitParamInfo(TXmlParamInfo& info) {
  info.Name.clear();
  info.DisplayName.clear();
  info.Type = kParamTypeUnread;
}

void InitFunctionsInfo(TXmlFunctionsInfo& info) { info = TXmlFunctionsInfo(); }

void ReadReportNode(const TOstraXMLNode2* node, TXmlReportInfo& info) {
  InitReportInfo(info);
  if (!node) return;
  info.Name = node->GetAttribute("Name");
  info.Path = node->GetAttribute("Path");
  info.DisplayName = node->GetAttribute("DisplayName");
  // If this raises, info is left half filled: the three names above are set, Type is still
  // kReportTypeUnread and the lists are empty.
  info.Type = static_cast<uint8_t>(RequiredInt(*node, "Type", 0, 255));
  info.AutoRun = ByteOr(*node, "AutoRun", 0);
  info.AlreadyRun = ReadXmlBoolean(node->GetAttribute("AlreadyRun"), false);
  info.AutoRunType = ByteOr(*node, "AutoRunType", 0);
  info.ProjectName = node->GetAttribute("ProjectName");
  EachListEntry(*node, kUseSources, [&](const TOstraXMLNode2& e) { info.UseSources.push_back(e.GetAttribute("Name")); });
  EachListEntry(*node, kReportParams,
                [&](const TOstraXMLNode2& e) { info.ReportParams.push_back({e.GetAttribute("Name")}); });
  EachListEntry(*node, kReportFunctions,
                [&](const TOstraXMLNode2& e) { info.ReportFunctions.push_back({e.GetAttribute("Name")}); });
  // There are two levels of default. Without this child TimeType keeps the record's initial 0;
  // with the child present but the attribute missing or not a number, it becomes 1. The other four
  // are 1 either way.
  if (const TOstraXMLNode2* run = node->FindNode(kRunTimeOperation, false)) {
    info.TimeType = IntOr(*run, "TimeType", 1);
    info.weekNum = IntOr(*run, "weekNum", 1);
    info.dayNum = IntOr(*run, "dayNum", 1);
    info.hourNum = IntOr(*run, "hourNum", 1);
    info.minuteNum = IntOr(*run, "minuteNum", 1);
  }
}

// The node is not const because reading can change it: an empty UseDataBase is filled in on the
// element as well as in the record, so the document in memory may differ from what was loaded.
void ReadDataSourceNode(TOstraXMLNode2* node, TXmlDataSourceRecord& rec) {
  InitDataSourceRecord(rec);
  if (!node) return;
  rec.SourceName = node->GetAttribute("SourceName");
  rec.SourceInstanceName = node->GetAttribute("SourceInstanceName");
  rec.DisplayName = node->GetAttribute("DisplayName");
  rec.Type = ByteOr(*node, "Type", 0);
  rec.ParentSourceName = node->GetAttribute("ParentSourceName");
  rec.UseDataBase = node->GetAttribute("UseDataBase");
  if (rec.UseDataBase.empty()) {
    rec.UseDataBase = kDefaultDataBaseName;
    node->SetAttribute("UseDataBase", rec.UseDataBase);
  }
  rec.Path = node->GetAttribute("Path");
  rec.ExpandClass = node->GetAttribute("ExpandClass");
  // A missing VisibleSQL reads as true, although a record that was never read from an element
  // starts with false.
  rec.VisibleSQL = ReadXmlBoolean(node->GetAttribute("VisibleSQL"), true);
  rec.Active = ReadXmlBoolean(node->GetAttribute("Active"), false);
  rec.SourceDesc = node->GetNodeText(kSourceDesc);
  rec.DesignSourceDesc = node->GetNodeText(kDesignSourceDesc);
  EachListEntry(*node, kDataParams, [&](const TOstraXMLNode2& e) {
    rec.DataParams.push_back({e.GetAttribute("Name"), e.GetAttribute("Value"), e.GetAttribute("Type")});
  });
  if (const TOstraXMLNode2* m = node->FindNode(kMastSource, false)) {
    rec.MastSource.MastSourceName = m->GetAttribute("MastSourceName");
    rec.MastSource.MastIndexName = m->GetAttribute("MastIndexName");
    rec.MastSource.DetailIndexName = m->GetAttribute("DetailIndexName");
  }
}

void ReadParamNode(const TOstraXMLNode2* node, TXmlParamInfo& info) {
  InitParamInfo(info);
  if (!node) return;
  info.Name = node->GetAttribute("Name");
  info.DisplayName = node->GetAttribute("DisplayName");
  // Any integer is accepted here, but only 2 stays a string; 0, 1, 3 and the rest become
  // kParamTypeAny. Writing the record back then stores 4 in place of, say, 3.
  info.Type = RequiredInt(*node, "Type", INT32_MIN, INT32_MAX) == kParamTypeString ? kParamTypeString : kParamTypeAny;
  // Older files kept the value in a plain attribute; it wins when present.
  AnsiString legacy = node->GetAttribute(kValue);
  // An empty legacy attribute counts as absent, so the element's text is decoded instead. Either
  // way Value ends up holding a string, whatever Type says.
  info.Value = legacy.empty() ? Variant(AnsiString(DecodeBase64(node->Text))) : Variant(legacy);
}

void ReadFunctionNode(const TOstraXMLNode2* node, TXmlFunctionsInfo& info) {
  InitFunctionsInfo(info);
  if (!node) return;
  info.Name = node->GetAttribute("Name");
  info.DisplayName = node->GetAttribute("DisplayName");
  // A missing or unusable ResultType gives 2, while a call without a node leaves the unread mark
  // 4, so the two cases can be told apart.
  info.ResultType = ByteOr(*node, "ResultType", kFunctionResultTypeDefault);
  info.FunMessage = node->GetNodeText(kFunMessage);
  // Only the body is encoded in the file; FunMessage is plain text. NewFunctionNode and
  // UpdateFunctionNode must keep encoding the one and not the other.
  info.FunDescInfo = DecodeBase64(node->GetNodeText(kFunDescInfo));
}

// The caller owns the returned element, which belongs to no document until it is added to a
// parent. The same holds for the three functions that follow.
std::unique_ptr<TOstraXMLNode2> NewReportNode(const TXmlReportInfo& info) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlReport);
  WriteReportAttributes(info, *node);
  AddReportLists(info, *node);
  return node;
}

std::unique_ptr<TOstraXMLNode2> NewDataSourceNode(const TXmlDataSourceRecord& rec) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlDataSource);
  WriteDataSourceAttributes(rec, *node);
  // The text is written as the record holds it. Encoding it here would wrap it twice, since the
  // reader does not decode it either.
  AddChild(*node, kSourceDesc)->SetText(rec.SourceDesc);
  AddChild(*node, kDesignSourceDesc)->SetText(rec.DesignSourceDesc);
  AddDataParams(rec, *node);
  WriteMastSource(rec.MastSource, *AddChild(*node, kMastSource));
  return node;
}

std::unique_ptr<TOstraXMLNode2> NewParamNode(const TXmlParamInfo& info) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlParam);
  WriteParam(info, *node);
  return node;
}

std::unique_ptr<TOstraXMLNode2> NewFunctionNode(const TXmlFunctionsInfo& info) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlFunction);
  WriteFunctionAttributes(info, *node);
  AddChild(*node, kFunMessage)->SetText(info.FunMessage);
  AddChild(*node, kFunDescInfo)->SetText(EncodeBase64(info.FunDescInfo, 0));
  return node;
}

void UpdateReportNode(const TXmlReportInfo& info, TOstraXMLNode2& node) {
  WriteReportAttributes(info, node);
  // The old lists must go before AddReportLists appends new ones. Otherwise the element would hold
  // each list twice, and a reader that takes the first match would still see the old entries. The
  // new lists end up behind any children that were kept, which does no harm because they are
  // looked up by name.
  for (const char* name : {kUseSources, kReportParams, kReportFunctions, kRunTimeOperation})
    DeleteChildren(node, name);
  AddReportLists(info, node);
}

void UpdateDataSourceNode(const TXmlDataSourceRecord& rec, TOstraXMLNode2& node) {
  WriteDataSourceAttributes(rec, node);
  SetChildText(node, kSourceDesc, rec.SourceDesc);
  SetChildText(node, kDesignSourceDesc, rec.DesignSourceDesc);
  // The number of parameters may have changed, so the list is rebuilt instead of matched entry by
  // entry. MastSource is a single element with fixed attributes and can be overwritten where it
  // stands.
  DeleteChildren(node, kDataParams);
  AddDataParams(rec, node);
  TOstraXMLNode2* m = node.FindNode(kMastSource, false);
  WriteMastSource(rec.MastSource, m ? *m : *AddChild(node, kMastSource));
}

void UpdateParamNode(const TXmlParamInfo& info, TOstraXMLNode2& node) {
  WriteParam(info, node);
  // Without this a non-empty legacy value would win at the next read and hide the text just
  // written.
  node.DeleteAttribute(kValue);
}

void UpdateFunctionNode(const TXmlFunctionsInfo& info, TOstraXMLNode2& node) {
  WriteFunctionAttributes(info, node);
  SetChildText(node, kFunMessage, info.FunMessage);
  SetChildText(node, kFunDescInfo, EncodeBase64(info.FunDescInfo, 0));
}

// Matching goes by position, not by name. If the SQL's parameters change order, each Value and
// Type stays at its index and only the Name moves.
void FillDataParamNames(TXmlDataSourceRecord& rec, const std::vector<AnsiString>& paramNames,
                        const TFindParamNode& findParamNode) {
  // With three entries and two names the third entry is dropped; with one entry and three names
  // two blank ones are added. A blank entry keeps an empty Name when findParamNode is not set or
  // finds nothing, so the given name itself is not stored.
  rec.DataParams.resize(paramNames.size());
  for (size_t i = 0; i < paramNames.size(); ++i)
    if (const TOstraXMLNode2* param = findParamNode ? findParamNode(paramNames[i]) : nullptr)
      rec.DataParams[i].Name = param->GetAttribute("Name");
}

}  // namespace vr
