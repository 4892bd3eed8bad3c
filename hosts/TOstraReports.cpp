// The report engine the viewer and the batch tool share. See TOstraReports.h.
#include "hosts/TOstraReports.h"

#include "engine/TvrDBDataSet.h"
#include "engine/TvrExportFilter.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraViewXQuery.h"
#include "hosts/TOstraViewerReportImpl.h"
#include "engine/EngineState.h"
#include "engine/TvrReport.h"
#include "hosts/TvrRtfAdvExport.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrTextExport.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TParameters.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

#include <algorithm>

namespace vr {

// Turns a package's reports and data sources into live hosts and data components, and picks export
// filters by file extension. StartPackageEngine must run first: it installs the lookup hook,
// empties the project and makes the filters. A data source is built from its packet or, for a
// derived one, from SQL over its parents, which are loaded on demand. The component names end in
// the instance id, and FindComponentHook adds the current host's id to the names that templates
// look up.
void LoadCommandsDocument(TOstraXMLParser2& doc, const AnsiString& text) {
  doc.DecodeEntities = true;
  doc.SetXMLText(text);
}

TOstraReports::TOstraReports(TComponent* owner) : TReportsBase(owner) { ReportList.Engine = this; }

// The hook goes first so that lookups no longer reach this engine. The list clears itself when
// destroyed; with Engine null, its Delete does not call back into an engine that is being torn
// down.
TOstraReports::~TOstraReports() {
  RemoveComponentHook();
  ReportList.Engine = nullptr;
}

void TOstraReports::StartPackageEngine() {
  // Acts only on the call with before false, and only for a derived source that already exists:
  // its node is updated from the incoming record. The parameter and function handlers below leave
  // the exists flag as they get it.
  OnMergeDataSource = [this](const TXmlDataSourceRecord& rec, bool& exists, bool before) {
    if (before || !exists || rec.Type != dstOverSources) return;
    if (TOstraXMLNode2* node = FindDataSourceNode(rec.SourceName)) UpdateDataSourceNode(rec, *node);
  };
  OnMergeParam = [](const TXmlParamInfo&, bool&, bool) {};
  OnMergeFunction = [](const TXmlFunctionsInfo&, bool&, bool) {};
  InstallComponentHook();
  if (TOstraProFunctionLibrary* library = TOstraProFunctionLibrary::Instance()) library->Project = this;
  ResetProject();
  CreateExportFilters();
}

void TOstraReports::CreateExportFilters() {
  HtmlExport = std::make_unique<TvrHTMLTableExport>();
  ExcelExport = std::make_unique<TvrOLEExcelExport>();
  JpegExport = std::make_unique<TvrJPEGExport>();
  RtfExport = std::make_unique<TvrRtfAdvExport>();
  CsvExport = std::make_unique<TvrCSVExport>();
  TextExport = std::make_unique<TvrTextExport>();
  PdfExport = std::make_unique<TOstraFrPDFExport>();
}

// The filter stays owned by the engine. The result is null for an unlisted extension, and also
// before CreateExportFilters has run.
TvrExportFilter* TOstraReports::FilterOfFileName(const AnsiString& fileName) const {
  const AnsiString ext = ExtractFileExt(fileName);
  if (ext == ".html" || ext == ".htm") return HtmlExport.get();
  if (ext == ".xls") return ExcelExport.get();
  if (ext == ".jpg") return JpegExport.get();
  if (ext == ".rtf") return RtfExport.get();
  if (ext == ".csv") return CsvExport.get();
  if (ext == ".txt") return TextExport.get();
  if (ext == ".pdf") return PdfExport.get();
  return nullptr;
}

void TOstraReports::ShowReportError(const AnsiString& caption, const AnsiString& message,
                                    const AnsiString& detailTitle, bool flag) {
  // With a sink set, the base class is bypassed and the event fires after the sink has the error.
  if (!ErrorSink) {
    TReportsBase::ShowReportError(caption, message, detailTitle, flag);
    return;
  }
  ErrorSink->ReportError(caption, message, detailTitle, flag);
  if (OnReportError) OnReportError(caption, message, detailTitle, flag);
}

void TOstraReports::InstallComponentHook() {
  TOstraHackGlobals::TFindComponentHook& hook = OstraHackGlobals().FindComponentHook;
  // The previous hook is saved on the first install only. A repeated call would otherwise save
  // this engine's own hook as its predecessor, and the chain would loop.
  if (!hookInstalled_) previousHook_ = std::move(hook);
  hook = TEngineHook{this};
  hookInstalled_ = true;
}

void TOstraReports::RemoveComponentHook() {
  if (!hookInstalled_) return;
  hookInstalled_ = false;
  // The engines' hooks form a chain: the one in place, the one it replaced,
  // and so on. This engine's link is taken out wherever it is, so engines
  // may be freed in any order and no hook is left pointing at a freed one.
  TOstraHackGlobals::TFindComponentHook* link = &OstraHackGlobals().FindComponentHook;
  // If A was installed before B, the global slot holds B and B's previousHook_ holds A. Freeing A
  // steps past B and puts A's predecessor into B's previousHook_. An empty link, or one that is
  // not a TEngineHook, ends the walk.
  while (const TEngineHook* hook = link->target<TEngineHook>()) {
    if (hook->Engine == this) {
      *link = std::move(previousHook_);
      break;
    }
    link = &hook->Engine->previousHook_;
  }
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  previousHook_ = nullptr;
}

// Names other than CustomerData's go to the global lookup. For CustomerData, subName is rewritten
// in place from a source name to the component name of the current host: Orders with instance name
// Orders1 and id 0000042 becomes Orders10000042. An adapter prefix is taken off for the lookup and
// put back, and an unknown source leaves subName as it was.
TComponent* TOstraReports::FindComponentHook(const AnsiString& name, AnsiString& subName) {
  if (!CustomerData || !SameText(name, CustomerData->Name())) return FindGlobalComponent(name);
  if (!subName.empty()) {
    const AnsiString prefix = kHiddenAdapterPrefix;
    const bool prefixed = subName.size() >= prefix.size() && SameText(subName.substr(0, prefix.size()), prefix);
    const AnsiString source = prefixed ? subName.substr(prefix.size()) : subName;
    if (FindDataSourceNode(source)) {
      TXmlDataSourceRecord rec;
      ReadDataSourceByName(source, rec);
      subName = (prefixed ? prefix : AnsiString()) + rec.SourceInstanceName + ReportList.InstanceIDAt(CurrentIndex);
    }
  }
  return CustomerData;
}

TOstraViewerReportImpl* TOstraReports::CreateReportHost(TStream* stream, const TXmlReportInfo& info) {
  TOstraXMLNode2* node = FindReportNode(info.Name);
  if (!node) return nullptr;
  auto owned = std::make_unique<TOstraViewerReportImpl>(node, this);
  TOstraViewerReportImpl* host = owned.get();
  host->TabCaption = info.DisplayName;
  // Must be set before the host is added, because the list builds its key from the report name and
  // this id.
  host->InstanceID = InstanceID;
  host->CanDelete = false;
  if (HostBehaviour.OnHostMade) HostBehaviour.OnHostMade(*host);
  // With RefuseDamagedTemplates the template is loaded before the host joins the list, so a throw
  // frees the host through the unique_ptr and leaves the list unchanged. Without it, loading waits
  // until after Add.
  const bool designed = info.Type == kDesignedReport && stream;
  if (designed && HostBehaviour.RefuseDamagedTemplates) {
    // A template that does not load is no report: it is never prepared
    // into blank pages.
    if (stream->Size() == 0) throw Exception("it is empty");
    if (info.AutoRunType == kAutoRunPrepared) {
      host->LoadPreparedFromStream(*stream);
    } else if (host->BaseReport) {
      // Cleared so that a message left by an earlier load is not reported for this template.
      Engine().LoadErrorText.clear();
      if (!host->BaseReport->LoadFromStream(*stream))
        throw Exception(Engine().LoadErrorText.empty() ? AnsiString("the template is damaged")
                                                       : Engine().LoadErrorText);
    }
  }
  // On refusal the list has already freed the host, so the raw pointer must not be used after
  // this.
  if (!ReportList.Add(std::move(owned))) return nullptr;
  host->SetShowProgress(HostBehaviour.ShowProgress);
  ReportHost = host;
  if (!designed || HostBehaviour.RefuseDamagedTemplates) return host;
  if (info.AutoRunType == kAutoRunPrepared)
    host->LoadPreparedFromStream(*stream);
  else
    host->LoadReportFromStream(*stream);
  return host;
}

void TOstraReports::ResetProject() {
  // ReportHost points at a host the list owns, so it is dropped before the list is cleared. The
  // hosts in turn go before the parser is replaced, since each was built on a report node.
  ReportHost = nullptr;
  ReportList.Clear();
  CurrentIndex = -1;
  XmlParser = std::make_unique<TOstraXMLParser2>();
  XmlParser->SetXMLText(kEmptyReportsProject);
  ReadProjectHeader();
}

void TOstraReports::EditParamValues(TParameters& params, const AnsiString&) {
  for (int i = 0; i < params.Count(); ++i) {
    TParameter& p = params.Items(i);
    const Variant v = GetParamValue(p.Name);
    // A null or empty value becomes empty text, and the parameter is still assigned.
    const AnsiString text = v.IsNull() || v.IsEmpty() ? AnsiString() : v.AsString();
    // An untyped parameter takes the text as it is.
    if (p.DataType == ftUnknown) p.Value = Variant(text);
    else SetParameterFromText(p, text);
  }
}

void TOstraReports::LinkMasterDataSource(const TXmlDataSourceRecord& rec) {
  // The master's data source is loaded when it is not yet.
  auto* detail = dynamic_cast<TDataSet*>(FindHiddenComponent(rec.SourceName + InstanceID, hkClientDataSet));
  // The vr:: is needed: inside this method the plain name would find the member and hide the free
  // function.
  vr::LinkMasterDataSource(*this, detail, rec,
                           [&](const TXmlDataSourceRecord& master) {
                             auto* source = dynamic_cast<TDataSource*>(
                                 FindHiddenComponent(master.SourceName + InstanceID, hkDataSource));
                             // The source is looked up again after loading, as LoadDataSource
                             // returns nothing. The result can still be null when the record has
                             // neither a packet nor a derived type.
                             if (!source && !master.SourceName.empty()) {
                               LoadDataSource(master);
                               source = dynamic_cast<TDataSource*>(
                                   FindHiddenComponent(master.SourceName + InstanceID, hkDataSource));
                             }
                             return source;
                           });
}

// Builds the components that sit on a raw data set: a query over it, a client data set that reads
// it through its provider, and the adapter over the client. For instance name Orders and id
// 0000042 the key is Orders0000042, but the SQL says Select * From Orders, because the raw set is
// registered with the query under the plain name.
TOstraClientDataSet* TOstraReports::CreateSourceComponents(const TXmlDataSourceRecord& rec, TDataSet* raw) {
  const AnsiString key = rec.SourceInstanceName + InstanceID;
  auto* query = new TOstraViewXQuery(CustomerData);
  query->SetName(kHiddenXQueryPrefix + key);
  query->Engine = this;
  query->SourceName = rec.SourceInstanceName;
  query->AddDataSet(raw, rec.SourceInstanceName);
  query->SQL = "Select * From " + rec.SourceInstanceName;
  query->BaseSQL = query->SQL;
  auto* client = new TOstraClientDataSet(CustomerData);
  client->SetDataSetName(key);
  client->Provider()->DataSet = raw;
  auto* adapter = new TvrDBDataSet(CustomerData);
  adapter->SetName(LowerCase(kHiddenAdapterPrefix + key));
  adapter->SetDataSet(client);
  adapter->CloseDataSource = false;
  return client;
}

void TOstraReports::LoadDataSource(const TXmlDataSourceRecord& rec) {
  std::string packet;
  uint64_t statedSize = 0;
  // A packet takes precedence, even for a derived source; the SQL route is used when none is
  // supplied.
  if (PackageReader && PackageReader->TakeDataPacket(rec, packet, statedSize))
    CreatePacketDataSource(rec, packet, statedSize);
  else if (rec.Type == dstOverSources)
    CreateDerivedDataSource(rec);
}

void TOstraReports::LoadAllDataSources() {
  if (!XmlDataSourcesRoot) return;
  // The nodes first: loading a source may merge into the section.
  std::vector<TOstraXMLNode2*> nodes;
  // These pointers stay valid if Children grows, because the nodes are held by pointer rather than
  // stored in the container itself.
  for (const auto& child : XmlDataSourcesRoot->Children) nodes.push_back(child.get());
  for (TOstraXMLNode2* node : nodes) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(node, rec);
    // Without a handler the first failure leaves this method and the remaining sources are not
    // loaded. With one, the failure is reported and the loop goes on.
    if (!OnDataSourceFailed) {
      LoadDataSource(rec);
      continue;
    }
    try {
      LoadDataSource(rec);
    } catch (const std::exception& e) {
      OnDataSourceFailed(rec, e);
    }
  }
}

