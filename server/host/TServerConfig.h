// TServerConfig: the configuration file of the vessa-server program.
//
// A small UTF-8 text of "[section]" headers and "key = value" lines; "#" or
// ";" at the start of a line begins a comment. Relative paths are taken
// from the configuration file's folder.
//
//   [server]                      where and how to listen
//   listen = 127.0.0.1            address to bind (loopback unless changed)
//   port = 8080                   0 picks a free port
//   threads = 8                   connections served at once, each with
//                                 its pages on its own thread; default:
//                                 the number of cores (at least 2)
//   queue = 64                    taken for older files; whole requests wait
//                                 for a thread without it (a connection
//                                 holds a thread only while it is served)
//   log = -                       request log: "-" for stderr, or a file
//   max_body_mb = 256             largest request body taken (413 beyond)
//   header_timeout = 10           seconds a request's line and headers may take
//   io_timeout = 10               seconds one read or write may wait
//   body_timeout = 120            seconds a request's whole body may take,
//                                 and one more for each 256 kB it announces
//   reply_timeout = 120           seconds the client may take to take a reply
//   per_address = 0               connections one client address may hold
//                                 (0: 256); a connection holds a thread
//                                 only while its whole request is served
//   stop_grace = 3                seconds a request being read or answered
//                                 may go on after SIGTERM
//   public_url = https://h/r      the address clients use (behind a proxy):
//                                 every address of a page and a package is
//                                 built from it; none by default
//   viewer_extension = DIR        the browser extension's folder, answered
//                                 as a zip at the viewer's download address
//                                 (default: the one of the source tree)
//   trusted_proxies = 127.0.0.1   senders whose X-Forwarded-Proto, -Host and
//                                 -Prefix headers are believed (a comma
//                                 list of addresses); none by default
//
//   [application sales]           one web application, one project holder
//   context = /sales              its context path (the URL prefix)
//   project = sales/Sales.ldr     the project file
//   connections = sales           folder of VessaDataBaseConnectioin.xml
//   viewer_version = 2,1,0,90     put into the viewer's download address
//   data = sales/data             where submissions and snapshots are stored
//   export_service = VessaExportService   the snapshot service's page name
//   page_type = asp               the kind of pages the packages announce:
//                                 jsp, asp (the default) or aspx; the
//                                 viewer submits data and sends snapshots
//                                 only to jsp applications
//   plugin = /usr/bin/prog --flag     run for each submission and snapshot
//   plugin_timeout = 30           seconds before the plug-in is stopped
//
//   [page monthly]                one page of an application
//   application = sales           may be left out when there is one
//   path = /monthly.asp           under the context path; default "/" + name
//   reports = Monthly, Regions    inserted in this order
//   param = Year=2024             one line per page parameter
//   view = ID=Rep2;width=640      the viewer parameter text
//   answer = page                 "page" (HTML with the viewer) or "package"
//   title = Monthly sales         the HTML page's title
//
// Texts are kept as the system's 8-bit text; a file that is not UTF-8, an
// unknown section or key, or a value out of range is refused with the file
// name and line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

VR_EXCEPTION(EServerConfigError, Exception)

inline constexpr const char* kDefaultListenAddress = "127.0.0.1";
inline constexpr int kDefaultServerQueue = 64;
inline constexpr int kDefaultPluginTimeout = 30;  // seconds
inline constexpr const char* kDefaultExportService = "VessaExportService";
inline constexpr int kMaxServerThreads = 256;
// Fewest threads of the default: one slow client never holds the whole server.
inline constexpr int kMinDefaultServerThreads = 2;
inline constexpr int kDefaultMaxBodyMb = 256;
inline constexpr int kDefaultHeaderTimeout = 10;  // seconds
inline constexpr int kDefaultIoTimeout = 10;
inline constexpr int kDefaultBodyTimeout = 120;
inline constexpr int kDefaultReplyTimeout = 120;
inline constexpr int kDefaultStopGrace = 3;
// Connections one client address may hold when the configuration names no
// number: room for a reverse proxy or a load balancer, which brings every
// client from its one address, and still a bound on one hostile address
// (a connection waiting for its request holds no thread, only its bytes).
inline constexpr int kDefaultPerAddress = 256;

// The browser extension's folder: the installed one beside an installed
// server, else that of the source tree this server was built from.
AnsiString DefaultViewerExtensionFolder();
// The command that registers the viewer's native host with the user's
// browsers: the installed one beside an installed server (its full path),
// else the source tree's script.
AnsiString NativeHostInstallCommand();
// The threads a server runs when its configuration names none: one per
// core the process may use, at least kMinDefaultServerThreads.
int DefaultServerThreads();

struct TServerPageConfig {
  AnsiString Name;
  AnsiString Application;  // resolved: never empty after loading
  AnsiString Path;         // below the context path, starting with "/"
  std::vector<AnsiString> Reports;
  std::vector<std::pair<AnsiString, AnsiString>> Params;
  AnsiString View;
  bool AnswerPackage = false;  // the bare package instead of the HTML page
  AnsiString Title;
};

struct TServerApplicationConfig {
  AnsiString Name;
  AnsiString Context;           // "" or "/name", without a trailing "/"
  AnsiString ProjectFolder;     // the project file's folder
  AnsiString ProjectName;       // the project file's name without ".ldr"
  AnsiString ConnectionFolder;  // default: the project's folder
  AnsiString ViewerVersion;
  AnsiString DataFolder;        // default: <project folder>/data
  AnsiString ExportService = kDefaultExportService;
  AnsiString PageType;  // empty: the page engine's default
  std::vector<std::string> PluginArgv;  // empty: no plug-in
  int PluginTimeout = kDefaultPluginTimeout;
};

struct TServerConfig {
  AnsiString Listen = kDefaultListenAddress;
  int Port = 8080;
  int Threads = DefaultServerThreads();
  int Queue = kDefaultServerQueue;
  AnsiString Log = "-";
  int MaxBodyMb = kDefaultMaxBodyMb;
  int HeaderTimeout = kDefaultHeaderTimeout;
  int IoTimeout = kDefaultIoTimeout;
  int BodyTimeout = kDefaultBodyTimeout;
  int ReplyTimeout = kDefaultReplyTimeout;
  int PerAddress = 0;  // 0: kDefaultPerAddress
  int StopGrace = kDefaultStopGrace;
  std::string PublicUrl;                    // empty: from each request
  AnsiString ViewerExtension = DefaultViewerExtensionFolder();
  std::vector<std::string> TrustedProxies;  // remote addresses, as written
  std::vector<TServerApplicationConfig> Applications;
  std::vector<TServerPageConfig> Pages;

  // Reads a configuration file; EServerConfigError names the file and line.
  static TServerConfig LoadFromFile(const AnsiString& fileName);
  // Reads a configuration text; relative paths are taken from baseFolder.
  static TServerConfig Parse(std::string_view utf8Text, const AnsiString& baseFolder,
                             const AnsiString& sourceName = "configuration");

  const TServerApplicationConfig* FindApplication(const AnsiString& name) const;
};

}  // namespace vr
