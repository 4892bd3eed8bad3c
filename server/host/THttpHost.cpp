// The HTTP glue of vessa-server over cpp-httplib. Only routing, the Host
// header, the query and the log line live here; pages, links and commands
// are the application's (TServerApplication).
#include "server/host/THttpHost.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "server/host/TServerApplication.h"

namespace vr {

namespace {

// Largest request body taken (a snapshot upload is the largest).
constexpr size_t kMaxRequestBody = size_t(256) << 20;
// Seconds an idle kept-alive connection may hold a thread.
constexpr time_t kKeepAliveSeconds = 2;

// A fixed set of threads with a queue of limited length: when the queue is
// full, the listener waits in enqueue instead of piling connections up.
class TBoundedPool : public httplib::TaskQueue {
 public:
  TBoundedPool(int threads, int queue) : limit_(static_cast<size_t>(queue)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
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

// Host and port from the Host header: the address the client used, which a
// reverse proxy passes on. False for a header that is no host[:port].
bool ParseHost(const std::string& header, AnsiString& host, int& port) {
  std::string h = header;
  port = 80;
  size_t colon = std::string::npos;
  if (!h.empty() && h[0] == '[') {
    const size_t close = h.find(']');
    if (close == std::string::npos) return false;
    if (close + 1 < h.size()) {
      if (h[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else {
    colon = h.rfind(':');
  }
  if (colon != std::string::npos) {
    const std::string p = h.substr(colon + 1);
    int n = 0;
    if (p.empty() || p.size() > 5 || !TryStrToInt(p, n) || n < 1 || n > 65535) return false;
    port = n;
    h = h.substr(0, colon);
  }
  if (h.empty()) return false;
  for (unsigned char c : h)
    if (c <= 0x20 || c >= 0x7F) return false;
  host = h;
  return true;
}

std::string IsoNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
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

}  // namespace

struct THttpHost::TImpl {
  TServerConfig config;
  std::vector<std::unique_ptr<TServerApplication>> applications;
  httplib::Server server;
  int port = 0;
  int logFd = 2;
  std::mutex logLock;
  std::mutex pageLock;  // held while a request runs its page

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

  void Handle(const httplib::Request& req, std::string_view body, httplib::Response& res) {
    std::string rest;
    const TServerApplication* app = FindApplication(req.path, rest);
    if (!app) return NotFound(res);
    TPageRequest page;
    const auto host = req.headers.find("Host");
    if (host == req.headers.end()) {
      page.HostName = req.local_addr.empty() ? config.Listen : AnsiString(req.local_addr);
      page.Port = port;
    } else if (!ParseHost(host->second, page.HostName, page.Port)) {
      res.status = 400;
      res.set_content("The Host header is not a host name and port\n", "text/plain; charset=utf-8");
      return;
    }
    // Connections are served side by side; their pages run one at a time,
    // as the report engine and the database drivers under it run on one
    // thread at a time.
    std::lock_guard<std::mutex> hold(pageLock);
    try {
      TServerAnswer answer;
      const std::string engine = kReportEnginePage;
      if (rest == engine + ".asp" || rest == engine + ".aspx" || rest == engine + ".jsp") {
        page.Query = QueryPairs(req.target, true);
        answer = app->RunReportLink(page);
      } else if (rest == kSubmitDataPage || rest == "/" + app->Config().ExportService) {
        if (req.method != "POST") {
          res.status = 405;
          res.set_header("Allow", "POST");
          return;
        }
        answer = app->RunCommand(rest == kSubmitDataPage ? std::string(kSubmitDataPage) : rest, body);
      } else {
        const TServerPageConfig* found = nullptr;
        for (const auto& p : config.Pages)
          if (SameText(p.Application, app->Config().Name) && p.Path == rest) found = &p;
        if (!found) return NotFound(res);
        page.Query = QueryPairs(req.target, false);
        answer = app->RunPage(*found, page);
      }
      res.status = answer.Status;
      res.set_content(std::move(answer.Body), answer.ContentType.c_str());
    } catch (const std::exception& e) {
      res.status = 500;
      res.set_content("The page failed: " + Cp936ToUtf8Lossy(e.what()) + "\n", "text/plain; charset=utf-8");
    }
  }

  static void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("Not found\n", "text/plain; charset=utf-8");
  }

  void Log(const httplib::Request& req, const httplib::Response& res) {
    // The path only: a query may carry a session or other private values.
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          tRequestStart)
                        .count() /
                    1000.0;
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1f", ms);
    const std::string line = IsoNow() + " " + LogText(req.remote_addr) + " \"" + LogText(req.method) + " " +
                             LogText(req.path) + "\" " + std::to_string(res.status) + " " +
                             std::to_string(res.body.size()) + " " + timing + "ms\n";
    std::lock_guard<std::mutex> lock(logLock);
    (void)!::write(logFd, line.data(), line.size());
  }
};

THttpHost::THttpHost(TServerConfig config) : impl_(std::make_unique<TImpl>()) {
  impl_->config = std::move(config);
  for (const auto& a : impl_->config.Applications)
    impl_->applications.push_back(std::make_unique<TServerApplication>(a));
  TImpl* impl = impl_.get();
  const int threads = impl->config.Threads, queue = impl->config.Queue;
  impl->server.new_task_queue = [threads, queue] { return new TBoundedPool(threads, queue); };
  impl->server.set_keep_alive_timeout(kKeepAliveSeconds);
  // The answer goes out as a header write and a body write: without
  // TCP_NODELAY (which accepted sockets take from the listener) the body
  // waits for the client's delayed acknowledgement on a kept-alive
  // connection, some 40 ms per request.
  impl->server.set_socket_options([](int sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  });
  impl->server.set_payload_max_length(kMaxRequestBody);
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
    read([&body](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
    impl->Handle(req, body, res);
  });
  impl->server.set_logger([impl](const httplib::Request& req, const httplib::Response& res) { impl->Log(req, res); });
}

THttpHost::~THttpHost() {
  if (impl_->logFd > 2) ::close(impl_->logFd);
}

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
    error = "cannot listen on " + host + " port " + std::to_string(impl_->config.Port);
    return false;
  }
  return true;
}

int THttpHost::Port() const { return impl_->port; }

bool THttpHost::Run() { return impl_->server.listen_after_bind(); }

void THttpHost::Stop() { impl_->server.stop(); }

}  // namespace vr