void TOstraReports::CreatePacketDataSource(const TXmlDataSourceRecord& rec, const std::string& packet,
                                           uint64_t statedSize) {
  const AnsiString key = rec.SourceInstanceName + InstanceID;
  // A source that already has its raw data set is not built twice.
  if (FindHiddenComponent(key, hkRawDataSet)) return;
  auto* raw = new TOstraXmlDataSet(CustomerData);
  raw->SetName(LowerCase(kHiddenRealPrefix + key));
  TOstraClientDataSet* client = CreateSourceComponents(rec, raw);
  AnsiString why;
  bool loaded = false;
  try {
    // Checked before parsing and against the larger figure: a 1,000-byte packet stated as 5,000 is
    // checked as 5,000. A throw here and a failed parse both end in the one exception below.
    CheckDataPacketSize(std::max<uint64_t>(packet.size(), statedSize));
    loaded = raw->TryLoadFromBytes(packet, &why);  // read where they are, not copied again
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!loaded) throw Exception(PackageReader ? PackageReader->PacketLoadError(rec, why) : why);
  // The link to the master is made before the client opens.
  LinkMasterDataSource(rec);
  client->Open();
}

TDataSet* TOstraReports::CreateDerivedDataSource(const TXmlDataSourceRecord& rec) {
  const AnsiString key = rec.SourceInstanceName + InstanceID;
  if (auto* existing = dynamic_cast<TDataSet*>(FindHiddenComponent(key, hkClientDataSet))) return existing;
  if (FindHiddenComponent(key, hkRawDataSet) || rec.Type != dstOverSources) return nullptr;
  // A source that is among its own parents (at any depth) cannot be built.
  const TDerivedSourceBuild build(*this, key, rec.SourceInstanceName, true);
  if (build.Refused()) return nullptr;
  std::vector<std::pair<AnsiString, TDataSet*>> parents;
  size_t start = 0;
  const AnsiString& list = rec.ParentSourceName;
  // The bound is inclusive and the last part sets start to size + 1, which ends the loop. For "A,
  // B" the parts are A and B after trimming; the empty part after a trailing comma is skipped.
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const AnsiString parent = Trim(list.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start));
    start = comma == AnsiString::npos ? list.size() + 1 : comma + 1;
    if (parent.empty()) continue;
    auto* ds = dynamic_cast<TDataSet*>(FindHiddenComponent(parent + InstanceID, hkClientDataSet));
    if (!ds && FindDataSourceNode(parent)) {
      TXmlDataSourceRecord prec;
      ReadDataSourceByName(parent, prec);
      LoadDataSource(prec);
      ds = dynamic_cast<TDataSet*>(FindHiddenComponent(parent + InstanceID, hkClientDataSet));
    }
    // Giving up here leaves no half-built source behind, since its own components are created only
    // once all parents are found.
    if (!ds) {
      ShowReportError("DataSource",
                      "Can not find DataSource:" + parent + ",you must include this datasource in report.",
                      AnsiString(), true);
      return nullptr;
    }
    parents.emplace_back(parent, ds);
  }
  auto* raw = new TOstraViewXQuery(CustomerData);
  raw->SetName(kHiddenRealPrefix + key);
  raw->Engine = this;
  raw->SourceName = rec.SourceInstanceName;
  raw->SetEncodedSql(rec.SourceDesc);
  // Copied after SetEncodedSql, so BaseSQL starts as the SQL that call has set.
  raw->BaseSQL = raw->SQL;
  TOstraClientDataSet* client = CreateSourceComponents(rec, raw);
  // Parents are registered under their plain names, without the instance id, so the SQL can refer
  // to them as the project does.
  for (const auto& [name, ds] : parents) raw->AddDataSet(ds, name);
  LinkMasterDataSource(rec);
  client->Open();
  return client;
}

// The key is lower-cased so that names differing only in case count as one source. The insert
// reports whether the key was new, and its initializer needs engine_ and key_ to be declared
// before refused_.
TOstraReports::TDerivedSourceBuild::TDerivedSourceBuild(TOstraReports& engine, const AnsiString& key,
                                                        const AnsiString& instanceName, bool flag)
    : engine_(engine), key_(LowerCase(key)), refused_(!engine.buildingSources_.insert(key_).second) {
  if (refused_)
    engine_.ShowReportError("DataSource", "DataSource " + instanceName + " is built from itself.", AnsiString(), flag);
}

TOstraReports::TDerivedSourceBuild::~TDerivedSourceBuild() {
  // A refused guard did not add the key, so it must leave it for the outer build that did. Running
  // in the destructor, the removal also covers early returns and exceptions.
  if (!refused_) engine_.buildingSources_.erase(key_);
}

}  // namespace vr
