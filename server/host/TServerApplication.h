// TServerApplication: one configured web application of vessa-server. It
// owns the application's project holder (shared by every request the
// process serves for it) and answers what the application's pages and the
// viewer ask:
//   - a configured page: run as a page of the page engine, answered with an
//     HTML page holding the viewer's fragment, or the bare package;
//   - a report link (ostrareport/ReportEngine.asp and its .aspx and .jsp
//     siblings): the package of the report the query names;
//   - a data submission (reportsubmitdata) and the snapshot check and upload
//     (the export service): stored under the application's data folder and
//     handed to the plug-in command when one is configured.
// Nothing here is kept between requests but the holder, which decides from
// file times alone (and the database connections each of the host's
// threads keeps open for its own pages); so several processes can serve
// one project folder. Its methods run on several threads at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "server/host/TServerConfig.h"

namespace vr {

class TCommandBody;
class TVessaPluginCommand;
class TVessaReportsGlobal;

// Commands of the viewer that the server answers.
inline constexpr const char* kSubmitDataCommand = "VessaReports_SubmitData";
inline constexpr const char* kCheckSnapshotCommand = "CheckViewerSnapshot";
inline constexpr const char* kSaveSnapshotCommand = "SaveViewerSnapshot";
// Pages of the viewer below an application's context path.
inline constexpr const char* kSubmitDataPage = "/reportsubmitdata";
inline constexpr const char* kReportEnginePage = "/ostrareport/ReportEngine";
// Below the context path: the viewer's download address, as the page's
// object tag names it; it answers the browser extension as a zip archive.
inline constexpr const char* kViewerDownloadPath = "/ostrareport/viewer/VessaReportViewer.cab";
// The id of the page's notice of the extension.
inline constexpr const char* kExtensionNoticeId = "vessa-viewer-extension-missing";
// Folders under the data folder.
inline constexpr const char* kSubmissionsFolder = "submissions";
inline constexpr const char* kSnapshotsFolder = "snapshots";

// What a request was answered with.
struct TServerAnswer {
  int Status = 200;
  std::string ContentType = "text/plain; charset=utf-8";
  std::string Body;  // bytes as they go on the wire
};

// The request as a page sees it: host and port the client asked for (from
// the Host header), the query's pairs already decoded into system text.
struct TPageRequest {
  AnsiString HostName;
  int Port = 80;
  bool Https = false;  // the client's address is https
  AnsiString Prefix;   // the path a proxy puts before the context path

  std::vector<std::pair<AnsiString, AnsiString>> Query;
};

// Takes an error: a short reason a client may see and the detail, which
// it logs; gives the text the client is told.
using TErrorReporter = std::function<AnsiString(const AnsiString& reason, const AnsiString& detail)>;

class TServerApplication {
 public:
  explicit TServerApplication(TServerApplicationConfig config);
  ~TServerApplication();

  // Checks that the project file exists and loads; EServerConfigError with
  // the reason when it does not (the server then does not start).
  void CheckProject() const;

  // Where errors go; until set, a client is told the detail with its
  // credentials masked.
  void SetErrorReporter(TErrorReporter reporter) { reporter_ = std::move(reporter); }
  AnsiString ClientError(const AnsiString& reason, const AnsiString& detail) const;

  const TServerApplicationConfig& Config() const { return config_; }
  TVessaReportsGlobal& Holder() const { return *holder_; }

  // A configured page.
  TServerAnswer RunPage(const TServerPageConfig& page, const TPageRequest& request) const;
  // A report link: ReportName (repeatable) inserts, every other pair sets a
  // page parameter; the answer is the bare package.
  TServerAnswer RunReportLink(const TPageRequest& request) const;
  // A command request posted to the submission page or the export service.
  TServerAnswer RunCommand(const std::string& page, std::string_view body) const;

 private:
  // Runs one page: reports and parameters inserted, the fragment or the
  // package as the system's text.
  AnsiString BuildPage(const std::vector<AnsiString>& reports,
                       const std::vector<std::pair<AnsiString, AnsiString>>& params, const AnsiString& view,
                       bool package, const TPageRequest& request) const;
  // Each fills reply, or leaves the plug-in's own answer in own.
  void SubmitData(const TVessaPluginCommand& request, const TCommandBody& body, TVessaPluginCommand& reply,
                  std::string& own) const;
  void CheckSnapshot(const TVessaPluginCommand& request, TVessaPluginCommand& reply, std::string& own) const;
  void SaveSnapshot(const TVessaPluginCommand& request, const TCommandBody& body, TVessaPluginCommand& reply,
                    std::string& own) const;
  // Runs the plug-in for a command when one is set. True when the reply was
  // settled by it (its own answer, or its failure); false when no plug-in is
  // configured.
  bool RunPlugin(const AnsiString& command, const TVessaPluginCommand& request, const AnsiString& dataFile,
                 TVessaPluginCommand& reply, std::string& ownAnswer) const;

  TServerApplicationConfig config_;
  std::shared_ptr<TVessaReportsGlobal> holder_;
  TErrorReporter reporter_;
};

}  // namespace vr
