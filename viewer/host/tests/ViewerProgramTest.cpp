// vessa-viewer itself, under the offscreen platform: a package file driven
// through JSON lines on its standard input; a page of the real vessa-server
// on loopback as the browser extension shows it, through the native host's
// messages (as the page's script makes its calls); the origin rule, the
// request rule, the export rule and closing from the control's own button;
// and an address handed to the desktop's browser.
#include <gtest/gtest.h>

#ifdef VESSA_VIEWER_PROGRAM

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "server/tests/ServerProcess.h"
#include "viewer/tests/LoopbackHttp.h"

extern char** environ;

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing_server::HttpRequest;
using testing_server::ReadTextFile;
using testing_server::TServerProcess;

// A scratch home (settings, export folder) and the sample server.
class ViewerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vessa-viewer-program-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home" / ".config");
    const std::string samples = VESSA_BINARY_DIR "/samples/";
    std::ofstream(dir_ / "server.conf") << "[server]\nlisten = 127.0.0.1\nport = 0\n\n"
                                        << "[application sales]\ncontext = /sales\nproject = " << samples
                                        << "server/Sales.ldr\nviewer_version = 2,1,0,90\ndata = " << samples
                                        << "server/data\n\n[page orders]\nreports = OrdersByCustomer\n"
                                        << "title = Orders by customer\n\n[page both]\nreports = OrdersByCustomer, CityOrders\n"
                                        << "param = City=Singapore\n\n[page package]\n"
                                        << "reports = OrdersByCustomer\nanswer = package\n\n[page amounts]\n"
                                        << "reports = CustomerAmounts\nanswer = package\n";
    server_ = std::make_unique<TServerProcess>((dir_ / "server.conf").string(), (dir_ / "server.log").string());
    ASSERT_GT(server_->Port(), 0) << server_->Log();
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(dir_);
  }

  void WriteSettings(const std::string& text) {
    fs::create_directories(dir_ / "home" / ".config" / "VessaReports");
    std::ofstream(dir_ / "home" / ".config" / "VessaReports" / "vessa-viewer.ini") << text;
  }

  fs::path dir_;
  std::unique_ptr<TServerProcess> server_;
};

