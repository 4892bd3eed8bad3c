// The configuration file of vessa-server: a strict reader, so that a typing
// error in a key stops the server with its line instead of being ignored.
#include "server/host/TServerConfig.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TReportPackage.h"
#include "server/host/TPublicAddress.h"

namespace vr {

// The prefix is found by dropping the last slash of the program's folder and then its last name: a
// program in /opt/v/bin/ leaves /opt/v/, so the folder tried is
// /opt/v/share/vessa-reports/browser-extension.
AnsiString DefaultViewerExtensionFolder() {
  // An installed server has the installed extension in
  // <prefix>/share/vessa-reports/browser-extension; a built one the tree's.
  const AnsiString installed = ExtractFilePath(ExcludeTrailingPathDelimiter(ProgramFolder())) +
                               "share/vessa-reports/browser-extension";
  // The manifest decides, not the folder: a folder without manifest.json counts as not installed.
  return FileExists(installed + "/manifest.json") ? installed : AnsiString(VESSA_VIEWER_EXTENSION_DIR);
}

AnsiString NativeHostInstallCommand() {
  const AnsiString installed = ProgramFolder() + "vessa-install-native-host";
  return FileExists(installed) ? installed : AnsiString("scripts/install-native-host");
}

// The result stays within kMinDefaultServerThreads and kMaxServerThreads: one core gives 2, 8 give
// 8, 300 give 256.
int DefaultServerThreads() {
  // The cores this process may run on (a narrower affinity than the
  // machine's, as a container or taskset gives, counts).
  int cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  // When the call fails, cores stays 0 and the library's count is asked next. That count may be 0
  // as well, which the clamp then raises to the minimum.
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, kMinDefaultServerThreads, kMaxServerThreads);
}

namespace {

// Reads one text, once: line_ and kind_ carry the position from line to line, and keys always go
// to the application or page opened last. Checks that need the whole text wait for Finish.
class TConfigReader {
 public:
  TConfigReader(AnsiString source, AnsiString base) : source_(std::move(source)), base_(std::move(base)) {}

  // Never returns, so callers go on without an else or a break after it. The line number is named
  // only while a line is being read.
  [[noreturn]] void Fail(const AnsiString& what) const {
    throw EServerConfigError(source_ + (line_ > 0 ? ", line " + IntToStr(line_) : AnsiString()) + ": " + what);
  }

