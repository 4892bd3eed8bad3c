// The parts of vessa-server below HTTP: its configuration reader, the
// command body reader the viewer's requests go through, and the plug-in
// command runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "server/host/TCommandBody.h"
#include "server/host/TPluginRunner.h"
#include "server/host/TPublicAddress.h"
#include "server/host/TServerConfig.h"

namespace vr {
namespace {

// One text mixes given and omitted keys, so the checks cover both parsing and defaults. The second
// argument of Parse is the folder against which relative paths are resolved.
TEST(ServerConfig, ReadsApplicationsAndPagesWithDefaults) {
  const TServerConfig c = TServerConfig::Parse(
      "# comment\n[server]\nport = 0\nthreads = 4\n\n"
      "[application sales]\ncontext = sales/\nproject = proj/Sales.ldr\nviewer_version = 2,1,0,90\n"
      "plugin = bin/hook  --flag   two\n"
      "[page monthly]\nreports = Monthly , Regions,\nparam = Year=2024\nparam = Note=a=b\nview = ID=Rep2;width=640\n"
      "answer = PACKAGE\n",
      "/srv/site");
  EXPECT_EQ(c.Listen, "127.0.0.1");
  // Zero is a valid port here, although the mistakes test below shows that zero threads are
  // refused.
  EXPECT_EQ(c.Port, 0);
  EXPECT_EQ(c.Threads, 4);
  // The limits of the connections, by default.
  EXPECT_EQ(c.MaxBodyMb, 256);
  EXPECT_EQ(c.HeaderTimeout, 10);
  EXPECT_EQ(c.IoTimeout, 10);
  EXPECT_EQ(c.BodyTimeout, 120);
  EXPECT_EQ(c.ReplyTimeout, 120);
  EXPECT_EQ(c.PerAddress, 0);
  EXPECT_EQ(c.StopGrace, 3);
  ASSERT_EQ(c.Applications.size(), 1u);
  const TServerApplicationConfig& app = c.Applications[0];
  // The context "sales/" gains a leading slash and loses the trailing one.
  EXPECT_EQ(app.Context, "/sales");
  // "proj/Sales.ldr" is split into a folder, made absolute, and a name without its extension. The
  // connection and data folders are not given, so they follow from the project folder.
  EXPECT_EQ(app.ProjectFolder, "/srv/site/proj");
  EXPECT_EQ(app.ProjectName, "Sales");
  EXPECT_EQ(app.ConnectionFolder, "/srv/site/proj");
  EXPECT_EQ(app.DataFolder, "/srv/site/proj/data");
  EXPECT_EQ(app.ExportService, "VessaExportService");
  EXPECT_EQ(app.PageType, "");  // the page engine's own
  // The command is split at runs of blanks, so the three spaces before "two" make no empty
  // argument. Only the program's own path is made absolute; the later words stay as written.
  EXPECT_EQ(app.PluginArgv, (std::vector<std::string>{"/srv/site/bin/hook", "--flag", "two"}));
  ASSERT_EQ(c.Pages.size(), 1u);
  const TServerPageConfig& page = c.Pages[0];
  // The page names no application, which is accepted because there is just one. With two
  // applications the same omission is an error, as a case below shows.
  EXPECT_EQ(page.Application, "sales");
  EXPECT_EQ(page.Path, "/monthly");
  // Blanks around the names are trimmed, and the trailing comma adds no empty report.
  EXPECT_EQ(page.Reports, (std::vector<AnsiString>{"Monthly", "Regions"}));
  ASSERT_EQ(page.Params.size(), 2u);
  // Only the first "=" separates name from value, so "Note=a=b" gives Note and "a=b". Repeated
  // param keys add up in file order.
  EXPECT_EQ(page.Params[1].first, "Note");
  EXPECT_EQ(page.Params[1].second, "a=b");
  // The answer was written as PACKAGE, so the word is matched in any case.
  EXPECT_TRUE(page.AnswerPackage);
  EXPECT_EQ(page.Title, "monthly");
}

// The configuration is read as UTF-8 and its text is kept in code page 936. That holds for section
// names as well as values, so the expected strings must be converted before comparing.
TEST(ServerConfig, KeepsNonAsciiTextAsSystemText) {
  const TServerConfig c = TServerConfig::Parse(
      "[application 销售]\nproject = /p/Sales.ldr\n[page city]\nparam = City=上海\ntitle = 城市订单\n", "/");
  EXPECT_EQ(c.Applications[0].Name, Utf8ToCp936("销售"));
  EXPECT_EQ(c.Pages[0].Params[0].second, Utf8ToCp936("上海"));
  EXPECT_EQ(c.Pages[0].Title, Utf8ToCp936("城市订单"));
}

// The word in the file is stored as a digit in text form, and "ASP" shows that case does not
// matter. Without the key the value stays empty, as the first test checks.
TEST(ServerConfig, PageTypeNamesTheKindOfPages) {
  for (const auto& [text, type] : {std::pair{"jsp", "0"}, {"ASP", "1"}, {"aspx", "2"}}) {
    const TServerConfig c =
        TServerConfig::Parse(std::string("[application a]\nproject = /p/A.ldr\npage_type = ") + text + "\n", "/");
    EXPECT_EQ(c.Applications[0].PageType, type) << text;
  }
}

TEST(ServerConfig, RefusesMistakesWithTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[application a]\nproject = /p/A.ldr\nprojct = x\n", "line 3: unknown key \"projct\""},
      {"port = 1\n", "line 1: \"port\" stands before any section"},
      {"[server]\nport = 70000\n[application a]\nproject = /p/A.ldr\n", "line 2: \"70000\" is not a number"},
      {"[server]\nthreads = 0\n[application a]\nproject = /p/A.ldr\n", "line 2: \"0\" is not a number"},
      {"[server]\nmax_body_mb = 0\n[application a]\nproject = /p/A.ldr\n", "line 2: \"0\" is not a number"},
      {"[server]\nheader_timeout = -1\n[application a]\nproject = /p/A.ldr\n", "line 2: \"-1\" is not a number"},
      {"[serve]\n", "unknown section \"serve\""},
      {"[server]\n", "no [application NAME] is configured"},
      {"[application a]\n", "names no project file"},
      {"[application a]\nproject = /p/A.txt\n", "must end in \".ldr\""},
      {"[application a]\nproject = /p/A.ldr\n[application b]\nproject = /p/B.ldr\n", "share the context path"},
      {"[application a]\nproject = /p/A.ldr\ncontext = /x\n[application b]\nproject = /p/B.ldr\n[page p]\n",
       "must name its application"},
      {"[application a]\nproject = /p/A.ldr\n[page p]\napplication = z\n", "unknown application \"z\""},
      {"[application a]\nproject = /p/A.ldr\n[page p]\n[page q]\npath = /p\n", "share the path"},
      {"[application a]\nproject = /p/A.ldr\nplugin = hook\n", "by its path"},
      {"[application a]\nproject = /p/A.ldr\nexport_service = a/b\n", "one page name"},
      {"[application a]\nproject = /p/A.ldr\npage_type = php\n", "jsp, asp or aspx"},
      {"[application a]\nproject = /p/A.ldr\n[page p]\nanswer = both\n", "\"page\" or \"package\""},
      {"[application a]\nproject = /p/A.ldr\n[page p]\nparam = novalue\n", "Name=Value"},
      {"[application a]\nproject = /p/A.ldr\n[page p]\npath = /a b\n", "may not hold"},
      {"[application a\n", "must end with \"]\""},
      {"[application a]\nproject = /p/\xff.ldr\n", "not UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      TServerConfig::Parse(c.text, "/base", "site.conf");
      // Reached only when Parse accepted the text. The failure is recorded without leaving the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EServerConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, so this requires the
      // message to begin with the file name given to Parse.
      EXPECT_EQ(std::string(e.what()).rfind("site.conf", 0), 0u) << e.what();
    }
  }
}

