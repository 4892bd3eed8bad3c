// The HTTP glue of vessa-server over cpp-httplib. Only routing, the Host
// header, the query and the log line live here; pages, links and commands
// are the application's (TServerApplication).
#include "server/host/THttpHost.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "engine/EngineContext.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Credentials.h"
#include "platform/rtl/Files.h"
#include "platform/zip/TZipArchive.h"
#include "server/TKeptConnections.h"
#include "server/host/TCommandBody.h"
#include "server/host/TPublicAddress.h"
#include "server/host/TRequestReception.h"
#include "server/host/TServerApplication.h"

namespace vr {

namespace {

// Seconds an idle kept-alive connection is kept.
constexpr time_t kKeepAliveSeconds = 2;
// Requests one connection may carry before it is closed.
constexpr size_t kRequestsPerConnection = 1000;
// Memory the C library keeps for the next page (see the constructor):
// blocks up to this size come from the heap, not a mapping of their own,
constexpr int kKeptBlockBytes = 32 << 20;
// and this much free room at the top of a heap stays with the process.
constexpr int kKeptHeapBytes = 256 << 20;

using TClock = std::chrono::steady_clock;

// Set when the request's answer ends its connection (a body refused unread).
thread_local bool tCloseAfter = false;

// A whole request as the library reads it (its bytes, gathered by the
// reception before any thread was given to it), and the connection's socket
// as the library writes the answer. Each write waits at most the io time
// for room, and the whole answer its reply time from the first write (less
// once the server stops).
class TReceivedStream : public httplib::Stream {
 public:
  TReceivedStream(TRequestReception::TConnection& c, const TRequestReception& reception, TClock::duration io,
                  TClock::duration reply)
      : c_(c), reception_(reception), io_(io), reply_(reply) {}

  bool is_readable() const override { return read_ < c_.RequestEnd; }
  bool is_writable() const override { return !failed_; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, c_.RequestEnd - read_);
    std::memcpy(ptr, c_.Bytes.data() + read_, n);
    read_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (failed_) return -1;
    const auto now = TClock::now();
    if (by_ == TClock::time_point::max()) by_ = now + reply_;
    size_t done = 0;
    auto waitUntil = std::min(now + io_, by_);
    while (done < size) {
      const ssize_t n = ::send(c_.Fd, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        waitUntil = std::min(TClock::now() + io_, by_);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const auto until = std::min(waitUntil, reception_.StopBy());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
        if (left <= 0) break;
        pollfd p{c_.Fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
        continue;
      }
      break;
    }
    if (done < size) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.Address;
    port = PortOf(::getpeername);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = 0;
    if (::getsockname(c_.Fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {0};
    if (addr.ss_family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(addr).sin_addr, text, sizeof text);
      port = ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
    } else if (addr.ss_family == AF_INET6) {
      ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
      port = ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port);
    }
    ip = text;
  }
  socket_t socket() const override { return c_.Fd; }

 private:
  int PortOf(int (*name)(int, sockaddr*, socklen_t*)) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (name(c_.Fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port);
    return 0;
  }

