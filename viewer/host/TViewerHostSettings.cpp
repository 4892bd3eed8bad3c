// TViewerHostSettings: origins and the export folder. See TViewerHostSettings.h.
#include "viewer/host/TViewerHostSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TIniFile.h"

namespace vr {

namespace fs = std::filesystem;

namespace {

// Turns addresses, the user's settings and the file names pages give into forms that can be
// compared. ParseOrigin reduces an address to scheme, host and port, and OriginAllowed looks it up
// in the list that Load reads and Make splits; both sides pass through SplitHostPort, so they
// agree on letter case and brackets. CheckPageExport puts the file name and the export folder
// through Resolved before IsInside compares them as text.
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string TrimSpaces(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// "host", "host:port", "[v6]", "[v6]:port" -> host and port (-1 when none).
bool SplitHostPort(std::string_view text, std::string& host, int& port) {
  port = -1;
  std::string_view portText;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = LowerAscii(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      portText = rest.substr(1);
    }
  } else {
    const size_t colon = text.find(':');
    // More than one colon without brackets: a bare IPv6 address, no port.
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
      host = LowerAscii(text.substr(0, colon));
      portText = text.substr(colon + 1);
    } else {
      host = LowerAscii(text);
    }
  }
  if (host.empty()) return false;
  // The second half catches a colon with nothing behind it: "host:" announces a port but leaves
  // portText empty, and is turned down instead of passing as "any port".
  if (!portText.empty() || (text.size() && text.back() == ':')) {
    // At most five digits keep p well within an int; 99999 still fits and then fails the range
    // test.
    if (portText.empty() || portText.size() > 5) return false;
    int p = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') return false;
      p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535) return false;
    port = p;
  }
  return true;
}

// XDG_DOWNLOAD_DIR of user-dirs.dirs: a line XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::string UserDirsDownload() {
  std::ifstream in(UserConfigFolder() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = TrimSpaces(line);
    static const std::string key = "XDG_DOWNLOAD_DIR=";
    if (t.compare(0, key.size(), key) != 0) continue;
    std::string value = t.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The quotes have to be gone by now, as $HOME is looked for only at the very start:
    // "$HOME/Downloads" becomes /home/me/Downloads.
    if (value.compare(0, 5, "$HOME") == 0) value = UserHomeFolder() + value.substr(5);
    // Only an absolute path is taken; a line with any other value is passed over and the reading
    // goes on.
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The path with its links followed and "." and ".." gone, for the parts
// that exist; the rest as written.
std::string Resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  // When the file system cannot be asked, "." and ".." are removed from the text alone and links
  // stay unfollowed.
  if (ec) p = fs::path(path).lexically_normal();
  return WithoutTrailingSlash(p.string());
}

bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  // The root ends in the slash that the general test expects after the folder's name, so it needs
  // a test of its own.
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  // The slash after the prefix keeps siblings out: /home/me/Downloads2/a starts with
  // /home/me/Downloads, but the next character is "2". The folder itself does not count as inside.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

std::string TViewerOrigin::Text() const {
  const bool v6 = Host.find(':') != std::string::npos;
  return Scheme + "://" + (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

bool ParseOrigin(std::string_view url, TViewerOrigin& origin, std::string& error) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) {
    error = "not an address";
    return false;
  }
  const std::string scheme = LowerAscii(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    error = "only http and https addresses are taken, not \"" + scheme + ":\"";
    return false;
  }
  // For a bare "http:" the position equals the text's length, which compare accepts, so it ends
  // here with a reason and does not throw.
  if (url.compare(colon + 1, 2, "//") != 0) {
    error = "the address has no server";
    return false;
  }
  const size_t start = colon + 3;
  // A backslash ends the server part as well, because browsers read it as a slash in http
  // addresses.
  size_t end = url.find_first_of("/?#\\", start);
  if (end == std::string_view::npos) end = url.size();
  const std::string_view authority = url.substr(start, end - start);
  if (authority.find('@') != std::string_view::npos) {
    error = "an address with a user name or password is refused";
    return false;
  }
  std::string host;
  int port = -1;
  if (!SplitHostPort(authority, host, port)) {
    error = "the address's server \"" + std::string(authority) + "\" is not a host and port";
    return false;
  }
  // SplitHostPort checks the shape and the port only; blanks, percent signs and non-ASCII bytes in
  // the host are turned down here. Capitals need no test, since the host is already in lower case.
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' || c == '_';
    if (!ok) {
      error = "the address's host \"" + host + "\" is not a host name";
      return false;
    }
  }
  // The result is filled in only after every check has passed, so a failed call leaves the
  // caller's origin as it was.
  origin.Scheme = scheme;
  origin.Host = host;
  origin.Port = port > 0 ? port : (scheme == "https" ? kHttpsPort : kHttpPort);
  return true;
}

std::string PageAddressOf(std::string_view arg) {
  const std::string prefix = std::string(kViewerUrlScheme) + ":";
  if (arg.size() >= prefix.size() && LowerAscii(arg.substr(0, prefix.size())) == prefix)
    return "http:" + std::string(arg.substr(prefix.size()));
  return std::string(arg);
}

