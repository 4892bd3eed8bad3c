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
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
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
#include "server/host/TServerApplication.h"

namespace vr {

namespace {

// Seconds an idle kept-alive connection may hold a thread.
constexpr time_t kKeepAliveSeconds = 2;
// How often the watch looks for connections past their time.
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

using TClock = std::chrono::steady_clock;

// The connections being served, each with the time by which what it waits
// for must be done: the request's line and headers, its body, the reply's
// transfer. A connection past its time is shut down (its thread then sees
// its reads or writes fail and lets it go); work on a request has no time
// of its own. It also bounds the connections one client address holds, and
// a stop shuts idle connections down at once and slow ones after a grace.
class TConnectionWatch {
 public:
  enum class TPhase { Header, Body, Working, Reply };

  TConnectionWatch(int perAddress) : perAddress_(perAddress), thread_([this] { Watch(); }) {}
  ~TConnectionWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    wake_.notify_all();
    thread_.join();
    for (auto& [id, c] : connections_) ::close(c.Fd);
  }

  // Registers the socket of a connection from address; 0 when the address
  // already holds as many as it may.
  uint64_t Open(int sock, const std::string& address, TClock::duration first) {
    std::lock_guard<std::mutex> lock(mutex_);
    int& held = perAddressCount_[address];
    if (held >= perAddress_) {
      if (held == 0) perAddressCount_.erase(address);
      return 0;
    }
    // A descriptor of the watch's own for the same socket: shutting it
    // down reaches the connection, and its number is never reused while
    // the watch holds it.
    const int fd = ::fcntl(sock, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return 0;
    ++held;
    const uint64_t id = ++lastId_;
    connections_[id] = {fd, address, TPhase::Header, Deadline(first)};
    return id;
  }

  void Close(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    ::close(it->second.Fd);
    auto held = perAddressCount_.find(it->second.Address);
    if (held != perAddressCount_.end() && --held->second <= 0) perAddressCount_.erase(held);
    connections_.erase(it);
  }

  // The connection now waits for this, for at most limit (none: no limit).
  void Enter(uint64_t id, TPhase phase, TClock::duration limit = TClock::duration::zero()) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    TEntry& c = it->second;
    c.Phase = phase;
    c.By = limit == TClock::duration::zero() ? TClock::time_point::max() : Deadline(limit);
    if (stopping_) Hasten(c);
  }

  // From now on idle connections go at once and the others by the grace.
  void Stop(TClock::duration grace) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      stopBy_ = Deadline(grace);
      for (auto& [id, c] : connections_) Hasten(c);
    }
    wake_.notify_all();
  }

 private:
  struct TEntry {
    int Fd;
    std::string Address;
    TPhase Phase;
    TClock::time_point By;
  };

  static TClock::time_point Deadline(TClock::duration d) { return TClock::now() + d; }

  void Hasten(TEntry& c) const {
    if (c.Phase == TPhase::Header) c.By = TClock::now();
    else if (c.Phase != TPhase::Working && c.By > stopBy_) c.By = stopBy_;
  }

  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ended_) {
      wake_.wait_for(lock, kWatchInterval);
      const auto now = TClock::now();
      for (auto& [id, c] : connections_) {
        if (c.By > now) continue;
        ::shutdown(c.Fd, SHUT_RDWR);
        c.By = TClock::time_point::max();  // once is enough
      }
    }
  }

  const int perAddress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<uint64_t, TEntry> connections_;
  std::map<std::string, int> perAddressCount_;
  uint64_t lastId_ = 0;
  bool stopping_ = false, ended_ = false;
  TClock::time_point stopBy_ = TClock::time_point::max();
  std::thread thread_;
};

// The connection whose request this thread serves.
thread_local uint64_t tConnection = 0;
// Set when the request's answer ends its connection (a body refused unread).
thread_local bool tCloseAfter = false;