  TRequestReception::TConnection& c_;
  const TRequestReception& reception_;
  const TClock::duration io_, reply_;
  size_t read_ = 0;
  TClock::time_point by_ = TClock::time_point::max();
  bool failed_ = false;
};

// Request text from the query: browsers send UTF-8; the viewer's report
// links send the system's own bytes. UTF-8 is taken as such, anything else
// as system text.
AnsiString RequestText(const std::string& bytes, bool fromViewer) {
  if (fromViewer) return bytes;
  try {
    return Utf8ToCp936(bytes);
  } catch (const std::exception&) {
    return bytes;
  }
}

// The query's pairs in the order sent (the library's own map sorts them).
std::vector<std::pair<AnsiString, AnsiString>> QueryPairs(const std::string& target, bool fromViewer) {
  std::vector<std::pair<AnsiString, AnsiString>> out;
  const size_t q = target.find('?');
  if (q == std::string::npos) return out;
  const std::string query = target.substr(q + 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string name = httplib::detail::decode_url(pair.substr(0, eq), true);
    const std::string value = eq == std::string::npos ? std::string() : httplib::detail::decode_url(pair.substr(eq + 1), true);
    if (name.empty()) continue;
    out.emplace_back(RequestText(name, fromViewer), RequestText(value, fromViewer));
  }
  return out;
}

// The time in UTC, worked out here: the C library's conversions take a lock
// of the whole process (its time zone's), which every request's log line
// would wait for.
std::string IsoNow() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{now - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return buf;
}

// Keeps a log text printable on one line.
std::string LogText(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

thread_local std::chrono::steady_clock::time_point tRequestStart;

// The library's server, given whole requests by the reception: it reads
// one from the bytes gathered, routes it and writes the answer.
class TReceivingServer : public httplib::Server {
 public:
  TRequestReception::TAfter Serve(TRequestReception::TConnection& c, bool last, const TRequestReception& reception,
                                  TClock::duration io, TClock::duration reply) {
    TReceivedStream strm(c, reception, io, reply);
    bool closed = false;
    tCloseAfter = false;
    const bool ok = process_request(strm, last || static_cast<size_t>(c.Served) + 1 >= keep_alive_max_count_,
                                    closed, nullptr);
    if (tCloseAfter) {
      tCloseAfter = false;
      return TRequestReception::TAfter::Linger;
    }
    return ok && !closed ? TRequestReception::TAfter::Keep : TRequestReception::TAfter::Close;
  }
  // The socket bind_to_port made, from now on the caller's.
  int TakeListeningSocket() { return svr_sock_.exchange(INVALID_SOCKET); }
};

// Connections of all clients together: what the descriptors the process
// may open leave room for, within a bound.
int MaxConnections() {
  rlimit r{};
  long soft = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY) soft = static_cast<long>(r.rlim_cur);
  return static_cast<int>(std::clamp<long>(soft - 64, 64, 16384));
}

// A new id for an error: what the client is told and the log keeps.
std::string NewErrorId() {
  static std::mutex lock;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard<std::mutex> hold(lock);
  char buf[20];
  std::snprintf(buf, sizeof buf, "%08llX", static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
  return buf;
}

// The first name or value of a request that holds a control byte, for the
// reason of a refusal; false when there is none.
bool ControlInQuery(const std::vector<std::pair<AnsiString, AnsiString>>& pairs, std::string& reason) {
  for (const auto& [name, value] : pairs)
    for (const AnsiString* s : {&name, &value})
      for (unsigned char c : *s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%02X", c);
          reason = "The query parameter \"" + Cp936ToUtf8Lossy(LogText(name)) + "\" holds the control byte 0x" +
                   buf + ", which the reply cannot carry";
          return true;
        }
  return false;
}

}  // namespace

struct THttpHost::TImpl {
  TServerConfig config;
  std::vector<std::unique_ptr<TServerApplication>> applications;
  TReceivingServer server;
  std::unique_ptr<TRequestReception> reception;
  int port = 0;
  int logFd = 2;
  size_t maxBody = 0;
  std::mutex logLock;
  std::optional<TPublicAddress> publicBase;  // the configured public address
  std::string viewerExtension;               // the extension's zip; empty without one

  const TServerApplication* FindApplication(const std::string& path, std::string& rest) const {
    const TServerApplication* best = nullptr;
    size_t bestLength = 0;
    for (const auto& app : applications) {
      const std::string& c = app->Config().Context;
      const bool match = c.empty() || (path.compare(0, c.size(), c) == 0 && (path.size() == c.size() || path[c.size()] == '/'));
      if (match && (!best || c.size() > bestLength)) {
        best = app.get();
        bestLength = c.size();
      }
    }
    if (best) rest = path.substr(bestLength);
    return best;
  }

  static void Refuse(httplib::Response& res, int status, const std::string& reason, bool close = false) {
    res.status = status;
    res.set_content(reason + "\n", "text/plain; charset=utf-8");
    if (close) {
      res.set_header("Connection", "close");
      tCloseAfter = true;
    }
  }

  // The text a client is told of an error: the reason and an id; the log
  // line under that id keeps the detail, credentials masked.
  AnsiString ClientError(const AnsiString& reason, const AnsiString& detail) {
    const std::string id = NewErrorId();
    WriteLog(IsoNow() + " error " + id + ": " + LogText(Cp936ToUtf8Lossy(reason)) + ": " +
             LogText(Cp936ToUtf8Lossy(MaskCredentials(detail))) + "\n");
    return reason + " (error " + id + "); the server's log holds the details";
  }

