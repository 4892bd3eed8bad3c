// vessa-server end to end: the program itself on loopback over the sample
// server project, spoken to with libcurl, a headless browser and nginx.
// Pages come back whole and escaped; report links, submissions and
// snapshots reach the application's data folder and its plug-in command;
// eight clients at once get whole packages without the server growing; two
// servers behind nginx see one project file change.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "platform/net/tests/LoopbackSocket.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/host/TCommandBody.h"
#include "server/tests/CommandRequest.h"
#include "server/tests/ServerFixture.h"
#include "server/tests/ServerProcess.h"
#include "server/tests/ServerSite.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using namespace testing_server;

const std::string kEmpty;

// A copy of the sample project with the pages these tests ask for; `extra`
// adds keys to the application's section.
class TServerSite : public TSampleSite {
 public:
  explicit TServerSite(const std::string& name, const std::string& extra = "")
      // Every client of these tests comes from one address (eight at once in
      // the load test), so the bound per address is lifted above the threads.
      : TSampleSite("host-" + name, "[server]\nport = 0\nthreads = 8\nper_address = 32\n"
                                    "[application sales]\ncontext = /sales\nproject = project/Sales.ldr\n"
                                    "viewer_version = 2,1,0,90\ndata = data\n" +
                                        extra +
                                        "[page orders]\nreports = OrdersByCustomer\ntitle = Orders\n"
                                        "[page city]\nreports = CityOrders\nparam = City=" + std::string("上海") +
                                        "\n"
                                        "[page both]\nreports = OrdersByCustomer, CityOrders\nanswer = package\n") {}
};

// The package text held by a page's hidden text area.
std::string PackageOfPage(const std::string& html) {
  const std::string open = "style=\"display:none\">";
  const size_t a = html.find(open);
  const size_t b = html.find("</textarea>");
  if (a == std::string::npos || b == std::string::npos || b < a) return {};
  return html.substr(a + open.size(), b - a - open.size());
}

// The ReportCommands.xml of a package text (empty when it is no whole
// package).
std::string CommandsOf(const std::string& packageText) {
  try {
    const auto entries = ReadReportPackage(packageText);
    if (entries.empty() || entries.back().Name != "ReportCommands.xml") return {};
    return entries.back().Data;
  } catch (const std::exception&) {
    return {};
  }
}

struct TReply {
  bool Result = false;
  int Because = 0;
  AnsiString Message;
};

TReply ReadReply(const std::string& body) {
  TVessaPluginCommand c;
  TReply r;
  if (!c.LoadFromText(TCommandBody::Split(body).CommandText, false)) return r;
  r.Result = XMLTextIsTrue(c.Document()->GetAttribute("CommandResult"));
  const Variant because = c.GetParam("Because");
  r.Because = because.IsEmpty() ? 0 : because.AsInteger();
  if (c.CommandMessage()) r.Message = DecodeBase64(c.CommandMessage()->Text);
  return r;
}

