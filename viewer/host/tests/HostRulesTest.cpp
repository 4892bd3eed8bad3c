// The rules of vessa-viewer: which servers' pages it hosts, which files a
// page may have the control write without asking (and the one judge of
// every road of a page), and how the browser extension's messages are read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/rtl/UiService.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "viewer/host/TNativeMessages.h"
#include "viewer/host/TPageRoads.h"
#include "viewer/host/TViewerAddressOpener.h"
#include "viewer/host/TViewerHostSettings.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

// Messages come whole, one at a time, however the bytes arrive; a length
// beyond the limit is refused before any of its bytes are taken.
TEST(ViewerHostRules, NativeMessagesAreTakenWholeAndBounded) {
  // Each message is its text behind a four-byte length. The newline inside the second one comes
  // out as a space, which the expected list shows, and the empty third one still counts as a
  // message.
  std::string in = NativeMessage("{\"id\":1}") + NativeMessage("{\"a\":\n\"b\"}") + NativeMessage("");
  std::string bytes, message;
  std::vector<std::string> taken;
  for (char c : in) {  // a byte at a time
    // The buffer is tried after every byte. While a message is incomplete the call answers Partial
    // and the bytes must stay where they are, or the next byte would be added to a broken start.
    bytes += c;
    while (TakeNativeMessage(bytes, message) == TNativeTake::Message) taken.push_back(message);
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"{\"id\":1}", "{\"a\": \"b\"}", ""}));
  EXPECT_TRUE(bytes.empty());
  // 65 bytes of text and the four of the length make 69. The limit of 64 is passed by one, and the
  // size must still be 69 afterwards.
  std::string tooLong = NativeMessage(std::string(65, 'x'));
  EXPECT_EQ(TakeNativeMessage(tooLong, message, 64), TNativeTake::TooLong);
  EXPECT_EQ(tooLong.size(), 69u);  // nothing taken
  // The size is given because the literal holds NUL bytes; without it the string would end after
  // \x05. Three bytes are one short of a whole length, so there is nothing to judge yet.
  std::string short3("\x05\x00\x00", 3);
  EXPECT_EQ(TakeNativeMessage(short3, message), TNativeTake::Partial);
}

// For addresses that are meant to parse. The check does not stop the test: on a failure the
// message names the address and the origin is returned as ParseOrigin left it.
TViewerOrigin Origin(const char* url) {
  TViewerOrigin o;
  std::string error;
  EXPECT_TRUE(ParseOrigin(url, o, error)) << url << ": " << error;
  return o;
}