// The program with pipes on its standard input and output.
class TViewerRun {
 public:
  // `platform` is the environment's display part: QT_QPA_PLATFORM=offscreen
  // unless other lines are given (an empty list: no display at all).
  TViewerRun(const fs::path& home, const std::vector<std::string>& args,
             const std::vector<std::string>& platform = {"QT_QPA_PLATFORM=offscreen"})
      : err_(home.parent_path() / "viewer.err") {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = {VESSA_VIEWER_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                    "XDG_RUNTIME_DIR=" + home.string()};
    env.insert(env.end(), platform.begin(), platform.end());
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("HOME=", 0) && v.rfind("XDG_CONFIG_HOME=", 0) && v.rfind("QT_QPA_PLATFORM=", 0) &&
          v.rfind("XDG_RUNTIME_DIR=", 0) && v.rfind("DISPLAY=", 0) && v.rfind("WAYLAND_DISPLAY=", 0))
        env.push_back(v);
    }
    std::vector<char*> e;
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    if (posix_spawn(&pid_, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~TViewerRun() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Writes a command line and reads its answer line (empty on a timeout or
  // when the program ended).
  // As the browser extension speaks to the native host: each message framed
  // by its length and carrying the page's origin; events are passed over.
  void SpeakAsTheExtension(const std::string& origin) { origin_ = origin; }

  std::string Ask(const std::string& line, int seconds = 60) {
    if (!origin_.empty()) {
      std::string m = line;
      if (!m.empty() && m[0] == '{') m.insert(1, "\"origin\":\"" + origin_ + "\"" + (m.size() > 2 ? "," : ""));
      const uint32_t n = static_cast<uint32_t>(m.size());
      std::string frame(reinterpret_cast<const char*>(&n), sizeof n);
      frame += m;
      if (write(in_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return {};
      for (;;) {
        const std::string answer = ReadFrame(seconds);
        if (answer.empty() || answer.find("\"id\":") != std::string::npos) return answer;
      }
    }
    const std::string l = line + "\n";
    if (write(in_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return {};
    return ReadLine(seconds);
  }
  std::string ReadFrame(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      if (buffer_.size() >= 4) {
        uint32_t n = 0;
        std::memcpy(&n, buffer_.data(), 4);
        if (buffer_.size() >= 4 + size_t{n}) {
          std::string message = buffer_.substr(4, n);
          buffer_.erase(0, 4 + size_t{n});
          return message;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) return {};
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char b[65536];
      const ssize_t got = read(out_, b, sizeof b);
      if (got <= 0) return {};
      buffer_.append(b, static_cast<size_t>(got));
    }
  }
  std::string ReadLine(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (std::chrono::steady_clock::now() > deadline) return {};
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char b[65536];
      const ssize_t n = read(out_, b, sizeof b);
      if (n <= 0) return {};
      buffer_.append(b, static_cast<size_t>(n));
    }
  }
  // Waits for the end, at most `seconds`; the exit status (-1 for a signal
  // or a hang, which fails the test saying so).
  int Wait(int seconds = 60) {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool open = true;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      // What it still writes (events) is read away, so it never waits on a
      // full pipe; once its output has ended, only its end is waited for.
      pollfd p{out_, POLLIN, 0};
      char b[65536];
      if (!open || poll(&p, 1, 50) <= 0) {
        if (!open) usleep(20000);
        continue;
      }
      open = read(out_, b, sizeof b) > 0;
    }
    ADD_FAILURE() << "vessa-viewer did not end within " << seconds << " s";
    return -1;
  }
  std::string Errors() const { return ReadTextFile(err_); }

 private:
  fs::path err_;
  pid_t pid_ = 0;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::string origin_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A JSON string of a text.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The native host started as the browser extension starts it, opened for a
// server page, and the two calls the page's script makes: the window and
// document, then the package of the page's hidden text area.
class TPageRun : public TViewerRun {
 public:
  // testCommands false: the host as the browser starts it, with none of
  // the host's own commands open to the page.
  TPageRun(const fs::path& home, const std::string& url, std::vector<std::string> args = {},
           const std::vector<std::string>& platform = {"QT_QPA_PLATFORM=offscreen"}, bool testCommands = true)
      : TViewerRun(home, WithHostArgs(std::move(args), testCommands), platform) {
    const size_t slash = url.find('/', url.find("://") + 3);
    SpeakAsTheExtension(url.substr(0, slash));
    Opened = Ask("{\"id\":0,\"host\":\"open\",\"page\":" + Json(url) + "}");
    const auto page = HttpRequest(url);
    const std::string open = "style=\"display:none\">";
    const size_t a = page.Body.find(open), b = page.Body.find("</textarea>");
    if (a == std::string::npos || b == std::string::npos) return;
    Init = Ask("{\"host\":\"page-call\",\"method\":\"InitApplication\",\"args\":[{\"window\":true},{\"document\":true}]}");
    Loaded = Ask("{\"host\":\"page-call\",\"method\":\"ReportInit\",\"args\":[" +
                 Json(page.Body.substr(a + open.size(), b - a - open.size())) + "]}");
  }
  std::string Opened, Init, Loaded;

 private:
  static std::vector<std::string> WithHostArgs(std::vector<std::string> args, bool testCommands) {
    if (testCommands) args.insert(args.begin(), "--test-commands");
    args.insert(args.begin(), "--native-host");
    return args;
  }
};

TEST_F(ViewerProgram, APackageFileAndTheCommandLines) {
  const auto package = HttpRequest(server_->Url("/sales/package"));
  ASSERT_EQ(package.Status, 200);
  const fs::path file = dir_ / "sales.vrpkg";
  std::ofstream(file, std::ios::binary) << package.Body;
  TViewerRun run(dir_ / "home", {file.string()});
  EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"wait-idle\"}"), "{\"id\":1,\"ok\":true}");
  EXPECT_EQ(run.Ask("{\"id\":2,\"method\":\"GetVessaVersion\",\"args\":[]}"), "{\"id\":2,\"hr\":0,\"result\":2191}");
  const std::string pages = run.Ask("{\"id\":\"p\",\"method\":\"GetPageCount\",\"args\":[\"\"]}");
  EXPECT_TRUE(Has(pages, "\"id\":\"p\",\"hr\":0,\"result\":")) << pages;
  EXPECT_FALSE(Has(pages, "\"result\":0")) << pages;
  // The control's status text and title reach the window.
  const std::string state = run.Ask("{\"id\":3,\"host\":\"state\"}");
  EXPECT_TRUE(Has(state, "\"origin\":null")) << state;
  EXPECT_FALSE(Has(state, "\"status\":\"\"")) << state;
  const fs::path shot = dir_ / "shot.png";
  const std::string taken = run.Ask("{\"id\":4,\"host\":\"screenshot\",\"file\":\"" + shot.string() + "\"}");
  EXPECT_TRUE(Has(taken, "\"ok\":true")) << taken;
  EXPECT_EQ(ReadTextFile(shot).substr(0, 4), "\x89PNG");
  // A text of the report's pages: found, marked and clicked.
  const std::string onPage = run.Ask("{\"id\":8,\"host\":\"click-text\",\"text\":\"Blue Harbor\"}");
  EXPECT_TRUE(Has(onPage, "{\"id\":8,\"ok\":true,\"result\":{\"widget\":\"page\",\"x\":")) << onPage;
  EXPECT_TRUE(Has(run.Ask("{\"id\":9,\"host\":\"click-text\",\"text\":\"Nobody Ltd\"}"), "\"ok\":false"));
  // Lines that are wrong get an answer each, and the program goes on.
  EXPECT_TRUE(Has(run.Ask("not json"), "\"error\""));
  EXPECT_TRUE(Has(run.Ask("{\"id\":5,\"host\":\"fly\"}"), "{\"id\":5,\"ok\":false,\"error\":"));
  EXPECT_TRUE(Has(run.Ask("{\"id\":6,\"host\":\"click\",\"x\":-5,\"y\":0}"), "\"ok\":false"));
  EXPECT_EQ(run.Ask("{\"id\":7,\"host\":\"quit\"}"), "{\"id\":7,\"ok\":true}");
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
}

TEST_F(ViewerProgram, ALoopbackPageAndTheControlsRequestsStayOnItsServer) {
  LoopbackHttp elsewhere;  // another port: another origin
  elsewhere.Answer(200, "");
  TPageRun run(dir_ / "home", server_->Url("/sales/orders"));
  EXPECT_EQ(run.Opened, "{\"id\":0,\"ok\":true}");
  EXPECT_EQ(run.Loaded, "{\"id\":null,\"ok\":true,\"result\":null}");
  EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"wait-idle\"}"), "{\"id\":1,\"ok\":true}");
  const std::string state = run.Ask("{\"id\":2,\"host\":\"state\"}");
  EXPECT_TRUE(Has(state, "\"origin\":\"http://127.0.0.1:" + std::to_string(server_->Port()) + "\"")) << state;
  const std::string pages = run.Ask("{\"id\":3,\"host\":\"page-call\",\"method\":\"GetPageCount\",\"args\":[\"\"]}");
  EXPECT_TRUE(Has(pages, "\"ok\":true,\"result\":")) << pages;
  EXPECT_FALSE(Has(pages, "\"result\":0")) << pages;
  // URL mode towards another server: the request is refused unsent.
  run.Ask("{\"id\":4,\"host\":\"page-call\",\"method\":\"VessaReportViewerType\",\"args\":[0]}");
  run.Ask("{\"id\":5,\"host\":\"page-call\",\"method\":\"InitVessaReportViewerEngine\",\"args\":[\"" +
          elsewhere.Url("/page") + "\"]}");
  run.Ask("{\"id\":6,\"host\":\"page-call\",\"method\":\"ShowVessaReportForm\",\"args\":[]}");
  EXPECT_EQ(run.Ask("{\"id\":7,\"host\":\"quit\"}"), "{\"id\":7,\"ok\":true}");
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
  EXPECT_TRUE(elsewhere.Paths().empty());
  EXPECT_TRUE(Has(run.Errors(), "is not the server of the page")) << run.Errors();
}

TEST_F(ViewerProgram, OneTabPerReportAndATabChosenByItsCaption) {
  TPageRun run(dir_ / "home", server_->Url("/sales/both"));
  run.Ask("{\"host\":\"wait-idle\"}");
  EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"tabs\"}"),
            "{\"id\":1,\"ok\":true,\"result\":[\"\xE6\x8C\x89\xE5\xAE\xA2\xE6\x88\xB7\xE7\x9A\x84\xE8\xAE\xA2\xE5\x8D\x95\","
            "\"\xE5\x9F\x8E\xE5\xB8\x82\xE8\xAE\xA2\xE5\x8D\x95\"]}");
  EXPECT_TRUE(Has(run.Ask("{\"id\":2,\"host\":\"select-tab\",\"index\":2}"), "\"ok\":false"));
  // The second tab (城市订单): the control's status text names it.
  const std::string tab = run.Ask("{\"host\":\"click-text\",\"text\":\"\xE5\x9F\x8E\xE5\xB8\x82\xE8\xAE\xA2\xE5\x8D\x95\"}");
  EXPECT_EQ(tab, "{\"id\":null,\"ok\":true,\"result\":{\"widget\":\"tab\"}}");
  run.Ask("{\"host\":\"wait-idle\"}");
  const std::string state = run.Ask("{\"host\":\"state\"}");
  EXPECT_TRUE(Has(state, "\"status\":\"\xE5\xBD\x93\xE5\x89\x8D\xE6\x98\xBE\xE7\xA4\xBA\xE6\x8A\xA5\xE8\xA1\xA8\xEF\xBC\x9A"
                             "\xE5\x9F\x8E\xE5\xB8\x82\xE8\xAE\xA2\xE5\x8D\x95\""))
      << state;
  EXPECT_TRUE(Has(run.Ask("{\"host\":\"select-tab\",\"index\":0}"), "\"ok\":true"));
  run.Ask("{\"host\":\"wait\"}");
  EXPECT_TRUE(Has(run.Ask("{\"host\":\"state\"}"), "\xE6\x8C\x89\xE5\xAE\xA2\xE6\x88\xB7\xE7\x9A\x84\xE8\xAE\xA2\xE5\x8D\x95\""));
  run.Ask("{\"host\":\"quit\"}");
  EXPECT_EQ(run.Wait(), 0) << run.Errors();  // the control goes cleanly after a tab change
}

