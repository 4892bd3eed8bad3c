// vessa-server under hostile and unlucky clients: the program itself on
// loopback, spoken to with raw sockets (bodies cut short, stalled, larger
// than the limit, a byte a second) and libcurl. Nothing cut short is
// stored, slow clients hold no one else up and do not keep the server from
// stopping, replies stay XML, and errors tell a client no path or secret.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "platform/net/tests/LoopbackSocket.h"
#include "platform/rtl/Base64.h"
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
using TClock = std::chrono::steady_clock;


double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// A copy of the sample project with server keys of the test's own.
class THostileSite : public TSampleSite {
 public:
  THostileSite(const std::string& name, const std::string& serverKeys)
      : TSampleSite("hostile-" + name, "[server]\nport = 0\n" + serverKeys +
                                           "[application sales]\ncontext = /sales\nproject = project/Sales.ldr\n"
                                           "data = data\n"
                                           "[page both]\nreports = OrdersByCustomer, CityOrders\nanswer = package\n") {}
  std::string Log() const { return LogFile("server"); }
  // Where the server keeps the snapshot of kSnapshotWho.
  fs::path KeptSnapshot() const { return Dir() / "data" / "snapshots" / "Sales" / "Kept.pdf.zip"; }
};

// A raw TCP client from a loopback address of its choice.
class TRawClient {
 public:
  explicit TRawClient(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~TRawClient() { Close(); }
  bool Connected() const { return connected_; }
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // What arrives until the peer closes or the time is up.
  std::string Receive(double seconds) { return ReceiveUntil({}, seconds); }
  bool ClosedByPeer() const { return closedByPeer_; }
  // Nothing has come from the server, not even the end of the connection.
  bool Quiet() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }
  // What arrives until `text` (unless empty) is in it, the peer closes or
  // the time is up.
  std::string ReceiveUntil(const std::string& text, double seconds) {
    std::string in;
    const auto until = TClock::now() + std::chrono::duration<double>(seconds);
    while (TClock::now() < until && (text.empty() || in.find(text) == std::string::npos)) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[8192];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closedByPeer_ = true;
        break;
      }
      in.append(buf, static_cast<size_t>(n));
    }
    return in;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The client's side ends as a client that goes away ends it, and the
  // server's end of the connection can still be waited for.
  void HalfClose() { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

// True once the server's log holds `text` at least `times` times; false
// when it does not within 60 s.
bool LogHolds(const TServerProcess& server, const std::string& text, int times) {
  const auto deadline = TClock::now() + std::chrono::seconds(60);
  for (;;) {
    const std::string log = server.Log();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    if (n >= times) return true;
    if (TClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string PostHead(const std::string& path, size_t length) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// A command with at most one data block (none when `block` is null).
std::string CommandBody(const char* command, const std::vector<std::pair<const char*, std::string>>& params,
                        const char* block, const std::string& data) {
  if (!block) return CommandRequest(command, params, {});
  return CommandRequest(command, params, {{block, data}});
}

// A snapshot's bytes of some size, different for each seed.
std::string SnapshotBytes(size_t size, int seed) {
  std::string s = "PK\x03\x04";
  for (size_t i = 0; s.size() < size; ++i) s += static_cast<char>((i * 7919 + seed * 31) % 251);
  return s;
}

const std::vector<std::pair<const char*, std::string>> kSnapshotWho = {
    {"UserName", "li"}, {"SessionID", "s1"}, {"ProjectName", "Sales"}, {"ReportName", "Kept.pdf"}};

// Saves `bytes` as the snapshot of kSnapshotWho through the export service.
THttpAnswer SaveSnapshot(const TServerProcess& server, const std::string& bytes) {
  const std::string save = CommandBody("SaveViewerSnapshot", kSnapshotWho, "ExportData", bytes);
  return HttpRequest(server.Url("/sales/VessaExportService"), &save);
}

// The tests run vessa-server on copies of the sample project.
class HttpHostHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSampleServerProject / "Sales.ldr")) << "build the sample-server-project target";
  }
};

// A client that sends `bytes` and goes away before the server answers: the
// server ends the connection.
void SendAndGoAway(int port, const std::string& bytes) {
  TRawClient gone(port);
  ASSERT_TRUE(gone.Connected());
  gone.Send(bytes);
  gone.HalfClose();
  gone.Receive(60);
  EXPECT_TRUE(gone.ClosedByPeer()) << "the server did not end a connection whose client went away within 60 s";
}

