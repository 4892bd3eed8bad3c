// TEngine: the page engine. One per page and used by one thread: the page
// names the reports and parameter values it wants, and the engine writes the
// viewer control's page fragment (object tag, the report package in a hidden
// text area, the start script) or the bare package into the response.
//
// At page start it takes the holder's project document and connection data
// and keeps them to the end of the page, whatever the holder loads
// meanwhile. Data engines are made for the data sources of every inserted
// report and run when the package is built.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "server/TOstraParams.h"
#include "server/TReportPackage.h"

namespace vr {

class TADOConnection;
class TDataBaseConfig;
class TDataEngine;
class TOstraDataEngines;
class TOstraReportEngine;
class TOstraXMLNode2;
class TScriptingContext;
class TStream;
class TVessaReportsGlobal;

// Errors of a page that the page script sees (no holder, no page start, a
// viewer id that is no identifier).
VR_EXCEPTION(EReportServerError, Exception)

// Defaults of the page and of the viewer parameter text.
inline constexpr const char* kDefaultHostName = "127.0.0.1";
inline constexpr int32_t kDefaultHttpPort = 80;
inline constexpr int32_t kDefaultHttpsPort = 443;
inline constexpr const char* kDefaultViewerId = "RepViewer";
inline constexpr const char* kDefaultViewerSize = "100%";
// Longest value of one key of the viewer parameter text, in bytes.
inline constexpr size_t kViewParamValueLimit = 255;

// The keys of a viewer parameter text ("ID=Rep2;width=640"), each with its
// default when the text lacks it.
struct TViewerParams {
  AnsiString Id = kDefaultViewerId;
  AnsiString Width = kDefaultViewerSize;
  AnsiString Height = kDefaultViewerSize;
  bool HasWidth = false;
  bool HasHeight = false;
};
// Splits at ";"; a piece with "=" gives a key (lower-cased, before the first
// "=") and a value (at most 255 bytes after it); the first of a key wins.
TViewerParams ParseViewerParams(const AnsiString& viewParam);

class TEngine {
 public:
  // One inserted report: its name lower-cased and its element of the page's
  // project document (valid while the engine keeps the document).
  struct TInsertedReport {
    AnsiString Name;
    const TOstraXMLNode2* Element = nullptr;
  };

  TEngine();
  ~TEngine();
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // ---- the page engine's interface ----
  // Keeps the context, reads the request's host and port, takes the
  // application's holder, lets it reload what changed and takes its
  // document, connection data, IIS name and viewer version.
  // EReportServerError when the application has no holder.
  void OnStartPage(TScriptingContext& context);
  // Lets the context go.
  void OnEndPage();
  // Writes the page fragment into the response. EReportServerError for a
  // viewer id that is not an identifier.
  void CreateReportViewer(const AnsiString& viewParam);
  void InsertReport(const AnsiString& reportName);
  void BindReports() {}
  void SetReportParam(const AnsiString& paramName, const AnsiString& paramValue);
  // The data engine of that data-source name (any case); null when none.
  std::shared_ptr<TDataEngine> GetDataEngine(const AnsiString& dataName) const;
  // Writes the bare package text into the response; retStr stays empty.
  void toStringBuffer(AnsiString& retStr);

  // ---- building blocks, also for hosts and tests ----
  // Binds the engine to a holder as a page start does, with the host and
  // port given (OnStartPage reads them from the request). Reports and data
  // engines inserted before are dropped with the document they came from.
  void StartWith(TVessaReportsGlobal& holder, const AnsiString& hostName, int32_t port);
  // Replaces the connection data the holder gave at the start (until the
  // next start): the main job runs a project over the designer's
  // connection list instead of the server's connection file.
  void UseConnections(std::shared_ptr<const TDataBaseConfig> connections) { connections_ = std::move(connections); }
  // The page fragment's text.
  AnsiString BuildViewerFragment(const AnsiString& viewParam);
  // Runs the data engine at that index of DataEngines() over its connection
  // (the thread's kept one, or the page's), unless it has run already; the
  // error of the run propagates. The package builder runs each one so.
  void RunDataEngine(int index);
  // Appends the package text to target (see TReportPackage.h).
  void BuildPackage(TStream& target);
  AnsiString BuildPackageText();

  const AnsiString& HostName() const { return hostName_; }
  int32_t Port() const { return port_; }
  const AnsiString& ContextPath() const { return contextPath_; }
  const AnsiString& ViewerVer() const { return viewerVer_; }
  const TOstraParams& Params() const { return params_; }
  const std::vector<TInsertedReport>& Reports() const { return reports_; }
  TOstraDataEngines& DataEngines() const { return *dataEngines_; }
  // The page's project document; null before the page started.
  const TOstraReportEngine* Project() const { return project_.get(); }
  // The connection string the page's connection data give for a name.
  AnsiString ConnectionStringOf(const AnsiString& connectionName) const;

 private:
  const TOstraReportEngine& RequireProject() const;

  TScriptingContext* context_ = nullptr;  // from OnStartPage to OnEndPage; not owned
  AnsiString hostName_ = kDefaultHostName;
  int32_t port_ = kDefaultHttpPort;
  AnsiString contextPath_;  // the proxy's path prefix, then the application's context path
  AnsiString pathPrefix_;
  AnsiString viewerVer_;
  AnsiString pageType_ = kCommandsPageType;
  std::shared_ptr<TVessaReportsGlobal> holder_;  // kept when the context gave one
  std::shared_ptr<const TOstraReportEngine> project_;
  std::shared_ptr<const TDataBaseConfig> connections_;
  std::unique_ptr<TADOConnection> connection_;  // lent to the data engines in turn
  std::vector<TInsertedReport> reports_;
  TOstraParams params_;
  std::unique_ptr<TOstraDataEngines> dataEngines_;
};

}  // namespace vr