TEST_F(ViewerProgram, APageOfAServerTheSettingsDoNotAllowIsRefused) {
  WriteSettings("[Origins]\nAllow=127.0.0.1:1\n");
  const std::string refused = "is refused: its server http://127.0.0.1:" + std::to_string(server_->Port());
  {
    // Neither handed to the browser nor fetched.
    TViewerRun run(dir_ / "home", {server_->Url("/sales/orders")});
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_TRUE(Has(run.Errors(), refused)) << run.Errors();
  }
  EXPECT_FALSE(Has(server_->Log(), "/sales/orders"));
  {
    // Nor hosted for the extension: the opening is refused, and so is
    // everything after it.
    TViewerRun run(dir_ / "home", {"--native-host"});
    run.SpeakAsTheExtension("http://127.0.0.1:" + std::to_string(server_->Port()));
    const std::string reply =
        run.Ask("{\"id\":1,\"host\":\"open\",\"page\":" + Json(server_->Url("/sales/orders")) + "}");
    EXPECT_TRUE(Has(reply, "\"ok\":false"));
    EXPECT_TRUE(Has(reply, refused)) << reply;
    // The page is not told where the user's settings lie (nor the name of
    // the user's home folder); the user is, on standard error.
    for (const std::string& hidden : {std::string("vessa-viewer.ini"), std::string("[Origins]"), (dir_ / "home").string()})
      EXPECT_FALSE(Has(reply, hidden)) << reply;
    EXPECT_TRUE(Has(run.Ask("{\"id\":2,\"get\":\"Caption\"}"), "the host is not opened for a page yet"));
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_TRUE(Has(run.Errors(), refused)) << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "to Allow in [Origins] of " + (dir_ / "home").string())) << run.Errors();
  }
}