TEST(ViewerHostRules, OriginsOfAddresses) {
  // Text() is the form to compare: the host in lower case, the port written out even when the
  // address has none (80 for http, 443 for https), the path and query dropped.
  EXPECT_EQ(Origin("http://LocalHost:8080/sales/orders?x=1").Text(), "http://localhost:8080");
  EXPECT_EQ(Origin("https://127.0.0.1/").Text(), "https://127.0.0.1:443");
  EXPECT_EQ(Origin("http://[::1]:9000").Text(), "http://[::1]:9000");
  EXPECT_EQ(Origin("HTTP://h?q").Text(), "http://h:80");
  // Ports 0 and 65536 lie just outside the range 1 to 65535, and "8x" begins like a number but is
  // none. An address with a user name is refused even though its host is a loopback one. Each
  // refusal must leave a reason in error.
  for (const char* bad : {"ftp://h/", "file:///etc", "http:/h", "http://user:pw@127.0.0.1/", "http://h:0/",
                          "http://h:65536/", "http://h:8x/", "http://[::1/", "http:///x", "http://a b/", "nothing"}) {
    TViewerOrigin o;
    std::string error;
    EXPECT_FALSE(ParseOrigin(bad, o, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(ViewerHostRules, TheViewerSchemeIsTheHttpAddress) {
  // The scheme alone is replaced, whatever its case; host, port, path and query pass through. An
  // https address or a file name comes back unchanged.
  EXPECT_EQ(PageAddressOf("vessa-viewer://127.0.0.1:8080/sales/orders?City=x"),
            "http://127.0.0.1:8080/sales/orders?City=x");
  EXPECT_EQ(PageAddressOf("Vessa-Viewer://h/p"), "http://h/p");
  EXPECT_EQ(PageAddressOf("https://h/p"), "https://h/p");
  EXPECT_EQ(PageAddressOf("sales.vrpkg"), "sales.vrpkg");
  // Percent escapes are decoded in file addresses, where %E4%B8%AD gives the three UTF-8 bytes of
  // one character. A plain path keeps its "%20", since a file may really have that in its name.
  EXPECT_EQ(LocalPathOf("file:///home/u/My%20Reports/a.vrpkg"), "/home/u/My Reports/a.vrpkg");
  EXPECT_EQ(LocalPathOf("FILE://localhost/tmp/%E4%B8%AD.vrpkg"), "/tmp/\xE4\xB8\xAD.vrpkg");
  EXPECT_EQ(LocalPathOf("/tmp/a%20b.vrpkg"), "/tmp/a%20b.vrpkg");
  EXPECT_TRUE(LooksLikeAddress("http://h"));
  EXPECT_TRUE(LooksLikeAddress("vessa-viewer://h"));
  // A colon alone does not make an address: here it follows a drive letter, and in the next line
  // it is part of a file name.
  EXPECT_FALSE(LooksLikeAddress("C:\\reports\\a.vrpkg"));
  EXPECT_FALSE(LooksLikeAddress("./a:b.vrpkg"));
  EXPECT_FALSE(LooksLikeAddress("sales.vrpkg"));
}

// Gives each test a home and a configuration folder of its own, so the user's real settings
// neither affect the results nor are touched. The environment belongs to the whole process, so
// these tests cannot run side by side in one process.
class ViewerHostSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vessa-viewer-rules-" + std::to_string(getpid()));
    // The folder's name depends on the process id alone, so tests in one process share it.
    // Whatever an earlier run left behind must go first.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    // The old values are kept before the setenv calls below; afterwards they would be lost.
    Keep("HOME");
    Keep("XDG_CONFIG_HOME");
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override {
    // A variable that was not set before is removed again rather than set to an empty text,
    // because programs can tell the two apart.
    for (const auto& [name, value] : saved_) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(dir_);
  }
  // Call it once for a variable and before changing it: a second call would overwrite the saved
  // value with the changed one. The flag records whether the variable existed, as a missing one is
  // saved with an empty text.
  void Keep(const char* name) {
    const char* v = std::getenv(name);
    saved_[name] = {v != nullptr, v ? v : ""};
  }
  fs::path dir_;
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(ViewerHostSettingsFile, LoopbackOnlyByDefaultAndTheDownloadFolderMade) {
  const TViewerHostSettings s = TViewerHostSettings::Load();
  for (const char* ok : {"http://127.0.0.1:8080/p", "http://localhost/", "http://[::1]:1/", "https://localhost:3/"})
    EXPECT_TRUE(s.OriginAllowed(Origin(ok))) << ok;
  for (const char* refused : {"http://example.com/", "http://127.0.0.2/", "http://localhost.example.com/",
                              "http://10.0.0.1:8080/"})
    EXPECT_FALSE(s.OriginAllowed(Origin(refused))) << refused;
  // SetUp makes only the config folder, so Downloads exists here because loading the settings, or
  // asking for the folder, made it.
  EXPECT_EQ(s.ExportFolder(), (dir_ / "Downloads").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "Downloads"));
}

TEST_F(ViewerHostSettingsFile, TheSettingsFileNamesOriginsAndTheFolder) {
  // The unnamed stream is closed at the end of the statement, so the file is complete before Load
  // reads it. $HOME stands for the test's folder, which gives dir_/Fetched.
  std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
  EXPECT_EQ(TViewerHostSettings::Load().ExportFolder(), (dir_ / "Fetched").string());

  // A file stream makes no folders and would fail without a word, so the folder has to be there
  // before the settings are written.
  fs::create_directories(dir_ / "config" / "VessaReports");
  std::ofstream(TViewerHostSettings::FileName())
      << "[Origins]\nAllow=reports.example.com:8443, http://intranet/ , [fe80::1]:80\n[Export]\nFolder=~/Out\n";
  const TViewerHostSettings s = TViewerHostSettings::Load();
  // An entry with a port holds for that port: 8443 passes, while the same host without a port
  // means 443 and is refused. "intranet" is listed without a port, so 81 passes too, and
  // [fe80::1]:80 matches an http address that names no port.
  EXPECT_TRUE(s.OriginAllowed(Origin("https://reports.example.com:8443/x")));
  EXPECT_FALSE(s.OriginAllowed(Origin("https://reports.example.com/x")));
  EXPECT_TRUE(s.OriginAllowed(Origin("http://intranet:81/")));
  EXPECT_TRUE(s.OriginAllowed(Origin("http://[fe80::1]/")));
  EXPECT_FALSE(s.OriginAllowed(Origin("http://127.0.0.1/")));  // the list replaces the default
  EXPECT_EQ(s.ExportFolder(), (dir_ / "Out").string());
}

TEST_F(ViewerHostSettingsFile, ExportNamesInsideOutsideAndRefused) {
  // The folder is made along with the settings: the link below is created inside Exports, which
  // would throw if that folder were missing.
  const std::string folder = TViewerHostSettings::Make("", (dir_ / "Exports").string()).ExportFolder();
  fs::create_directories(dir_ / "Other");
  fs::create_symlink(dir_ / "Other", dir_ / "Exports" / "link");
  fs::create_directories(dir_ / "Exports" / "Sub");
  struct Case {
    std::string Name;
    TExportVerdict Verdict;
    std::string Path;  // empty: not checked
  };
  // The verdict follows the place a name leads to, not its spelling. "link/x.pdf" looks as if it
  // were inside, but the link leads to Other, so it is asked and the path shown is the real one.
  // The folder itself is asked too, being no file within it. Names that hold a NUL or are not
  // valid UTF-8 are refused outright.
  const Case cases[] = {
      {"a.pdf", TExportVerdict::Inside, folder + "/a.pdf"},
      {"sub\\b.pdf", TExportVerdict::Inside, folder + "/Sub/b.pdf"},  // Windows slashes, folder found without case
      {folder + "/c.html", TExportVerdict::Inside, folder + "/c.html"},
      {"", TExportVerdict::Inside, ""},
      {"/etc/x.pdf", TExportVerdict::Asked, "/etc/x.pdf"},
      {"../escape.pdf", TExportVerdict::Asked, (dir_ / "escape.pdf").string()},
      {folder + "/../Other/x.pdf", TExportVerdict::Asked, (dir_ / "Other" / "x.pdf").string()},
      {"link/x.pdf", TExportVerdict::Asked, (dir_ / "Other" / "x.pdf").string()},
      {folder, TExportVerdict::Asked, folder},
      {std::string("a\0b.pdf", 7), TExportVerdict::Refused, ""},
      {"bad\xFF.pdf", TExportVerdict::Refused, ""},
      {"half\xED\xA0\x80.pdf", TExportVerdict::Refused, ""},  // a lone surrogate from a script escape
  };
  for (const Case& c : cases) {
    const TExportCheck check = CheckPageExport(c.Name, folder);
    // Compared as numbers so that a failure prints readable values.
    EXPECT_EQ(static_cast<int>(check.Verdict), static_cast<int>(c.Verdict)) << c.Name;
    if (!c.Path.empty()) {
      EXPECT_EQ(check.Path, c.Path) << c.Name;
    }
    if (c.Verdict == TExportVerdict::Refused) {
      EXPECT_FALSE(check.Reason.empty()) << c.Name;
    }
  }
}

TEST_F(ViewerHostSettingsFile, AddressesOpenWithTheOpenerAsItsOneArgument) {
  // An opener of our own on PATH that writes down what it was given.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path seen = dir_ / "seen.txt";
  {
    // The block closes the script before it is run. Its text must be written out by then, and
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream script(bin / kAddressOpenerProgram);
    // printf repeats its format for each argument, so the count comes first and then every
    // argument, each followed by a bar: one argument u gives "1|u|". Appending would make a second
    // run show up as well.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" << seen.string() << "'\n";
  }
  // A file written by a stream is not executable, so it could not be started from PATH.
  fs::permissions(bin / kAddressOpenerProgram, fs::perms::owner_all);
  // Keep must come first, since the next line takes the old PATH from saved_. Our folder goes in
  // front of it so that this opener is found before an installed one.
  Keep("PATH");
  setenv("PATH", (bin.string() + ":" + saved_["PATH"].second).c_str(), 1);
  // Put through a shell, this would fall apart at the spaces, run touch after the semicolon and
  // expand $(id). The file "pwned" would then betray it.
  const std::string tricky = "http://127.0.0.1:8080/a b?x=1;touch '" + (dir_ / "pwned").string() + "'&y=$(id)";
  pid_t pid = 0;
  std::string error;
  ASSERT_TRUE(OpenAddress(tricky, &pid, error)) << error;
  int status = 0;
  // The opener runs as a process of its own; reading the file before it has ended could find it
  // empty or half written.
  waitpid(pid, &status, 0);
  std::ifstream in(seen);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "1|" + tricky + "|");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  // Other schemes and plain paths are refused, and so is an http address with a line break in it.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://h/x", "mailto:a@b", "/tmp/x",
                              "http://h/x\nrm -rf /"}) {
    EXPECT_FALSE(OpenAddress(refused, &pid, error)) << refused;
  }
}

