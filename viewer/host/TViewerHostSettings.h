// TViewerHostSettings: what vessa-viewer lets a page do, from the user's
// settings file $XDG_CONFIG_HOME/VessaReports/vessa-viewer.ini (~/.config
// when unset):
//
//   [Origins]
//   Allow=127.0.0.1, ::1, localhost      the servers whose pages are hosted
//   [Export]
//   Folder=/home/me/Downloads            where a page may write without asking
//
// An Allow entry is a host name or address (any port), "host:port", or
// "[v6-address]:port"; a scheme in front ("http://h:8080") is allowed and
// ignored. Without the file or the value, only loopback pages are hosted
// and the export folder is the desktop's download folder (XDG_DOWNLOAD_DIR
// of user-dirs.dirs, else ~/Downloads), made when missing.
//
// TViewerOrigin is the scheme, host and port of an address; the host keeps
// to the origin of the page it shows for every request its control makes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vr {

// The address scheme the desktop hands to vessa-viewer: vessa-viewer://h:p/x
// is the page http://h:p/x.
inline constexpr const char* kViewerUrlScheme = "vessa-viewer";
// The origins hosted when the settings name none.
inline constexpr const char* kDefaultAllowedOrigins = "127.0.0.1, ::1, localhost";
// The settings file's name in the suite's configuration folder.
inline constexpr const char* kViewerSettingsFileName = "vessa-viewer.ini";

struct TViewerOrigin {
  std::string Scheme;  // "http" or "https"
  std::string Host;    // lower case; an IPv6 address without its brackets
  int Port = 0;        // the default port of the scheme when none is written

  bool operator==(const TViewerOrigin&) const = default;
  std::string Text() const;  // "http://host:port"
};

// The origin of an http or https address; false with the reason otherwise
// (another scheme, a user name or password in it, no host, a bad port).
bool ParseOrigin(std::string_view url, TViewerOrigin& origin, std::string& error);

// vessa-viewer://rest -> http://rest (any letter case of the scheme); any
// other text unchanged.
std::string PageAddressOf(std::string_view arg);

// A file:// address (as a desktop hands a file to "%u") as a local path,
// percent escapes decoded; any other text unchanged.
std::string LocalPathOf(std::string_view arg);

// True when the text is an address (has "scheme:" in front) rather than a file.
bool LooksLikeAddress(std::string_view arg);

class TViewerHostSettings {
 public:
  // The settings file of the current user (UTF-8 disk path).
  static std::string FileName();
  // Reads the user's settings file; missing values take their defaults.
  static TViewerHostSettings Load();
  // Settings from an allow list and an export folder (empty: the default).
  static TViewerHostSettings Make(std::string_view allow, std::string exportFolder);

  bool OriginAllowed(const TViewerOrigin& origin) const;
  // The export folder (UTF-8, absolute, no trailing "/"); made when missing.
  const std::string& ExportFolder() const { return exportFolder_; }

  // The desktop's download folder (XDG_DOWNLOAD_DIR, else ~/Downloads).
  static std::string DefaultExportFolder();

 private:
  struct TAllowed {
    std::string Host;
    int Port = -1;  // -1: any port
  };
  std::vector<TAllowed> allowed_;
  std::string exportFolder_;
};

// The export rule for a file that a page's call asks the control to write.
enum class TExportVerdict { Inside, Asked, Refused };

struct TExportCheck {
  TExportVerdict Verdict = TExportVerdict::Refused;
  std::string Path;    // the absolute path the control is given (UTF-8)
  std::string Reason;  // for Refused
  bool Exists = false;  // something is at Path already
};

// A file name a page gives: refused when it holds NUL, is no UTF-8 or does
// not convert to the system's text; a relative name is taken inside the
// export folder. A path (after the case-insensitive lookup the file layer
// does, and after following links) outside the export folder is Asked:
// the caller then asks the user (see TPageRoads.h).
TExportCheck CheckPageExport(std::string_view fileName, const std::string& exportFolder);

}  // namespace vr
