// HttpClient: see HttpClient.h.
#include "platform/net/HttpClient.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "platform/net/CurlLibrary.h"
#include "platform/net/TransferRules.h"
#include "platform/rtl/Credentials.h"

namespace vr {

namespace {

std::mutex& LimitsLock() {
  static std::mutex m;
  return m;
}

long NumberSetting(const char* name, long low, long high, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *end == 0 && n >= low && n <= high ? n : fallback;
}

THttpLimits& Defaults() {
  static THttpLimits limits = [] {
    THttpLimits l;
    l.MaxBody = uint64_t(NumberSetting("VESSA_HTTP_MAX_BODY_MB", 1, 1 << 20, long(l.MaxBody >> 20))) << 20;
    l.TimeoutSeconds = NumberSetting("VESSA_HTTP_TIMEOUT", 1, 86400 * 7, l.TimeoutSeconds);
    return l;
  }();
  return limits;
}

struct TSink {
  std::string* Body;
  uint64_t Limit;
  bool Over = false;
  long long Announced = -1;  // the last answer's Content-Length
};

// Notes the Content-Length of each answer (a new status line forgets it).
size_t NoteHeader(char* data, size_t size, size_t count, void* user) {
  TSink& sink = *static_cast<TSink*>(user);
  const std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) sink.Announced = -1;
  constexpr std::string_view kName = "content-length:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (size_t i = 0; i < kName.size() && match; ++i)
      match = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))) == kName[i];
    if (match) {
      const std::string value(line.substr(kName.size()));
      char* end = nullptr;
      const long long n = std::strtoll(value.c_str(), &end, 10);
      if (end != value.c_str() && n >= 0) sink.Announced = n;
    }
  }
  return size * count;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  TSink& sink = *static_cast<TSink*>(user);
  const size_t n = size * count;
  if (n > sink.Limit - sink.Body->size()) {
    sink.Over = true;
    return 0;  // stops the transfer
  }
  sink.Body->append(data, n);
  return n;
}

