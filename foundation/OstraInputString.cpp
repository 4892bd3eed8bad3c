// The input dialog's entry and the name check.
#include "foundation/OstraInputString.h"

#include "platform/rtl/UiService.h"

namespace vr {

namespace {
// Process-wide: the window library installs it at start-up.
TOstraInputStringProc& Installed() {
  // Being local to the function, the holder is constructed on the first call, so another file's
  // static initialiser can install a dialog early.
  static TOstraInputStringProc p;
  return p;
}
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
}  // namespace

bool IsValidComponentName(std::string_view name) {
  if (name.empty()) return true;
  if (!IsNameStart(name[0])) return false;
  // "A1" passes, while "1A" has already failed above.
  for (char c : name.substr(1))
    if (!IsNameStart(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool OstraInputString(const AnsiString& caption, const AnsiString& prompt, AnsiString& value, bool checkName) {
  if (Installed()) return Installed()(caption, prompt, value, checkName);
  // The box edits a copy, so neither a cancel nor a refused name touches the caller's text.
  AnsiString answer = value;
  if (!UiService().InputQuery(caption, prompt, answer)) return false;
  if (checkName && !IsValidComponentName(answer)) return false;
  value = answer;
  return true;
}

// Installing an empty function brings back the fallback to the user-interface service.
void SetOstraInputStringProc(TOstraInputStringProc proc) { Installed() = std::move(proc); }

}  // namespace vr