TEST(HttpHost, CurlGetsTheWholePageAndRequestTextComesBackEscaped) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr")) << "build the sample-server-project target";
  TServerSite site("page");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();

  const THttpAnswer page = HttpRequest(server.Url("/sales/orders"));
  ASSERT_EQ(page.Status, 200) << page.Body;
  EXPECT_EQ(page.ContentType, "text/html; charset=utf-8");
  EXPECT_NE(page.Body.find("<OBJECT id=\"RepViewer\" classid=\"clsid:"), std::string::npos);
  EXPECT_NE(page.Body.find(" codebase=\" http://127.0.0.1:" + std::to_string(server.Port()) +
                           "/sales/ostrareport/viewer/VessaReportViewer.cab#version=2,1,0,90\""),
            std::string::npos)
      << page.Body.substr(0, 400);
  const std::string commands = CommandsOf(PackageOfPage(page.Body));
  ASSERT_FALSE(commands.empty()) << "the page holds no whole package";
  EXPECT_NE(commands.find("ServerError=\"False\""), std::string::npos) << commands;
  EXPECT_NE(commands.find("<Report Name=\"OrdersByCustomer\""), std::string::npos);

  // Hostile text in the query and in the Host header.
  const std::string attack = "\"><script>alert(1)</script>";
  const THttpAnswer city =
      HttpRequest(server.Url("/sales/city?City=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E"), nullptr,
                  {"Host: evil\"><script>alert(2)</script>:8080"});
  ASSERT_EQ(city.Status, 200) << city.Body;
  EXPECT_EQ(city.Body.find("<script>alert"), std::string::npos) << city.Body.substr(0, 600);
  EXPECT_NE(city.Body.find("http://evil&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;:8080/sales/"), std::string::npos)
      << city.Body.substr(0, 600);
  const std::string cityCommands = CommandsOf(PackageOfPage(city.Body));
  ASSERT_FALSE(cityCommands.empty());
  EXPECT_EQ(cityCommands.find(attack), std::string::npos);
  EXPECT_NE(cityCommands.find("Value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""), std::string::npos)
      << cityCommands;

  // A query value in UTF-8 (a browser's) reaches the page as system text.
  const THttpAnswer shanghai = HttpRequest(server.Url("/sales/city?City=%E4%B8%8A%E6%B5%B7"));
  EXPECT_NE(CommandsOf(PackageOfPage(shanghai.Body)).find("Value=\"" + Utf8ToCp936("上海") + "\""), std::string::npos);

  // The page says how to get the browser extension, which its object tag's
  // download address answers as a zip archive.
  EXPECT_NE(page.Body.find("<p id=\"vessa-viewer-extension-missing\">"), std::string::npos);
  const THttpAnswer download = HttpRequest(server.Url("/sales/ostrareport/viewer/VessaReportViewer.cab"));
  ASSERT_EQ(download.Status, 200);
  EXPECT_EQ(download.ContentType, "application/zip");
  std::set<std::string> names;
  for (const auto& e : ReadZipArchive(download.Body)) names.insert(e.Name);
  EXPECT_TRUE(names.count("manifest.json") && names.count("page.js") && names.count("background.js") &&
              names.count("content.js"))
      << names.size();

  // Unknown pages, a Host header that is no host, and a stop on SIGTERM.
  EXPECT_EQ(HttpRequest(server.Url("/sales/none")).Status, 404);
  EXPECT_EQ(HttpRequest(server.Url("/other/orders")).Status, 404);
  EXPECT_EQ(HttpRequest(server.Url("/sales/orders"), nullptr, {"Host: a:b:c"}).Status, 400);
  EXPECT_EQ(server.Stop(), 0);
  const std::string log = server.Log();
  EXPECT_NE(log.find("\"GET /sales/orders\" 200 "), std::string::npos) << log;
  EXPECT_EQ(log.find("script"), std::string::npos) << "the log holds the query: " << log;
  int lines = 0;
  for (size_t at = log.find("\"GET "); at != std::string::npos; at = log.find("\"GET ", at + 1)) ++lines;
  EXPECT_EQ(lines, 7) << log;
  EXPECT_NE(log.find("vessa-server: stopped"), std::string::npos);
}

// Every address of a page and of its package follows the address the
// client used: the Host header; behind a proxy the configuration names, its
// X-Forwarded-Proto, -Host and -Prefix (ignored from anyone else); or the
// configured public address. The application's own address leads to its
// first page.
TEST(HttpHost, AddressesFollowTheProxyOnlyWhenItIsTrusted) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  const std::vector<std::string> forwarded = {"X-Forwarded-Proto: https", "X-Forwarded-Host: reports.example",
                                              "X-Forwarded-Prefix: /office/"};
  struct TCase {
    const char* Name;
    const char* Extra;  // [server] lines
    std::vector<std::string> Headers;
    std::string Base;     // scheme, host and port the page names
    std::string Context;  // the path before ostrareport/
  };
  const std::vector<TCase> cases = {
      {"untrusted", "", forwarded, "http://127.0.0.1:PORT", "/sales"},
      {"trusted", "trusted_proxies = ::1, 127.0.0.1\n", forwarded, "https://reports.example", "/office/sales"},
      {"trusted-port", "trusted_proxies = 127.0.0.1\n",
       {"X-Forwarded-Proto: https", "X-Forwarded-Host: r.example:8443, other"}, "https://r.example:8443", "/sales"},
      {"public", "public_url = https://pub.example/a/b/\ntrusted_proxies = 127.0.0.1\n", forwarded,
       "https://pub.example", "/a/b/sales"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerSite site(std::string("address-") + c.Name);
    {
      // The [server] lines go into the site's [server] section.
      std::string conf = ReadTextFile(site.Config());
      conf.insert(conf.find("[application"), c.Extra);
      std::ofstream(site.Config()) << conf;
    }
    TServerProcess server(site.Config(), site.LogFile("server"));
    ASSERT_GT(server.Port(), 0) << server.Log();
    std::string base = c.Base;
    if (const size_t at = base.find("PORT"); at != std::string::npos) base.replace(at, 4, std::to_string(server.Port()));
    const THttpAnswer page = HttpRequest(server.Url("/sales/orders"), nullptr, c.Headers);
    ASSERT_EQ(page.Status, 200) << page.Body;
    EXPECT_NE(page.Body.find(" codebase=\" " + base + c.Context + "/ostrareport/viewer/"), std::string::npos)
        << page.Body.substr(0, 400);
    const std::string commands = CommandsOf(PackageOfPage(page.Body));
    ASSERT_FALSE(commands.empty());
    const bool https = base.rfind("https://", 0) == 0;
    const std::string hostPort = base.substr(base.find("://") + 3);
    const std::string host = https ? "https://" + hostPort.substr(0, hostPort.find(':')) : hostPort.substr(0, hostPort.find(':'));
    const std::string port = hostPort.find(':') != std::string::npos ? hostPort.substr(hostPort.find(':') + 1)
                                                                    : std::string(https ? "443" : "80");
    EXPECT_NE(commands.find("HosAddress=\"" + host + "\" Port=\"" + port + "\" ContextPath=\"" + c.Context + "\""),
              std::string::npos)
        << commands.substr(0, 300);
    const THttpAnswer root = HttpRequest(server.Url("/sales/"), nullptr, c.Headers);
    EXPECT_EQ(root.Status, 302);
    const std::string leads = root.Redirect.substr(root.Redirect.find('/', root.Redirect.find("://") + 3));
    EXPECT_EQ(leads, c.Context + "/orders");
  }
  // A forwarded scheme that is neither http nor https, from a trusted proxy.
  TServerSite site("address-bad");
  {
    std::string conf = ReadTextFile(site.Config());
    conf.insert(conf.find("[application"), "trusted_proxies = 127.0.0.1\n");
    std::ofstream(site.Config()) << conf;
  }
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"X-Forwarded-Proto: javascript"}, {"X-Forwarded-Prefix: /a/../b"}, {"X-Forwarded-Prefix: /a\"b"}}) {
    const THttpAnswer r = HttpRequest(server.Url("/sales/orders"), nullptr, bad);
    EXPECT_EQ(r.Status, 400) << bad[0] << ": " << r.Body;
  }
}