TEST_F(HttpHostHostile, ABodyCutShortStoresNothingAndTheLimitAnswers413) {
  THostileSite site("bodies", "threads = 4\nio_timeout = 1\nmax_body_mb = 1\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string service = "/sales/VessaExportService";
  const fs::path kept = site.KeptSnapshot();

  // A good snapshot of 60 kB is stored.
  const std::string good = SnapshotBytes(60 * 1024, 1);
  const THttpAnswer stored = SaveSnapshot(server, good);
  ASSERT_EQ(stored.Status, 200) << stored.Body;
  ASSERT_EQ(ReadTextFile(kept), good);

  // A replacement cut off half-way (the client goes away), and one that
  // stalls half-way (the server's read times out): neither is stored, the
  // stalled one is answered 400 with the counts.
  const std::string replacement = CommandBody("SaveViewerSnapshot", kSnapshotWho, "ExportData", SnapshotBytes(60 * 1024, 2));
  ASSERT_NO_FATAL_FAILURE(
      SendAndGoAway(server.Port(), PostHead(service, replacement.size()) + replacement.substr(0, replacement.size() / 2)));
  {
    TRawClient stalled(server.Port());
    stalled.Send(PostHead(service, replacement.size()) + replacement.substr(0, replacement.size() / 2));
    const std::string answer = stalled.Receive(6);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    EXPECT_NE(answer.find("of the " + std::to_string(replacement.size()) + " announced"), std::string::npos) << answer;
  }
  // A submission cut short leaves no file either.
  const std::string submission =
      CommandBody("VessaReports_SubmitData", {{"ReportName", "CityOrders"}}, "SubmitData", std::string(20000, 'x'));
  SendAndGoAway(server.Port(), PostHead("/sales/reportsubmitdata", submission.size()) + submission.substr(0, 7000));
  // Each cut request has ended at the server: nothing of them is stored.
  EXPECT_EQ(ReadTextFile(kept), good);
  EXPECT_FALSE(fs::exists(site.Dir() / "data" / "submissions") &&
               !fs::is_empty(site.Dir() / "data" / "submissions"));
  // Nothing half-written is left beside it either.
  for (const auto& e : fs::directory_iterator(kept.parent_path())) EXPECT_EQ(e.path(), kept);

  // Over the limit (1 MB here): refused up front on Content-Length without
  // the body being sent, and while reading a chunked body.
  {
    TRawClient big(server.Port());
    const auto start = TClock::now();
    big.Send(PostHead(service, (size_t(257) << 20)));
    const std::string answer = big.Receive(5);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_LT(SecondsSince(start), 4.0);
  }
  {
    TRawClient chunked(server.Port());
    chunked.Send("POST " + service + " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk(256 * 1024, 'A');
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    for (int i = 0; i < 6; ++i)
      if (!chunked.Send(size + chunk + "\r\n")) break;
    const std::string answer = chunked.Receive(5);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
  }
  // A Content-Length that is no number.
  {
    TRawClient bad(server.Port());
    bad.Send("POST " + service + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 12abc\r\n\r\n");
    const std::string answer = bad.Receive(3);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
  }
  EXPECT_EQ(ReadTextFile(kept), good);
  // The server still takes a whole upload afterwards.
  const THttpAnswer again = HttpRequest(server.Url(service), &replacement);
  EXPECT_EQ(again.Status, 200);
  EXPECT_EQ(ReadTextFile(kept), SnapshotBytes(60 * 1024, 2));
  EXPECT_EQ(server.Stop(), 0);
}

// Every byte comes within the read timeout, but the whole body takes
// longer than its time: the connection is cut and nothing stored.
TEST_F(HttpHostHostile, ABodyThatTricklesIsCutAtItsTime) {
  THostileSite site("trickle", "threads = 2\nio_timeout = 10\nbody_timeout = 2\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string body = CommandBody("SaveViewerSnapshot", kSnapshotWho, "ExportData", SnapshotBytes(4096, 5));
  TRawClient slow(server.Port());
  const auto start = TClock::now();
  slow.Send(PostHead("/sales/VessaExportService", body.size()));
  std::string answer;
  for (size_t i = 0; i < body.size() && SecondsSince(start) < 8; ++i) {
    if (!slow.Send(body.substr(i, 1))) break;
    answer += slow.Receive(0.2);
    if (slow.ClosedByPeer()) break;
  }
  EXPECT_TRUE(slow.ClosedByPeer() || answer.rfind("HTTP/1.1 400", 0) == 0) << answer;
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_FALSE(fs::exists(site.KeptSnapshot()));
  // The server goes on serving.
  EXPECT_EQ(HttpRequest(server.Url("/sales/both")).Status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(HttpHostHostile, SigtermMidUploadStopsWithoutStoringIt) {
  THostileSite site("sigterm", "threads = 4\nstop_grace = 1\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string service = "/sales/VessaExportService";
  const fs::path kept = site.KeptSnapshot();
  const std::string good = SnapshotBytes(60 * 1024, 3);
  ASSERT_EQ(SaveSnapshot(server, good).Status, 200);

  const std::string replacement = CommandBody("SaveViewerSnapshot", kSnapshotWho, "ExportData", SnapshotBytes(60 * 1024, 4));
  // The server is reading the upload once it has asked for its body.
  TRawClient uploading(server.Port());
  uploading.Send("POST " + service + " HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: " +
                 std::to_string(replacement.size()) + "\r\n\r\n");
  ASSERT_EQ(uploading.ReceiveUntil("\r\n\r\n", 60), "HTTP/1.1 100 Continue\r\n\r\n")
      << "the server did not ask for the upload's body within 60 s";
  uploading.Send(replacement.substr(0, replacement.size() / 2));
  const auto start = TClock::now();
  EXPECT_EQ(server.Stop(), 0) << server.Log();
  EXPECT_LT(SecondsSince(start), 5.0);
  EXPECT_EQ(ReadTextFile(kept), good);
}

TEST_F(HttpHostHostile, SlowClientsHoldNoOneElseUpAndDoNotKeepTheServerFromStopping) {
  THostileSite site("slow", "threads = 8\nper_address = 4\nheader_timeout = 3\nstop_grace = 1\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string request = "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

  // Ten clients of another loopback address send a byte at a time.
  auto slowClients = [&] {
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < 10; ++i) {
      clients.push_back(std::make_unique<TRawClient>(server.Port(), "127.0.0.2"));
      clients.back()->Send(request.substr(0, 1));
    }
    return clients;
  };
  auto clients = slowClients();
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    for (size_t i = 1; i < request.size() - 2 && dripping; ++i) {
      for (auto& c : clients) c->Send(request.substr(i, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });

  // Once the server has taken them in (those past the address's bound
  // refused at once, each logged), another client is answered at once.
  const char* refused = "127.0.0.2 refused";
  ASSERT_TRUE(LogHolds(server, refused, 6)) << "the server did not refuse 6 of the 10 within 60 s\n" << server.Log();
  const auto start = TClock::now();
  const THttpAnswer page = HttpRequest(server.Url("/sales/both"));
  EXPECT_EQ(page.Status, 200);
  EXPECT_LT(SecondsSince(start), 2.0);

  // The slow ones are let go once their header time is over (those past
  // the address's bound at once).
  int closed = 0;
  for (auto& c : clients) {
    c->Receive(std::max(0.1, 5.0 - SecondsSince(start)));
    if (c->ClosedByPeer()) ++closed;
  }
  dripping = false;
  drip.join();
  EXPECT_EQ(closed, 10);

  // With a fresh set of them connected, SIGTERM stops the server in a few
  // seconds.
  auto again = slowClients();
  ASSERT_TRUE(LogHolds(server, refused, 12)) << "the server did not refuse 6 of the next 10 within 60 s\n"
                                             << server.Log();
  const auto stopping = TClock::now();
  EXPECT_EQ(server.Stop(), 0) << server.Log();
  EXPECT_LT(SecondsSince(stopping), 4.0);
}

TEST_F(HttpHostHostile, RepliesStayXmlAndControlBytesAreRefusedAtTheDoor) {
  THostileSite site("escape", "threads = 2\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string service = server.Url("/sales/VessaExportService");
  // The command name as a client wrote it into the document's text.
  auto commandWithName = [](const std::string& raw) { return CommandRequest(raw, {}, {}); };
  struct TCase {
    std::string Raw;       // as written into the request's XML
    std::string Expected;  // the reply's attribute text
  };
  for (const TCase& c : std::vector<TCase>{{"a<b", "a&lt;b"},
                                           {"a&b", "a&amp;b"},
                                           {"a&amp;b", "a&amp;b"},
                                           {"x\"y", "x&quot;y"},
                                           {"t\tn", "t&#9;n"}}) {
    const std::string body = commandWithName(c.Raw);
    const THttpAnswer answer = HttpRequest(service, &body);
    ASSERT_EQ(answer.Status, 200) << c.Raw;
    const std::string xml = TOstraXMLParser2::DecodeText(TCommandBody::Split(answer.Body).CommandText, false);
    EXPECT_NE(xml.find("Command=\"" + c.Expected + "\""), std::string::npos) << c.Raw << "\n" << xml;
    // An independent reading: the reply parses as XML with entities decoded.
    TOstraXMLParser2 doc;
    doc.DecodeEntities = true;
    EXPECT_NO_THROW(doc.SetXMLText(xml)) << xml;
  }
  for (const std::string raw : {std::string("a\x01z"), std::string("a&#1;z"), std::string("a&#x1F;z"),
                                std::string("a&#0;z"), std::string("a&#xD800;z")}) {
    const std::string body = commandWithName(raw);
    const THttpAnswer answer = HttpRequest(service, &body);
    EXPECT_EQ(answer.Status, 400) << raw;
    EXPECT_NE(answer.Body.find("XML cannot carry"), std::string::npos) << answer.Body;
  }
  // A query value with a control byte is refused the same way; a line
  // break passes, written as a reference.
  const THttpAnswer control = HttpRequest(server.Url("/sales/both?City=a%01b"));
  EXPECT_EQ(control.Status, 400);
  EXPECT_NE(control.Body.find("City"), std::string::npos) << control.Body;
  EXPECT_EQ(HttpRequest(server.Url("/sales/both?City=a%0Ab")).Status, 200);
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(HttpHostHostile, ErrorRepliesGiveAReasonAndAnIdAndTheLogMasksCredentials) {
  THostileSite site("errors", "threads = 2\n");
  const std::string secrets[] = {"s3cretPwd", "p4ssWd", "tok123XYZ", "pw9url", "hunter2"};
  std::ofstream(site.Dir() / "project" / "VessaDataBaseConnectioin.xml")
      << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Connections>\n  <Connection DataBaseName=\"default\">"
         "<ConnectionString>Driver=NoSuchDriverAtAll;Server=db.internal.example;UID=reportadmin;PWD=s3cretPwd;"
         "PASSWD=p4ssWd;AuthToken=tok123XYZ;Url=http://svc:pw9url@files.example/;Password=hunter2;"
         "Database=/srv/secret-folder/sales.db</ConnectionString></Connection>\n</Connections>\n";
  // A data folder that cannot be made: a file stands in its place.
  std::ofstream(site.Dir() / "data") << "not a folder";
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();

  auto noDetail = [&](const std::string& text) {
    for (const std::string& s : secrets) EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
    for (const char* s : {"reportadmin", "db.internal.example", "/srv/secret-folder"})
      EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
    EXPECT_EQ(text.find(site.Dir().string()), std::string::npos) << text;
  };
  // The package's error form.
  const THttpAnswer package = HttpRequest(server.Url("/sales/both"));
  ASSERT_EQ(package.Status, 200);
  std::string form;
  for (const auto& e : ReadReportPackage(package.Body))
    if (e.Name == "ReportCommands.xml") form = e.Data;
  ASSERT_NE(form.find("ServerError=\"True\""), std::string::npos) << form;
  const size_t open = form.find("<ErrorMessage>"), close = form.find("</ErrorMessage>");
  ASSERT_NE(open, std::string::npos);
  const std::string message = DecodeBase64(form.substr(open + 14, close - open - 14));
  noDetail(message);
  const size_t at = message.find("(error ");
  ASSERT_NE(at, std::string::npos) << message;
  const std::string id = message.substr(at + 7, 8);

  // A command that fails on the data folder.
  const std::string submit =
      CommandBody("VessaReports_SubmitData", {{"ReportName", "CityOrders"}}, "SubmitData", "<x/>");
  const THttpAnswer reply = HttpRequest(server.Url("/sales/reportsubmitdata"), &submit);
  TVessaPluginCommand command;
  ASSERT_TRUE(command.LoadFromText(TCommandBody::Split(reply.Body).CommandText, false));
  const std::string commandMessage = command.GetMessageText();
  noDetail(commandMessage);
  EXPECT_NE(commandMessage.find("(error "), std::string::npos) << commandMessage;

  EXPECT_EQ(server.Stop(), 0);
  // The log keeps the detail under the id, with every credential masked.
  const std::string log = server.Log();
  EXPECT_NE(log.find("error " + id + ":"), std::string::npos) << log;
  EXPECT_NE(log.find("db.internal.example"), std::string::npos) << log;
  for (const std::string& s : secrets) EXPECT_EQ(log.find(s), std::string::npos) << s << " in the log:\n" << log;
}

TEST_F(HttpHostHostile, AMissingOrBrokenProjectOrABusyPortKeepsTheServerFromStarting) {
  THostileSite site("start", "threads = 2\n");
  const std::string out = (site.Dir() / "start.out").string();
  const std::string program = VESSA_SERVER_PROGRAM;
  // Broken: not a project document.
  std::ofstream(site.Dir() / "project" / "Sales.ldr", std::ios::trunc) << "\x01\x02 this is no project";
  EXPECT_EQ(RunProgram({program, "--config", site.Config(), "--port", "0"}, out), 1);
  EXPECT_NE(ReadTextFile(out).find("cannot be loaded"), std::string::npos) << ReadTextFile(out);
  // Missing.
  fs::remove(site.Dir() / "project" / "Sales.ldr");
  EXPECT_EQ(RunProgram({program, "--config", site.Config(), "--port", "0"}, out), 1);
  EXPECT_NE(ReadTextFile(out).find("does not exist"), std::string::npos) << ReadTextFile(out);
  // A port another program holds.
  fs::copy_file(kSampleServerProject / "Sales.ldr", site.Dir() / "project" / "Sales.ldr");
  int held = 0;
  const int holder = testing::BindLoopback(held, 1);
  ASSERT_GE(holder, 0);
  const std::string port = std::to_string(held);
  EXPECT_EQ(RunProgram({program, "--config", site.Config(), "--port", port}, out), 1);
  const std::string said = ReadTextFile(out);
  EXPECT_NE(said.find("port " + port), std::string::npos) << said;
  EXPECT_NE(said.find("Address already in use"), std::string::npos) << said;
  ::close(holder);
}

// How many answers a reply stream holds: their status lines (the bodies
// here are base64 or plain text that never holds one).
int AnswerCount(const std::string& stream) {
  int n = 0;
  for (size_t at = stream.find("HTTP/1.1 "); at != std::string::npos; at = stream.find("HTTP/1.1 ", at + 1)) ++n;
  return n;
}

// Clients that trickle their headers or their bodies, from 16 addresses and
// many times more than the server has threads, hold none of them: other
// clients are answered while every slow one is still connected and waiting
// (their times are longer than the test), and each slow one is served once
// its request is whole. One address (a proxy) holds many connections as
// shipped.
TEST_F(HttpHostHostile, SlowClientsFromManyAddressesHoldNoThread) {
  THostileSite site("many-slow", "threads = 4\nheader_timeout = 600\nbody_timeout = 600\nio_timeout = 600\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string get = "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  const std::string check = CommandBody("CheckViewerSnapshot", kSnapshotWho, nullptr, "");
  const std::string service = "/sales/VessaExportService";

  std::vector<std::unique_ptr<TRawClient>> heads, bodies;
  for (int a = 1; a <= 16; ++a) {
    const std::string from = "127.0.8." + std::to_string(a);
    for (int i = 0; i < 4; ++i) {
      heads.push_back(std::make_unique<TRawClient>(server.Port(), from.c_str()));
      ASSERT_TRUE(heads.back()->Connected());
      heads.back()->Send(get.substr(0, 20 + i));
      bodies.push_back(std::make_unique<TRawClient>(server.Port(), from.c_str()));
      ASSERT_TRUE(bodies.back()->Connected());
      bodies.back()->Send(PostHead(service, check.size()) + check.substr(0, 10 + i));
    }
  }
  // A byte more from each of them, while others are served: pages (GET)
  // and a command (POST) from yet another address.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < heads.size(); ++i) {
      heads[i]->Send(get.substr(20 + i % 4 + round, 1));
      bodies[i]->Send(check.substr(10 + i % 4 + round, 1));
    }
    const THttpAnswer page = HttpRequest(server.Url("/sales/both"));
    EXPECT_EQ(page.Status, 200) << "a page waited behind the slow clients (curl's bound: 60 s)";
    const THttpAnswer command = HttpRequest(server.Url(service), &check);
    EXPECT_EQ(command.Status, 200) << "a command waited behind the slow clients (curl's bound: 60 s)";
  }
  // Not one slow client was answered or let go meanwhile.
  int quiet = 0;
  for (auto* list : {&heads, &bodies})
    for (auto& c : *list) quiet += c->Quiet() ? 1 : 0;
  EXPECT_EQ(quiet, 128) << "slow clients were cut or answered while others were served";

  // Each is served once its request is whole.
  for (size_t i = 0; i < 8; ++i) {
    heads[i]->Send(get.substr(23 + i % 4));
    const std::string page = heads[i]->Receive(60);
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page.substr(0, 200);
    bodies[i]->Send(check.substr(13 + i % 4));
    const std::string reply = bodies[i]->ReceiveUntil("\r\n\r\n", 60);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
  }
  // A proxy's many connections from one address are all taken.
  std::vector<std::unique_ptr<TRawClient>> proxied;
  for (int i = 0; i < 40; ++i) {
    proxied.push_back(std::make_unique<TRawClient>(server.Port(), "127.0.9.1"));
    proxied.back()->Send("GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  int answered = 0;
  for (auto& c : proxied) answered += c->ReceiveUntil("\r\n\r\n", 60).rfind("HTTP/1.1 200", 0) == 0 ? 1 : 0;
  EXPECT_EQ(answered, 40) << server.Log().substr(0, 2000);
  EXPECT_EQ(server.Log().find("refused"), std::string::npos);
  EXPECT_EQ(server.Stop(), 0) << server.Log();
}

// The message syntax a server must refuse, and what it must still take.
// Each request goes on a connection of its own with a request smuggled
// behind it: a refusal is one answer and the connection's end, so the
// smuggled request is never read; a request taken is answered and so is
// the one behind it.
TEST_F(HttpHostHostile, HeadsThatBreakTheMessageSyntaxAreRefused) {
  THostileSite site("syntax", "threads = 2\nmax_body_mb = 1\n");
  TServerProcess server(site.Config(), site.Log());
  ASSERT_GT(server.Port(), 0) << server.Log();
  const std::string check = CommandBody("CheckViewerSnapshot", kSnapshotWho, nullptr, "");
  const std::string n = std::to_string(check.size());
  const std::string submit =
      CommandBody("VessaReports_SubmitData", {{"ReportName", "CityOrders"}}, "SubmitData", "<x/>");
  auto chunked = [](const std::string& body, const std::string& end) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n" + end;
  };
  const std::string behind = "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  struct TCase {
    const char* What;
    std::string Request;
    int Status;
  };
  const std::vector<TCase> cases = {
      {"two different Content-Length",
       "POST /sales/reportsubmitdata HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nContent-Length: " +
           std::to_string(submit.size()) + "\r\n\r\n" + submit.substr(0, 5),
       400},
      {"a Content-Length list that disagrees",
       "POST /sales/reportsubmitdata HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5, 6\r\n\r\n" +
           submit.substr(0, 6),
       400},
      {"no Host", "GET /sales/both HTTP/1.1\r\n\r\n", 400},
      {"two Host", "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n", 400},
      {"a line without a colon", "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Test value\r\n\r\n", 400},
      {"an obs-fold line", "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Test: a\r\n b\r\n\r\n", 400},
      {"white space before a colon", "GET /sales/both HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", 400},
      {"a control byte in a value", "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Test: a\x01z\r\n\r\n", 400},
      {"a bare LF in a value", "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Test: a\nGET / HTTP/1.1\r\n\r\n",
       400},
      {"Transfer-Encoding with Content-Length",
       "POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\nContent-Length: " +
           n + "\r\n\r\n" + chunked(check, "\r\n"),
       400},
      {"a coding that is not chunked", "POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       501},
      {"trailer fields", "POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n" + chunked(check, "X-Sum: 1\r\n\r\n"),
       400},
      {"another HTTP version", "GET /sales/both HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 505},
      {"a head past its limit",
       "GET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(70000, 'a') + "\r\n\r\n", 431},
      {"a body past the limit", PostHead("/sales/VessaExportService", 2 << 20), 413},
      // Taken.
      {"the same Content-Length twice",
       "POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + n +
           "\r\nContent-Length: " + n + "\r\n\r\n" + check,
       200},
      {"HTTP/1.0 without Host", "GET /sales/both HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 200},
      {"an empty line before the request", "\r\nGET /sales/both HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
      {"a chunked body", "POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n" + chunked(check, "\r\n"),
       200},
  };
  for (const TCase& c : cases) {
    TRawClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    client.Send(c.Request + behind);
    const std::string answer = client.Receive(30);
    EXPECT_TRUE(client.ClosedByPeer()) << c.What << ": the connection did not end within 30 s";
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.Status), 0), 0u) << c.What << "\n" << answer.substr(0, 300);
    EXPECT_EQ(AnswerCount(answer), c.Status == 200 ? 2 : 1) << c.What << "\n" << answer.substr(0, 600);
  }
  // Nothing refused was stored, and the refusals are logged.
  EXPECT_FALSE(fs::exists(site.Dir() / "data" / "submissions") &&
               !fs::is_empty(site.Dir() / "data" / "submissions"));
  EXPECT_NE(server.Log().find("\"POST /sales/reportsubmitdata\" 400"), std::string::npos) << server.Log();

  // Expect: 100-continue is answered before the body is sent.
  {
    TRawClient client(server.Port());
    client.Send("POST /sales/VessaExportService HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                "Content-Length: " + n + "\r\n\r\n");
    const std::string interim = client.ReceiveUntil("\r\n\r\n", 30);
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send(check);
    const std::string answer = client.ReceiveUntil("\r\n\r\n", 30);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 300);
  }
  EXPECT_EQ(server.Stop(), 0);
}

// A loopback listener that answers every connection with the same bytes,
// the body a piece at a time, and holds the connection until the client
// lets go.
class TTricklingServer {
 public:
  TTricklingServer(std::string head, std::string body, int pieceMs)
      : head_(std::move(head)), body_(std::move(body)), pieceMs_(pieceMs) {
    fd_ = testing::BindLoopback(port_, 4);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // The request is read first (an unread one would reset the
        // connection at its close).
        testing::ReadRequestHead(c);
        ::send(c, head_.data(), head_.size(), MSG_NOSIGNAL);
        const auto until = TClock::now() + std::chrono::seconds(20);
        for (size_t off = 0; off < body_.size() && TClock::now() < until && !stop_; off += 1024) {
          const std::string piece = body_.substr(off, 1024);
          if (::send(c, piece.data(), piece.size(), MSG_NOSIGNAL) <= 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(pieceMs_));
        }
        ::close(c);
      }
    });
  }
  ~TTricklingServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ostrareport/ReportEngine.jsp"; }

 private:
  std::string head_, body_;
  int pieceMs_;
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// vessa-run --view-package takes no body of any size and waits no longer
// than its time limit; a redirect says where it pointed.
TEST_F(HttpHostHostile, ViewPackageFetchIsBoundedInSizeAndTime) {
  ASSERT_TRUE(fs::exists(VESSA_RUN_PROGRAM)) << "build vessa-run";
  int status = -1;
  auto view = [&](const std::string& settings, const std::string& url) {
    return RunCommand(settings + " '" + VESSA_RUN_PROGRAM + "' --view-package '" + url + "' 2>&1", &status);
  };
  {
    // 2 GB announced: refused before reading, by the default limit.
    TTricklingServer huge("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", std::string(1 << 20, 'x'), 1);
    const auto start = TClock::now();
    const std::string out = view("", huge.Url());
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("2147483648 bytes is larger than the 268435456 bytes taken"), std::string::npos) << out;
    EXPECT_LT(SecondsSince(start), 5.0);
  }
  {
    // Nothing announced, more sent than the setting takes.
    TTricklingServer endless("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(3 << 20, 'y'), 0);
    const std::string out = view("VESSA_HTTP_MAX_BODY_MB=1", endless.Url());
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("grew past the 1048576 bytes"), std::string::npos) << out;
  }
  {
    // A kilobyte every half second: stopped at the time limit.
    TTricklingServer slow("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", std::string(100000, 'z'), 500);
    const auto start = TClock::now();
    const std::string out = view("VESSA_HTTP_TIMEOUT=2", slow.Url());
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("no whole answer within 2 s"), std::string::npos) << out;
    EXPECT_LT(SecondsSince(start), 6.0);
  }
  {
    TTricklingServer moved("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n", "", 0);
    const std::string out = view("", moved.Url());
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("HTTP/1.1 302: a redirect to a file:// address"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vr
