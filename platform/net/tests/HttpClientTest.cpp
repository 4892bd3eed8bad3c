// The one HTTP client against a scripted server on loopback: bodies larger
// than the limit (announced, or growing without an announcement), an answer
// that trickles past the time limit, and what each kind of redirect says.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/net/tests/LoopbackSocket.h"

namespace vr {
namespace {

using TClock = std::chrono::steady_clock;

struct TScript {
  std::string Head;   // status line and headers, without the blank line
  std::string Body;
  int DripMs = 0;     // the body a byte at a time, this far apart
};

// Answers each path with its script, one connection at a time, until the
// client goes away.
class TScriptedHttp {
 public:
  TScriptedHttp() {
    fd_ = testing::BindLoopback(port_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TScriptedHttp() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void On(const std::string& path, TScript script) {
    std::lock_guard<std::mutex> hold(lock_);
    scripts_[path] = std::move(script);
  }
  size_t Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      const std::string in = vr::testing::ReadRequestHead(c);
      ++requests_;
      const size_t sp = in.find(' '), sp2 = in.find(' ', sp + 1);
      const std::string path = sp == std::string::npos ? "" : in.substr(sp + 1, sp2 - sp - 1);
      TScript s;
      {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = scripts_.find(path);
        if (it != scripts_.end()) s = it->second;
        else s.Head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0";
      }
      Send(c, s.Head + "\r\nConnection: close\r\n\r\n");
      if (s.DripMs == 0) {
        Send(c, s.Body);
      } else {
        for (char ch : s.Body) {
          if (!Send(c, std::string(1, ch))) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(s.DripMs));
        }
      }
      // Held open until the client lets go (or a while has passed).
      const auto until = TClock::now() + std::chrono::seconds(5);
      char buf[4096];
      while (!stop_ && TClock::now() < until) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) break;
      }
      ::close(c);
    }
  }
  static bool Send(int c, const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
      const ssize_t n = ::send(c, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> requests_{0};
  std::mutex lock_;
  std::map<std::string, TScript> scripts_;
  std::thread thread_;
};

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

THttpRequest Get(const std::string& url) {
  THttpRequest r;
  r.Url = url;
  r.Limits.MaxBody = 1 << 20;
  r.Limits.TimeoutSeconds = 2;
  return r;
}

TEST(HttpClient, ABodyOverTheLimitIsRefusedUpFrontOrWhileReading) {
  TScriptedHttp server;
  server.On("/announced", {"HTTP/1.1 200 OK\r\nContent-Length: 2147483648", std::string(64 * 1024, 'x')});
  server.On("/unannounced", {"HTTP/1.1 200 OK", std::string(3 << 20, 'y')});
  server.On("/fits", {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5", "hello"});
  THttpReply reply;
  std::string error;
  const auto start = TClock::now();
  EXPECT_FALSE(HttpFetch(Get(server.Url("/announced")), reply, error));
  EXPECT_NE(error.find("of 2147483648 bytes is larger than the 1048576 bytes taken"), std::string::npos) << error;
  EXPECT_LT(SecondsSince(start), 1.5);
  EXPECT_TRUE(reply.Body.empty());
  EXPECT_FALSE(HttpFetch(Get(server.Url("/unannounced")), reply, error));
  EXPECT_NE(error.find("grew past the 1048576 bytes"), std::string::npos) << error;
  ASSERT_TRUE(HttpFetch(Get(server.Url("/fits")), reply, error)) << error;
  EXPECT_EQ(reply.Body, "hello");
  EXPECT_EQ(reply.Status, 200);
  EXPECT_EQ(reply.ContentType, "text/plain");
}

TEST(HttpClient, AnAnswerThatTricklesEndsAtTheTimeLimit) {
  TScriptedHttp server;
  server.On("/slow", {"HTTP/1.1 200 OK\r\nContent-Length: 100", std::string(100, 'z'), 200});
  THttpReply reply;
  std::string error;
  THttpRequest r = Get(server.Url("/slow"));
  r.Limits.TimeoutSeconds = 1;
  const auto start = TClock::now();
  EXPECT_FALSE(HttpFetch(r, reply, error));
  EXPECT_LT(SecondsSince(start), 3.0);
  EXPECT_NE(error.find("no whole answer within 1 s"), std::string::npos) << error;
}

TEST(HttpClient, RedirectsSayWhereTheyWent) {
  TScriptedHttp server, other;
  other.On("/x", {"HTTP/1.1 200 OK\r\nContent-Length: 2", "no"});
  server.On("/elsewhere", {"HTTP/1.1 302 Found\r\nLocation: " + other.Url("/x") + "\r\nContent-Length: 0", ""});
  server.On("/file", {"HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0", ""});
  server.On("/gopher", {"HTTP/1.1 301 Moved\r\nLocation: gopher://127.0.0.1/\r\nContent-Length: 0", ""});
  server.On("/a", {"HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Length: 0", ""});
  server.On("/b", {"HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Length: 0", ""});
  server.On("/none", {"HTTP/1.1 302 Found\r\nContent-Length: 0", ""});
  server.On("/hop", {"HTTP/1.1 307 Temporary\r\nLocation: /end\r\nContent-Length: 0", ""});
  server.On("/end", {"HTTP/1.1 200 OK\r\nContent-Length: 4", "done"});
  struct TCase {
    const char* Path;
    int Follow;
    const char* Said;
  };
  for (const TCase& c : std::vector<TCase>{{"/elsewhere", 5, "HTTP/1.1 302: a redirect to another server (http://127.0.0.1:"},
                                           {"/file", 5, "a redirect to a file:// address (file:///etc/passwd), which is refused"},
                                           {"/gopher", 5, "a redirect to a gopher: address"},
                                           {"/a", 5, "a redirect loop (back to " },
                                           {"/none", 5, "a redirect without a target"},
                                           {"/hop", 0, "a redirect to " },
                                           {"/hop", 0, "on the same server, which is not followed"}}) {
    THttpRequest r = Get(server.Url(c.Path));
    r.FollowRedirects = c.Follow;
    THttpReply reply;
    std::string error;
    EXPECT_FALSE(HttpFetch(r, reply, error)) << c.Path;
    EXPECT_NE(error.find(c.Said), std::string::npos) << c.Path << ": " << error;
  }
  EXPECT_EQ(other.Requests(), 0u);
  THttpRequest r = Get(server.Url("/hop"));
  r.FollowRedirects = 1;
  THttpReply reply;
  std::string error;
  ASSERT_TRUE(HttpFetch(r, reply, error)) << error;
  EXPECT_EQ(reply.Body, "done");
  EXPECT_EQ(reply.Url, server.Url("/end"));
}

}  // namespace
}  // namespace vr
