// The command transport to the report server's pages. See TVessaServerCommand.h.
#include "viewer/TVessaServerCommand.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "engine/TOstraLocalize.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Credentials.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// String-table texts.
constexpr int kTextDetailTitle = 1564;    // 请注意以下提示信息
constexpr int kTextServerCaption = 1565;  // 服务器提示信息
constexpr int kTextConnectCaption = 2086; // 连接服务器错误
constexpr int kTextConnectText = 2087;    // 无法发送数据到服务器，请检查网络是否通顺。详细信息如下：
// The progress label while a request is sent: the text the label is given
// has no string-table entry of its own.
constexpr const char* kSending =
    "\xD5\xFD\xD4\xDA\xB7\xA2\xCB\xCD\xCA\xFD\xBE\xDD\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7...";  // 正在发送数据到服务器...

constexpr std::string_view kBlockOpen = "@[<Data=";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Process-wide: the host program sets its policy at start-up.
TServerRequestCheck& RequestCheck() {
  static TServerRequestCheck check;
  return check;
}

}  // namespace

TServerRequestCheck SetServerRequestCheck(TServerRequestCheck check) {
  return std::exchange(RequestCheck(), std::move(check));
}

bool HttpPost(const AnsiString& url, std::string_view body, std::string& reply, AnsiString& error) {
  reply.clear();
  if (const TServerRequestCheck& check = RequestCheck()) {
    AnsiString reason;
    if (!check(url, reason)) {
      error = reason.empty() ? AnsiString("The request to ") + url + " is refused" : reason;
      return false;
    }
  }
  THttpRequest request;
  request.Url = url;
  request.Post = true;
  request.Body = body;
  THttpReply answer;
  std::string why;
  if (!HttpFetch(request, answer, why)) {
    // The address is named by the caller's message already.
    const std::string prefix = std::string(MaskCredentials(url)) + ": ";
    error = why.compare(0, prefix.size(), prefix) == 0 ? why.substr(prefix.size()) : why;
    return false;
  }
  reply = std::move(answer.Body);
  return true;
}

AnsiString CommandUrl(std::string_view url) {
  if (StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:")) return AnsiString(url);
  return "http://" + AnsiString(url);
}

TVessaServerCommand::TVessaServerCommand() = default;
TVessaServerCommand::~TVessaServerCommand() = default;

void TVessaServerCommand::Clear() {
  DataBlocks.clear();
  RequestStream.clear();
  ReplyStream.clear();
}

void TVessaServerCommand::AddDataBlock(const AnsiString& name, std::string_view data, bool isFile) {
  std::string payload;
  if (isFile) {
    try {
      payload = ReadFileBytes(AnsiString(data));
    } catch (const std::exception&) {
      payload.clear();
    }
  } else {
    payload.assign(data);
  }
  DataBlocks.push_back(TPostFileData{name, EncodeBase64(payload)});
}

void TVessaServerCommand::GetDataBlock(std::string_view name, TMemoryStream& dest) const {
  for (const auto& block : DataBlocks) {
    if (!name.empty() && !SameText(block.Name, name)) continue;
    const std::string bytes = DecodeBase64(block.Data);
    dest.Write(bytes.data(), bytes.size());
    dest.SetPosition(0);
    return;
  }
}

std::string TVessaServerCommand::BuildRequest() const {
  std::string body = Command.SaveToText(false);
  for (const auto& block : DataBlocks) {
    body += kBlockOpen;
    body += block.Name;
    body += ">$";
    body += block.Data;
    body += "]@";
  }
  return body;
}

void TVessaServerCommand::SplitReply(std::string_view reply) {
  DataBlocks.clear();
  RequestStream.clear();
  const size_t at = reply.find('@');
  Command.LoadFromText(reply.substr(0, at), false);
  if (at == std::string_view::npos) return;
  size_t i = at;
  while (i < reply.size()) {
    if (reply[i] != '@') {
      ++i;
      continue;
    }
    if (reply.size() - i < kBlockOpen.size()) break;
    i += kBlockOpen.size();
    size_t end = reply.find('>', i);
    if (end == std::string_view::npos) end = reply.size();
    const std::string_view name = reply.substr(i, end - i);
    i = std::min(end + 2, reply.size());  // past ">$"
    size_t close = reply.find(']', i);
    if (close == std::string_view::npos) close = reply.size();
    // A block without a name is not kept, but its payload and closing "@"
    // are passed over like any other block's, so the "@" that ends it never
    // reads as the start of the next one.
    if (!name.empty()) DataBlocks.push_back(TPostFileData{AnsiString(name), std::string(reply.substr(i, close - i))});
    i = close + 2;  // past "]@"
  }
}

void TVessaServerCommand::PostStep() {
  AnsiString error;
  if (!HttpPost(Url, RequestStream, ReplyStream, error)) {
    ReplyStream.clear();
    AnsiString message = LoadLocaleStr(kTextConnectText);
    message.append("URL:").append(MaskCredentials(Url)).append("\r\n").append(error);
    ShowServerMessage(LoadLocaleStr(kTextConnectCaption), message);
  }
}

void TVessaServerCommand::Execute(const AnsiString& url) {
  try {
    RequestStream += BuildRequest();
    Url = CommandUrl(url);
    if (ProgressForm) {
      // The request cannot be stopped: the hide button shows, disabled,
      // until the reply is in.
      ProgressForm->Label1 = kSending;
      ProgressForm->Button1Visible = true;
      ProgressForm->SetButton1Enabled(false);
      ProgressForm->SetWorkProc([this](TfProgressForm& form) {
        try {
          PostStep();
        } catch (const std::exception&) {
        }
        form.SetButton1Enabled(true);
        form.SetModalResult(1);
      });
      try {
        ProgressForm->Execute();
      } catch (...) {
        ProgressForm->SetButton1Enabled(true);
        ProgressForm->SetWorkProc(nullptr);
        throw;
      }
      ProgressForm->SetButton1Enabled(true);
      ProgressForm->SetWorkProc(nullptr);
    } else {
      PostStep();
    }
    SplitReply(ReplyStream);
    if (Command.GetNeedShow()) {
      const AnsiString text = Command.GetMessageText();
      if (!text.empty()) ShowServerMessage(LoadLocaleStr(kTextServerCaption), text);
    }
  } catch (const std::exception&) {
    // The caller reads what the reply left in Command and DataBlocks.
  }
}

void TVessaServerCommand::ShowServerMessage(const AnsiString& caption, const AnsiString& message) {
  std::unique_ptr<TfOstraReportErrorForm> form = CreateTfOstraReportErrorForm();
  form->AutoCloseSeconds = 10;
  form->DetailTitle = LoadLocaleStr(kTextDetailTitle);
  form->ShowError(caption, message);
}

}  // namespace vr
