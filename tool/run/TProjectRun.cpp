// One report of a designer's project, its data run and bound. See TProjectRun.h.
#include "tool/run/TProjectRun.h"

#include <algorithm>

#include "engine/TvrDataset.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "hosts/TOstraReportBase.h"
#include "output/TvrPrintTable.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "server/TDataBaseConfig.h"
#include "server/TDataEngine.h"
#include "server/TEngine.h"
#include "server/TKeptConnections.h"
#include "server/TOstraDataEngines.h"
#include "server/TOstraReportEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "tool/batch/TBatchReports.h"

namespace vr {

namespace {

// The names joined for a message: "a, b, c".
AnsiString Joined(const std::vector<AnsiString>& names) {
  AnsiString text;
  for (const AnsiString& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// The names of the project's reports, for a message.
std::vector<AnsiString> ReportNames(const TReportsBase& project) {
  std::vector<AnsiString> names;
  if (!project.XmlReportsRoot) return names;
  for (const auto& node : project.XmlReportsRoot->Children) {
    TXmlReportInfo info;
    ReadReportNode(node.get(), info);
    if (!info.Name.empty()) names.push_back(info.Name);
  }
  return names;
}

// Whether a data engine runs over a connection: SQL, a stored procedure or
// a structure's SQL, with a text to run. Sources over other sources run in
// the package's reader.
bool NeedsConnection(const TDataEngine& engine) {
  return engine.DataSourceType() != dstOverSources && !Trim(engine.SqlText()).empty();
}

// The transactions of a run's connections, rolled back however the run of
// the sources ends (a connection closed by a failed run has ended its own).
struct TRollbacks {
  std::vector<AnsiString> Strings;
  std::vector<TADOConnection*> Connections;  // the kept connections', not owned
  ~TRollbacks() {
    for (TADOConnection* c : Connections) {
      try {
        if (c->Connected()) c->RollbackTrans();
      } catch (...) {
      }
    }
  }
};

}  // namespace

TProjectRun::TProjectRun(const AnsiString& projectFile, const AnsiString& reportName,
                         const std::vector<TParamValue>& params, std::vector<std::string>& warnings) {
  if (!FileExists(projectFile)) throw EProjectRunError("the project " + projectFile + " does not exist");
  RegisterProjectFunctionLibrary();

  // 1. The project, as the server's holder reads it.
  TVessaReportsGlobal holder;
  const AnsiString file = ExtractFileName(projectFile);
  holder.setReportProject(ExtractFileDir(projectFile), file.substr(0, file.size() - ExtractFileExt(file).size()));
  TEngine page;
  page.StartWith(holder, "localhost", 80);
  const TOstraReportEngine* project = page.Project();
  if (!project || !project->XmlReportsRoot) {
    // The holder keeps an empty document when the file does not read: read
    // it once more for the reason.
    TOstraReportEngine probe;
    probe.CurrProjectName = projectFile;
    try {
      probe.OpenProject();
    } catch (const std::exception& e) {
      throw EProjectRunError("the project " + projectFile + " does not read: " + e.what());
    }
    throw EProjectRunError("the project " + projectFile + " holds no reports");
  }
  const TOstraXMLNode2* reportNode = project->FindReportNode(LowerCase(reportName));
  if (!reportNode) {
    const std::vector<AnsiString> names = ReportNames(*project);
    throw EProjectRunError("the project " + projectFile + " has no report " + reportName + " (" +
                           (names.empty() ? AnsiString("it has none") : "its reports: " + Joined(names)) + ")");
  }
  TXmlReportInfo info;
  ReadReportNode(reportNode, info);
  reportName_ = info.Name;

  // 2. The data sources over the project's connection list.
  for (const TParamValue& p : params) {
    if (!project->FindParamNode(p.Name))
      warnings.push_back("the project " + Cp936ToUtf8Lossy(projectFile) + " declares no parameter " +
                         Cp936ToUtf8Lossy(p.Name));
    page.SetReportParam(p.Name, p.Value);
  }
  page.InsertReport(info.Name);
  const AnsiString listFile = project->GetConnectionListFileName();
  auto connections = std::make_shared<TDataBaseConfig>();
  bool needed = false;
  for (int i = 0; i < page.DataEngines().Count(); ++i) needed = needed || NeedsConnection(*page.DataEngines().Find(i));
  if (FileExists(listFile)) {
    if (!connections->LoadConnectionList(listFile))
      throw EProjectRunError("the project's connection list " + listFile + " does not read: " +
                             connections->LastError());
  } else if (needed) {
    throw EProjectRunError("the project's connection list " + listFile +
                           " does not exist (the designer writes it when a connection is made)");
  }
  for (int i = 0; i < page.DataEngines().Count(); ++i) {
    const TDataEngine& engine = *page.DataEngines().Find(i);
    if (!NeedsConnection(engine) || !connections->GetConnectionString(engine.ConnectionName()).empty()) continue;
    const std::vector<AnsiString> names = connections->Names();
    throw EProjectRunError("the data source " + engine.DataSourceName() + " of the report " + info.Name +
                           " uses the connection " + engine.ConnectionName() + ", which the connection list " +
                           listFile + " does not have (" +
                           (names.empty() ? AnsiString("it has none") : "it has " + Joined(names)) + ")");
  }
  page.UseConnections(connections);
  {
    // One connection of each connection string for all the sources, inside
    // a transaction that is rolled back once they have run: the run changes
    // nothing in the databases.
    TKeepConnectionsScope keep;
    TRollbacks rollbacks;
    for (int i = 0; i < page.DataEngines().Count(); ++i) {
      const TDataEngine& engine = *page.DataEngines().Find(i);
      if (!NeedsConnection(engine)) continue;
      const AnsiString text = connections->GetConnectionString(engine.ConnectionName());
      if (std::find(rollbacks.Strings.begin(), rollbacks.Strings.end(), text) != rollbacks.Strings.end()) continue;
      if (rollbacks.Strings.size() >= TKeptConnections::kMaxKept)
        throw EProjectRunError("the report " + info.Name + " uses more than " +
                               IntToStr(static_cast<int>(TKeptConnections::kMaxKept)) + " connections");
      TADOConnection& connection = keep.Connections().For(text);
      try {
        connection.Open();
        connection.BeginTrans();
      } catch (const std::exception& e) {
        throw EProjectRunError("the connection " + engine.ConnectionName() + " of the data source " +
                               engine.DataSourceName() + ": " + e.what());
      }
      rollbacks.Strings.push_back(text);
      rollbacks.Connections.push_back(&connection);
    }
    for (int i = 0; i < page.DataEngines().Count(); ++i) {
      try {
        page.RunDataEngine(i);
      } catch (const std::exception& e) {
        throw EProjectRunError("the data source " + page.DataEngines().Find(i)->DataSourceName() + ": " + e.what());
      }
    }
  }
  const AnsiString package = page.BuildPackageText();

  // 3. The package bound as the batch tool binds it.
  engine_ = std::make_unique<batch::TBatchReports>();
  engine_->LoadPackage(package);
  const batch::TBatchResult& result = engine_->Result;
  if (!result.PackageError.empty()) throw EProjectRunError(result.PackageError);
  AnsiString why;
  bool failed = false;
  host_ = engine_->ReadyHost(info.Name, why, failed);
  if (!host_) throw EProjectRunError("the report " + info.Name + " cannot run: " + why);
  if (!Designed() && !host_->AutoReport) throw EProjectRunError("the report " + info.Name + " has no table report");
}

TProjectRun::~TProjectRun() = default;

bool TProjectRun::Designed() const { return host_->ReportType == kDesignedReport; }

bool TProjectRun::Prebuilt() const { return host_->ReportXmlInfo().AutoRunType == kAutoRunPrepared; }

TvrReport& TProjectRun::Report() const { return Designed() ? *host_->BaseReport : host_->AutoReport->InnerReport(); }

std::function<void(int)>& TProjectRun::BeginPageEvent() const {
  return Designed() ? host_->BaseReport->OnBeginPage : host_->AutoReport->OnBeginPage;
}

bool TProjectRun::Prepare() { return host_->PrepareReport(); }

std::vector<TvrDataset*> TProjectRun::DataSets() const {
  std::vector<TvrDataset*> sets;
  for (TComponent* c : host_->ComponentList())
    if (auto* d = dynamic_cast<TvrDataset*>(c)) sets.push_back(d);
  return sets;
}

std::vector<AnsiString> TProjectRun::DataSetNames() const { return host_->ReportXmlInfo().UseSources; }

const std::vector<AnsiString>& TProjectRun::Messages() const { return engine_->Result.Messages; }

}  // namespace vr