// Scheme, host and port of an address in lower case ("http://a:80"); empty
// when it is no address libcurl reads.
std::string OriginOf(const TCurlLibrary& curl, const std::string& url, std::string* scheme = nullptr) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> u(curl.Url(), curl.UrlCleanup);
  if (!u || curl.UrlSet(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return {};
  char* part = nullptr;
  std::string out;
  if (curl.UrlGet(u.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return {};
  out = part;
  curl.Free(part);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (scheme) *scheme = out;
  if (curl.UrlGet(u.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) return out + "://";
  std::string host = part;
  curl.Free(part);
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  out += "://" + host;
  if (curl.UrlGet(u.get(), CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    out += ":" + std::string(part);
    curl.Free(part);
  }
  return out;
}

// An address as messages show it: a password in it masked.
std::string Shown(const std::string& url) { return MaskCredentials(url); }

std::string Bytes(uint64_t n) { return std::to_string(n) + " bytes"; }

}  // namespace

THttpLimits DefaultHttpLimits() {
  std::lock_guard<std::mutex> lock(LimitsLock());
  return Defaults();
}

void SetDefaultHttpLimits(const THttpLimits& limits) {
  std::lock_guard<std::mutex> lock(LimitsLock());
  Defaults() = limits;
}

bool HttpFetch(const THttpRequest& request, THttpReply& reply, std::string& error) {
  reply = THttpReply();
  const TCurlLibrary* library = CurlLibrary(error);
  if (!library) return false;
  const TCurlLibrary& curl = *library;
  const THttpLimits& limits = request.Limits;
  const std::string origin = OriginOf(curl, request.Url);
  std::set<std::string> visited{request.Url};
  std::string current = request.Url;
  for (int hop = 0;; ++hop) {
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl.EasyInit(), curl.EasyCleanup);
    if (!handle) {
      error = "the HTTP client could not be created";
      return false;
    }
    CURL* c = handle.get();
    char message[CURL_ERROR_SIZE] = {0};
    reply.Body.clear();
    TSink sink{&reply.Body, limits.MaxBody};
    curl.EasySetopt(c, CURLOPT_URL, current.c_str());
    // A server whose certificate a private authority signed: the settings
    // name that authority's certificates, which https is checked against in
    // place of the system's.
    if (const char* authorities = std::getenv(kHttpCaFileVariable); authorities && *authorities)
      curl.EasySetopt(c, CURLOPT_CAINFO, authorities);
    if (request.Post) {
      curl.EasySetopt(c, CURLOPT_POST, 1L);
      curl.EasySetopt(c, CURLOPT_POSTFIELDS, request.Body.data());
      curl.EasySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else {
      curl.EasySetopt(c, CURLOPT_HTTPGET, 1L);
    }
    SetTransferRules(curl, c);
    curl.EasySetopt(c, CURLOPT_CONNECTTIMEOUT, limits.ConnectSeconds);
    curl.EasySetopt(c, CURLOPT_TIMEOUT, limits.TimeoutSeconds);
    curl.EasySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBody));
    curl.EasySetopt(c, CURLOPT_ERRORBUFFER, message);
    curl.EasySetopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl.EasySetopt(c, CURLOPT_WRITEDATA, &sink);
    curl.EasySetopt(c, CURLOPT_HEADERFUNCTION, NoteHeader);
    curl.EasySetopt(c, CURLOPT_HEADERDATA, &sink);
    // The body goes at once: no "Expect: 100-continue" round trip.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(curl.SlistAppend(nullptr, "Expect:"),
                                                              curl.SlistFreeAll);
    curl.EasySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    const CURLcode rc = curl.EasyPerform(c);
    if (rc != CURLE_OK) {
      const long long announced = sink.Announced;
      if (rc == CURLE_FILESIZE_EXCEEDED)
        error = Shown(current) + ": the answer" + (announced >= 0 ? " of " + Bytes(uint64_t(announced)) : std::string()) +
                " is larger than the " + Bytes(limits.MaxBody) + " taken; it was not read";
      else if (sink.Over)
        error = Shown(current) + ": the answer grew past the " + Bytes(limits.MaxBody) + " taken; reading stopped";
      else if (rc == CURLE_OPERATION_TIMEDOUT)
        error = Shown(current) + ": no whole answer within " + std::to_string(limits.TimeoutSeconds) + " s (" +
                Bytes(reply.Body.size()) + " read)";
      else
        error = Shown(current) + ": " + (message[0] ? std::string(message) : std::string(curl.EasyStrerror(rc)));
      reply.Body.clear();
      return false;
    }
    curl.EasyGetinfo(c, CURLINFO_RESPONSE_CODE, &reply.Status);
    char* type = nullptr;
    curl.EasyGetinfo(c, CURLINFO_CONTENT_TYPE, &type);
    reply.ContentType = type ? type : "";
    reply.Url = current;
    const std::string status = "HTTP/1.1 " + std::to_string(reply.Status);
    if (reply.Status >= 300 && reply.Status < 400) {
      char* next = nullptr;
      curl.EasyGetinfo(c, CURLINFO_REDIRECT_URL, &next);
      if (!next) {
        // A Location libcurl cannot resolve (a scheme it does not know).
        std::string location;
        struct curl_header* h = nullptr;
        if (curl.EasyHeader(c, "Location", 0, CURLH_HEADER, -1, &h) == CURLHE_OK) location = h->value;
        error = Shown(current) + ": " + status +
                (location.empty() ? ": a redirect without a target"
                                  : ": a redirect to " + Shown(location) + ", which is not an address this client follows");
        reply.Body.clear();
        return false;
      }
      const std::string target = next;
      std::string scheme;
      const std::string targetOrigin = OriginOf(curl, target, &scheme);
      std::string why;
      if (scheme == "file")
        why = "a redirect to a file:// address (" + Shown(target) + "), which is refused";
      else if (scheme != "http" && scheme != "https")
        why = "a redirect to a " + (scheme.empty() ? std::string("non-HTTP") : scheme + ":") + " address (" + Shown(target) +
              "), which is refused";
      else if (targetOrigin != origin)
        why = "a redirect to another server (" + Shown(target) + "), which is not followed";
      else if (visited.count(target))
        why = "a redirect loop (back to " + Shown(target) + ")";
      else if (request.FollowRedirects == 0)
        why = "a redirect to " + Shown(target) + " on the same server, which is not followed";
      else if (hop >= request.FollowRedirects)
        why = "more than " + std::to_string(request.FollowRedirects) + " redirects (the last to " + Shown(target) + ")";
      if (!why.empty()) {
        error = Shown(current) + ": " + status + ": " + why;
        reply.Body.clear();
        return false;
      }
      visited.insert(target);
      current = target;
      continue;
    }
    if (reply.Status < 200 || reply.Status > 299) {
      error = Shown(current) + ": " + status;
      return false;
    }
    return true;
  }
}

}  // namespace vr