// An address is the browser's to show: vessa-viewer hands it to the
// desktop's opener (here a stand-in that notes its arguments) and ends.
TEST_F(ViewerProgram, AnAddressOpensInTheDesktopsBrowser) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path noted = dir_ / "opened.txt";
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << noted.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = "PATH=" + bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  TViewerRun run(dir_ / "home", {"vessa-viewer://127.0.0.1:" + std::to_string(server_->Port()) + "/sales/orders"},
                 {"QT_QPA_PLATFORM=offscreen", path});
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
  EXPECT_EQ(ReadTextFile(noted), "http://127.0.0.1:" + std::to_string(server_->Port()) + "/sales/orders\n");
  EXPECT_TRUE(Has(run.Errors(), "opens in the browser")) << run.Errors();
  EXPECT_FALSE(Has(server_->Log(), "/sales/orders"));  // the browser fetches it, not vessa-viewer
}

TEST_F(ViewerProgram, APagesWriteOutsideTheExportFolderIsAskedAbout) {
  const fs::path outside = dir_ / "outside";
  fs::create_directories(outside);
  auto exportCall = [](const std::string& name) {
    return "{\"host\":\"page-call\",\"method\":\"ExportToFile\",\"args\":[\"\",\"" + name + "\",false,\"\"]}";
  };
  {
    TPageRun run(dir_ / "home", server_->Url("/sales/orders"));
    run.Ask("{\"host\":\"wait-idle\"}");
    // No answer queued: the question's default, No.
    EXPECT_EQ(run.Ask(exportCall((outside / "a.txt").string())), "{\"id\":null,\"ok\":false,\"error\":\"the page's call failed or was refused (see standard error)\"}");
    run.Ask("{\"host\":\"answer\",\"value\":\"yes\"}");
    EXPECT_EQ(run.Ask(exportCall((outside / "b.txt").string())), "{\"id\":null,\"ok\":true,\"result\":null}");
    // Inside the export folder (a relative name goes there): not asked.
    EXPECT_EQ(run.Ask(exportCall("c.txt")), "{\"id\":null,\"ok\":true,\"result\":null}");
    // A name with a NUL is refused whatever the answer.
    run.Ask("{\"host\":\"answer\",\"value\":\"yes\"}");
    EXPECT_EQ(run.Ask(exportCall("x\\u0000.txt")), "{\"id\":null,\"ok\":false,\"error\":\"the page's call failed or was refused (see standard error)\"}");
    // A page cannot go around the question by calling the member directly.
    EXPECT_TRUE(Has(run.Ask("{\"method\":\"ExportToFile\",\"args\":[\"\",\"" + (outside / "d.txt").string() +
                            "\",false,\"\"]}"),
                    "a page calls the control's methods through page-call only"));
    run.Ask("{\"host\":\"quit\"}");
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "a.txt is refused: not allowed (The page asks to write the file")) << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "holds a NUL character")) << run.Errors();
  }
  EXPECT_FALSE(fs::exists(outside / "a.txt"));
  EXPECT_TRUE(fs::exists(outside / "b.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "home" / "Downloads" / "c.txt"));
  EXPECT_FALSE(fs::exists(outside / "d.txt"));
  {
    TPageRun run(dir_ / "home", server_->Url("/sales/orders"), {"--yes"});
    run.Ask("{\"host\":\"wait-idle\"}");
    EXPECT_EQ(run.Ask(exportCall((outside / "e.txt").string())), "{\"id\":null,\"ok\":true,\"result\":null}");
    run.Ask("{\"host\":\"quit\"}");
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
  }
  EXPECT_TRUE(fs::exists(outside / "e.txt"));
}

// What a page's script may do through the extension: set and read the
// control's properties (text in any script), call its members (one it has
// not is refused, as is a write outside the export folder under --no), and
// nothing of the host's own commands unless a test's host opened them.
TEST_F(ViewerProgram, APagesPropertiesAndCallsThroughTheExtensionsMessages) {
  {
    TPageRun run(dir_ / "home", server_->Url("/sales/orders"), {"--no"});
    EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"wait-idle\"}"), "{\"id\":1,\"ok\":true}");
    EXPECT_EQ(run.Ask("{\"id\":2,\"put\":\"Caption\",\"value\":\"\u4e2d\u6587 \\\"x\\\" \u0639\u0631\u0628\u064a\"}"),
              "{\"id\":2,\"hr\":0,\"result\":null}");
    EXPECT_EQ(run.Ask("{\"id\":3,\"get\":\"Caption\"}"),
              "{\"id\":3,\"hr\":0,\"result\":\"\xE4\xB8\xAD\xE6\x96\x87 \\\"x\\\" \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\"}");
    EXPECT_TRUE(Has(run.Ask("{\"host\":\"page-call\",\"method\":\"NoSuchMethod\",\"args\":[1]}"), "\"ok\":false"));
    EXPECT_TRUE(Has(run.Ask("{\"host\":\"page-call\",\"method\":\"ExportToFile\",\"args\":[\"\",\"/tmp/vessa-viewer-never-written.pdf\",false,\"\"]}"),
                    "\"ok\":false"));
    run.Ask("{\"host\":\"quit\"}");
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
    const std::string errors = run.Errors();
    EXPECT_TRUE(Has(errors, "NoSuchMethod is skipped: the control has no such member")) << errors;
    EXPECT_TRUE(Has(errors, "/tmp/vessa-viewer-never-written.pdf is refused")) << errors;
    EXPECT_FALSE(fs::exists("/tmp/vessa-viewer-never-written.pdf"));
  }
  // The host as the browser starts it: no test commands.
  TViewerRun run(dir_ / "home", {"chrome-extension://eoedddimgcfoofifjfeanfcgfiobjpje/"});
  run.SpeakAsTheExtension("http://127.0.0.1:" + std::to_string(server_->Port()));
  EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"open\",\"page\":" + Json(server_->Url("/sales/orders")) + "}"),
            "{\"id\":1,\"ok\":true}");
  const fs::path shot = dir_ / "never.png";
  EXPECT_TRUE(Has(run.Ask("{\"id\":2,\"host\":\"screenshot\",\"file\":" + Json(shot.string()) + "}"),
                  "is not open to pages"));
  EXPECT_FALSE(fs::exists(shot));
  // A message of another origin is refused, and the host keeps serving its page.
  run.SpeakAsTheExtension("http://elsewhere.example");
  EXPECT_TRUE(Has(run.Ask("{\"id\":3,\"get\":\"Caption\"}"), "is refused: this host serves"));
  run.SpeakAsTheExtension("http://127.0.0.1:" + std::to_string(server_->Port()));
  EXPECT_TRUE(Has(run.Ask("{\"id\":4,\"get\":\"Caption\"}"), "\"hr\":0"));
  // The browser closes the port: the host ends.
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
}