// The one judge of a page's roads: each road with and without a page, for
// a page's step and for the user's own.
TEST_F(ViewerHostSettingsFile, EveryRoadOfAPageIsJudgedByOneRule) {
  const TViewerHostSettings settings = TViewerHostSettings::Make("127.0.0.1:8080", (dir_ / "Exports").string());
  const std::string folder = settings.ExportFolder();
  // The file must exist before the judging starts: its presence alone turns the verdict for
  // "there.pdf" from Inside to Asked.
  std::ofstream(dir_ / "Exports" / "there.pdf") << "x";
  std::optional<TViewerOrigin> page;
  // The rules see later changes of page: the loop below sets and clears it without building them
  // anew. So page has to outlive them.
  const TPageRules rules(settings, page);
  constexpr auto In = TExportVerdict::Inside, Ask = TExportVerdict::Asked, No = TExportVerdict::Refused;
  struct Case {
    TPageRoad Road;
    std::string Target;
    // True for a step the page takes, false for the user's own action.
    bool ByPage;
    TExportVerdict WithPage, WithoutPage;
  };
  // ByPage matters for the printer and for opening a file: with a page, its own step is asked
  // while the user's click goes through. It loosens nothing else: a javascript address and a
  // server that is not allowed are refused for the user as well.
  const Case cases[] = {
      {TPageRoad::File, "new.pdf", true, In, In},
      {TPageRoad::File, "there.pdf", true, Ask, Ask},  // replacing is asked
      {TPageRoad::File, "/etc/x.pdf", true, Ask, Ask},
      {TPageRoad::File, std::string("a\0b", 3), true, No, No},
      {TPageRoad::Printer, "Orders", true, Ask, In},  // a package file the user opened prints as it says
      {TPageRoad::Printer, "Orders", false, In, In},  // the user's own click
      {TPageRoad::Command, folder + "/new.html", true, Ask, In},
      {TPageRoad::Command, folder + "/new.html", false, In, In},
      {TPageRoad::Command, "https://example.com/help", true, In, In},
      {TPageRoad::Command, "file:///etc/passwd", true, No, No},
      {TPageRoad::Command, "javascript:alert(1)", false, No, No},
      {TPageRoad::Network, "http://127.0.0.1:8080/sales/ostrareport/ReportEngine.jsp?x", true, In, In},
      {TPageRoad::Network, "http://127.0.0.1:9090/elsewhere", true, No, No},  // neither the page's nor allowed
      {TPageRoad::Network, "http://localhost:8080/", false, No, No},
      {TPageRoad::Network, "ftp://127.0.0.1:8080/", true, No, No},
  };
  for (const bool withPage : {true, false}) {
    if (withPage) page = Origin("http://127.0.0.1:8080/sales/reports");
    else page.reset();
    for (const Case& c : cases) {
      TPageReach reach{c.Road, c.Target, c.ByPage};
      const TPageVerdict v = rules.Judge(reach);
      EXPECT_EQ(static_cast<int>(v.Verdict), static_cast<int>(withPage ? c.WithPage : c.WithoutPage))
          << PageRoadName(c.Road) << " " << c.Target << (withPage ? " with a page" : " without");
      // An asked verdict is of use only with a question to put to the user, and a refusal with a
      // reason to show.
      if (v.Verdict == TExportVerdict::Asked) {
        EXPECT_FALSE(v.Question.empty());
      }
      if (v.Verdict == TExportVerdict::Refused) {
        EXPECT_FALSE(v.Reason.empty());
      }
    }
  }
  // The file a page's write goes to is the absolute one the question names.
  page = Origin("http://127.0.0.1:8080/");
  const TPageVerdict there = rules.Judge({TPageRoad::File, "there.pdf", true});
  EXPECT_EQ(there.Target, folder + "/there.pdf");
  EXPECT_NE(there.Question.find(folder + "/there.pdf"), std::string::npos);
  // A page's calls, by what their member reaches.
  const auto verdictOf = [&](int32_t member, const std::vector<TPageCallArg>& args) {
    // Judged with the page set above, since the loop ended with none.
    return static_cast<int>(rules.JudgePageCall(member, args).Verdict);
  };
  const TPageCallArg text{TPageCallArg::String, "", 0}, no{TPageCallArg::Boolean, {}, 0};
  // The file name is the second argument and gets the same verdict as on the file road.
  EXPECT_EQ(verdictOf(formx::kDispExportToFile, {text, {TPageCallArg::String, "/etc/x.pdf", 0}, no, text}),
            static_cast<int>(Ask));
  EXPECT_EQ(verdictOf(formx::kDispExportToFile, {text, {TPageCallArg::Number, "1.5", 1.5}, no, text}),
            static_cast<int>(No));  // a number would reach the control as the text "1.500000"
  EXPECT_EQ(verdictOf(formx::kDispExportToFile, {text, {TPageCallArg::Window, {}, 0}, no, text}), static_cast<int>(No));
  // The type is accepted here as the number 0; 2 is refused, and so is a Boolean true, which is
  // not taken for the number 1.
  EXPECT_EQ(verdictOf(formx::kDispVessaReportViewerType, {{TPageCallArg::Number, "2", 2}}), static_cast<int>(No));
  EXPECT_EQ(verdictOf(formx::kDispVessaReportViewerType, {{TPageCallArg::Boolean, {}, 1}}), static_cast<int>(No));
  EXPECT_EQ(verdictOf(formx::kDispVessaReportViewerType, {{TPageCallArg::Number, "0", 0}}), static_cast<int>(In));
  // This member is let through even with an argument.
  EXPECT_EQ(verdictOf(formx::kDispGetPageCount, {text}), static_cast<int>(In));
}