TEST(HttpHost, ReportLinksSubmissionsAndSnapshots) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  TServerSite site("commands");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();

  // The viewer's report link: an empty POST, the package of the report named.
  const std::string empty;
  for (const char* page : {"ReportEngine.asp", "ReportEngine.aspx", "ReportEngine.jsp"}) {
    const THttpAnswer link = HttpRequest(
        server.Url(std::string("/sales/ostrareport/") + page + "?ProjectName=Sales&ReportName=CityOrders&City=X%20Y"),
        &empty);
    ASSERT_EQ(link.Status, 200) << page;
    const std::string commands = CommandsOf(link.Body);
    EXPECT_NE(commands.find("<Report Name=\"CityOrders\""), std::string::npos) << page << commands;
    EXPECT_NE(commands.find("Value=\"X Y\""), std::string::npos) << commands;
  }

  // A submission is stored and answered.
  const std::string submitXml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><ReportSubmitData ReportName=\"CityOrders\"/>";
  const TReply submitted = ReadReply(
      HttpRequest(server.Url("/sales/reportsubmitdata"),
                  std::make_unique<std::string>(CommandRequest("VessaReports_SubmitData", {{"ReportName", "CityOrders"}},
                                                               {{"SubmitData", submitXml}}))
                      .get())
          .Body);
  EXPECT_TRUE(submitted.Result) << submitted.Message;
  std::vector<fs::path> stored;
  for (const auto& e : fs::directory_iterator(site.Dir() / "data" / "submissions")) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(ReadTextFile(stored[0]), submitXml);
  EXPECT_NE(stored[0].filename().string().find("-CityOrders.xml"), std::string::npos);

  // Names that could leave the data folder are refused, nothing is stored.
  for (const char* bad : {"../escape", "a/b", "..", ""}) {
    const std::string body = CommandRequest("VessaReports_SubmitData", {{"ReportName", bad}}, {{"SubmitData", "x"}});
    const TReply r = ReadReply(HttpRequest(server.Url("/sales/reportsubmitdata"), &body).Body);
    EXPECT_FALSE(r.Result) << bad;
    EXPECT_FALSE(r.Message.empty()) << bad;
  }
  EXPECT_FALSE(fs::exists(site.Dir() / "escape.xml"));
  EXPECT_FALSE(fs::exists(site.Dir() / "data" / "escape.xml"));

  // Snapshots: free name, upload, then the name is taken (Because 1).
  const std::vector<std::pair<const char*, std::string>> who = {
      {"UserName", "li"}, {"SessionID", "s1"}, {"ProjectName", "Sales"}, {"ReportName", "Server_Sales_City.pdf"}};
  const std::string check = CommandRequest("CheckViewerSnapshot", who, {});
  const std::string service = server.Url("/sales/VessaExportService");
  EXPECT_TRUE(ReadReply(HttpRequest(service, &check).Body).Result);
  const std::string zip = "PK\x05\x06" + std::string(18, '\0');
  auto upload = who;
  upload[2].second = "C:\\projects\\Sales.ldr";  // the upload sends the name as the viewer holds it
  const std::string save = CommandRequest("SaveViewerSnapshot", upload, {{"ExportData", zip}});
  EXPECT_TRUE(ReadReply(HttpRequest(service, &save).Body).Result);
  EXPECT_EQ(ReadTextFile(site.Dir() / "data" / "snapshots" / "Sales" / "Server_Sales_City.pdf.zip"), zip);
  const TReply taken = ReadReply(HttpRequest(service, &check).Body);
  EXPECT_FALSE(taken.Result);
  EXPECT_EQ(taken.Because, 1);
  // A name longer than a folder takes (with its ".zip") is refused by the
  // check as by the upload (the check said yes to what the upload refused).
  for (const size_t length : {size_t{251}, size_t{252}, size_t{300}}) {
    auto longName = who;
    longName[3].second = std::string(length, 'n');
    const std::string longCheck = CommandRequest("CheckViewerSnapshot", longName, {});
    const TReply checked = ReadReply(HttpRequest(service, &longCheck).Body);
    const std::string longSave = CommandRequest("SaveViewerSnapshot", longName, {{"ExportData", zip}});
    const TReply saved = ReadReply(HttpRequest(service, &longSave).Body);
    EXPECT_EQ(checked.Result, length == 251) << length << ": " << checked.Message;
    EXPECT_EQ(saved.Result, length == 251) << length << ": " << saved.Message;
    if (length > 251) {
      EXPECT_NE(checked.Message.find("cannot be stored under that name"), std::string::npos) << checked.Message;
      EXPECT_EQ(saved.Message, checked.Message);
    }
  }
  const std::string longSubmit = CommandRequest("VessaReports_SubmitData", {{"ReportName", std::string(250, 's')}},
                                                {{"SubmitData", submitXml}});
  const TReply longSubmitted = ReadReply(HttpRequest(server.Url("/sales/reportsubmitdata"), &longSubmit).Body);
  EXPECT_FALSE(longSubmitted.Result);
  EXPECT_NE(longSubmitted.Message.find("cannot name a stored submission"), std::string::npos) << longSubmitted.Message;
  // A snapshot of some size arrives whole, although the viewer's client
  // (as curl here) labels the body as a form, which the HTTP library would
  // refuse past 8 kB.
  std::string large = zip;
  for (int i = 0; large.size() < 64 * 1024; ++i) large += static_cast<char>(i * 7919 % 251);
  auto second = upload;
  second[3].second = "Server_Sales_Large.pdf";
  const std::string saveLarge = CommandRequest("SaveViewerSnapshot", second, {{"ExportData", large}});
  ASSERT_GT(saveLarge.size(), 8192u);
  const THttpAnswer largeAnswer = HttpRequest(service, &saveLarge);
  EXPECT_EQ(largeAnswer.Status, 200);
  EXPECT_TRUE(ReadReply(largeAnswer.Body).Result);
  EXPECT_EQ(ReadTextFile(site.Dir() / "data" / "snapshots" / "Sales" / "Server_Sales_Large.pdf.zip"), large);

  // A body that is no command document, a command on the wrong page, a GET.
  EXPECT_FALSE(ReadReply(HttpRequest(service, &empty).Body).Result);
  EXPECT_FALSE(ReadReply(HttpRequest(server.Url("/sales/reportsubmitdata"), &check).Body).Result);
  EXPECT_EQ(HttpRequest(server.Url("/sales/reportsubmitdata")).Status, 405);
  EXPECT_EQ(server.Stop(), 0);
}