// Every kind of message the host takes from a page, as the browser starts
// the host (no test commands), meets the one check of the page's roads:
// a file outside the export folder or one that is there already, a print,
// a file handed to the desktop's opener and the local project mode are
// asked about (--no answers them), the control's methods go through
// page-call only, whatever message names them (the "get" road wrote any
// file the user could write), and what is inside still goes.
TEST_F(ViewerProgram, EveryKindOfPageMessageMeetsTheOneCheckOfItsRoads) {
  const fs::path outside = dir_ / "outside", downloads = dir_ / "home" / "Downloads";
  fs::create_directories(outside);
  fs::create_directories(downloads);
  std::ofstream(outside / "report.pdf") << "keep";
  std::ofstream(downloads / "mine.txt") << "mine";
  const fs::path bin = dir_ / "bin", opened = dir_ / "opened.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::vector<std::string> platform = {"QT_QPA_PLATFORM=offscreen",
                                             "PATH=" + bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/bin")};
  const std::string target = Json((outside / "report.pdf").string());
  auto call = [](const std::string& method, const std::string& args) {
    return "{\"host\":\"page-call\",\"method\":\"" + method + "\",\"args\":[" + args + "]}";
  };
  const std::string refused = "{\"id\":null,\"ok\":false,\"error\":\"the page's call failed or was refused (see standard error)\"}";
  const std::string done = "{\"id\":null,\"ok\":true,\"result\":null}";
  const struct {
    const char* What;
    std::string Message;
    std::string Answer;  // a part of the answer
  } cases[] = {
      {"get of a method by name", "{\"get\":\"ExportToFile\",\"args\":[\"\"," + target + ",false,\"\"]}",
       "ExportToFile is a method of the control"},
      {"get of a method in any letter case", "{\"get\":\"exporttofile\",\"args\":[\"\"," + target + ",false,\"\"]}",
       "is a method of the control"},
      {"get of a method by dispatch id", "{\"get\":233,\"args\":[\"\"," + target + ",false,\"\"]}",
       "the member 233 is a method"},
      {"put of a method", "{\"put\":\"PrintOstraReport\",\"value\":\"\"}", "is a method of the control"},
      {"method", "{\"method\":\"ExportToFile\",\"args\":[\"\"," + target + ",false,\"\"]}", "through page-call only"},
      {"dispid", "{\"dispid\":233,\"args\":[\"\"," + target + ",false,\"\"]}", "through page-call only"},
      {"a host command", "{\"host\":\"screenshot\",\"file\":" + Json((outside / "s.png").string()) + "}",
       "is not open to pages"},
      {"page-call writing outside", call("ExportToFile", "\"\"," + target + ",false,\"\""), refused},
      {"page-call in another letter case", call("exportTOfile", "\"\"," + Json((outside / "new.pdf").string()) + ",false,\"\""),
       refused},
      {"page-call of the method's name with a NUL after it",
       call("ExportToFile\\u0000x", "\"\"," + Json((outside / "nul.pdf").string()) + ",false,\"\""), refused},
      {"page-call replacing a file of the export folder", call("ExportToFile", "\"\",\"mine.txt\",false,\"\""), refused},
      {"page-call naming the file with no text", call("ExportToFile", "\"\",{\"window\":true},false,\"\""), refused},
      {"page-call of the local project mode", call("VessaReportViewerType", "1"), refused},
      // The control's call goes; the print inside it does not.
      {"page-call printing", call("PrintOstraReport", "\"\""), done},
      // The file is written inside; the opener is not started.
      {"page-call exporting and opening", call("ExportToFile", "\"\",\"fresh.html\",false,\"Html_OpenAfter=True\""), done},
      {"page-call writing inside", call("ExportToFile", "\"\",\"fresh.txt\",false,\"\""), done},
      {"put of a property", "{\"put\":\"Caption\",\"value\":\"x\"}", "\"hr\":0"},
      {"get of a property", "{\"get\":\"Caption\"}", "\"hr\":0,\"result\":\"x\""},
  };
  {
    TPageRun run(dir_ / "home", server_->Url("/sales/orders"), {"--no"}, platform, false);
    ASSERT_EQ(run.Loaded, done) << run.Errors();
    for (const auto& c : cases) {
      const std::string answer = run.Ask(c.Message);
      EXPECT_TRUE(Has(answer, c.Answer)) << c.What << ": " << answer << "\n" << run.Errors();
    }
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
    const std::string errors = run.Errors();
    for (const char* said : {"report.pdf is refused: not allowed (The page asks to write the file",
                             "mine.txt is refused: not allowed (The page asks to replace the file",
                             "the file name is no text", "the local project mode reads report projects",
                             "the printer road to", "the command road to", "fresh.html that the page takes is refused"})
      EXPECT_TRUE(Has(errors, said)) << said << "\n" << errors;
  }
  EXPECT_EQ(ReadTextFile(outside / "report.pdf"), "keep");
  EXPECT_FALSE(fs::exists(outside / "new.pdf"));
  EXPECT_FALSE(fs::exists(outside / "nul.pdf"));
  EXPECT_FALSE(fs::exists(outside / "s.png"));
  EXPECT_EQ(ReadTextFile(downloads / "mine.txt"), "mine");
  EXPECT_NE(ReadTextFile(downloads / "fresh.html").find("<html"), std::string::npos);
  EXPECT_FALSE(ReadTextFile(downloads / "fresh.txt").empty());
  EXPECT_FALSE(fs::exists(opened));
  // Allowed (--yes): the same roads go, the existing file is replaced and
  // the opener gets the exported file.
  {
    TPageRun run(dir_ / "home", server_->Url("/sales/orders"), {"--yes"}, platform, false);
    ASSERT_EQ(run.Loaded, done) << run.Errors();
    EXPECT_EQ(run.Ask(call("ExportToFile", "\"\"," + target + ",false,\"\"")), done) << run.Errors();
    EXPECT_EQ(run.Ask(call("ExportToFile", "\"\",\"fresh.html\",false,\"Html_OpenAfter=True\"")), done) << run.Errors();
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
  }
  EXPECT_EQ(ReadTextFile(outside / "report.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(ReadTextFile(opened), (downloads / "fresh.html").string() + "\n");
}

TEST_F(ViewerProgram, TheExportDialogDrivenLineByLine) {
  // The save button opens the modal export dialog; the lines after it run
  // inside the dialog's loop: a file name typed, the PDF type chosen, OK.
  const fs::path pdf = dir_ / "home" / "Downloads" / "orders.pdf";
  TPageRun run(dir_ / "home", server_->Url("/sales/orders"));
  run.Ask("{\"host\":\"wait\"}");
  EXPECT_TRUE(Has(run.Ask("{\"host\":\"click-name\",\"name\":\"ToolButton12\"}"), "\"ok\":true"));
  run.Ask("{\"host\":\"wait\"}");
  const std::string open = run.Ask("{\"host\":\"state\"}");
  EXPECT_FALSE(Has(open, "\"dialog\":null")) << open;
  run.Ask("{\"host\":\"type\",\"text\":\"" + pdf.string() + "\"}");
  EXPECT_EQ(run.Ask("{\"id\":1,\"host\":\"click-text\",\"text\":\"*.pdf\"}"),
            "{\"id\":1,\"ok\":true,\"result\":{\"widget\":\"item\"}}");
  run.Ask("{\"host\":\"wait\"}");
  const fs::path shot = dir_ / "dialog.png";
  const std::string taken = run.Ask("{\"host\":\"screenshot\",\"file\":\"" + shot.string() + "\"}");
  EXPECT_FALSE(Has(taken, "\"width\":1024")) << taken;  // the dialog, not the main window
  EXPECT_TRUE(Has(run.Ask("{\"host\":\"click-text\",\"text\":\"\xE7\xA1\xAE\xE5\xAE\x9A\"}"), "\"ok\":true"));  // 确定
  // The export prepares the report inside the report's own progress window
  // (hosts show their reports' progress), which closes when it is done.
  std::string state;
  for (int i = 0; i < 50; ++i) {
    run.Ask("{\"host\":\"wait\"}");
    state = run.Ask("{\"host\":\"state\"}");
    if (Has(state, "\"dialog\":null")) break;
  }
  EXPECT_TRUE(Has(state, "\"dialog\":null")) << state;
  run.Ask("{\"host\":\"quit\"}");
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
  EXPECT_EQ(ReadTextFile(pdf).substr(0, 5), "%PDF-");
}

// A report link whose server answers 404: the connecting window closes,
// and what is shown then is the failure, under a caption of its own, not a
// window that looks like the connecting one still open; it closes itself.
TEST_F(ViewerProgram, AReportLinkThatFailsClosesItsConnectingWindowAndSaysWhy) {
  LoopbackHttp elsewhere;  // the package names it as its server; it has no report engine
  elsewhere.Answer(404, "no such page");
  const auto package =
      HttpRequest(server_->Url("/sales/amounts"), nullptr, {"Host: 127.0.0.1:" + std::to_string(elsewhere.Port())});
  ASSERT_EQ(package.Status, 200);
  const fs::path file = dir_ / "amounts.vrpkg";
  std::ofstream(file, std::ios::binary) << package.Body;
  TViewerRun run(dir_ / "home", {file.string()});
  run.Ask("{\"host\":\"wait-idle\"}");
  const std::string clicked = run.Ask("{\"host\":\"click-text\",\"text\":\"\xE4\xB8\x8A\xE6\xB5\xB7\"}");  // 上海
  ASSERT_TRUE(Has(clicked, "\"ok\":true")) << clicked << run.Errors();
  run.Ask("{\"host\":\"wait-idle\",\"timeout\":60000}");
  const std::string failed = run.Ask("{\"host\":\"state\"}");
  EXPECT_TRUE(Has(failed, "\"dialog\":\"\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE9\x94\x99\xE8\xAF\xAF "))
      << failed;  // 连接服务器错误 and the link's caption
  EXPECT_FALSE(Has(failed, "\xE6\xAD\xA3\xE5\x9C\xA8\xE8\xBF\x9E\xE6\x8E\xA5")) << failed;  // 正在连接
  // The failure window ends itself after its countdown (a minute at most here).
  std::string state = failed;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !Has(state, "\"dialog\":null") && std::chrono::steady_clock::now() < until;) {
    run.Ask("{\"host\":\"wait\"}");
    state = run.Ask("{\"host\":\"state\"}");
  }
  EXPECT_TRUE(Has(state, "\"dialog\":null")) << state;
  run.Ask("{\"host\":\"quit\"}");
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
  EXPECT_FALSE(elsewhere.Paths().empty());
  EXPECT_TRUE(Has(run.Errors(), "404")) << run.Errors();
}

TEST_F(ViewerProgram, TheControlsCloseButtonEndsTheProgram) {
  TPageRun run(dir_ / "home", server_->Url("/sales/orders"));
  run.Ask("{\"host\":\"wait-idle\"}");
  // The close button's text (关闭).
  const std::string clicked = run.Ask("{\"host\":\"click-text\",\"text\":\"\xE5\x85\xB3\xE9\x97\xAD\"}");
  EXPECT_TRUE(Has(clicked, "\"ok\":true")) << clicked;
  EXPECT_EQ(run.Wait(), 0) << run.Errors();
}

// Without a display the program says so and ends with 1 (Qt alone would
// abort); each way of having none, and a display that cannot be reached.
TEST_F(ViewerProgram, WithoutADisplayItSaysSoAndEnds) {
  const struct {
    std::vector<std::string> Environment;
    const char* Said;
  } cases[] = {
      {{}, "no display"},
      {{"QT_QPA_PLATFORM=xcb"}, "no display"},
      {{"QT_QPA_PLATFORM=wayland"}, "no display"},
      {{"DISPLAY=:97"}, "no display"},  // named, but no server listens there
  };
  for (const auto& c : cases) {
    TViewerRun run(dir_ / "home", {}, c.Environment);
    EXPECT_EQ(run.Wait(30), 1) << run.Errors();
    const std::string said = run.Errors();
    EXPECT_TRUE(Has(said, "vessa-viewer: ") && Has(said, c.Said)) << said;
    EXPECT_FALSE(Has(said, "Aborted")) << said;
  }
}

// A file that is not a package, an empty one and a damaged package: the
// reason is shown and the program ends with 1 rather than keep an empty
// window open.
TEST_F(ViewerProgram, AFileThatIsNoPackageEndsWithTheReason) {
  const auto package = HttpRequest(server_->Url("/sales/package"));
  ASSERT_EQ(package.Status, 200);
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"notes.txt", "These are notes, not a report package.\n"},
      {"empty.vrpkg", ""},
      {"cut.vrpkg", package.Body.substr(0, package.Body.size() / 3)},
  };
  for (const auto& c : cases) {
    const fs::path file = dir_ / c.Name;
    std::ofstream(file, std::ios::binary) << c.Bytes;
    TViewerRun run(dir_ / "home", {file.string()});
    EXPECT_EQ(run.Wait(60), 1) << c.Name << ": " << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), c.Name)) << run.Errors();
  }
}

TEST(ViewerProgramHelp, NamesEveryHostCommand) {
  const std::string out = ::testing::TempDir() + "/vessa-viewer-help.txt";
  ASSERT_EQ(testing_server::RunProgram({VESSA_VIEWER_PROGRAM, "--help"}, out), 0);
  const std::string help = ReadTextFile(out);
  for (const char* c : {"screenshot", "click", "click-text", "type", "wait-idle", "answer", "page-call", "state",
                        "tabs", "select-tab", "click-name", "quit", "--yes", "--no", "--json", "vessa-viewer://",
                        "--native-host", "--test-commands"})
    EXPECT_TRUE(Has(help, c)) << c;
}

}  // namespace
}  // namespace vr

#endif