  void Handle(const httplib::Request& req, std::string_view body, httplib::Response& res) {
    std::string rest;
    const TServerApplication* app = FindApplication(req.path, rest);
    if (!app) return NotFound(res);
    TPageRequest page;
    {
      const auto header = [&req](const char* name) -> const std::string* {
        const auto it = req.headers.find(name);
        return it == req.headers.end() ? nullptr : &it->second;
      };
      TForwardedHeaders forwarded{header("X-Forwarded-Proto"), header("X-Forwarded-Host"),
                                  header("X-Forwarded-Prefix")};
      TPublicAddress address;
      std::string why;
      if (!ResolvePublicAddress(publicBase ? &*publicBase : nullptr, config.TrustedProxies, req.remote_addr,
                                forwarded, header("Host"),
                                req.local_addr.empty() ? config.Listen : AnsiString(req.local_addr), port, address,
                                why))
        return Refuse(res, 400, why);
      page.HostName = address.Host;
      page.Port = address.Port;
      page.Https = address.Https();
      page.Prefix = address.Prefix;
    }
    if (rest == kViewerDownloadPath && (req.method == "GET" || req.method == "HEAD")) {
      if (viewerExtension.empty()) return NotFound(res);
      res.set_header("Content-Disposition", "attachment; filename=\"vessa-viewer-extension.zip\"");
      res.set_content(viewerExtension, "application/zip");
      return;
    }
    // The application's own address names no page: it leads to its first.
    if ((rest.empty() || rest == "/") && req.method == "GET") {
      for (const auto& p : config.Pages)
        if (SameText(p.Application, app->Config().Name)) {
          res.status = 302;
          res.set_header("Location", Cp936ToUtf8Lossy(page.Prefix + app->Config().Context + p.Path));
          return;
        }
    }
    const std::string engine = kReportEnginePage;
    const bool link = rest == engine + ".asp" || rest == engine + ".aspx" || rest == engine + ".jsp";
    const bool command = rest == kSubmitDataPage || rest == "/" + app->Config().ExportService;
    std::string reason;
    if (command) {
      if (req.method != "POST") {
        res.status = 405;
        res.set_header("Allow", "POST");
        return;
      }
      // Refused at the door: a command whose text XML cannot carry.
      if (CommandTextHoldsControl(TCommandBody::Split(body).CommandText, reason)) return Refuse(res, 400, reason);
    } else {
      page.Query = QueryPairs(req.target, link);
      if (ControlInQuery(page.Query, reason)) return Refuse(res, 400, reason);
    }
    // Pages run side by side, each on its connection's thread and in that
    // thread's engine context: what they share is the application's
    // project holder, which hands each page its own references to the
    // document and connection data under its lock. Nothing of an
    // application lives in the engine context it was made in (the holder,
    // the project documents and the page engines read no engine state).
    try {
      TServerAnswer answer;
      if (link) {
        answer = app->RunReportLink(page);
      } else if (command) {
        answer = app->RunCommand(rest == kSubmitDataPage ? std::string(kSubmitDataPage) : rest, body);
      } else {
        const TServerPageConfig* found = nullptr;
        for (const auto& p : config.Pages)
          if (SameText(p.Application, app->Config().Name) && p.Path == rest) found = &p;
        if (!found) return NotFound(res);
        answer = app->RunPage(*found, page);
      }
      res.status = answer.Status;
      res.set_content(std::move(answer.Body), answer.ContentType.c_str());
    } catch (const std::exception& e) {
      Refuse(res, 500, Cp936ToUtf8Lossy(ClientError("The page failed", e.what())));
    }
  }