TEST(HttpHost, PluginCommandRunsByArgumentVectorWithATimeout) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  const fs::path scripts = fs::temp_directory_path() / ("vessa-plugin-" + std::to_string(getpid()));
  fs::create_directories(scripts);
  const fs::path record = scripts / "record.txt";
  {
    std::ofstream p(scripts / "plugin.sh");
    p << "#!/bin/sh\n"
         "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; printf 'report=%s\\n' \"$VESSA_REPORT_NAME\"; } > '"
      << record.string() << "'\n"
         "[ \"$VESSA_REPORT_NAME\" = slow ] && sleep 30\n"
         "[ \"$VESSA_REPORT_NAME\" = refuse ] && exit 3\n"
         "exit 0\n";
  }
  fs::permissions(scripts / "plugin.sh", fs::perms::owner_all);
  TServerSite site("plugin", "plugin = " + (scripts / "plugin.sh").string() + " --from-server\nplugin_timeout = 1\n");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string url = server.Url("/sales/reportsubmitdata");

  // Shell syntax in a request value is one argument's text, never run.
  const std::string tricky = "x;touch pwned;$(id)`id`";
  std::string body = CommandRequest("VessaReports_SubmitData", {{"ReportName", tricky}}, {{"SubmitData", "<a/>"}});
  EXPECT_TRUE(ReadReply(HttpRequest(url, &body).Body).Result);
  const std::string seen = ReadTextFile(record);
  EXPECT_NE(seen.find("[--from-server]\n[VessaReports_SubmitData]\n[" + (site.Dir() / "data" / "submissions").string()),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("report=" + tricky + "\n"), std::string::npos) << seen;
  EXPECT_FALSE(fs::exists(site.Dir() / "pwned"));

  body = CommandRequest("VessaReports_SubmitData", {{"ReportName", "refuse"}}, {{"SubmitData", "<a/>"}});
  const TReply refused = ReadReply(HttpRequest(url, &body).Body);
  EXPECT_FALSE(refused.Result);
  EXPECT_NE(refused.Message.find("status 3"), std::string::npos) << refused.Message;

  body = CommandRequest("VessaReports_SubmitData", {{"ReportName", "slow"}}, {{"SubmitData", "<a/>"}});
  const auto start = std::chrono::steady_clock::now();
  const TReply slow = ReadReply(HttpRequest(url, &body).Body);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(slow.Result);
  EXPECT_NE(slow.Message.find("did not finish"), std::string::npos) << slow.Message;

  // SIGTERM while a request is in progress: the listener closes, the
  // request still gets its whole answer, and the program ends with 0.
  // The plug-in writes its record when it starts: the request is in
  // progress once the record is there again.
  fs::remove(record);
  TReply during;
  std::thread inFlight([&] { during = ReadReply(HttpRequest(url, &body).Body); });
  const auto started = std::chrono::steady_clock::now();
  while (ReadTextFile(record).find("report=slow\n") == std::string::npos &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
    usleep(20000);
  EXPECT_NE(ReadTextFile(record).find("report=slow\n"), std::string::npos)
      << "the plug-in of the request in progress did not start within 60 s";
  EXPECT_EQ(server.Stop(), 0);
  inFlight.join();
  EXPECT_NE(during.Message.find("did not finish"), std::string::npos) << during.Message;
  fs::remove_all(scripts);
}

