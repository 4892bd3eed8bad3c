// HttpClient: the one HTTP client of the programs (the viewer's pages,
// report links, submissions and snapshots, vessa-run --view-package), over
// libcurl with the transfer rules of TransferRules.h.
//
// Every transfer is bounded: a body larger than the limit is refused before
// it is read when its Content-Length announces it, and stopped as soon as
// it grows past the limit otherwise; the whole transfer has a time limit
// besides the connect limit. A redirect is followed only to the same
// scheme, host and port and only when the caller allows it; a failure says
// what the redirect was (another host, a file:// or other address, a loop).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vr {

struct THttpLimits {
  uint64_t MaxBody = uint64_t(256) << 20;  // bytes of an answer's body
  long TimeoutSeconds = 300;               // the whole transfer
  long ConnectSeconds = 30;
};

// The setting (environment) that names a PEM file of the certificates https
// servers are checked against in place of the system's: a private
// authority's, or a test's own.
inline constexpr const char* kHttpCaFileVariable = "VESSA_HTTP_CA_FILE";

// The limits a transfer takes unless its caller gives its own: the defaults
// above, changed by the settings VESSA_HTTP_MAX_BODY_MB and
// VESSA_HTTP_TIMEOUT (seconds) of the environment when they hold a number.
THttpLimits DefaultHttpLimits();
// Replaces the defaults for the rest of the process (a program's options).
void SetDefaultHttpLimits(const THttpLimits& limits);

struct THttpRequest {
  std::string Url;
  bool Post = false;
  std::string_view Body;  // sent when Post
  int FollowRedirects = 0;        // same-origin redirects followed at most
  THttpLimits Limits = DefaultHttpLimits();
};

struct THttpReply {
  long Status = 0;
  std::string Body;
  std::string ContentType;  // may be empty
  std::string Url;          // where the body came from, after redirects
};

// One transfer. False with the reason in error when it failed, or when the
// answer's status is not 2xx (error then starts "HTTP/1.1 NNN").
bool HttpFetch(const THttpRequest& request, THttpReply& reply, std::string& error);

}  // namespace vr