  // A POST's body. The reception hands over only requests whose body is
  // whole and within the limit, so reading it from the bytes gathered
  // fails only on a chunked body the library cannot decode.
  bool ReadBody(const httplib::ContentReader& read, httplib::Response& res, std::string& body) {
    const bool whole = read([&](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
    if (!whole) {
      Refuse(res, 400, "The request body cannot be read", true);
      return false;
    }
    return true;
  }

  static void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("Not found\n", "text/plain; charset=utf-8");
  }

  void WriteLog(const std::string& line) {
    std::lock_guard<std::mutex> lock(logLock);
    (void)!::write(logFd, line.data(), line.size());
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    // The path only: a query may carry a session or other private values.
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          tRequestStart)
                        .count() /
                    1000.0;
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1f", ms);
    WriteLog(IsoNow() + " " + LogText(req.remote_addr) + " \"" + LogText(req.method) + " " + LogText(req.path) +
             "\" " + std::to_string(res.status) + " " + std::to_string(res.body.size()) + " " + timing + "ms\n");
  }
};

THttpHost::THttpHost(TServerConfig config) : impl_(std::make_unique<TImpl>()) {
  // SQLite (the embedded databases' driver and the SQL over data sets)
  // counts its memory under one lock of the process unless told before its
  // first use: every allocation of every page's queries would wait for it.
  // Once SQLite has started this changes nothing.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // Every page takes memory and frees it again; the C library would hand
  // the top of each thread's heap back to the system when a page ends (and
  // map large blocks afresh for each), so the next page faults fresh,
  // zeroed memory in, and handing memory back while other threads run
  // stops every core to forget the mapping. Kept instead: what a page
  // freed serves the next, and the memory stays at what the pages at once
  // need. A block past kKeptBlockBytes (a large upload) still gets a
  // mapping of its own, which goes back when it is freed.
  mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  impl_->config = std::move(config);
  TImpl* impl = impl_.get();
  // The extension's files, zipped once; a folder that is missing leaves the
  // download address answering 404.
  {
    std::error_code ec;
    const std::filesystem::path folder(std::string(impl->config.ViewerExtension));
    if (std::filesystem::is_directory(folder, ec)) {
      try {
        TZipWriter zip;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
          if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
          std::string bytes, why;
          if (!ReadDiskFile((folder / n).string(), bytes, why)) continue;  // gone, or no plain file now
          zip.Add(n, std::move(bytes));
        }
        if (zip.Count() > 0) impl->viewerExtension = zip.Bytes();
      } catch (const std::exception&) {
        impl->viewerExtension.clear();
      }
    }
  }
  if (!impl->config.PublicUrl.empty()) {
    TPublicAddress base;
    std::string why;
    if (ParsePublicBase(impl->config.PublicUrl, base, why)) impl->publicBase = base;
  }
  for (const auto& a : impl->config.Applications) {
    impl->applications.push_back(std::make_unique<TServerApplication>(a));
    impl->applications.back()->SetErrorReporter(
        [impl](const AnsiString& reason, const AnsiString& detail) { return impl->ClientError(reason, detail); });
  }
  const TServerConfig& c = impl->config;
  impl->maxBody = size_t(c.MaxBodyMb) << 20;
  TRequestReception::TLimits limits;
  limits.Header = std::chrono::seconds(c.HeaderTimeout);
  limits.KeepAlive = std::chrono::seconds(kKeepAliveSeconds);
  limits.Body = std::chrono::seconds(c.BodyTimeout);
  limits.Stall = std::chrono::seconds(c.IoTimeout);
  limits.MaxBody = impl->maxBody;
  // As many bodies of the largest size at once as there are threads.
  limits.BodyRoom = uint64_t(impl->maxBody) * static_cast<uint64_t>(std::max(1, c.Threads));
  limits.PerAddress = c.PerAddress > 0 ? c.PerAddress : kDefaultPerAddress;
  limits.MaxConnections = MaxConnections();
  const auto io = std::chrono::seconds(c.IoTimeout);
  const auto replyLimit = std::chrono::seconds(c.ReplyTimeout);
  impl->reception = std::make_unique<TRequestReception>(
      limits, c.Threads,
      // Each worker serves its requests' pages itself, with an engine
      // context of its own that is current for the thread's whole life (so
      // nothing of one page's engine state is ever seen by a page on
      // another thread) and with database connections of its own, kept
      // open from page to page (see TKeptConnections.h; none is ever handed
      // between threads).
      [](const std::function<void()>& loop) {
        TEngineContextScope context;
        TKeepConnectionsScope connections;
        loop();
      },
      [impl, io, replyLimit](TRequestReception::TConnection& conn, bool last) {
        return impl->server.Serve(conn, last, *impl->reception, io, replyLimit);
      },
      [impl](const std::string& address, const std::string& method, const std::string& target, int status,
             size_t bytes) {
        const std::string path = target.substr(0, target.find('?'));
        impl->WriteLog(IsoNow() + " " + LogText(address) + " \"" + LogText(method.empty() ? "-" : method) + " " +
                       LogText(path.empty() ? "-" : path) + "\" " + std::to_string(status) + " " +
                       std::to_string(bytes) + " 0.0ms\n");
      },
      [impl](const std::string& address) {
        impl->WriteLog(IsoNow() + " " + LogText(address) +
                       " refused: the address holds as many connections as it may\n");
      });
  impl->server.set_keep_alive_timeout(kKeepAliveSeconds);
  impl->server.set_keep_alive_max_count(kRequestsPerConnection);
  // The answer goes out as a header write and a body write: without
  // TCP_NODELAY the body waits for the client's delayed acknowledgement on
  // a kept-alive connection, some 40 ms per request (the reception sets it
  // on every connection it accepts too).
  impl->server.set_socket_options([](int sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  });
  impl->server.set_payload_max_length(impl->maxBody);
  impl->server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    tRequestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, {}, res); });
  // A POST's body is taken as raw bytes whatever its content type: the
  // viewer's client sends its default form type with a body that is no form,
  // and the library's own reading would refuse such a body past 8 kB (413).
  impl->server.Post(".*", [impl](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
    std::string body;
    if (impl->ReadBody(read, res, body)) impl->Handle(req, body, res);
  });
  impl->server.set_logger([impl](const httplib::Request& req, const httplib::Response& res) { impl->Log(req, res); });
}