  // Splitting byte by byte is sound in code page 936: the second byte of a character is 0x40 or
  // above, so a newline, "=" or "," is never half of one. A last line without a newline is read
  // too.
  void Read(std::string_view text, TServerConfig& out) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(Trim(text.substr(start, end - start)), out);
      start = end + 1;
    }
    // What Finish refuses belongs to no single line, so the message must not name the last one
    // read.
    line_ = 0;
    Finish(out);
  }

 private:
  enum class Kind { None, Server, Application, Page };

  void Line(const AnsiString& l, TServerConfig& out) {
    // A comment mark counts only at the start of a line; in "title = A # B" the value keeps "# B".
    if (l.empty() || l[0] == '#' || l[0] == ';') return;
    if (l[0] == '[') {
      if (l.back() != ']') Fail("a section header must end with \"]\"");
      // A lone "[" has failed above, so the length is at least 2 here and the subtraction cannot
      // wrap.
      const AnsiString header = Trim(std::string_view(l).substr(1, l.size() - 2));
      const size_t blank = header.find_first_of(" \t");
      // Without a blank the whole header is the word. "[Page Monthly Sales]" gives the word "page"
      // and the name "Monthly Sales", with its case kept.
      const AnsiString word = LowerCase(header.substr(0, blank));
      const AnsiString name = blank == AnsiString::npos ? AnsiString() : Trim(header.substr(blank + 1));
      if (word == "server" && name.empty()) {
        // Unlike an application, [server] may be opened again; its later keys then overwrite the
        // earlier ones.
        kind_ = Kind::Server;
      } else if (word == "application" && !name.empty()) {
        for (const auto& a : out.Applications)
          if (SameText(a.Name, name)) Fail("the application \"" + name + "\" is configured twice");
        // Added only after the search for its name, which would otherwise find the new entry
        // itself.
        out.Applications.push_back({});
        out.Applications.back().Name = name;
        kind_ = Kind::Application;
      } else if (word == "page" && !name.empty()) {
        out.Pages.push_back({});
        out.Pages.back().Name = name;
        kind_ = Kind::Page;
      } else {
        Fail("unknown section \"" + header + "\" (expected [server], [application NAME] or [page NAME])");
      }
      return;
    }
    // The first "=" splits, so a value may hold more of them: "param = Year=2024" gives the key
    // "param" and the value "Year=2024".
    const size_t eq = l.find('=');
    if (eq == AnsiString::npos) Fail("expected \"key = value\"");
    const AnsiString key = LowerCase(Trim(std::string_view(l).substr(0, eq)));
    const AnsiString value = Trim(std::string_view(l).substr(eq + 1));
    // Taking back() is sound because kind_ becomes Application or Page only after an entry was
    // added to that list.
    switch (kind_) {
      case Kind::None: Fail("\"" + key + "\" stands before any section");
      case Kind::Server: ServerKey(key, value, out); break;
      case Kind::Application: ApplicationKey(key, value, out.Applications.back()); break;
      case Kind::Page: PageKey(key, value, out.Pages.back()); break;
    }
  }

  // Both bounds are allowed, so port takes 0 as well as 65535.
  int Number(const AnsiString& value, int low, int high) const {
    int n = 0;
    if (!TryStrToInt(value, n) || n < low || n > high)
      Fail("\"" + value + "\" is not a number from " + IntToStr(low) + " to " + IntToStr(high));
    return n;
  }

  // With the base /etc/vessa, "sales/data" becomes /etc/vessa/sales/data, while a path starting
  // with "/" stays as it is. An empty base leaves a relative path relative.
  AnsiString PathOf(const AnsiString& value) const {
    if (value.empty()) Fail("a path may not be empty");
    const AnsiString p = NormalizeSlashes(value);
    return p[0] == '/' || base_.empty() ? p : IncludeTrailingPathDelimiter(base_) + p;
  }

  void ServerKey(const AnsiString& key, const AnsiString& value, TServerConfig& out) {
    if (key == "listen") {
      if (value.empty()) Fail("listen needs an address");
      out.Listen = value;
    } else if (key == "port") {
      out.Port = Number(value, 0, 65535);
    } else if (key == "threads") {
      out.Threads = Number(value, 1, kMaxServerThreads);
    } else if (key == "queue") {
      out.Queue = Number(value, 1, 100000);
    } else if (key == "log") {
      // "-" is tested before PathOf, which would turn it into a file of that name in the base
      // folder.
      out.Log = value == "-" ? value : PathOf(value);
    } else if (key == "max_body_mb") {
      out.MaxBodyMb = Number(value, 1, 4096);
    } else if (key == "header_timeout") {
      out.HeaderTimeout = Number(value, 1, 3600);
    } else if (key == "io_timeout") {
      out.IoTimeout = Number(value, 1, 3600);
    } else if (key == "body_timeout") {
      out.BodyTimeout = Number(value, 1, 86400);
    } else if (key == "reply_timeout") {
      out.ReplyTimeout = Number(value, 1, 86400);
    } else if (key == "per_address") {
      out.PerAddress = Number(value, 0, 100000);
    } else if (key == "stop_grace") {
      out.StopGrace = Number(value, 0, 600);
    } else if (key == "viewer_extension") {
      out.ViewerExtension = ExcludeTrailingPathDelimiter(PathOf(value));
    } else if (key == "public_url") {
      TPublicAddress base;
      std::string why;
      // Parsing serves only as a check: base is dropped and the text is kept as written. An empty
      // value is accepted and leaves no public address.
      if (!value.empty() && !ParsePublicBase(value, base, why)) Fail(why);
      out.PublicUrl = value;
    } else if (key == "trusted_proxies") {
      // A later line replaces the list instead of adding to it.
      out.TrustedProxies.clear();
      for (size_t i = 0; i <= value.size();) {
        // Without a further comma the part ends at the text's end, and i then moves one past it,
        // which ends the loop.
        const size_t comma = std::min(value.find(',', i), value.size());
        const AnsiString one = Trim(std::string_view(value).substr(i, comma - i));
        if (!one.empty()) {
          if (one.find_first_not_of("0123456789abcdefABCDEF.:") != AnsiString::npos)
            Fail("\"" + one + "\" is not an IPv4 or IPv6 address");
          out.TrustedProxies.push_back(one);
        }
        i = comma + 1;
      }
    } else {
      Fail("unknown key \"" + key + "\" in [server]");
    }
  }

  void ApplicationKey(const AnsiString& key, const AnsiString& value, TServerApplicationConfig& app) {
    if (key == "context") {
      // Trailing slashes go first, so "/" becomes the empty context and "sales/" becomes "/sales".
      // Finish compares contexts as plain text and relies on this one form.
      AnsiString c = NormalizeSlashes(value);
      while (!c.empty() && c.back() == '/') c.pop_back();
      if (!c.empty() && c[0] != '/') c = "/" + c;
      if (c.find_first_of("?#% \t") != AnsiString::npos) Fail("the context path may not hold \"?\", \"#\", \"%\" or blanks");
      app.Context = c;
    } else if (key == "project") {
      const AnsiString file = PathOf(value);
      if (!SameText(ExtractFileExt(file), ".ldr")) Fail("the project file must end in \".ldr\"");
      // With the base /etc/vessa, "sales/Sales.ldr" gives the folder /etc/vessa/sales and the name
      // "Sales".
      app.ProjectFolder = ExcludeTrailingPathDelimiter(ExtractFilePath(file));
      app.ProjectName = ChangeFileExt(ExtractFileName(file), "");
    } else if (key == "connections") {
      app.ConnectionFolder = ExcludeTrailingPathDelimiter(PathOf(value));
    } else if (key == "viewer_version") {
      app.ViewerVersion = value;
    } else if (key == "data") {
      app.DataFolder = ExcludeTrailingPathDelimiter(PathOf(value));
    } else if (key == "export_service") {
      if (value.empty() || value.find_first_of("/\\?#% \t") != AnsiString::npos)
        Fail("the export service is one page name, without \"/\", \"?\", \"#\", \"%\" or blanks");
      app.ExportService = value;
    } else if (key == "page_type") {
      const AnsiString kind = LowerCase(value);
      if (kind == "jsp")
        app.PageType = kPageTypeJsp;
      else if (kind == "asp")
        app.PageType = kPageTypeAsp;
      else if (kind == "aspx")
        app.PageType = kPageTypeAspNet;
      else
        Fail("the page type is jsp, asp or aspx");
    } else if (key == "plugin") {
      // Words are split at blanks and quotes have no meaning, so one argument cannot hold a blank.
      // An empty value leaves no plug-in.
      app.PluginArgv.clear();
      size_t i = 0;
      while (i < value.size()) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        size_t j = i;
        while (j < value.size() && value[j] != ' ' && value[j] != '\t') ++j;
        // Parse turned the whole text into the system's 8-bit text; the command's words are turned
        // back into UTF-8.
        if (j > i) app.PluginArgv.push_back(Utf8OfSystem(value.substr(i, j - i)));
        i = j;
      }
      if (!app.PluginArgv.empty() && app.PluginArgv[0].find('/') == std::string::npos)
        Fail("the plug-in command must be given by its path");
      // Only the command itself is resolved against the base folder; its arguments stay as
      // written, even when they look like relative paths. PathOf works on system text, hence the
      // conversion before and after it.
      if (!app.PluginArgv.empty() && app.PluginArgv[0][0] != '/')
        app.PluginArgv[0] = DiskPathForCreate(PathOf(FromDiskPath(app.PluginArgv[0])));
    } else if (key == "plugin_timeout") {
      app.PluginTimeout = Number(value, 1, 3600);
    } else {
      Fail("unknown key \"" + key + "\" in [application " + app.Name + "]");
    }
  }

  static std::string Utf8OfSystem(std::string_view s) { return Cp936ToUtf8(s); }

  void PageKey(const AnsiString& key, const AnsiString& value, TServerPageConfig& page) {
    if (key == "application") {
      page.Application = value;
    } else if (key == "path") {
      AnsiString p = value;
      // An empty value becomes "/". Unlike a context path, a trailing slash is kept.
      if (p.empty() || p[0] != '/') p = "/" + p;
      if (p.find_first_of("?#% \t\\") != AnsiString::npos) Fail("a page path may not hold \"?\", \"#\", \"%\", \"\\\" or blanks");
      page.Path = p;
    } else if (key == "reports") {
      // A second reports line replaces the first, while param lines add up. Empty names between
      // commas are skipped; order and repeated names are kept.
      page.Reports.clear();
      size_t start = 0;
      while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == AnsiString::npos) end = value.size();
        const AnsiString name = Trim(std::string_view(value).substr(start, end - start));
        if (!name.empty()) page.Reports.push_back(name);
        start = end + 1;
      }
    } else if (key == "param") {
      const size_t eq = value.find('=');
      if (eq == AnsiString::npos || eq == 0) Fail("param needs \"Name=Value\"");
      // Only the name is trimmed: "Year = 2024" gives the name "Year" and the value " 2024" with
      // its leading blank.
      page.Params.emplace_back(Trim(value.substr(0, eq)), value.substr(eq + 1));
    } else if (key == "view") {
      page.View = value;
    } else if (key == "answer") {
      const AnsiString a = LowerCase(value);
      if (a != "page" && a != "package") Fail("answer is \"page\" or \"package\"");
      page.AnswerPackage = a == "package";
    } else if (key == "title") {
      page.Title = value;
    } else {
      Fail("unknown key \"" + key + "\" in [page " + page.Name + "]");
    }
  }

  // Runs after the last line, so a page may stand before the application it names. Applications
  // come first, then pages, which look them up.
  void Finish(TServerConfig& out) {
    if (out.Applications.empty()) Fail("no [application NAME] is configured");
    for (auto& app : out.Applications) {
      if (app.ProjectName.empty()) Fail("the application \"" + app.Name + "\" names no project file");
      // Both folder defaults derive from the project's folder, so they are filled only once a
      // project is known to be set.
      if (app.ConnectionFolder.empty()) app.ConnectionFolder = app.ProjectFolder;
      if (app.DataFolder.empty()) app.DataFolder = IncludeTrailingPathDelimiter(app.ProjectFolder) + "data";
      // Case counts here: "/Sales" and "/sales" are two contexts. Two applications without a
      // context clash, as both hold the empty one.
      for (const auto& other : out.Applications)
        if (&other != &app && other.Context == app.Context)
          Fail("the applications \"" + app.Name + "\" and \"" + other.Name + "\" share the context path \"" +
               app.Context + "\"");
    }
    for (auto& page : out.Pages) {
      if (page.Application.empty()) {
        if (out.Applications.size() != 1) Fail("the page \"" + page.Name + "\" must name its application");
        page.Application = out.Applications[0].Name;
      }
      // The lookup ignores case and the page keeps its own spelling, so the comparison of pages
      // below must ignore case too.
      if (!out.FindApplication(page.Application))
        Fail("the page \"" + page.Name + "\" names the unknown application \"" + page.Application + "\"");
      if (page.Path.empty()) {
        page.Path = "/" + page.Name;
        if (page.Path.find_first_of("?#% \t\\") != AnsiString::npos)
          Fail("the page name \"" + page.Name + "\" cannot be a path; give it a path");
      }
      if (page.Title.empty()) page.Title = page.Name;
      // Pages further down may still lack their default path or application, but each pair is
      // compared again on the later page's turn, when both are filled. If page "a" has the path
      // "/b" and page "b" has none, the clash shows at "b".
      for (const auto& other : out.Pages)
        if (&other != &page && SameText(other.Application, page.Application) && other.Path == page.Path)
          Fail("the pages \"" + page.Name + "\" and \"" + other.Name + "\" share the path \"" + page.Path + "\"");
    }
  }

  AnsiString source_;
  AnsiString base_;
  // Counted from 1 while reading; 0 means no line is to be named.
  int line_ = 0;
  Kind kind_ = Kind::None;
};

}  // namespace