// The viewer's engine against the running server: the report link it
// posts gives a package whose template runs over the packet's rows, and the
// automatic table's data come with the parameter the address carries.
TEST(HttpHost, TheViewersEngineLoadsWhatTheServerServes) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  ASSERT_TRUE(fs::exists(VESSA_RUN_PROGRAM)) << "build vessa-run";
  TServerSite site("viewer");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  const auto view = [&](const std::string& query, int* status) {
    const std::string url = server.Url("/sales/ostrareport/ReportEngine.jsp?ProjectName=Sales&" + query);
    return RunCommand(std::string("'") + VESSA_RUN_PROGRAM + "' --view-package '" + url + "' 2>&1", status);
  };
  int status = -1;
  std::string out = view("ReportName=OrdersByCustomer", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("server http://127.0.0.1:" + std::to_string(server.Port()) + "/sales"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("report OrdersByCustomer .*designed, [1-9][0-9]* pages"))) << out;
  EXPECT_NE(out.find("data source Orders: 300 rows"), std::string::npos) << out;
  out = view("ReportName=CityOrders&City=Singapore", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("report CityOrders"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("data source CityOrders: [1-9][0-9]* rows"))) << out;
  // A page the server does not have: the viewer says so and fails.
  out = RunCommand(std::string("'") + VESSA_RUN_PROGRAM + "' --view-package '" + server.Url("/nowhere") + "' 2>&1",
                   &status);
  EXPECT_NE(status, 0) << out;
  EXPECT_EQ(server.Stop(), 0);
}

