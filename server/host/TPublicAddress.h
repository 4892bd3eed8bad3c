// TPublicAddress: the address a client used to reach the server, from which
// every address of a page and of its packages is built.
//
// Three sources, in this order:
//   - a configured public base address ("https://reports.example.com/r"):
//     always used when set;
//   - the X-Forwarded-Proto, X-Forwarded-Host and X-Forwarded-Prefix
//     headers, believed only when the request comes from an address the
//     configuration names as a proxy of this server;
//   - the Host header (or the listening address), plain http.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

struct TPublicAddress {
  std::string Scheme = "http";  // "http" or "https"
  AnsiString Host;              // a host name or address; an IPv6 address in brackets
  int Port = 80;
  AnsiString Prefix;            // "" or "/a/b": the path before the context path

  bool Https() const { return Scheme == "https"; }
  static int DefaultPort(const std::string& scheme) { return scheme == "https" ? 443 : 80; }
};

// A public base address: http or https, a host, an optional port and an
// optional path prefix; nothing else (no user, query or fragment). False
// with the reason for anything else.
bool ParsePublicBase(const std::string& text, TPublicAddress& out, std::string& error);

// Host and port of a Host header (or X-Forwarded-Host) value: host[:port]
// or [v6]:port, printable ASCII without blanks (the page escapes what it
// writes). False for anything else.
bool ParseHostHeader(const std::string& header, int defaultPort, AnsiString& host, int& port);

// A path prefix as a proxy passes it: "" or segments of URL-safe characters
// starting with "/", without a trailing "/" (one is taken off), no "..".
bool ParsePathPrefix(const std::string& text, AnsiString& prefix);

struct TForwardedHeaders {
  const std::string* Proto = nullptr;   // X-Forwarded-Proto, when present
  const std::string* Host = nullptr;    // X-Forwarded-Host
  const std::string* Prefix = nullptr;  // X-Forwarded-Prefix
};

// The request's public address. `trustedProxies` are addresses (as the
// connection's remote address reads: "127.0.0.1", "::1"); forwarded headers
// of any other sender are ignored. False with the reason when a header to
// be believed is malformed.
bool ResolvePublicAddress(const TPublicAddress* configuredBase, const std::vector<std::string>& trustedProxies,
                          const std::string& remoteAddress, const TForwardedHeaders& forwarded,
                          const std::string* hostHeader, const AnsiString& listenHost, int listenPort,
                          TPublicAddress& out, std::string& error);

}  // namespace vr