// Lets a client that is still sending see the answer: the sending side is
// closed and what arrives is read and dropped for a short while, so that
// closing does not reset the connection under the answer.
void DrainAndClose(int sock) {
  ::shutdown(sock, SHUT_WR);
  const auto until = TClock::now() + std::chrono::milliseconds(500);
  char buf[16384];
  size_t taken = 0;
  while (TClock::now() < until && taken < (size_t(8) << 20)) {
    pollfd p{sock, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(sock, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    taken += static_cast<size_t>(n);
  }
}

// The address of a connection's peer, "" when unknown.
std::string PeerAddress(int sock) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {0};
  if (addr.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(addr).sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

// A fixed set of threads with a queue of limited length: when the queue is
// full, the listener waits in enqueue instead of piling connections up.
// Each thread serves its connections' pages itself, with an engine context
// of its own that is current for the thread's whole life (so nothing of one
// page's engine state is ever seen by a page on another thread) and with
// database connections of its own, kept open from page to page (see
// TKeptConnections.h; none is ever handed between threads).
class TBoundedPool : public httplib::TaskQueue {
 public:
  TBoundedPool(int threads, int queue) : limit_(static_cast<size_t>(queue)) {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this] {
        TEngineContextScope context;
        TKeepConnectionsScope connections;
        Work();
      });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    roomy_.wait(lock, [&] { return jobs_.size() < limit_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    lock.unlock();
    ready_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shutdown_ = true;
    }
    ready_.notify_all();
    roomy_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty() || shutdown_; });
        if (jobs_.empty()) return;  // shut down and nothing left
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      roomy_.notify_one();
      fn();
    }
  }

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable ready_, roomy_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool shutdown_ = false;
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

// The library's server with the connection loop of its own: each
// connection is registered with the watch for as long as it is served, and
// one from an address that holds its bound already is refused at once.
class TWatchedServer : public httplib::Server {
 public:
  std::unique_ptr<TConnectionWatch> Watch;
  TClock::duration HeaderLimit = std::chrono::seconds(10);
  std::function<void(const std::string&)> Refused;  // logs a refused connection

 private:
  // Waits for the next request's first byte: false when the connection is
  // idle for the keep-alive time, closed, or the server stops.
  bool NextRequest(int sock, bool first) const {
    const auto until = TClock::now() + (first ? HeaderLimit : std::chrono::seconds(keep_alive_timeout_sec_));
    for (;;) {
      if (svr_sock_ == INVALID_SOCKET) return false;
      pollfd p{sock, POLLIN, 0};
      const int n = ::poll(&p, 1, 100);
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return false;
      if (TClock::now() >= until) return false;
    }
  }

