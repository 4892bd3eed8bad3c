// The page engine: page start, inserted reports and parameters, the page
// fragment and the package builder.
#include "server/TEngine.h"

#include "foundation/ProjectRecords.h"
#include "engine/Ostra_ConstUnit.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "server/TDataBaseConfig.h"
#include "server/TDataEngine.h"
#include "server/TKeptConnections.h"
#include "server/TOstraDataEngines.h"
#include "server/TOstraReportEngine.h"
#include "server/TReportPackage.h"
#include "server/TScriptingContext.h"
#include "server/TVessaReportsGlobal.h"
#include "server/VessaReportsTypeLib.h"

namespace vr {

namespace {

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// The port of a SERVER_PORT text; the default for anything that is no port.
int32_t PortOf(const AnsiString& text) {
  const int port = StrToIntDef(text, -1);
  return port > 0 && port <= 65535 ? port : kDefaultHttpPort;
}

}  // namespace

TViewerParams ParseViewerParams(const AnsiString& viewParam) {
  TViewerParams out;
  bool id = false;
  size_t start = 0;
  while (start <= viewParam.size()) {
    size_t end = viewParam.find(';', start);
    if (end == AnsiString::npos) end = viewParam.size();
    const std::string_view token(viewParam.data() + start, end - start);
    const size_t eq = token.find('=');
    if (eq != std::string_view::npos) {
      const AnsiString key = LowerCase(token.substr(0, eq));
      // At most the limit in bytes, never half a character.
      const std::string_view rest = token.substr(eq + 1);
      size_t take = 0;
      while (take < rest.size()) {
        const size_t n = CharLength(rest, take);
        if (take + n > kViewParamValueLimit) break;
        take += n;
      }
      const AnsiString value(rest.substr(0, take));
      if (key == "id" && !id) {
        out.Id = value;
        id = true;
      } else if (key == "width" && !out.HasWidth) {
        out.Width = value;
        out.HasWidth = true;
      } else if (key == "height" && !out.HasHeight) {
        out.Height = value;
        out.HasHeight = true;
      }
    }
    start = end + 1;
  }
  return out;
}

TEngine::TEngine()
    : connection_(std::make_unique<TADOConnection>()), dataEngines_(std::make_unique<TOstraDataEngines>()) {
  // A page reads the project's databases: a missing file is an error, never
  // a new empty database.
  connection_->ExistingDatabaseOnly = true;
}

TEngine::~TEngine() = default;

// ---- page start and end ----

void TEngine::OnStartPage(TScriptingContext& context) {
  context_ = &context;
  std::shared_ptr<TVessaReportsGlobal> holder = context.StaticObject(kHolderStaticObjectName);
  if (!holder) {
    context_ = nullptr;
    throw EReportServerError(AnsiString("The application has no project holder \"") + kHolderStaticObjectName +
                             "\"");
  }
  AnsiString hostName = context.ServerVariable(kServerNameVariable);
  if (hostName.empty()) hostName = kDefaultHostName;
  // Over https the host carries its scheme, which the viewer takes as it
  // is; plain http keeps the bare host name.
  if (SameText(context.ServerVariable(kHttpsVariable), "on")) hostName = "https://" + hostName;
  const int32_t port = PortOf(context.ServerVariable(kServerPortVariable));
  pathPrefix_ = context.ServerVariable(kPathPrefixVariable);
  AnsiString iisName;
  holder->getIISName(iisName);
  holder->setServerPath(context.MapPath(iisName));
  holder_ = holder;
  StartWith(*holder, hostName, port);
}

void TEngine::StartWith(TVessaReportsGlobal& holder, const AnsiString& hostName, int32_t port) {
  // The holder reloads what changed before the page takes its document, so
  // a page always sees the files as they are when it starts.
  TVessaReportsGlobal::TSnapshot snapshot = holder.StartPage();
  // Reports and data engines of an earlier start came from its document:
  // they go with it.
  reports_.clear();
  dataEngines_->Clear();
  hostName_ = hostName;
  port_ = port;
  contextPath_ = pathPrefix_ + snapshot.IISName;
  viewerVer_ = snapshot.ViewerVer;
  pageType_ = snapshot.PageType;
  project_ = std::move(snapshot.Project);
  connections_ = std::move(snapshot.Connections);
  params_.SetProject(project_.get());
}

void TEngine::OnEndPage() { context_ = nullptr; }

const TOstraReportEngine& TEngine::RequireProject() const {
  if (!project_) throw EReportServerError("The page has not started: no project document");
  return *project_;
}

// ---- reports, parameters, data engines ----

void TEngine::InsertReport(const AnsiString& reportName) {
  const TOstraReportEngine& project = RequireProject();
  if (reportName.empty()) return;
  const AnsiString name = LowerCase(reportName);
  const TOstraXMLNode2* element = project.FindReportNode(name);
  if (!element) return;
  TXmlReportInfo info;
  ReadReportNode(element, info);
  for (const auto& source : info.UseSources) {
    const AnsiString sourceName = LowerCase(source);
    TOstraXMLNode2* sourceElement = project.FindDataSourceNode(sourceName);
    if (!sourceElement) continue;
    TXmlDataSourceRecord rec;
    // The document's elements were settled when it loaded: reading writes
    // nothing into them.
    ReadDataSourceNode(sourceElement, rec);
    auto engine = std::make_shared<TDataEngine>();
    engine->CreateNewDataEngine(rec.UseDataBase.empty() ? AnsiString(kDefaultDataBaseName) : rec.UseDataBase,
                                DecodeBase64(rec.SourceDesc), rec.SourceName, rec.Type, rec.ParentSourceName,
                                rec.MastSource.MastSourceName, rec.MastSource.MastIndexName,
                                rec.MastSource.DetailIndexName);
    dataEngines_->Add(sourceName, engine);
  }
  reports_.push_back({name, element});
}

void TEngine::SetReportParam(const AnsiString& paramName, const AnsiString& paramValue) {
  params_.SetParam(paramName, paramValue);
}

std::shared_ptr<TDataEngine> TEngine::GetDataEngine(const AnsiString& dataName) const {
  return dataEngines_->Find(dataName);
}

AnsiString TEngine::ConnectionStringOf(const AnsiString& connectionName) const {
  return connections_ ? connections_->GetConnectionString(connectionName) : AnsiString();
}

// ---- the package ----

void TEngine::RunDataEngine(int index) {
  TDataEngine& engine = *dataEngines_->Find(index);
  if (engine.HasRun()) return;
  const AnsiString connectionString = ConnectionStringOf(engine.ConnectionName());
  if (TKeptConnections* kept = TKeptConnections::Current()) {
    // The thread's own connection of that string, kept from page to page.
    engine.SetConnection(&kept->For(connectionString), true);
  } else {
    engine.SetConnection(connection_.get());
    connection_->SetConnectionString(connectionString);
  }
  engine.RunDataSource(params_);
}

void TEngine::BuildPackage(TStream& target) {
  const TOstraReportEngine& project = RequireProject();
  const AnsiString rootStart = CommandsRootStart(NewPackageInstanceID(), hostName_, port_, contextPath_, pageType_);
  TZipWriter archive;
  AnsiString commands;
  try {
    AnsiString reportsText, paramsText, functionsText, sourcesText;
    for (const auto& item : params_.All())
      if (StartsWithText(kControlParamPrefix, item.Name))
        paramsText += CommandsParam(item.Name, kControlParamDisplayName, kControlParamType, item.Value);
    for (const auto& report : reports_) {
      TXmlReportInfo info;
      ReadReportNode(report.Element, info);
      if (info.Type == kDesignedReport) {
        // The name comes from the project file: it must name a file in the
        // reports folder and nothing else.
        if (!IsPlainFileName(info.Name))
          throw EReportServerError("The report name \"" + info.Name + "\" cannot name a template file");
        // GetReportInfoFileName only reads the document.
        const AnsiString fileName = const_cast<TOstraReportEngine&>(project).GetReportInfoFileName(info);
        // A report inserted twice has two Report elements and one template.
        const AnsiString entry = info.Name + kTemplateEntryExt;
        if (!archive.Has(entry)) archive.Add(entry, ReadFileBytes(fileName));
      }
      reportsText += CommandsReport(info);
      for (const auto& p : info.ReportParams) {
        const TOstraXMLNode2* paramElement = project.FindParamNode(p.Name);
        if (!paramElement) continue;
        TXmlParamInfo param;
        ReadParamNode(paramElement, param);
        paramsText += CommandsParam(p.Name, param.DisplayName, IntToStr(param.Type), params_.Value(p.Name));
      }
      for (const auto& f : info.ReportFunctions) {
        const TOstraXMLNode2* functionElement = project.FindFunctionNode(f.Name);
        if (!functionElement) continue;
        TXmlFunctionsInfo function;
        ReadFunctionNode(functionElement, function);
        functionsText += CommandsFunction(function.Name, function.DisplayName, function.ResultType,
                                          function.FunMessage, function.FunDescInfo);
      }
    }
    for (int i = 0; i < dataEngines_->Count(); ++i) {
      const AnsiString name = dataEngines_->Name(i);
      TDataEngine& engine = *dataEngines_->Find(i);
      RunDataEngine(i);
      TMemoryStream packet;
      engine.WritePacket(packet);
      if (packet.Size() > 0) {
        if (!IsPlainFileName(name))
          throw EReportServerError("The data-source name \"" + name + "\" cannot name a package entry");
        // A data source inserted twice travels once: the first data engine
        // of the name, the one GetDataEngine gives.
        const AnsiString entry = name + kDataPacketEntryExt;
        if (!archive.Has(entry)) archive.Add(entry, std::move(packet.Bytes()));
      }
      sourcesText += engine.DescribeDataSource();
    }
    commands = rootStart + CommandsNormalStart() + "<Reports>" + reportsText + "</Reports><DataSourceSets>" +
               sourcesText + "</DataSourceSets><Params>" + paramsText + "</Params><Functions>" + functionsText +
               "</Functions>" + CommandsRootEnd();
  } catch (const std::exception& e) {
    // The error form; the entries added so far stay in the archive.
    commands = rootStart + CommandsErrorForm(context_ ? context_->ClientError(e.what()) : MaskCredentials(e.what()));
  } catch (...) {
    commands = rootStart + CommandsErrorForm("Unknown error while the package was built");
  }
  archive.Add(kReportCommandsEntry, std::move(commands));
  target.WriteBytes(PackageTextOfArchive(archive.Bytes()));
}

AnsiString TEngine::BuildPackageText() {
  TMemoryStream s;
  BuildPackage(s);
  return std::move(s.Bytes());
}

// ---- the page fragment ----

AnsiString TEngine::BuildViewerFragment(const AnsiString& viewParam) {
  RequireProject();
  const TViewerParams view = ParseViewerParams(viewParam);
  if (!IsIdentifier(view.Id))
    throw EReportServerError("The viewer id \"" + view.Id + "\" is refused: only letters, digits and \"_\"");
  const AnsiString& id = view.Id;  // an identifier: safe in markup and script alike
  AnsiString s;
  s += "<OBJECT id=\"" + id + "\"";
  s += AnsiString(" classid=\"clsid:") + kViewerControlClassId + "\" \r\n";
  const bool https = StartsWithText("https://", hostName_);
  s += AnsiString(" codebase=\" ") + (https ? "" : "http://") + EscapeCommandValue(hostName_);
  if (port_ != (https ? kDefaultHttpsPort : kDefaultHttpPort)) s += ":" + IntToStr(port_);
  s += EscapeCommandValue(contextPath_) + "/ostrareport/viewer/VessaReportViewer.cab#version=" +
       EscapeCommandValue(viewerVer_) + "\"\r\n";
  s += view.HasWidth ? " width=\"" + EscapeCommandValue(view.Width) + "\" \r\n" : AnsiString(" width=\"100%\" \r\n");
  s += view.HasHeight ? " height=\"" + EscapeCommandValue(view.Height) + "\" \r\n" : AnsiString(" height=\"100%\" ");
  s += " >\r\n</OBJECT>\r\n";
  s += "<textarea id=\"" + id + "_Data\" style=\"display:none\">";
  s += BuildPackageText();
  s += "</textarea> \r\n";
  s += "<SCRIPT LANGUAGE=\"JavaScript\"> \r\n";
  s += " try {\r\n";
  s += "     document." + id + ".InitApplication(window,document);\r\n";
  s += "     document." + id + ".ReportInit(document.all[\"" + id + "_Data\"].value); \r\n";
  s += "  }catch(ex) {\r\n";
  s += "   alert(\"Install ActiveX error!Check your IE setting please!\");\r\n";
  s += "   window.close();\r\n";
  s += "  }\r\n";
  s += "</SCRIPT> \r\n";
  return s;
}

void TEngine::CreateReportViewer(const AnsiString& viewParam) {
  const AnsiString fragment = BuildViewerFragment(viewParam);
  if (!context_) throw EReportServerError("The page has no response to write into");
  context_->Write(fragment);
}

void TEngine::toStringBuffer(AnsiString& retStr) {
  retStr.clear();
  const AnsiString text = BuildPackageText();
  if (!context_) throw EReportServerError("The page has no response to write into");
  context_->Write(text);
}

}  // namespace vr
