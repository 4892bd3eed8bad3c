// The command transport against a real HTTP server on loopback: the request
// bodies byte for byte, the reply splitter, the server message and the
// failures (refused connection, HTTP 500) that leave every parameter 0.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "viewer/TVessaServerCommand.h"
#include "viewer/tests/LoopbackHttp.h"

using namespace vr;

namespace {

// Copy of one dialog's fields, taken when it would be shown, so tests can check them after the
// form itself is gone.
struct Shown {
  AnsiString Caption, Message, DetailTitle;
  int AutoClose = 0;
};

// Records every error dialog instead of showing it.
class RecordedErrors {
 public:
  RecordedErrors() {
    // The factory captures this object, so every form made while it is installed writes into this
    // object's Dialogs. The recorder has to be declared before the command runs and to outlive it.
    SetTfOstraReportErrorFormFactory([this] { return std::make_unique<Form>(this); });
  }
  // Takes the factory out again because it holds a pointer to this object. It sets none rather
  // than the one before, so two recorders must not overlap in time.
  ~RecordedErrors() { SetTfOstraReportErrorFormFactory(nullptr); }
  std::vector<Shown> Dialogs;

 private:
  class Form : public TfOstraReportErrorForm {
   public:
    explicit Form(RecordedErrors* owner) : owner_(owner) {}

   protected:
    // Returns at once instead of waiting for a user, which lets Execute run on to its end inside
    // the test.
    void ShowModal() override { owner_->Dialogs.push_back({Caption, Memo1, DetailTitle, AutoCloseSeconds}); }

   private:
    RecordedErrors* owner_;
  };
};

// Frames a payload the way blocks follow the document in requests and replies. The payload has to
// be base64 already: Block("X", EncodeBase64("abc")) gives @[<Data=X>$YWJj]@.
std::string Block(const std::string& name, const std::string& payload) {
  return "@[<Data=" + name + ">$" + payload + "]@";
}

// A reply document as a server page writes it.
std::string ReplyDocument(const char* result, const char* params, const std::string& message = "") {
  std::string xml = std::string("<VessaTrsCommand Command=\"x\" CommandResult=\"") + result +
                    "\"><CommandParams>" + params + "</CommandParams>";
  // The message is base64 inside the XML, and the whole XML is then encoded again below, so a
  // reader has to undo two layers to get the text.
  xml += message.empty() ? "<CommandMessage NeedShow=\"False\"/>"
                         : "<CommandMessage NeedShow=\"True\">" + EncodeBase64(message, 0) + "</CommandMessage>";
  xml += "</VessaTrsCommand>";
  return TOstraXMLParser2::EncodeText(xml, false);
}

}  // namespace

TEST(ServerCommand, RequestBodyIsTheDocumentThenEveryBlock) {
  RecordedErrors errors;
  LoopbackHttp server;
  server.Answer(200, ReplyDocument("True", ""));
  TVessaServerCommand cmd;
  cmd.Clear();
  cmd.Command.NewCommand();
  cmd.Command.SetCommand("VessaReports_SubmitData");
  cmd.Command.SetParam("ReportName", "Sales");
  // The two lengths sit on either side of the line limit. 57 bytes are 19 groups of three and give
  // 19 * 4 = 76 characters, exactly one line; the 58th byte starts another group, so b58 needs a
  // line break and 4 more characters.
  const std::string a57(57, 'a'), b58(58, 'b');
  cmd.AddDataBlock("A", a57, false);
  cmd.AddDataBlock("B", b58, false);
  // Taken before Execute, because the reply replaces the command's document and the request text
  // could not be had from it afterwards.
  const std::string document = cmd.Command.SaveToText(false);
  cmd.Execute(server.Url());

  ASSERT_EQ(server.Bodies().size(), 1u);
  const std::string encodedA = EncodeBase64(a57);
  const std::string encodedB = EncodeBase64(b58);
  ASSERT_EQ(encodedA.size(), 76u);  // one line, no break after it
  ASSERT_EQ(encodedB.size(), 76u + 2 + 4);
  EXPECT_EQ(encodedB.substr(76, 2), "\r\n");
  // The blocks follow in the order they were added, with nothing between the document and the
  // blocks or between one block and the next.
  EXPECT_EQ(server.Bodies()[0], document + Block("A", encodedA) + Block("B", encodedB));
  // The same bytes as the golden body (the document's layout included).
  const std::string golden = std::string(VESSA_TEST_DATA) + "/submit-request.body";
  // With the variable set, the golden file is rewritten from this run's body before it is read, so
  // such a run renews the file and only the comparison above still tests the body.
  if (getenv("VESSA_WRITE_GOLDEN")) WriteFileBytes(golden, server.Bodies()[0]);
  EXPECT_EQ(server.Bodies()[0], ReadFileBytes(golden));
  EXPECT_EQ(document.find("VessaReports_SubmitData"), std::string::npos) << "the text is base64";
  EXPECT_NE(TOstraXMLParser2::DecodeText(document, false).find("VessaReports_SubmitData"), std::string::npos);
  EXPECT_EQ(document.substr(76, 2), "\r\n");
  EXPECT_TRUE(cmd.Command.GetCommandResult());
  EXPECT_TRUE(errors.Dialogs.empty());
}

