// A one-connection-at-a-time HTTP server on the loopback interface for the
// viewer's request tests: it records every request body and answers each
// with the status and body set beforehand.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/LoopbackSocket.h"

// Accepts, reads, records and replies on one background thread that runs from construction to
// destruction. What Answer sets stays in force until the next call; before the first it is 200
// with an empty body. The test and server threads share the reply and the recorded requests under
// lock_, and Bodies and Paths return copies.
class LoopbackHttp {
 public:
  LoopbackHttp() {
    fd_ = vr::testing::BindLoopback(port_, 4);
    // Started in the body because thread_ is declared before lock_ and the reply fields that Serve
    // uses.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttp() {
    stop_ = true;
    // On Linux this wakes a blocked accept, so Serve returns and the join can finish.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path = "/cmd") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Answer(int status, std::string body, std::string extraHeaders = "") {
    std::lock_guard<std::mutex> hold(lock_);
    status_ = status;
    reply_ = std::move(body);
    extra_ = std::move(extraHeaders);
  }
  std::vector<std::string> Bodies() {
    std::lock_guard<std::mutex> hold(lock_);
    return bodies_;
  }
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> hold(lock_);
    return paths_;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      char buf[4096];
      size_t headerEnd = std::string::npos;
      size_t length = 0;
      for (;;) {
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
          headerEnd = in.find("\r\n\r\n");
          if (headerEnd == std::string::npos) continue;
          std::string head = in.substr(0, headerEnd);
          for (auto& ch : head) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
          const size_t cl = head.find("content-length:");
          // The head is lowercased, so any spelling matches; 15 is the length of
          // "content-length:".
          if (cl != std::string::npos) length = std::stoul(head.substr(cl + 15));
        }
        // With the blank line at 40 and a length of 5, reading stops at 49 bytes.
        if (in.size() >= headerEnd + 4 + length) break;
      }
      std::string status, reply, extra;
      {
        // Recorded before the reply goes out, so a client holding its answer finds its request
        // listed.
        std::lock_guard<std::mutex> hold(lock_);
        if (headerEnd != std::string::npos) {
          bodies_.push_back(in.substr(headerEnd + 4, length));
          const size_t sp = in.find(' ');
          // "POST /cmd HTTP/1.1" has blanks at 4 and 9, giving "/cmd".
          paths_.push_back(in.substr(sp + 1, in.find(' ', sp + 1) - sp - 1));
        }
        status = std::to_string(status_);
        reply = reply_;
        extra = extra_;
      }
      // Each line in extra must bring its own CRLF.
      const std::string out = "HTTP/1.1 " + status + " X\r\nContent-Length: " + std::to_string(reply.size()) +
                              "\r\nConnection: close\r\n" + extra + "\r\n" + reply;
      size_t done = 0;
      // One write may take only part of the reply.
      while (done < out.size()) {
        const ssize_t n = write(c, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  int status_ = 200;
  std::string reply_;
  std::string extra_;
  std::vector<std::string> bodies_;
  std::vector<std::string> paths_;
};