  bool process_and_close_socket(socket_t sock) override {
    const std::string address = PeerAddress(sock);
    const uint64_t id = Watch->Open(sock, address, HeaderLimit);
    if (id == 0) {
      static const char kBusy[] =
          "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nRetry-After: 1\r\n"
          "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 41\r\n\r\n"
          "Too many connections from your address.\r\n";
      (void)!::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(sock, SHUT_RDWR);
      ::close(sock);
      if (Refused) Refused(address);
      return false;
    }
    tConnection = id;
    bool ret = false;
    size_t count = keep_alive_max_count_;
    bool first = true;
    while (count > 0 && NextRequest(sock, first)) {
      first = false;
      const bool closeConnection = count == 1;
      bool closed = false;
      ret = httplib::detail::process_client_socket(
          sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_,
          [&](httplib::Stream& strm) { return process_request(strm, closeConnection, closed, nullptr); });
      if (tCloseAfter) {
        tCloseAfter = false;
        DrainAndClose(sock);
        break;
      }
      if (!ret || closed) break;
      --count;
      // Back to waiting for a request line and headers.
      Watch->Enter(id, TConnectionWatch::TPhase::Header,
                   std::chrono::seconds(keep_alive_timeout_sec_) + HeaderLimit);
    }
    tConnection = 0;
    Watch->Close(id);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ret;
  }
};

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
  TWatchedServer server;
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

  // A POST's body, taken only when the whole of it arrived and within the
  // limit: false with the answer set when it was refused.
  bool ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read,
                std::string& body) {
    uint64_t announced = 0;
    const bool hasLength = req.has_header("Content-Length");
    if (hasLength) {
      const std::string text = req.get_header_value("Content-Length");
      if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        Refuse(res, 400, "The Content-Length header is not a number", true);
        return false;
      }
      announced = std::stoull(text);
      if (announced > maxBody) {
        Refuse(res, 413,
               "The request body of " + std::to_string(announced) + " bytes is larger than the " +
                   std::to_string(maxBody) + " bytes this server takes",
               true);
        return false;
      }
      // Room grows with what arrives: an announcement alone takes no memory.
      body.reserve(static_cast<size_t>(std::min<uint64_t>(announced, 1 << 20)));
    }
    bool over = false;
    const bool whole = read([&](const char* data, size_t size) {
      if (size > maxBody - body.size()) {
        over = true;
        return false;
      }
      body.append(data, size);
      return true;
    });
    if (over) {
      Refuse(res, 413, "The request body is larger than the " + std::to_string(maxBody) + " bytes this server takes",
             true);
      return false;
    }
    if (!whole || (hasLength && body.size() != announced)) {
      Refuse(res, 400,
             "The request body ended after " + std::to_string(body.size()) + " bytes" +
                 (hasLength ? " of the " + std::to_string(announced) + " announced" : std::string()),
             true);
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
          std::ifstream in(folder / n, std::ios::binary);
          std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  const int threads = c.Threads, queue = c.Queue;
  impl->maxBody = size_t(c.MaxBodyMb) << 20;
  const int perAddress = c.PerAddress > 0 ? c.PerAddress : std::max(1, threads - threads / 4);
  impl->server.Watch = std::make_unique<TConnectionWatch>(perAddress);
  impl->server.HeaderLimit = std::chrono::seconds(c.HeaderTimeout);
  impl->server.Refused = [impl](const std::string& address) {
    impl->WriteLog(IsoNow() + " " + LogText(address) + " refused: the address holds as many connections as it may\n");
  };
  impl->server.new_task_queue = [threads, queue] { return new TBoundedPool(threads, queue); };
  impl->server.set_keep_alive_timeout(kKeepAliveSeconds);
  impl->server.set_read_timeout(c.IoTimeout);
  impl->server.set_write_timeout(c.IoTimeout);
  // The answer goes out as a header write and a body write: without
  // TCP_NODELAY (which accepted sockets take from the listener) the body
  // waits for the client's delayed acknowledgement on a kept-alive
  // connection, some 40 ms per request.
  impl->server.set_socket_options([](int sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  });
  impl->server.set_payload_max_length(impl->maxBody);
  const auto bodyLimit = std::chrono::seconds(c.BodyTimeout);
  const auto replyLimit = std::chrono::seconds(c.ReplyTimeout);
  // The line and headers are in: the body (if any) has its own time.
  impl->server.set_pre_routing_handler([impl, bodyLimit](const httplib::Request& req, httplib::Response&) {
    tRequestStart = std::chrono::steady_clock::now();
    // A large body gets a second more for each 256 kB it announces.
    const std::string length = req.get_header_value("Content-Length");
    uint64_t extra = 0;
    if (!length.empty() && length.size() < 19 && length.find_first_not_of("0123456789") == std::string::npos)
      extra = std::stoull(length) >> 18;
    impl->server.Watch->Enter(tConnection, TConnectionWatch::TPhase::Body,
                              bodyLimit + std::chrono::seconds(static_cast<long long>(extra)));
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto work = [impl] { impl->server.Watch->Enter(tConnection, TConnectionWatch::TPhase::Working); };
  auto reply = [impl, replyLimit] {
    impl->server.Watch->Enter(tConnection, TConnectionWatch::TPhase::Reply, replyLimit);
  };
  impl->server.Get(".*", [impl, work, reply](const httplib::Request& req, httplib::Response& res) {
    work();
    impl->Handle(req, {}, res);
    reply();
  });
  // A POST's body is taken as raw bytes whatever its content type: the
  // viewer's client sends its default form type with a body that is no form,
  // and the library's own reading would refuse such a body past 8 kB (413).
  impl->server.Post(".*", [impl, work, reply](const httplib::Request& req, httplib::Response& res,
                                              const httplib::ContentReader& read) {
    std::string body;
    if (impl->ReadBody(req, res, read, body)) {
      work();
      impl->Handle(req, body, res);
    }
    reply();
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

bool THttpHost::Run() { return impl_->server.listen_after_bind(); }

void THttpHost::Stop() {
  impl_->server.Watch->Stop(std::chrono::seconds(impl_->config.StopGrace));
  impl_->server.stop();
}

}  // namespace vr
