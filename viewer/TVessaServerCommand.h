// TVessaServerCommand: one command request to a report server page and its
// reply.
//
// Body of a request and of a reply, with nothing between the pieces:
//   the command document's text (base64 lines of 76 characters, unscrambled)
//   then, per data block: "@[<Data=" name ">$" base64 payload "]@".
//
// The POST runs synchronously inside the lent progress window (or at once
// when none is lent) through libcurl: no redirect is followed, any status but
// 2xx is a failure, https verifies its peer. A failure shows the connection
// error dialog with the address; the reply is then empty, so the command
// reads CommandResult False and every parameter as the integer 0.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TVessaPluginCommand.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TfProgressForm;
class TMemoryStream;

// One named data block; Data holds the payload's base64 text.
struct TPostFileData {
  AnsiString Name;
  std::string Data;
};

// The HTTP POST of the transport and of the engine's package requests:
// body posted to url, the reply's body written to reply. False with the
// client's message in error on a failed connection or a status that is not
// 2xx (the reply then holds what arrived).
bool HttpPost(const AnsiString& url, std::string_view body, std::string& reply, AnsiString& error);

// The check a host program puts in front of every request of HttpPost (the
// viewer's host keeps requests to the origin of the page it shows): true
// lets the request go; false refuses it with the reason in `reason`, and
// HttpPost then fails with that reason without connecting. None is
// installed at first: every request goes.
using TServerRequestCheck = std::function<bool(const AnsiString& url, AnsiString& reason)>;
// Installs the check (an empty one removes it) and returns the previous one.
TServerRequestCheck SetServerRequestCheck(TServerRequestCheck check);

// The address as the transport uses it: unchanged when it begins with
// "http:" or "https:" (any letter case), else "http://" in front.
AnsiString CommandUrl(std::string_view url);

class TVessaServerCommand : public TObject {
 public:
  VR_CLASS_NAME(TVessaServerCommand)
  TVessaServerCommand();
  ~TVessaServerCommand() override;

  std::vector<TPostFileData> DataBlocks;
  std::string RequestStream;
  std::string ReplyStream;
  AnsiString Url;
  TVessaPluginCommand Command;
  TfProgressForm* ProgressForm = nullptr;  // lent by the owner; not owned

  // Frees every block and empties both streams.
  void Clear();
  // Appends a block; with isFile, data names a file whose content is the
  // payload (an unreadable file gives an empty payload).
  void AddDataBlock(const AnsiString& name, std::string_view data, bool isFile);
  // Writes the decoded payload of the block (the first one for an empty
  // name, else the first of that name without regard to case) to dest and
  // rewinds it; nothing when there is no such block.
  void GetDataBlock(std::string_view name, TMemoryStream& dest) const;
  // Sends the request and takes the reply; no error reaches the caller.
  void Execute(const AnsiString& url);
  // The server's message in the report error dialog.
  void ShowServerMessage(const AnsiString& caption, const AnsiString& message);

  // The request body of the current command and blocks.
  std::string BuildRequest() const;
  // Splits reply into Command and DataBlocks.
  void SplitReply(std::string_view reply);

 private:
  void PostStep();
};

}  // namespace vr