TEST(ViewerHostRules, AskingTheUserAPagesQuestion) {
  auto scripted = std::make_unique<TScriptedUiService>();
  // The pointer is taken before ownership moves to InstallUiService, to queue answers and read
  // what was asked. It must not be used once the previous service is back.
  TScriptedUiService* ui = scripted.get();
  auto previous = InstallUiService(std::move(scripted));
  // Answers are used up in order: Yes for the first question, No for the second, none for the
  // third.
  ui->Answers.push_back({IDYES, {}});
  ui->Answers.push_back({IDNO, {}});
  const std::string question = "The page asks to write the file\n/tmp/x.pdf\noutside your export folder. Allow it?";
  // -1 means that no answer was given beforehand, so the user is asked.
  EXPECT_TRUE(AskPage(question, -1));
  EXPECT_FALSE(AskPage(question, -1));
  EXPECT_FALSE(AskPage(question, -1));  // no answer queued: the default button, No
  ASSERT_EQ(ui->Asked.size(), 3u);
  EXPECT_NE(ui->Asked[0].Text.find("/tmp/x.pdf"), std::string::npos);
  // A scripted run's --yes / --no answer without asking.
  EXPECT_TRUE(AskPage(question, 1));
  EXPECT_FALSE(AskPage(question, 0));
  // Still three: neither of the two calls above reached the service.
  EXPECT_EQ(ui->Asked.size(), 3u);
  // The service is shared by the process, so later tests would otherwise meet the scripted one.
  InstallUiService(std::move(previous));
}

}  // namespace
}  // namespace vr