// The first half parses single base addresses. The second resolves an address from the request and
// changes one input at a time: the sender, then the headers.
TEST(PublicAddress, BaseAddressesAndPrefixes) {
  struct TCase {
    const char* Text;
    bool Ok;
    const char* Scheme;
    const char* Host;
    int Port;
    const char* Prefix;
  };
  // The accepted rows show the normal form: the scheme in lower case, port 443 filled in for
  // https, the trailing slash dropped from the prefix and the brackets kept around an IPv6 host.
  // The refused rows are another scheme, a user part, a query, a ".." segment, port 0 and an empty
  // host.
  for (const TCase& c : std::vector<TCase>{
           {"https://r.example", true, "https", "r.example", 443, ""},
           {"HTTP://r.example:8080/a/b/", true, "http", "r.example", 8080, "/a/b"},
           {"https://[::1]:9443/x", true, "https", "[::1]", 9443, "/x"},
           {"ftp://r.example", false, "", "", 0, ""},
           {"https://user@r.example", false, "", "", 0, ""},
           {"https://r.example/a?b", false, "", "", 0, ""},
           {"https://r.example/a/../b", false, "", "", 0, ""},
           {"https://r.example:0", false, "", "", 0, ""},
           {"https://", false, "", "", 0, ""},
       }) {
    SCOPED_TRACE(c.Text);
    TPublicAddress a;
    std::string why;
    // The address is compared only for accepted rows; a refused row must instead leave a reason in
    // why.
    ASSERT_EQ(ParsePublicBase(c.Text, a, why), c.Ok) << why;
    if (!c.Ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(a.Scheme, c.Scheme);
    EXPECT_EQ(a.Host, c.Host);
    EXPECT_EQ(a.Port, c.Port);
    EXPECT_EQ(a.Prefix, c.Prefix);
  }
  // Forwarded headers count only from a trusted sender.
  const std::string proto = "https", host = "front.example", prefix = "/p";
  // The structure holds addresses of the three strings above, so they must outlive it. Each header
  // is passed by pointer, and the last call below passes none.
  const TForwardedHeaders fwd{&proto, &host, &prefix};
  const std::string hostHeader = "10.0.0.5:8080";
  TPublicAddress a;
  std::string why;
  ASSERT_TRUE(ResolvePublicAddress(nullptr, {"127.0.0.1"}, "10.0.0.9", fwd, &hostHeader, "0.0.0.0", 8080, a, why));
  EXPECT_EQ(a.Scheme, "http");
  EXPECT_EQ(a.Host, "10.0.0.5");
  EXPECT_EQ(a.Prefix, "");
  // Only the sender differs from the call before. The forwarded host carries no port, so 443
  // follows from https, and neither the 8080 of the Host header nor the listening port is used.
  ASSERT_TRUE(ResolvePublicAddress(nullptr, {"127.0.0.1"}, "127.0.0.1", fwd, &hostHeader, "0.0.0.0", 8080, a, why));
  EXPECT_EQ(a.Scheme, "https");
  EXPECT_EQ(a.Host, "front.example");
  EXPECT_EQ(a.Port, 443);
  EXPECT_EQ(a.Prefix, "/p");
  // No Host header at all: the listening address.
  ASSERT_TRUE(ResolvePublicAddress(nullptr, {}, "10.0.0.9", {}, nullptr, "127.0.0.1", 8080, a, why));
  EXPECT_EQ(a.Host, "127.0.0.1");
  EXPECT_EQ(a.Port, 8080);
}

// The good text shows that list items are trimmed and that IPv6 addresses are taken.
TEST(ServerConfig, PublicAddressAndProxiesAreChecked) {
  const TServerConfig c = TServerConfig::Parse(
      "[server]\npublic_url = https://r.example/p\ntrusted_proxies = 127.0.0.1, ::1\n"
      "[application a]\nproject = a.ldr\n",
      "/srv");
  EXPECT_EQ(c.PublicUrl, "https://r.example/p");
  EXPECT_EQ(c.TrustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  for (const char* bad : {"public_url = r.example", "trusted_proxies = proxy.example"}) {
    try {
      TServerConfig::Parse(std::string("[server]\n") + bad + "\n[application a]\nproject = a.ldr\n", "/srv");
      ADD_FAILURE() << bad << " was taken";
    } catch (const EServerConfigError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

// A caller can handle an unreadable file and a faulty one with the same exception type.
TEST(ServerConfig, MissingFileIsAClearError) {
  EXPECT_THROW(TServerConfig::LoadFromFile("/nonexistent/vessa.conf"), EServerConfigError);
}

// Join and Split are checked against each other first, then Split alone on texts that Join would
// not produce.
TEST(CommandBody, SplitsAsTheViewerDoes) {
  // A document and two blocks, joined and split again.
  TCommandBody body;
  body.CommandText = "PENvbW1hbmQ+";
  body.Add("A", "first");
  // 57 bytes fill a Base64 line of 76 characters, so 58 is the smallest length that needs a second
  // line.
  body.Add("B", std::string(58, 'x'));
  const std::string text = body.Join();
  // The length adds up the 12 characters of the command, the 8 of "@[<Data=" and the 3 of "A>$".
  EXPECT_EQ(text.substr(0, 12 + 8 + 3), "PENvbW1hbmQ+@[<Data=A>$");
  const TCommandBody back = TCommandBody::Split(text);
  EXPECT_EQ(back.CommandText, "PENvbW1hbmQ+");
  ASSERT_EQ(back.Blocks.size(), 2u);
  EXPECT_EQ(back.Data("a"), "first");  // any case
  EXPECT_EQ(back.Data("B"), std::string(58, 'x'));
  EXPECT_NE(back.Find("B")->Payload.find("\r\n"), std::string::npos);  // 58 bytes: two lines
  // An empty name gives the first block.
  EXPECT_EQ(back.Data(""), "first");
  // Find gives null for an unknown name while Data gives an empty string, so only Find tells a
  // missing block from an empty one.
  EXPECT_EQ(back.Find("C"), nullptr);
  EXPECT_EQ(back.Data("C"), "");

  // Split accepts damaged text without an error and keeps what it can read. In the nameless case
  // the eight bytes passed over as the next marker are "@@[<Data", one character early, so the
  // name read up to ">" is "=Y" and not "Y".
  const struct {
    std::string text;
    std::string command;
    std::vector<std::pair<std::string, std::string>> blocks;  // name, decoded payload
  } cases[] = {
      {"only a document", "only a document", {}},
      {"not xml@[<Data=X>$YWJj]@", "not xml", {{"X", "abc"}}},
      // A nameless block is dropped but its payload is not passed over, so
      // its closing "@" starts the next marker (the viewer reads it so too).
      {"d@[<Data=>$YWJj]@@[<Data=Y>$YWJj]@", "d", {{"=Y", "abc"}}},
      {"d@[<Data=Z>$YWJj", "d", {{"Z", "abc"}}},                    // no "]": up to the end
      {"d@[<Data=Q", "d", {{"Q", ""}}},                             // no ">": name up to the end
      {"d@short", "d", {}},                                         // fewer than 8 bytes after "@"
      {"", "", {}},
  };
  for (const auto& c : cases) {
    const TCommandBody b = TCommandBody::Split(c.text);
    EXPECT_EQ(b.CommandText, c.command) << c.text;
    // The counts must agree before the loop below indexes both lists.
    ASSERT_EQ(b.Blocks.size(), c.blocks.size()) << c.text;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(b.Blocks[i].Name, c.blocks[i].first) << c.text;
      // Blocks keep their payload encoded, so it is decoded here for the comparison.
      EXPECT_EQ(DecodeBase64(b.Blocks[i].Payload), c.blocks[i].second) << c.text;
    }
  }
  // A ">" ends the name in the marker, so a name holding one could not be read back and Add
  // refuses it.
  EXPECT_ANY_THROW(body.Add("a>b", "x"));
}

TEST(PluginRunner, ArgumentsOutputStatusAndFailures) {
  // The "sh" after the script becomes $0 and "a b;c" becomes $1. The argument arrives whole, blank
  // and semicolon included, and the variable's value is printed as text: the shell does not run a
  // "$(id)" that comes out of an expansion.
  const TPluginResult echo = RunPluginCommand({"/bin/sh", "-c", "printf '%s|%s' \"$1\" \"$VESSA_X\"; exit 0", "sh",
                                               "a b;c"},
                                              {{"VESSA_X", "$(id)"}}, 10);
  EXPECT_TRUE(echo.Succeeded()) << echo.Error;
  EXPECT_EQ(echo.Output, "a b;c|$(id)");

  const TPluginResult failed = RunPluginCommand({"/bin/sh", "-c", "exit 7"}, {}, 10);
  // Started and Succeeded differ here: the command ran, but its exit status was not zero.
  EXPECT_TRUE(failed.Started);
  EXPECT_EQ(failed.ExitStatus, 7);
  EXPECT_FALSE(failed.Succeeded());

  // A program that cannot be started is reported in the result, with its path in Error, and not by
  // an exception.
  const TPluginResult missing = RunPluginCommand({"/nonexistent/plugin"}, {}, 10);
  EXPECT_FALSE(missing.Started);
  EXPECT_NE(missing.Error.find("/nonexistent/plugin"), std::string::npos);

  // A command whose child keeps the output open is stopped with its group.
  const auto start = std::chrono::steady_clock::now();
  // The background sleep inherits the output, so stopping the shell alone would leave the reader
  // waiting up to 20 seconds. With a limit of 1 second, the bound of 5 leaves room for a slow
  // machine yet still catches such a wait.
  const TPluginResult slow = RunPluginCommand({"/bin/sh", "-c", "sleep 20 & sleep 20"}, {}, 1);
  EXPECT_TRUE(slow.TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  // Standard input is empty, not the server's.
  const TPluginResult input = RunPluginCommand({"/bin/sh", "-c", "cat; echo done"}, {}, 5);
  EXPECT_EQ(input.Output, "done\n");
}

}  // namespace
}  // namespace vr