TEST(ServerCommand, ReplySplitter) {
  const std::string doc = ReplyDocument("True", "<CommandParam ParamName=\"Because\" ParamType=\"2\">1</CommandParam>");
  const std::string abc = EncodeBase64("abc");
  // Each case feeds SplitReply directly, without a server. The result flag and the blocks are
  // checked apart, since a reply whose document can't be read still yields its blocks, with the
  // result False.
  struct Case {
    const char* what;
    std::string reply;
    bool result;
    std::vector<std::pair<std::string, std::string>> blocks;  // name, decoded payload
  } cases[] = {
      {"document only", doc, true, {}},
      {"two blocks", doc + Block("X", abc) + Block("Y", EncodeBase64("de")), true, {{"X", "abc"}, {"Y", "de"}}},
      {"not a document, one block", "garbage" + Block("X", abc), false, {{"X", "abc"}}},
      {"empty name dropped", doc + Block("", abc) + Block("Z", abc), true, {{"Z", "abc"}}},
      {"missing ]", doc + "@[<Data=Q>$" + abc, true, {{"Q", "abc"}}},
      {"short tail", doc + "@[<Dat", true, {}},
      {"line breaks in payload", doc + Block("L", EncodeBase64(std::string(100, 'z'))), true,
       {{"L", std::string(100, 'z')}}},
  };
  for (const auto& c : cases) {
    TVessaServerCommand cmd;
    cmd.SplitReply(c.reply);
    EXPECT_EQ(cmd.Command.GetCommandResult(), c.result) << c.what;
    ASSERT_EQ(cmd.DataBlocks.size(), c.blocks.size()) << c.what;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
      EXPECT_EQ(cmd.DataBlocks[i].Name, c.blocks[i].first) << c.what;
      TMemoryStream out;
      cmd.GetDataBlock(c.blocks[i].first, out);
      EXPECT_EQ(out.Bytes(), c.blocks[i].second) << c.what;
      // The stream is left at its start, so a caller can read the block without seeking first.
      EXPECT_EQ(out.Position(), 0) << c.what;
    }
  }
  // Lookups: another letter case, the empty name, a missing name.
  TVessaServerCommand cmd;
  cmd.SplitReply(doc + Block("Report_Control_SubmitRefshData", abc) + Block("B", EncodeBase64("b")));
  EXPECT_EQ(cmd.Command.GetParam("because").AsInteger(), 1);
  TMemoryStream first, lower, none;
  // An empty name picks the first block. The two payloads differ, \"abc\" and \"b\", so a lookup
  // that took the last one would show.
  cmd.GetDataBlock("", first);
  cmd.GetDataBlock("report_control_submitrefshdata", lower);
  cmd.GetDataBlock("nothing", none);
  EXPECT_EQ(first.Bytes(), "abc");
  EXPECT_EQ(lower.Bytes(), "abc");
  EXPECT_TRUE(none.Bytes().empty());
}

TEST(ServerCommand, ServerMessageIsShown) {
  RecordedErrors errors;
  LoopbackHttp server;
  // The request itself succeeds with 200 and only the command's result is False, so the one dialog
  // expected below comes from the message and not from a transport failure. The bytes above 0x7F
  // must come through both encodings unchanged.
  server.Answer(200, ReplyDocument("False", "", "\xC3\xFB\xD7\xD6 taken"));
  TVessaServerCommand cmd;
  cmd.Command.NewCommand();
  cmd.Execute(server.Url());
  EXPECT_FALSE(cmd.Command.GetCommandResult());
  ASSERT_EQ(errors.Dialogs.size(), 1u);
  EXPECT_EQ(errors.Dialogs[0].Caption, "\xB7\xFE\xCE\xF1\xC6\xF7\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2");
  EXPECT_EQ(errors.Dialogs[0].Message, "\xC3\xFB\xD7\xD6 taken");
  EXPECT_EQ(errors.Dialogs[0].DetailTitle, "\xC7\xEB\xD7\xA2\xD2\xE2\xD2\xD4\xCF\xC2\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2");
  EXPECT_EQ(errors.Dialogs[0].AutoClose, 10);
}

