/*
 * Works out the scheme, host, port and path prefix a client used, from a configured base or from
 * one request's headers. ResolvePublicAddress picks the source for a request, while
 * ParsePublicBase reads the configured text. Both hand the host part to ParseHostHeader and the
 * path part to ParsePathPrefix, so configuration and headers obey the same rules. Both also fill a
 * local address and copy it to the result at the end, so a failure leaves the caller's address as
 * it was. No state is kept between calls.
 */
#include "server/host/TPublicAddress.h"

#include <algorithm>
#include <cctype>

namespace vr {

namespace {

// The first of a list of values a header may carry ("a, b": a proxy chain
// puts the client's own first).
std::string FirstValue(const std::string& text) {
  // Without a comma find gives npos and substr takes the whole text, so " a.example , b" and
  // "a.example" both yield "a.example".
  std::string v = text.substr(0, text.find(','));
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  while (!v.empty() && blank(v.back())) v.pop_back();
  size_t i = 0;
  while (i < v.size() && blank(v[i])) ++i;
  return v.substr(i);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// On false the host is unchanged, but port may already hold the default or the number read, so the
// caller must not use it then.
bool ParseHostHeader(const std::string& header, int defaultPort, AnsiString& host, int& port) {
  std::string h = header;
  port = defaultPort;
  size_t colon = std::string::npos;
  if (!h.empty() && h[0] == '[') {
    // The colons inside the brackets belong to the address, so a port is looked for only right
    // after "]": "[::1]:8080" gives host "[::1]" and port 8080.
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
    // At most five digits reach std::stoi, so it cannot throw; "99999" passes here and falls to
    // the range check below.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(p);
    if (n < 1 || n > 65535) return false;
    port = n;
    h = h.substr(0, colon);
  }
  if (h.empty()) return false;
  for (unsigned char c : h)
    if (c <= 0x20 || c >= 0x7F) return false;
  host = h;
  return true;
}

bool ParsePathPrefix(const std::string& text, AnsiString& prefix) {
  std::string p = text;
  while (!p.empty() && p.back() == '/') p.pop_back();
  if (p.empty()) {
    prefix.clear();
    return true;
  }
  if (p[0] != '/') return false;
  for (unsigned char c : p)
    if (!(std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')) return false;
  if (p.find("//") != std::string::npos) return false;
  // i stands on the slash before a segment. For "/a/b" the segments are "a" (i 0, next 2) and "b"
  // (i 2, next 4). Whole segments are compared, so "/a..b" passes while "/a/../b" does not.
  for (size_t i = 0; i < p.size();) {
    const size_t next = std::min(p.find('/', i + 1), p.size());
    const std::string segment = p.substr(i + 1, next - i - 1);
    if (segment == "." || segment == "..") return false;
    i = next;
  }
  prefix = p;
  return true;
}

bool ParsePublicBase(const std::string& text, TPublicAddress& out, std::string& error) {
  const size_t sep = text.find("://");
  const std::string scheme = sep == std::string::npos ? std::string() : Lower(text.substr(0, sep));
  if (scheme != "http" && scheme != "https") {
    error = "the public address must start with http:// or https://";
    return false;
  }
  const std::string rest = text.substr(sep + 3);
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  // The query and fragment marks must be looked for here, since ParseHostHeader takes any
  // printable character and would accept "h?x" as a host.
  if (rest.find_first_of("?#") != std::string::npos || authority.find('@') != std::string::npos) {
    error = "the public address may hold no user, query or fragment";
    return false;
  }
  TPublicAddress a;
  a.Scheme = scheme;
  if (!ParseHostHeader(authority, TPublicAddress::DefaultPort(scheme), a.Host, a.Port)) {
    error = "the public address has no valid host[:port]";
    return false;
  }
  if (!ParsePathPrefix(path, a.Prefix)) {
    error = "the public address's path may hold only letters, digits and - _ . ~ between \"/\"";
    return false;
  }
  out = a;
  return true;
}

bool ResolvePublicAddress(const TPublicAddress* configuredBase, const std::vector<std::string>& trustedProxies,
                          const std::string& remoteAddress, const TForwardedHeaders& forwarded,
                          const std::string* hostHeader, const AnsiString& listenHost, int listenPort,
                          TPublicAddress& out, std::string& error) {
  if (configuredBase) {
    out = *configuredBase;
    return true;
  }
  TPublicAddress a;
  const bool fromProxy =
      std::find(trustedProxies.begin(), trustedProxies.end(), remoteAddress) != trustedProxies.end();
  if (fromProxy && forwarded.Proto) {
    const std::string proto = Lower(FirstValue(*forwarded.Proto));
    if (proto != "http" && proto != "https") {
      error = "The X-Forwarded-Proto header is neither http nor https";
      return false;
    }
    a.Scheme = proto;
  }
  // The pointer itself tells below which header was chosen: a forwarded value may be a list and is
  // cut to its first entry, a plain Host value is read whole.
  const std::string* host = fromProxy && forwarded.Host ? forwarded.Host : hostHeader;
  if (host) {
    // The scheme must be settled before this call because it decides the default port: with a
    // forwarded "https" a host without a port gets 443, else 80.
    if (!ParseHostHeader(host == forwarded.Host ? FirstValue(*host) : *host, TPublicAddress::DefaultPort(a.Scheme),
                         a.Host, a.Port)) {
      error = host == forwarded.Host ? "The X-Forwarded-Host header is not a host name and port"
                                     : "The Host header is not a host name and port";
      return false;
    }
  } else {
    a.Host = listenHost;
    a.Port = listenPort;
  }
  if (fromProxy && forwarded.Prefix && !ParsePathPrefix(FirstValue(*forwarded.Prefix), a.Prefix)) {
    error = "The X-Forwarded-Prefix header is not a path of letters, digits and - _ . ~";
    return false;
  }
  out = a;
  return true;
}

}  // namespace vr
