// TJsonCommandChannel: drives a viewer control with commands as JSON lines,
// for a page's script, an extension or a test that talks to the program
// hosting the control through a pipe. Each command line gets exactly one
// answer line; the control's events go out as lines of their own.
//
//   {"id":1, "method":"ReportInit", "args":["<package text>"]}
//   {"id":2, "dispid":236}                  a member by dispatch id
//   {"id":3, "get":"Caption"}               a property (name or dispatch id)
//   {"id":4, "put":"Caption", "value":"x"}
// answers
//   {"id":1,"hr":0,"result":null}
//   {"id":2,"hr":-2147352570,"error":"..."}
//   {"event":"OnClick"}   {"event":"OnKeyPress","key":13}
//
// "id" is any JSON value and comes back as it was given (null when the
// command had none or could not be read). Arguments: a JSON string is a
// text, true/false a Boolean, a whole number an integer, null an empty
// value; anything else is refused. Lines are UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/control/TVessaReportDispatch.h"

namespace vr {

// One command as read from its line.
struct TJsonCommand {
  std::string IdJson = "null";  // the command's id as JSON text
  int32_t DispId = 0;
  int32_t Flags = 0;
  std::vector<TDispValue> Args;
};

class TJsonCommandChannel {
 public:
  // The longest command line read (a package text travels inside one).
  static constexpr size_t kMaxLineBytes = size_t(32) << 20;

  using TLineWriter = std::function<void(const std::string& line)>;

  explicit TJsonCommandChannel(IVessaReportFormX& control, TPageResolver pages = {});
  ~TJsonCommandChannel();

  // Runs one command line (a line break at its end is allowed) and answers
  // its answer line, without a line break. Never throws.
  std::string Run(std::string_view line);

  // A sink of the control's events that writes them as lines through the
  // event writer (nothing while none is set). Connect it to the control,
  // or call it from a sink that serves several listeners.
  IVessaReportFormXEvents& Events();
  void SetEventWriter(TLineWriter writer);

  // ---- the reader and writer of the lines ----
  // Reads a command line. On failure answers false with the status and
  // message; command.IdJson then holds the id when it could be read.
  static bool ReadCommand(std::string_view line, TJsonCommand& command, HRESULT& status, AnsiString& error);
  static std::string AnswerLine(const std::string& idJson, HRESULT status, const TDispValue& result,
                                const AnsiString& error);
  static std::string EventLine(std::string_view event, const int16_t* key = nullptr);

 private:
  class TEventLines;
  TVessaReportDispatch dispatch_;
  std::unique_ptr<TEventLines> events_;
};

}  // namespace vr