THttpHost::~THttpHost() {
  if (impl_->logFd > 2) ::close(impl_->logFd);
}

bool THttpHost::CheckApplications(std::string& error) const {
  try {
    for (const auto& app : impl_->applications) app->CheckProject();
  } catch (const std::exception& e) {
    error = Cp936ToUtf8Lossy(e.what());
    return false;
  }
  return true;
}

namespace {

// Why binding host:port fails, as the system says it (the library does not
// keep the reason): the address tried once more with a socket of our own.
std::string BindFailure(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) return std::string("the address is not known (") + ::gai_strerror(rc) + ")";
  std::string reason = "the system refuses it";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (sock < 0) {
      reason = std::strerror(errno);
      continue;
    }
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(sock, a->ai_addr, a->ai_addrlen) != 0) {
      reason = std::strerror(errno);
    } else if (::listen(sock, 1) != 0) {
      reason = std::strerror(errno);
    }
    ::close(sock);
  }
  ::freeaddrinfo(found);
  return reason;
}

}  // namespace

bool THttpHost::Bind(std::string& error) {
  if (impl_->config.Log != "-") {
    const std::string file = DiskPathForCreate(impl_->config.Log);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0) {
      error = "cannot open the log file " + file;
      return false;
    }
    impl_->logFd = fd;
  }
  const std::string host = impl_->config.Listen;
  if (impl_->config.Port == 0) {
    impl_->port = impl_->server.bind_to_any_port(host);
    if (impl_->port <= 0) impl_->port = 0;
  } else if (impl_->server.bind_to_port(host, impl_->config.Port)) {
    impl_->port = impl_->config.Port;
  }
  if (impl_->port == 0) {
    error = "cannot listen on " + host + " port " + std::to_string(impl_->config.Port) + ": " +
            BindFailure(host, impl_->config.Port);
    return false;
  }
  return true;
}

int THttpHost::Port() const { return impl_->port; }

TVessaReportsGlobal* THttpHost::Holder(const AnsiString& application) const {
  for (const auto& app : impl_->applications)
    if (SameText(app->Config().Name, application)) return &app->Holder();
  return nullptr;
}

bool THttpHost::Run() {
  const int sock = impl_->server.TakeListeningSocket();
  if (sock < 0) return false;
  // The library listens with a short backlog; a burst of clients must not
  // wait for a retried connection.
  ::listen(sock, SOMAXCONN);
  const bool ok = impl_->reception->Run(sock);
  ::close(sock);
  return ok;
}

void THttpHost::Stop() { impl_->reception->Stop(std::chrono::seconds(impl_->config.StopGrace)); }

}  // namespace vr
