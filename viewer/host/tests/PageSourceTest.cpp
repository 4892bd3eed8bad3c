// The page reader of vessa-viewer: the real server's page, then the corners
// of tags, character references, script calls and character sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/Cp936.h"
#include "server/tests/ServerProcess.h"
#include "viewer/host/TViewerPageFetch.h"
#include "viewer/host/TViewerPageSource.h"
#include "viewer/tests/LoopbackHttp.h"

namespace vr {
namespace {

using testing_server::TServerProcess;

// The sample server project, served by the real vessa-server on loopback.
class SampleServer {
 public:
  // Port 0 lets the system pick a free port, so tests can run beside other servers and must ask
  // Server() for the address. The configuration is written and closed before the server starts,
  // because the server is given it by name.
  SampleServer() {
    dir_ = std::filesystem::temp_directory_path() / ("vessa-viewer-host-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string samples = VESSA_BINARY_DIR "/samples/";
    std::ofstream(dir_ / "server.conf") << "[server]\nlisten = 127.0.0.1\nport = 0\n\n"
                                        << "[application sales]\ncontext = /sales\nproject = " << samples
                                        << "server/Sales.ldr\nviewer_version = 2,1,0,90\ndata = " << samples
                                        << "server/data\n\n[page orders]\nreports = OrdersByCustomer\n"
                                        << "title = Orders &amp; customers\n";
    server_ = std::make_unique<TServerProcess>((dir_ / "server.conf").string(), (dir_ / "server.log").string());
  }
  ~SampleServer() {
    // The server is stopped before its folder goes, as its configuration and log lie there. The
    // removal reports into ec, since an exception leaving a destructor would end the program.
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Valid as long as the SampleServer lives.
  TServerProcess& Server() { return *server_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<TServerProcess> server_;
};

TEST(ViewerPageSource, TheServersPageGivesTheObjectAndItsTwoCalls) {
  SampleServer sample;
  // Without a port there is no address to fetch, so the test stops here and shows the server's
  // log.
  ASSERT_GT(sample.Server().Port(), 0) << sample.Server().Log();
  TFetchedPage page;
  std::string error;
  ASSERT_TRUE(FetchPage(sample.Server().Url("/sales/orders"), page, error)) << error;
  // The answer's content type goes along because a charset named there comes before the page's
  // own.
  const TViewerPageSource source = TViewerPageSource::Parse(page.Body, page.ContentType);
  ASSERT_TRUE(source.HasObject());
  EXPECT_EQ(source.ObjectId(), "RepViewer");
  EXPECT_EQ(source.Width(), "100%");
  EXPECT_EQ(source.Charset(), "utf-8");
  // The test stops on a wrong count, since the lines below index both calls.
  ASSERT_EQ(source.Calls().size(), 2u);
  const TPageCall& init = source.Calls()[0];
  EXPECT_EQ(init.Method, "InitApplication");
  ASSERT_EQ(init.Args.size(), 2u);
  // window and document are no text, so they travel as kinds of their own for the host to fill in.
  EXPECT_EQ(init.Args[0].ArgKind, TPageCallArg::Window);
  EXPECT_EQ(init.Args[1].ArgKind, TPageCallArg::Document);
  const TPageCall& load = source.Calls()[1];
  EXPECT_TRUE(load.Understood) << load.Problem;
  EXPECT_EQ(load.Method, "ReportInit");
  ASSERT_EQ(load.Args.size(), 1u);
  EXPECT_EQ(load.Args[0].ArgKind, TPageCallArg::String);
  // The package text of the hidden text area: base64 lines.
  EXPECT_GT(load.Args[0].Text.size(), 200u);
  // Looks for the first character that is neither base64 nor a line break. Finding none shows that
  // no markup or stray text of the page got into the package.
  EXPECT_EQ(load.Args[0].Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
            std::string::npos);
}

TEST(ViewerPageSource, FetchRefusesAMissingPageAndAnotherScheme) {
  SampleServer sample;
  ASSERT_GT(sample.Server().Port(), 0);
  TFetchedPage page;
  std::string error;
  EXPECT_FALSE(FetchPage(sample.Server().Url("/sales/no-such-page"), page, error));
  // The error carries the HTTP status, so the user can tell a missing page from a server that does
  // not answer.
  EXPECT_NE(error.find("404"), std::string::npos) << error;
  EXPECT_FALSE(FetchPage("file:///etc/passwd", page, error));
  EXPECT_NE(error.find("only http and https"), std::string::npos) << error;
}

TEST(ViewerPageSource, FetchFollowsARedirectOnlyToTheSameServer) {
  LoopbackHttp other, same;
  other.Answer(200, "elsewhere");
  same.Answer(200, "here");
  LoopbackHttp first;
  // The other server is already up, so its address, with its own port, can be named in the
  // redirect.
  first.Answer(302, "", "Location: " + other.Url() + "\r\n");
  TFetchedPage page;
  std::string error;
  EXPECT_FALSE(FetchPage(first.Url(), page, error));
  EXPECT_NE(error.find("another server"), std::string::npos) << error;
  // The redirect is refused before it is followed: the other server has recorded nothing.
  EXPECT_TRUE(other.Bodies().empty());
  // (Another port of the same host is another origin too.) A path of the
  // same origin is followed; one that sends back to itself is a loop, said
  // as such, after one hop.
  LoopbackHttp hop;
  // This server gives the same answer to every request: /cmd leads to /next, and /next leads to
  // itself. The second redirect names an address already visited, so the fetch ends after two
  // requests.
  hop.Answer(301, "", "Location: /next\r\n");
  EXPECT_FALSE(FetchPage(hop.Url(), page, error));
  EXPECT_NE(error.find("redirect loop"), std::string::npos) << error;
  const auto paths = hop.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/cmd");
  EXPECT_EQ(paths[1], "/next");
}

// The class id marks the viewer's object. It is in lower case here and in upper case further down,
// and both must be found. The tag is left open so that each test can add parameters or close it.
constexpr const char* kObject = "<object id=\"V\" classid=\"CLSID:0e0f9e58-9524-4509-b71c-a06de56a6d0b\">";

TEST(ViewerPageSource, ScriptCallsAndTheirArguments) {
  const std::string page = std::string("<html><head><title> A &amp; B </title></head><body>") + kObject +
                           "<param name=\"Caption\" value=\"Sales &quot;2024&quot;\"><PARAM NAME=Color VALUE=255>"
                           "</object><object classid=\"clsid:00000000-0000-0000-0000-000000000000\">"
                           "<param name=\"Other\" value=\"x\"></object>"
                           "<textarea id=\"T\">a &lt;b&gt; &#x4E2D;&#25991;</textarea>"
                           "<input name=\"N\" value=\"&amp;v\">"
                           "<script>\n"
                           "// document.V.Hidden(1);\n"
                           "/* document.V.Hidden(2); */\n"
                           "var s = \"document.V.Hidden(3)\";\n"
                           "document.V.InitApplication(window, document);\n"
                           "document.V.ReportInit(document.all[\"T\"].value);\n"
                           "document.V.ReportInit(document.getElementById('T').value);\n"
                           "document.V.SetParamValue('p\\'q\\u4E2D', \"x\\ty\");\n"
                           "document.V.RePreviewReport(-1);\n"
                           "document.V.CloseErrorFormNum(0x10);\n"
                           "document.V.ExportToFile(\"\", \"a.pdf\", false, document.all.N.value);\n"
                           "document.V.InsertReport(\"a\" + name);\n"
                           "document.V.Caption = 'x';\n"
                           "document.W.ReportInit('elsewhere');\n"
                           "document.V.ReportInit(document.all['Missing'].value);\n"
                           "document.V.GetVessaVersion();\n"
                           "</script></body></html>";
  const TViewerPageSource source = TViewerPageSource::Parse(page);
  ASSERT_TRUE(source.HasObject());
  EXPECT_EQ(source.ObjectId(), "V");
  EXPECT_EQ(source.Title(), "A & B");
  // The parameter of the second object is missing because its class id is a different one.
  // Upper-case tags and values without quotes are read all the same.
  ASSERT_EQ(source.Params().size(), 2u);
  EXPECT_EQ(source.Params()[0], (std::pair<std::string, std::string>("Caption", "Sales \"2024\"")));
  EXPECT_EQ(source.Params()[1], (std::pair<std::string, std::string>("Color", "255")));
  const auto& calls = source.Calls();
  // Of the fifteen statements and comments that name a member, the three Hidden ones and the one
  // on W drop out. The others keep the order of the script, which the indexes below rely on.
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[0].Method, "InitApplication");
  // The text area's references are decoded: &#x4E2D; is hexadecimal and &#25991; decimal (6587 in
  // hexadecimal), and together they give the six UTF-8 bytes.
  EXPECT_EQ(calls[1].Args.at(0).Text, "a <b> \xE4\xB8\xAD\xE6\x96\x87");
  // document.all["T"] and getElementById('T') reach the same element.
  EXPECT_EQ(calls[2].Args.at(0).Text, calls[1].Args.at(0).Text);
  EXPECT_EQ(calls[3].Args.at(0).Text, "p'q\xE4\xB8\xAD");
  EXPECT_EQ(calls[3].Args.at(1).Text, "x\ty");
  EXPECT_EQ(calls[4].Args.at(0).ArgKind, TPageCallArg::Number);
  EXPECT_EQ(calls[4].Args.at(0).Value, -1);
  // 0x10 is read as hexadecimal, which makes 16.
  EXPECT_EQ(calls[5].Args.at(0).Value, 16);
  ASSERT_EQ(calls[6].Args.size(), 4u);
  EXPECT_EQ(calls[6].Args[2].ArgKind, TPageCallArg::Boolean);
  // This element has a name but no id, so document.all finds it by name. Its value is decoded like
  // other text of the page.
  EXPECT_EQ(calls[6].Args[3].Text, "&v");
  // Not understood: a concatenation, a property put, a missing element.
  EXPECT_FALSE(calls[7].Understood);
  // A call that cannot be read stays in the list with its member's name, so the host can say what
  // it left out instead of passing over it silently.
  EXPECT_EQ(calls[7].Method, "InsertReport");
  EXPECT_FALSE(calls[8].Understood);
  EXPECT_EQ(calls[8].Method, "Caption");
  EXPECT_FALSE(calls[9].Understood);
  // The problem names the element that was not found, which a page's author needs to know.
  EXPECT_NE(calls[9].Problem.find("Missing"), std::string::npos) << calls[9].Problem;
  EXPECT_TRUE(calls[10].Understood);
  EXPECT_EQ(calls[10].Method, "GetVessaVersion");
  EXPECT_TRUE(calls[10].Args.empty());
}

TEST(ViewerPageSource, PagesWithoutTheViewerOrBroken) {
  struct Case {
    const char* Page;
    bool HasObject;
    size_t Calls;
  };
  // A page may end anywhere. An object cut inside its tag still counts, and so does a call cut
  // inside its arguments. Without the viewer's object no call is taken, even on document.V. Markup
  // inside a comment or a text area is plain text, so it yields neither object nor call.
  const Case cases[] = {
      {"", false, 0},
      {"<object id=V classid=\"clsid:1234\"></object><script>document.V.ReportInit('x')</script>", false, 0},
      {"<object id=V classid=\"clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B\"", true, 0},  // cut inside the tag
      {"<object id=V classid=clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B><script>document.V.ReportInit('x", true, 1},
      {"<object id=V classid=clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B><script>document.V.ReportInit(", true, 1},
      {"<!-- <object id=V classid=clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B> -->", false, 0},
      {"<object id=V classid=clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B><textarea><script>document.V.A()</script>"
       "</textarea>",
       true, 0},
  };
  for (const Case& c : cases) {
    const TViewerPageSource s = TViewerPageSource::Parse(c.Page);
    EXPECT_EQ(s.HasObject(), c.HasObject) << c.Page;
    EXPECT_EQ(s.Calls().size(), c.Calls) << c.Page;
  }
}

TEST(ViewerPageSource, CharacterReferences) {
  // Zero, a surrogate (D800) and a number beyond 10FFFF are no characters, so each becomes U+FFFD.
  // An unknown name, a reference without its semicolon and bad digits stay as they were written.
  const std::pair<const char*, const char*> cases[] = {
      {"a&amp;b", "a&b"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#0;&#xD800;&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&unknown; &amp &#xZZ; &", "&unknown; &amp &#xZZ; &"},
      {"&nbsp;&euro;", "\xC2\xA0\xE2\x82\xAC"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeHtmlEntities(in), out) << in;
}

TEST(ViewerPageSource, TheCharsetOfTheAnswerOrThePage) {
  // 中文 in GBK is D6 D0 CE C4.
  const std::string gbkText = "\xD6\xD0\xCE\xC4";
  // The script holds raw GBK bytes, so the text can come out right only if the page is converted
  // by the charset its own meta tag names.
  const std::string body = std::string("<meta charset=\"GBK\">") + kObject +
                           "</object><script>document.V.SetParamValue('" + gbkText + "', 'x')</script>";
  const TViewerPageSource s = TViewerPageSource::Parse(body);
  // The name is kept in lower case, although the page writes "GBK".
  EXPECT_EQ(s.Charset(), "gbk");
  ASSERT_EQ(s.Calls().size(), 1u);
  EXPECT_EQ(s.Calls()[0].Args.at(0).Text, "\xE4\xB8\xAD\xE6\x96\x87");

  // The older form of the tag names the charset inside its content attribute; gb2312 reads these
  // bytes the same way.
  const std::string equiv = std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") +
                            kObject + "</object><script>document.V.A('" + gbkText + "')</script>";
  EXPECT_EQ(TViewerPageSource::Parse(equiv).Calls().at(0).Args.at(0).Text, "\xE4\xB8\xAD\xE6\x96\x87");

  // The answer's charset wins; bytes that are no UTF-8 become U+FFFD.
  const TViewerPageSource u = TViewerPageSource::Parse(body, "text/html; charset=UTF-8");
  EXPECT_EQ(u.Charset(), "utf-8");
  // Each of the four bytes starts a UTF-8 sequence that the next byte does not continue, so each
  // gives a U+FFFD of its own: four in all, not one for the whole text.
  EXPECT_EQ(u.Calls().at(0).Args.at(0).Text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

  // No meta tag here, so the answer alone decides. Byte E9 is U+00E9 in this charset, which UTF-8
  // writes as C3 A9.
  const TViewerPageSource latin =
      TViewerPageSource::Parse(std::string(kObject) + "</object><script>document.V.A('\xE9')</script>",
                               "text/html;charset=iso-8859-1");
  EXPECT_EQ(latin.Calls().at(0).Args.at(0).Text, "\xC3\xA9");
}

TEST(ViewerPageSource, ScriptEscapesThatMakeNoText) {
  // A lone surrogate and a NUL come through as written, so the host can
  // refuse the text rather than guess: neither converts cleanly.
  const std::string page = std::string(kObject) +
                           "</object><script>document.V.A('\\uD800x', 'a\\0b', '\\uD83D\\uDE00', '\\u{1F600}')</script>";
  const TViewerPageSource s = TViewerPageSource::Parse(page);
  ASSERT_EQ(s.Calls().size(), 1u);
  const auto& args = s.Calls()[0].Args;
  ASSERT_EQ(args.size(), 4u);
  // A high surrogate with no low one after it has no character, so the conversion has to throw
  // rather than put something in its place.
  EXPECT_THROW(Utf8ToCp936(args[0].Text), std::exception);
  // The length is given because the comparison would otherwise end at the NUL and miss a text that
  // was cut short there.
  EXPECT_EQ(args[1].Text, std::string("a\0b", 3));
  // The two halves are joined into one character: 3D times 400, plus 200, plus 10000, all
  // hexadecimal, is 1F600. The braced form in the next argument names the same one directly.
  EXPECT_EQ(args[2].Text, "\xF0\x9F\x98\x80");
  EXPECT_EQ(args[3].Text, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vr