TServerConfig TServerConfig::Parse(std::string_view utf8Text, const AnsiString& baseFolder,
                                   const AnsiString& sourceName) {
  AnsiString text;
  try {
    // Names, paths and values all come out of this one conversion, so the reader below handles
    // system text only.
    text = Utf8ToCp936(utf8Text);
  } catch (const std::exception& e) {
    throw EServerConfigError(sourceName + ": the file is not UTF-8 text (" + e.what() + ")");
  }
  TServerConfig out;
  // A failure leaves by exception, so a caller gets a fully checked configuration or none.
  TConfigReader(sourceName, baseFolder).Read(text, out);
  return out;
}

TServerConfig TServerConfig::LoadFromFile(const AnsiString& fileName) {
  if (!FileExists(fileName)) throw EServerConfigError("The configuration file " + fileName + " does not exist");
  std::string bytes;
  try {
    bytes = ReadFileBytes(fileName);
  } catch (const std::exception& e) {
    throw EServerConfigError("The configuration file " + fileName + " cannot be read: " + e.what());
  }
  AnsiString base = ExcludeTrailingPathDelimiter(ExtractFilePath(fileName));
  // A relative file name is completed with the current folder: "conf/v.ini" started in /srv gives
  // /srv/conf. Relative paths in the file thus become absolute and do not move when the process
  // changes its folder.
  if (base.empty() || base[0] != '/') base = IncludeTrailingPathDelimiter(GetCurrentDir()) + base;
  return Parse(bytes, ExcludeTrailingPathDelimiter(base), fileName);
}

// The pointer leads into Applications and holds only until that list changes; an unknown name
// gives null.
const TServerApplicationConfig* TServerConfig::FindApplication(const AnsiString& name) const {
  for (const auto& a : Applications)
    if (SameText(a.Name, name)) return &a;
  return nullptr;
}

}  // namespace vr