// 8 clients, 400 requests in all: every answer a whole package, and the
// server's resident memory does not grow once warmed up.
TEST(HttpHost, EightClientsGetWholePackagesWithoutGrowth) {
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  TServerSite site("load");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string url = server.Url("/sales/both?City=%E4%B8%8A%E6%B5%B7");
  std::atomic<int> whole{0}, broken{0};
  auto run = [&](int perClient) {
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
      clients.emplace_back([&] {
        for (int i = 0; i < perClient; ++i) {
          const THttpAnswer a = HttpRequest(url);
          const std::string commands = a.Status == 200 ? CommandsOf(a.Body) : std::string();
          if (!commands.empty() && commands.find("ServerError=\"False\"") != std::string::npos)
            ++whole;
          else
            ++broken;
        }
      });
    for (auto& t : clients) t.join();
  };
  run(10);  // warm-up: every thread of the pool has served
  const long warm = server.ResidentKb();
  run(40);
  const long after = server.ResidentKb();
  EXPECT_EQ(whole.load(), 400);
  EXPECT_EQ(broken.load(), 0);
  ASSERT_GT(warm, 0);
  std::printf("resident memory after 80 requests: %ld kB, after 400: %ld kB\n", warm, after);
  EXPECT_LT(after - warm, 4096) << "the server grew from " << warm << " kB to " << after << " kB";
  const int stopped = server.Stop();
  EXPECT_EQ(stopped, 0);
  if (broken.load() > 0 || stopped != 0) {
    const std::string log = server.Log();
    ADD_FAILURE() << "the server's log ends:\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }
}

TEST(HttpHost, HeadlessChromiumLoadsThePageWithoutScriptErrors) {
  if (!HaveProgram("chromium")) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  TServerSite site("browser");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  // Kept in the build folder to be looked at.
  const std::string shot = VESSA_BINARY_DIR "/server/host-page.png";
  fs::remove(shot);
  // Driven over its DevTools pipe, which answers the fragment's alert (the
  // browser has no ActiveX control, so the fragment's script takes its
  // catch branch) and reports every uncaught exception.
  const std::string console = site.LogFile("chromium");
  const int rc = RunProgram({"python3", VESSA_CHROMIUM_CHECK,
                             server.Url("/sales/city?City=%E4%B8%8A%E6%B5%B7"), shot, (site.Dir() / "profile").string()},
                            console);
  const std::string out = ReadTextFile(console);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_TRUE(fs::exists(shot)) << out;
  EXPECT_EQ(out.find("uncaught"), std::string::npos) << out;
  // The fragment's alert is the page's own dialog, open over the loaded page.
  EXPECT_NE(out.find("page dialog: 'Install ActiveX error!Check your IE setting please!'"), std::string::npos) << out;
  EXPECT_EQ(out.find("dialog: alert"), std::string::npos) << out;
  EXPECT_NE(out.find("title 'city'"), std::string::npos) << out;
  EXPECT_NE(server.Log().find("\"GET /sales/city\" 200"), std::string::npos) << server.Log();
  EXPECT_EQ(server.Stop(), 0);
}

// A browser without the viewer's extension finishes loading the page: a
// plain headless screenshot (no one to answer a dialog) ends with its
// picture, the fragment's alert open on it as the page's own dialog.
TEST(HttpHost, HeadlessChromiumScreenshotOfThePageFinishes) {
  if (!HaveProgram("chromium")) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  TServerSite site("screenshot");
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string shot = VESSA_BINARY_DIR "/server/host-page-screenshot.png";
  fs::remove(shot);
  std::vector<std::string> argv = {"timeout", "120", "chromium", "--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + (site.Dir() / "profile").string(), "--window-size=900,500",
                                   "--screenshot=" + shot, server.Url("/sales/orders")};
  if (::geteuid() == 0) argv.insert(argv.begin() + 3, "--no-sandbox");  // Chromium starts as root only so
  const auto started = std::chrono::steady_clock::now();
  const int rc = RunProgram(argv, site.LogFile("chromium"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("the headless screenshot took %.1f s\n", seconds);
  ASSERT_EQ(rc, 0) << "chromium --headless --screenshot did not end within 120 s (status " << rc << "):\n"
                   << ReadTextFile(site.LogFile("chromium"));
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 1000u);
  EXPECT_NE(server.Log().find("\"GET /sales/orders\" 200"), std::string::npos) << server.Log();
  EXPECT_EQ(server.Stop(), 0);
}

// A free loopback port (free when asked; the caller binds it at once).
int FreePort() { return testing::FreeLoopbackPort(); }

// nginx in a folder of its own, in front of the servers: its server block
// is given; the test's folder holds everything it writes.
class TNginx {
 public:
  TNginx(const fs::path& dir, const std::string& upstreams, const std::string& serverBlock) : dir_(dir) {
    fs::create_directories(dir_ / "temp");
    std::ofstream c(dir_ / "nginx.conf");
    c << (geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 1;\npid "
      << (dir_ / "nginx.pid").string() << ";\nerror_log " << (dir_ / "error.log").string()
      << " info;\nevents { worker_connections 64; }\n"
      << "http {\n  access_log " << (dir_ / "access.log").string() << ";\n";
    for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
      c << "  " << t << "_temp_path " << (dir_ / "temp" / t).string() << ";\n";
    c << "  upstream reports { " << upstreams << " }\n  server {\n" << serverBlock << "  }\n}\n";
    c.close();
    const std::string nginx = fs::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx";
    std::vector<std::string> argv = {nginx, "-p", dir_.string(), "-c", (dir_ / "nginx.conf").string(), "-e",
                                     (dir_ / "error.log").string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = 0;
  }
  ~TNginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Started() const { return pid_ > 0; }
  std::string ErrorLog() const { return ReadTextFile(dir_ / "error.log"); }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
};

bool HaveNginx() { return HaveProgram("nginx") || fs::exists("/usr/sbin/nginx"); }

// The answer to a GET once the front has started and passes it on (200), or
// the last answer after 60 s.
THttpAnswer WhenAnswered(const std::string& url) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  THttpAnswer answer = HttpRequest(url);
  while (answer.Status != 200 && std::chrono::steady_clock::now() < deadline) {
    usleep(50000);
    answer = HttpRequest(url);
  }
  return answer;
}

TEST(HttpHost, TwoServersBehindNginxSeeOneProjectChange) {
  if (!HaveNginx()) GTEST_SKIP() << "nginx is not installed";
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  TServerSite site("nginx");
  TServerProcess a(site.Config(), site.LogFile("a")), b(site.Config(), site.LogFile("b"));
  ASSERT_GT(a.Port(), 0) << a.Log();
  ASSERT_GT(b.Port(), 0) << b.Log();
  const int port = FreePort();
  TNginx nginx(site.Dir() / "nginx",
               "server 127.0.0.1:" + std::to_string(a.Port()) + "; server 127.0.0.1:" + std::to_string(b.Port()) + ";",
               "    listen 127.0.0.1:" + std::to_string(port) +
                   ";\n    location / { proxy_pass http://reports; proxy_http_version 1.1; proxy_set_header Host "
                   "$http_host; proxy_set_header Connection \"\"; }\n");
  ASSERT_TRUE(nginx.Started());
  const std::string front = "http://127.0.0.1:" + std::to_string(port);
  const THttpAnswer first = WhenAnswered(front + "/sales/both");
  ASSERT_EQ(first.Status, 200) << "nginx did not pass the page on within 60 s\n" << nginx.ErrorLog();

  auto displayNames = [&](int requests) {
    std::vector<std::string> names;
    for (int i = 0; i < requests; ++i) {
      const std::string commands = CommandsOf(HttpRequest(front + "/sales/both").Body);
      const size_t at = commands.find("<Report Name=\"OrdersByCustomer\"");
      const size_t d = commands.find("DisplayName=\"", at);
      names.push_back(at == std::string::npos || d == std::string::npos
                          ? std::string("(none)")
                          : commands.substr(d + 13, commands.find('"', d + 13) - d - 13));
    }
    return names;
  };
  const std::string before = displayNames(1)[0];
  ASSERT_NE(before, "(none)");

  // The project file changes on disk; both servers' next pages see it.
  const std::string projectFile = (site.Dir() / "project" / "Sales.ldr").string();
  TOstraXMLParser2 doc;
  doc.LoadFromFile(projectFile, true);
  TOstraXMLNode2* reports = doc.FindNode("Reports", false);
  ASSERT_NE(reports, nullptr);
  for (int i = 0; i < reports->Children.Count(); ++i)
    if (reports->Children[i]->GetAttribute("Name") == "OrdersByCustomer")
      reports->Children[i]->SetAttribute("DisplayName", "Changed on disk");
  doc.SaveToFile(projectFile, true);
  fs::last_write_time(projectFile, fs::last_write_time(projectFile) + std::chrono::seconds(2));

  const size_t aBefore = a.Log().size(), bBefore = b.Log().size();
  for (const std::string& name : displayNames(6)) EXPECT_EQ(name, "Changed on disk");
  EXPECT_GT(a.Log().size(), aBefore) << "server a served none of the pages";
  EXPECT_GT(b.Log().size(), bBefore) << "server b served none of the pages";

  EXPECT_EQ(a.Stop(), 0);
  EXPECT_EQ(b.Stop(), 0);
}

// Behind nginx with TLS (a certificate the test makes) under a path
// prefix: every address of the page and of its package starts with
// https:// and the prefix, and a report link through them comes back whole.
TEST(HttpHost, BehindATlsProxyWithAPrefixEveryAddressIsItsOwn) {
  if (!HaveNginx()) GTEST_SKIP() << "nginx is not installed";
  if (!HaveProgram("openssl")) GTEST_SKIP() << "openssl is not installed";
  ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr"));
  TServerSite site("nginx-tls", "");
  {
    std::string conf = ReadTextFile(site.Config());
    conf.insert(conf.find("[application"), "trusted_proxies = 127.0.0.1\n");
    std::ofstream(site.Config()) << conf;
  }
  TServerProcess server(site.Config(), site.LogFile("server"));
  ASSERT_GT(server.Port(), 0) << server.Log();
  const fs::path ng = site.Dir() / "nginx";
  fs::create_directories(ng);
  ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-keyout", (ng / "key.pem").string(), "-out", (ng / "cert.pem").string()}),
            0);
  const int port = FreePort();
  TNginx nginx(ng, "server 127.0.0.1:" + std::to_string(server.Port()) + ";",
               "    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n    ssl_certificate " +
                   (ng / "cert.pem").string() + ";\n    ssl_certificate_key " + (ng / "key.pem").string() +
                   ";\n    location /office/ { proxy_pass http://reports/; proxy_http_version 1.1;"
                   " proxy_set_header Host $http_host; proxy_set_header X-Forwarded-Proto $scheme;"
                   " proxy_set_header X-Forwarded-Host $http_host; proxy_set_header X-Forwarded-Prefix /office;"
                   " proxy_set_header Connection \"\"; }\n");
  ASSERT_TRUE(nginx.Started());
  const std::string front = "https://127.0.0.1:" + std::to_string(port);
  const THttpAnswer page = WhenAnswered(front + "/office/sales/orders");
  ASSERT_EQ(page.Status, 200) << "nginx did not pass the page on within 60 s\n" << nginx.ErrorLog();
  const std::string base = front + "/office/sales";
  EXPECT_NE(page.Body.find(" codebase=\" " + base + "/ostrareport/viewer/"), std::string::npos)
      << page.Body.substr(0, 400);
  EXPECT_EQ(page.Body.find("http://"), std::string::npos) << "a plain address in the page";
  const std::string commands = CommandsOf(PackageOfPage(page.Body));
  ASSERT_FALSE(commands.empty());
  EXPECT_NE(commands.find("HosAddress=\"https://127.0.0.1\" Port=\"" + std::to_string(port) +
                          "\" ContextPath=\"/office/sales\""),
            std::string::npos)
      << commands.substr(0, 300);
  // The application's address leads to its first page, under the prefix.
  const THttpAnswer root = HttpRequest(front + "/office/sales/");
  EXPECT_EQ(root.Status, 302);
  EXPECT_EQ(root.Redirect, base + "/orders");
  // A report link at the address the viewer builds from the package.
  const THttpAnswer link = HttpRequest(base + "/ostrareport/ReportEngine.asp?ProjectName=Sales&ReportName=CityOrders", &kEmpty);
  ASSERT_EQ(link.Status, 200) << link.Body.substr(0, 300);
  EXPECT_NE(CommandsOf(link.Body).find("<Report Name=\"CityOrders\""), std::string::npos);
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace vr