std::string LocalPathOf(std::string_view arg) {
  if (arg.size() < 7 || LowerAscii(arg.substr(0, 7)) != "file://") return std::string(arg);
  std::string_view rest = arg.substr(7);
  // file://localhost/path and file:///path
  if (LowerAscii(rest.substr(0, 9)) == "localhost") rest = rest.substr(9);
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    auto hex = [](char c) {
      return (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    };
    // Both digits must exist and be hexadecimal; otherwise the percent sign is kept as an ordinary
    // character.
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      path += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      // The decoded character is not looked at again, so %2541 becomes %41 and not "A".
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

bool LooksLikeAddress(std::string_view arg) {
  const size_t colon = arg.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
  for (size_t i = 0; i < colon; ++i) {
    const char c = arg[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

std::string TViewerHostSettings::FileName() {
  return UserConfigFolder() + "/VessaReports/" + kViewerSettingsFileName;
}

std::string TViewerHostSettings::DefaultExportFolder() {
  const std::string fromDirs = UserDirsDownload();
  return fromDirs.empty() ? UserHomeFolder() + "/Downloads" : fromDirs;
}

TViewerHostSettings TViewerHostSettings::Make(std::string_view allow, std::string exportFolder) {
  TViewerHostSettings s;
  size_t from = 0;
  // The last item sets from to one past the size, which ends the loop. An empty list gives one
  // empty item, which is dropped below.
  while (from <= allow.size()) {
    size_t comma = allow.find(',', from);
    if (comma == std::string_view::npos) comma = allow.size();
    std::string item = TrimSpaces(allow.substr(from, comma - from));
    from = comma + 1;
    const size_t scheme = item.find("://");
    if (scheme != std::string::npos) item = item.substr(scheme + 3);
    while (!item.empty() && item.back() == '/') item.pop_back();
    TAllowed a;
    // An entry that does not parse is left out and the others still count.
    if (!item.empty() && SplitHostPort(item, a.Host, a.Port)) s.allowed_.push_back(a);
  }
  if (exportFolder.empty()) exportFolder = DefaultExportFolder();
  std::error_code ec;
  // The error code keeps a failure from throwing; the path is kept either way.
  fs::create_directories(exportFolder, ec);
  s.exportFolder_ = Resolved(exportFolder);
  return s;
}

TViewerHostSettings TViewerHostSettings::Load() {
  std::string allow = kDefaultAllowedOrigins, folder;
  const std::string file = FileName();
  std::error_code ec;
  if (fs::exists(file, ec)) {
    TIniFile ini(FromDiskPath(file));
    // The settings file's text is handled in Cp936, so the default goes in converted and the value
    // is converted back to UTF-8.
    allow = Cp936ToUtf8Lossy(ini.ReadString("Origins", "Allow", Utf8ToCp936Lossy(kDefaultAllowedOrigins)));
    folder = Cp936ToUtf8Lossy(ini.ReadString("Export", "Folder", ""));
    if (!folder.empty() && folder[0] == '~') folder = UserHomeFolder() + folder.substr(1);
  }
  return Make(allow, folder);
}

bool TViewerHostSettings::OriginAllowed(const TViewerOrigin& origin) const {
  for (const auto& a : allowed_)
    if (a.Host == origin.Host && (a.Port < 0 || a.Port == origin.Port)) return true;
  return false;
}

TExportCheck CheckPageExport(std::string_view fileName, const std::string& exportFolder) {
  // The verdict starts as Refused, so the early returns below need to set only the reason.
  TExportCheck check;
  if (fileName.find('\0') != std::string_view::npos) {
    check.Reason = "the file name holds a NUL character";
    return check;
  }
  AnsiString systemName;
  try {
    systemName = Utf8ToCp936(fileName);
  } catch (const std::exception&) {
    check.Reason = "the file name does not convert to the system's text";
    return check;
  }
  // This must come before name[0] is read. Path stays empty here.
  if (fileName.empty()) {
    check.Verdict = TExportVerdict::Inside;  // the control asks for a name itself
    return check;
  }
  AnsiString name = NormalizeSlashes(systemName);
  if (name[0] != '/') name = Utf8ToCp936Lossy(exportFolder) + "/" + name;
  std::string disk;
  try {
    disk = DiskPathForCreate(name);
  } catch (const std::exception&) {
    check.Reason = "the file name does not convert to a path on disk";
    return check;
  }
  check.Path = Resolved(disk);
  // Both sides are compared after resolving. With the folder /home/me/Downloads, the name
  // "../a.pdf" resolves to /home/me/a.pdf and is Asked, though it was joined to the folder above.
  check.Verdict = IsInside(check.Path, Resolved(exportFolder)) ? TExportVerdict::Inside : TExportVerdict::Asked;
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link whose target is gone still counts as
  // something there. Exists is reported beside the verdict and does not change it here.
  check.Exists = fs::exists(fs::symlink_status(check.Path, ec));
  return check;
}

}  // namespace vr