TEST(ServerCommand, FailuresShowTheAddressAndLeaveParametersZero) {
  // A port nobody listens on: bind one, note it, close it.
  const int closedPort = vr::testing::FreeLoopbackPort();

  LoopbackHttp server;
  // A 500 whose body is a perfectly good reply: still a failure.
  server.Answer(500, ReplyDocument("True", "<CommandParam ParamName=\"NeedReLogin\" ParamType=\"3\">True</CommandParam>"));
  const std::string refused = "127.0.0.1:" + std::to_string(closedPort) + "/x";
  for (const std::string& url : {refused, server.Url("/err")}) {
    // Made anew for each address, so the count of one dialog below holds for that address alone.
    RecordedErrors errors;
    TVessaServerCommand cmd;
    cmd.Clear();
    cmd.Command.NewCommand();
    cmd.Command.SetCommand("CheckViewerSnapshot");
    cmd.Execute(url);
    EXPECT_FALSE(cmd.Command.GetCommandResult()) << url;
    // The 500 body carries NeedReLogin as True, so a 0 here shows that nothing of that body was
    // taken over.
    EXPECT_EQ(cmd.Command.GetParam("NeedReLogin").AsInteger(), 0) << url;
    EXPECT_EQ(cmd.Command.GetParam("Because").AsInteger(), 0) << url;
    EXPECT_TRUE(cmd.DataBlocks.empty());
    ASSERT_EQ(errors.Dialogs.size(), 1u) << url;
    EXPECT_EQ(errors.Dialogs[0].Caption, "\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xB4\xED\xCE\xF3");
    const std::string full = CommandUrl(url);
    EXPECT_NE(errors.Dialogs[0].Message.find("\n""URL:" + full + "\r\n"), std::string::npos)
        << errors.Dialogs[0].Message;
  }
}

TEST(ServerCommand, AddressesKeepTheirScheme) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"HTTP://h/p", "HTTP://h/p"},   {"http:h", "http:h"},         {"https://h/p", "https://h/p"},
      {"HttpS://h", "HttpS://h"},     {"h:8080/p", "http://h:8080/p"}, {"", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandUrl(c.in), c.out) << c.in;
}

TEST(ServerCommand, RedirectIsNotFollowed) {
  RecordedErrors errors;
  LoopbackHttp target, server;
  target.Answer(200, ReplyDocument("True", ""));
  // The target would answer with a good reply, so a followed redirect would show both as a True
  // result and as a body recorded there.
  server.Answer(302, "", "Location: " + target.Url() + "\r\n");
  TVessaServerCommand cmd;
  cmd.Command.NewCommand();
  cmd.Execute(server.Url());
  EXPECT_FALSE(cmd.Command.GetCommandResult());
  EXPECT_TRUE(target.Bodies().empty());
  EXPECT_EQ(errors.Dialogs.size(), 1u);
}

TEST(ServerCommand, AHostsRequestCheckRefusesBeforeConnecting) {
  LoopbackHttp server;
  server.Answer(200, ReplyDocument("True", ""));
  std::vector<AnsiString> asked;
  // The check is consulted with the full address before any connection is made. Returning false
  // stops the post, and the reason set here comes back as HttpPost's error.
  SetServerRequestCheck([&asked](const AnsiString& url, AnsiString& reason) {
    asked.push_back(url);
    reason = "not this page's server";
    return false;
  });
  std::string reply;
  AnsiString error;
  EXPECT_FALSE(HttpPost(server.Url(), "body", reply, error));
  EXPECT_EQ(error, "not this page's server");
  EXPECT_TRUE(server.Bodies().empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], server.Url());
  // Removed again: the request goes.
  EXPECT_TRUE(SetServerRequestCheck(nullptr) != nullptr);
  EXPECT_TRUE(HttpPost(server.Url(), "body", reply, error)) << error;
  EXPECT_EQ(server.Bodies().size(), 1u);
}

TEST(ServerCommand, PostRunsInsideTheLentProgressWindow) {
  RecordedErrors errors;
  LoopbackHttp server;
  server.Answer(200, ReplyDocument("True", ""));
  TfProgressForm form;
  // Hidden at first, so that the visible button seen during the request can only be the work of
  // Execute.
  form.Button1Visible = false;
  TVessaServerCommand cmd;
  cmd.ProgressForm = &form;
  cmd.Command.NewCommand();
  // While the request is sent the hide button shows but cannot stop it.
  bool visible = false, enabled = true, running = false;
  // The request check serves as a hook here: it is called while Execute is under way, which makes
  // it the place to look at the form and click its button in mid-request. Returning true lets the
  // post go on.
  const TServerRequestCheck previous = SetServerRequestCheck([&](const AnsiString&, AnsiString&) {
    visible = form.Button1Visible;
    enabled = form.Button1Enabled;
    running = form.Running;
    form.Button1Click();
    return true;
  });
  cmd.Execute(server.Url());
  // Puts the earlier check back, since the lambda refers to locals of this test.
  SetServerRequestCheck(previous);
  EXPECT_TRUE(running);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(form.Terminated);  // the click did nothing
  EXPECT_TRUE(form.Button1Enabled);
  EXPECT_EQ(server.Bodies().size(), 1u);
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_FALSE(form.Label1.empty());
  EXPECT_TRUE(cmd.Command.GetCommandResult());
}
