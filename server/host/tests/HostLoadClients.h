// Clients that put vessa-server's host under load, for the host's load test
// and its benchmark: a number of client threads, each on one kept-alive
// connection of its own, share a fixed number of requests over a list of
// pages, packages and commands, and check every answer they get.
//
// An answer counts as whole only when it is what that request gave when it
// was asked alone: the same status, and for a package (bare or in a page's
// hidden text area) the same entries with the same bytes in the same order,
// its commands document differing in the instance id alone. So a failed, cut
// or mixed answer (another page's data, a half-reloaded project) is seen.
#pragma once

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Base64.h"
#include "platform/zip/TReportPackageText.h"
#include "server/host/TCommandBody.h"

namespace vr::host_load {

enum class TAnswerKind {
  Package,  // the bare package text
  Page,     // an HTML page holding the package in its hidden text area
  Command,  // a command document posted; the reply must say it succeeded
};

struct TLoadRequest {
  std::string Url;
  TAnswerKind Kind = TAnswerKind::Package;
  std::string PostBody;  // posted when Kind is Command; else a GET
  std::string Shape;     // what a whole answer gives (see AnswerShape); set by Expect
};

struct TLoadResult {
  int Whole = 0;
  int Broken = 0;
  std::string FirstProblem;  // of the first broken answer
  double Seconds = 0;        // wall time of the whole run
  std::vector<double> Millis;  // each request's time from asking to the whole answer, sorted

  // The time within which that share of the requests was answered (0..1).
  double Percentile(double share) const {
    if (Millis.empty()) return 0;
    const size_t at = static_cast<size_t>(share * static_cast<double>(Millis.size() - 1) + 0.5);
    return Millis[std::min(at, Millis.size() - 1)];
  }
};

// The package text inside a page's hidden text area; empty when none.
inline std::string PackageOfPage(const std::string& html) {
  const std::string open = "style=\"display:none\">";
  const size_t a = html.find(open);
  const size_t b = html.find("</textarea>");
  if (a == std::string::npos || b == std::string::npos || b < a + open.size()) return {};
  return html.substr(a + open.size(), b - a - open.size());
}

// What identifies an answer's content: for packages every entry's name and
// bytes (the commands document without its instance id); for commands the
// status and the reply's result. Empty for an answer that is not whole.
inline std::string AnswerShape(TAnswerKind kind, long status, const std::string& body) {
  if (status != 200) return {};
  if (kind == TAnswerKind::Command) {
    const std::string reply = DecodeBase64(TCommandBody::Split(body).CommandText);
    return reply.find("CommandResult=\"True\"") != std::string::npos ? reply : std::string();
  }
  const std::string text = kind == TAnswerKind::Page ? PackageOfPage(body) : body;
  if (text.empty()) return {};
  std::vector<TZipEntry> entries;
  try {
    entries = ReadReportPackage(text);
  } catch (const std::exception&) {
    return {};
  }
  if (entries.empty() || entries.back().Name != kReportCommandsEntry) return {};
  std::string shape;
  for (const TZipEntry& e : entries) {
    std::string data = e.Data;
    if (e.Name == kReportCommandsEntry) {
      if (data.find("ServerError=\"False\"") == std::string::npos) return {};
      const size_t id = data.find(" InstanceID=\"");
      const size_t end = id == std::string::npos ? id : data.find('"', id + 13);
      if (end == std::string::npos) return {};
      data.erase(id, end - id);
    }
    shape += e.Name + "\n" + std::to_string(data.size()) + "\n" + data + "\n";
  }
  return shape;
}

// One client's connection: kept alive from request to request.
class TLoadClient {
 public:
  TLoadClient() : curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* u) {
      static_cast<std::string*>(u)->append(p, s * n);
      return s * n;
    });
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
  }
  ~TLoadClient() { curl_easy_cleanup(curl_); }
  TLoadClient(const TLoadClient&) = delete;
  TLoadClient& operator=(const TLoadClient&) = delete;

  // The answer's shape; problem says what went wrong when it is empty.
  std::string Ask(const TLoadRequest& r, std::string& problem) {
    body_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, r.Url.c_str());
    if (r.Kind == TAnswerKind::Command) {
      curl_easy_setopt(curl_, CURLOPT_POST, 1L);
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, r.PostBody.data());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.PostBody.size()));
    } else {
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(curl_);
    long status = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    std::string shape = AnswerShape(r.Kind, status, body_);
    if (shape.empty())
      problem = r.Url + ": " + (rc != CURLE_OK ? std::string(curl_easy_strerror(rc)) : "status " + std::to_string(status)) +
                ", " + std::to_string(body_.size()) + " bytes: " + body_.substr(0, 300);
    return shape;
  }

 private:
  CURL* curl_;
  std::string body_;
};

// Asks each request once, alone, and keeps its answer's shape as the one a
// whole answer must have. False with the problem when one is not whole.
inline bool Expect(std::vector<TLoadRequest>& requests, std::string& problem) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  TLoadClient client;
  for (TLoadRequest& r : requests) {
    r.Shape = client.Ask(r, problem);
    if (r.Shape.empty()) return false;
  }
  return true;
}

// clients threads share `total` requests, each taking the requests of the
// list in turn (client c starts at entry c). onProgress, when given, is
// called after each answer with the number answered so far, by the client
// that took it (one call at a time) while the others go on.
inline TLoadResult RunClients(int clients, int total, const std::vector<TLoadRequest>& requests,
                              const std::function<void(int)>& onProgress = {}) {
  TLoadResult out;
  std::atomic<int> next{0}, whole{0}, broken{0}, answered{0};
  std::mutex problemLock, progressLock;
  // Made whole before the clients start, so that a memory measure taken
  // while they run does not count it.
  out.Millis.assign(static_cast<size_t>(std::max(total, 0)), 0.0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      TLoadClient client;
      for (size_t turn = static_cast<size_t>(c);; ++turn) {
        const int n = next++;
        if (n >= total) break;
        const TLoadRequest& r = requests[turn % requests.size()];
        std::string problem;
        const auto asked = std::chrono::steady_clock::now();
        const std::string shape = client.Ask(r, problem);
        out.Millis[static_cast<size_t>(n)] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        if (shape == r.Shape) {
          ++whole;
        } else {
          if (problem.empty()) problem = r.Url + ": the answer differs from the one it gave alone";
          std::lock_guard<std::mutex> hold(problemLock);
          if (broken++ == 0) out.FirstProblem = problem;
        }
        const int done = ++answered;
        if (onProgress) {
          std::lock_guard<std::mutex> hold(progressLock);
          onProgress(done);
        }
      }
    });
  for (auto& t : threads) t.join();
  out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::sort(out.Millis.begin(), out.Millis.end());
  out.Whole = whole;
  out.Broken = broken;
  return out;
}

// This process's resident memory in kB (VmRSS); 0 when unknown.
inline long ResidentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
  }
  return 0;
}

}  // namespace vr::host_load
